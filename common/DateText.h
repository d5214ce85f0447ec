#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Dates are kept as "YYYY-MM-DD" texts and times as "hh:mm:ss" texts.
class DateText
{
public:
    static QString fromDate(const QDate& date);
    static QString fromTime(const QTime& time);
    // A date text counts only when, blanks removed, at least ten characters remain and they read as YYYY-MM-DD.
    static bool isValid(const QString& text, QDate* date = nullptr);
    // An empty date box is saved as its text, blanks with the two separators ("    -  -  "); such a
    // text, like any of blanks and dashes only, is an empty date wherever a date is shown or compared.
    static bool isBlank(const QString& text);
    // Weekday as the one syllable stored with a visit: 일 월 화 수 목 금 토.
    static QString weekdaySyllable(const QDate& date);
};
