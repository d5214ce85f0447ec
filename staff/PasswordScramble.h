#pragma once

#include <QByteArray>
#include <QString>

// The reversible scramble of staff passwords. It works on bytes (the CP949 bytes of the
// password); stored passwords are matched by encoding what was typed and comparing bytes, so
// the scramble key must stay the same for the life of the data.
class PasswordScramble
{
public:
    enum class Direction
    {
        Encode,
        Decode
    };

    // Rotates b by n bits within 8 bits: right for n > 0, left for n < 0, by |n| mod 8.
    static quint8 rotate(quint8 b, int n);
    // Same length as text. Each byte turns by (key byte + sum of the key's bytes), odd positions
    // one way and even positions the other; an empty key turns by the position instead.
    static QByteArray scramble(const QByteArray& text, const QByteArray& key, Direction direction);

    // The password as stored: its CP949 bytes encoded with the "ScrambleKey" setting.
    static QByteArray encode(const QString& password);
    static QByteArray key();
    // Given to the first master account of an empty account table ("InitialPassword").
    static QString initialPassword();
};
