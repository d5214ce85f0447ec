#pragma once

#include <QDialog>

#include <memory>

class BirthdayJob;
class QLabel;
class QProgressBar;
class QPushButton;
class Table;
class TSolarLunar;

// "금년 생일 정리": brings this year's birthdays, anniversaries and ages of every customer up to date
// (BirthdayJob on the customer table), with a progress bar that follows the run. The window takes no
// clicks or keys while it runs; the desk's timers and cards keep their turns between the chunks.
class TFrmBirthDayCalcu : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmBirthDayCalcu(Table& customers, QWidget* parent = nullptr);
    ~TFrmBirthDayCalcu() override;

    // Opened modally from the main window and freed when closed.
    static void execute(QWidget* parent, Table& customers);

    void btnRunClick();
    void btnCloseClick();
    bool isRunning() const { return m_running; }
    // The run under way or last run, or null.
    BirthdayJob* job() const { return m_job.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showProgress(qint64 done, qint64 total);
    void runFinished();

    Table& m_customers;
    std::unique_ptr<BirthdayJob> m_job;
    QLabel* Label1;
    QLabel* Image1;
    QProgressBar* ProgressBar1;
    QPushButton* btnRun;
    QPushButton* btnClose;
    TSolarLunar* SolarLunar1;
    bool m_running = false;
};
