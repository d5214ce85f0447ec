#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class DataSet;
struct FieldDef;

// Writes a whole list (every row, read a page at a time without moving the cursor) with chosen
// columns and their titles to a text, CSV, HTML, RTF, Excel 97-2003 or Excel workbook file. The
// file is written under a temporary name and takes the chosen name only when it is complete.
class ListExporter
{
public:
    enum class Format
    {
        Text = 1,
        Csv,
        Html,
        Rtf,
        Xls,
        Xlsx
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
    // Appends "." and the extension unless the name ends with it already (without regard to case,
    // with or without a point before it).
    static QString withExtension(const QString& fileName, Format format);
    // The format and the file name for a name typed in the save dialog and the type chosen there:
    // a typed extension of ours decides; otherwise the chosen type (plain text when none of ours)
    // gives the format and its extension is appended.
    static Format resolve(const QString& typedName, const QString& selectedFilter, QString* fileName);

    // listTitle names the sheets of the Excel formats. A new file gets the permissions any new file
    // gets under the user's umask; a replaced one keeps its own.
    static bool write(DataSet& dataSet, const QList<Column>& columns, Format format, const QString& path,
                      const Progress& progress, QString* error, const QString& listTitle = QString());
    // What a cell shows for this value of the field (numbers by the field's display format).
    static QString displayText(const FieldDef& def, const QVariant& value);
};
