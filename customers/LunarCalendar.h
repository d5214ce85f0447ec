#pragma once

#include <QByteArray>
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
    int index = 0; // 0 to 24: 입춘 (the Sun at 315 degrees) and every 15 degrees after it
    CalDateTime at;
};

struct Sexagenary
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
};

// One lunar year: the day its first month begins and its months in order, a leap month after the ordinary month of
// the same number.
struct LunarYear
{
    int year = 0;
    qint64 newYearDay = 0;        // day number (LunarCalendar::dayNumber) of month 1, day 1
    int leapMonth = 0;            // 0: none; otherwise the leap month follows month leapMonth
    int monthCount = 12;          // 13 with a leap month
    std::array<bool, 13> large{}; // month in order (leap month included) has 30 days
    friend bool operator==(const LunarYear&, const LunarYear&) = default;
};

// Solar (proleptic Gregorian with a 4000-year rule) and Korean lunar calendar arithmetic.
//
// A lunar month begins on the civil day of its new moon; principal terms (the Sun at multiples of 30 degrees) number
// the months, the winter solstice falling in month 11; a leap month is only reckoned when 13 months lie between one
// month 11 and the next, and it is then the first month after month 11 without a principal term. Civil days are
// Korean time: UTC+9 from 1912 on, UTC+8 before, never summer time. The moments come from LunarAstronomy.
//
// The lunar years 1899 to 2100 are read from a table made by the same computation ahead of time
// (customers/tools/GenerateLunarTable.cpp); other years are computed when asked for.
class LunarCalendar
{
public:
    static constexpr int kFirstTableYear = 1899;
    static constexpr int kLastTableYear = 2100;

    static bool isLeapYear(int year);
    static int dayOfYear(const CalDate& date);
    static qint64 daysBetween(const CalDate& a, const CalDate& b);
    static qint64 minutesBetween(const CalDateTime& a, const CalDateTime& b);
    static CalDateTime addMinutes(const CalDateTime& base, qint64 minutes);
    static CalDate addDays(const CalDate& base, qint64 days);
    static qint64 dayNumber(const CalDate& date);
    static CalDate dateOfDayNumber(qint64 day);

    // Korean civil time of a UT Julian day, and the UT Julian day at which a civil day begins.
    static qint64 civilDayOf(double jdUt);
    static CalDateTime civilTimeOf(double jdUt); // to the minute, seconds dropped
    static double civilDayStartUt(qint64 day);

    static Lunation findLunation(const CalDate& date, SolarLunarCache* cache = nullptr);
    static Sexagenary sexagenaryOf(const CalDateTime& at);
    static std::array<SolarTerm, 3> solarTermsOfMonth(const CalDateTime& at);
    static LunarDay solarToLunar(const CalDate& date, SolarLunarCache* cache = nullptr);
    // No value when the month is not 1 to 12. A leap month asked for in a year without it gives the ordinary month;
    // a day past the month's end runs on into the next month.
    static std::optional<CalDate> lunarToSolar(int year, int month, int day, bool leap,
                                               SolarLunarCache* cache = nullptr);
    static int weekDayIndex(const CalDate& date);
    static int mansionIndex(const CalDate& date);

    // The lunar year from the table where it has one, else computed.
    static LunarYear lunarYear(int year);
    // Computed from the moments, never from the table.
    static LunarYear computeLunarYear(int year);
    // The table of lunar years as stored (nullopt outside it), and as its generator writes it.
    static std::optional<LunarYear> tableYear(int year);
    static QByteArray generateTableSource();
};
