/*
 * Reads and writes one column of a data set's current row by index, asking the data set at every
 * read, so a Field follows the row as the data set moves. A negative index stands for a name the
 * data set lacks: such a field reads as empty, and its writes fail with an error set on the data
 * set.
 */
#include "Field.h"

#include "DataSet.h"

Field::Field(DataSet* dataSet, int index, const QString& requestedName)
    : m_dataSet(dataSet), m_index(index), m_requested(requestedName)
{
}

QString Field::name() const
{
    return isValid() ? m_dataSet->fields().at(m_index).name : m_requested;
}

const FieldDef* Field::def() const
{
    return isValid() ? &m_dataSet->fields().at(m_index) : nullptr;
}

QVariant Field::value() const
{
    return isValid() ? m_dataSet->value(m_index) : QVariant();
}

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return QString();
    // Fifteen significant digits keep binary noise out, so 0.1 shows as 0.1 and not as
    // 0.10000000000000001.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

QString Field::displayText() const
{
    const FieldDef* d = def();
    return d && d->isBlankDate(value()) ? QString() : asString();
}

int Field::asInteger() const
{
    const QVariant v = value();
    // Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. Text is trimmed first, and text
    // that is no number gives 0.
    if (v.typeId() == QMetaType::Double)
        return int(v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toInt();
    return v.toInt();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return v.toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    // Only the text True, in any case, is yes. This matches what asString() writes; any other text
    // is no.
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

bool Field::setValue(const QVariant& value)
{
    if (!isValid()) {
        m_dataSet->setError(QStringLiteral("Field '%1' not found").arg(m_requested));
        return false;
    }
    return m_dataSet->setValue(m_index, value);
}
