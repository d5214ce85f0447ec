#pragma once

#include <QString>

// Substring searches bind "%text%" to a LIKE parameter. The user's own % and _ are escaped so they
// match themselves: a search for "50%" finds "50%", not every text that starts with "50".
class LikePattern
{
public:
    // The escape character that goes with contains(); statements say LIKE :P ESCAPE '\'.
    static QChar escapeChar() { return QLatin1Char('\\'); }
    static QString escape(const QString& text);
    // Matches any text that holds `text` anywhere.
    static QString contains(const QString& text);
};
