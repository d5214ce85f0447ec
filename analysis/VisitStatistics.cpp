/*
 * Counts visits, new members and pass sales over a period for the statistics charts. Each chart
 * has one statement per engine, chosen by statement. compute checks the period, runs the statement
 * with :from and :to bound as date text, and lays the returned key and count rows over the full
 * list of buckets. That way every hour, weekday, day or month appears in order, with zero where no
 * row came back.
 */
#include "VisitStatistics.h"

#include "Database.h"
#include "DateText.h"
#include "SetupSnapshot.h"
#include "StoreEngine.h"

#include <QHash>

namespace {
// The engine groups by sorting every row, which for a year of visits costs more than the counting.
// So the hours are counted as ranges of the date/times index instead: for each hour, each day of
// the period is one index range of entry times, plus the exit-only rows (no entry time) by their
// exit time.
const char* const kPerHour =
    "WITH RECURSIVE days(d) AS (SELECT :from UNION ALL SELECT date(d, '+1 day') FROM days WHERE d < :to), "
    "hours(h, lo, hi) AS (SELECT 0, '00', '01' UNION ALL "
    "SELECT h + 1, printf('%02d', h + 1), printf('%02d', h + 2) FROM hours WHERE h < 23) "
    "SELECT h, (SELECT COUNT(*) FROM days, InOut v WHERE v.GDate = days.d AND v.INTime >= hours.lo AND v.INTime < "
    "hours.hi) + (SELECT COUNT(*) FROM days, InOut v WHERE v.GDate = days.d AND v.INTime = '' AND v.OUTTime >= "
    "hours.lo AND v.OUTTime < hours.hi) + (SELECT COUNT(*) FROM days, InOut v WHERE v.GDate = days.d AND v.INTime "
    "IS NULL AND v.OUTTime >= hours.lo AND v.OUTTime < hours.hi) FROM hours";
// Counted per day in index order first, so the weekday (0 = Sunday, from the date itself, not the
// stored syllable) is worked out once a day, not once a row.
const char* const kPerWeekday = "SELECT CAST(strftime('%w', d) AS INTEGER) AS w, SUM(n) FROM (SELECT GDate AS d, "
                                "COUNT(*) AS n FROM InOut WHERE GDate BETWEEN :from AND :to GROUP BY GDate) GROUP BY w";
// Bucket keys are DateText::fromDate text, so a day matches only when GDate holds that same text.
const char* const kPerDay = "SELECT GDate, COUNT(*) FROM InOut WHERE GDate BETWEEN :from AND :to GROUP BY GDate";
// The first seven characters form the month key, matching the yyyy-MM buckets.
const char* const kNewMembers = "SELECT substr(FirstDate, 1, 7) AS m, COUNT(*) FROM Gomast "
                                "WHERE FirstDate BETWEEN :from AND :to GROUP BY m";
// Over the sale date index; a sale's amount is what was paid, refunds are not kept apart.
const char* const kPassesSold = "SELECT substr(SaleDate, 1, 7) AS m, COUNT(*) FROM Pass "
                                "WHERE SaleDate COLLATE NOCASE BETWEEN :from AND :to GROUP BY m";
// Summed amounts, which compute reads with toLongLong like the counts.
const char* const kTakings = "SELECT substr(SaleDate, 1, 7) AS m, SUM(Amount) FROM Pass "
                             "WHERE SaleDate COLLATE NOCASE BETWEEN :from AND :to GROUP BY m";

// The server has other names for the date and number functions.
const char* const kPerHourServer =
    "WITH RECURSIVE days(d) AS (SELECT CAST(:from AS TEXT) UNION ALL SELECT to_char(CAST(d AS DATE) + 1, 'YYYY-MM-DD') "
    "FROM days WHERE d < :to), hours(h, lo, hi) AS (SELECT 0, CAST('00' AS TEXT), CAST('01' AS TEXT) UNION ALL "
    "SELECT h + 1, to_char(h + 1, 'FM00'), to_char(h + 2, 'FM00') FROM hours WHERE h < 23) "
    "SELECT h, (SELECT COUNT(*) FROM days, InOut v WHERE v.GDate = days.d AND v.INTime >= hours.lo AND v.INTime < "
    "hours.hi) + (SELECT COUNT(*) FROM days, InOut v WHERE v.GDate = days.d AND v.INTime = '' AND v.OUTTime >= "
    "hours.lo AND v.OUTTime < hours.hi) + (SELECT COUNT(*) FROM days, InOut v WHERE v.GDate = days.d AND v.INTime "
    "IS NULL AND v.OUTTime >= hours.lo AND v.OUTTime < hours.hi) FROM hours";
// EXTRACT(DOW) numbers Sunday as 0 like strftime('%w'), so both engines return the keys 0 to 6 of
// the weekday buckets.
const char* const kPerWeekdayServer =
    "SELECT CAST(EXTRACT(DOW FROM CAST(d AS DATE)) AS INTEGER) AS w, CAST(SUM(n) AS BIGINT) FROM (SELECT GDate AS d, "
    "COUNT(*) AS n FROM InOut WHERE GDate BETWEEN :from AND :to GROUP BY GDate) AS per_day GROUP BY w";

EngineSql statementOf(VisitStatistics::Chart chart)
{
    switch (chart) {
    case VisitStatistics::PerHour:
        // Hours are text bounds: for h = 9 the bounds are '09' and '10', so an entry time '09:30'
        // falls in hour 9 by string comparison. The three sums count rows with an entry time, rows
        // with an empty one and rows with a null one, the last two by exit time.
        return {kPerHour, kPerHourServer};
    case VisitStatistics::PerWeekday:
        return {kPerWeekday, kPerWeekdayServer};
    case VisitStatistics::PerDay:
        // These use no engine-specific functions, so both engines share the statement.
        return {kPerDay, kPerDay};
    case VisitStatistics::PassesSoldPerMonth:
        return {kPassesSold, kPassesSold};
    case VisitStatistics::TakingsPerMonth:
        return {kTakings, kTakings};
    // Every other chart value gets the new-members statement.
    default:
        return {kNewMembers, kNewMembers};
    }
}

// The buckets of the period, in order, with the key the statement groups by.
QList<QPair<QString, QString>> buckets(VisitStatistics::Chart chart, const QDate& from, const QDate& to)
{
    QList<QPair<QString, QString>> out;
    switch (chart) {
    case VisitStatistics::PerHour:
        for (int h = 0; h < 24; ++h)
            out.append({QString::number(h), QString::number(h)});
        break;
    case VisitStatistics::PerWeekday: {
        const QStringList days{QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
                               QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토")};
        for (int d = 0; d < 7; ++d)
            out.append({QString::number(d), days.at(d)});
        break;
    }
    case VisitStatistics::PerDay:
        // Both ends are included: day 1 to day 31 gives 31 bars.
        for (QDate d = from; d <= to; d = d.addDays(1))
            out.append({DateText::fromDate(d), d.toString(QStringLiteral("MM-dd"))});
        break;
    default:
        // Starts at the first of from's month, so mid-January to early March gives three buckets.
        for (QDate m(from.year(), from.month(), 1); m <= to; m = m.addMonths(1))
            out.append({m.toString(QStringLiteral("yyyy-MM")), m.toString(QStringLiteral("yyyy-MM"))});
        break;
    }
    return out;
}
} // namespace

qint64 VisitStatistics::Series::total() const
{
    qint64 sum = 0;
    for (qint64 v : values)
        sum += v;
    return sum;
}

EngineSql VisitStatistics::statement(Chart chart)
{
    return statementOf(chart);
}

QString VisitStatistics::title(Chart chart)
{
    switch (chart) {
    case PerHour:
        return QStringLiteral("시간대별 방문");
    case PerWeekday:
        return QStringLiteral("요일별 방문");
    case PerDay:
        return QStringLiteral("일별 방문");
    case PassesSoldPerMonth:
        return QStringLiteral("월별 이용권 판매");
    case TakingsPerMonth:
        return QStringLiteral("월별 이용권 매출");
    default:
        return QStringLiteral("월별 신규 고객");
    }
}

bool VisitStatistics::passesInUse() const
{
    SetupSnapshot settings;
    // Passes count as used when the setup says so, or, when it does not or cannot be read, when
    // Pass holds any row.
    if (SetupSnapshot::read(*m_db, &settings, nullptr) && settings.passOn) return true;
    QSqlQuery q;
    return m_db->exec(QStringLiteral("SELECT Num FROM Pass LIMIT 1"), {}, nullptr, &q) && q.next();
}

QString VisitStatistics::periodProblem(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid()) return QStringLiteral("기간이 올바르지 않습니다.");
    if (to < from) return QStringLiteral("기간의 끝이 시작보다 앞섭니다.");
    // daysTo counts one less than the days covered, so a single day gives 0 and at most MaxDays
    // days pass.
    if (from.daysTo(to) >= MaxDays) return QStringLiteral("기간은 3년까지 볼 수 있습니다.");
    return QString();
}

bool VisitStatistics::compute(Chart chart, const QDate& from, const QDate& to, Series* out, QString* error) const
{
    *out = Series();
    const QString problem = periodProblem(from, to);
    if (!problem.isEmpty()) {
        if (error) *error = problem;
        return false;
    }
    QList<QVariantList> rows;
    if (!m_db->readRows(
            m_db->sql(statement(chart)),
            {{QStringLiteral("from"), DateText::fromDate(from)}, {QStringLiteral("to"), DateText::fromDate(to)}}, &rows,
            error))
        return false;
    QHash<QString, qint64> counted;
    for (const QVariantList& q : rows)
        counted.insert(q.value(0).toString(), q.value(1).toLongLong());
    for (const auto& [key, label] : buckets(chart, from, to)) {
        out->labels << label;
        // A bucket with no row gets the hash's default of 0.
        out->values << counted.value(key);
    }
    return true;
}
