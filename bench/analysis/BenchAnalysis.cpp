// Analysis figures on the large bench folder (100,000 members, 5,000,000 visits appended in time
// order): the visit list of the busiest month up to its first screen, the copy of its rest, a
// scroll into its middle, the member list with
// one condition, the sum of a column over 1,000,000 members (a folder of its own), and the CSV
// and .xlsx export of the whole member list with its progress calls; and, on a folder of its own
// where each of the 100,000 members has a history of 20 passes, the list of members whose passes
// end soon up to its first screen. Each folder is made ready when a benchmark first needs it, so a
// filtered run touches only its own.
#include "AnalysisModel.h"
#include "BenchData.h"
#include "ColumnSum.h"
#include "ConditionBuilder.h"
#include "ListExporter.h"
#include "PassLists.h"
#include "TDm.h"
#include "ValuesOnlyDataSet.h"
#include "IniFile.h"
#include "uQuerySQL.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

QString g_dataFolder;
QString g_millionFolder;
QString g_passFolder;
QString g_busyFirst;
QString g_busyLast;
// The day the bench data was made for; the pass lists are asked on it.
const QDate kBenchToday(2026, 12, 15);

void findBusiestMonth();

const QString& dataFolder()
{
    if (g_dataFolder.isEmpty()) {
        g_dataFolder = BenchData::ensureOrSay(BenchData::defaultFolder(), 100000, 5000000);
        if (g_dataFolder.isEmpty()) qFatal("no bench folder");
        findBusiestMonth();
    }
    return g_dataFolder;
}

const QString& millionFolder()
{
    // A member list of a million rows needs its own folder; it is filled once and kept.
    if (g_millionFolder.isEmpty()) {
        g_millionFolder = BenchData::ensureOrSay(BenchData::defaultFolder() + QStringLiteral("-1m"), 1000000, 0);
        if (g_millionFolder.isEmpty()) qFatal("no bench folder");
    }
    return g_millionFolder;
}

// 100,000 members (no visits) in a folder of their own, each with 20 passes back to back, sold in
// one transaction through one prepared insert. Four in five members buy month passes, the others
// passes of 10 visits without a last day; the latest pass ends between 60 days ago and 30 days
// ahead (visit passes: 0 to 10 visits left), so some members run out soon and some already have.
const QString& passFolder()
{
    if (!g_passFolder.isEmpty()) return g_passFolder;
    const QString program = BenchData::defaultFolder() + QStringLiteral("-passes");
    g_passFolder = BenchData::ensureOrSay(program, 100000, 0);
    if (g_passFolder.isEmpty()) qFatal("no bench folder");
    const int members = 100000, perMember = 20;
    const QString marker = QStringLiteral("%1 passes for each of %2 members").arg(perMember).arg(members);
    IniFile info(program + QStringLiteral("/bench.ini"));
    if (info.readString(QStringLiteral("Bench"), QStringLiteral("Passes")) == marker) return g_passFolder;
    QElapsedTimer made;
    made.start();
    Database db;
    QString error;
    if (!db.open(g_passFolder, &error)) qFatal("%s", qPrintable(error));
    QSqlQuery q(db.connection());
    q.exec(QStringLiteral("PRAGMA Pass.synchronous=OFF"));
    q.exec(QStringLiteral("DELETE FROM Pass"));
    QRandomGenerator r(20261216);
    const QStringList staff{QStringLiteral("김직원"), QStringLiteral("이직원"), QStringLiteral("박직원")};
    db.begin();
    QSqlQuery ins(db.connection());
    ins.prepare(QStringLiteral("INSERT INTO Pass (Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, "
                               "SaleDate, Staff, Memo) VALUES (?,?,?,?,?,?,?,?,?,'')"));
    for (int i = 1; i <= members; ++i) {
        const bool visitPass = r.bounded(5) == 0;
        const QDate lastEnd = kBenchToday.addDays(-60 + r.bounded(91));
        const int lastLeft = r.bounded(11);
        for (int k = perMember - 1; k >= 0; --k) {
            const QDate end = lastEnd.addDays(-30 * k);
            const QDate start = end.addDays(-29);
            ins.addBindValue(BenchData::gono(i));
            ins.addBindValue(visitPass ? QStringLiteral("10회") : QStringLiteral("1개월"));
            ins.addBindValue(start.toString(Qt::ISODate));
            ins.addBindValue(visitPass ? QString(QLatin1String("")) : end.toString(Qt::ISODate));
            ins.addBindValue(visitPass ? 10 : 0);
            ins.addBindValue(visitPass ? (k == 0 ? lastLeft : 0) : 0);
            ins.addBindValue(visitPass ? 80000 : 50000);
            ins.addBindValue(start.addDays(-r.bounded(3)).toString(Qt::ISODate));
            ins.addBindValue(staff.at(r.bounded(3)));
            if (!ins.exec()) qFatal("pass insert failed");
        }
    }
    if (!db.commit(&error)) qFatal("%s", qPrintable(error));
    q.exec(QStringLiteral("ANALYZE Pass"));
    db.close();
    info.writeString(QStringLiteral("Bench"), QStringLiteral("Passes"), marker);
    std::fprintf(stderr, "%d passes made in %.1f s\n", members * perMember, made.elapsed() / 1000.0);
    return g_passFolder;
}

std::unique_ptr<TDm> openModule(const QString& folder)
{
    auto dm = std::make_unique<TDm>();
    QString error;
    if (!dm->open(folder, &error)) qFatal("%s", qPrintable(error));
    return dm;
}

// The month with the most visits, found once before the timings.
void findBusiestMonth()
{
    auto dm = openModule(dataFolder());
    QSqlQuery q(dm->database.connection());
    q.exec(QStringLiteral("SELECT substr(GDate, 1, 7) AS m, COUNT(*) FROM InOut GROUP BY m ORDER BY 2 DESC LIMIT 1"));
    if (!q.next()) qFatal("no visits");
    const QDate first = QDate::fromString(q.value(0).toString() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    g_busyFirst = first.toString(QStringLiteral("yyyy-MM-dd"));
    g_busyLast = first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    fprintf(stderr, "busiest month %s..%s: %d visits\n", qPrintable(g_busyFirst), qPrintable(g_busyLast),
            q.value(1).toInt());
}

void readScreen(AnalysisModel& model, int firstRow)
{
    for (int row = firstRow; row < firstRow + 40 && row < model.rowCount(); ++row)
        for (int col = 0; col < model.columnCount(); ++col)
            benchmark::DoNotOptimize(model.data(model.index(row, col)));
}

void openBusiestMonth(benchmark::State& state, TDm& dm, AnalysisModel& model)
{
    ColumnTitles titles;
    QString error;
    if (!uQuerySQL::OpenVisitList(dm.QrAnalyze, TMyCollection(), QString(), QString(), g_busyFirst, g_busyLast, &titles,
                                  &error))
        state.SkipWithError(qPrintable(error));
    model.setTitles(titles);
}

void BM_VisitListMonthFirstScreen(benchmark::State& state)
{
    auto dm = openModule(dataFolder());
    AnalysisModel model(&dm->QrAnalyze);
    int rows = 0;
    const bool fromNoList = state.range(0) == 1;
    for (auto _ : state) {
        // Choosing the list in a freshly opened window has no earlier result to drop first.
        if (fromNoList) {
            state.PauseTiming();
            dm->QrAnalyze.close();
            state.ResumeTiming();
        }
        openBusiestMonth(state, *dm, model);
        readScreen(model, 0);
        rows = model.rowCount();
    }
    state.counters["first_rows"] = rows;
    state.counters["rows"] = dm->QrAnalyze.recordCount();
}
// Argument 1: from no list; 0: running the list again over the one shown (a condition, a sort).
BENCHMARK(BM_VisitListMonthFirstScreen)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The rest of the month after the first screen, as the window lives it: the event loop runs
// (a timer ticks every millisecond) until the whole list is there. Reports the time to the
// whole list and the longest the loop went without handling its events meanwhile.
void BM_VisitListMonthRest(benchmark::State& state)
{
    auto dm = openModule(dataFolder());
    AnalysisModel model(&dm->QrAnalyze);
    qint64 longestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dm->QrAnalyze.close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        openBusiestMonth(state, *dm, model);
        QEventLoop loop;
        QElapsedTimer gap;
        gap.start();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = qMax(longestGap, gap.restart()); });
        tick.start(1);
        QObject::connect(&dm->QrAnalyze, &DataSet::rowsAdded, &loop, &QEventLoop::quit);
        if (!dm->QrAnalyze.isComplete()) loop.exec();
        longestGap = qMax(longestGap, gap.elapsed());
    }
    state.counters["rows"] = model.rowCount();
    state.counters["longest_gap_ms"] = double(longestGap);
}
BENCHMARK(BM_VisitListMonthRest)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Moving to any place of the open list reads only the page there.
void BM_VisitListScrollToMiddle(benchmark::State& state)
{
    auto dm = openModule(dataFolder());
    AnalysisModel model(&dm->QrAnalyze);
    openBusiestMonth(state, *dm, model);
    dm->QrAnalyze.completeResult();
    int at = 1000;
    for (auto _ : state) {
        readScreen(model, at);
        at = (at + model.rowCount() / 7) % qMax(1, model.rowCount() - 40);
    }
}
BENCHMARK(BM_VisitListScrollToMiddle)->Unit(benchmark::kMillisecond);

void BM_MemberListOneCondition(benchmark::State& state)
{
    auto dm = openModule(dataFolder());
    AnalysisModel model(&dm->QrAnalyze);
    FieldDef nai;
    nai.name = QStringLiteral("Nai");
    nai.type = FieldType::Integer;
    TMyCollection conditions;
    ConditionBuilder::apply(conditions, uQuerySQL::MemberKind, nai, QStringLiteral("나이"), QStringLiteral("30"),
                            QStringLiteral("39"), nullptr);
    int rows = 0;
    for (auto _ : state) {
        ColumnTitles titles;
        QString error;
        if (!uQuerySQL::OpenMemberList(dm->QrAnalyze, conditions, QString(), QString(), &titles, &error))
            state.SkipWithError(qPrintable(error));
        model.setTitles(titles);
        readScreen(model, 0);
        rows = model.rowCount();
    }
    state.counters["first_rows"] = rows;
    state.counters["rows"] = dm->QrAnalyze.recordCount();
}
BENCHMARK(BM_MemberListOneCondition)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_SumOverMillionMembers(benchmark::State& state)
{
    auto dm = openModule(millionFolder());
    QString error;
    if (!uQuerySQL::OpenMemberList(dm->QrAnalyze, TMyCollection(), QString(), QString(), nullptr, &error))
        qFatal("%s", qPrintable(error));
    double sum = 0;
    for (auto _ : state) {
        if (!ColumnSum::compute(dm->QrAnalyze, dm->QrTotal, QStringLiteral("Nai"), &sum, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["rows"] = dm->QrAnalyze.recordCount();
    state.counters["sum"] = sum;
}
BENCHMARK(BM_SumOverMillionMembers)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The floor of the CSV export: the plainest program that writes the same columns of the same
// rows, straight from SQLite's C interface into a buffered file (values as SQLite gives their text,
// quoted only where they must be). Seconds for one export.
double plainCsvWriter(const QList<int>& fields, const QString& target)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    const QByteArray dbPath = QDir(dataFolder()).filePath(QStringLiteral("Gomast.DB")).toUtf8();
    if (sqlite3_open_v2(dbPath.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) qFatal("floor: open");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM Gomast", -1, &st, nullptr) != SQLITE_OK) qFatal("floor: prepare");
    FILE* out = std::fopen(target.toLocal8Bit().constData(), "wb");
    if (!out) qFatal("floor: file");
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    std::fputs("\xEF\xBB\xBF", out);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < fields.size(); ++i) {
            if (i) std::fputc(',', out);
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, fields[i]));
            if (!text) continue;
            if (!std::strpbrk(text, ",\"\r\n")) {
                std::fputs(text, out);
                continue;
            }
            std::fputc('"', out);
            for (const char* c = text; *c; ++c) {
                if (*c == '"') std::fputc('"', out);
                std::fputc(*c, out);
            }
            std::fputc('"', out);
        }
        std::fputs("\r\n", out);
    }
    std::fclose(out);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return timer.nsecsElapsed() / 1e9;
}

// Argument: the export format (1 tab-separated text, 2 CSV, 6 xlsx). The delimited exports run beside
// their floor, the plain writer above, alternating, and report both and their ratio.
void BM_ExportMembers(benchmark::State& state)
{
    const auto format = ListExporter::Format(state.range(0));
    state.SetLabel(ListExporter::extension(format).toStdString());
    auto dm = openModule(dataFolder());
    QString error;
    ColumnTitles titles;
    if (!uQuerySQL::OpenMemberList(dm->QrAnalyze, TMyCollection(), QString(), QString(), &titles, &error))
        qFatal("%s", qPrintable(error));
    AnalysisModel model(&dm->QrAnalyze);
    model.setTitles(titles);
    QList<ListExporter::Column> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        columns.append({model.fieldOfColumn(c), model.columnTitle(c), 90});
    QList<int> fields;
    for (const ListExporter::Column& c : columns)
        fields << c.field;
    QTemporaryDir dir;
    int calls = 0;
    const bool withFloor = format == ListExporter::Format::Csv || format == ListExporter::Format::Text;
    double own = 0;
    double floor = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!ListExporter::write(
                dm->QrAnalyze, columns, format, dir.filePath(QStringLiteral("m.") + ListExporter::extension(format)),
                [&calls](qint64, qint64) { ++calls; }, &error))
            state.SkipWithError(qPrintable(error));
        own += timer.nsecsElapsed() / 1e9;
        if (withFloor) {
            state.PauseTiming();
            floor += plainCsvWriter(fields, dir.filePath(QStringLiteral("floor.csv")));
            state.ResumeTiming();
        }
    }
    state.counters["rows"] = dm->QrAnalyze.recordCount();
    state.counters["progress_calls"] = double(calls) / double(state.iterations());
    if (withFloor) {
        // The delimited formats write from the engine's cells: the file must be the one the rows'
        // values give (1 when byte for byte the same).
        ValuesOnlyDataSet values(dm->QrAnalyze);
        const QString path = dir.filePath(QStringLiteral("m.") + ListExporter::extension(format));
        const QString expected = dir.filePath(QStringLiteral("values.") + ListExporter::extension(format));
        if (!ListExporter::write(values, columns, format, expected, {}, &error))
            state.SkipWithError(qPrintable(error));
        QFile a(path), b(expected);
        const bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
        state.counters["same_as_values"] = same ? 1 : 0;
        if (!same) state.SkipWithError("the export differs from the one written from the rows' values");
        state.counters["floor_s"] = floor / double(state.iterations());
        state.counters["ratio"] = own / floor;
    }
}
BENCHMARK(BM_ExportMembers)
    ->Arg(int(ListExporter::Format::Text))
    ->Arg(int(ListExporter::Format::Csv))
    ->Arg(int(ListExporter::Format::Xlsx))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The members whose passes end within 7 days (or with 3 visits or fewer), up to the first
// screen, as the window opens it: no sort (argument 0), or sorted by the end date (argument 1),
// which needs the whole list before its first row. The plan of the statement is printed once.
void BM_ExpiringListFirstScreen(benchmark::State& state)
{
    auto dm = openModule(passFolder());
    AnalysisModel model(&dm->QrAnalyze);
    PassLists::Params params;
    params.today = kBenchToday;
    params.days = 7;
    params.visits = 3;
    const bool sorted = state.range(0) == 1;
    const QString sort = sorted ? QStringLiteral("EndDate") : QString();
    static bool planShown = false;
    if (!planShown) {
        planShown = true;
        QSqlQuery plan(dm->database.connection());
        plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") +
                     PassLists::listSql(PassLists::Expiring, TMyCollection(), QString(), QString()));
        const QVariantMap values = PassLists::values(PassLists::Expiring, params);
        for (auto it = values.begin(); it != values.end(); ++it)
            plan.bindValue(QLatin1Char(':') + it.key(), it.value());
        plan.exec();
        std::fprintf(stderr, "plan of the expiring list:\n");
        while (plan.next())
            std::fprintf(stderr, "  %s\n", qPrintable(plan.value(3).toString()));
    }
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dm->QrAnalyze.close();
        state.ResumeTiming();
        ColumnTitles titles;
        QString error;
        if (!PassLists::openList(dm->QrAnalyze, PassLists::Expiring, TMyCollection(), sort, QString(), params, &titles,
                                 &error))
            state.SkipWithError(qPrintable(error));
        model.setTitles(titles);
        readScreen(model, 0);
        rows = model.rowCount();
    }
    state.SetLabel(sorted ? "sorted by end date" : "as opened");
    state.counters["first_rows"] = rows;
    state.counters["rows"] = dm->QrAnalyze.recordCount();
}
BENCHMARK(BM_ExpiringListFirstScreen)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
