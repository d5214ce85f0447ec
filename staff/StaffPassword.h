#pragma once

#include <QString>

// A staff password as the account table keeps it. New passwords are kept as a salted PBKDF2
// hash ("pbkdf2-sha256$iterations$salt$key", Base64 parts), so a copied table or backup does
// not give them away. Rows written before that hold the reversible scramble (CP949 bytes, one
// character a byte); they still log in and are replaced by a hash at that login.
class StaffPassword
{
public:
    // Longest password accepted, in CP949 bytes; kept from the scrambled form so that every
    // password a user already has stays valid and the entry boxes keep their rule.
    static constexpr int MaxBytes = 20;
    // Width of the Passwd field: room for the hash text.
    static constexpr int FieldWidth = 128;
    static constexpr int Iterations = 100000;

    // A new salted hash of the password; two calls never give the same text.
    static QString stored(const QString& password);
    // The old scrambled form, for rows written before hashing.
    static QString scrambled(const QString& password);
    static bool matches(const QString& storedValue, const QString& typed);
    // True when the stored value is the old scrambled form and should be replaced.
    static bool needsRehash(const QString& storedValue);
    static bool isHash(const QString& storedValue);
    static bool fits(const QString& password);
    static QString tooLongMessage();
};
