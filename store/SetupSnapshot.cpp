/*
 * Reads the first settings row in one statement and turns its columns into a SetupSnapshot,
 * filling out only when that row was read.
 */
#include "SetupSnapshot.h"

#include "Database.h"

namespace {
// The lowest Num is taken, so when there are several rows only the first counts; the columns are
// read by position below.
const char* const kReadSetup =
    "SELECT Reader, Port, ReadStart, ReadEnd, EventChk, VisitChk, PassOn, PassRefuse, PassGrace, PassWarnDays, "
    "PassWarnVisits, PassKinds FROM Setup ORDER BY Num LIMIT 1";
}

bool SetupSnapshot::read(Database& db, SetupSnapshot* out, QString* error)
{
    QVariantList q;
    QString failure;
    if (!db.readRow(QLatin1String(kReadSetup), {}, &q, &failure)) {
        if (error) *error = failure;
        return false;
    }
    // An empty table reads as no row, and that is reported as an error.
    if (q.isEmpty()) {
        if (error) *error = QStringLiteral("설정 자료가 없습니다.");
        return false;
    }
    SetupSnapshot s;
    s.reader = q.value(0).toString();
    s.port = q.value(1).toString();
    // Whole numbers, as the settings window stores them; an empty field counts as 0.
    s.readStart = int(q.value(2).toDouble());
    s.readEnd = int(q.value(3).toDouble());
    s.eventChk = q.value(4).toInt();
    // A NULL flag reads as false.
    s.visitChk = !q.value(5).isNull() && q.value(5).toBool();
    s.passOn = !q.value(6).isNull() && q.value(6).toBool();
    s.passRefuse = !q.value(7).isNull() && q.value(7).toBool();
    s.passGrace = q.value(8).toInt();
    // Only an empty value gets 7 days or 3 visits; a stored 0 stays 0.
    s.passWarnDays = q.value(9).isNull() ? 7 : q.value(9).toInt();
    s.passWarnVisits = q.value(10).isNull() ? 3 : q.value(10).toInt();
    s.passKinds = q.value(11).toString();
    *out = s;
    return true;
}
