#include "LunarCalendar.h"

#include "SolarLunarCache.h"

#include <cmath>

const std::array<int, 25> LunarCalendar::kTermOffsets = {
    0,      21355,  42843,  64498,  86335,  108366, 130578, 152958, 175471, 198077, 220728, 243370, 265955,
    288432, 310767, 332928, 354903, 376685, 398290, 419736, 441060, 462295, 483493, 504693, 525949};

namespace {

constexpr double kPi = 3.14159265358979323846;
// These decimal values, not exact fractions: the minute a search stops at depends on them.
constexpr double kDayStep = 1;
constexpr double kHourStep = 0.04166666666;
constexpr double kMinuteStep = 0.000694444;

// 1996-02-04 22:08, a start of spring; all minute arithmetic counts from here.
constexpr CalDateTime kReference{{1996, 2, 4}, 22, 8};
// Day numbers of the elongation count from here (1996-01-01 is day 1).
constexpr CalDate kDayZero{1995, 12, 31};
constexpr CalDate kSexagenaryDayZero{1996, 2, 4};

// No real date needs more than about 30 day steps, 30 hour steps or 150 minute steps in one search; a search that
// overshoots a threshold goes round one more lunation. These bounds lie far beyond both, so only garbage input
// (or a broken elongation) ever meets them.
constexpr int kMaxDaySteps = 200;
constexpr int kMaxHourSteps = 200 * 24;
constexpr int kMaxMinuteSteps = 100 * 1440;
// A month is checked against the previous one only for months 12 and 1 to 5 (and a leap 11), so the chain of
// checks is at most seven deep; deeper means the month numbers have stopped making sense.
constexpr int kMaxCheckDepth = 16;

bool g_plainSearch = false;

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

qint64 dayNumber(const CalDate& date)
{
    return daysBeforeYear(date.year) + LunarCalendar::dayOfYear(date);
}

CalDate dateOfDayNumber(qint64 n)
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
    return dayNumber(at.date) * 1440 + qint64(at.hour) * 60 + at.minute;
}

// Local date-time of an elongation day number: nine hours later, truncated (toward zero) to the minute.
CalDateTime instantOf(double dayNumber)
{
    const double minutes = std::trunc((dayNumber + 0.375) * 1440);
    if (!std::isfinite(minutes) || std::fabs(minutes) > 1e13) return CalDateTime{};
    return LunarCalendar::addMinutes(CalDateTime{kDayZero, 0, 0}, qint64(minutes));
}

double elongation(double d)
{
    return LunarCalendar::moonSunElongation(d);
}

// Upper bound of how fast the elongation moves, in degrees per day. The series gives at most 13.57; the margin
// covers rounding, which stays far below a thousandth of a degree even in the years 1 and 9999.
constexpr double kMaxDegreesPerDay = 16;

enum class Direction
{
    Backward,
    Forward
};
enum class Test
{
    Above,
    Below
}; // the search runs while e > limit, or while e < limit

// One search of the rule: while the test holds, move u by one step and evaluate e = E(u) again.
//
// Evaluating E is the whole cost, so steps that cannot make the test fail are taken without it: with the rate
// bound, e cannot reach the limit (or wrap past 0/360, which is where the searches that run "while e < 359.99"
// backward or "while e > 0.01" forward end) within n steps, so the test still holds after each of them. u still
// moves one step at a time, so it carries exactly the rounding of the plain search, and E is evaluated at the
// same u wherever the plain search could stop; the results are identical.
void search(double& u, double& e, Direction direction, Test test, double limit, double stepSize, int maxSteps)
{
    const double step = direction == Direction::Backward ? -stepSize : stepSize;
    const double maxChange = stepSize * kMaxDegreesPerDay;
    auto holds = [&](double value) { return test == Test::Above ? value > limit : value < limit; };
    int steps = 0;
    while (steps < maxSteps && holds(e)) {
        qint64 safe = 0;
        if (!g_plainSearch) {
            // Distance from e to where the test could first fail, moving in the search direction.
            double distance;
            if (direction == Direction::Backward)
                distance = test == Test::Above ? e - limit : e; // e < limit fails only by wrapping below 0
            else
                distance = test == Test::Below ? limit - e : 360 - e; // e > limit fails only by wrapping past 360
            if (distance > 0 && std::isfinite(distance)) safe = qint64(distance / maxChange) - 1;
            safe = std::min<qint64>(safe, maxSteps - steps - 1);
        }
        for (qint64 i = 0; i < safe; ++i)
            u += step;
        u += step;
        steps += int(safe) + 1;
        e = elongation(u);
    }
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
    return CalDateTime{dateOfDayNumber(day), int(inDay / 60), int(inDay % 60)};
}

CalDate LunarCalendar::addDays(const CalDate& base, qint64 days)
{
    return dateOfDayNumber(dayNumber(base) + days);
}

double LunarCalendar::normalizeDegrees(double degrees)
{
    double d = degrees - std::trunc(degrees / 360) * 360;
    for (int guard = 0; guard < 8 && (d >= 360 || d < 0); ++guard) {
        if (d > 0)
            d -= 360;
        else
            d += 360;
    }
    return d;
}

double LunarCalendar::moonSunElongation(double d)
{
    // Sun: mean longitude, perigee, anomaly (radians), true longitude.
    const double ls = 0.98564736 * d + 278.956807;
    const double ps = 0.00004708 * d + 282.869498;
    const double ms = (ls - ps) * kPi / 180;
    const double s = normalizeDegrees(ls + 1.919 * std::sin(ms) + 0.02 * std::sin(2 * ms));
    // Moon: mean longitude, perigee, anomaly, node, argument of latitude.
    const double lm = 13.17639648 * d + 27.836584;
    const double pm = 0.11140356 * d + 280.425774;
    const double mm = (lm - pm) * kPi / 180;
    const double n = 202.489407 - 0.05295377 * d;
    const double f = (lm - n) * kPi / 180;
    const double c = 5.068889 * std::sin(mm) + 0.146111 * std::sin(2 * mm) + 0.01 * std::sin(3 * mm) -
                     0.238056 * std::sin(ms) - 0.087778 * std::sin(mm + ms) + 0.048889 * std::sin(mm - ms) -
                     0.129722 * std::sin(2 * f) - 0.011111 * std::sin(2 * f - mm) - 0.012778 * std::sin(2 * f + mm);
    const double m = normalizeDegrees(lm + c);
    return normalizeDegrees(m - s);
}

Lunation LunarCalendar::findLunation(const CalDate& date, SolarLunarCache* cache)
{
    if (cache) {
        if (const auto hit = cache->lunation(date)) return *hit;
    }
    const double day = double(daysBetween(date, kDayZero));
    const double e0 = elongation(day);

    double u = day;
    double e = e0;
    search(u, e, Direction::Backward, Test::Above, 13.5, kDayStep, kMaxDaySteps);
    search(u, e, Direction::Backward, Test::Above, 1, kHourStep, kMaxHourSteps);
    search(u, e, Direction::Backward, Test::Below, 359.99, kMinuteStep, kMaxMinuteSteps);
    Lunation result;
    result.newMoon = instantOf(u);

    double v = day;
    e = e0;
    search(v, e, Direction::Forward, Test::Below, 346.5, kDayStep, kMaxDaySteps);
    search(v, e, Direction::Forward, Test::Below, 359, kHourStep, kMaxHourSteps);
    search(v, e, Direction::Forward, Test::Above, 0.01, kMinuteStep, kMaxMinuteSteps);
    result.nextNewMoon = instantOf(v);

    // A new moon on the given day (even late in it) opens the lunar month there; the year is not compared.
    if (result.nextNewMoon.date.month == date.month && result.nextNewMoon.date.day == date.day) {
        result.newMoon = result.nextNewMoon;
        search(v, e, Direction::Forward, Test::Below, 347, kDayStep, kMaxDaySteps);
        search(v, e, Direction::Forward, Test::Below, 359, kHourStep, kMaxHourSteps);
        search(v, e, Direction::Forward, Test::Above, 0.01, kMinuteStep, kMaxMinuteSteps);
        result.nextNewMoon = instantOf(v);
    }

    double w = double(daysBetween(result.newMoon.date, kDayZero) + 12);
    e = elongation(w);
    search(w, e, Direction::Forward, Test::Below, 166.5, kDayStep, kMaxDaySteps);
    search(w, e, Direction::Forward, Test::Below, 179, kHourStep, kMaxHourSteps);
    search(w, e, Direction::Forward, Test::Below, 179.99, kMinuteStep, kMaxMinuteSteps);
    result.fullMoon = instantOf(w);

    if (cache) cache->storeLunation(date, result);
    return result;
}

Sexagenary LunarCalendar::sexagenaryOf(const CalDateTime& at)
{
    const qint64 delta = minutesBetween(at, kReference);
    // The reference instant itself still counts as the year before it.
    const qint64 years = delta > 0 ? delta / kMeanYearMinutes : -((-delta) / kMeanYearMinutes + 1);
    Sexagenary s;
    s.year = int(floorMod(12 + years, 60));

    const qint64 inYear = floorMod(delta, kMeanYearMinutes);
    int month = 0;
    while (month < 11 && inYear >= kTermOffsets[2 * month + 2])
        ++month;
    s.month = month + 2 + 12 * ((s.year % 10) % 5);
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
    const Sexagenary s = sexagenaryOf(at);
    const qint64 delta = minutesBetween(at, kReference);
    const qint64 inYear = floorMod(delta, kMeanYearMinutes);
    int month = s.month % 12 - 2;
    if (month < 0) month += 12;
    const CalDateTime yearStart = addMinutes(at, -inYear);
    std::array<SolarTerm, 3> terms;
    for (int k = 0; k < 3; ++k) {
        const int index = 2 * month + k;
        terms[k] = SolarTerm{index, addMinutes(yearStart, kTermOffsets[index])};
    }
    return terms;
}

namespace {

// Month and day only: the lunar month is placed by comparing these, not years or times.
bool onOrAfter(const CalDate& a, const CalDate& b)
{
    return a.month == b.month && a.day >= b.day;
}

bool before(const CalDate& a, const CalDate& b)
{
    return a.month == b.month && a.day < b.day;
}

LunarDay solarToLunarChecked(const CalDate& date, SolarLunarCache* cache, int depth)
{
    if (cache) {
        if (const auto hit = cache->lunarDay(date)) return *hit;
    }
    const Lunation lunation = LunarCalendar::findLunation(date, cache);
    const CalDate n1 = lunation.newMoon.date;
    const CalDate n2 = lunation.nextNewMoon.date;

    LunarDay result;
    result.day = int(LunarCalendar::daysBetween(date, n1) + 1);
    const qint64 length = std::abs(LunarCalendar::daysBetween(n1, n2));
    result.large = length == 30;

    const SolarTerm principal = LunarCalendar::solarTermsOfMonth(lunation.newMoon)[1];
    const int j = principal.index;
    const int j2 = j + 2 > 24 ? 1 : j + 2;
    qint64 gap = LunarCalendar::kTermOffsets[j2] - LunarCalendar::kTermOffsets[j];
    if (gap < 0) gap += LunarCalendar::kMeanYearMinutes;
    const CalDate t1 = principal.at.date;
    const CalDate t2 = LunarCalendar::addMinutes(principal.at, gap).date;

    if (onOrAfter(t1, n1) || before(t1, n2)) {
        result.month = (j - 1) / 2 + 1;
    } else if (before(t2, n2) || onOrAfter(t2, n1) || (n1.month < t2.month && t2.month < n2.month)) {
        result.month = (j2 - 1) / 2 + 1;
    } else {
        // No principal term falls in this lunar month.
        result.month = (j - 1) / 2 + 1;
        result.leap = true;
    }
    result.year = n1.year;
    if (result.month == 12 && n1.month == 1) --result.year;

    auto lowerMonth = [&result] {
        if (--result.month == 0) {
            result.month = 12;
            --result.year;
        }
    };
    if ((result.month == 12 || result.month < 6 || (result.month == 11 && result.leap)) && depth < kMaxCheckDepth) {
        const CalDate previousDate = LunarCalendar::addMinutes(lunation.newMoon, -2880).date;
        const int previous = solarToLunarChecked(previousDate, cache, depth + 1).month;
        const int expected = result.month == 1 ? 12 : result.month - 1;
        if (previous == expected) {
            result.leap = false;
        } else if (result.leap) {
            if (previous != result.month) {
                lowerMonth();
                result.leap = false;
            }
        } else if (previous == result.month) {
            result.leap = true; // the repetition of the month before
        } else {
            lowerMonth();
        }
    }

    if (cache) cache->storeLunarDay(date, result);
    return result;
}

} // namespace

LunarDay LunarCalendar::solarToLunar(const CalDate& date, SolarLunarCache* cache)
{
    return solarToLunarChecked(date, cache, 0);
}

std::optional<CalDate> LunarCalendar::lunarToSolar(int year, int month, int day, bool leap, SolarLunarCache* cache)
{
    if (month < 1 || month > 12) return std::nullopt; // no principal term to start from
    const CalDateTime springStart = solarTermsOfMonth(CalDateTime{{year, 2, 15}, 0, 0})[0].at;
    const CalDateTime principal = addMinutes(springStart, kTermOffsets[2 * month - 1]);
    const Lunation lunation = findLunation(principal.date, cache);

    auto holdsMonth = [&](const CalDate& newMoon) {
        const LunarDay l = solarToLunar(newMoon, cache);
        return l.year == year && l.month == month;
    };
    const CalDate n1 = lunation.newMoon.date;
    const CalDate n2 = lunation.nextNewMoon.date;
    if (holdsMonth(n1)) {
        if (leap && holdsMonth(n2)) return addDays(n2, qint64(day) - 1);
        return addDays(n1, qint64(day) - 1);
    }
    if (holdsMonth(n2)) return addDays(n2, qint64(day) - 1);
    return std::nullopt;
}

int LunarCalendar::weekDayIndex(const CalDate& date)
{
    return int(floorMod(daysBetween(date, kSexagenaryDayZero), 7));
}

int LunarCalendar::mansionIndex(const CalDate& date)
{
    return int((floorMod(daysBetween(date, kSexagenaryDayZero), 28) + 17) % 28);
}

void LunarCalendar::setPlainSearch(bool plain)
{
    g_plainSearch = plain;
}
