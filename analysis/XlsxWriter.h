#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QDate;
class XlsxBook;

// An Excel workbook (.xlsx) written row by row, keeping little in memory: a bold title row that
// stays in view while scrolling, numbers as numbers, dates and times as such, and columns as wide
// as their widest value. Rows beyond a sheet go on to further sheets, each starting with the title
// row again. libxlsxwriter is the archive module's; without the module open() fails with the
// reinstall text.
class XlsxWriter
{
public:
    XlsxWriter();
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // The sheets are named after the list's title.
    bool open(const QString& path, const QStringList& titles, const QString& listTitle, QString* error);
    // double/int: a number; QDate, QTime: a date or a time; text: text as it stands (leading
    // zeros kept); invalid or null: an empty cell.
    void addRow(const QVariantList& cells);
    // The same a cell at a time: nextRow() starts a row, each write fills one of its cells.
    void nextRow();
    void writeNumber(int column, double value);
    void writeDate(int column, const QDate& date);
    void writeTime(int column, int msecsOfDay);
    void writeText(int column, const QString& text);
    // Writes the file; false with the reason when it could not be written completely.
    bool close(QString* error);

    static constexpr int MaxRowsPerSheet = 1048576;

private:
    // The module's workbook while one is open; every call before a successful open does nothing.
    std::unique_ptr<XlsxBook> m_book;
};
