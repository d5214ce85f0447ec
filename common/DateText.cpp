/*
 * Formats dates and times as fixed-pattern texts, checks date texts and recognises the blank date
 * text.
 */
#include "DateText.h"

QString DateText::fromDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DateText::fromTime(const QTime& time)
{
    return time.toString(QStringLiteral("hh:mm:ss"));
}

bool DateText::isValid(const QString& text, QDate* date)
{
    QString s = text;
    // Blanks anywhere are removed before parsing, so spaces around the separators do not stop a
    // date from reading.
    s.remove(QLatin1Char(' '));
    // The blank date text and any shorter text fail here, before parsing.
    if (s.size() < 10)
        return false;
    const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return false;
    if (date)
        *date = d;
    return true;
}

bool DateText::isBlank(const QString& text)
{
    for (const QChar c : text) {
        // Any other character makes it a real text; an empty text counts as blank.
        if (c != QLatin1Char(' ') && c != QLatin1Char('-')) return false;
    }
    return true;
}

QString DateText::weekdaySyllable(const QDate& date)
{
    static const QString names[] = {QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
                                    QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토"),
                                    QStringLiteral("일")};
    if (!date.isValid())
        return QString();
    // dayOfWeek runs 1 for Monday to 7 for Sunday, so index 0 holds Monday.
    return names[date.dayOfWeek() - 1];
}
