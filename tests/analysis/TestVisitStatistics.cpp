#include "AnalysisFixture.h"
#include "FixedClock.h"
#include "ScriptedDialogs.h"
#include "TFrmVisitStats.h"
#include "VisitStatistics.h"

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Values = QList<int>;

// A known week, Monday 1 to Sunday 7 January 2024, with a visit on each side of it, and members
// registered around it.
void knownWeek(AnalysisFixture& data)
{
    StoreFixture& s = data.store;
    s.addVisit("00001", "2023-12-31", "09:00:00");
    s.addVisit("00001", "2024-01-01", "09:10:00", "10:00:00");
    s.addVisit("00002", "2024-01-01", "09:50:00");
    s.addVisit("00003", "2024-01-01", "18:00:00", "19:00:00");
    s.addVisit("00001", "2024-01-03", "09:30:00");
    s.addVisit("00002", "2024-01-03", "", "20:15:00"); // exit-only: counts at its exit
    s.addVisit("00001", "2024-01-07", "10:00:00");
    s.addVisit("00001", "2024-01-08", "11:00:00");
    for (const auto& [gono, first] : QList<QPair<QString, QString>>{
             {"00001", "2023-12-20"}, {"00002", "2024-01-02"}, {"00003", "2024-01-05"}, {"00004", "2024-02-01"}})
        data.addMember({{"Gono", gono}, {"FirstDate", first}});
}

Values hours(std::initializer_list<QPair<int, int>> counts)
{
    Values v(24, 0);
    for (const auto& [h, n] : counts)
        v[h] = n;
    return v;
}

} // namespace

class TestVisitStatistics : public QObject
{
    Q_OBJECT
private slots:
    void seriesOfAKnownWeek_data();
    void seriesOfAKnownWeek();
    void badPeriodsGiveAnEmptySeriesAndAWord_data();
    void badPeriodsGiveAnEmptySeriesAndAWord();
    void windowShowsSavesAndPrints();
};

void TestVisitStatistics::seriesOfAKnownWeek_data()
{
    QTest::addColumn<int>("chart");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("labels"); // empty: not checked
    QTest::addColumn<Values>("values");
    const QDate mon(2024, 1, 1), sun(2024, 1, 7);
    QTest::newRow("per hour") << int(VisitStatistics::PerHour) << mon << sun << QStringList()
                              << hours({{9, 3}, {10, 1}, {18, 1}, {20, 1}});
    QTest::newRow("per weekday") << int(VisitStatistics::PerWeekday) << mon << sun
                                 << QStringList{"일", "월", "화", "수", "목", "금", "토"}
                                 << Values{1, 3, 0, 2, 0, 0, 0};
    QTest::newRow("per day") << int(VisitStatistics::PerDay) << mon << sun
                             << QStringList{"01-01", "01-02", "01-03", "01-04", "01-05", "01-06", "01-07"}
                             << Values{3, 0, 2, 0, 0, 0, 1};
    QTest::newRow("one day") << int(VisitStatistics::PerDay) << sun << sun << QStringList{"01-07"} << Values{1};
    QTest::newRow("new members per month")
        << int(VisitStatistics::NewMembersPerMonth) << QDate(2023, 12, 15) << QDate(2024, 2, 10)
        << QStringList{"2023-12", "2024-01", "2024-02"} << Values{1, 2, 1};
    QTest::newRow("new members of the week")
        << int(VisitStatistics::NewMembersPerMonth) << mon << sun << QStringList{"2024-01"} << Values{2};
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
    QCOMPARE(data.scalar("SELECT COUNT(*) FROM InOut").toInt(), 8);
    VisitStatistics stats(&data.store.dm().database);
    VisitStatistics::Series s;
    QString error;
    QVERIFY2(stats.compute(VisitStatistics::Chart(chart), from, to, &s, &error), qPrintable(error));
    if (!labels.isEmpty()) QCOMPARE(s.labels, labels);
    QCOMPARE(s.labels.size(), s.values.size());
    QCOMPARE(s.values, values);
}

void TestVisitStatistics::badPeriodsGiveAnEmptySeriesAndAWord_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("visits");
    QTest::addColumn<QString>("problem"); // empty: counted, with nothing in it
    QTest::newRow("end before start") << QDate(2024, 1, 7) << QDate(2024, 1, 1) << true
                                      << QStringLiteral("기간의 끝이 시작보다 앞섭니다.");
    QTest::newRow("no date") << QDate() << QDate(2024, 1, 1) << true << QStringLiteral("기간이 올바르지 않습니다.");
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
    const QString word = problem.isEmpty() ? VisitStatistics::noData() : problem;
    for (const char* name : {"chtHour", "chtWeekday", "chtDay", "chtNewMembers"}) {
        auto* view = window.findChild<QChartView*>(name);
        QVERIFY(view);
        QVERIFY2(view->chart()->title().contains(word), qPrintable(view->chart()->title()));
    }
    if (!problem.isEmpty()) QCOMPARE(window.message(), problem);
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
    QVERIFY2(window.message().contains("방문 6"), qPrintable(window.message()));

    QTemporaryDir dir;
    window.setCurrentChart(VisitStatistics::PerHour);
    dialogs.answerFileName(dir.filePath("hours"));
    window.findChild<QPushButton*>("btnSave")->click();
    QImage saved(dir.filePath("hours.png"));
    QVERIFY(!saved.isNull());
    // Not a blank page: the bars are drawn in a colour.
    int coloured = 0;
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
    window.printChart(VisitStatistics::PerHour, &printer);
    QVERIFY(QFile(dir.filePath("hours.pdf")).size() > 1000);
}

QTEST_MAIN(TestVisitStatistics)
#include "TestVisitStatistics.moc"
