#pragma once

#include "LabelList.h"

#include <QRectF>

class QPagedPaintDevice;
class QPainter;

// The address label sheet: A4 portrait, two columns of eight labels, filled down the first
// column and then down the second. All measures in millimetres from the paper's corner.
class LabelSheet
{
public:
    static constexpr double MarginLeft = 5.0;
    static constexpr double MarginTop = 16.0;
    static constexpr double ColumnWidth = 101.5;
    static constexpr double BandHeight = 33.9;
    static constexpr int LabelsPerColumn = 8;
    static constexpr int LabelsPerPage = 2 * LabelsPerColumn;

    enum Item
    {
        Address1,
        Address2,
        CardNo,
        Name,
        Honorific,
        Zipcode,
        ItemCount
    };

    // Top left corner of the n-th label (from 0) on its page.
    static QPointF labelOrigin(int index);
    // Where an item stands inside a label (left, top, width, and the height of its line).
    static QRectF itemRect(Item item);
    static QString itemText(Item item, const LabelList::Label& label);
    static int pageCount(int labels) { return qMax(1, (labels + LabelsPerPage - 1) / LabelsPerPage); }

    // Sets the device to A4 portrait without margins and paints every label; returns the pages.
    static int print(QPagedPaintDevice* device, const QList<LabelList::Label>& labels);
    static void paintLabel(QPainter& painter, const QPointF& originMm, const LabelList::Label& label);
};
