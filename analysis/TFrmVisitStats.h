#pragma once

#include "BarChartView.h"
#include "VisitStatistics.h"

#include <QDialog>
#include <QImage>

class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class QTabWidget;

// The visit charts of a period ("방문 통계"): per hour of the day, per weekday, per day and new
// members per month, one tab each; the chart in front can be saved as a picture or printed.
// The charts module draws them; it is loaded when the window first opens.
class TFrmVisitStats : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmVisitStats(Database* db, QWidget* parent = nullptr);

    // Shows the window modally (on this month so far, or on from..to) and frees it when it closes.
    // Without the charts module it says so and does not open.
    static void execute(QWidget* parent, Database* db, const QDate& from = QDate(), const QDate& to = QDate());
    // What the window says when the charts module cannot be loaded, with the reason.
    static QString moduleMissingText(const QString& reason);
    // The chart of a counted series as the module draws it; problem (else "no data") goes in its title.
    static BarChart barChart(VisitStatistics::Chart chart, const VisitStatistics::Series& series, const QDate& from,
                             const QString& problem);

    void setPeriod(const QDate& from, const QDate& to);
    // Counts every chart again for the period in the date boxes.
    void btnFindClick();
    // Saves the chart in front as PNG, to a file chosen in the save dialog.
    void btnSaveClick();
    void btnPrintClick();

    int currentChart() const;
    void setCurrentChart(int chart);
    const VisitStatistics::Series& series(int chart) const { return m_series[chart]; }
    QString message() const;
    // Empty without the charts module.
    QImage chartImage(int chart) const;
    // The chart fitted to the printer's page.
    void printChart(int chart, QPrinter* printer) const;

private:
    void showChart(int chart, const QString& problem);

    VisitStatistics m_statistics;
    VisitStatistics::Series m_series[VisitStatistics::ChartCount];
    BarChartView* m_views[VisitStatistics::ChartCount] = {}; // none without the module
    QString m_missing;                                       // why there are none
    QDate m_from;                                            // first day of the counted period
    QDateEdit* edtFrom;
    QDateEdit* edtTo;
    QPushButton* btnFind;
    QPushButton* btnSave;
    QPushButton* btnPrint;
    QPushButton* btnQuit;
    QTabWidget* tabCharts;
    QLabel* dspMessage;
};
