// The yearly recomputation of this year's birthdays, anniversaries and ages over the large bench folder
// (100,000 members, half with lunar birthdays or anniversaries): the batch on its own, and driven by its window
// with the progress bar and painting.
#include "BenchData.h"
#include "BirthdayBatch.h"
#include "DataFolder.h"
#include "Dialogs.h"
#include "SolarLunar.h"
#include "TDm.h"
#include "TFrmBirthDayCalcu.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCustomers = 100000;
// The same folder as the store benchmark, so the slow generation is shared.
constexpr qint64 kVisits = 5000000;

std::unique_ptr<TDm> openModule()
{
    auto dm = std::make_unique<TDm>();
    QString error;
    if (!dm->open(DataFolder::path(), &error)) qFatal("%s", qPrintable(error));
    // The main window's order.
    dm->DbGomast.setIndexName(QStringLiteral("IGono"));
    return dm;
}

// Takes the completion message without a window to click.
class SilentDialogs : public Dialogs::Backend
{
public:
    QString last;
    void message(QWidget*, Dialogs::Kind, const QString& text, const QString&) override { last = text; }
    bool question(QWidget*, const QString&, const QString&, Dialogs::Kind) override { return false; }
    bool input(QWidget*, const QString&, const QString&, QString*) override { return false; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return QString(); }
};

void BM_BirthdayBatch(benchmark::State& state)
{
    auto dm = openModule();
    TSolarLunar converter;
    int steps = 0;
    int rows = 0;
    for (auto _ : state) {
        BirthdayBatch batch(dm->DbGomast, converter);
        steps = 0;
        QObject::connect(&batch, &BirthdayBatch::progress, [&steps](int, int) { ++steps; });
        QString error;
        if (!batch.run(&error)) state.SkipWithError(qPrintable(error));
        rows = batch.rowsDone();
    }
    state.counters["rows"] = rows;
    state.counters["progress_steps"] = steps;
}
BENCHMARK(BM_BirthdayBatch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BirthdayWindow(benchmark::State& state)
{
    auto dm = openModule();
    SilentDialogs dialogs;
    Dialogs::setBackend(&dialogs);
    int barValue = 0;
    for (auto _ : state) {
        TFrmBirthDayCalcu window(dm->DbGomast);
        window.show();
        QCoreApplication::processEvents();
        window.findChild<QPushButton*>(QStringLiteral("btnRun"))->click();
        // The run goes on in steps of the event loop.
        while (window.isRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (dialogs.last != QStringLiteral("완료 되었습니다.")) state.SkipWithError(qPrintable(dialogs.last));
        barValue = window.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value();
    }
    Dialogs::setBackend(nullptr);
    state.counters["bar_value"] = barValue;
}
BENCHMARK(BM_BirthdayWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (BenchData::ensureOrSay(BenchData::defaultFolder(), kCustomers, kVisits).isEmpty()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
