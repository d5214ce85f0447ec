#include "TFrmVisitStats.h"

#include "ChartScale.h"
#include "Clock.h"
#include "DateText.h"
#include "Dialogs.h"
#include "PreviewWindow.h"
#include "Skin.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {
const char* const kViewNames[] = {"chtHour", "chtWeekday", "chtDay", "chtNewMembers", "chtPassesSold", "chtTakings"};
}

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
    for (int c = 0; c < VisitStatistics::ChartCount; ++c) {
        m_views[c] = new QChartView(new QChart, tabCharts);
        m_views[c]->setObjectName(QLatin1String(kViewNames[c]));
        m_views[c]->setRenderHint(QPainter::Antialiasing);
        tabCharts->addTab(m_views[c], VisitStatistics::title(VisitStatistics::Chart(c)));
    }
    // A business that does not use passes sees only the visit charts.
    const bool passes = m_statistics.passesInUse();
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
    setPeriod(QDate(today.year(), today.month(), 1), today);
}

void TFrmVisitStats::execute(QWidget* parent, Database* db)
{
    TFrmVisitStats window(db, parent);
    window.exec();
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
    m_from = from;
    QString firstProblem;
    for (int c = 0; c < VisitStatistics::ChartCount; ++c) {
        QString error;
        if (!m_statistics.compute(VisitStatistics::Chart(c), from, to, &m_series[c], &error) && firstProblem.isEmpty())
            firstProblem = error;
        showChart(c, error);
    }
    dspMessage->setText(firstProblem.isEmpty() ? QStringLiteral("%1 ~ %2  방문 %3")
                                                     .arg(DateText::fromDate(from), DateText::fromDate(to),
                                                          QLocale().toString(m_series[VisitStatistics::PerDay].total()))
                                               : firstProblem);
}

void TFrmVisitStats::showChart(int chart, const QString& problem)
{
    const VisitStatistics::Series& s = m_series[chart];
    auto* c = new QChart;
    c->legend()->hide();
    QString title = VisitStatistics::title(VisitStatistics::Chart(chart));
    // An empty period, a refused one or no visits at all: an empty chart that says so.
    if (!problem.isEmpty())
        title += QStringLiteral(" - ") + problem;
    else if (s.total() == 0)
        title += QStringLiteral(" - ") + VisitStatistics::noData();
    c->setTitle(title);
    if (!s.labels.isEmpty()) {
        auto* set = new QBarSet(VisitStatistics::title(VisitStatistics::Chart(chart)));
        qint64 top = 0;
        for (qint64 v : s.values) {
            *set << double(v);
            top = qMax(top, v);
        }
        auto* series = new QBarSeries;
        series->append(set);
        series->setBarWidth(0.8);
        c->addSeries(series);
        if (chart == VisitStatistics::PerDay || VisitStatistics::isMonthly(VisitStatistics::Chart(chart))) {
            // Bars stand at 0, 1, 2...; a long period names weeks, months or quarters under them,
            // upright so that each is read whole.
            const int count = int(s.values.size());
            auto* x = new QCategoryAxis;
            x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
            x->setGridLineVisible(false);
            x->setRange(-0.5, count - 0.5);
            x->setStartValue(-0.5);
            const QList<ChartScale::Span> spans = chart == VisitStatistics::PerDay
                                                      ? ChartScale::daySpans(m_from, count)
                                                      : ChartScale::monthSpans(m_from, count);
            for (const ChartScale::Span& span : spans)
                x->append(span.label, span.last + 0.5);
            x->setLabelsAngle(-90);
            c->addAxis(x, Qt::AlignBottom);
            series->attachAxis(x);
        } else {
            auto* x = new QBarCategoryAxis;
            x->append(s.labels);
            if (chart == VisitStatistics::PerHour) x->setTitleText(QStringLiteral("시"));
            c->addAxis(x, Qt::AlignBottom);
            series->attachAxis(x);
        }
        auto* y = new QValueAxis;
        // Round steps (1, 2 or 5 times a power of ten) with thousands separators.
        y->setTickType(QValueAxis::TicksDynamic);
        y->setTickAnchor(0);
        y->setTickInterval(double(ChartScale::step(top)));
        y->setRange(0, double(ChartScale::axisTop(top)));
        // "%.0f" is the integer form the chart localizes (it leaves "%d" blank).
        y->setLabelFormat(QStringLiteral("%.0f"));
        c->setLocale(QLocale());
        c->setLocalizeNumbers(true);
        c->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
    }
    QChart* old = m_views[chart]->chart();
    m_views[chart]->setChart(c);
    delete old;
}

QImage TFrmVisitStats::chartImage(int chart) const
{
    QChartView* view = m_views[chart];
    QChart* c = view->chart();
    // The size on screen when the window shows; a hidden window (a test) draws at a fixed size.
    const QSize size = view->isVisible() ? view->size() : QSize(900, 540);
    const QRectF shown = c->geometry();
    c->setGeometry(QRectF(QPointF(0, 0), size));
    if (c->layout()) c->layout()->activate();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        c->scene()->render(&p, QRectF(QPointF(0, 0), size), c->geometry());
    }
    c->setGeometry(shown);
    return image;
}

void TFrmVisitStats::btnSaveClick()
{
    const int chart = currentChart();
    const QString suggested = QStringLiteral("%1_%2_%3.png")
                                  .arg(VisitStatistics::title(VisitStatistics::Chart(chart)).remove(QLatin1Char(' ')),
                                       edtFrom->date().toString(QStringLiteral("yyyyMMdd")),
                                       edtTo->date().toString(QStringLiteral("yyyyMMdd")));
    QString file =
        Dialogs::saveFileName(this, QStringLiteral("그림 저장"), suggested, QStringLiteral("PNG 그림 (*.png)"));
    if (file.isEmpty()) return;
    if (!file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) file += QStringLiteral(".png");
    if (!chartImage(chart).save(file, "PNG"))
        Dialogs::error(this, QStringLiteral("그림을 저장하지 못했습니다.\r") + file);
}

void TFrmVisitStats::printChart(int chart, QPrinter* printer) const
{
    const QImage image = chartImage(chart);
    QPainter p(printer);
    const QRect page = p.viewport();
    const QSize fitted = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(page.topLeft(), fitted), image);
}

void TFrmVisitStats::btnPrintClick()
{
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
