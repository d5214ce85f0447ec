#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// An Excel 97-2003 workbook (BIFF8): a bold title row and then rows of texts and numbers. A
// sheet holds at most 65,536 rows, so longer lists go on to further sheets, each starting with
// the title row again.
class XlsWriter
{
public:
    // Column widths in characters; the sheets are named after the list's title.
    XlsWriter(const QStringList& titles, const QList<int>& widths, const QString& listTitle = QString());

    // Numbers (int, double...) become number cells, everything else a text cell; an empty or
    // null value leaves the cell empty.
    void addRow(const QVariantList& cells);
    int sheetCount() const { return int(m_sheets.size()); }

    // The workbook stream, and the whole file.
    QByteArray workbookStream() const;
    QByteArray fileData() const;

    static constexpr int MaxRowsPerSheet = 65536;

private:
    struct Sheet
    {
        QByteArray cells;
        int rows = 0;
    };

    void startSheet();
    int stringIndex(const QString& text);
    void addCell(Sheet& sheet, int row, int column, const QVariant& value, quint16 xf);
    QByteArray sheetStream(const Sheet& sheet) const;
    void appendSst(QByteArray& globals) const;

    QStringList m_titles;
    QList<int> m_widths;
    QString m_listTitle;
    QList<Sheet> m_sheets;
    QStringList m_strings;
    QHash<QString, int> m_stringIndex;
    quint32 m_stringUses = 0;
};
