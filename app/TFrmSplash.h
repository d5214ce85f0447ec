#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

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
    QString stepText() const;
    // -1 while the step cannot be measured.
    int percent() const;

signals:
    // After each step shown: its text as the splash reads, and percent() then.
    void stepShown(const QString& text, int percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    bool m_fromFile = false;
    QLabel* lblStep;
    QProgressBar* barProgress;
};
