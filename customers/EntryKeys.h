#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// The keys of an entry window: Enter and Down move to the next box, Up to the previous one; F9 saves
// and Esc cancels. Drop-down boxes keep their arrow keys for their lists. Boxes that only the mouse
// reaches are left out of the order, and the movement wraps around among the boxes that can take
// the focus now (those on the visible page). A button may close the order; it keeps its own keys.
class EntryKeys : public QObject
{
    Q_OBJECT
public:
    explicit EntryKeys(QObject* parent = nullptr);

    void setOrder(const QList<QWidget*>& boxes);
    // F9 and Esc; without them the window's own handling stays.
    void setSaveKeys(std::function<void()> save, std::function<void()> cancel);
    // Enter in this box runs the action instead of moving on.
    void setEnterAction(QWidget* box, std::function<void()> action);

    void focusNext(QWidget* from);
    void focusPrevious(QWidget* from);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void move(QWidget* from, int step);

    QList<QPointer<QWidget>> m_order;
    QList<QPair<QPointer<QWidget>, std::function<void()>>> m_enterActions;
    std::function<void()> m_save;
    std::function<void()> m_cancel;
};
