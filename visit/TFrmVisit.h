#pragma once

#include "DTCalc1.h"

#include <QDateTime>
#include <QDialog>

class QLabel;
class QLineEdit;
class QTimer;
class TDm;

// The visit notice "방문 체크": records the check once, at its first activation, greets the
// customer and closes itself after the display time, on Enter or on a double-click.
class TFrmVisit : public QDialog
{
    Q_OBJECT
public:
    TFrmVisit(TDm* dm, bool entry, QWidget* parent = nullptr);

    // Opens a notice for the current customer modally; nothing happens with no customers.
    static void execute(TDm* dm, bool entry, QWidget* parent);

    bool recorded() const { return m_recorded; }
    bool checkDone() const { return m_checked; }
    QTimer* timer() const { return Timer1; }
    // Builds the window outline: every pixel of the top-left pixel's colour is cut out.
    static QRegion outline(const QImage& picture);

protected:
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void runCheck();
    void tick();

    TDm* m_dm;
    bool m_entry;
    bool m_checked = false;
    bool m_recorded = false;
    QDateTime m_start;
    QImage m_picture;
    QLabel* dspGName;
    QLabel* dspTime;
    QLineEdit* Edit1;
    QTimer* Timer1;
    DTCalc1 m_calc;
};
