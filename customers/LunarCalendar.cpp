#include "LunarCalendar.h"

#include "LunarAstronomy.h"
#include "SolarLunarCache.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

int monthLength(int year, int month)
{
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return lengths[month - 1] + ((month == 2 && LunarCalendar::isLeapYear(year)) ? 1 : 0);
}

qint64 leapYearsUpTo(qint64 year)
{
    return floorDiv(year, 4) - floorDiv(year, 100) + floorDiv(year, 400) - floorDiv(year, 4000);
}

qint64 daysBeforeYear(qint64 year)
{
    return 365 * (year - 1) + leapYearsUpTo(year - 1);
}

CalDate dateOfDay(qint64 n)
{
    qint64 year = qint64(std::floor(double(n) / 365.2425)) + 1;
    while (daysBeforeYear(year) >= n)
        --year;
    while (daysBeforeYear(year + 1) < n)
        ++year;
    int rest = int(n - daysBeforeYear(year));
    int month = 1;
    while (month < 12 && rest > monthLength(int(year), month)) {
        rest -= monthLength(int(year), month);
        ++month;
    }
    return CalDate{int(year), month, rest};
}

qint64 minuteNumber(const CalDateTime& at)
{
    return LunarCalendar::dayNumber(at.date) * 1440 + qint64(at.hour) * 60 + at.minute;
}

} // namespace

bool LunarCalendar::isLeapYear(int year)
{
    if (year % 4 != 0) return false;
    if (year % 100 != 0) return true;
    return year % 400 == 0 && year % 4000 != 0;
}

int LunarCalendar::dayOfYear(const CalDate& date)
{
    // Months beyond December count the twelve months of the year; the day is not checked against its month.
    int days = 0;
    for (int m = 1; m < date.month && m <= 12; ++m)
        days += monthLength(date.year, m);
    return days + date.day;
}

qint64 LunarCalendar::daysBetween(const CalDate& a, const CalDate& b)
{
    return dayNumber(a) - dayNumber(b);
}

qint64 LunarCalendar::minutesBetween(const CalDateTime& a, const CalDateTime& b)
{
    return daysBetween(a.date, b.date) * 1440 + qint64(a.hour - b.hour) * 60 + (a.minute - b.minute);
}

CalDateTime LunarCalendar::addMinutes(const CalDateTime& base, qint64 minutes)
{
    const qint64 total = minuteNumber(base) + minutes;
    const qint64 day = floorDiv(total, 1440);
    const qint64 inDay = total - day * 1440;
    return CalDateTime{dateOfDay(day), int(inDay / 60), int(inDay % 60)};
}

CalDate LunarCalendar::addDays(const CalDate& base, qint64 days)
{
    return dateOfDay(dayNumber(base) + days);
}

qint64 LunarCalendar::dayNumber(const CalDate& date)
{
    return daysBeforeYear(date.year) + dayOfYear(date);
}

CalDate LunarCalendar::dateOfDayNumber(qint64 day)
{
    return dateOfDay(day);
}

// ---- Civil time ----

namespace {

constexpr double kMinutesPerDay = 1440;

qint64 day2000()
{
    static const qint64 day = LunarCalendar::dayNumber(CalDate{2000, 1, 1});
    return day;
}

// Korea keeps UTC+9 from 1912; the published tables before that follow UTC+8. Summer time never counts.
qint64 day1912()
{
    static const qint64 day = LunarCalendar::dayNumber(CalDate{1912, 1, 1});
    return day;
}

int offsetMinutes(qint64 day)
{
    return day < day1912() ? 480 : 540;
}

} // namespace

double LunarCalendar::civilDayStartUt(qint64 day)
{
    return LunarAstronomy::kJd2000 + double(day - day2000()) - offsetMinutes(day) / kMinutesPerDay;
}

qint64 LunarCalendar::civilDayOf(double jdUt)
{
    const double sinceEpoch = jdUt - LunarAstronomy::kJd2000;
    const qint64 day = day2000() + qint64(std::floor(sinceEpoch + 540 / kMinutesPerDay));
    if (day >= day1912()) return day;
    return day2000() + qint64(std::floor(sinceEpoch + 480 / kMinutesPerDay));
}

CalDateTime LunarCalendar::civilTimeOf(double jdUt)
{
    const qint64 day = civilDayOf(jdUt);
    const int minute = std::clamp(int(std::floor((jdUt - civilDayStartUt(day)) * kMinutesPerDay)), 0, 1439);
    return CalDateTime{dateOfDay(day), minute / 60, minute % 60};
}

// ---- Lunar months from the moments ----

namespace {

// A civil date far outside what the moments can place gives no lunar year; the bound keeps loops finite.
constexpr int kMaxYear = 1000000;

qint64 newMoonDay(long long k)
{
    return LunarCalendar::civilDayOf(LunarAstronomy::lunationUt(double(k)));
}

// The lunation whose month (from the civil day of its new moon to the day before the next) holds `day`.
long long lunationHolding(qint64 day)
{
    long long k = LunarAstronomy::nearestNewMoon(LunarCalendar::civilDayStartUt(day) + 0.5);
    for (int guard = 0; guard < 4 && newMoonDay(k) > day; ++guard)
        --k;
    for (int guard = 0; guard < 4 && newMoonDay(k + 1) <= day; ++guard)
        ++k;
    return k;
}

// The lunation of month 11, the month that holds the civil day of the winter solstice of `year`.
long long month11(int year)
{
    const double guess = LunarCalendar::civilDayStartUt(LunarCalendar::dayNumber(CalDate{year, 12, 21}));
    return lunationHolding(LunarCalendar::civilDayOf(LunarAstronomy::sunReachesUt(270, guess)));
}

// Which 30-degree stretch the Sun is in as a civil day begins: a month holds a principal term exactly when this
// differs between its first day and the first day of the next month.
int termSector(qint64 day)
{
    return int(LunarAstronomy::sunLongitudeUt(LunarCalendar::civilDayStartUt(day)) / 30);
}

struct Month
{
    qint64 start = 0;
    int number = 0;
    bool leap = false;
};

// The months from month 11 of `from` (lunation k0) up to the next month 11 (lunation k1, not included). Only a span of
// 13 months has a leap month: the first after month 11 without a principal term.
void appendSpan(long long k0, long long k1, std::vector<Month>& months)
{
    const bool hasLeap = k1 - k0 == 13;
    bool leapTaken = false;
    int number = 11;
    qint64 start = newMoonDay(k0);
    int sector = termSector(start);
    for (long long k = k0; k < k1; ++k) {
        const qint64 next = newMoonDay(k + 1);
        const int nextSector = termSector(next);
        bool leap = false;
        if (k > k0) {
            if (hasLeap && !leapTaken && sector == nextSector)
                leap = leapTaken = true;
            else
                number = number % 12 + 1;
        }
        months.push_back(Month{start, number, leap});
        start = next;
        sector = nextSector;
    }
    months.push_back(Month{start, 11, false}); // where the span ends; dropped by the next span
}

} // namespace

LunarYear LunarCalendar::computeLunarYear(int year)
{
    // Months 1 to 10 come from the span that starts in the year before, 11 and 12 from the span that starts in this
    // year; its month 1 ends the lunar year.
    const long long k0 = month11(year - 1);
    const long long k1 = month11(year);
    const long long k2 = month11(year + 1);
    std::vector<Month> months;
    months.reserve(28);
    appendSpan(k0, k1, months);
    months.pop_back();
    appendSpan(k1, k2, months);

    auto isNewYear = [](const Month& m) { return m.number == 1 && !m.leap; };
    std::size_t first = 0;
    while (first < months.size() && !isNewYear(months[first]))
        ++first;
    std::size_t end = first + 1;
    while (end < months.size() && !isNewYear(months[end]))
        ++end;

    LunarYear result;
    result.year = year;
    if (end >= months.size()) return result; // only for moments far outside any sensible era
    result.newYearDay = months[first].start;
    result.monthCount = int(end - first);
    for (std::size_t i = first; i < end && i - first < result.large.size(); ++i) {
        result.large[i - first] = months[i + 1].start - months[i].start == 30;
        if (months[i].leap) result.leapMonth = months[i].number;
    }
    return result;
}

// ---- The table ----

namespace {

// Bits 0-12: the months in order (a leap month after its ordinary month) have 30 days; bits 13-16: the leap month,
// 0 for none; bits 17-22: the day of the year of lunar New Year, less one.
constexpr quint32 kTable[] = {
#include "LunarYearTable.inc"
};
static_assert(std::size(kTable) == LunarCalendar::kLastTableYear - LunarCalendar::kFirstTableYear + 1);

quint32 encode(const LunarYear& year)
{
    quint32 bits = 0;
    for (int i = 0; i < year.monthCount; ++i)
        bits |= quint32(year.large[std::size_t(i)]) << i;
    const qint64 dayOfYear = year.newYearDay - LunarCalendar::dayNumber(CalDate{year.year, 1, 1});
    return bits | quint32(year.leapMonth) << 13 | quint32(dayOfYear) << 17;
}

} // namespace

std::optional<LunarYear> LunarCalendar::tableYear(int year)
{
    if (year < kFirstTableYear || year > kLastTableYear) return std::nullopt;
    const quint32 bits = kTable[year - kFirstTableYear];
    LunarYear result;
    result.year = year;
    result.leapMonth = int(bits >> 13 & 0xF);
    result.monthCount = result.leapMonth ? 13 : 12;
    for (int i = 0; i < result.monthCount; ++i)
        result.large[std::size_t(i)] = bits >> i & 1;
    result.newYearDay = dayNumber(CalDate{year, 1, 1}) + qint64(bits >> 17 & 0x3F);
    return result;
}

QByteArray LunarCalendar::generateTableSource()
{
    QByteArray text = "// Made by lunar_table_gen (customers/tools/GenerateLunarTable.cpp); do not edit.\n"
                      "// One lunar year a line: bits 0-12 the months in order have 30 days, bits 13-16 the leap\n"
                      "// month (0: none), bits 17-22 the day of the year of lunar New Year, less one.\n";
    for (int year = kFirstTableYear; year <= kLastTableYear; ++year) {
        const LunarYear computed = computeLunarYear(year);
        text += "0x" + QByteArray::number(encode(computed), 16).rightJustified(6, '0') + ", // " +
                QByteArray::number(year) + '\n';
    }
    return text;
}

LunarYear LunarCalendar::lunarYear(int year)
{
    if (const auto stored = tableYear(year)) return *stored;
    return computeLunarYear(year);
}

// ---- Conversions ----

namespace {

LunarYear cachedYear(int year, SolarLunarCache* cache)
{
    if (const auto stored = LunarCalendar::tableYear(year)) return *stored;
    if (cache) {
        if (const auto hit = cache->lunarYear(year)) return *hit;
    }
    const LunarYear computed = LunarCalendar::computeLunarYear(year);
    if (cache) cache->storeLunarYear(year, computed);
    return computed;
}

int monthLengthOf(const LunarYear& year, int index)
{
    return year.large[std::size_t(index)] ? 30 : 29;
}

qint64 endOf(const LunarYear& year)
{
    qint64 end = year.newYearDay;
    for (int i = 0; i < year.monthCount; ++i)
        end += monthLengthOf(year, i);
    return end;
}

} // namespace

LunarDay LunarCalendar::solarToLunar(const CalDate& date, SolarLunarCache* cache)
{
    if (cache) {
        if (const auto hit = cache->lunarDay(date)) return *hit;
    }
    const qint64 day = dayNumber(date);
    int year = std::clamp(dateOfDay(day).year, -kMaxYear, kMaxYear);
    LunarYear lunar = cachedYear(year, cache);
    for (int guard = 0; guard < 3 && day < lunar.newYearDay; ++guard)
        lunar = cachedYear(--year, cache);
    for (int guard = 0; guard < 3 && day >= endOf(lunar); ++guard)
        lunar = cachedYear(++year, cache);

    LunarDay result;
    result.year = year;
    qint64 start = lunar.newYearDay;
    for (int i = 0; i < lunar.monthCount; ++i) {
        const int length = monthLengthOf(lunar, i);
        if (day < start + length || i == lunar.monthCount - 1) {
            result.day = int(day - start + 1);
            result.large = length == 30;
            result.leap = lunar.leapMonth != 0 && i == lunar.leapMonth;
            result.month = lunar.leapMonth != 0 && i >= lunar.leapMonth ? i : i + 1;
            break;
        }
        start += length;
    }
    if (cache) cache->storeLunarDay(date, result);
    return result;
}

std::optional<CalDate> LunarCalendar::lunarToSolar(int year, int month, int day, bool leap, SolarLunarCache* cache)
{
    if (month < 1 || month > 12) return std::nullopt;
    const LunarYear lunar = cachedYear(std::clamp(year, -kMaxYear, kMaxYear), cache);
    // The months in order: a leap month comes right after the ordinary month of its number.
    const bool afterLeap = lunar.leapMonth != 0 && (month > lunar.leapMonth || (month == lunar.leapMonth && leap));
    const int index = afterLeap ? month : month - 1;
    qint64 start = lunar.newYearDay;
    for (int i = 0; i < index; ++i)
        start += monthLengthOf(lunar, i);
    return dateOfDay(start + day - 1);
}

Lunation LunarCalendar::findLunation(const CalDate& date, SolarLunarCache* cache)
{
    if (cache) {
        if (const auto hit = cache->lunation(date)) return *hit;
    }
    const qint64 day = dayNumber(date);
    long long k = LunarAstronomy::nearestNewMoon(civilDayStartUt(day) + 0.5);
    double newMoon = LunarAstronomy::lunationUt(double(k));
    double next = LunarAstronomy::lunationUt(double(k + 1));
    for (int guard = 0; guard < 4 && civilDayOf(newMoon) > day; ++guard) {
        next = newMoon;
        newMoon = LunarAstronomy::lunationUt(double(--k));
    }
    for (int guard = 0; guard < 4 && civilDayOf(next) <= day; ++guard) {
        newMoon = next;
        next = LunarAstronomy::lunationUt(double(++k + 1));
    }
    Lunation result;
    result.newMoon = civilTimeOf(newMoon);
    result.fullMoon = civilTimeOf(LunarAstronomy::lunationUt(double(k) + 0.5));
    result.nextNewMoon = civilTimeOf(next);
    if (cache) cache->storeLunation(date, result);
    return result;
}

// ---- Terms, sexagenary names, weekday, mansion ----

namespace {

constexpr CalDate kSexagenaryDayZero{1996, 2, 4};

double utOf(const CalDateTime& at)
{
    return LunarCalendar::civilDayStartUt(LunarCalendar::dayNumber(at.date)) +
           (at.hour * 60 + at.minute) / kMinutesPerDay;
}

// The solar month (0 from 입춘, the Sun at 315 degrees, to 11) of a moment with the Sun at `longitude`.
int solarMonthOf(double longitude)
{
    return std::min(11, int(LunarAstronomy::normalize(longitude - 315) / 30));
}

} // namespace

Sexagenary LunarCalendar::sexagenaryOf(const CalDateTime& at)
{
    const int solarMonth = solarMonthOf(LunarAstronomy::sunLongitudeUt(utOf(at)));
    // The sexagenary year begins at 입춘: a date of January or early February before it belongs to the year before.
    const CalDate date = dateOfDay(dayNumber(at.date));
    const int year = solarMonth >= 10 && date.month <= 6 ? date.year - 1 : date.year;
    Sexagenary s;
    s.year = int(floorMod(qint64(year) - 4, 60));
    s.month = solarMonth + 2 + 12 * ((s.year % 10) % 5);
    if (s.month >= 60) s.month -= 60;

    s.day = int(floorMod(7 + daysBetween(at.date, kSexagenaryDayZero), 60));
    // Branch k runs from (2k - 1):30 to (2k + 1):29; from 23:30 the day already counts as the next one.
    const int minuteOfDay = at.hour * 60 + at.minute;
    int branch = 0;
    if (minuteOfDay >= 23 * 60 + 30) {
        s.day = (s.day + 1) % 60;
    } else if (minuteOfDay >= 90) {
        branch = (minuteOfDay - 90) / 120 + 1;
    }
    s.hour = branch + 12 * ((s.day % 10) % 5);
    return s;
}

std::array<SolarTerm, 3> LunarCalendar::solarTermsOfMonth(const CalDateTime& at)
{
    const double jd = utOf(at);
    const double longitude = LunarAstronomy::sunLongitudeUt(jd);
    const int solarMonth = solarMonthOf(longitude);
    std::array<SolarTerm, 3> terms;
    double guess = jd;
    double from = longitude;
    for (int k = 0; k < 3; ++k) {
        const int index = 2 * solarMonth + k;
        const double target = 315 + 15.0 * index;
        // Each term starts from the one before, 15 degrees back.
        guess = LunarAstronomy::sunReachesUt(target, LunarAstronomy::sunGuessUt(target, guess, from));
        from = target;
        terms[std::size_t(k)] = SolarTerm{index, civilTimeOf(guess)};
    }
    return terms;
}

int LunarCalendar::weekDayIndex(const CalDate& date)
{
    return int(floorMod(daysBetween(date, kSexagenaryDayZero), 7));
}

int LunarCalendar::mansionIndex(const CalDate& date)
{
    return int((floorMod(daysBetween(date, kSexagenaryDayZero), 28) + 17) % 28);
}
