#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QDate;

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// An Excel workbook (.xlsx) written row by row through libxlsxwriter, keeping little in memory:
// a bold title row that stays in view while scrolling, numbers as numbers, dates and times as
// such, and columns as wide as their widest value. Rows beyond a sheet go on to further sheets,
// each starting with the title row again.
class XlsxWriter
{
public:
    XlsxWriter() = default;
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
    void startSheet();
    void widen(int column, double chars);

    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_time = nullptr;
    QStringList m_titles;
    QString m_listTitle;
    QList<double> m_widths;
    int m_row = 0;
    unsigned m_current = 0; // the row the writes fill
    int m_sheets = 0;
};
