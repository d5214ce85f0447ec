#include "StaffPassword.h"

#include "Cp949.h"
#include "PasswordScramble.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
static_assert(KeyBytes == 32, "derive() makes one SHA-256 block");

// PBKDF2 with HMAC-SHA-256 (RFC 8018), written out here: Qt's own is in Qt Network, which the
// program does not link. KeyBytes is one block of SHA-256, so there is one block to make.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    QMessageAuthenticationCode hmac(QCryptographicHash::Sha256, password.toUtf8());
    hmac.addData(salt);
    hmac.addData("\0\0\0\1", 4); // block number 1, big-endian
    QByteArray u = hmac.result();
    QByteArray key = u;
    for (int i = 1; i < iterations; ++i) {
        hmac.reset();
        hmac.addData(u);
        u = hmac.result();
        for (qsizetype j = 0; j < key.size(); ++j)
            key[j] = char(key.at(j) ^ u.at(j));
    }
    return key;
}

// Compares in time independent of where the first difference is.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

QString StaffPassword::stored(const QString& password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltBytes / 4);
    return Scheme + QLatin1Char('$') + QString::number(Iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(derive(password, salt, Iterations).toBase64());
}

QString StaffPassword::scrambled(const QString& password)
{
    return QString::fromLatin1(PasswordScramble::encode(password));
}

bool StaffPassword::isHash(const QString& storedValue)
{
    // A scrambled value is at most MaxBytes long, so it can never pass for a hash.
    return storedValue.size() > MaxBytes && storedValue.startsWith(Scheme + QLatin1Char('$'));
}

bool StaffPassword::needsRehash(const QString& storedValue)
{
    return !isHash(storedValue);
}

bool StaffPassword::matches(const QString& storedValue, const QString& typed)
{
    if (!isHash(storedValue)) return scrambled(typed) == storedValue;
    const QStringList parts = storedValue.split(QLatin1Char('$'));
    if (parts.size() != 4) return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1) return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || key.size() != KeyBytes) return false;
    return sameBytes(derive(typed, salt, iterations), key);
}

bool StaffPassword::fits(const QString& password)
{
    return Cp949::byteLength(password) <= MaxBytes;
}

QString StaffPassword::tooLongMessage()
{
    return QStringLiteral("비밀번호가 너무 깁니다.\r\r영문·숫자 20자, 한글 10자까지 사용할 수 있습니다.");
}
