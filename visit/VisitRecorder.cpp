/*
 * Records one entry or exit check as a single database transaction. checkOnce reads the customer
 * by row identity and then the newest visit under that customer's number. It then refuses, closes
 * that visit or prepares a new row, consults the passes, and only after that writes and commits.
 * check wraps checkOnce and repeats it once when the server connection was lost during the first
 * attempt. The parameterless check first saves the DbGomast edit, reads the stored settings, and
 * refreshes that table after a recorded check.
 */
#include "VisitRecorder.h"

#include "DateText.h"
#include "PassCheck.h"
#include "PassStore.h"
#include "ScopedTransaction.h"
#include "SetupSnapshot.h"
#include "TDm.h"

namespace {
const char* const kCustomer = "SELECT Gono, gName FROM Gomast WHERE Num = :num";
// The newest visit under the visit index: latest date, then highest row identity.
const char* const kNewestVisit = "SELECT Num, GDate, OUTTime FROM InOut WHERE Gono COLLATE NOCASE = :gono "
                                 "ORDER BY Gono COLLATE NOCASE, GDate COLLATE NOCASE DESC, Num DESC LIMIT 1";
const char* const kAppendVisit =
    "INSERT INTO InOut (Gono, GWeek, GDate, INTime, OUTTime) VALUES (:gono, :week, :date, :intime, :outtime)";
const char* const kCloseVisit = "UPDATE InOut SET OUTTime = :outtime WHERE Num = :num";
// COALESCE turns a NULL Incount into 0 before the increment, so a customer's first counted visit
// stores 1.
const char* const kCountVisit =
    "UPDATE Gomast SET Incount = COALESCE(Incount, 0) + 1, LastDate = :date WHERE Num = :num";
} // namespace

VisitRecorder::Outcome VisitRecorder::check(const QVariant& customerKey, bool entry, bool repeatAllowed,
                                            const QDateTime& now, const PassPolicy& passes)
{
    Database& db = m_dm->database;
    const int lostBefore = db.connectionsLost();
    const Outcome out = checkOnce(customerKey, entry, repeatAllowed, now, passes);
    // The second attempt runs only when the first neither recorded nor refused, the
    // lost-connection count rose during it, and the database does not flag that loss as of unknown
    // outcome, in which case the first commit may already have landed.
    if (out.recorded || out.refused || db.connectionsLost() == lostBefore || db.lostOutcomeUnknown()) return out;
    return checkOnce(customerKey, entry, repeatAllowed, now, passes);
}

VisitRecorder::Outcome VisitRecorder::checkOnce(const QVariant& customerKey, bool entry, bool repeatAllowed,
                                                const QDateTime& now, const PassPolicy& passes)
{
    Outcome out;
    out.entry = entry;
    const QString today = DateText::fromDate(now.date());
    const QString time = DateText::fromTime(now.time());
    // Entries show the moment with seconds, exits only to the minute.
    out.timeText = now.toString(entry ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : QStringLiteral("yyyy-MM-dd hh:mm"));

    Database& db = m_dm->database;
    QString error;
    ScopedTransaction tx(db, &error);
    if (!tx.isActive()) {
        out.error = error;
        return out;
    }
    QVariantList customer;
    if (!db.readRow(QLatin1String(kCustomer), {{QStringLiteral("num"), customerKey}}, &customer, &error)) {
        out.error = error;
        return out;
    }
    if (customer.isEmpty()) {
        out.error = customerGone();
        return out;
    }
    // The number read here, not one held by the caller, keys the visit lookup and the pass check.
    const QString gono = customer.value(0).toString();
    out.gono = gono;
    out.nameText = customer.value(1).toString() + (entry ? QStringLiteral("님 입장") : QStringLiteral("님 퇴장"));

    QVariantList newest;
    if (!db.readRow(QLatin1String(kNewestVisit), {{QStringLiteral("gono"), gono}}, &newest, &error)) {
        out.error = error;
        return out;
    }
    // With no visit row, value() yields invalid variants, so newestDate is empty: the repeat test
    // fails and the empty text compares below any date, letting a first entry through.
    const bool hasVisit = !newest.isEmpty();
    const QVariant newestNum = newest.value(0);
    const QString newestDate = newest.value(1).toString();
    const QString newestOut = newest.value(2).toString();

    bool appendRow = true;
    QVariantMap row{{QStringLiteral("gono"), gono},
                    {QStringLiteral("week"), DateText::weekdaySyllable(now.date())},
                    {QStringLiteral("date"), today},
                    {QStringLiteral("intime"), QString()},
                    {QStringLiteral("outtime"), QString()}};
    if (entry) {
        // With repeatAllowed off, any visit dated today blocks a new entry, an exit-only row
        // included.
        if (!repeatAllowed && newestDate == today) {
            out.timeText = alreadyChecked();
            out.refused = true;
            return out;
        }
        // Texts "YYYY-MM-DD" compare in date order.
        if (newestDate.compare(today) > 0) {
            // A newest visit dated later than the clock's today is refused before anything is
            // written.
            out.timeText = dateProblem();
            out.refused = true;
            return out;
        }
        row[QStringLiteral("intime")] = time;
    } else {
        // Only an entry of today still without OUTTime is closed; an exit with no such entry
        // becomes an exit-only row whose INTime stays empty.
        if (hasVisit && newestDate == today && newestOut.isEmpty()) {
            if (!db.exec(QLatin1String(kCloseVisit),
                         {{QStringLiteral("outtime"), time}, {QStringLiteral("num"), newestNum}}, &error)) {
                out.error = error;
                return out;
            }
            // Closing appends no row, so Incount and LastDate stay as the entry left them.
            appendRow = false;
        } else {
            row[QStringLiteral("outtime")] = time;
        }
    }
    // The passes last: the checks above keep their order, and a refusal here has written nothing.
    PassStanding standing;
    if (!PassCheck(db, passes).apply(gono, now.date(), entry, &standing, &error)) {
        out.error = error;
        return out;
    }
    if (!standing.admit) {
        out.timeText = standing.text;
        out.refused = true;
        out.passRefused = true;
        out.passWarn = true;
        return out;
    }
    out.passText = standing.text;
    // passWarn is raised only when there is a line to show.
    out.passWarn = standing.warn && !standing.text.isEmpty();
    // The writes sit after every refusal and before the commit, so each earlier return leaves this
    // transaction uncommitted.
    if (appendRow) {
        if (!db.exec(QLatin1String(kAppendVisit), row, &error) ||
            !db.exec(QLatin1String(kCountVisit),
                     {{QStringLiteral("date"), today}, {QStringLiteral("num"), customerKey}}, &error)) {
            out.error = error;
            return out;
        }
    }
    if (!tx.commit(&error)) {
        out.error = error;
        return out;
    }
    // recorded is set only after a successful commit, and check relies on it to skip the retry.
    out.recorded = true;
    return out;
}

VisitRecorder::Outcome VisitRecorder::check(bool entry, const QDateTime& now)
{
    Outcome out;
    Table& gomast = m_dm->DbGomast;
    // A pending in-place edit of the customer is saved first.
    if (!gomast.checkBrowseMode()) {
        out.error = gomast.lastError();
        return out;
    }
    SetupSnapshot settings;
    // A failed settings read returns with its error, and no check is made.
    if (!SetupSnapshot::read(m_dm->database, &settings, &out.error)) return out;
    out = check(gomast.rowKey(), entry, settings.visitChk, now, PassStore::policyOf(settings));
    // The grids show the new count and the new or closed visit.
    if (out.recorded) gomast.refresh();
    return out;
}
