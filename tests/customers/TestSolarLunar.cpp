/*
 * Tests TSolarLunar, which converts between solar and lunar dates and derives weekday, mansion,
 * cyclic names, solar terms and moon phases. Rows write properties in order and compare only the
 * properties they list, covering leap months, new moons near midnight, malformed and out-of-range
 * text, and signals. Other slots check day-by-day round trips over long spans, the year table
 * against its generator, that the cache alters nothing, and mansion name encoding. FixedClock pins
 * a new converter's first date to kToday. A fresh converter therefore starts on 2003-10-15, and
 * any property a row leaves alone keeps that date's worked values.
 */
#include "TestSolarLunar.h"

#include "Cp949.h"
#include "FixedClock.h"
#include "LunarCalendar.h"
#include "SolarLunar.h"
#include "SolarLunarCache.h"

#include <QDate>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// One step: a property name and the value written to it; steps run in order on one converter.
struct Step
{
    QByteArray property;
    QVariant value;
};
using Steps = QList<Step>;

// The converter's clock date; rows that assign nothing convertible expect these values to stay.
const QDateTime kToday(QDate(2003, 10, 15), QTime(12, 0));

// All thirteen properties, in the order snapshot reads them.
const QByteArray kAllProperties[] = {
    "SolarDate", "LunarDate", "IntercalaryMoon", "LargeMonthBool", "WeekDayStr", "S28DayStr", "zStr1",
    "zStr2",     "zStr3",     "zStr4",           "zStr5",          "zStr6",      "zStr7"};

// The term and moon texts name the true moments (Korean time, to the minute, seconds dropped).
QVariantMap worked20031015()
{
    // zStr5 to zStr7 end in a space, and the comparison is exact.
    return {{"SolarDate", "2003-10-15"},
            {"LunarDate", "2003-09-20"},
            {"IntercalaryMoon", false},
            {"LargeMonthBool", false},
            {"WeekDayStr", QStringLiteral("수요일")},
            {"S28DayStr", QStringLiteral("진")},
            {"zStr1", QStringLiteral("癸未년 壬戌월 辛酉일")},
            {"zStr2", QStringLiteral("이번달 절입 : 한로 양력2003년 10월 09일 02시 00분")},
            {"zStr3", QStringLiteral("이번달 중기 : 상강 양력2003년 10월 24일 05시 08분")},
            {"zStr4", QStringLiteral("다음달 절입 : 입동 양력2003년 11월 08일 05시 13분")},
            {"zStr5", QStringLiteral("이번달 합삭일시 : 양력 2003년 09월 26일 12시 09분 ")},
            {"zStr6", QStringLiteral("이번달   망일시 : 양력 2003년 10월 10일 16시 27분 ")},
            {"zStr7", QStringLiteral("다음달 합삭일시 : 양력 2003년 10월 25일 21시 50분 ")}};
}

// Worked state of a date in a month whose LargeMonthBool is set.
QVariantMap worked20040303()
{
    return {{"SolarDate", "2004-03-03"},
            {"LunarDate", "2004-02-13"},
            {"IntercalaryMoon", false},
            {"LargeMonthBool", true},
            {"WeekDayStr", QStringLiteral("수요일")},
            {"S28DayStr", QStringLiteral("진")},
            {"zStr1", QStringLiteral("甲申년 丙寅월 辛巳일")},
            {"zStr2", QStringLiteral("이번달 절입 : 입춘 양력2004년 02월 04일 20시 56분")},
            {"zStr3", QStringLiteral("이번달 중기 : 우수 양력2004년 02월 19일 16시 50분")},
            {"zStr4", QStringLiteral("다음달 절입 : 경칩 양력2004년 03월 05일 14시 55분")},
            {"zStr5", QStringLiteral("이번달 합삭일시 : 양력 2004년 02월 20일 18시 17분 ")},
            {"zStr6", QStringLiteral("이번달   망일시 : 양력 2004년 03월 07일 08시 14분 ")},
            {"zStr7", QStringLiteral("다음달 합삭일시 : 양력 2004년 03월 21일 07시 41분 ")}};
}

// Reads every property into a map keyed by name, so a whole state compares in one QCOMPARE.
QVariantMap snapshot(const TSolarLunar& converter)
{
    QVariantMap values;
    for (const QByteArray& name : kAllProperties)
        values.insert(QString::fromLatin1(name), converter.property(name));
    return values;
}

} // namespace

// Registers Step so QList<Step> can serve as a QTest column type.
Q_DECLARE_METATYPE(Step)

void TestSolarLunar::conversions_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QVariantMap>("expected");

    // Converting another date first checks that the second conversion replaces every value the
    // first left.
    QTest::newRow("worked date 2003-10-15")
        << Steps{{"SolarDate", "2004-03-03"}, {"SolarDate", "2003-10-15"}} << worked20031015();
    QTest::newRow("worked date 2004-03-03") << Steps{{"SolarDate", "2004-03-03"}} << worked20040303();
    // Converting back from the lunar date yields the same full state as the solar date.
    QTest::newRow("back from the lunar date of a worked date")
        << Steps{{"LunarDate", "2004-02-13"}} << worked20040303();

    // In 2023 the second month repeats, and April 1 lies in the leap copy.
    QTest::newRow("solar date in the leap second month of 2023")
        << Steps{{"SolarDate", "2023-04-01"}} << QVariantMap{{"LunarDate", "2023-02-11"}, {"IntercalaryMoon", true}};
    // A lunar date written alone is taken in the ordinary month.
    QTest::newRow("lunar 2023-02-11 in the ordinary month")
        << Steps{{"LunarDate", "2023-02-11"}}
        << QVariantMap{{"SolarDate", "2023-03-02"}, {"LunarDate", "2023-02-11"}, {"IntercalaryMoon", false}};
    // Setting the flag after the date moves the same lunar day into the leap month, a month later
    // in solar time.
    QTest::newRow("lunar 2023-02-11 in the leap month")
        << Steps{{"LunarDate", "2023-02-11"}, {"IntercalaryMoon", true}}
        << QVariantMap{{"SolarDate", "2023-04-01"}, {"LunarDate", "2023-02-11"}, {"IntercalaryMoon", true}};
    // Where the year has no leap copy of that month, the flag is dropped and the ordinary month
    // used.
    QTest::newRow("2024 has no leap fifth month: the ordinary month is taken")
        << Steps{{"LunarDate", "2024-05-10"}, {"IntercalaryMoon", true}}
        << QVariantMap{{"SolarDate", "2024-06-15"}, {"LunarDate", "2024-05-10"}, {"IntercalaryMoon", false}};
    // The ninth month of 2003 has LargeMonthBool false in the worked state, so day 30 becomes the
    // first of the tenth.
    QTest::newRow("day 30 of a 29-day month runs on into the next month")
        << Steps{{"LunarDate", "2003-09-30"}} << QVariantMap{{"SolarDate", "2003-10-25"}, {"LunarDate", "2003-10-01"}};
    QTest::newRow("twelfth month falls in the next solar year")
        << Steps{{"LunarDate", "2024-12-20"}} << QVariantMap{{"SolarDate", "2025-01-19"}, {"LunarDate", "2024-12-20"}};
    // The new moon at 21:50 on October 25 makes that whole day the first of the month.
    QTest::newRow("new moon late in the day opens the month on that day")
        << Steps{{"SolarDate", "2003-10-25"}}
        << QVariantMap{{"LunarDate", "2003-10-01"},
                       {"LargeMonthBool", true},
                       {"zStr5", QStringLiteral("이번달 합삭일시 : 양력 2003년 10월 25일 21시 50분 ")}};
    // The day before is day 29, and its next-month new moon is the one that opens the tenth month.
    QTest::newRow("the day before that new moon")
        << Steps{{"SolarDate", "2003-10-24"}}
        << QVariantMap{{"LunarDate", "2003-09-29"},
                       {"zStr7", QStringLiteral("다음달 합삭일시 : 양력 2003년 10월 25일 21시 50분 ")}};

    // Dates of the published Korean calendar: new years, harvest festivals, first and last days of leap months.
    QTest::newRow("new year 2024") << Steps{{"SolarDate", "2024-02-10"}}
                                   << QVariantMap{{"LunarDate", "2024-01-01"}, {"IntercalaryMoon", false}};
    QTest::newRow("new year 2025 in January")
        << Steps{{"SolarDate", "2025-01-29"}} << QVariantMap{{"LunarDate", "2025-01-01"}, {"IntercalaryMoon", false}};
    QTest::newRow("harvest festival 2024")
        << Steps{{"LunarDate", "2024-08-15"}} << QVariantMap{{"SolarDate", "2024-09-17"}};
    QTest::newRow("first day of leap fourth month 2020")
        << Steps{{"SolarDate", "2020-05-23"}}
        << QVariantMap{{"LunarDate", "2020-04-01"}, {"IntercalaryMoon", true}, {"LargeMonthBool", false}};
    QTest::newRow("last day of leap fourth month 2020")
        << Steps{{"SolarDate", "2020-06-20"}} << QVariantMap{{"LunarDate", "2020-04-29"}, {"IntercalaryMoon", true}};
    QTest::newRow("month after the leap month 2020")
        << Steps{{"SolarDate", "2020-06-21"}} << QVariantMap{{"LunarDate", "2020-05-01"}, {"IntercalaryMoon", false}};
    QTest::newRow("leap sixth month 2025")
        << Steps{{"SolarDate", "2025-07-25"}} << QVariantMap{{"LunarDate", "2025-06-01"}, {"IntercalaryMoon", true}};
    // After the leap tenth month of 1984 the solar terms alone misplace two months; the check against the
    // previous month puts them right.
    QTest::newRow("leap tenth month 1984")
        << Steps{{"SolarDate", "1984-11-23"}} << QVariantMap{{"LunarDate", "1984-10-01"}, {"IntercalaryMoon", true}};
    QTest::newRow("twelfth month 1984 checked against the month before")
        << Steps{{"SolarDate", "1985-01-21"}} << QVariantMap{{"LunarDate", "1984-12-01"}, {"IntercalaryMoon", false}};
    QTest::newRow("new year 1985 checked against the month before")
        << Steps{{"SolarDate", "1985-02-20"}} << QVariantMap{{"LunarDate", "1985-01-01"}, {"IntercalaryMoon", false}};

    // Months the official calendar numbers differently from a plain "no principal term, so leap" rule: only a span
    // of 13 months from one eleventh month to the next has a leap month, so these months without a principal term
    // are ordinary, and 2033 has its leap month after the eleventh.
    QTest::newRow("1965: ninth month without a principal term")
        << Steps{{"SolarDate", "1965-09-25"}} << QVariantMap{{"LunarDate", "1965-09-01"}, {"IntercalaryMoon", false}};
    QTest::newRow("2033: eighth month without a principal term")
        << Steps{{"SolarDate", "2033-08-25"}} << QVariantMap{{"LunarDate", "2033-08-01"}, {"IntercalaryMoon", false}};
    QTest::newRow("harvest festival 2033")
        << Steps{{"LunarDate", "2033-08-15"}} << QVariantMap{{"SolarDate", "2033-09-08"}, {"IntercalaryMoon", false}};
    QTest::newRow("2033: eleventh month")
        << Steps{{"SolarDate", "2033-11-22"}}
        << QVariantMap{{"LunarDate", "2033-11-01"}, {"IntercalaryMoon", false}, {"LargeMonthBool", true}};
    // Both rows read lunar 2033-11-01 and differ only in the leap flag.
    QTest::newRow("2033: leap eleventh month")
        << Steps{{"SolarDate", "2033-12-22"}}
        << QVariantMap{{"LunarDate", "2033-11-01"}, {"IntercalaryMoon", true}, {"LargeMonthBool", false}};
    // The two 2033-11-15 dates lie a month apart: December 6 in the ordinary month, January 5 in
    // the leap one.
    QTest::newRow("lunar 2033-11-15 in the ordinary month")
        << Steps{{"LunarDate", "2033-11-15"}} << QVariantMap{{"SolarDate", "2033-12-06"}, {"IntercalaryMoon", false}};
    QTest::newRow("lunar 2033-11-15 in the leap month")
        << Steps{{"LunarDate", "2033-11-15"}, {"IntercalaryMoon", true}}
        << QVariantMap{{"SolarDate", "2034-01-05"}, {"LunarDate", "2033-11-15"}, {"IntercalaryMoon", true}};
    QTest::newRow("2033: twelfth month after the leap month")
        << Steps{{"SolarDate", "2034-01-20"}} << QVariantMap{{"LunarDate", "2033-12-01"}, {"IntercalaryMoon", false}};
    QTest::newRow("new year 2034 without a principal term")
        << Steps{{"SolarDate", "2034-02-19"}} << QVariantMap{{"LunarDate", "2034-01-01"}, {"IntercalaryMoon", false}};
    QTest::newRow("2034: eleventh month")
        << Steps{{"SolarDate", "2034-12-11"}} << QVariantMap{{"LunarDate", "2034-11-01"}, {"IntercalaryMoon", false}};
    QTest::newRow("new year 2035") << Steps{{"LunarDate", "2035-01-01"}} << QVariantMap{{"SolarDate", "2035-02-08"}};

    // New moons close to midnight: the day they fall on opens the month. 2005-12-02 00:00:55 and 2017-02-26
    // 23:58:22 Korean time; 1959-08-04 23:33 (UTC+9, 23:03 by the legal time of then) with no summer time applied,
    // which would move it into the next day.
    QTest::newRow("new moon 55 seconds after midnight")
        << Steps{{"SolarDate", "2005-12-02"}}
        << QVariantMap{{"LunarDate", "2005-11-01"},
                       {"zStr5", QStringLiteral("이번달 합삭일시 : 양력 2005년 12월 02일 00시 00분 ")}};
    QTest::newRow("the day before the new moon after midnight")
        << Steps{{"SolarDate", "2005-12-01"}} << QVariantMap{{"LunarDate", "2005-10-30"}, {"LargeMonthBool", true}};
    QTest::newRow("new moon two minutes before midnight")
        << Steps{{"SolarDate", "2017-02-26"}}
        << QVariantMap{{"LunarDate", "2017-02-01"},
                       {"zStr5", QStringLiteral("이번달 합삭일시 : 양력 2017년 02월 26일 23시 58분 ")}};
    QTest::newRow("the day before the new moon before midnight")
        << Steps{{"SolarDate", "2017-02-25"}} << QVariantMap{{"LunarDate", "2017-01-29"}, {"LargeMonthBool", false}};
    // Converted from lunar to solar: the first day of the seventh month must come out as August 4.
    QTest::newRow("new moon in the evening of 1959-08-04")
        << Steps{{"LunarDate", "1959-07-01"}} << QVariantMap{{"SolarDate", "1959-08-04"}};
    QTest::newRow("the day before it") << Steps{{"SolarDate", "1959-08-03"}}
                                       << QVariantMap{{"LunarDate", "1959-06-29"}};

    // Text of the wrong length is not converted. The written side keeps its previous value, the
    // other side becomes empty, and the rest keeps the worked values.
    QVariantMap unchanged = worked20031015();
    unchanged.insert("LunarDate", QString());
    QTest::newRow("nine-character solar date") << Steps{{"SolarDate", "2003-10-1"}} << unchanged;
    QTest::newRow("eleven-character solar date") << Steps{{"SolarDate", "2003-10-150"}} << unchanged;
    QVariantMap solarCleared = worked20031015();
    solarCleared.insert("SolarDate", QString());
    QTest::newRow("nine-character lunar date") << Steps{{"LunarDate", "2003-9-20"}} << solarCleared;

    // setProperty must return true for these writes, yet the derived values stay as worked.
    QTest::newRow("read-only properties ignore writes")
        << Steps{{"LargeMonthBool", true}, {"WeekDayStr", "x"}, {"S28DayStr", "x"}, {"zStr1", "x"}, {"zStr7", "x"}}
        << worked20031015();
}

void TestSolarLunar::conversions()
{
    QFETCH(Steps, steps);
    QFETCH(QVariantMap, expected);
    // The clock must exist before the converter is built, since the converter takes its first date
    // from it.
    FixedClock clock(kToday);
    TSolarLunar converter;

    // setProperty returns false for an undeclared name, so a misspelled property fails the row.
    for (const Step& step : steps)
        QVERIFY(converter.setProperty(step.property.constData(), step.value));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(converter.property(it.key().toLatin1().constData()), it.value());
}

void TestSolarLunar::startsOnToday()
{
    FixedClock clock(kToday);
    TSolarLunar converter;
    // A new converter already holds the full worked state of the clock date.
    QCOMPARE(snapshot(converter), worked20031015());
}

void TestSolarLunar::badInput_data()
{
    // converts is the expected return of the assign call; solarDate and lunarDate are the texts
    // read back afterwards.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<QString>("solarDate");
    QTest::addColumn<QString>("lunarDate");

    // The converter starts on 2003-10-15 (lunar 2003-09-20).
    QTest::newRow("letter in the solar year") << QByteArray("SolarDate") << "20x3-10-15" << false << "20x3-10-15"
                                              << "2003-09-20";
    // A non-digit in a ten-character text fails; the written text is kept as entered and the other
    // side keeps the clock date's value.
    QTest::newRow("letter in the solar month") << QByteArray("SolarDate") << "2003-1a-15" << false << "2003-1a-15"
                                               << "2003-09-20";
    QTest::newRow("blank after the solar day") << QByteArray("SolarDate") << "2003-10-1 " << false << "2003-10-1 "
                                               << "2003-09-20";
    // On the lunar side the failed text is kept too, while the solar side stays 2003-10-15.
    QTest::newRow("empty lunar month") << QByteArray("LunarDate") << "2003-  -20" << false << "2003-10-15"
                                       << "2003-  -20";
    QTest::newRow("letter in the lunar day") << QByteArray("LunarDate") << "2003-09-2x" << false << "2003-10-15"
                                             << "2003-09-2x";

    // Out-of-range parts are converted; the day count simply runs on.
    QTest::newRow("solar month 13 is January of the next year")
        << QByteArray("SolarDate") << "2003-13-01" << true << "2003-13-01"
        << "2003-12-10";
    // Month 13 of 2003 and day 32 of December both land on 2004-01-01, hence the same lunar date,
    // while the solar text is kept as typed.
    QTest::newRow("solar day 32 of December") << QByteArray("SolarDate") << "2003-12-32" << true << "2003-12-32"
                                              << "2003-12-10";
    // Day 0 of October is September 30, lunar 2003-09-05.
    QTest::newRow("solar day 0 is the last of the month before")
        << QByteArray("SolarDate") << "2003-10-00" << true << "2003-10-00"
        << "2003-09-05";
    // Lunar day 0 runs back to day 29 of the fourth month, and the lunar text is rewritten to that
    // date.
    QTest::newRow("lunar day 0 is the last of the month before")
        << QByteArray("LunarDate") << "2024-05-00" << true << "2024-06-05"
        << "2024-04-29";
    // Months 13 and 0 end in the same state as the solar 0000-00-00 row below.
    QTest::newRow("lunar month 13 has no solar date") << QByteArray("LunarDate") << "2003-13-01" << true << "0000-00-00"
                                                      << "-0001-12-08";
    QTest::newRow("lunar month 0 has no solar date") << QByteArray("LunarDate") << "2003-00-10" << true << "0000-00-00"
                                                     << "-0001-12-08";
    // Lunar 0000-05-10 converts to solar 0000-06-27 and keeps its own text.
    QTest::newRow("lunar year 0 is converted like any other")
        << QByteArray("LunarDate") << "0000-05-10" << true << "0000-06-27"
        << "0000-05-10";
    QTest::newRow("solar 0000-00-00") << QByteArray("SolarDate") << "0000-00-00" << true << "0000-00-00"
                                      << "-0001-12-08";
    // A solar date in the year 10000 does not fit ten characters, so it is not converted back.
    QTest::newRow("lunar date whose solar date is past 9999")
        << QByteArray("LunarDate") << "9999-12-30" << true << "2003-10-15"
        << "";
}

void TestSolarLunar::badInput()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, text);
    QFETCH(bool, converts);
    QFETCH(QString, solarDate);
    QFETCH(QString, lunarDate);
    FixedClock clock(kToday);
    TSolarLunar converter;
    // Captured to show a failed assignment leaves derived values alone.
    const QString weekDayBefore = converter.weekDayStr();
    QSignalSpy failures(&converter, &TSolarLunar::conversionFailed);

    QString error;
    // The assign calls report success and an error text, unlike the setters the next test drives.
    const bool ok =
        property == "SolarDate" ? converter.assignSolarDate(text, &error) : converter.assignLunarDate(text, &error);

    QCOMPARE(ok, converts);
    // One conversionFailed per failure and none on success; lastError holds the same text as the
    // out-parameter.
    QCOMPARE(failures.count(), converts ? 0 : 1);
    QCOMPARE(error.isEmpty(), converts);
    QCOMPARE(converter.lastError(), error);
    QCOMPARE(converter.solarDate(), solarDate);
    QCOMPARE(converter.lunarDate(), lunarDate);
    // Only failures must keep the weekday, since a conversion may change it.
    if (!converts) QCOMPARE(converter.weekDayStr(), weekDayBefore);
}

void TestSolarLunar::onChangeOnlyAfterAConversion()
{
    FixedClock clock(kToday);
    TSolarLunar converter;
    // OnChange passes the converter itself as its first argument.
    QSignalSpy changes(&converter, &TSolarLunar::OnChange);

    converter.setSolarDate("2004-03-03");
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<QObject*>(), &converter);
    converter.setLunarDate("2023-02-11");
    QCOMPARE(changes.count(), 2);
    // Setting the leap flag on lunar 2023-02-11 converts again, into the leap month, and so
    // signals too.
    converter.setIntercalaryMoon(true);
    QCOMPARE(changes.count(), 3);

    // Wrong-length and non-digit texts on either side signal nothing, so the count stays at three.
    converter.setSolarDate("2003-10-1");
    converter.setLunarDate("2003-9-20");
    converter.setSolarDate("2003-xx-15");
    converter.setLunarDate("2003-xx-15");
    QCOMPARE(changes.count(), 3);
    // A failure leaves an error, and the next good conversion clears it.
    QVERIFY(!converter.lastError().isEmpty());
    converter.setSolarDate("2003-10-15");
    QVERIFY(converter.lastError().isEmpty());
}

void TestSolarLunar::everyDayRoundTrips_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // The half-open range covers every day of 1950 to 2030.
    QTest::newRow("the years the customers live in") << QDate(1950, 1, 1) << QDate(2031, 1, 1);
    // Outside the table the lunar years are computed; they must fit together just as well.
    QTest::newRow("before the table") << QDate(1890, 1, 1) << QDate(1900, 3, 1);
    QTest::newRow("after the table") << QDate(2100, 10, 1) << QDate(2110, 1, 1);
    QTest::newRow("far from the table") << QDate(2500, 1, 1) << QDate(2503, 1, 1);
}

void TestSolarLunar::everyDayRoundTrips()
{
    // Every solar day comes back from its lunar date and leap flag.
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    // One cache serves the whole range.
    SolarLunarCache cache;
    TSolarLunar converter;
    converter.setCache(&cache);
    for (QDate day = from; day < to; day = day.addDays(1)) {
        const QString solar = day.toString(QStringLiteral("yyyy-MM-dd"));
        converter.setSolarDate(solar);
        const QString lunar = converter.lunarDate();
        const bool leap = converter.intercalaryMoon();
        // The date is set before the flag because a date alone takes the ordinary month; the flag
        // then moves it into the leap month where there is one.
        converter.setLunarDate(lunar);
        converter.setIntercalaryMoon(leap);
        // The message shows the chain: solar, lunar with a leap mark, and the solar date it came
        // back as.
        if (converter.solarDate() != solar)
            QFAIL(qPrintable(
                QStringLiteral("%1 -> %2%3 -> %4")
                    .arg(solar, lunar, leap ? QStringLiteral(" (leap)") : QString(), converter.solarDate())));
    }
}

void TestSolarLunar::tableIsWhatTheGeneratorWrites()
{
    // The path comes from a build-time macro naming the stored table source.
    QFile stored(QStringLiteral(LUNAR_YEAR_TABLE_FILE));
    QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(stored.fileName()));
    const QByteArray generated = LunarCalendar::generateTableSource();
    // The source holds one line per table year, first to last inclusive, plus three other lines.
    QCOMPARE(generated.count('\n'), 3 + LunarCalendar::kLastTableYear - LunarCalendar::kFirstTableYear + 1);
    // The stored file must match the generator byte for byte.
    QCOMPARE(stored.readAll(), generated);
    // What the converter reads from the table is what the moments give.
    for (int year = LunarCalendar::kFirstTableYear; year <= LunarCalendar::kLastTableYear; ++year)
        QVERIFY2(LunarCalendar::tableYear(year) == LunarCalendar::computeLunarYear(year),
                 qPrintable(QString::number(year)));
}

void TestSolarLunar::cacheChangesNothing()
{
    // What the yearly recomputation does: every lunar month and day of two years, on one converter.
    SolarLunarCache cache;
    // cached draws on the cache while fresh computes each time, and both get the same dates in the
    // same order.
    TSolarLunar cached;
    cached.setCache(&cache);
    TSolarLunar fresh;
    for (int year : {2023, 2024}) {
        for (int month = 1; month <= 12; ++month) {
            // Day 30 is tried in every month, so in 29-day months both converters roll into the
            // next month.
            for (int day = 1; day <= 30; ++day) {
                const QString lunar = QStringLiteral("%1-%2-%3")
                                          .arg(year)
                                          .arg(month, 2, 10, QLatin1Char('0'))
                                          .arg(day, 2, 10, QLatin1Char('0'));
                cached.setLunarDate(lunar);
                fresh.setLunarDate(lunar);
                // Every property must agree, not only the dates.
                QCOMPARE(snapshot(cached), snapshot(fresh));
            }
        }
    }
    // A non-empty cache shows the cached converter filled it.
    QVERIFY(cache.size() > 0);
}

void TestSolarLunar::mansionNamesKeepTheirCodes()
{
    // Pins the CP949 bytes of three names, so a change to a name or to the encoder shows here.
    QCOMPARE(Cp949::encode(TSolarLunar::mansionName(9)), QByteArray("\xE5\xFC"));
    QCOMPARE(Cp949::encode(TSolarLunar::mansionName(20)), QByteArray("\xDF\xB3"));
    QCOMPARE(Cp949::encode(TSolarLunar::mansionName(23)), QByteArray("\xEA\xF7"));
    // Name 27 is the one the worked dates show as S28DayStr.
    QCOMPARE(TSolarLunar::mansionName(2), QStringLiteral("저"));
    QCOMPARE(TSolarLunar::mansionName(27), QStringLiteral("진"));
}
