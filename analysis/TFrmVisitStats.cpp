/*
 * Shows visit and pass-sale statistics as bar charts, one tab per VisitStatistics::Chart, with the
 * tab index equal to the chart value. btnFindClick asks VisitStatistics for every series of the
 * period in the date boxes and keeps them in m_series. It then hands each series to its view
 * through barChart. The views come from a module looked up at construction; when it is missing,
 * m_missing holds the reason, the tabs show it as text, and saving or printing only reports it.
 * setPeriod, used by the constructor and execute, sets both dates and recounts.
 */
#include "TFrmVisitStats.h"

#include "ChartScale.h"
#include "Clock.h"
#include "DateText.h"
#include "Dialogs.h"
#include "PreviewWindow.h"
#include "ProgramModule.h"
#include "Skin.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Object names of the tab pages, indexed by chart value, so their order follows the Chart
// enumerators.
const char* const kViewNames[] = {"chtHour", "chtWeekday", "chtDay", "chtNewMembers", "chtPassesSold", "chtTakings"};
const QString kModule = QStringLiteral("entrylogix_charts");
} // namespace

TFrmVisitStats::TFrmVisitStats(Database* db, QWidget* parent) : QDialog(parent), m_statistics(db)
{
    setObjectName(QStringLiteral("FrmVisitStats"));
    setWindowTitle(QStringLiteral("방문 통계"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    const auto dateBox = [this](const char* name) {
        auto* e = new QDateEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    edtFrom = dateBox("edtFrom");
    edtTo = dateBox("edtTo");
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btnFind = button("btnFind", QStringLiteral("조회"));
    btnSave = button("btnSave", QStringLiteral("그림 저장"));
    btnPrint = button("btnPrint", QStringLiteral("인쇄"));
    btnQuit = button("btnQuit", QStringLiteral("닫기"));
    top->addWidget(new QLabel(QStringLiteral("기간"), this));
    top->addWidget(edtFrom);
    top->addWidget(new QLabel(QStringLiteral("~"), this));
    top->addWidget(edtTo);
    top->addWidget(btnFind);
    top->addStretch(1);
    top->addWidget(btnSave);
    top->addWidget(btnPrint);
    top->addWidget(btnQuit);
    layout->addLayout(top);
    dspMessage = new QLabel(this);
    dspMessage->setObjectName(QStringLiteral("dspMessage"));
    layout->addWidget(dspMessage);
    tabCharts = new QTabWidget(this);
    tabCharts->setObjectName(QStringLiteral("tabCharts"));
    // One lookup for the whole window. On failure the reason lands in m_missing and every entry of
    // m_views stays null.
    BarChartFactory* charts = ProgramModule::factory<BarChartFactory>(kModule, &m_missing);
    for (int c = 0; c < VisitStatistics::ChartCount; ++c) {
        QWidget* page;
        if (charts) {
            m_views[c] = charts->create(tabCharts);
            page = m_views[c]->widget();
        } else {
            auto* missing = new QLabel(moduleMissingText(m_missing), tabCharts);
            missing->setAlignment(Qt::AlignCenter);
            missing->setWordWrap(true);
            page = missing;
        }
        page->setObjectName(QLatin1String(kViewNames[c]));
        // Tabs are added in chart order, so a tab index is a chart value for currentChart and
        // setCurrentChart.
        tabCharts->addTab(page, VisitStatistics::title(VisitStatistics::Chart(c)));
    }
    // A business that does not use passes sees only the visit charts.
    const bool passes = m_statistics.passesInUse();
    // Hidden, not removed, so the indices of the later tabs do not shift.
    tabCharts->setTabVisible(VisitStatistics::PassesSoldPerMonth, passes);
    tabCharts->setTabVisible(VisitStatistics::TakingsPerMonth, passes);
    layout->addWidget(tabCharts, 1);
    connect(btnFind, &QPushButton::clicked, this, &TFrmVisitStats::btnFindClick);
    connect(btnSave, &QPushButton::clicked, this, &TFrmVisitStats::btnSaveClick);
    connect(btnPrint, &QPushButton::clicked, this, &TFrmVisitStats::btnPrintClick);
    connect(btnQuit, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 620);
    Skin::apply(this);
    // This month so far, as the analysis window starts.
    const QDate today = Clock::today();
    // Must come last: it runs btnFindClick, which needs the tabs, views and message label built
    // above. On the 20th of a month the period is the 1st to the 20th.
    setPeriod(QDate(today.year(), today.month(), 1), today);
}

void TFrmVisitStats::execute(QWidget* parent, Database* db, const QDate& from, const QDate& to)
{
    QString reason;
    // Checked before any window is built, so a missing module gives one error box and no window.
    if (!ProgramModule::factory<BarChartFactory>(kModule, &reason)) {
        Dialogs::error(parent, moduleMissingText(reason));
        return;
    }
    TFrmVisitStats window(db, parent);
    // The constructor has already counted this month. A valid from counts again for the given
    // period, and an invalid to is reported by the charts rather than here.
    if (from.isValid()) window.setPeriod(from, to);
    window.exec();
}

QString TFrmVisitStats::moduleMissingText(const QString& reason)
{
    return QStringLiteral("방문 통계의 그래프를 그리는 부분을 불러오지 못했습니다. 프로그램을 다시 설치하세요.\r(%1)")
        .arg(reason);
}

void TFrmVisitStats::setPeriod(const QDate& from, const QDate& to)
{
    edtFrom->setDate(from);
    edtTo->setDate(to);
    btnFindClick();
}

int TFrmVisitStats::currentChart() const
{
    return tabCharts->currentIndex();
}

void TFrmVisitStats::setCurrentChart(int chart)
{
    tabCharts->setCurrentIndex(chart);
}

QString TFrmVisitStats::message() const
{
    return dspMessage->text();
}

void TFrmVisitStats::btnFindClick()
{
    const QDate from = edtFrom->date();
    const QDate to = edtTo->date();
    // Kept for showChart, which lays out the day and month spans from the first day.
    m_from = from;
    QString firstProblem;
    for (int c = 0; c < VisitStatistics::ChartCount; ++c) {
        QString error;
        // Every chart is counted even after one fails. Only the first error reaches the message
        // line, while each chart shows its own error in its title. A failed compute leaves its
        // series empty.
        if (!m_statistics.compute(VisitStatistics::Chart(c), from, to, &m_series[c], &error) && firstProblem.isEmpty())
            firstProblem = error;
        showChart(c, error);
    }
    // On success the line gives the period and the total of the per-day series, formatted with the
    // default locale.
    dspMessage->setText(firstProblem.isEmpty() ? QStringLiteral("%1 ~ %2  방문 %3")
                                                     .arg(DateText::fromDate(from), DateText::fromDate(to),
                                                          QLocale().toString(m_series[VisitStatistics::PerDay].total()))
                                               : firstProblem);
}

BarChart TFrmVisitStats::barChart(VisitStatistics::Chart chart, const VisitStatistics::Series& s, const QDate& from,
                                  const QString& problem)
{
    BarChart out;
    out.title = VisitStatistics::title(chart);
    out.seriesName = out.title;
    // An empty period, a refused one or no visits at all: an empty chart that says so.
    if (!problem.isEmpty())
        out.title += QStringLiteral(" - ") + problem;
    else if (s.total() == 0)
        out.title += QStringLiteral(" - ") + VisitStatistics::noData();
    // A series left empty by a refused period gets only its title: no bars, spans or axis.
    if (s.labels.isEmpty()) return out;
    qint64 top = 0;
    for (qint64 v : s.values) {
        out.values << double(v);
        // top is the tallest bar; the axis step and the axis top are both derived from it.
        top = qMax(top, v);
    }
    if (chart == VisitStatistics::PerDay || VisitStatistics::isMonthly(chart)) {
        // A long period names weeks, months or quarters under the bars.
        const int count = int(s.values.size());
        // Day spans count from the first day and month spans from its month; count is the number
        // of bars.
        const QList<ChartScale::Span> spans =
            chart == VisitStatistics::PerDay ? ChartScale::daySpans(from, count) : ChartScale::monthSpans(from, count);
        for (const ChartScale::Span& span : spans)
            out.spans << BarChart::Span{span.label, span.last};
    } else {
        out.categories = s.labels;
        // Other charts name each bar with its label; only the hourly chart gets an axis title.
        if (chart == VisitStatistics::PerHour) out.categoryTitle = QStringLiteral("시");
    }
    // Round steps (1, 2 or 5 times a power of ten) with thousands separators.
    out.axisStep = double(ChartScale::step(top));
    out.axisTop = double(ChartScale::axisTop(top));
    out.locale = QLocale();
    return out;
}

void TFrmVisitStats::showChart(int chart, const QString& problem)
{
    // Without the module there is no view and nothing is drawn, though the series is still kept.
    if (m_views[chart]) m_views[chart]->draw(barChart(VisitStatistics::Chart(chart), m_series[chart], m_from, problem));
}

QImage TFrmVisitStats::chartImage(int chart) const
{
    BarChartView* view = m_views[chart];
    if (!view) return QImage();
    // The size on screen when the window shows; a hidden window (a test) draws at a fixed size.
    const QSize size = view->widget()->isVisible() ? view->widget()->size() : QSize(900, 540);
    return view->image(size);
}

void TFrmVisitStats::btnSaveClick()
{
    if (!m_missing.isEmpty()) {
        Dialogs::error(this, moduleMissingText(m_missing));
        return;
    }
    const int chart = currentChart();
    // The title without spaces, then both dates as yyyyMMdd, giving title_yyyyMMdd_yyyyMMdd.png.
    const QString suggested = QStringLiteral("%1_%2_%3.png")
                                  .arg(VisitStatistics::title(VisitStatistics::Chart(chart)).remove(QLatin1Char(' ')),
                                       edtFrom->date().toString(QStringLiteral("yyyyMMdd")),
                                       edtTo->date().toString(QStringLiteral("yyyyMMdd")));
    QString file =
        Dialogs::saveFileName(this, QStringLiteral("그림 저장"), suggested, QStringLiteral("PNG 그림 (*.png)"));
    // An empty name ends the save without a message.
    if (file.isEmpty()) return;
    // Case-insensitive, so a name already ending in .PNG is kept as it is.
    if (!file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) file += QStringLiteral(".png");
    if (!chartImage(chart).save(file, "PNG"))
        Dialogs::error(this, QStringLiteral("그림을 저장하지 못했습니다.\r") + file);
}

void TFrmVisitStats::printChart(int chart, QPrinter* printer) const
{
    const QImage image = chartImage(chart);
    QPainter p(printer);
    const QRect page = p.viewport();
    // Scaled to the page keeping its proportions and placed at the top-left, so a wide chart fills
    // the width and leaves space below.
    const QSize fitted = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(page.topLeft(), fitted), image);
}

void TFrmVisitStats::btnPrintClick()
{
    if (!m_missing.isEmpty()) {
        Dialogs::error(this, moduleMissingText(m_missing));
        return;
    }
    // The chart in front at the click; the lambda holds this index, so each repaint of the preview
    // draws the same chart.
    const int chart = currentChart();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("출력"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, chart](QPrinter* p) { printChart(chart, p); });
    PreviewWindow::prepare(&preview);
    preview.exec();
}
