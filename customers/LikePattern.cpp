/*
 * Builds LIKE patterns. escape puts the escape character before backslash, % and _, and contains
 * wraps the result in %, e.g. "a_b" gives "%a\_b%".
 */
#include "LikePattern.h"

QString LikePattern::escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == escapeChar() || c == QLatin1Char('%') || c == QLatin1Char('_')) out += escapeChar();
        out += c;
    }
    return out;
}

QString LikePattern::contains(const QString& text)
{
    return QLatin1Char('%') + escape(text) + QLatin1Char('%');
}
