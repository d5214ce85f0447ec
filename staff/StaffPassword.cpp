#include "StaffPassword.h"

#include "Cp949.h"
#include "PasswordScramble.h"

QString StaffPassword::stored(const QString& password)
{
    return QString::fromLatin1(PasswordScramble::encode(password));
}

bool StaffPassword::matches(const QString& storedValue, const QString& typed)
{
    return stored(typed) == storedValue;
}

bool StaffPassword::fits(const QString& password)
{
    return Cp949::byteLength(password) <= MaxBytes;
}

QString StaffPassword::tooLongMessage()
{
    return QStringLiteral("비밀번호가 너무 깁니다.\r\r영문·숫자 20자, 한글 10자까지 사용할 수 있습니다.");
}
