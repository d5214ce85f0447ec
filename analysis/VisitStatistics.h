#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;
struct EngineSql;

// The numbers behind the visit charts of a period, each counted by the database in one grouped
// statement over the visit index (or the member table), never by reading rows into the program.
// A visit is one visit row, as the members' visit count counts it; an exit-only row counts at
// its exit time.
class VisitStatistics
{
public:
    enum Chart
    {
        PerHour,
        PerWeekday,
        PerDay,
        NewMembersPerMonth,
        // Passes sold and their takings, by the month of the sale date.
        PassesSoldPerMonth,
        TakingsPerMonth,
        ChartCount
    };

    struct Series
    {
        QStringList labels;   // every hour, weekday, day or month of the period, with or without visits
        QList<qint64> values; // takings of a few years pass the range of an int
        qint64 total() const;
    };

    explicit VisitStatistics(Database* db) : m_db(db) {}

    // An empty series and the reason when the period cannot be counted.
    bool compute(Chart chart, const QDate& from, const QDate& to, Series* out, QString* error) const;

    // Passes are switched on, or were sold once: the charts of passes are worth showing.
    bool passesInUse() const;
    static QString title(Chart chart);
    static bool isMonthly(Chart chart) { return chart >= NewMembersPerMonth; }
    // The grouped statement of a chart, with its parameters :from and :to, as each engine spells it.
    static EngineSql statement(Chart chart);
    // Why a period is refused, empty when it is fine.
    static QString periodProblem(const QDate& from, const QDate& to);
    static QString noData() { return QStringLiteral("자료 없음"); }
    // The longest period counted at once; a day chart longer than this is no longer readable.
    static constexpr int MaxDays = 3 * 366;

private:
    Database* m_db;
};
