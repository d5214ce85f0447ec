/*
 * Builds the SQL for the member, visit and mailing lists and opens it on a Query. Each statement
 * is one of four fixed SELECTs, then an optional quick filter, then each condition's Filter()
 * fragment joined with AND, then an ORDER BY checked by orderPiece. The Open methods close and
 * unbind the query, set the text, bind the quick, date-range and condition parameters by name, and
 * open it, handing back column titles for the lists. baseKind and quickFilter let the birthday,
 * anniversary and lapsed reports reuse the member list with an extra clause.
 */
#include "uQuerySQL.h"

#include "Query.h"
#include "Schema.h"

#include <QRegularExpression>

namespace {
// This statement has no WHERE, so memberListSql decides whether the first clause opens with WHERE
// or AND.
const QString kMemberSelect = QStringLiteral("SELECT * FROM  Gomast");
// Visits S are joined to members G. The statement already contains a WHERE, so every further
// clause is appended with AND, and :sDate and :eDate must be bound.
const QString kVisitSelect = QStringLiteral(
    "Select S.Gono, S.GDate, S.Gweek, S.Intime, S.OutTime,G.gName, G.Tel1, G.HP, G.Email, G.Zipcode, G.Juso1, "
    "G.Juso2, G.yBirthday, G.ymarryday,G.Dmyn from InOut S, Gomast G Where (S.Gdate >= :sDate) and (S.GDate <= "
    ":eDate) and (S.Gono = G.Gono)");
// The statement already filters on the Dmyn value, so a quick filter and conditions follow with
// AND.
const QString kMailingMembersSelect =
    QStringLiteral("Select Gono, gName, Zipcode, Juso1, Juso2, Tel1, Hp, Email, yBirthday, ymarryday, Dmyn from  "
                   "Gomast WHERE dmyn = '허용'");
// Every column but S.Gono comes from the member row, and S.Gono equals G.Gono, so DISTINCT leaves
// one row per member however often they came.
const QString kMailingVisitorsSelect = QStringLiteral(
    "Select DISTINCT S.Gono, G.gName, G.Tel1, G.HP, G.Email, G.Zipcode, G.Juso1, G.Juso2, G.yBirthday, "
    "G.ymarryday, G.Dmyn from InOut S, Gomast G Where (S.Gdate >= :sDate) AND (S.GDate <= :eDate) AND (S.Gono = "
    "G.Gono) AND (G.dmyn = '허용')");

// Fields of the visit table in the visit lists; every other field there is the member's.
const QStringList kVisitFields{QStringLiteral("Gono"), QStringLiteral("GDate"), QStringLiteral("GWeek"),
                               QStringLiteral("INTime"), QStringLiteral("OUTTime")};

// Accepts a null error pointer and always returns false, so a caller can return its result
// directly.
bool setError(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// "ORDER BY <field> <direction>" or empty; false when either part is not ours to write.
bool orderPiece(int kind, const QString& column, const QString& direction, QString* piece, QString* error)
{
    // Example: VisitKind, "gName" and " desc" give "ORDER BY G.gName DESC". An empty column gives
    // an empty piece and success; a direction such as "DOWN" gives false.
    piece->clear();
    if (column.isEmpty()) return true;
    if (!uQuerySQL::isFieldName(column)) return setError(error, QStringLiteral("Invalid sort column: %1").arg(column));
    const QString dir = direction.trimmed().toUpper();
    if (!dir.isEmpty() && dir != QLatin1String("ASC") && dir != QLatin1String("DESC"))
        return setError(error, QStringLiteral("Invalid sort direction: %1").arg(direction));
    const QString field = uQuerySQL::qualifiedField(kind, column);
    // Blank date texts sort with the empty dates.
    *piece = QStringLiteral("ORDER BY ") + (Schema::isDateField(column) ? Schema::dateValueSql(field) : field);
    if (!dir.isEmpty()) *piece += QLatin1Char(' ') + dir;
    return true;
}

// Binds every entry of allValues() as a named parameter, after any quick-filter or date
// parameters.
void bindConditions(Query& query, const TMyCollection& conditions)
{
    const QVariantMap values = conditions.allValues();
    for (auto it = values.begin(); it != values.end(); ++it)
        query.setParam(it.key(), it.value());
}

void bindQuick(Query& query, const uQuerySQL::QuickFilter& quick)
{
    for (auto it = quick.params.begin(); it != quick.params.end(); ++it)
        query.setParam(it.key(), it.value());
}

// Passes the Query's own error text on failure.
bool openOn(Query& query, QString* error)
{
    if (!query.open()) return setError(error, query.lastError());
    return true;
}
} // namespace

// Nine report titles in a fixed order.
QStringList uQuerySQL::reportTitles()
{
    return {
        QStringLiteral("고객 등록 현황"),      QStringLiteral("기간 출입 현황"),   QStringLiteral("이번 달 생일 고객"),
        QStringLiteral("이번 달 기념일 고객"), QStringLiteral("장기 미방문 고객"), QStringLiteral("오늘 방문 고객"),
        QStringLiteral("만료 예정 고객"),      QStringLiteral("만료된 고객"),      QStringLiteral("이용권 판매 현황")};
}

// The birthday, anniversary and lapsed reports are member lists and today's visits a visit list;
// only the first three get a narrowing clause from quickFilter.
int uQuerySQL::baseKind(int kind)
{
    switch (kind) {
    case BirthdayKind:
    case AnniversaryKind:
    case LapsedKind:
        return MemberKind;
    case TodayVisitKind:
        return VisitKind;
    default:
        return kind;
    }
}

uQuerySQL::QuickFilter uQuerySQL::quickFilter(int kind, const QDate& today, int lapsedDays)
{
    // Kinds other than the three below return an empty sql and no params, which the list builders
    // treat as no quick filter.
    QuickFilter f;
    // The month as yyyy-MM, matched against the first seven characters of yBirthday or yMarryday.
    const QString month = today.toString(QStringLiteral("yyyy-MM"));
    switch (kind) {
    case BirthdayKind:
        // This year's dates are kept on the member's row (lunar ones already turned solar).
        f.sql = QStringLiteral("substr(yBirthday, 1, 7) = :qMonth");
        f.params.insert(QStringLiteral("qMonth"), month);
        break;
    case AnniversaryKind:
        f.sql = QStringLiteral("substr(yMarryday, 1, 7) = :qMonth");
        f.params.insert(QStringLiteral("qMonth"), month);
        break;
    case LapsedKind:
        // A member who never came counts from the registration.
        f.sql = QStringLiteral("COALESCE(NULLIF(%1, ''), %2) < :qSince")
                    .arg(Schema::dateValueSql(QStringLiteral("LastDate")),
                         Schema::dateValueSql(QStringLiteral("FirstDate")));
        // The cutoff is lapsedDays before today, as yyyy-MM-dd. With 90, a member is listed when
        // the last visit, or the registration if LastDate is empty, falls earlier than that day.
        f.params.insert(QStringLiteral("qSince"), today.addDays(-lapsedDays).toString(QStringLiteral("yyyy-MM-dd")));
        break;
    default:
        break;
    }
    return f;
}

bool uQuerySQL::isFieldName(const QString& name)
{
    // Letters, digits and underscores, not starting with a digit. Anything with spaces, dots,
    // quotes or brackets fails, and so does an empty name.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString uQuerySQL::qualifiedField(int kind, const QString& field)
{
    // Only the visit join has two tables. The five visit fields match case-insensitively and take
    // S., while every other field takes G., so "gdate" becomes "S.gdate" and "Tel1" becomes
    // "G.Tel1".
    if (kind != VisitKind) return field;
    return (kVisitFields.contains(field, Qt::CaseInsensitive) ? QStringLiteral("S.") : QStringLiteral("G.")) + field;
}

QString uQuerySQL::memberListSql(const TMyCollection& conditions, const QString& sortColumn,
                                 const QString& sortDirection, QString* error, const QString& quickSql)
{
    QString order;
    // A refused sort yields an empty string with error set, and the Open methods stop on the empty
    // text.
    if (!orderPiece(MemberKind, sortColumn, sortDirection, &order, error)) return QString();
    QStringList lines{kMemberSelect};
    // The quick filter is parenthesized so it stays one term ahead of the ANDed conditions. With
    // it and two conditions, the lines are the SELECT, WHERE (quick), AND c1, AND c2 and the ORDER
    // BY.
    if (!quickSql.isEmpty()) lines << QStringLiteral(" WHERE (") + quickSql + QLatin1Char(')');
    for (int i = 0; i < conditions.count(); ++i)
        lines << (i == 0 && quickSql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
                     conditions.item(i).Filter();
    if (!order.isEmpty()) lines << order;
    return lines.join(QLatin1Char('\n'));
}

QString uQuerySQL::visitListSql(const TMyCollection& conditions, const QString& sortColumn,
                                const QString& sortDirection, QString* error)
{
    QString order;
    if (!orderPiece(VisitKind, sortColumn, sortDirection, &order, error)) return QString();
    QStringList lines{kVisitSelect};
    for (int i = 0; i < conditions.count(); ++i)
        lines << QStringLiteral(" AND ") + conditions.item(i).Filter();
    if (!order.isEmpty()) lines << QLatin1Char(' ') + order;
    return lines.join(QLatin1Char('\n'));
}

QString uQuerySQL::mailingMembersSql(const TMyCollection& conditions, const QString& orderColumn, QString* error,
                                     const QString& quickSql)
{
    QString order;
    // Mailing lists sort without a direction, so SQL's default ascending order applies.
    if (!orderPiece(MemberKind, orderColumn, QString(), &order, error)) return QString();
    QString sql = kMailingMembersSelect;
    if (!quickSql.isEmpty()) sql += QStringLiteral(" AND (") + quickSql + QLatin1Char(')');
    for (int i = 0; i < conditions.count(); ++i)
        sql += QStringLiteral(" AND ") + conditions.item(i).Filter();
    if (!order.isEmpty()) sql += QLatin1Char(' ') + order;
    return sql;
}

QString uQuerySQL::mailingVisitorsSql(const TMyCollection& conditions, const QString& orderColumn, QString* error)
{
    QString order;
    if (!orderPiece(VisitKind, orderColumn, QString(), &order, error)) return QString();
    QString sql = kMailingVisitorsSelect;
    for (int i = 0; i < conditions.count(); ++i)
        sql += QStringLiteral(" AND ") + conditions.item(i).Filter();
    if (!order.isEmpty()) sql += QLatin1Char(' ') + order;
    return sql;
}

bool uQuerySQL::OpenMemberList(Query& query, const TMyCollection& conditions, const QString& sortColumn,
                               const QString& sortDirection, ColumnTitles* titles, QString* error,
                               const QuickFilter& quick)
{
    // Closed and unbound first so nothing of a previous list survives. The text is set even when
    // empty, so a refused build leaves no old statement to run.
    query.close();
    query.clearParams();
    const QString sql = memberListSql(conditions, sortColumn, sortDirection, error, quick.sql);
    query.setSql(sql);
    if (sql.isEmpty()) return false;
    bindQuick(query, quick);
    bindConditions(query, conditions);
    if (!openOn(query, error)) return false;
    // Titles are handed back only once the query has opened.
    if (titles) *titles = TitleMemberColumns();
    return true;
}

bool uQuerySQL::OpenVisitList(Query& query, const TMyCollection& conditions, const QString& sortColumn,
                              const QString& sortDirection, const QString& firstDay, const QString& lastDay,
                              ColumnTitles* titles, QString* error)
{
    query.close();
    query.clearParams();
    const QString sql = visitListSql(conditions, sortColumn, sortDirection, error);
    query.setSql(sql);
    if (sql.isEmpty()) return false;
    // The period is bound as the given texts and compared with GDate in the statement.
    query.setParam(QStringLiteral("sDate"), firstDay);
    query.setParam(QStringLiteral("eDate"), lastDay);
    bindConditions(query, conditions);
    if (!openOn(query, error)) return false;
    if (titles) *titles = TitleVisitColumns();
    return true;
}

bool uQuerySQL::OpenMailingMembers(Query& query, const TMyCollection& conditions, const QString& orderColumn,
                                   QString* error, const QuickFilter& quick)
{
    query.close();
    query.clearParams();
    const QString sql = mailingMembersSql(conditions, orderColumn, error, quick.sql);
    query.setSql(sql);
    if (sql.isEmpty()) return false;
    bindQuick(query, quick);
    bindConditions(query, conditions);
    return openOn(query, error);
}

bool uQuerySQL::OpenMailingVisitors(Query& query, const TMyCollection& conditions, const QString& orderColumn,
                                    const QString& firstDay, const QString& lastDay, QString* error)
{
    query.close();
    query.clearParams();
    const QString sql = mailingVisitorsSql(conditions, orderColumn, error);
    query.setSql(sql);
    if (sql.isEmpty()) return false;
    // Same period binding as OpenVisitList, but no titles are handed back.
    query.setParam(QStringLiteral("sDate"), firstDay);
    query.setParam(QStringLiteral("eDate"), lastDay);
    bindConditions(query, conditions);
    return openOn(query, error);
}

ColumnTitles uQuerySQL::TitleMemberColumns()
{
    ColumnTitles t;
    const QList<QPair<const char*, const char*>> titles{
        {"Gono", "고객번호"},      {"gName", "성명"},       {"Tel1", "자택전화"},     {"HP", "이동전화"},
        {"Zipcode", "우편번호"},   {"Juso1", "주소1"},      {"Juso2", "주소2"},       {"Email", "이메일"},
        {"Incount", "방문횟수"},   {"Sex", "성별"},         {"Nai", "나이"},          {"yBirthday", "금년생일"},
        {"yMarryday", "금년기념"}, {"FirstDate", "등록일"}, {"LastDate", "최종방문"}, {"Dmyn", "발송"},
        {"BirthDay", "생년월일"},  {"BEm", "생일"},         {"MarryDay", "기념일"},   {"MEm", "기념"},
        {"CarNo1", "차량번호"},    {"CarNo2", "차량번호"}};
    for (const auto& [field, title] : titles)
        t.setTitle(QString::fromUtf8(field), QString::fromUtf8(title));
    // Num and Memo stay hidden; both car number fields share one title.
    t.hide(QStringLiteral("Num"));
    t.hide(QStringLiteral("Memo"));
    return t;
}

// The visit list's titles, with the visit fields first as in kVisitSelect; no column is hidden.
ColumnTitles uQuerySQL::TitleVisitColumns()
{
    ColumnTitles t;
    const QList<QPair<const char*, const char*>> titles{
        {"Gono", "고객번호"},      {"GDate", "거래일"},       {"GWeek", "요일"},    {"INTime", "입장시간"},
        {"OUTTime", "퇴장시간"},   {"gName", "성명"},         {"Tel1", "자택전화"}, {"HP", "이동전화"},
        {"Email", "이메일"},       {"Zipcode", "우편번호"},   {"Juso1", "주소1"},   {"Juso2", "주소2"},
        {"yBirthday", "금년생일"}, {"yMarryday", "금년기념"}, {"Dmyn", "발송"}};
    for (const auto& [field, title] : titles)
        t.setTitle(QString::fromUtf8(field), QString::fromUtf8(title));
    return t;
}
