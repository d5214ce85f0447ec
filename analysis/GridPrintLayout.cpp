/*
 * Prints a grid of text rows to a paged device on A4, choosing the orientation, the font size and
 * the column widths so that every column fits the page width. print measures the titles and up to
 * 2,000 sampled rows, picks portrait or landscape from that demand, then lets fitWidths shrink the
 * print and narrow long texts until they fit; fitWidths also sets m_pointSize, which the fonts
 * read afterwards. Rows come from the row source in batches of 500, each as tall as its most
 * wrapped cell, with the headings repeated and a footer on every page. The rows, columns, title
 * and footer are read by print, so they must be set before it runs.
 */
#include "GridPrintLayout.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextOption>

namespace {
constexpr int kPage = 500;
// Rows past this count are never measured and so never widen a column.
constexpr int kSampleRows = 2000;
constexpr double kCellPadding = 0.7; // millimetres on each side of a cell's text
constexpr double kPtPerMm = 72.0 / 25.4;
// A long text wraps beyond this width in points (at the body size), and narrows to the floor
// only when the list needs it.
constexpr double kWrapCap = 150.0;
constexpr double kMinWrapWidth = 45.0;

QTextOption cellOption(Qt::Alignment align, bool wrap)
{
    QTextOption o(align | Qt::AlignVCenter);
    o.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return o;
}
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

// Widths in points that show the titles and the sampled texts whole at the body size. Measured
// on the device's own font metrics so that what is measured is what prints.
GridPrintLayout::Fit GridPrintLayout::measure(QPainter& p)
{
    // Font metrics are in device pixels, and dividing by pixels per point gives points; e.g. at
    // 600 dpi there are about 8.33 pixels per point.
    const double perPt = p.device()->logicalDpiX() / 72.0;
    Fit fit;
    p.setFont(printFont(BodyPointSize, true));
    for (const Column& c : m_columns) {
        fit.natural << p.fontMetrics().horizontalAdvance(c.title) / perPt;
        fit.wrappable << false;
    }
    p.setFont(printFont(BodyPointSize));
    QList<QStringList> rows;
    if (m_source && m_rowCount > 0 && m_source(0, qMin(kSampleRows, m_rowCount), &rows)) {
        for (const QStringList& r : rows) {
            for (int c = 0; c < fit.natural.size() && c < r.size(); ++c) {
                fit.natural[c] = qMax(fit.natural[c], p.fontMetrics().horizontalAdvance(r[c]) / perPt);
                // A column may wrap only if it is left-aligned and at least one sampled trimmed
                // text in it holds a space.
                if (!m_columns[c].alignRight && r[c].trimmed().contains(QLatin1Char(' '))) fit.wrappable[c] = true;
            }
        }
    }
    for (double& w : fit.natural)
        w += 2 * kCellPadding * kPtPerMm + 1; // padding and a point for rounding of the glyph advances
    return fit;
}

double GridPrintLayout::demand(const Fit& fit)
{
    double sum = 0;
    for (int c = 0; c < fit.natural.size(); ++c)
        sum += fit.wrappable[c] ? qMin(fit.natural[c], kWrapCap) : fit.natural[c];
    return sum;
}

QList<double> GridPrintLayout::fitWidths(const Fit& fit, double pageWidthPt, double dotsPerPt)
{
    const double pad = 2 * kCellPadding * kPtPerMm;
    const int n = int(fit.natural.size());
    // Text scales with the font; the padding does not. A long text wraps beyond its cap.
    auto widthAt = [&](int c, double size, double cap) {
        // Only the text part scales; e.g. a natural width of 60 with a pad near 4, at half the
        // body size, gives (60 - 4) / 2 + 4 = 32.
        const double w = (fit.natural[c] - pad) * size / BodyPointSize + pad;
        return fit.wrappable[c] ? qMin(w, cap * size / BodyPointSize) : w;
    };
    auto totalAt = [&](double size, double cap) {
        double sum = 0;
        for (int c = 0; c < n; ++c)
            sum += widthAt(c, size, cap);
        return sum;
    };

    // Smaller print first, down to the readable minimum; then the long texts narrow further (to
    // one common width, so the widest give way first); and if even that is too wide, smaller
    // print after all rather than a broken value.
    double size = BodyPointSize;
    double cap = kWrapCap;
    while (size > MinPointSize && totalAt(size, cap) > pageWidthPt)
        size = qMax(MinPointSize, size - 0.25);
    if (totalAt(size, cap) > pageWidthPt) {
        double lo = kMinWrapWidth, hi = kWrapCap;
        // When even the floor does not fit, the search is skipped and lo stays at the floor.
        if (totalAt(size, lo) <= pageWidthPt) {
            // Forty halvings of the 45..150 range settle the cap far below a point, and lo always
            // holds a cap that fits.
            for (int i = 0; i < 40; ++i) {
                const double mid = (lo + hi) / 2;
                (totalAt(size, mid) <= pageWidthPt ? lo : hi) = mid;
            }
        }
        cap = lo;
        // Here the size may fall below MinPointSize, down to 3 points. If that is still too wide,
        // the stretch below scales the widths down to the page.
        while (size > 3 && totalAt(size, cap) > pageWidthPt)
            size -= 0.25;
    }
    m_pointSize = size;

    QList<double> widths;
    double sum = 0;
    for (int c = 0; c < n; ++c) {
        widths << widthAt(c, size, cap);
        sum += widths.last();
    }
    // Room left goes first to the long texts that wrap, so they wrap less, then to every column.
    double room = pageWidthPt - sum;
    // Only one pass runs: the first wrappable column found starts it, every wrappable column from
    // there on gets a share of what it lacks to reach its uncapped width, and the loop breaks.
    for (int c = 0; c < n && room > 0; ++c) {
        if (!fit.wrappable[c]) continue;
        double want = 0;
        for (int k = c; k < n; ++k)
            if (fit.wrappable[k]) want += widthAt(k, size, 1e9) - widths[k];
        if (want <= 0) break;
        // e.g. 60 points of room against 120 points wanted gives each wrappable column half of
        // what it lacks.
        const double share = qMin(1.0, room / want);
        for (int k = c; k < n; ++k) {
            if (!fit.wrappable[k]) continue;
            const double more = (widthAt(k, size, 1e9) - widths[k]) * share;
            widths[k] += more;
            sum += more;
        }
        break;
    }
    // Stretching makes the widths fill the page exactly, and they are then converted from points
    // to device pixels.
    const double stretch = sum > 0 ? pageWidthPt / sum : 1.0;
    for (double& w : widths)
        w *= stretch * dotsPerPt;
    return widths;
}

int GridPrintLayout::print(QPagedPaintDevice* device)
{
    // The widths are measured before the page is set up; a painter needs a page to measure on.
    device->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    const double marginsPt = (LeftMargin + RightMargin) * kPtPerMm;
    Fit fit;
    {
        QPainter measuring;
        // A device that cannot be painted on prints nothing and reports 0 pages.
        if (!measuring.begin(device)) return 0;
        fit = measure(measuring);
        measuring.end();
    }
    // Landscape is chosen at the body size, before any shrinking, whenever the capped demand
    // exceeds the portrait width inside the margins.
    m_landscape = demand(fit) > a4.width() - marginsPt;
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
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
    const QList<double> widths =
        fitWidths(fit, (m_landscape ? a4.height() : a4.width()) - marginsPt, device->logicalDpiX() / 72.0);

    int page = 1;
    double y = top;
    auto footer = [&] {
        p.setFont(printFont(BodyPointSize));
        p.setPen(Qt::black);
        QString text = m_footer;
        // Each "&[Page]" in the footer text becomes the current page number.
        text.replace(QStringLiteral("&[Page]"), QString::number(page));
        p.drawText(QRectF(left, bottom + 2 * mm, right - left, footerH), Qt::AlignHCenter | Qt::AlignTop, text);
    };
    auto rowHeight = [&](const QStringList& texts, const QFont& font) {
        p.setFont(font);
        double h = p.fontMetrics().height() + 2 * pad;
        for (int c = 0; c < widths.size(); ++c) {
            // Only wrappable columns can make a row taller; all other cells stay on one line.
            if (!fit.wrappable.value(c)) continue;
            const QRectF r =
                p.boundingRect(QRectF(0, 0, widths[c] - 2 * pad, 1e6), texts.value(c), cellOption(Qt::AlignLeft, true));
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
            p.drawText(cell.adjusted(pad, pad, -pad, -pad), texts.value(c), cellOption(align, fit.wrappable.value(c)));
            x += widths[c];
        }
        y += h;
    };
    QStringList headings;
    for (const Column& c : m_columns)
        headings << c.title;
    const QFont headFont = printFont(m_pointSize, true);
    const QFont bodyFont = printFont(m_pointSize);
    const double headH = rowHeight(headings, headFont);

    // The title and the text before the table print only on the first page, above the first
    // headings.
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
        // A false return from the source stops printing, but the footer of the current page is
        // still drawn below.
        if (!m_source || !m_source(offset, qMin(kPage, m_rowCount - offset), &rows)) break;
        for (const QStringList& r : rows) {
            const double h = rowHeight(r, bodyFont);
            // The second test keeps a row taller than the page from leaving a page that holds only
            // headings: such a row is drawn under them and runs past the bottom.
            if (y + h > bottom && y > top + headH) {
                footer();
                device->newPage();
                ++page;
                y = top;
                drawRow(headings, headFont, headH, true);
            }
            drawRow(r, bodyFont, h, false);
        }
        // An empty batch ends printing, even when fewer rows arrived than the row count promised.
        if (rows.isEmpty()) break;
    }
    footer();
    p.end();
    // Once the painter has begun, at least one page has been printed.
    return page;
}
