/*
 * Writes an .xlsx file through libxlsxwriter. open creates the workbook, its three cell formats
 * and the first sheet. Each row begins with nextRow; addRow calls it and then picks a writer by
 * each cell's type. close sets the last sheet's column widths and saves. Widths are tracked in
 * m_widths as values arrive, only ever growing, and carry over from one sheet to the next.
 */
#include "LxwBook.h"

#include <QDate>
#include <QTime>
#include <xlsxwriter.h>

#include <charconv>

namespace {
// Excel counts days from 1899-12-30 (its 1900 leap-year quirk folded in).
double excelDay(const QDate& date)
{
    // For example 2000-01-01 gives 36526, Excel's serial number for that day.
    return double(QDate(1899, 12, 30).daysTo(date));
}

// Display width in Excel's character units: Hangul and other wide letters take two.
double textWidth(const QString& text)
{
    double w = 0;
    for (const QChar c : text)
        w += c.unicode() >= 0x1100 ? 2.0 : 1.0;
    return w;
}
} // namespace

LxwBook::~LxwBook()
{
    if (m_book) workbook_close(m_book);
}

bool LxwBook::open(const QString& path, const QStringList& titles, const std::function<QString(int)>& sheetName,
                   QString* error)
{
    lxw_workbook_options options = {};
    // Rows go to a temporary file as they come, so 100,000 rows need no more memory than ten.
    options.constant_memory = LXW_TRUE;
    m_book = workbook_new_opt(path.toLocal8Bit().constData(), &options);
    if (!m_book) {
        *error = QStringLiteral("memory");
        return false;
    }
    m_bold = workbook_add_format(m_book);
    format_set_bold(m_bold);
    m_date = workbook_add_format(m_book);
    format_set_num_format(m_date, "yyyy-mm-dd");
    m_time = workbook_add_format(m_book);
    format_set_num_format(m_time, "hh:mm:ss");
    m_titles = titles;
    m_sheetName = sheetName;
    m_widths.clear();
    for (const QString& t : titles)
        m_widths << textWidth(t) + 2;
    startSheet();
    return true;
}

void LxwBook::startSheet()
{
    // Column widths belong in the sheet's head, written when the workbook closes.
    if (m_sheet) {
        // Each sheet's widths are set before the next sheet starts. They are not reset, so later
        // sheets start at least as wide.
        for (int c = 0; c < m_widths.size(); ++c)
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), qMin(m_widths[c], 80.0), nullptr);
    }
    ++m_sheets;
    // m_sheets is counted up first, so the first sheet asks sheetName for 1.
    m_sheet = workbook_add_worksheet(m_book, m_sheetName(m_sheets).toUtf8().constData());
    worksheet_freeze_panes(m_sheet, 1, 0);
    for (int c = 0; c < m_titles.size(); ++c)
        worksheet_write_string(m_sheet, 0, lxw_col_t(c), m_titles[c].toUtf8().constData(), m_bold);
    m_row = 1;
}

void LxwBook::widen(int column, double chars)
{
    // A width becomes the value's width plus one, never less than before. Columns past the titles
    // are not tracked.
    if (column < m_widths.size() && chars + 1 > m_widths[column]) m_widths[column] = chars + 1;
}

void LxwBook::nextRow()
{
    if (!m_book) return;
    // Row 0 holds the titles, so each sheet takes 1,048,575 data rows before a new sheet starts
    // with its titles again.
    if (m_row >= MaxRowsPerSheet) startSheet();
    m_current = unsigned(m_row++);
}

void LxwBook::writeNumber(int column, double value)
{
    worksheet_write_number(m_sheet, m_current, lxw_col_t(column), value, nullptr);
    // Only a number that could be wider than its column is measured.
    if (column < m_widths.size() && m_widths[column] < 17) {
        char digits[32];
        // to_chars writes the shortest form that reads back as the same value: 1234.5 gives six
        // characters and a width of 7.
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        widen(column, double(end - digits));
    }
}

void LxwBook::writeDate(int column, const QDate& date)
{
    worksheet_write_number(m_sheet, m_current, lxw_col_t(column), excelDay(date), m_date);
    widen(column, 10);
}

void LxwBook::writeTime(int column, int msecsOfDay)
{
    // Excel stores a time as a fraction of a day: 12:00:00 is 43,200,000 ms, written as 0.5.
    worksheet_write_number(m_sheet, m_current, lxw_col_t(column), msecsOfDay / 86400000.0, m_time);
    widen(column, 8);
}

void LxwBook::writeText(int column, const QString& text)
{
    // An empty text leaves the cell blank, as a null cell does in addRow.
    if (text.isEmpty()) return;
    worksheet_write_string(m_sheet, m_current, lxw_col_t(column), text.toUtf8().constData(), nullptr);
    // A text takes at most two units a letter: shorter ones than the column need no count.
    if (column < m_widths.size() && text.size() * 2 + 1 > m_widths[column]) widen(column, textWidth(text));
}

void LxwBook::addRow(const QVariantList& cells)
{
    if (!m_book) return;
    nextRow();
    for (int c = 0; c < cells.size(); ++c) {
        const QVariant& v = cells[c];
        if (!v.isValid() || v.isNull()) continue;
        switch (v.typeId()) {
        case QMetaType::QDate:
            writeDate(c, v.toDate());
            break;
        case QMetaType::QTime:
            writeTime(c, v.toTime().msecsSinceStartOfDay());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            writeNumber(c, v.toDouble());
            break;
        default:
            writeText(c, v.toString());
            break;
        }
    }
}

bool LxwBook::close(QString* error)
{
    if (!m_book) return false;
    for (int c = 0; c < m_widths.size(); ++c)
        worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), qMin(m_widths[c], 80.0), nullptr);
    const lxw_error result = workbook_close(m_book);
    // Cleared whatever the result, so the destructor does not close the workbook a second time.
    m_book = nullptr;
    if (result != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}
