#include "MergedHeaderView.h"

#include <QPainter>

MergedHeaderView::MergedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void MergedHeaderView::setSpan(int first, int last)
{
    m_first = first;
    m_last = last;
    viewport()->update();
}

void MergedHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (logicalIndex < m_first || logicalIndex > m_last) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // Every section of the span paints the whole span, so a partial repaint still shows it whole.
    const int left = sectionViewportPosition(m_first);
    const int right = sectionViewportPosition(m_last) + sectionSize(m_last);
    const QRect span(left, rect.top(), right - left, rect.height());
    painter->save();
    painter->setClipRect(rect);
    QHeaderView::paintSection(painter, span, m_first);
    painter->restore();
}
