/*
 * Builds SQL around one shared condition for a member's open entry today and runs it through
 * Database with :today as the date's text. The results become the two counts, the rows of who is
 * inside with seconds since entry, and the Korean display texts. countsStatement() and insideSql()
 * both embed kOpenToday, so the count and the list always judge "inside" the same way.
 */
#include "Occupancy.h"

#include "Database.h"
#include "DateText.h"

namespace {
// A row of today that is an entry still open and the member's newest row of today. The inner
// look-up runs on the customer/date index, the outer on the date/times index.
const char* const kOpenToday = "v.GDate = :today AND COALESCE(v.INTime, '') <> '' AND COALESCE(v.OUTTime, '') = '' "
                               "AND NOT EXISTS (SELECT 1 FROM InOut w WHERE w.Gono COLLATE NOCASE = v.Gono "
                               "AND w.GDate COLLATE NOCASE = :today AND w.Num > v.Num)";

} // namespace

QString Occupancy::countsStatement()
{
    // The first subquery counts open entries and the second every row dated today, so visits also
    // counts exits and closed entries.
    return QStringLiteral("SELECT (SELECT COUNT(*) FROM InOut v WHERE %1), "
                          "(SELECT COUNT(*) FROM InOut WHERE GDate = :today)")
        .arg(QLatin1String(kOpenToday));
}

namespace {
QString insideSql()
{
    // The LEFT JOIN keeps a visit row whose member row is gone, with a null name and key.
    return QStringLiteral("SELECT v.Gono, G.gName, v.INTime, G.Num FROM InOut v "
                          "LEFT JOIN Gomast G ON G.Gono COLLATE NOCASE = v.Gono WHERE %1 "
                          "ORDER BY v.INTime, v.Num")
        .arg(QLatin1String(kOpenToday));
}
} // namespace

bool Occupancy::counts(const QDate& today, Counts* out, QString* error) const
{
    *out = Counts();
    QVariantList row;
    if (!m_db->readRow(countsStatement(), {{QStringLiteral("today"), DateText::fromDate(today)}}, &row, error))
        return false;
    // An empty result leaves both counts at zero and still reports success.
    if (!row.isEmpty()) {
        out->inside = row.value(0).toInt();
        out->visits = row.value(1).toInt();
    }
    return true;
}

bool Occupancy::insideNow(const QDateTime& now, QList<Inside>* out, QString* error) const
{
    out->clear();
    QList<QVariantList> rows;
    if (!m_db->readRows(insideSql(), {{QStringLiteral("today"), DateText::fromDate(now.date())}}, &rows, error))
        return false;
    for (const QVariantList& q : rows) {
        Inside row;
        row.gono = q.value(0).toString();
        row.name = q.value(1).toString();
        row.inTime = q.value(2).toString();
        row.customerKey = q.value(3);
        // An entry time later than now, such as 10:05:00 against 10:00:00, gives -300 seconds,
        // which is clamped to 0.
        const QTime in = QTime::fromString(row.inTime.trimmed(), QStringLiteral("hh:mm:ss"));
        // A time that does not read stays at 0: the row is still shown.
        if (in.isValid()) row.secondsAgo = qMax<qint64>(0, in.secsTo(now.time()));
        out->append(row);
    }
    return true;
}

QString Occupancy::countText(const Counts& counts)
{
    return QStringLiteral("입장 중 %1명  |  오늘 방문 %2").arg(counts.inside).arg(counts.visits);
}

QString Occupancy::agoText(qint64 seconds)
{
    // Minutes truncate, so 59 seconds gives "방금" and 3700 seconds gives 61 minutes, shown as "1시간
    // 1분 전".
    const qint64 minutes = seconds / 60;
    if (minutes < 1) return QStringLiteral("방금");
    if (minutes < 60) return QStringLiteral("%1분 전").arg(minutes);
    return QStringLiteral("%1시간 %2분 전").arg(minutes / 60).arg(minutes % 60);
}
