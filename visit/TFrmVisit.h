#pragma once

#include "DTCalc1.h"
#include "VisitRecorder.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QTimer;

// The visit notice "방문 체크": shows the outcome of a check that the desk has handled, and
// closes itself after the display time, on Enter or on a double-click. The display time is
// asked again at every tick. A check that could not be written shows the engine's error and
// stays up until it is closed by hand. With passes on, a line under the moment says what is left
// of the pass, in a warning colour when little is; a refusal for want of one is in that colour too.
class TFrmVisit : public QDialog
{
    Q_OBJECT
public:
    using DisplaySeconds = std::function<int()>;

    TFrmVisit(const VisitRecorder::Outcome& outcome, DisplaySeconds displaySeconds, QWidget* parent = nullptr);

    const VisitRecorder::Outcome& outcome() const { return m_outcome; }
    // The display started: the notice has been shown once.
    bool started() const { return m_started; }
    QTimer* timer() const { return Timer1; }
    // Builds the window outline: every pixel of the top-left pixel's colour is cut out.
    static QRegion outline(const QImage& picture);

protected:
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void tick();

    VisitRecorder::Outcome m_outcome;
    DisplaySeconds m_displaySeconds;
    int m_lastDisplaySeconds = 1;
    bool m_started = false;
    QDateTime m_start;
    QImage m_picture;
    QLabel* dspWelcome;
    QLabel* dspGName;
    QLabel* dspTime;
    QLabel* dspPass = nullptr;
    QLineEdit* Edit1;
    QTimer* Timer1;
    DTCalc1 m_calc;
};
