#include "ConditionBuilder.h"

#include "Schema.h"
#include "uQuerySQL.h"

#include <limits>

namespace {
// A number of any length: whole numbers that fit are exact, longer ones become floating point.
// A whole-number field holds nothing beyond the largest whole number, which then compares the
// same; a database server also takes no other number for such a field.
QVariant numberOf(const QString& digits, FieldType type)
{
    bool ok = false;
    const qlonglong v = digits.toLongLong(&ok);
    if (ok) return v;
    if (type != FieldType::Number)
        return digits.startsWith(QLatin1Char('-')) ? std::numeric_limits<qlonglong>::min()
                                                   : std::numeric_limits<qlonglong>::max();
    return digits.toDouble();
}
} // namespace

ConditionBuilder::ValueClass ConditionBuilder::valueClass(FieldType type)
{
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
    case FieldType::Number:
        return ValueClass::Numeric;
    case FieldType::Logical:
        return ValueClass::Logical;
    default:
        return ValueClass::Text;
    }
}

QString ConditionBuilder::digitsOf(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    }
    return out;
}

bool ConditionBuilder::apply(TMyCollection& conditions, int kind, const FieldDef& field, const QString& title,
                             const QString& startText, const QString& endText, QString* error)
{
    if (!uQuerySQL::isFieldName(field.name)) {
        if (error) *error = QStringLiteral("Invalid field name: %1").arg(field.name);
        return false;
    }
    const ValueClass kindOfValue = valueClass(field.type);
    QString low, high;
    QVariant lowValue, highValue;
    if (kindOfValue == ValueClass::Numeric) {
        low = digitsOf(startText);
        high = digitsOf(endText);
        if (low.isEmpty() || high.isEmpty()) {
            if (error) *error = noDigitMessage();
            return false;
        }
        lowValue = numberOf(low, field.type);
        highValue = numberOf(high, field.type);
    } else {
        low = startText.trimmed();
        high = endText.trimmed();
        lowValue = low;
        highValue = high;
    }

    const QString column = uQuerySQL::qualifiedField(kind, field.name);
    const QString param = QString(column).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString from = param + QStringLiteral("_from");
    const QString to = param + QStringLiteral("_to");
    // A blank date text (an empty date box) compares as the empty date it stands for.
    const QString compared = field.dateText ? Schema::dateValueSql(column) : column;
    const QString filter = QStringLiteral("(%1 >= :%2) AND (%1 <= :%3)").arg(compared, from, to);
    const QString label = QStringLiteral("(\"%1 <= 조건 <= %2\")").arg(low, high);

    if (conditions.indexOf(title) >= 0) conditions.remove(title);
    conditions.add(title, filter, label, QVariantMap{{from, lowValue}, {to, highValue}});
    return true;
}
