#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// A list printed as a grid on A4 portrait pages: the title and a line of text above the grid on
// the first page, the column titles on every page, rows as high as their wrapped text, columns
// sized to their content and then fitted to the page width, and "Page. n" below.
class GridPrintLayout
{
public:
    struct Column
    {
        QString title;
        bool alignRight = false;
    };
    // Rows [offset, offset + limit) as the texts of the columns.
    using RowSource = std::function<bool(int offset, int limit, QList<QStringList>* rows)>;

    void setTitle(const QString& title) { m_title = title; }
    void setTextBeforeGrid(const QString& text) { m_before = text; }
    // "&[Page]" is replaced by the page number.
    void setFooter(const QString& footer) { m_footer = footer; }
    void setColumns(const QList<Column>& columns) { m_columns = columns; }
    void setRows(int count, const RowSource& source);

    // Margins in millimetres.
    static constexpr double LeftMargin = 5.0;
    static constexpr double RightMargin = 5.0;
    static constexpr double TopMargin = 10.0;
    static constexpr double BottomMargin = 5.0;

    // Sets the device to A4 portrait without margins and paints every page. Returns the page
    // count, 0 when the device cannot be painted on.
    int print(QPagedPaintDevice* device);

    static QFont printFont(double pointSize, bool bold = false);

private:
    QList<double> columnWidths(QPainter& p, double pageWidth);

    QString m_title;
    QString m_before;
    QString m_footer = QStringLiteral("Page. &[Page]");
    QList<Column> m_columns;
    int m_rowCount = 0;
    RowSource m_source;
};
