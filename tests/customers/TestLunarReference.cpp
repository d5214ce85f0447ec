// The converter against the Korean calendar built by its rules from an independent ephemeris (the Swiss Ephemeris
// with its data files): every day 1900-2100 in both directions, with leap flag and month length, and the new moon and
// term texts against the ephemeris' moments.
#include "SolarLunar.h"

#include <QDate>
#include <QRegularExpression>
#include <QTest>

#include <swephexp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kFlags = SEFLG_SWIEPH | SEFLG_SPEED;

// After 2050 ΔT (how far the Earth's rotation will lag; not known yet) decides the day of three new moons that lie
// within two minutes of midnight Korean time. The converter takes ΔT from the Espenak-Meeus polynomials, the
// ephemeris from its own extrapolation, 22 s smaller in 2051, 62 s in 2074 and 104 s in 2097:
//   2051-11-03 23:59:08 by the converter, 23:59:19 by the ephemeris: the same day, no difference;
//   2074-08-22 23:59:06 against 2074-08-23 00:00:10;
//   2097-01-13 23:59:55 against 2097-01-14 00:01:34.
// In the last two the month that begins there starts a day apart, so its days and the length of the month before
// differ. The official calendar for those years is not published yet. Listed by the reference's first day of the
// month.
const QDate kDeltaTDependent[] = {QDate(2074, 8, 23), QDate(2097, 1, 14)};

struct Body
{
    double longitude;
    double speed; // degrees per day
};

Body position(double jdUt, int body)
{
    double x[6];
    char error[AS_MAXCH];
    const int flags = swe_calc_ut(jdUt, body, kFlags, x, error);
    if (flags < 0 || !(flags & SEFLG_SWIEPH)) qFatal("ephemeris: %s", error);
    return Body{x[0], x[3]};
}

// Korean civil time: UTC+9 from 1912, UTC+8 before it (as the tables of that time), no summer time.
double offsetDays(double jdUt)
{
    return jdUt < 2419402.5 - 8.0 / 24 ? 8.0 / 24 : 9.0 / 24; // 1912-01-01 00:00 at UTC+8
}

QDate civilDate(double jdUt)
{
    return QDate::fromJulianDay(qint64(std::floor(jdUt + offsetDays(jdUt) + 0.5)));
}

// Minutes since 1900-01-01 00:00 civil time, seconds dropped.
qint64 civilMinute(double jdUt)
{
    return qint64(std::floor((jdUt + offsetDays(jdUt) + 0.5 - QDate(1900, 1, 1).toJulianDay()) * 1440));
}

double newMoonNear(double jd)
{
    for (int i = 0; i < 20; ++i) {
        const Body moon = position(jd, SE_MOON);
        const Body sun = position(jd, SE_SUN);
        const double gap = std::remainder(moon.longitude - sun.longitude, 360.0);
        jd -= gap / (moon.speed - sun.speed);
        if (std::fabs(gap) < 1e-7) break;
    }
    return jd;
}

struct RefMonth
{
    QDate start;
    double newMoonUt = 0;
    int year = 0;
    int number = 0;
    bool leap = false;
    int length = 0;
};

struct Reference
{
    std::vector<RefMonth> months;
    std::vector<std::pair<double, int>> principalTerms; // UT, longitude / 30
};

Reference buildReference()
{
    swe_set_ephe_path(const_cast<char*>(SWE_EPHE_PATH));
    Reference ref;
    const double from = QDate(1898, 10, 1).toJulianDay() - 0.5;
    const double to = QDate(2102, 3, 1).toJulianDay() - 0.5;

    std::vector<double> newMoons;
    // Newton's method from one mean month after the last new moon lands on the next one.
    for (double jd = newMoonNear(from); jd < to; jd = newMoonNear(jd + 29.530588853))
        newMoons.push_back(jd);
    for (double jd = from; jd < to;) {
        const double longitude = position(jd, SE_SUN).longitude;
        const int next = (int(std::floor(longitude / 30)) + 1) % 12;
        char error[AS_MAXCH];
        jd = swe_solcross_ut(next * 30.0, jd, kFlags, error);
        if (jd < from) qFatal("ephemeris: %s", error);
        ref.principalTerms.emplace_back(jd, next);
        jd += 1;
    }

    for (double moon : newMoons)
        ref.months.push_back(RefMonth{civilDate(moon), moon});
    for (std::size_t i = 0; i + 1 < ref.months.size(); ++i)
        ref.months[i].length = int(ref.months[i].start.daysTo(ref.months[i + 1].start));
    ref.months.pop_back();

    // The principal terms that fall in each month (civil dates from its first day to the day before the next).
    std::vector<std::vector<int>> terms(ref.months.size());
    std::size_t m = 0;
    for (const auto& [jd, index] : ref.principalTerms) {
        const QDate date = civilDate(jd);
        while (m < ref.months.size() && date >= ref.months[m].start.addDays(ref.months[m].length))
            ++m;
        if (m < ref.months.size() && date >= ref.months[m].start) terms[m].push_back(index);
    }
    std::vector<std::size_t> elevenths; // months holding the winter solstice
    for (std::size_t i = 0; i < ref.months.size(); ++i) {
        if (std::find(terms[i].cbegin(), terms[i].cend(), 9) != terms[i].cend()) elevenths.push_back(i);
    }
    for (std::size_t s = 0; s + 1 < elevenths.size(); ++s) {
        const std::size_t a = elevenths[s];
        const std::size_t b = elevenths[s + 1];
        // Month 11 begins in November or December of the solstice's year.
        const int solsticeYear = ref.months[a].start.year();
        bool leapTaken = false;
        bool newYear = false;
        int number = 11;
        for (std::size_t i = a; i < b; ++i) {
            RefMonth& month = ref.months[i];
            if (i > a) {
                if (b - a == 13 && !leapTaken && terms[i].empty()) {
                    month.leap = leapTaken = true;
                } else {
                    number = number % 12 + 1;
                    if (number == 1) newYear = true;
                }
            }
            month.number = number;
            month.year = newYear ? solsticeYear + 1 : solsticeYear;
        }
    }
    return ref;
}

QString lunarText(int year, int month, int day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

// "... 양력 2003년 09월 26일 12시 19분 " as minutes since 1900-01-01 00:00.
qint64 minuteOfText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d{4})년 (\\d\\d)월 (\\d\\d)일 (\\d\\d)시 (\\d\\d)분"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return -1;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return QDate(1900, 1, 1).daysTo(date) * 1440 + match.captured(4).toInt() * 60 + match.captured(5).toInt();
}

bool dependsOnDeltaT(const QDate& day)
{
    for (const QDate& start : kDeltaTDependent) {
        // The month that begins there, and the month before it, whose length it sets.
        if (day >= start.addDays(-30) && day < start.addDays(30)) return true;
    }
    return false;
}

} // namespace

class TestLunarReference : public QObject
{
    Q_OBJECT
private slots:
    void everyDayBothWays();
    void textsNameTheEphemerisMoments();

private:
    Reference m_ref = buildReference();
};

void TestLunarReference::everyDayBothWays()
{
    QVERIFY(m_ref.months.front().start < QDate(1900, 1, 1));
    QVERIFY(m_ref.months.back().start > QDate(2100, 12, 31));
    TSolarLunar converter;
    QStringList differences;
    QList<QDate> differingExceptions;
    std::size_t m = 0;
    for (QDate day(1900, 1, 1); day <= QDate(2100, 12, 31); day = day.addDays(1)) {
        while (day >= m_ref.months[m].start.addDays(m_ref.months[m].length))
            ++m;
        const RefMonth& month = m_ref.months[m];
        QVERIFY2(month.number > 0, qPrintable(day.toString(Qt::ISODate)));
        const QString solar = day.toString(Qt::ISODate);
        const QString lunar = lunarText(month.year, month.number, int(month.start.daysTo(day)) + 1);

        converter.assignSolarDate(solar);
        const bool solarOk = converter.lunarDate() == lunar && converter.intercalaryMoon() == month.leap &&
                             converter.largeMonthBool() == (month.length == 30);
        const QString got = QStringLiteral("%1%2 %3").arg(
            converter.lunarDate(), converter.intercalaryMoon() ? QStringLiteral(" leap") : QString(),
            converter.largeMonthBool() ? QStringLiteral("30") : QStringLiteral("29"));
        if (converter.intercalaryMoon() != month.leap) converter.assignIntercalaryMoon(month.leap);
        converter.assignLunarDate(lunar);
        const bool lunarOk = converter.solarDate() == solar;
        if (solarOk && lunarOk) continue;
        if (dependsOnDeltaT(day)) {
            differingExceptions.append(day);
            continue;
        }
        differences.append(QStringLiteral("%1: reference %2%3 %4, converter %5, back %6")
                               .arg(solar, lunar, month.leap ? QStringLiteral(" leap") : QString())
                               .arg(month.length)
                               .arg(got, converter.solarDate()));
        if (differences.size() > 40) break;
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    // Each listed month must really differ; one that no longer does belongs off the list.
    for (const QDate& start : kDeltaTDependent) {
        const bool differs = std::any_of(differingExceptions.cbegin(), differingExceptions.cend(), [&](const QDate& d) {
            return d >= start.addDays(-30) && d < start.addDays(30);
        });
        QVERIFY2(differs, qPrintable(start.toString(Qt::ISODate)));
    }
}

void TestLunarReference::textsNameTheEphemerisMoments()
{
    // Up to 2050, where ΔT is known well enough: new moons to the minute (the converter's moments are within half a
    // minute, and the minute is cut, not rounded), and principal terms too.
    TSolarLunar converter;
    for (const RefMonth& month : m_ref.months) {
        if (month.start < QDate(1900, 1, 1) || month.start > QDate(2050, 12, 31)) continue;
        converter.assignSolarDate(month.start.toString(Qt::ISODate));
        const qint64 got = minuteOfText(converter.zStr5());
        const qint64 want = civilMinute(month.newMoonUt);
        QVERIFY2(std::abs(got - want) <= 1,
                 qPrintable(converter.zStr5() + QStringLiteral(" / ") + month.start.toString(Qt::ISODate)));
        QCOMPARE(converter.lunarDate().right(2), QStringLiteral("01"));
    }
    std::size_t t = 0;
    for (QDate day(1900, 1, 15); day.year() <= 2050; day = day.addMonths(1)) {
        converter.assignSolarDate(day.toString(Qt::ISODate));
        const double evening = day.toJulianDay() - 0.5 + 23.0 / 24 + 25.0 / 1440 - offsetDays(day.toJulianDay());
        while (m_ref.principalTerms[t].first < evening)
            ++t;
        const qint64 got = minuteOfText(converter.zStr3());
        const qint64 want = civilMinute(m_ref.principalTerms[t].first);
        QVERIFY2(std::abs(got - want) <= 1,
                 qPrintable(converter.zStr3() + QStringLiteral(" / ") + day.toString(Qt::ISODate)));
    }
}

QTEST_GUILESS_MAIN(TestLunarReference)
#include "TestLunarReference.moc"
