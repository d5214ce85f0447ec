/*
 * A status-bar panel: a sunken frame that paints its own text, cut at the right with "…" to fit
 * inside the padding, while setText copies the full text into the tooltip. The width given at
 * construction is the preferred width, and the panel's Give decides how far the layout may shrink
 * it. QLabel's own painting is bypassed: paintEvent draws only the frame and then the shortened
 * text.
 */
#include "StatusPanel.h"

#include <QPainter>
#include <QStyle>

namespace {
constexpr int kPadding = 4; // between the frame and the text, so neighbours never seem to touch
}

StatusPanel::StatusPanel(int width, Give give, QWidget* parent) : QLabel(parent), m_width(width), m_give(give)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void StatusPanel::setText(const QString& text)
{
    QLabel::setText(text);
    setToolTip(text);
    // Under Caption the minimum width depends on the text, so the layout has to ask for the size
    // hints again.
    updateGeometry();
}

int StatusPanel::textRoom() const
{
    // Clamped so that a panel narrower than both paddings gets 0 rather than a negative width.
    return qMax(0, contentsRect().width() - 2 * kPadding);
}

QString StatusPanel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRoom());
}

QSize StatusPanel::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return QSize(m_width, fontMetrics().height() + frame + 2);
}

QSize StatusPanel::minimumSizeHint() const
{
    const int frame = 2 * frameWidth() + 2 * kPadding + 2; // and a little slack for the letters' bearings
    int least = m_width;
    // For example, with a frameWidth of 1 the extra is 2 + 8 + 2 = 12, so a caption 36 px wide
    // gives a minimum width of 48.
    if (m_give == Caption) least = fontMetrics().horizontalAdvance(text()) + frame;
    if (m_give == Shrinks) least = fontMetrics().horizontalAdvance(QStringLiteral("가나…")) + frame;
    return QSize(least, fontMetrics().height() + 2 * frameWidth() + 2);
}

void StatusPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect room = contentsRect().adjusted(kPadding, 0, -kPadding, 0);
    p.drawText(room, Qt::AlignVCenter | Qt::AlignLeft, shownText());
}
