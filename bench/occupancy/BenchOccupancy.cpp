// The inside count and the visit charts on the bench data folder (100,000 members, 5,000,000
// visits): the count right after a recorded check, as the main window refreshes it, and each
// chart over the year up to the folder's newest day. The visit index is made first (timed once)
// and the plan of every statement is printed, so a full table scan shows.
#include "BenchData.h"
#include "DataFolder.h"
#include "Occupancy.h"
#include "SchemaUpgrade.h"
#include "TDm.h"
#include "VisitRecorder.h"
#include "VisitStatistics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Opened once in main before any benchmark runs. Both benchmarks and printPlan reach the database
// through it, and main resets it after the runs.
std::unique_ptr<TDm> g_dm;
// Newest GDate in InOut. The charts cover the year ending on this day, so their span follows the
// data rather than today's date.
QDate g_lastDay;

// Prefixes the statement with EXPLAIN QUERY PLAN, binds the same named values, and prints column 3
// of each row, which holds SQLite's detail text such as a SCAN or SEARCH step. If the statement
// fails, the error is printed and the benchmarks still run.
void printPlan(const QString& what, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q;
    QString error;
    if (!g_dm->database.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params, &error, &q)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(error));
        return;
    }
    std::fprintf(stderr, "plan of %s:\n", qPrintable(what));
    while (q.next())
        std::fprintf(stderr, "  %s\n", qPrintable(q.value(3).toString()));
}

// Each iteration records one check with timing paused, then times only today's occupancy count.
// state.range(0) is the highest visit Num from before the run; it bounds the cleanup at the end.
void BM_InsideCountAfterCheck(benchmark::State& state)
{
    Occupancy occupancy(&g_dm->database);
    VisitRecorder recorder(g_dm.get());
    // A fixed seed, so every run checks the same sequence of members.
    QRandomGenerator r(17);
    QSqlQuery key;
    int inside = 0;
    bool entry = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Entries and exits of random members, durable, as the desk records them.
        QString error;
        // Finds the member's Num from a random Gono. bounded(100000) yields 0..99999, so the
        // numbers passed run from 1 to 100000. A missing member stops the run.
        if (!g_dm->database.exec(QStringLiteral("SELECT Num FROM Gomast WHERE Gono = :g"),
                                 {{QStringLiteral("g"), BenchData::gono(1 + r.bounded(100000))}}, &error, &key) ||
            !key.next())
            qFatal("no member: %s", qPrintable(error));
        const VisitRecorder::Outcome out = recorder.check(key.value(0), entry, true, QDateTime::currentDateTime());
        if (!out.recorded) qFatal("not recorded: %s", qPrintable(out.error + out.timeText));
        // The first check is an entry. After that, bounded(3) returns 0, 1 or 2, and only 0 gives
        // an exit, so about two checks in three are entries.
        entry = r.bounded(3) != 0;
        // Only the count is timed, as the main window refreshes it after a check.
        state.ResumeTiming();
        Occupancy::Counts counts;
        if (!occupancy.counts(QDate::currentDate(), &counts, &error)) qFatal("%s", qPrintable(error));
        inside = counts.inside;
        benchmark::DoNotOptimize(counts);
    }
    state.counters["inside_at_end"] = inside;
    // Deletes today's visits whose Num is above the pre-run maximum, which are the rows this
    // benchmark added. Rows of today that were already there stay.
    g_dm->database.exec(QStringLiteral("DELETE FROM InOut WHERE GDate = :d AND Num > :n"),
                        {{QStringLiteral("d"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
                         {QStringLiteral("n"), qlonglong(state.range(0))}});
}

void BM_ChartOfOneYear(benchmark::State& state)
{
    const auto chart = VisitStatistics::Chart(state.range(0));
    VisitStatistics stats(&g_dm->database);
    // Starts on the day after the same date a year earlier, so the span holds one year of days
    // with both ends included.
    const QDate from = g_lastDay.addYears(-1).addDays(1);
    VisitStatistics::Series s;
    for (auto _ : state) {
        QString error;
        if (!stats.compute(chart, from, g_lastDay, &s, &error)) qFatal("%s", qPrintable(error));
    }
    state.counters["counted"] = s.total();
    state.SetLabel(VisitStatistics::title(chart).toStdString());
}
// One instance per chart index from 0 to ChartCount - 1, each 5 iterations repeated 3 times, with
// only the aggregates reported.
BENCHMARK(BM_ChartOfOneYear)
    ->DenseRange(0, VisitStatistics::ChartCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString error;
    // An empty folder path from ensureOrSay ends the run with exit code 1.
    if (BenchData::ensureOrSay(BenchData::defaultFolder(), 100000, 5000000).isEmpty()) return 1;
    QElapsedTimer made;
    made.start();
    bool added = false;
    if (!SchemaUpgrade::addSpeedIndexes(DataFolder::path(), &added, &error)) qFatal("%s", qPrintable(error));
    std::fprintf(stderr, "visit index ready in %.1f s (only the first run makes it)\n", made.elapsed() / 1000.0);
    g_dm = std::make_unique<TDm>();
    if (!g_dm->open(DataFolder::path(), &error)) qFatal("%s", qPrintable(error));
    QSqlQuery q;
    // GDate is stored as yyyy-MM-dd text, so MAX gives the newest day. lastNum becomes the
    // argument of the inside-count benchmark.
    g_dm->database.exec(QStringLiteral("SELECT MAX(Num), MAX(GDate) FROM InOut"), {}, &error, &q);
    q.next();
    const qint64 lastNum = q.value(0).toLongLong();
    g_lastDay = QDate::fromString(q.value(1).toString(), QStringLiteral("yyyy-MM-dd"));
    const QVariantMap today{{QStringLiteral("today"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))}};
    // Uses the same date value the benchmark passes, so the printed plan is the one being timed.
    printPlan(QStringLiteral("the inside count"), Occupancy::countsStatement(), today);
    const QVariantMap year{{QStringLiteral("from"), g_lastDay.addYears(-1).addDays(1).toString(Qt::ISODate)},
                           {QStringLiteral("to"), g_lastDay.toString(Qt::ISODate)}};
    // Each chart's statement goes through database.sql before it is explained, with the same year
    // bounds BM_ChartOfOneYear uses.
    for (int c = 0; c < VisitStatistics::ChartCount; ++c)
        printPlan(VisitStatistics::title(VisitStatistics::Chart(c)),
                  g_dm->database.sql(VisitStatistics::statement(VisitStatistics::Chart(c))), year);
    // The rows this run adds go again at the end.
    benchmark::RegisterBenchmark("BM_InsideCountAfterCheck", BM_InsideCountAfterCheck)
        ->Arg(lastNum)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(300)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the module before the QApplication is destroyed.
    g_dm.reset();
    return 0;
}
