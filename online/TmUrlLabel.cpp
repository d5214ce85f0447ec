/*
 * Link label that records hover in m_hot and, on enter and leave, swaps its own style sheet
 * between the resting and the active colour. A left-button release inside its rectangle opens
 * target() through ShellOpen. The colour setters repaint only when the colour they change is the
 * one currently shown.
 */
#include "TmUrlLabel.h"

#include "ShellOpen.h"

#include <QMouseEvent>

TmUrlLabel::TmUrlLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = font();
    f.setBold(true);
    f.setUnderline(true);
    setFont(f);
    // Starts in the resting colour, since the mouse cannot be over the label yet.
    showColor(m_color);
}

void TmUrlLabel::setUrl(const QString& url)
{
    // Replaces the caption only while it still equals the object name, so a caption set earlier is
    // kept.
    if (text() == objectName()) setText(url);
    m_url = url;
}

void TmUrlLabel::setColor(const QColor& color)
{
    m_color = color;
    if (!m_hot) showColor(color);
}

void TmUrlLabel::setActiveColor(const QColor& color)
{
    m_activeColor = color;
    if (m_hot) showColor(color);
}

void TmUrlLabel::showColor(const QColor& color)
{
    // A style sheet of our own, so the window's look cannot take the link's colour and font away.
    setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-weight: bold; text-decoration: underline; }").arg(color.name()));
}

QString TmUrlLabel::target() const
{
    const QString url = m_url.trimmed();
    return url.isEmpty() ? text().trimmed() : url;
}

bool TmUrlLabel::openTarget()
{
    const QString t = target();
    return !t.isEmpty() && ShellOpen::open(t);
}

void TmUrlLabel::enterEvent(QEnterEvent* event)
{
    m_hot = true;
    showColor(m_activeColor);
    QLabel::enterEvent(event);
}

void TmUrlLabel::leaveEvent(QEvent* event)
{
    m_hot = false;
    showColor(m_color);
    QLabel::leaveEvent(event);
}

void TmUrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // Taken here, so the click does not reach what lies under the link.
    event->accept();
    // A press dragged off the label and released outside opens nothing, as with a button.
    if (rect().contains(event->position().toPoint())) openTarget();
}

void TmUrlLabel::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes Qt send the matching release to this label rather than to its
    // parent.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}
