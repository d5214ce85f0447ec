#include "GridPrintLayout.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {
constexpr int kPage = 500;
constexpr int kSampleRows = 500;
constexpr double kCellPadding = 1.0; // millimetres on each side of a cell's text
constexpr double kWidestShare = 0.4; // no column takes more of the page than this before fitting
// Korean text has few blanks: a line may break between any two characters.
constexpr int kWrap = Qt::TextWrapAnywhere;
} // namespace

void GridPrintLayout::setRows(int count, const RowSource& source)
{
    m_rowCount = count;
    m_source = source;
}

QFont GridPrintLayout::printFont(double pointSize, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("굴림"), QStringLiteral("Gulim"), QStringLiteral("NanumGothic")});
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

// Widths that show the titles and the sampled texts whole, then scaled to the page width.
QList<double> GridPrintLayout::columnWidths(QPainter& p, double pageWidth)
{
    const double pad = kCellPadding * p.device()->logicalDpiX() / 25.4;
    QList<double> widths;
    p.setFont(printFont(9, true));
    for (const Column& c : m_columns)
        widths << p.fontMetrics().horizontalAdvance(c.title) + 2 * pad;
    p.setFont(printFont(9));
    QList<QStringList> rows;
    if (m_source && m_rowCount > 0 && m_source(0, qMin(kSampleRows, m_rowCount), &rows)) {
        for (const QStringList& r : rows) {
            for (int c = 0; c < widths.size() && c < r.size(); ++c)
                widths[c] = qMax(widths[c], p.fontMetrics().horizontalAdvance(r[c]) + 2 * pad);
        }
    }
    double sum = 0;
    for (double& w : widths) {
        w = qMin(w, pageWidth * kWidestShare);
        sum += w;
    }
    if (sum > 0) {
        for (double& w : widths)
            w *= pageWidth / sum;
    }
    return widths;
}

int GridPrintLayout::print(QPagedPaintDevice* device)
{
    device->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(device)) return 0;
    const double mm = device->logicalDpiY() / 25.4;
    const double pageW = device->width();
    const double pageH = device->height();
    const double left = LeftMargin * mm;
    const double right = pageW - RightMargin * mm;
    const double top = TopMargin * mm;
    const double footerH = 8 * mm;
    const double bottom = pageH - BottomMargin * mm - footerH;
    const double pad = kCellPadding * mm;
    const QList<double> widths = columnWidths(p, right - left);

    int page = 1;
    double y = top;
    auto footer = [&] {
        p.setFont(printFont(9));
        p.setPen(Qt::black);
        QString text = m_footer;
        text.replace(QStringLiteral("&[Page]"), QString::number(page));
        p.drawText(QRectF(left, bottom + 2 * mm, right - left, footerH), Qt::AlignHCenter | Qt::AlignTop, text);
    };
    auto rowHeight = [&](const QStringList& texts, const QFont& font) {
        p.setFont(font);
        double h = p.fontMetrics().height() + 2 * pad;
        for (int c = 0; c < widths.size(); ++c) {
            const QRectF r = p.boundingRect(QRectF(0, 0, widths[c] - 2 * pad, 1e6), kWrap, texts.value(c));
            h = qMax(h, r.height() + 2 * pad);
        }
        return h;
    };
    auto drawRow = [&](const QStringList& texts, const QFont& font, double h, bool heading) {
        p.setFont(font);
        double x = left;
        for (int c = 0; c < widths.size(); ++c) {
            const QRectF cell(x, y, widths[c], h);
            if (heading) p.fillRect(cell, QColor(0xE4, 0xE9, 0xF0));
            p.setPen(QPen(Qt::black, 0.2 * mm));
            p.drawRect(cell);
            const Qt::Alignment align =
                heading ? Qt::AlignHCenter : (m_columns.value(c).alignRight ? Qt::AlignRight : Qt::AlignLeft);
            p.drawText(cell.adjusted(pad, pad, -pad, -pad), int(align | Qt::AlignVCenter) | kWrap, texts.value(c));
            x += widths[c];
        }
        y += h;
    };
    QStringList headings;
    for (const Column& c : m_columns)
        headings << c.title;
    const QFont headFont = printFont(9, true);
    const QFont bodyFont = printFont(9);
    const double headH = rowHeight(headings, headFont);

    if (!m_title.isEmpty()) {
        p.setFont(printFont(14, true));
        const double h = p.fontMetrics().height();
        p.drawText(QRectF(left, y, right - left, h), Qt::AlignHCenter | Qt::AlignVCenter, m_title);
        y += h + 2 * mm;
    }
    if (!m_before.isEmpty()) {
        p.setFont(bodyFont);
        const double h = p.fontMetrics().height();
        p.drawText(QRectF(left, y, right - left, h), Qt::AlignLeft | Qt::AlignVCenter, m_before);
        y += h + 1 * mm;
    }
    drawRow(headings, headFont, headH, true);

    QList<QStringList> rows;
    for (int offset = 0; offset < m_rowCount; offset += kPage) {
        if (!m_source || !m_source(offset, qMin(kPage, m_rowCount - offset), &rows)) break;
        for (const QStringList& r : rows) {
            const double h = rowHeight(r, bodyFont);
            if (y + h > bottom && y > top + headH) {
                footer();
                device->newPage();
                ++page;
                y = top;
                drawRow(headings, headFont, headH, true);
            }
            drawRow(r, bodyFont, h, false);
        }
        if (rows.isEmpty()) break;
    }
    footer();
    p.end();
    return page;
}
