#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class DataSet;
struct FieldDef;

// Writes a whole list (every row, read a page at a time without moving the cursor) with chosen
// columns and their titles to a text, CSV, HTML, RTF or Excel file. The file is replaced only
// when it was written completely.
class ListExporter
{
public:
    enum class Format
    {
        Text = 1,
        Csv,
        Html,
        Rtf,
        Xls
    };

    struct Column
    {
        int field = -1; // index in the data set's fields
        QString title;
        int width = 80; // pixels on screen
    };

    // (rows done, rows in all); called every few hundred rows.
    using Progress = std::function<void(qint64, qint64)>;

    // The save dialog's file types, in order; the n-th (from 1) is Format(n).
    static QString dialogFilter();
    static bool formatOfFilter(const QString& selectedFilter, Format* format);
    static QString extension(Format format);
    // Appends "." and the extension unless the name's last three characters are it already.
    static QString withExtension(const QString& fileName, Format format);

    static bool write(DataSet& dataSet, const QList<Column>& columns, Format format, const QString& path,
                      const Progress& progress, QString* error);
    // What a cell shows for this value of the field (numbers by the field's display format).
    static QString displayText(const FieldDef& def, const QVariant& value);
};
