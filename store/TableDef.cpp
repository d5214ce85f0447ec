/*
 * Looks up a table's fields and indexes by name, ignoring case, and tells whether a field's stored
 * value reads as an empty date.
 */
#include "TableDef.h"

#include "DateText.h"

// False for fields that are not date text and for invalid or null values, so only a stored text of
// blanks and dashes counts.
bool FieldDef::isBlankDate(const QVariant& value) const
{
    return dateText && value.isValid() && !value.isNull() && DateText::isBlank(value.toString());
}

int TableDef::fieldIndex(const QString& f) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(f, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const FieldDef* TableDef::field(const QString& f) const
{
    const int i = fieldIndex(f);
    return i < 0 ? nullptr : &fields[i];
}

const IndexDef* TableDef::index(const QString& n) const
{
    for (const IndexDef& ix : indexes) {
        if (ix.name.compare(n, Qt::CaseInsensitive) == 0)
            return &ix;
    }
    return nullptr;
}
