#pragma once

#include <QString>

// The program's words for a typed value that is not what the box takes; each names the value.
namespace ConversionText {
inline QString notWholeNumber(const QString& value)
{
    return QStringLiteral("'%1'은(는) 올바른 정수가 아닙니다.").arg(value);
}
inline QString notNumber(const QString& value)
{
    return QStringLiteral("'%1'은(는) 올바른 숫자가 아닙니다.").arg(value);
}
inline QString notYesNo(const QString& value)
{
    return QStringLiteral("'%1'은(는) 예/아니오 값이 아닙니다.").arg(value);
}
} // namespace ConversionText
