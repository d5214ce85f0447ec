#pragma once

#include <QString>

#include <optional>

class TSolarLunar;

// This year's date of a stored birthday or anniversary, and the Korean age. Shared by the customer editor and the
// yearly recomputation so both apply exactly the same rule.
class EventDates
{
public:
    // Calendar kinds as stored in BEm and MEm.
    static QString solarKind() { return QStringLiteral("양"); }
    static QString lunarKind() { return QStringLiteral("음"); }

    // The stored date's month and day in `year`, as a solar date text. A solar date is copied without a calendar
    // check (02-29 stays 02-29). A lunar date is read as the ordinary (never the leap) month and taken from the
    // lunar year whose date falls in `year`, so a date late in the lunar year comes from the year before.
    // No value when `kind` is neither solarKind() nor lunarKind(): the stored this-year date stays as it is.
    // `stored` must be a valid date text (DateText::isValid); the caller checks, as the rule is only applied then.
    static std::optional<QString> thisYearDate(const QString& stored, const QString& kind, int year,
                                               TSolarLunar& converter);

    // The year of birth counts as 1, whether or not the birthday has passed.
    static int koreanAge(int birthYear, int currentYear) { return currentYear - birthYear + 1; }
    // Birth year from the first four characters of the stored birthday; nullopt when they are not a number.
    static std::optional<int> koreanAge(const QString& birthDay, int currentYear);

    // The stored and derived date fields of one customer row.
    struct Fields
    {
        QString birthDay;  // BirthDay
        QString birthKind; // BEm
        QString marryDay;  // MarryDay
        QString marryKind; // MEm
        QString yBirthDay; // YbirthDay
        QString yMarryDay; // YMarryDay
        int age = 0;       // Nai
    };
    // The yearly recomputation of one row: invalid dates keep their derived values, a valid birthday always
    // refreshes the age (whatever its kind), an anniversary has no age.
    static void recompute(Fields& fields, int year, TSolarLunar& converter);
};
