#pragma once

#include "ArchiveFactory.h"

#include <QList>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// An Excel workbook (.xlsx) written row by row through libxlsxwriter, keeping little in memory:
// a bold title row that stays in view while scrolling, numbers as numbers, dates and times as
// such, and columns as wide as their widest value. Rows beyond a sheet go on to further sheets,
// each starting with the title row again.
class LxwBook : public XlsxBook
{
public:
    LxwBook() = default;
    ~LxwBook() override;
    LxwBook(const LxwBook&) = delete;
    LxwBook& operator=(const LxwBook&) = delete;

    bool open(const QString& path, const QStringList& titles, const std::function<QString(int)>& sheetName,
              QString* error) override;
    void addRow(const QVariantList& cells) override;
    void nextRow() override;
    void writeNumber(int column, double value) override;
    void writeDate(int column, const QDate& date) override;
    void writeTime(int column, int msecsOfDay) override;
    void writeText(int column, const QString& text) override;
    bool close(QString* error) override;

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
    std::function<QString(int)> m_sheetName;
    QList<double> m_widths;
    int m_row = 0;
    unsigned m_current = 0; // the row the writes fill
    int m_sheets = 0;
};
