/*
 * Paints address labels onto A4 pages with no margins, sixteen to a page. labelOrigin gives each
 * label's corner in millimetres. paintLabel converts each item's millimetre box and its 96-dpi
 * pixel font size into device units, then draws each item clipped to its box. print sets up the
 * page, starts a new page after every sixteen labels and returns the page count from pageCount.
 */
#include "LabelSheet.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {
// Position and width are in millimetres from the label's corner. The font size is in 96-dpi pixels
// and is scaled to the device when painted.
struct ItemStyle
{
    double left, top, width;
    int pixels; // font size in screen pixels at 96 dpi
    bool bold;
    bool alignRight;
};

const ItemStyle kItems[LabelSheet::ItemCount] = {
    {10.0, 3.4, 80.0, 13, false, false},  // address line 1
    {10.0, 9.9, 80.0, 13, false, false},  // address line 2
    {10.1, 17.3, 27.0, 11, false, false}, // customer number
    {39.5, 17.0, 34.0, 13, true, true},   // name
    {74.8, 17.2, 12.8, 13, false, false}, // honorific
    {52.0, 23.0, 35.6, 17, true, true},   // postal code
};

// Converts 96-dpi pixels to millimetres and multiplies by 1.3 for the line's height. For example,
// 13 px gives 13 × 25.4 / 96 ≈ 3.44 mm, and × 1.3 ≈ 4.47 mm.
double lineHeightMm(int pixels)
{
    return pixels * 25.4 / 96.0 * 1.3;
}
} // namespace

QPointF LabelSheet::labelOrigin(int index)
{
    // Labels fill down a column before moving across. Index 10 is the third label of the second
    // column, at (5 + 101.5, 16 + 2 × 33.9) = (106.5, 83.8) mm. Index 19 wraps onto the next page
    // at column 0, row 3.
    const int onPage = index % LabelsPerPage;
    const int column = onPage / LabelsPerColumn;
    const int row = onPage % LabelsPerColumn;
    return {MarginLeft + column * ColumnWidth, MarginTop + row * BandHeight};
}

QRectF LabelSheet::itemRect(Item item)
{
    const ItemStyle& s = kItems[item];
    return {s.left, s.top, s.width, lineHeightMm(s.pixels)};
}

QString LabelSheet::itemText(Item item, const LabelList::Label& label)
{
    switch (item) {
    case Address1:
        return label.juso1;
    case Address2:
        return label.juso2;
    case CardNo:
        return label.cardno;
    case Name:
        return label.gname;
    case Honorific:
        // The honorific does not depend on the label, so every label shows the same fixed text.
        return QStringLiteral("님 귀하 ");
    case Zipcode:
        return label.zipcode;
    case ItemCount:
        break;
    }
    return QString();
}

void LabelSheet::paintLabel(QPainter& painter, const QPointF& originMm, const LabelList::Label& label)
{
    // A blank label still takes up its slot on the page, so the labels after it keep their places.
    if (label.isBlank()) return;
    // Device units per millimetre, used to turn each item's millimetre box into painter
    // coordinates.
    const double mm = painter.device()->logicalDpiY() / 25.4;
    painter.setPen(Qt::black);
    for (int i = 0; i < ItemCount; ++i) {
        const ItemStyle& s = kItems[i];
        QFont font;
        font.setFamilies({QStringLiteral("굴림"), QStringLiteral("Gulim"), QStringLiteral("NanumGothic")});
        // Font sizes are screen pixels of a 96-dpi report; on paper they keep their length.
        font.setPixelSize(qMax(1, qRound(s.pixels * painter.device()->logicalDpiY() / 96.0)));
        font.setBold(s.bold);
        painter.setFont(font);
        const QRectF r = itemRect(Item(i));
        const QRectF box((originMm.x() + r.left()) * mm, (originMm.y() + r.top()) * mm, r.width() * mm,
                         r.height() * mm);
        const Qt::Alignment align = (s.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
        // Text wider than its item is cut at the item's edges, as on the report.
        painter.save();
        // save and restore keep each item's clip from carrying over to the next item or the next
        // label.
        painter.setClipRect(box);
        painter.drawText(box, int(align | Qt::TextSingleLine), itemText(Item(i), label));
        painter.restore();
    }
}

int LabelSheet::print(QPagedPaintDevice* device, const QList<LabelList::Label>& labels)
{
    device->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(device)) return 0;
    // pageCount returns at least 1, so an empty list still reports one page, even though nothing
    // is painted on it.
    const int pages = pageCount(int(labels.size()));
    for (int i = 0; i < labels.size(); ++i) {
        // A new page starts before label 16, 32 and so on. This matches labelOrigin, which
        // restarts its position at the top of each page.
        if (i > 0 && i % LabelsPerPage == 0) device->newPage();
        paintLabel(painter, labelOrigin(i), labels[i]);
    }
    painter.end();
    return pages;
}
