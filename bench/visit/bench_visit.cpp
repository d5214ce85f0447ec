// One card check on the bench data folder (100,000 members, 5,000,000 visits): cut the number out
// of the card buffer, look the member up, record the entry. Measured with the durable commit and
// without it (the program's own work), and resident memory over 10,000 checks in a row.
#include "BenchData.h"
#include "CardNumber.h"
#include "DataFolder.h"
#include "TDm.h"
#include "VisitRecorder.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

std::unique_ptr<TDm> openModule(bool durable)
{
    auto dm = std::make_unique<TDm>();
    QString error;
    if (!dm->open(DataFolder::path(), &error))
        qFatal("%s", qPrintable(error));
    QSqlQuery q(dm->database.connection());
    q.exec(QStringLiteral("UPDATE Setup SET VisitChk = 1"));
    if (!durable) {
        q.exec(QStringLiteral("PRAGMA main.synchronous=OFF"));
        q.exec(QStringLiteral("PRAGMA InOut.synchronous=OFF"));
    }
    dm->DbGomast.setIndexFieldNames(QStringLiteral("Gono"));
    return dm;
}

void checkOnce(TDm& dm, QRandomGenerator& r)
{
    // What the reader delivers: the number and a carriage return.
    const QString buffer = BenchData::gono(1 + r.bounded(100000)) + QChar(13);
    const QString number = CardNumber::cut(buffer, 1, 6);
    if (!dm.DbGomast.findKey({number}))
        qFatal("member %s not found", qPrintable(number));
    const VisitRecorder::Outcome out = VisitRecorder(&dm).check(true, QDateTime::currentDateTime());
    if (!out.recorded)
        qFatal("%s", qPrintable(out.error));
}

void removeBenchVisits(TDm& dm)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    dm.database.exec(QStringLiteral("DELETE FROM InOut WHERE GDate = :d"), {{QStringLiteral("d"), today}});
}

void BM_CardCheck(benchmark::State& state)
{
    const bool durable = state.range(0) != 0;
    auto dm = openModule(durable);
    QRandomGenerator r(7);
    for (auto _ : state)
        checkOnce(*dm, r);
    removeBenchVisits(*dm);
    state.SetLabel(durable ? "with the durable commit" : "program's own work (commit not synced)");
}
BENCHMARK(BM_CardCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_MemoryOver10000Checks(benchmark::State& state)
{
    auto dm = openModule(false);
    QRandomGenerator r(11);
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i)
            checkOnce(*dm, r); // warm caches first
        const long before = residentKb();
        for (int i = 0; i < 10000; ++i)
            checkOnce(*dm, r);
        state.counters["rss_before_kb"] = double(before);
        state.counters["rss_growth_kb"] = double(residentKb() - before);
    }
    removeBenchVisits(*dm);
}
BENCHMARK(BM_MemoryOver10000Checks)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString error;
    if (BenchData::ensure(BenchData::defaultFolder(), 100000, 5000000, &error).isEmpty()) {
        std::fprintf(stderr, "bench data: %s\n", qPrintable(error));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
