/*
 * Checks DTCalc1, which measures the span between a start and an end moment, or between two raw
 * day counts, and reports it in every unit from milliseconds to years. Each `_data` method fills a
 * table of rows, and the slot of the same name fetches one row at a time and compares its results.
 * The rows cover the day-count encoding of a moment, rounding at the millisecond digit, negative
 * spans, months and years taken as fixed fractions of days, results that overflow, and infinite or
 * NaN input. The last slot checks that the results follow each setter call on one calculator.
 */
#include "DTCalc1.h"

#include <QTest>

#include <limits>

using Values = QList<qint64>; // milliseconds, seconds, minutes, hours, days, months, years

class TestDTCalc1 : public QObject
{
    Q_OBJECT
private slots:
    void dayCount_data();
    void dayCount();
    void betweenMoments_data();
    void betweenMoments();
    void betweenDayCounts_data();
    void betweenDayCounts();
    void followsEveryChange();

private:
    // Gathers the results in the order the Values alias lists them, so one QCOMPARE checks all
    // seven units at once.
    static Values values(const DTCalc1& calc)
    {
        return {calc.milliseconds(), calc.seconds(), calc.minutes(), calc.hours(),
                calc.days(),         calc.months(),  calc.years()};
    }
};

static QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

void TestDTCalc1::dayCount_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<double>("count");
    QTest::newRow("day zero") << at(1899, 12, 30) << 0.0;
    // 2024-03-15 is 45366 whole days after day zero, and noon adds half a day.
    QTest::newRow("noon") << at(2024, 3, 15, 12) << 45366.5;
    QTest::newRow("1900-01-01") << at(1900, 1, 1) << 2.0;
    // Before day zero the whole part counts days back, while the fraction still adds the time of
    // day. So 06:00 on the day before is -1 - 0.25 = -1.25, not -0.75.
    QTest::newRow("before day zero") << at(1899, 12, 29, 6) << -1.25;
}

void TestDTCalc1::dayCount()
{
    QFETCH(QDateTime, moment);
    QFETCH(double, count);
    QCOMPARE(DTCalc1::toDayCount(moment), count);
}

void TestDTCalc1::betweenMoments_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<Values>("expected");
    QTest::addColumn<qint64>("unsignedDays");

    const QDateTime t = at(2024, 3, 15, 10);
    QTest::newRow("same moment") << t << t << Values{0, 0, 0, 0, 0, 0, 0} << qint64(0);
    QTest::newRow("one second") << t << t.addSecs(1) << Values{1000, 1, 0, 0, 0, 0, 0} << qint64(0);
    // The day fractions give 999.9996 ms here: the count ending in 9 is lifted to 1000,
    // while the seconds, truncated from the same product, stay 0.
    QTest::newRow("one second that multiplies short")
        << t.addSecs(2) << t.addSecs(3) << Values{1000, 0, 0, 0, 0, 0, 0} << qint64(0);
    QTest::newRow("one and a half seconds")
        << at(2024, 3, 15, 10, 0, 0, 500) << at(2024, 3, 15, 10, 0, 2) << Values{1500, 1, 0, 0, 0, 0, 0} << qint64(0);
    // A negative span flips the sign of every unit. unsignedDays is the day count without its
    // sign, here 0.
    QTest::newRow("end before start") << t.addSecs(1) << t << Values{-1000, -1, 0, 0, 0, 0, 0} << qint64(0);
    QTest::newRow("across midnight") << at(2024, 3, 15, 23, 59, 59) << at(2024, 3, 16) << Values{1000, 1, 0, 0, 0, 0, 0}
                                     << qint64(0);
    QTest::newRow("seven days") << at(2024, 3, 8) << at(2024, 3, 15) << Values{604800000, 604800, 10080, 168, 7, 0, 0}
                                << qint64(7);
    QTest::newRow("seven days back") << at(2024, 3, 15) << at(2024, 3, 8)
                                     << Values{-604800000, -604800, -10080, -168, -7, 0, 0} << qint64(7);
    // As in the row above, the milliseconds are lifted to 604799000, but the seconds truncate to
    // 604798. Minutes (10079), hours (167) and days (6) also truncate toward zero.
    QTest::newRow("a second short of seven days")
        << at(2024, 3, 8) << at(2024, 3, 14, 23, 59, 59) << Values{604799000, 604798, 10079, 167, 6, 0, 0} << qint64(6);
    // Months and years are fixed fractions of days: 365 days are 11 months and no year.
    QTest::newRow("365 days") << at(2023, 1, 1) << at(2024, 1, 1)
                              << Values{31536000000, 31536000, 525600, 8760, 365, 11, 0} << qint64(365);
    // From the overflow rows below, a month works out to about 30.4375 days and a year to 365.25
    // days. So 366 days give 12 months and 1 year, and 61 days give 2 months.
    QTest::newRow("366 days") << at(2024, 1, 1) << at(2025, 1, 1)
                              << Values{31622400000, 31622400, 527040, 8784, 366, 12, 1} << qint64(366);
    QTest::newRow("61 days") << at(2024, 3, 1) << at(2024, 5, 1) << Values{5270400000, 5270400, 87840, 1464, 61, 2, 0}
                             << qint64(61);
    // The span is the difference of the two day counts, 0.25 - (-1.25) = 1.5 days. That is 36
    // hours, although the clock moves 24.
    QTest::newRow("across day zero") << at(1899, 12, 29, 6) << at(1899, 12, 30, 6)
                                     << Values{129600000, 129600, 2160, 36, 1, 0, 0} << qint64(1);
}

void TestDTCalc1::betweenMoments()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(Values, expected);
    QFETCH(qint64, unsignedDays);
    DTCalc1 calc;
    calc.setStart(start);
    calc.setEnd(end);
    QCOMPARE(values(calc), expected);
    QCOMPARE(calc.unsignedDays(), unsignedDays);
    // The two-argument constructor must give the same results as the two setters.
    QCOMPARE(values(DTCalc1(start, end)), expected);
}

void TestDTCalc1::betweenDayCounts_data()
{
    QTest::addColumn<double>("end"); // the start is day 0
    QTest::addColumn<Values>("expected");
    QTest::addColumn<qint64>("unsignedDays");
    QTest::newRow("half a day") << 0.5 << Values{43200000, 43200, 720, 12, 0, 0, 0} << qint64(0);
    // An exact 9 ms is lifted as well: the rule looks at the digit, not at the cause.
    QTest::newRow("nine milliseconds") << 9 / 86400000.0 << Values{10, 0, 0, 0, 0, 0, 0} << qint64(0);
    // 1999 ends in 9 and is lifted to 2000 ms, while the seconds stay at 1.
    QTest::newRow("1999 milliseconds") << 1999 / 86400000.0 << Values{2000, 1, 0, 0, 0, 0, 0} << qint64(0);
    // 1e12 days is 8.64e19 ms, which does not fit in qint64, so only the milliseconds report -1.
    // The other units still fit.
    QTest::newRow("milliseconds overflow")
        << 1e12
        << Values{-1, 86400000000000000, 1440000000000000, 24000000000000, 1000000000000, 32854209445, 2737850787}
        << qint64(1000000000000);
    // At 2e14 days the seconds (1.728e19) overflow as well, and from minutes up the values still
    // fit.
    QTest::newRow("seconds overflow too")
        << 2e14 << Values{-1, -1, 288000000000000000, 4800000000000000, 200000000000000, 6570841889117, 547570157426}
        << qint64(200000000000000);
    // An overflow in the negative direction also reports -1, not a negative value, while the
    // fitting units keep their sign.
    QTest::newRow("backwards overflow")
        << -1e12
        << Values{-1, -86400000000000000, -1440000000000000, -24000000000000, -1000000000000, -32854209445, -2737850787}
        << qint64(1000000000000);
    // A non-finite end makes every unit, and unsignedDays too, report -1.
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << Values{-1, -1, -1, -1, -1, -1, -1}
                              << qint64(-1);
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << Values{-1, -1, -1, -1, -1, -1, -1}
                                  << qint64(-1);
}

void TestDTCalc1::betweenDayCounts()
{
    QFETCH(double, end);
    QFETCH(Values, expected);
    QFETCH(qint64, unsignedDays);
    DTCalc1 calc;
    // Putting the start at day 0 makes the end value the span itself, in days.
    calc.setStartValue(0);
    calc.setEndValue(end);
    QCOMPARE(values(calc), expected);
    QCOMPARE(calc.unsignedDays(), unsignedDays);
}

void TestDTCalc1::followsEveryChange()
{
    // The notice keeps one calculator and moves only the end on each tick.
    const QDateTime start = at(2024, 3, 15, 10);
    DTCalc1 calc;
    calc.setStart(start);
    calc.setEnd(start.addSecs(3));
    QCOMPARE(calc.seconds(), 3);
    calc.setEnd(start.addDays(2));
    QCOMPARE(calc.days(), 2);
    QCOMPARE(calc.seconds(), 172800);
    // Moving the start past the end turns the span negative, two days minus three giving -1.
    // unsignedDays drops the sign.
    calc.setStart(start.addDays(3));
    QCOMPARE(calc.days(), -1);
    QCOMPARE(calc.unsignedDays(), 1);
}

// QTEST_GUILESS_MAIN runs the test slots without creating a GUI application.
QTEST_GUILESS_MAIN(TestDTCalc1)
#include "TestDTCalc1.moc"
