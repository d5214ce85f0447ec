/*
 * Scrambles each CP949 byte of the password by a bit rotation whose amount comes from the key.
 * Decode makes the opposite turns, so it undoes Encode done with the same key. encode always takes
 * that key from the scramble-key setting.
 */
#include "PasswordScramble.h"

#include "Cp949.h"
#include "SystemSettings.h"

quint8 PasswordScramble::rotate(quint8 b, int n)
{
    // -11 % 8 is -3, so a turn of -11 rotates left by 3. Example: rotate(0x01, 1) is 0x80.
    const int k = n % 8; // keeps the sign of n
    if (k == 0) return b;
    if (k > 0) return quint8((b >> k) | (b << (8 - k)));
    return quint8((b << -k) | (b >> (8 + k)));
}

QByteArray PasswordScramble::scramble(const QByteArray& text, const QByteArray& key, Direction direction)
{
    int sum = 0;
    for (char c : key)
        sum += quint8(c);

    const int sign = direction == Direction::Encode ? 1 : -1;
    QByteArray result = text;
    int j = 0;
    for (int i = 1; i <= result.size(); ++i) {
        const int a = key.isEmpty() ? i : quint8(key.at(j));
        // Example: key bytes 1 and 2 give a sum of 3. Encoding turns byte 1 right by 4 and byte 2
        // left by 5, and the key then repeats.
        const int n = a + sum;
        // Positions count from 1: odd ones turn right when encoding, even ones left.
        const int turn = (i % 2 == 1) ? sign * n : -sign * n;
        result[i - 1] = char(rotate(quint8(result.at(i - 1)), turn));
        if (!key.isEmpty()) j = (j + 1) % key.size();
    }
    return result;
}

QByteArray PasswordScramble::key()
{
    return Cp949::encode(SystemSettings::scrambleKey());
}

QByteArray PasswordScramble::encode(const QString& password)
{
    return scramble(Cp949::encode(password), key(), Direction::Encode);
}

QString PasswordScramble::initialPassword()
{
    return SystemSettings::initialPassword();
}
