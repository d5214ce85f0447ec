#pragma once

#include "TMyCollection.h"
#include "TableDef.h"

#include <QString>

// Turns the two boxes of the condition dialog into a condition on one column: numeric columns
// take only the digits of each box, other columns the trimmed text; both bounds are included.
class ConditionBuilder
{
public:
    enum class ValueClass
    {
        Numeric,
        Logical,
        Text
    };

    static ValueClass valueClass(FieldType type);
    // The digits of a text, in order.
    static QString digitsOf(const QString& text);

    // Replaces any condition with the same title and adds the new one at the end. False, with the
    // reason in error, when a numeric box holds no digit at all.
    static bool apply(TMyCollection& conditions, int kind, const FieldDef& field, const QString& title,
                      const QString& startText, const QString& endText, QString* error);

    static QString noDigitMessage() { return QStringLiteral("숫자 필드의 조건에는 숫자를 입력하십시오."); }
};
