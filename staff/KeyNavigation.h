#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Keyboard movement through an entry window's boxes: Enter goes to the next box, and Down and
// Up to the next and previous box except in drop-down boxes, whose arrows pick items. Enter in
// the last box goes to the widget after it (usually the button), without pressing it.
class KeyNavigation : public QObject
{
    Q_OBJECT
public:
    KeyNavigation(const QList<QWidget*>& boxes, QWidget* afterLast, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusBox(int index);

    QList<QPointer<QWidget>> m_boxes;
    QPointer<QWidget> m_afterLast;
};
