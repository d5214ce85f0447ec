/*
 * Keeps members' passes and the record of their changes in the Pass and PassLog tables, and reads
 * the kinds of passes from the settings text. Selling, changing and removing a pass each run in
 * one transaction: read what is needed, write the row, add a PassLog row, and commit only when
 * every step succeeded. passesOf, logOf and standingOf match the member number without regard to
 * case. renumber and removeAllOf match it exactly and open no transaction of their own. Dates are
 * written as DateText strings and read back through storedDate.
 */
#include "PassStore.h"

#include "Database.h"
#include "DateText.h"
#include "LoginState.h"
#include "ScopedTransaction.h"
#include "SetupSnapshot.h"

#include <QLocale>
#include <QSqlQuery>

namespace {
// Every SELECT on Pass lists the same eleven columns in the same order, because recordOf reads
// them by position.
const char* const kPassesOf = "SELECT Num, StartDate, EndDate, Visits, VisitsLeft, Kind, Amount, SaleDate, Staff, "
                              "Memo, Gono FROM Pass WHERE Gono COLLATE NOCASE = :gono ORDER BY Num";
const char* const kPassById = "SELECT Num, StartDate, EndDate, Visits, VisitsLeft, Kind, Amount, SaleDate, Staff, "
                              "Memo, Gono FROM Pass WHERE Num = :num";
const char* const kMember = "SELECT Gono FROM Gomast WHERE Num = :num";
const char* const kInsert =
    "INSERT INTO Pass (Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, SaleDate, Staff, Memo) "
    "VALUES (:gono, :kind, :start, :end, :visits, :left, :amount, :sale, :staff, :memo)";
const char* const kUpdate = "UPDATE Pass SET Kind = :kind, StartDate = :start, EndDate = :end, Visits = :visits, "
                            "VisitsLeft = :left, Amount = :amount, Memo = :memo WHERE Num = :num";
const char* const kDelete = "DELETE FROM Pass WHERE Num = :num";
const char* const kLog = "INSERT INTO PassLog (PassNum, Gono, Action, Stamp, Staff, Detail) "
                         "VALUES (:pass, :gono, :action, :stamp, :staff, :detail)";
// Exactly the stored number, as the member's visits are moved and deleted.
const char* const kPassesOfExactly = "SELECT Num, StartDate, EndDate, Visits, VisitsLeft, Kind, Amount, SaleDate, "
                                     "Staff, Memo, Gono FROM Pass WHERE Gono = :gono ORDER BY Num";
const char* const kDeleteAllOf = "DELETE FROM Pass WHERE Gono = :gono";
const char* const kRenumberPasses = "UPDATE Pass SET Gono = :to WHERE Gono = :from";
const char* const kRenumberLog = "UPDATE PassLog SET Gono = :to WHERE Gono = :from";
const char* const kLogOf = "SELECT PassNum, Gono, Action, Stamp, Staff, Detail FROM PassLog "
                           "WHERE Gono COLLATE NOCASE = :gono ORDER BY Num";

// A null date is written as an empty string, not as NULL.
QString textOf(const QDate& d)
{
    return d.isValid() ? DateText::fromDate(d) : QString();
}

PassRecord recordOf(const QSqlQuery& q)
{
    PassRecord r;
    r.pass = PassStore::passOf(q.value(0), q.value(1), q.value(2), q.value(3), q.value(4));
    r.kind = q.value(5).toString();
    r.amount = q.value(6).toLongLong();
    r.saleDate = PassStore::storedDate(q.value(7));
    r.staff = q.value(8).toString();
    r.memo = q.value(9).toString();
    r.gono = q.value(10).toString();
    return r;
}

QString staffOf(const LoginState* who)
{
    return who ? who->name() : QString();
}
} // namespace

QList<PassKind> PassKinds::parse(const QString& text)
{
    QList<PassKind> out;
    // Each line holds a name, days, visits and a price separated by tabs. Lines with fewer than
    // four fields or a blank name are skipped, extra fields are ignored, and a number that does
    // not parse becomes 0. A line with a name, 30, 0 and 90000 gives a 30-day kind with no visit
    // limit at 90000.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() < 4 || f[0].trimmed().isEmpty()) continue;
        PassKind k;
        k.name = f[0].trimmed();
        k.days = f[1].toInt();
        k.visits = f[2].toInt();
        k.price = f[3].trimmed().toLongLong();
        out << k;
    }
    return out;
}

QString PassKinds::format(const QList<PassKind>& kinds)
{
    QStringList lines;
    for (const PassKind& k : kinds) {
        QString name = k.name;
        // Tabs and line breaks in a name become spaces, so each kind stays one line of four fields
        // and parses back the same.
        name.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << QStringLiteral("%1\t%2\t%3\t%4").arg(name.trimmed()).arg(k.days).arg(k.visits).arg(k.price);
    }
    return lines.join(QLatin1Char('\n'));
}

const PassKind* PassKinds::find(const QList<PassKind>& kinds, const QString& name)
{
    for (const PassKind& k : kinds) {
        // The name asked for is trimmed to match the trimmed names parse stores, and the first
        // match wins when names repeat. The pointer points into kinds and lives only as long as
        // that list.
        if (k.name == name.trimmed()) return &k;
    }
    return nullptr;
}

QDate PassStore::storedDate(const QVariant& value)
{
    QDate d;
    // Text that DateText does not accept gives a null date. A bad start then admits on no day, and
    // a bad end reads as having no last day.
    return DateText::isValid(value.toString(), &d) ? d : QDate();
}

Pass PassStore::passOf(const QVariant& num, const QVariant& start, const QVariant& end, const QVariant& visits,
                       const QVariant& left)
{
    Pass p;
    p.id = num.toLongLong();
    p.start = storedDate(start);
    p.end = storedDate(end);
    p.visits = visits.toInt();
    p.visitsLeft = left.toInt();
    return p;
}

PassPolicy PassStore::policyOf(const SetupSnapshot& settings)
{
    PassPolicy p;
    p.enabled = settings.passOn;
    p.refuseWithoutPass = settings.passRefuse;
    // A negative grace counts as none, while the warning limits are copied as they are.
    p.graceDays = qMax(0, settings.passGrace);
    p.warnDays = settings.passWarnDays;
    p.warnVisits = settings.passWarnVisits;
    return p;
}

QList<Pass> PassStore::rulesView(const QList<PassRecord>& records)
{
    QList<Pass> out;
    out.reserve(records.size());
    for (const PassRecord& r : records)
        out << r.pass;
    return out;
}

QString PassStore::detailOf(const PassRecord& r)
{
    // The detail is the kind, the dates (start~end, or the start followed by 부터), the visits when
    // counted, the amount with Korean digit grouping (90000 as 90,000원) and any memo, joined by "
    // · ".
    QStringList parts;
    parts << r.kind;
    if (r.pass.hasPeriod())
        parts << QStringLiteral("%1~%2").arg(textOf(r.pass.start), textOf(r.pass.end));
    else
        parts << QStringLiteral("%1부터").arg(textOf(r.pass.start));
    if (r.pass.countsVisits()) parts << QStringLiteral("%1회 (잔여 %2회)").arg(r.pass.visits).arg(r.pass.visitsLeft);
    parts << QStringLiteral("%1원").arg(QLocale(QLocale::Korean).toString(r.amount));
    if (!r.memo.isEmpty()) parts << r.memo;
    return parts.join(QStringLiteral(" · "));
}

bool PassStore::passesOf(const QString& gono, QList<PassRecord>* out, QString* error) const
{
    QSqlQuery q;
    // If the query fails, out is left untouched.
    if (!m_db.exec(QLatin1String(kPassesOf), {{QStringLiteral("gono"), gono}}, error, &q)) return false;
    QList<PassRecord> list;
    while (q.next())
        list << recordOf(q);
    *out = list;
    return true;
}

bool PassStore::standingOf(const QString& gono, const QDate& day, const PassPolicy& policy, PassStanding* out,
                           QString* error) const
{
    QList<PassRecord> records;
    if (!passesOf(gono, &records, error)) return false;
    *out = PassRules::standing(rulesView(records), day, false, policy);
    return true;
}

bool PassStore::memberNumber(const QVariant& memberKey, QString* gono, QString* error)
{
    QSqlQuery q;
    // The key is the Gomast row's Num, and its Gono is the number the passes are filed under. A
    // missing row gives memberGone.
    if (!m_db.exec(QLatin1String(kMember), {{QStringLiteral("num"), memberKey}}, error, &q)) return false;
    if (!q.next()) {
        if (error) *error = memberGone();
        return false;
    }
    *gono = q.value(0).toString();
    return true;
}

bool PassStore::writeLog(qint64 passNum, const QString& gono, const QString& action, const LoginState* who,
                         const QDateTime& now, const QString& detail, QString* error)
{
    // The stamp is kept to the second, and the detail is cut to 200 characters.
    return m_db.exec(QLatin1String(kLog),
                     {{QStringLiteral("pass"), passNum},
                      {QStringLiteral("gono"), gono},
                      {QStringLiteral("action"), action},
                      {QStringLiteral("stamp"), now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                      {QStringLiteral("staff"), staffOf(who)},
                      {QStringLiteral("detail"), detail.left(200)}},
                     error);
}

bool PassStore::insertSold(const QString& gono, PassRecord* pass, const LoginState* who, const QDateTime& now,
                           QString* error)
{
    // This runs inside the caller's transaction. A failed check, insert or log returns false, and
    // the caller then does not commit.
    const QString invalid = PassRules::invalidPass(pass->pass, pass->amount);
    if (!invalid.isEmpty()) {
        if (error) *error = invalid;
        return false;
    }
    // The member number, sale date and staff are set here, overwriting whatever the caller put in.
    pass->gono = gono;
    pass->saleDate = now.date();
    pass->staff = staffOf(who);
    QSqlQuery insert;
    if (!m_db.exec(QLatin1String(kInsert),
                   {{QStringLiteral("gono"), gono},
                    {QStringLiteral("kind"), pass->kind},
                    {QStringLiteral("start"), textOf(pass->pass.start)},
                    {QStringLiteral("end"), textOf(pass->pass.end)},
                    {QStringLiteral("visits"), pass->pass.visits},
                    {QStringLiteral("left"), pass->pass.visitsLeft},
                    {QStringLiteral("amount"), pass->amount},
                    {QStringLiteral("sale"), textOf(pass->saleDate)},
                    {QStringLiteral("staff"), pass->staff},
                    {QStringLiteral("memo"), pass->memo}},
                   error, &insert))
        return false;
    // The new row's id goes back into the record, so the log row and the caller both refer to it.
    pass->pass.id = m_db.lastInsertId(insert).toLongLong();
    // The finished insert statement is released before the log's insert runs.
    insert = QSqlQuery();
    return writeLog(pass->pass.id, gono, QStringLiteral("판매"), who, now, detailOf(*pass), error);
}

bool PassStore::sellKind(const QVariant& memberKey, const QString& kindName, qint64 amount, const QString& memo,
                         const LoginState* who, const QDateTime& now, PassRecord* sold, QString* error)
{
    ScopedTransaction tx(m_db, error);
    if (!tx.isActive()) return false;
    SetupSnapshot settings;
    // Settings are read inside the transaction, so the kind is looked up as it stands at the sale.
    // A kind renamed or removed since it was offered fails with kindGone.
    if (!SetupSnapshot::read(m_db, &settings, error)) return false;
    const QList<PassKind> kinds = PassKinds::parse(settings.passKinds);
    const PassKind* kind = PassKinds::find(kinds, kindName);
    if (!kind) {
        if (error) *error = kindGone(kindName);
        return false;
    }
    QString gono;
    if (!memberNumber(memberKey, &gono, error)) return false;
    QList<PassRecord> held;
    if (!passesOf(gono, &held, error)) return false;
    PassRecord pass;
    // The start follows the member's held passes through renewalStart, so a renewal adds on after
    // them.
    pass.pass = PassRules::fromKind(*kind, rulesView(held), now.date());
    pass.kind = kind->name;
    // A negative amount stands for the kind's own price, while 0 sells the pass free.
    pass.amount = amount < 0 ? kind->price : amount;
    pass.memo = memo.left(100);
    if (!insertSold(gono, &pass, who, now, error) || !tx.commit(error)) return false;
    if (sold) *sold = pass;
    return true;
}

bool PassStore::sell(const QVariant& memberKey, PassRecord* pass, const LoginState* who, const QDateTime& now,
                     QString* error)
{
    ScopedTransaction tx(m_db, error);
    if (!tx.isActive()) return false;
    QString gono;
    if (!memberNumber(memberKey, &gono, error)) return false;
    // The work is done on a copy, so *pass changes only after the commit. It then carries the new
    // id, member number, sale date and staff.
    PassRecord made = *pass;
    made.memo = made.memo.left(100);
    if (!insertSold(gono, &made, who, now, error) || !tx.commit(error)) return false;
    *pass = made;
    return true;
}

bool PassStore::change(const PassRecord& pass, const LoginState* who, const QDateTime& now, QString* error)
{
    // Permission is checked before any transaction is opened, and having no login counts as not
    // allowed.
    if (!who || who->isRestricted()) {
        if (error) *error = notAllowed();
        return false;
    }
    const QString invalid = PassRules::invalidPass(pass.pass, pass.amount);
    if (!invalid.isEmpty()) {
        if (error) *error = invalid;
        return false;
    }
    ScopedTransaction tx(m_db, error);
    if (!tx.isActive()) return false;
    QSqlQuery q;
    if (!m_db.exec(QLatin1String(kPassById), {{QStringLiteral("num"), pass.pass.id}}, error, &q)) return false;
    if (!q.next()) {
        if (error) *error = passGone();
        return false;
    }
    // The stored row is read first, for its member number and for the "before" half of the log
    // detail.
    const PassRecord before = recordOf(q);
    q = QSqlQuery();
    if (!m_db.exec(QLatin1String(kUpdate),
                   {{QStringLiteral("kind"), pass.kind},
                    {QStringLiteral("start"), textOf(pass.pass.start)},
                    {QStringLiteral("end"), textOf(pass.pass.end)},
                    {QStringLiteral("visits"), pass.pass.visits},
                    {QStringLiteral("left"), pass.pass.visitsLeft},
                    {QStringLiteral("amount"), pass.amount},
                    {QStringLiteral("memo"), pass.memo.left(100)},
                    {QStringLiteral("num"), pass.pass.id}},
                   error))
        return false;
    PassRecord after = pass;
    // The changed record takes the stored member number, so the log files under the member
    // whatever gono the caller's record held.
    after.gono = before.gono;
    const QString detail = detailOf(before) + QStringLiteral(" → ") + detailOf(after);
    return writeLog(pass.pass.id, before.gono, QStringLiteral("변경"), who, now, detail, error) && tx.commit(error);
}

bool PassStore::remove(qint64 passId, const LoginState* who, const QDateTime& now, QString* error)
{
    if (!who || who->isRestricted()) {
        if (error) *error = notAllowed();
        return false;
    }
    ScopedTransaction tx(m_db, error);
    if (!tx.isActive()) return false;
    QSqlQuery q;
    if (!m_db.exec(QLatin1String(kPassById), {{QStringLiteral("num"), passId}}, error, &q)) return false;
    if (!q.next()) {
        if (error) *error = passGone();
        return false;
    }
    const PassRecord before = recordOf(q);
    q = QSqlQuery();
    // The row is deleted before the log is written, inside the same transaction. The log row keeps
    // the pass's detail after the row is gone.
    return m_db.exec(QLatin1String(kDelete), {{QStringLiteral("num"), passId}}, error) &&
           writeLog(passId, before.gono, QStringLiteral("삭제"), who, now, detailOf(before), error) && tx.commit(error);
}

bool PassStore::logOf(const QString& gono, QList<PassLogEntry>* out, QString* error) const
{
    QSqlQuery q;
    // Entries come in PassLog's Num order and outlive their deleted passes.
    if (!m_db.exec(QLatin1String(kLogOf), {{QStringLiteral("gono"), gono}}, error, &q)) return false;
    QList<PassLogEntry> list;
    while (q.next()) {
        PassLogEntry e;
        e.passNum = q.value(0).toLongLong();
        e.gono = q.value(1).toString();
        e.action = q.value(2).toString();
        e.stamp = q.value(3).toString();
        e.staff = q.value(4).toString();
        e.detail = q.value(5).toString();
        list << e;
    }
    *out = list;
    return true;
}

bool PassStore::renumber(const QString& from, const QString& to, QString* error)
{
    const QVariantMap numbers{{QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
    // The log is moved only after the passes moved without error. A failure leaves any open
    // transaction to the caller.
    return m_db.exec(QLatin1String(kRenumberPasses), numbers, error) &&
           m_db.exec(QLatin1String(kRenumberLog), numbers, error);
}

bool PassStore::removeAllOf(const QString& gono, const LoginState* who, const QDateTime& now, int* count,
                            QString* error)
{
    // No permission check is made and no transaction is opened here.
    QList<PassRecord> held;
    {
        // The query lives in its own block so it is released before the log rows are written.
        QSqlQuery q;
        if (!m_db.exec(QLatin1String(kPassesOfExactly), {{QStringLiteral("gono"), gono}}, error, &q)) return false;
        while (q.next())
            held << recordOf(q);
    }
    for (const PassRecord& r : held) {
        // Each pass gets its own deletion log row, marked with memberDeleted. A failed log returns
        // before anything is deleted.
        if (!writeLog(r.pass.id, r.gono, QStringLiteral("삭제"), who, now,
                      memberDeleted() + QStringLiteral(" · ") + detailOf(r), error))
            return false;
    }
    // With no passes, the delete is skipped and count comes back as 0.
    if (!held.isEmpty() && !m_db.exec(QLatin1String(kDeleteAllOf), {{QStringLiteral("gono"), gono}}, error))
        return false;
    if (count) *count = int(held.size());
    return true;
}
