/*
 * Data-driven QTest cases for EventDates. Each *_data slot declares columns and rows, and the slot
 * of the same name without the suffix fetches one row per run and checks the result. thisYearDate
 * turns a stored date and its kind into this year's solar text through a TSolarLunar converter.
 * koreanAge counts years, and recompute refreshes the derived members of an EventDates::Fields in
 * place. Most runs build a fresh converter; one case first leaves its converter on a leap-month
 * date.
 */
#include "TestEventDates.h"

#include "EventDates.h"
#include "SolarLunar.h"

#include <QTest>

namespace {
const QString kSolar = QStringLiteral("양");
const QString kLunar = QStringLiteral("음");
// What the editor stores for an empty date box.
const QString kEmptyDateBox = QStringLiteral("    -  -  ");
} // namespace

void TestEventDates::thisYearDate_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected"); // null: no result

    QTest::newRow("solar") << "1985-07-10" << kSolar << 2024 << "2024-07-10";
    // The expected text is not a valid date, so the year must be replaced in the stored text
    // without any calendar check.
    QTest::newRow("solar 29 February in a common year") << "2000-02-29" << kSolar << 2023 << "2023-02-29";
    QTest::newRow("lunar") << "2010-05-05" << kLunar << 2024 << "2024-06-10";
    QTest::newRow("lunar late in the year comes from the lunar year before")
        << "1990-12-20" << kLunar << 2024 << "2024-01-30";
    QTest::newRow("lunar day 30 of a 29-day month") << "1970-09-30" << kLunar << 2003 << "2003-10-25";
    QTest::newRow("lunar date of a year with that leap month is the ordinary month")
        << "1990-02-11" << kLunar << 2023 << "2023-03-02";
    // 2033 has its leap month after the eleventh, not after the seventh: the eighth to the twelfth month begin a
    // month earlier than a leap seventh month would put them.
    QTest::newRow("lunar harvest festival in 2033") << "1990-08-15" << kLunar << 2033 << "2033-09-08";
    QTest::newRow("lunar eleventh month of 2033 stays in 2033") << "1990-11-15" << kLunar << 2033 << "2033-12-06";
    QTest::newRow("lunar twelfth month of 2032 in January 2033") << "1990-12-20" << kLunar << 2033 << "2033-01-20";
    QTest::newRow("no kind") << "1985-07-10" << QString() << 2024 << QString();
    // The kind must equal one of the two texts exactly; a longer word that starts with the solar
    // text gives no result.
    QTest::newRow("other kind") << "1985-07-10" << QStringLiteral("양력") << 2024 << QString();
}

void TestEventDates::thisYearDate()
{
    QFETCH(QString, stored);
    QFETCH(QString, kind);
    QFETCH(int, year);
    QFETCH(QString, expected);
    TSolarLunar converter;

    const auto result = EventDates::thisYearDate(stored, kind, year, converter);

    // A null expected string stands for an empty optional, so presence is checked first and the
    // value only when there is one.
    QCOMPARE(result.has_value(), !expected.isNull());
    if (result) QCOMPARE(*result, expected);
}

void TestEventDates::leapFlagLeftByAnEarlierConversionIsIgnored()
{
    // A converter left on a leap-month date carries the leap flag; a stored date must still read the ordinary month.
    TSolarLunar converter;
    converter.setSolarDate("2023-04-01");
    // Guards the premise: if this date stopped setting the leap flag, the test would pass without
    // proving anything.
    QVERIFY(converter.intercalaryMoon());

    QCOMPARE(EventDates::thisYearDate("1990-02-11", kLunar, 2023, converter).value_or(QString()),
             QStringLiteral("2023-03-02"));
}

void TestEventDates::koreanAge_data()
{
    QTest::addColumn<QString>("birthDay");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("age");

    // Counted as year minus birth year plus one, e.g. 2024 - 1985 + 1 = 40, whatever the day of
    // the year.
    QTest::newRow("birthday still to come counts too") << "1985-12-31" << 2024 << 40;
    QTest::newRow("born this year") << "2024-01-01" << 2024 << 1;
    QTest::newRow("born last year") << "2023-12-31" << 2024 << 2;
}

void TestEventDates::koreanAge()
{
    QFETCH(QString, birthDay);
    QFETCH(int, year);
    QFETCH(int, age);
    // The fallback of -1 for a missing result never equals an expected age, so an empty optional
    // fails the comparison.
    QCOMPARE(EventDates::koreanAge(birthDay, year).value_or(-1), age);
}

void TestEventDates::recompute_data()
{
    QTest::addColumn<QString>("birthDay");
    QTest::addColumn<QString>("birthKind");
    QTest::addColumn<QString>("marryDay");
    QTest::addColumn<QString>("marryKind");
    QTest::addColumn<QString>("yBirthDay");
    QTest::addColumn<QString>("yMarryDay");
    QTest::addColumn<int>("age");

    // Before each run the derived fields hold "old" and the age 7.
    QTest::newRow("solar birthday, lunar anniversary")
        << "1985-07-10" << kSolar << "2010-05-05" << kLunar << "2024-07-10"
        << "2024-06-10" << 40;
    QTest::newRow("unknown kind still refreshes the age")
        << "1985-07-10" << QString() << kEmptyDateBox << kSolar << "old"
        << "old" << 40;
    QTest::newRow("empty birthday box touches neither date nor age")
        << kEmptyDateBox << kSolar << "2010-05-05" << kSolar << "old"
        << "2024-05-05" << 7;
    // Both dates keep their old text and the age is not refreshed, although the birthday box is
    // filled.
    QTest::newRow("impossible lunar date is never converted")
        << "1980-02-30" << kLunar << "1980-02-30" << kLunar << "old"
        << "old" << 7;
}

void TestEventDates::recompute()
{
    QFETCH(QString, birthDay);
    QFETCH(QString, birthKind);
    QFETCH(QString, marryDay);
    QFETCH(QString, marryKind);
    // The sentinel "old" and 7 reveal which derived fields recompute left untouched.
    EventDates::Fields fields{birthDay, birthKind, marryDay, marryKind, "old", "old", 7};
    TSolarLunar converter;

    EventDates::recompute(fields, 2024, converter);

    QTEST(fields.yBirthDay, "yBirthDay");
    QTEST(fields.yMarryDay, "yMarryDay");
    QTEST(fields.age, "age");
}
