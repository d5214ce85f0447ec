#pragma once

#include "Job.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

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

// One export of a list a page at a time, for work that must leave the event loop its turns between
// the pages: begin(), then writePage() until it leaves *more false, then finish(). Gone before
// finish(), or after a failure, it leaves nothing under the chosen name.
class ListExport
{
public:
    ListExport(DataSet& dataSet, const QList<ListExporter::Column>& columns, ListExporter::Format format,
               const QString& path, const QString& listTitle = QString());
    ~ListExport();

    bool begin(QString* error);
    bool writePage(bool* more, QString* error);
    bool finish(QString* error);
    // Drops what was written so far.
    void discard();

    qint64 total() const { return m_total; }
    qint64 done() const { return m_done; }

    // Where the rows go, by format.
    class Output;

private:
    DataSet& m_dataSet;
    const QList<ListExporter::Column> m_columns;
    const ListExporter::Format m_format;
    const QString m_path;
    const QString m_listTitle;
    std::unique_ptr<Output> m_output;
    qint64 m_total = 0;
    qint64 m_done = 0;
};

// A list copied to a file as a job. The list reads through the desk's one connection, so the job
// runs in steps on the window's thread, a page a step; progress is (rows written, rows).
class ListExportJob : public Job
{
    Q_OBJECT
public:
    ListExportJob(DataSet& dataSet, const QList<ListExporter::Column>& columns, ListExporter::Format format,
                  const QString& path, const QString& listTitle = QString(), QObject* parent = nullptr);
    ~ListExportJob() override;

protected:
    Outcome step() override;
    void completed() override;

private:
    ListExport m_export;
    bool m_begun = false;
    bool m_more = false;
};
