#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TSolarLunar;

// "금년 생일 정리": brings this year's birthdays, anniversaries and ages of every customer up to date
// (BirthdayBatch), with a progress bar that follows the run.
class TFrmBirthDayCalcu : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmBirthDayCalcu(QWidget* parent = nullptr);

    // Opened modally from the main window and freed when closed.
    static void execute(QWidget* parent);

    void btnRunClick();
    void btnCloseClick();
    bool isRunning() const { return m_running; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showProgress(int done, int total);

    QLabel* Label1;
    QLabel* Image1;
    QProgressBar* ProgressBar1;
    QPushButton* btnRun;
    QPushButton* btnClose;
    TSolarLunar* SolarLunar1;
    bool m_running = false;
};
