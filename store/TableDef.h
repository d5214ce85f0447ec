#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Field kinds of the tables; text widths count CP949 bytes.
enum class FieldType { Text, AutoInc, Integer, Number, Logical, Memo };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // bytes for Text and Memo
    QString label; // grid title; empty means the field name
    bool visible = true; // shown in grids
    int displayWidth = 0; // characters; 0 means the field's own width
    QString displayFormat; // number pattern such as ",0;-,0"
    // Raw bytes kept as one character each (U+0000..U+00FF): the width counts characters and no
    // CP949 cut applies, which would split or drop such characters.
    bool byteText = false;
    // A "YYYY-MM-DD" text, where blanks and dashes alone (an empty date box) mean no date.
    bool dateText = false;

    bool isNumeric() const { return type == FieldType::AutoInc || type == FieldType::Integer || type == FieldType::Number; }
    bool isText() const { return type == FieldType::Text || type == FieldType::Memo; }
    QString title() const { return label.isEmpty() ? name : label; }
    // A stored value of this field that reads as an empty date (shown and exported as nothing).
    bool isBlankDate(const QVariant& value) const;
};

struct IndexDef
{
    QString name; // empty for the primary index
    QStringList fields;
    QStringList descFields;
    bool caseInsensitive = false;
    bool primary = false;
    bool unique = false;
};

struct TableDef
{
    QString name; // table name inside the file and in statements
    QString fileName; // file in the data folder
    QString title; // what the table holds, as the messages name it ("고객 자료")
    QList<FieldDef> fields; // file order
    QStringList moduleOrder; // order in which the data module declares the fields (grid default)
    QList<IndexDef> indexes; // primary first, then secondaries in creation order
    QStringList laterFields; // added by an upgrade: a file of an older version may lack them

    int fieldIndex(const QString& field) const;
    const FieldDef* field(const QString& field) const;
    const IndexDef* index(const QString& name) const;
    bool hasIndexes() const { return !indexes.isEmpty(); }
};
