/*
 * Holds the cursor behaviour that every data set shares: field lookup by name, the current row
 * with a position that is worked out only when asked for, the edit buffer, and the conversions
 * between engine values, program values and a field's own kind. In the base class edit(),
 * append(), remove() and post() refuse with an error kept for lastError(), so only subclasses that
 * override them can change rows. setValue() converts the value first, then calls edit() when
 * editing has not started, and then writes into m_buffer and marks the field in m_modified.
 * value() reads the edit buffer while editing and the row given to setCurrent() otherwise.
 */
#include "DataSet.h"
#include "ConversionText.h"

#include "Cp949.h"

DataSet::DataSet(Database* db, QObject* parent) : QObject(parent), m_db(db) {}

int DataSet::fieldIndex(const QString& name) const
{
    // A linear scan that ignores case; when two fields share a name the first one wins, and a name
    // that is not found gives -1.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field DataSet::field(const QString& name)
{
    // A Field is built even for an unknown name, with index -1 and the name as it was asked.
    return Field(this, fieldIndex(name), name);
}

QVariant CellValue::toVariant() const
{
    switch (kind) {
    case Kind::Null:
        // As the SQLite driver gives an empty cell.
        return QVariant(QMetaType::fromType<QString>());
    case Kind::Integer:
        return QVariant(integer);
    case Kind::Double:
        return QVariant(real);
    case Kind::Text:
        // Both the text and the bytes are copied here, so the result stays usable after the visit
        // ends.
        return QString::fromUtf8(data, size);
    case Kind::Bytes:
        return QByteArray(data, size);
    }
    return QVariant();
}

// *rows is set to 0 before the refusal, so a caller that reads the count gets no rows.
bool DataSet::readCells(int, int, const QList<int>&, const CellVisitor&, int* rows)
{
    *rows = 0;
    return fail(QStringLiteral("This data set reads its rows only as values"));
}

int DataSet::recNo()
{
    if (!m_hasRow)
        return -1;
    // A negative m_recNo with a current row means the position is not known yet; the computed
    // value is kept until setCurrent() or clearCurrent() replaces it.
    if (m_recNo < 0)
        m_recNo = computeRecNo();
    return m_recNo;
}

bool DataSet::fail(const QString& error)
{
    m_error = error;
    // Returns false so that callers can write return fail(...).
    return false;
}

void DataSet::setState(State state)
{
    // stateChanged is emitted only on a real change of state.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void DataSet::setCurrent(const Row& row, int recNo)
{
    m_current = row;
    m_hasRow = true;
    // A recNo of -1 leaves the position to be computed later by recNo().
    m_recNo = recNo;
}

void DataSet::clearCurrent()
{
    // The emptied row keeps one slot per field.
    m_current = Row(m_fields.size());
    m_hasRow = false;
    m_recNo = -1;
}

bool DataSet::edit()
{
    return fail(QStringLiteral("Cannot modify a read-only dataset"));
}

bool DataSet::append()
{
    return fail(QStringLiteral("Cannot modify a read-only dataset"));
}

bool DataSet::post()
{
    return fail(QStringLiteral("Dataset not in edit or insert mode"));
}

void DataSet::cancel() {}

bool DataSet::remove()
{
    return fail(QStringLiteral("Cannot modify a read-only dataset"));
}

bool DataSet::checkBrowseMode()
{
    if (!isEditing())
        return true;
    // In the base class post() always fails, so a move stops with that error while a row is being
    // edited.
    return post();
}

QVariant DataSet::value(int index) const
{
    if (index < 0 || index >= m_fields.size())
        return QVariant();
    if (isEditing())
        return m_buffer.value(index);
    // Outside an edit, no current row gives an invalid value rather than stale data.
    return m_hasRow ? m_current.value(index) : QVariant();
}

bool DataSet::setValue(int index, const QVariant& value)
{
    if (index < 0 || index >= m_fields.size())
        return fail(QStringLiteral("Field index out of range"));
    const FieldDef& def = m_fields[index];
    if (def.type == FieldType::AutoInc)
        return fail(QStringLiteral("Field '%1' cannot be modified").arg(def.name));
    QVariant converted;
    QString error;
    if (!toFieldValue(def, value, &converted, &error))
        return fail(error);
    // The conversion runs before edit(), so bad input does not start an edit, and an edit() that
    // fails leaves its own error.
    if (!isEditing() && !edit())
        return false;
    // The buffer must already hold a slot for every field when the edit starts.
    m_buffer[index] = converted;
    m_modified.setBit(index);
    emit fieldChanged(index);
    return true;
}

QVariant DataSet::fromStorage(const FieldDef& def, const QVariant& raw)
{
    if (!raw.isValid() || raw.isNull())
        return QVariant();
    switch (def.type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
        // Text is trimmed first, so " 42 " becomes 42; text that is not a number becomes 0.
        return raw.typeId() == QMetaType::QString ? QVariant(raw.toString().trimmed().toInt()) : QVariant(raw.toInt());
    case FieldType::Number:
        return raw.toDouble();
    case FieldType::Logical:
        // Only "true" in any case, or "1", reads as true; other text such as "yes" reads as false.
        return raw.typeId() == QMetaType::QString
                   ? QVariant(raw.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
                              raw.toString() == QStringLiteral("1"))
                   : QVariant(raw.toInt() != 0);
    case FieldType::Text:
    case FieldType::Memo:
        return raw.toString();
    }
    return raw;
}

bool DataSet::toFieldValue(const FieldDef& def, const QVariant& in, QVariant* out, QString* error)
{
    if (!in.isValid() || in.isNull()) {
        *out = QVariant();
        return true;
    }
    const bool isText = in.typeId() == QMetaType::QString;
    const QString text = isText ? in.toString().trimmed() : QString();
    switch (def.type) {
    case FieldType::Text:
        *out = def.byteText ? in.toString().left(def.size) : Cp949::truncate(in.toString(), def.size);
        return true;
    case FieldType::Memo:
        *out = in.toString();
        return true;
    case FieldType::AutoInc:
    case FieldType::Integer: {
        if (isText) {
            // Blank text clears the field and is not an error.
            if (text.isEmpty()) {
                *out = QVariant();
                return true;
            }
            bool ok = false;
            const int v = text.toInt(&ok);
            if (!ok) {
                *error = ConversionText::notWholeNumber(in.toString());
                return false;
            }
            *out = v;
            return true;
        }
        // A double is rounded to the nearest whole number, so 2.5 becomes 3.
        if (in.typeId() == QMetaType::Double)
            *out = int(qRound64(in.toDouble()));
        else
            *out = in.toInt();
        return true;
    }
    case FieldType::Number: {
        if (isText) {
            if (text.isEmpty()) {
                *out = QVariant();
                return true;
            }
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (!ok) {
                *error = ConversionText::notNumber(in.toString());
                return false;
            }
            *out = v;
            return true;
        }
        *out = in.toDouble();
        return true;
    }
    case FieldType::Logical: {
        if (isText) {
            // After trimming, "True" or "1" and "False" or "0" are accepted in any case, blank
            // becomes null, and anything else such as "yes" is an error.
            if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("1")) {
                *out = true;
                return true;
            }
            if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("0")) {
                *out = false;
                return true;
            }
            if (text.isEmpty()) {
                *out = QVariant();
                return true;
            }
            *error = ConversionText::notYesNo(in.toString());
            return false;
        }
        *out = in.toBool();
        return true;
    }
    }
    *out = in;
    return true;
}
