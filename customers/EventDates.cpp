/*
 * Derives the solar date that a stored birthday or anniversary falls on in a given year, and the
 * Korean age, using one shared TSolarLunar converter whose leap-month flag is cleared before each
 * lunar conversion. recompute applies both to one row and changes a derived field only when the
 * stored date is valid and the helper returns a value.
 */
#include "EventDates.h"

#include "DateText.h"
#include "SolarLunar.h"

namespace {
QString yearText(int year)
{
    return QString::number(year).rightJustified(4, QLatin1Char('0'));
}
} // namespace

std::optional<QString> EventDates::thisYearDate(const QString& stored, const QString& kind, int year,
                                                TSolarLunar& converter)
{
    const QString monthDay = stored.mid(4, 6); // "-MM-DD"
    // The stored month and day are kept and only the year changes, e.g. "1980-03-15" for 2024
    // gives "2024-03-15".
    if (kind == solarKind()) return yearText(year) + monthDay;
    if (kind != lunarKind()) return std::nullopt;

    // A conversion that ran on into a leap month leaves the flag set; stored dates are never leap months.
    if (converter.intercalaryMoon()) converter.assignIntercalaryMoon(false);
    converter.assignLunarDate(yearText(year) + monthDay);
    const QString solar = converter.solarDate();
    // Plain text comparison works because both sides are fixed-width "YYYY-MM-DD". A lunar date
    // late in lunar year Y can land in January of Y+1, so the same date of lunar year Y-1 is used
    // instead, which lands in Y.
    if (solar > yearText(year) + QStringLiteral("-12-31")) {
        if (converter.intercalaryMoon()) converter.assignIntercalaryMoon(false);
        converter.assignLunarDate(yearText(year - 1) + monthDay);
        return converter.solarDate();
    }
    return solar;
}

std::optional<int> EventDates::koreanAge(const QString& birthDay, int currentYear)
{
    bool ok = false;
    const int birthYear = birthDay.left(4).toInt(&ok);
    if (!ok) return std::nullopt;
    return koreanAge(birthYear, currentYear);
}

void EventDates::recompute(Fields& fields, int year, TSolarLunar& converter)
{
    if (DateText::isValid(fields.birthDay)) {
        if (const auto date = thisYearDate(fields.birthDay, fields.birthKind, year, converter))
            fields.yBirthDay = *date;
        if (const auto age = koreanAge(fields.birthDay, year)) fields.age = *age;
    }
    if (DateText::isValid(fields.marryDay)) {
        if (const auto date = thisYearDate(fields.marryDay, fields.marryKind, year, converter))
            fields.yMarryDay = *date;
    }
}
