#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QPainter;

// The borderless start-up picture: "pic/splash.jpg" beside the program, else our own. Below the
// picture, what the start is doing and how far it is.
class TFrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmSplash(QWidget* parent = nullptr);
    bool usesFilePicture() const { return m_fromFile; }

    static QString preparingText() { return QStringLiteral("자료를 준비하고 있습니다..."); }

    // The step's name, and done of total; total 0 shows a bar that only says work is going on.
    void showStep(const QString& step, int done, int total);
    QString stepText() const { return m_step; }
    // -1 while the step cannot be measured.
    int percent() const;

signals:
    // After each step shown: its text as the splash reads, and percent() then.
    void stepShown(const QString& text, int percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawPicture(QPainter& p);
    QRect stepArea() const { return QRect(0, 196, width(), height() - 196); }
    QRect barRect() const { return QRect(24, 226, width() - 48, 14); }

    QPixmap m_picture;
    bool m_fromFile = false;
    QString m_step;
    int m_done = 0;
    int m_total = 0;
    // A step that cannot be measured moves a block along the bar, once it has lasted long enough
    // for anyone to look.
    QTimer m_busyDelay;
    QTimer m_busyTick;
    int m_busyPhase = 0;
};
