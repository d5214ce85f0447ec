#pragma once

#include <QString>
#include <QVariant>

class DataSet;
struct FieldDef;

// One field of a data set's current row, read and written by kind. A field that the data set
// does not have reads as empty and refuses writes.
class Field
{
public:
    Field(DataSet* dataSet, int index, const QString& requestedName = QString());

    bool isValid() const { return m_index >= 0; }
    int index() const { return m_index; }
    QString name() const;
    const FieldDef* def() const;

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    // The value as a box shows it: a blank date text is no date.
    QString displayText() const;
    int asInteger() const;
    double asFloat() const;
    bool asBoolean() const;

    // False with the data set's lastError() set when the value cannot be converted or the row
    // cannot be edited.
    bool setValue(const QVariant& value);
    bool setAsString(const QString& value) { return setValue(value); }
    bool setAsInteger(int value) { return setValue(value); }
    bool setAsFloat(double value) { return setValue(value); }
    bool setAsBoolean(bool value) { return setValue(value); }
    bool clear() { return setValue(QVariant()); }

private:
    DataSet* m_dataSet;
    int m_index;
    QString m_requested;
};
