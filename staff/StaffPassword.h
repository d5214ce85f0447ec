#pragma once

#include <QString>

// A staff password as the account table keeps it: the scrambled CP949 bytes, one character a
// byte (U+0000..U+00FF), so every byte comes back exactly as it was written.
class StaffPassword
{
public:
    // Width of the password field in bytes; a longer password would be stored cut and never match.
    static constexpr int MaxBytes = 20;

    static QString stored(const QString& password);
    static bool matches(const QString& storedValue, const QString& typed);
    static bool fits(const QString& password);
    static QString tooLongMessage();
};
