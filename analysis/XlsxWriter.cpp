#include "XlsxWriter.h"

#include <QDate>
#include <QTime>
#include <xlsxwriter.h>

namespace {
// Excel counts days from 1899-12-30 (its 1900 leap-year quirk folded in).
double excelDay(const QDate& date)
{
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

XlsxWriter::~XlsxWriter()
{
    if (m_book) workbook_close(m_book);
}

bool XlsxWriter::open(const QString& path, const QStringList& titles, QString* error)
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
    m_widths.clear();
    for (const QString& t : titles)
        m_widths << textWidth(t) + 2;
    startSheet();
    return true;
}

void XlsxWriter::startSheet()
{
    // Column widths belong in the sheet's head, written when the workbook closes.
    if (m_sheet) {
        for (int c = 0; c < m_widths.size(); ++c)
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), qMin(m_widths[c], 80.0), nullptr);
    }
    m_sheet = workbook_add_worksheet(m_book, nullptr);
    ++m_sheets;
    worksheet_freeze_panes(m_sheet, 1, 0);
    for (int c = 0; c < m_titles.size(); ++c)
        worksheet_write_string(m_sheet, 0, lxw_col_t(c), m_titles[c].toUtf8().constData(), m_bold);
    m_row = 1;
}

void XlsxWriter::widen(int column, double chars)
{
    if (column < m_widths.size() && chars + 1 > m_widths[column]) m_widths[column] = chars + 1;
}

void XlsxWriter::addRow(const QVariantList& cells)
{
    if (!m_book) return;
    if (m_row >= MaxRowsPerSheet) startSheet();
    const lxw_row_t row = lxw_row_t(m_row++);
    for (int c = 0; c < cells.size(); ++c) {
        const QVariant& v = cells[c];
        if (!v.isValid() || v.isNull()) continue;
        const lxw_col_t col = lxw_col_t(c);
        switch (v.typeId()) {
        case QMetaType::QDate:
            worksheet_write_number(m_sheet, row, col, excelDay(v.toDate()), m_date);
            widen(c, 10);
            break;
        case QMetaType::QTime:
            worksheet_write_number(m_sheet, row, col, v.toTime().msecsSinceStartOfDay() / 86400000.0, m_time);
            widen(c, 8);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double: {
            const double d = v.toDouble();
            worksheet_write_number(m_sheet, row, col, d, nullptr);
            widen(c, QString::number(d, 'g', 15).size());
            break;
        }
        default: {
            const QString text = v.toString();
            if (text.isEmpty()) break;
            worksheet_write_string(m_sheet, row, col, text.toUtf8().constData(), nullptr);
            widen(c, textWidth(text));
            break;
        }
        }
    }
}

bool XlsxWriter::close(QString* error)
{
    if (!m_book) return false;
    for (int c = 0; c < m_widths.size(); ++c)
        worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), qMin(m_widths[c], 80.0), nullptr);
    const lxw_error result = workbook_close(m_book);
    m_book = nullptr;
    if (result != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}
