#pragma once

#include <QAbstractButton>

// The two-state entry/exit switch of the toolbar: on is entry (입장), off is exit (퇴장).
class SwitchButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
