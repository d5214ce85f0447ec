/*
 * Builds the SQL for the three pass lists and opens it on a Query. Each kind's inner statement
 * (innerSql) is wrapped as the derived table L, and the caller's conditions and an optional ORDER
 * BY are appended to it. values() gives the named days and counts for a kind, and run() binds
 * those together with the conditions' own values before opening. sumsBy runs an already opened
 * list's statement and parameters again on a second Query to group and total a column, and
 * salesSummary turns those totals into the text the window shows.
 */
#include "PassLists.h"

#include "DateText.h"
#include "Query.h"
#include "Schema.h"
#include "TFrmDspSum.h"
#include "uQuerySQL.h"

namespace {
// The columns of the two member lists; EndDate is the day the run of passes ends (or ended).
QString memberListColumns(const QString& endDate)
{
    // Both halves of expiringSql use this select list and are joined by UNION ALL, so their
    // columns must match in number and order. The %1 slot lets the Expired list put a computed
    // day, aliased EndDate, where the other lists read P.EndDate, so outer conditions name it the
    // same way.
    return QStringLiteral("SELECT P.Gono, G.gName, G.HP, G.Tel1, P.Kind, P.StartDate, %1, P.Visits, P.VisitsLeft, "
                          "G.LastDate, G.Email, G.Zipcode, G.Juso1, G.Juso2, G.yBirthday, G.yMarryday, G.Dmyn "
                          "FROM Pass P, Gomast G WHERE G.Gono = P.Gono")
        .arg(endDate);
}

// A pass that still admits today or will later: visits left (or none counted) and not past its end.
QString live(const QString& p)
{
    // p is a table alias put in at every %1. Visits = 0 stands for a pass with no count of visits,
    // and an empty or NULL EndDate for one with no last day. The caller must bind :pToday.
    // Example: Visits 10 and VisitsLeft 0 is not live, even with an EndDate still ahead.
    return QStringLiteral("(%1.Visits = 0 OR %1.VisitsLeft > 0) AND (COALESCE(%1.EndDate, '') = '' OR %1.EndDate >= "
                          ":pToday)")
        .arg(p);
}

// Members with a pass in force whose passes end within the days asked, then those with few visits
// left. A member is listed once, by the pass that lasts longest (a renewal that ends soon too
// lists its member by the renewal); any pass that outlasts it (a renewal, a pass to come without
// a last day) means the member is not running out. The first part walks the end
// date index, so the first screen comes from the passes that end soon.
QString expiringSql()
{
    // A pass that has not begun is listed only while the member holds another pass R that has
    // begun and is live. The NOT EXISTS keeps one row per member: another pass with visits left
    // that ends later, or has no end, hides P, and on an equal EndDate the higher Num wins.
    const QString byDate =
        memberListColumns(QStringLiteral("P.EndDate")) +
        QStringLiteral(
            " AND P.EndDate COLLATE NOCASE >= :pToday AND P.EndDate COLLATE NOCASE <= :pUntil AND (P.Visits = 0 OR "
            "P.VisitsLeft > 0)"
            " AND (P.StartDate <= :pToday OR EXISTS (SELECT 1 FROM Pass R WHERE R.Gono COLLATE NOCASE = P.Gono"
            " AND R.StartDate <= :pToday AND ") +
        live(QStringLiteral("R")) +
        QStringLiteral("))"
                       " AND NOT EXISTS (SELECT 1 FROM Pass Q WHERE Q.Gono COLLATE NOCASE = P.Gono AND Q.Num <> P.Num"
                       " AND (Q.Visits = 0 OR Q.VisitsLeft > 0) AND (COALESCE(Q.EndDate, '') = ''"
                       " OR Q.EndDate > P.EndDate OR (Q.EndDate = P.EndDate AND Q.Num > P.Num)))");
    // A visit pass without a near end: a later pass, or a period pass that lasts beyond the days
    // asked, follows on.
    const QString byVisits =
        memberListColumns(QStringLiteral("P.EndDate")) +
        QStringLiteral(
            " AND P.Visits > 0 AND P.VisitsLeft > 0 AND P.VisitsLeft <= :pVisits AND P.StartDate <= "
            ":pToday AND (COALESCE(P.EndDate, '') = '' OR P.EndDate > :pUntil)"
            " AND NOT EXISTS (SELECT 1 FROM Pass Q WHERE Q.Gono COLLATE NOCASE = P.Gono AND Q.Num <> P.Num AND ") +
        live(QStringLiteral("Q")) +
        QStringLiteral(" AND (Q.StartDate > P.StartDate OR (Q.StartDate = P.StartDate AND Q.Num > P.Num)"
                       " OR (Q.Visits = 0 AND (COALESCE(Q.EndDate, '') = '' OR Q.EndDate > :pUntil))))");
    // A member cannot show in both halves. A byVisits pass has visits left and ends after pUntil
    // or not at all, so byDate's NOT EXISTS counts it as outlasting any pass of the same member
    // that ends by pUntil. Among byVisits rows, the pass started last (then the higher Num) hides
    // the others.
    return byDate + QStringLiteral("\nUNION ALL\n") + byVisits;
}

// The day a pass that no longer admits ran out: its last day when it is past, else (its visits
// used up) the member's last visit.
QString ended(const QString& p)
{
    // This reads G, so it is valid only in a statement that joins Gomast as G. Example: a pass
    // whose EndDate is before today gives that EndDate. A pass with its visits used up and an end
    // still ahead or empty gives G.LastDate, or '' when that is NULL.
    return QStringLiteral("(CASE WHEN COALESCE(%1.EndDate, '') <> '' AND %1.EndDate < :pToday THEN %1.EndDate ELSE "
                          "COALESCE(G.LastDate, '') END)")
        .arg(p);
}

// Members with no pass that admits today or later whose last pass ran out within the days asked;
// listed once, by that last pass.
QString expiredSql()
{
    // The computed day is compared as text, so a pass that yields '' sorts before any "yyyy-MM-dd"
    // and fails the :pSince bound. Such passes are never listed.
    const QString endP = ended(QStringLiteral("P"));
    const QString endQ = ended(QStringLiteral("Q"));
    // P must no longer admit, and its day must fall in [pSince, pToday). The member is dropped if
    // any pass is live (P itself cannot be, given the first condition), or if another pass ran out
    // later; on an equal day the higher Num wins.
    return memberListColumns(endP + QStringLiteral(" AS EndDate")) +
           QStringLiteral(" AND ((P.Visits > 0 AND P.VisitsLeft <= 0) OR (COALESCE(P.EndDate, '') <> '' AND "
                          "P.EndDate < :pToday))") +
           QStringLiteral(" AND %1 >= :pSince AND %1 < :pToday").arg(endP) +
           QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM Pass Q WHERE Q.Gono COLLATE NOCASE = P.Gono AND ((") +
           live(QStringLiteral("Q")) +
           QStringLiteral(") OR (Q.Num <> P.Num AND (%1 > %2 OR (%1 = %2 AND Q.Num > P.Num)))))").arg(endQ, endP);
}

// Every sale of the period; a sale stays listed when its member has gone.
const QString kSalesSql = QStringLiteral(
    "SELECT P.SaleDate, P.Gono, G.gName, P.Kind, P.StartDate, P.EndDate, P.Visits, P.VisitsLeft, P.Amount, P.Staff, "
    "P.Memo, G.HP, G.Tel1, G.Email, G.Zipcode, G.Juso1, G.Juso2, G.yBirthday, G.yMarryday, G.Dmyn "
    "FROM Pass P LEFT JOIN Gomast G ON G.Gono = P.Gono WHERE P.SaleDate COLLATE NOCASE >= :sDate AND P.SaleDate "
    "COLLATE NOCASE <= :eDate");

// The same text is both the select list and the GROUP BY in mailingSql, so each member collapses
// to one row while EndDate alone is aggregated.
const QString kMailingColumns =
    QStringLiteral("Gono, gName, Zipcode, Juso1, Juso2, Tel1, HP, Email, yBirthday, yMarryday, Dmyn");

// Returns an empty string for a value outside the enum. The wrapper that listSql and mailingSql
// put around it is still non-empty.
QString innerSql(PassLists::Kind kind)
{
    switch (kind) {
    case PassLists::Expiring:
        return expiringSql();
    case PassLists::Expired:
        return expiredSql();
    case PassLists::Sales:
        return kSalesSql;
    }
    return QString();
}

// Returns false so that callers can write return setError(...). The error pointer may be null.
bool setError(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// The column is put into the SQL text rather than bound, hence the isFieldName check. The
// direction is trimmed and upper-cased, so " desc" becomes "DESC", and an empty direction leaves
// the engine's default. Date fields sort by Schema::dateValueSql of the column. piece is cleared
// first, so it stays empty on failure.
bool orderPiece(const QString& column, const QString& direction, QString* piece, QString* error)
{
    piece->clear();
    if (column.isEmpty()) return true;
    if (!uQuerySQL::isFieldName(column)) return setError(error, QStringLiteral("Invalid sort column: %1").arg(column));
    const QString dir = direction.trimmed().toUpper();
    if (!dir.isEmpty() && dir != QLatin1String("ASC") && dir != QLatin1String("DESC"))
        return setError(error, QStringLiteral("Invalid sort direction: %1").arg(direction));
    *piece = QStringLiteral("ORDER BY ") + (Schema::isDateField(column) ? Schema::dateValueSql(column) : column);
    if (!dir.isEmpty()) *piece += QLatin1Char(' ') + dir;
    return true;
}

// first chooses whether the first condition opens a WHERE. mailingSql already has one, so it
// passes false. Only the filter texts go in here; their values are bound in run().
QString conditionText(const TMyCollection& conditions, bool first)
{
    QString out;
    for (int i = 0; i < conditions.count(); ++i)
        out +=
            (i == 0 && first ? QStringLiteral("\n WHERE ") : QStringLiteral("\n AND ")) + conditions.item(i).Filter();
    return out;
}

// The query is closed and its parameters cleared first, so a Query reused from an earlier list
// carries no stale bindings.
bool run(Query& query, const QString& sql, const QVariantMap& values, const TMyCollection& conditions, QString* error)
{
    query.close();
    query.clearParams();
    query.setSql(sql);
    // The SQL is empty only when listSql or mailingSql failed on the sort column, and that already
    // set the error.
    if (sql.isEmpty()) return false;
    for (auto it = values.begin(); it != values.end(); ++it)
        query.setParam(it.key(), it.value());
    const QVariantMap bound = conditions.allValues();
    for (auto it = bound.begin(); it != bound.end(); ++it)
        query.setParam(it.key(), it.value());
    if (!query.open()) return setError(error, query.lastError());
    return true;
}
} // namespace

// Returns an empty string when the sort column or direction is rejected, and run() then fails.
QString PassLists::listSql(Kind kind, const TMyCollection& conditions, const QString& sortColumn,
                           const QString& sortDirection, QString* error)
{
    QString order;
    if (!orderPiece(sortColumn, sortDirection, &order, error)) return QString();
    QString sql = QStringLiteral("SELECT * FROM (\n") + innerSql(kind) + QStringLiteral("\n) AS L");
    sql += conditionText(conditions, true);
    if (!order.isEmpty()) sql += QLatin1Char('\n') + order;
    return sql;
}

QString PassLists::mailingSql(Kind kind, const TMyCollection& conditions, const QString& orderColumn, QString* error)
{
    QString order;
    if (!orderPiece(orderColumn, QString(), &order, error)) return QString();
    // MAX over the "yyyy-MM-dd" texts picks the latest day a member's rows end. The Dmyn filter
    // keeps only rows whose Dmyn holds that fixed value.
    QString sql = QStringLiteral("SELECT %1, MAX(EndDate) AS EndDate FROM (\n").arg(kMailingColumns) + innerSql(kind) +
                  QStringLiteral("\n) AS L WHERE Dmyn = '허용'");
    sql += conditionText(conditions, false);
    sql += QStringLiteral("\nGROUP BY ") + kMailingColumns;
    if (!order.isEmpty()) sql += QLatin1Char('\n') + order;
    return sql;
}

// The Expiring bounds are inclusive. With days 7, pUntil is today plus 7, and passes ending on
// that day are listed. Expired binds pSince as today minus days. Sales binds its period texts as
// given, without converting them.
QVariantMap PassLists::values(Kind kind, const Params& params)
{
    QVariantMap v;
    switch (kind) {
    case Expiring:
        v.insert(QStringLiteral("pToday"), DateText::fromDate(params.today));
        v.insert(QStringLiteral("pUntil"), DateText::fromDate(params.today.addDays(params.days)));
        v.insert(QStringLiteral("pVisits"), params.visits);
        break;
    case Expired:
        v.insert(QStringLiteral("pToday"), DateText::fromDate(params.today));
        v.insert(QStringLiteral("pSince"), DateText::fromDate(params.today.addDays(-params.days)));
        break;
    case Sales:
        v.insert(QStringLiteral("sDate"), params.firstDay);
        v.insert(QStringLiteral("eDate"), params.lastDay);
        break;
    }
    return v;
}

bool PassLists::openList(Query& query, Kind kind, const TMyCollection& conditions, const QString& sortColumn,
                         const QString& sortDirection, const Params& params, ColumnTitles* titles, QString* error)
{
    // The titles are filled only after the query has opened.
    if (!run(query, listSql(kind, conditions, sortColumn, sortDirection, error), values(kind, params), conditions,
             error))
        return false;
    if (titles) *titles = PassLists::titles(kind);
    return true;
}

bool PassLists::openMailing(Query& query, Kind kind, const TMyCollection& conditions, const QString& orderColumn,
                            const Params& params, QString* error)
{
    return run(query, mailingSql(kind, conditions, orderColumn, error), values(kind, params), conditions, error);
}

ColumnTitles PassLists::titles(Kind kind)
{
    ColumnTitles t;
    const QList<QPair<const char*, const char*>> titles{
        {"Gono", "고객번호"},      {"gName", "성명"},     {"HP", "이동전화"},
        {"Tel1", "자택전화"},      {"Kind", "이용권"},    {"StartDate", "시작일"},
        {"EndDate", "종료일"},     {"Visits", "횟수"},    {"VisitsLeft", "잔여횟수"},
        {"LastDate", "최종방문"},  {"Email", "이메일"},   {"Zipcode", "우편번호"},
        {"Juso1", "주소1"},        {"Juso2", "주소2"},    {"yBirthday", "금년생일"},
        {"yMarryday", "금년기념"}, {"Dmyn", "발송"},      {"SaleDate", "판매일"},
        {"Amount", "금액"},        {"Staff", "판매직원"}, {"Memo", "메모"}};
    for (const auto& [field, title] : titles)
        t.setTitle(QString::fromUtf8(field), QString::fromUtf8(title));
    // In the Expired list, EndDate holds the computed day a pass ran out rather than the stored
    // end, so it gets a title of its own.
    if (kind == Expired) t.setTitle(QStringLiteral("EndDate"), QStringLiteral("만료일"));
    return t;
}

// Both names are quoted into the SQL text, hence the check. COALESCE puts NULL and '' into one
// group. The sum is cast to double and is 0 for a group whose values are all NULL. ORDER BY 1
// sorts by the group. The source's parameters are copied, so the grouping sees the same rows as
// the list.
bool PassLists::sumsBy(const Query& source, Query& scratch, const QString& groupField, const QString& sumField,
                       QList<GroupSum>* out, QString* error)
{
    out->clear();
    if (!uQuerySQL::isFieldName(groupField) || !uQuerySQL::isFieldName(sumField))
        return setError(error, QStringLiteral("Invalid field name: %1, %2").arg(groupField, sumField));
    scratch.close();
    scratch.clearParams();
    scratch.setSql(QStringLiteral("SELECT COALESCE(\"%1\", '') AS Grp, COUNT(*) AS Cnt, "
                                  "COALESCE(SUM(CAST(\"%2\" AS DOUBLE PRECISION)), 0) AS Total FROM (\n%3\n) AS listed "
                                  "GROUP BY COALESCE(\"%1\", '') ORDER BY 1")
                       .arg(groupField, sumField, source.sql()));
    for (const QString& name : source.paramNames())
        scratch.setParam(name, source.param(name));
    if (!scratch.open()) return setError(error, scratch.lastError());
    for (bool more = scratch.first(); more; more = scratch.next())
        out->append({scratch.value(0).toString(), scratch.value(1).toInt(), scratch.value(2).toDouble()});
    scratch.close();
    return true;
}

QString PassLists::salesSummary(const QList<GroupSum>& byKind, const QList<GroupSum>& byStaff)
{
    // An empty group prints a fixed placeholder instead of a blank name.
    const auto line = [](const GroupSum& g) {
        return QStringLiteral("  %1 : %2건  %3원")
            .arg(g.group.isEmpty() ? QStringLiteral("(없음)") : g.group)
            .arg(g.count)
            .arg(TFrmDspSum::formatAmount(g.sum).trimmed());
    };
    QStringList lines{QStringLiteral("[이용권별]")};
    int count = 0;
    double sum = 0;
    // The overall count and sum come only from byKind. Every row falls in exactly one kind group,
    // so adding byStaff as well would count each sale twice.
    for (const GroupSum& g : byKind) {
        lines << line(g);
        count += g.count;
        sum += g.sum;
    }
    lines << QString() << QStringLiteral("[판매직원별]");
    for (const GroupSum& g : byStaff)
        lines << line(g);
    lines << QString() << QStringLiteral("합계 : %1건  %2원").arg(count).arg(TFrmDspSum::formatAmount(sum).trimmed());
    return lines.join(QLatin1Char('\n'));
}
