/*
 * One event filter is installed on every box. It finds the box that got the key by searching the
 * list, then moves focus forward through focusBox or backward with its own loop. Boxes are held as
 * QPointer: a destroyed box reads as null, which stops forward movement but is passed over going
 * back.
 */
#include "KeyNavigation.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

KeyNavigation::KeyNavigation(const QList<QWidget*>& boxes, QWidget* afterLast, QObject* parent)
    : QObject(parent), m_afterLast(afterLast)
{
    for (QWidget* box : boxes) {
        m_boxes.append(box);
        box->installEventFilter(this);
    }
}

void KeyNavigation::focusBox(int index)
{
    if (index < 0) return;
    QWidget* target = index < m_boxes.size() ? m_boxes[index].data() : m_afterLast.data();
    if (!target) return;
    // Disabled boxes are passed over, as the tab order does.
    if (!target->isEnabled() && index < m_boxes.size()) {
        focusBox(index + 1);
        return;
    }
    target->setFocus(Qt::TabFocusReason);
}

bool KeyNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    int index = -1;
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i] == watched) index = i;
    }
    if (index < 0) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl and Alt combinations pass through so shortcuts still work.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return QObject::eventFilter(watched, event);
    const bool dropDown = qobject_cast<QComboBox*>(watched) != nullptr;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Taken here so that the dialog's default button does not fire.
        focusBox(index + 1);
        return true;
    case Qt::Key_Down:
        if (dropDown) break;
        focusBox(index + 1);
        return true;
    case Qt::Key_Up:
        if (dropDown) break;
        // Up in the first enabled box is still consumed, and focus does not move.
        for (int i = index - 1; i >= 0; --i) {
            if (m_boxes[i] && m_boxes[i]->isEnabled()) {
                m_boxes[i]->setFocus(Qt::BacktabFocusReason);
                break;
            }
        }
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
