/*
 * Gives a form's entry boxes keyboard behaviour through one event filter installed on each box in
 * a set order. Enter, Down and Up move focus along that order with wrap-around, or Enter runs an
 * action bound to a box; F9 and Escape call the save and cancel callbacks when set. setOrder()
 * must be called for the filter to see any key.
 */
#include "EntryKeys.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

EntryKeys::EntryKeys(QObject* parent) : QObject(parent) {}

void EntryKeys::setOrder(const QList<QWidget*>& boxes)
{
    // The filter is taken off the previous boxes first; QPointer skips boxes already destroyed.
    for (const QPointer<QWidget>& w : std::as_const(m_order)) {
        if (w) w->removeEventFilter(this);
    }
    m_order.clear();
    for (QWidget* w : boxes) {
        m_order << w;
        w->installEventFilter(this);
    }
}

void EntryKeys::setSaveKeys(std::function<void()> save, std::function<void()> cancel)
{
    m_save = std::move(save);
    m_cancel = std::move(cancel);
}

void EntryKeys::setEnterAction(QWidget* box, std::function<void()> action)
{
    // Entries are only appended; when one box gets two actions, the first added is the one run.
    m_enterActions.append({box, std::move(action)});
}

void EntryKeys::focusNext(QWidget* from)
{
    move(from, 1);
}

void EntryKeys::focusPrevious(QWidget* from)
{
    move(from, -1);
}

void EntryKeys::move(QWidget* from, int step)
{
    const int n = int(m_order.size());
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (m_order[i] == from) at = i;
    }
    // A widget not in the order does not move focus.
    if (at < 0) return;
    for (int k = 1; k < n; ++k) {
        // The double modulo keeps the index in range for backward steps: with 4 boxes, at 0 and
        // step -1 gives ((0 - 1) % 4 + 4) % 4 = 3.
        QWidget* w = m_order[((at + step * k) % n + n) % n];
        // Hidden, disabled and non-focusable boxes are skipped; at most n - 1 others are tried, so
        // focus never returns to from.
        if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool EntryKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    // A button in the order is only a place to move to: Enter and Space press it as usual.
    if (qobject_cast<QAbstractButton*>(watched)) return QObject::eventFilter(watched, event);
    auto* box = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    // A drop-down keeps Up and Down for its own list, so those keys are not taken from it.
    const bool dropDown = qobject_cast<QComboBox*>(watched) != nullptr;
    // The keypad flag is dropped so the numeric keypad's Enter counts as plain Enter.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier) break;
        for (const auto& a : std::as_const(m_enterActions)) {
            if (a.first == box) {
                a.second();
                // Returning true consumes the key, so the box itself never sees Enter.
                return true;
            }
        }
        focusNext(box);
        return true;
    case Qt::Key_Down:
        if (dropDown || mods != Qt::NoModifier) break;
        focusNext(box);
        return true;
    case Qt::Key_Up:
        if (dropDown || mods != Qt::NoModifier) break;
        focusPrevious(box);
        return true;
    case Qt::Key_F9:
        if (m_save) {
            m_save();
            return true;
        }
        // Without a save callback F9 is passed on to the box unchanged, as Escape is below without
        // a cancel callback.
        break;
    case Qt::Key_Escape:
        if (m_cancel) {
            m_cancel();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
