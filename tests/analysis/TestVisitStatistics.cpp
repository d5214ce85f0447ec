/*
 * Tests the visit statistics at three levels: the series that VisitStatistics computes from a
 * seeded database, the ChartScale helpers that pick axis steps and group days or months under
 * labels, and the TFrmVisitStats window that draws, saves and prints the charts. Each test builds
 * a fresh AnalysisFixture and seeds it through the helpers in the anonymous namespace. Where the
 * window is involved, FixedClock pins "now" so the window's opening period is predictable.
 * ScriptedDialogs answers file dialogs and ModalWatch inspects modal dialogs, so no test waits on
 * a user. Each data-driven test pairs a _data slot that fills rows with a slot that fetches them.
 */
#include "AnalysisFixture.h"
#include "ChartScale.h"
#include "Database.h"
#include "DateText.h"
#include "FixedClock.h"
#include "ScriptedDialogs.h"
#include "TFrmVisitStats.h"
#include "VisitStatistics.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QValueAxis>

namespace {

using Values = QList<qint64>;

// A known week, Monday 1 to Sunday 7 January 2024, with a visit on each side of it, and members
// registered around it.
void knownWeek(AnalysisFixture& data)
{
    StoreFixture& s = data.store;
    s.addVisit("00001", "2023-12-31", "09:00:00");
    // Visits with both an entry and an exit count at the entry hour only: if the 10:00 exit here
    // counted, hour 10 in the per-hour row would be 2, and the 19:00 exit below would add an hour
    // 19.
    s.addVisit("00001", "2024-01-01", "09:10:00", "10:00:00");
    s.addVisit("00002", "2024-01-01", "09:50:00");
    s.addVisit("00003", "2024-01-01", "18:00:00", "19:00:00");
    s.addVisit("00001", "2024-01-03", "09:30:00");
    s.addVisit("00002", "2024-01-03", "", "20:15:00"); // exit-only: counts at its exit
    s.addVisit("00001", "2024-01-07", "10:00:00");
    s.addVisit("00001", "2024-01-08", "11:00:00");
    // Member 00004 joins outside the week but inside the longer 2023-12-15..2024-02-10 period, so
    // only the per-month rows see them.
    for (const auto& [gono, first] : QList<QPair<QString, QString>>{
             {"00001", "2023-12-20"}, {"00002", "2024-01-02"}, {"00003", "2024-01-05"}, {"00004", "2024-02-01"}})
        data.addMember({{"Gono", gono}, {"FirstDate", first}});
}

// Passes sold around the turn of 2023/2024, one on each side of the period 2023-12-15..2024-02-10.
void passSales(AnalysisFixture& data)
{
    // The huge January amount makes the takings total show any per-sale truncation: January must
    // sum to 80000 + 100000000 = 100080000.
    const QList<QPair<QString, qint64>> sales{{"2023-12-14", 99000},
                                              {"2023-12-15", 50000},
                                              {"2024-01-02", 80000},
                                              {"2024-01-31", 100000000},
                                              {"2024-02-11", 99000}};
    for (const auto& [day, amount] : sales)
        data.addPass("00001", "1개월", day, "", 0, 0, amount, day, "김직원");
}

// Builds the expected per-hour series: 24 slots, all zero except the given hour/count pairs; a
// later pair for the same hour overwrites an earlier one.
Values hours(std::initializer_list<QPair<int, int>> counts)
{
    Values v(24, 0);
    for (const auto& [h, n] : counts)
        v[h] = n;
    return v;
}

// Chart view object names in the order of the VisitStatistics chart values, so kCharts[c] is the
// view for chart c.
const char* const kCharts[] = {"chtHour", "chtWeekday", "chtDay", "chtNewMembers", "chtPassesSold", "chtTakings"};

// The texts the chart draws (titles and axis labels), as a user reads them.
QStringList drawnTexts(QChart* chart)
{
    QStringList out;
    // Walks every item of the chart's scene, so any visible text item in that scene is collected,
    // not only titles and axis labels.
    for (QGraphicsItem* item : chart->scene()->items())
        if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            out << text->toPlainText();
    return out;
}

} // namespace

// Each data-driven slot pairs with a _data slot of the same stem that QTest runs first to supply
// its rows.
class TestVisitStatistics : public QObject
{
    Q_OBJECT
private slots:
    void seriesOfAKnownWeek_data();
    void seriesOfAKnownWeek();
    void badPeriodsGiveAnEmptySeriesAndAWord_data();
    void badPeriodsGiveAnEmptySeriesAndAWord();
    void windowShowsSavesAndPrints();
    void passChartsShowOnlyWherePassesAreUsed();
    void roundCountSteps_data();
    void roundCountSteps();
    void dayLabelsByDayWeekOrMonth_data();
    void dayLabelsByDayWeekOrMonth();
    void monthLabelsByMonthOrQuarter();
    void longPeriodChartsReadWhole_data();
    void longPeriodChartsReadWhole();
    void printPreviewShowsEveryButton();
};

// Rows name a chart, a period, the expected labels and the expected values, all checked against
// the data seeded by knownWeek and passSales.
void TestVisitStatistics::seriesOfAKnownWeek_data()
{
    QTest::addColumn<int>("chart");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("labels"); // empty: not checked
    QTest::addColumn<Values>("values");
    const QDate mon(2024, 1, 1), sun(2024, 1, 7);
    // From the seeded week: 09:10, 09:50 and 09:30 give hour 9 three visits; the 10:00 entry on
    // the 7th gives hour 10; the exit-only visit counts at 20. The 31st and the 8th fall outside.
    QTest::newRow("per hour") << int(VisitStatistics::PerHour) << mon << sun << QStringList()
                              << hours({{9, 3}, {10, 1}, {18, 1}, {20, 1}});
    // The labels start on Sunday: the 7th (a Sunday) gives 1, Monday the 1st gives 3 and Wednesday
    // the 3rd gives 2.
    QTest::newRow("per weekday") << int(VisitStatistics::PerWeekday) << mon << sun
                                 << QStringList{"일", "월", "화", "수", "목", "금", "토"}
                                 << Values{1, 3, 0, 2, 0, 0, 0};
    QTest::newRow("per day") << int(VisitStatistics::PerDay) << mon << sun
                             << QStringList{"01-01", "01-02", "01-03", "01-04", "01-05", "01-06", "01-07"}
                             << Values{3, 0, 2, 0, 0, 0, 1};
    QTest::newRow("one day") << int(VisitStatistics::PerDay) << sun << sun << QStringList{"01-07"} << Values{1};
    // First dates 2023-12-20, 2024-01-02 and 2024-01-05, and 2024-02-01 give 1, 2 and 1; the
    // partial months at both ends still get their own label.
    QTest::newRow("new members per month")
        << int(VisitStatistics::NewMembersPerMonth) << QDate(2023, 12, 15) << QDate(2024, 2, 10)
        << QStringList{"2023-12", "2024-01", "2024-02"} << Values{1, 2, 1};
    QTest::newRow("new members of the week")
        << int(VisitStatistics::NewMembersPerMonth) << mon << sun << QStringList{"2024-01"} << Values{2};
    // Sale dates at both ends count; a month without sales is there with 0.
    QTest::newRow("passes sold per month")
        << int(VisitStatistics::PassesSoldPerMonth) << QDate(2023, 12, 15) << QDate(2024, 2, 10)
        << QStringList{"2023-12", "2024-01", "2024-02"} << Values{1, 2, 0};
    QTest::newRow("takings per month") << int(VisitStatistics::TakingsPerMonth) << QDate(2023, 12, 15)
                                       << QDate(2024, 2, 10) << QStringList{"2023-12", "2024-01", "2024-02"}
                                       << Values{50000, 100080000, 0};
}

void TestVisitStatistics::seriesOfAKnownWeek()
{
    QFETCH(int, chart);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, labels);
    QFETCH(Values, values);
    AnalysisFixture data;
    knownWeek(data);
    passSales(data);
    // Guards the seed itself: knownWeek adds eight visits, including the two just outside the
    // week.
    QCOMPARE(data.scalar("SELECT COUNT(*) FROM InOut").toInt(), 8);
    VisitStatistics stats(&data.store.dm().database);
    VisitStatistics::Series s;
    QString error;
    QVERIFY2(stats.compute(VisitStatistics::Chart(chart), from, to, &s, &error), qPrintable(error));
    if (!labels.isEmpty()) QCOMPARE(s.labels, labels);
    // Every series keeps one value per label, even when the row leaves the labels unchecked.
    QCOMPARE(s.labels.size(), s.values.size());
    QCOMPARE(s.values, values);
}

// Each row gives a period and says whether to seed visits; the expected error text is empty for
// periods that are valid but hold no data.
void TestVisitStatistics::badPeriodsGiveAnEmptySeriesAndAWord_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("visits");
    QTest::addColumn<QString>("problem"); // empty: counted, with nothing in it
    QTest::newRow("end before start") << QDate(2024, 1, 7) << QDate(2024, 1, 1) << true
                                      << QStringLiteral("기간의 끝이 시작보다 앞섭니다.");
    QTest::newRow("no date") << QDate() << QDate(2024, 1, 1) << true << QStringLiteral("기간이 올바르지 않습니다.");
    // A 24-year span is used so the period is far beyond any allowed length.
    QTest::newRow("too long") << QDate(2000, 1, 1) << QDate(2024, 1, 1) << true
                              << QStringLiteral("기간은 3년까지 볼 수 있습니다.");
    QTest::newRow("a period without visits") << QDate(2025, 5, 1) << QDate(2025, 5, 31) << true << QString();
    QTest::newRow("a folder without visits") << QDate(2024, 1, 1) << QDate(2024, 1, 7) << false << QString();
}

void TestVisitStatistics::badPeriodsGiveAnEmptySeriesAndAWord()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, visits);
    QFETCH(QString, problem);
    AnalysisFixture data;
    if (visits) knownWeek(data);
    QCOMPARE(data.scalar("SELECT COUNT(*) FROM InOut").toInt() > 0, visits);
    VisitStatistics stats(&data.store.dm().database);
    // Every chart must fail or succeed the same way for a given period; a failure leaves the
    // labels empty, and a success on an empty period still totals 0.
    for (int c = 0; c < VisitStatistics::ChartCount; ++c) {
        VisitStatistics::Series s;
        QString error;
        const bool ok = stats.compute(VisitStatistics::Chart(c), from, to, &s, &error);
        QCOMPARE(ok, problem.isEmpty());
        QCOMPARE(error, problem);
        QCOMPARE(s.total(), 0);
        if (!ok) QVERIFY(s.labels.isEmpty());
    }

    // The window says the same in words and draws empty charts (its date boxes always hold a date).
    if (!from.isValid()) return;
    FixedClock clock(QDateTime(QDate(2024, 1, 8), QTime(12, 0)));
    TFrmVisitStats window(&data.store.dm().database);
    window.setPeriod(from, to);
    // With no error, the chart titles must carry the no-data wording instead.
    const QString word = problem.isEmpty() ? VisitStatistics::noData() : problem;
    // The two pass charts are left out; no passes are seeded here, and
    // passChartsShowOnlyWherePassesAreUsed shows their tabs stay hidden then.
    for (const char* name : {"chtHour", "chtWeekday", "chtDay", "chtNewMembers"}) {
        auto* view = window.findChild<QChartView*>(name);
        QVERIFY(view);
        QVERIFY2(view->chart()->title().contains(word), qPrintable(view->chart()->title()));
    }
    if (!problem.isEmpty()) QCOMPARE(window.message(), problem);
}

void TestVisitStatistics::passChartsShowOnlyWherePassesAreUsed()
{
    AnalysisFixture data;
    knownWeek(data);
    // Tab indexes match the VisitStatistics chart values, so a chart value doubles as its tab
    // index.
    FixedClock clock(QDateTime(QDate(2024, 2, 10), QTime(12, 0)));
    {
        TFrmVisitStats window(&data.store.dm().database);
        auto* tabs = window.findChild<QTabWidget*>("tabCharts");
        QVERIFY(tabs->isTabVisible(VisitStatistics::PerDay));
        QVERIFY(!tabs->isTabVisible(VisitStatistics::PassesSoldPerMonth));
        QVERIFY(!tabs->isTabVisible(VisitStatistics::TakingsPerMonth));
    }
    // Adding the pass sales must make the pass chart tabs appear in a window built afterwards.
    passSales(data);
    TFrmVisitStats window(&data.store.dm().database);
    auto* tabs = window.findChild<QTabWidget*>("tabCharts");
    QVERIFY(tabs->isTabVisible(VisitStatistics::PassesSoldPerMonth));
    QVERIFY(tabs->isTabVisible(VisitStatistics::TakingsPerMonth));
    window.setPeriod(QDate(2023, 12, 15), QDate(2024, 2, 10));
    // The window's series match the direct computation in seriesOfAKnownWeek for the same period.
    QCOMPARE(window.series(VisitStatistics::TakingsPerMonth).values, Values({50000, 100080000, 0}));
    auto* view = window.findChild<QChartView*>("chtTakings");
    QVERIFY(view);
    QCOMPARE(view->chart()->title(), QStringLiteral("월별 이용권 매출"));
    QVERIFY(!window.findChild<QChartView*>("chtPassesSold")->chart()->title().contains(VisitStatistics::noData()));
}

void TestVisitStatistics::windowShowsSavesAndPrints()
{
    AnalysisFixture data;
    knownWeek(data);
    ScriptedDialogs dialogs;
    FixedClock clock(QDateTime(QDate(2024, 1, 8), QTime(12, 0)));
    TFrmVisitStats window(&data.store.dm().database);
    // It opens on this month so far.
    QCOMPARE(window.series(VisitStatistics::PerDay).labels.size(), 8);
    QCOMPARE(window.series(VisitStatistics::PerDay).total(), 7);
    window.setPeriod(QDate(2024, 1, 1), QDate(2024, 1, 7));
    QCOMPARE(window.series(VisitStatistics::PerWeekday).values, Values({1, 3, 0, 2, 0, 0, 0}));
    // Six visits fall in the week; the message must show that count.
    QVERIFY2(window.message().contains("방문 6"), qPrintable(window.message()));

    QTemporaryDir dir;
    window.setCurrentChart(VisitStatistics::PerHour);
    // The answered name has no extension, and the saved file is expected as hours.png.
    dialogs.answerFileName(dir.filePath("hours"));
    window.findChild<QPushButton*>("btnSave")->click();
    QImage saved(dir.filePath("hours.png"));
    QVERIFY(!saved.isNull());
    // Not a blank page: the bars are drawn in a colour.
    int coloured = 0;
    // Samples every fourth pixel in both directions and counts strongly saturated ones; a plain
    // white or grey image would score near zero.
    for (int y = 0; y < saved.height(); y += 4)
        for (int x = 0; x < saved.width(); x += 4) {
            const QColor c = saved.pixelColor(x, y);
            if (c.saturation() > 80) ++coloured;
        }
    QVERIFY2(coloured > 50, qPrintable(QString::number(coloured)));
    // Cancelled: nothing is written and nothing said.
    dialogs.answerFileName(QString());
    window.findChild<QPushButton*>("btnSave")->click();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    QVERIFY(dialogs.messages().isEmpty());

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("hours.pdf"));
    // Printing to a PDF printer writes a real file; more than 1000 bytes means a page was drawn,
    // not an empty document.
    window.printChart(VisitStatistics::PerHour, &printer);
    QVERIFY(QFile(dir.filePath("hours.pdf")).size() > 1000);
}

// Each row gives a largest value, the expected tick step and the expected axis maximum.
void TestVisitStatistics::roundCountSteps_data()
{
    QTest::addColumn<qint64>("top");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<qint64>("axisTop");
    // With nothing to show the axis still spans one step, so it never collapses to zero height.
    QTest::newRow("nothing") << qint64(0) << qint64(1) << qint64(1);
    QTest::newRow("five") << qint64(5) << qint64(1) << qint64(6);
    QTest::newRow("six") << qint64(6) << qint64(2) << qint64(8);
    // A value already on a step still gets headroom: 10 with step 2 tops out at 12, not 10.
    QTest::newRow("on a step") << qint64(10) << qint64(2) << qint64(12);
    QTest::newRow("eleven") << qint64(11) << qint64(5) << qint64(15);
    QTest::newRow("twenty-six") << qint64(26) << qint64(10) << qint64(30);
    // 1545 takes steps of 500 and rounds up to 2000, four ticks.
    QTest::newRow("a busy day") << qint64(1545) << qint64(500) << qint64(2000);
    QTest::newRow("a busy hour of a year") << qint64(152905) << qint64(50000) << qint64(200000);
    QTest::newRow("a million") << qint64(1000000) << qint64(200000) << qint64(1200000);
}

void TestVisitStatistics::roundCountSteps()
{
    QFETCH(qint64, top);
    QFETCH(qint64, step);
    QFETCH(qint64, axisTop);
    QCOMPARE(ChartScale::step(top), step);
    QCOMPARE(ChartScale::axisTop(top), axisTop);
    // Keeps the tick count at seven or fewer for every row, e.g. 1200000 / 200000 = 6.
    QVERIFY(axisTop / step <= 7); // a handful of ticks
}

void TestVisitStatistics::dayLabelsByDayWeekOrMonth_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("days");
    // Each expected span reads "label first-last", with first and last as day offsets from the
    // start.
    QTest::addColumn<QStringList>("spans"); // the first few: label first-last
    QTest::addColumn<int>("count");
    // Up to a month, every day has its own span labelled MM-dd.
    QTest::newRow("a week, every day") << QDate(2024, 1, 1) << 7 << QStringList{"01-01 0-0", "01-02 1-1"} << 7;
    QTest::newRow("a month, every day") << QDate(2024, 1, 1) << 31 << QStringList{"01-01 0-0"} << 31;
    // 2024-01-03 is a Wednesday: the first week runs to Sunday.
    QTest::newRow("forty days, weeks") << QDate(2024, 1, 3) << 40
                                       << QStringList{"01-03 0-4", "01-08 5-11", "01-15 12-18"} << 6;
    // 183 days from a Monday are 26 full weeks and one day, so 27 spans.
    QTest::newRow("half a year, weeks") << QDate(2024, 1, 1) << 183 << QStringList{"01-01 0-6"} << 27;
    // Around a year the spans become months: January from the 15th is 17 days (0-16), then
    // February 2024's 29 days (17-45).
    QTest::newRow("a year from mid-month, months")
        << QDate(2024, 1, 15) << 366 << QStringList{"2024-01 0-16", "2024-02 17-45", "2024-03 46-76"} << 13;
    QTest::newRow("a year and a half, months") << QDate(2022, 1, 1) << 549 << QStringList{"2022-01 0-30"} << 19;
    // Three years switch to quarters; the partial first quarter is labelled by its starting month,
    // 2022-02, and covers February 15 to March 31, 45 days.
    QTest::newRow("three years from mid-quarter, quarters")
        << QDate(2022, 2, 15) << 1096 << QStringList{"2022-02 0-44", "2022-04 45-135", "2022-07 136-227"} << 13;
}

void TestVisitStatistics::dayLabelsByDayWeekOrMonth()
{

    QFETCH(QDate, from);
    QFETCH(int, days);
    QFETCH(QStringList, spans);
    QFETCH(int, count);
    const QList<ChartScale::Span> made = ChartScale::daySpans(from, days);
    QCOMPARE(made.size(), count);
    for (int i = 0; i < spans.size(); ++i)
        QCOMPARE(QStringLiteral("%1 %2-%3").arg(made[i].label).arg(made[i].first).arg(made[i].last), spans[i]);
    // Every day under exactly one label, in order.
    QCOMPARE(made.first().first, 0);
    QCOMPARE(made.last().last, days - 1);
    for (int i = 1; i < made.size(); ++i)
        QCOMPARE(made[i].first, made[i - 1].last + 1);
}

void TestVisitStatistics::monthLabelsByMonthOrQuarter()
{
    // The month chart: each month up to a year and a half, then quarters.
    QCOMPARE(ChartScale::monthSpans(QDate(2024, 1, 20), 18).size(), 18);
    // 35 months from 2022-02 run to 2024-12: a two-month first quarter (offsets 0-1), then 11 full
    // quarters, the last starting at 2024-10 and ending at offset 34.
    const QList<ChartScale::Span> quarters = ChartScale::monthSpans(QDate(2022, 2, 15), 35);
    QCOMPARE(quarters.size(), 12);
    QCOMPARE(quarters[0].label, "2022-02");
    QCOMPARE(quarters[0].last, 1);
    QCOMPARE(quarters[1].label, "2022-04");
    QCOMPARE(quarters.last().label, "2024-10");
    QCOMPARE(quarters.last().last, 34);
}

// Over a long period the day chart names weeks or months, every label drawn whole; the count axis
// steps by round numbers and counts with thousands separators, as the line above the charts does.
void TestVisitStatistics::longPeriodChartsReadWhole_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("labels"); // some of the day chart's labels that must be drawn
    QTest::newRow("a month") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QStringList{"03-01", "03-05", "03-31"};
    QTest::newRow("three months") << QDate(2024, 2, 1) << QDate(2024, 4, 30) << QStringList{"02-01", "03-04", "04-29"};
    QTest::newRow("a year") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << QStringList{"2024-01", "2024-03", "2024-12"};
    QTest::newRow("three years") << QDate(2022, 1, 1) << QDate(2024, 12, 31)
                                 << QStringList{"2022-01", "2024-01", "2024-10"};
}

void TestVisitStatistics::longPeriodChartsReadWhole()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, labels);
    AnalysisFixture data;
    // The bulk inserts run inside one transaction, and both begin and commit must succeed.
    Database& db = data.store.dm().database;
    QVERIFY(db.begin());
    // 1234 visits on 2024-03-05, spread over 50 member numbers (00000..00049), make that day the
    // busiest in each of the four periods.
    for (int i = 0; i < 1234; ++i)
        data.store.addVisit(QStringLiteral("%1").arg(i % 50, 5, 10, QChar('0')), "2024-03-05", "10:15:00", "");
    // A visit every third day spreads data across the whole period, so every label has something
    // under it.
    for (QDate d = from; d <= to; d = d.addDays(3))
        data.store.addVisit("00001", DateText::fromDate(d), "18:00:00", "");
    QVERIFY(db.commit());
    for (QDate d = from; d <= to; d = d.addMonths(1)) {
        // One new member and one pass sale per month, each pass for 1250000, give the month charts
        // and the takings chart large values to label.
        data.addMember({{"Gono", DateText::fromDate(d)}, {"FirstDate", DateText::fromDate(d)}});
        data.addPass("00001", "1개월", DateText::fromDate(d), "", 0, 0, 1250000, DateText::fromDate(d), "김직원");
    }
    const int total = data.scalar(QStringLiteral("SELECT COUNT(*) FROM InOut WHERE GDate BETWEEN '%1' AND '%2'")
                                      .arg(DateText::fromDate(from), DateText::fromDate(to)))
                          .toInt();
    QVERIFY(total > 1234);

    FixedClock clock(QDateTime(QDate(2025, 1, 8), QTime(12, 0)));
    TFrmVisitStats window(&db);
    window.setPeriod(from, to);
    // The message must end with the whole period's visit count in Korean number format, which for
    // counts over 1234 includes a thousands separator.
    QVERIFY2(window.message().endsWith(QStringLiteral("방문 ") + QLocale(QLocale::Korean).toString(total)),
             qPrintable(window.message()));
    QVERIFY(window.message().contains(QLatin1Char(',')));

    // No chart cuts a label (the day chart's once became a column of dots), at the window's size.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int c = 0; c < VisitStatistics::ChartCount; ++c) {
        auto* chart = window.findChild<QChartView*>(kCharts[c]);
        QVERIFY(chart);
        // Each tab is made current and given time to lay out before its drawn texts are read; a
        // cut-off label would show a three-dot or U+2026 ellipsis.
        window.setCurrentChart(c);
        QTest::qWait(50);
        QVERIFY(chart->isVisible() && chart->width() > 700);
        for (const QString& text : drawnTexts(chart->chart()))
            QVERIFY2(!text.contains(QStringLiteral("...")) && !text.contains(QChar(0x2026)),
                     qPrintable(QString::fromLatin1(kCharts[c]) + ": " + text + " in " +
                                drawnTexts(chart->chart()).join('|')));
    }
    // The expected labels show the grouping per row: days for a month, Monday-started weeks for
    // three months, months for a year and quarters for three years.
    auto* view = window.findChild<QChartView*>("chtDay");
    window.setCurrentChart(VisitStatistics::PerDay);
    QTest::qWait(50);
    const QStringList drawn = drawnTexts(view->chart());
    for (const QString& label : labels)
        QVERIFY2(drawn.contains(label), qPrintable(label + " not in " + drawn.join(' ')));

    // 1,234 visits on the busiest day: ticks of 500 up to 1,500.
    const auto axes = view->chart()->axes(Qt::Vertical);
    QCOMPARE(axes.size(), 1);
    auto* y = qobject_cast<QValueAxis*>(axes.first());
    QVERIFY(y);
    QCOMPARE(y->tickInterval(), 500.0);
    QCOMPARE(y->max(), 1500.0);
    QVERIFY2(drawn.contains("1,000") && drawn.contains("1,500"), qPrintable(drawn.join(' ')));
}

// The preview opens over the whole screen with every tool button in view, print and page setup
// included, none behind the toolbar's extension handle.
void TestVisitStatistics::printPreviewShowsEveryButton()
{
    AnalysisFixture data;
    knownWeek(data);
    FixedClock clock(QDateTime(QDate(2024, 1, 8), QTime(12, 0)));
    TFrmVisitStats window(&data.store.dm().database);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QRect shown, screen;
    int buttons = 0;
    QStringList hidden;
    // ModalWatch runs this when the preview opens modally; it records the geometry and the toolbar
    // state, then rejects the dialog so the click below returns.
    ModalWatch<QPrintPreviewDialog> watch([&](QPrintPreviewDialog* preview) {
        QTest::qWait(50); // lets the maximized size and the toolbar's layout settle
        shown = preview->frameGeometry();
        screen = preview->screen()->availableGeometry();
        auto* bar = preview->findChild<QToolBar*>();
        if (bar) {
            for (QAction* a : bar->actions()) {
                if (a->isSeparator() || !a->isVisible()) continue;
                ++buttons;
                QWidget* w = bar->widgetForAction(a);
                // A button counts as hidden when it has no widget, the widget is not visible, or
                // it lies partly outside the toolbar, as it would behind the extension handle.
                if (!w || !w->isVisible() || !bar->rect().contains(w->geometry()))
                    hidden << a->objectName() + a->text();
            }
        }
        preview->reject();
    });
    window.findChild<QPushButton*>("btnPrint")->click();
    QVERIFY(watch.ran());
    // A maximized preview's frame must fill exactly the screen's available area.
    QCOMPARE(shown, screen);
    QVERIFY(buttons > 10);
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(", ")));
}

QTEST_MAIN(TestVisitStatistics)
#include "TestVisitStatistics.moc"
