#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

class SolarLunarCache;

// A calendar date as integers. Dates typed by a user may be out of range (month 13, day 31 of a
// 30-day month); the arithmetic simply runs on into the following month or year.
struct CalDate
{
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const CalDate&, const CalDate&) = default;
};

struct CalDateTime
{
    CalDate date;
    int hour = 0;
    int minute = 0;
    friend bool operator==(const CalDateTime&, const CalDateTime&) = default;
};

// New moon that opens the lunar month, its full moon and the new moon that opens the next month (local time).
struct Lunation
{
    CalDateTime newMoon;
    CalDateTime fullMoon;
    CalDateTime nextNewMoon;
    friend bool operator==(const Lunation&, const Lunation&) = default;
};

struct LunarDay
{
    int year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;
    bool large = false; // the lunar month has 30 days
    friend bool operator==(const LunarDay&, const LunarDay&) = default;
};

struct SolarTerm
{
    int index = 0; // into the term offset table, 0 to 24
    CalDateTime at;
};

struct Sexagenary
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
};

// Solar (proleptic Gregorian with a 4000-year rule) and Korean lunar calendar arithmetic. There is no table of
// lunar years: new moons come from a short series for the moon-sun elongation searched in day, hour and minute
// steps, and solar terms from a fixed mean year. Every constant, step and threshold is part of the result; do not
// "improve" them, the stored data and the reference dates depend on the exact rule.
//
class LunarCalendar
{
public:
    static constexpr int kMeanYearMinutes = 525949;
    static const std::array<int, 25> kTermOffsets; // minutes from a start of spring to each solar term

    static bool isLeapYear(int year);
    static int dayOfYear(const CalDate& date);
    static qint64 daysBetween(const CalDate& a, const CalDate& b);
    static qint64 minutesBetween(const CalDateTime& a, const CalDateTime& b);
    static CalDateTime addMinutes(const CalDateTime& base, qint64 minutes);
    static CalDate addDays(const CalDate& base, qint64 days);

    static double normalizeDegrees(double degrees);
    static double moonSunElongation(double dayNumber);

    static Lunation findLunation(const CalDate& date, SolarLunarCache* cache = nullptr);
    static Sexagenary sexagenaryOf(const CalDateTime& at);
    static std::array<SolarTerm, 3> solarTermsOfMonth(const CalDateTime& at);
    static LunarDay solarToLunar(const CalDate& date, SolarLunarCache* cache = nullptr);
    // No value when neither candidate month carries the wanted year and month (or the month is not 1 to 12).
    static std::optional<CalDate> lunarToSolar(int year, int month, int day, bool leap,
                                               SolarLunarCache* cache = nullptr);
    static int weekDayIndex(const CalDate& date);
    static int mansionIndex(const CalDate& date);

    // Test hook: evaluate the elongation at every step, as the rule is written, instead of skipping the steps
    // that cannot end a search. Both must give the same results bit for bit. Not thread-safe.
    static void setPlainSearch(bool plain);
};
