#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// A list printed as a grid on A4 pages: the title and a line of text above the grid on the first
// page, the column titles on every page, and "Page. n" below. Each column is as wide as its
// widest value, so numbers, dates and times never break; a list too wide for the page turns it
// to landscape, then prints smaller (not below a readable size), and only then lets the columns
// of long texts with blanks (addresses, notes) wrap at word boundaries.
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

    // The print size of the rows and the smallest it shrinks to before wrapping.
    static constexpr double BodyPointSize = 9.0;
    static constexpr double MinPointSize = 6.0;

    // Sets the device to A4 without margins, turned as the list needs, and paints every page.
    // Returns the page count, 0 when the device cannot be painted on.
    int print(QPagedPaintDevice* device);
    // After print: the orientation and the point size the rows were printed in.
    bool landscape() const { return m_landscape; }
    double pointSize() const { return m_pointSize; }

    static QFont printFont(double pointSize, bool bold = false);

private:
    struct Fit
    {
        QList<double> natural; // widths in points at BodyPointSize, the widest value unbroken
        QList<bool> wrappable; // long texts with blanks
    };
    Fit measure(QPainter& p);
    // The width the list asks for with its long texts wrapped at their cap, in points.
    static double demand(const Fit& fit);
    // Widths in device units for the page width; sets m_pointSize.
    QList<double> fitWidths(const Fit& fit, double pageWidthPt, double dotsPerPt);

    QString m_title;
    QString m_before;
    QString m_footer = QStringLiteral("Page. &[Page]");
    QList<Column> m_columns;
    int m_rowCount = 0;
    RowSource m_source;
    bool m_landscape = false;
    double m_pointSize = BodyPointSize;
};
