// One SolarDate and one LunarDate assignment, in microseconds: dates inside the table of lunar years, dates whose
// lunar years are computed (outside it), and with a cache that has already seen the date (the yearly run).
#include "SolarLunar.h"
#include "SolarLunarCache.h"

#include <QDate>

#include <benchmark/benchmark.h>

namespace {

// A spread of dates so no single lucky search decides the figure.
QStringList sampleDates(int count, const QDate& from)
{
    QStringList dates;
    for (int i = 0; i < count; ++i)
        dates.append(from.addDays(i * 97).toString(QStringLiteral("yyyy-MM-dd")));
    return dates;
}

void solarAssignment(benchmark::State& state, const QDate& from)
{
    const QStringList dates = sampleDates(256, from);
    TSolarLunar converter;
    qsizetype i = 0;
    for (auto _ : state) {
        converter.setSolarDate(dates.at(i++ % dates.size()));
        benchmark::DoNotOptimize(converter.lunarDate());
    }
}

void lunarAssignment(benchmark::State& state, const QDate& from)
{
    QStringList dates = sampleDates(256, from);
    for (QString& date : dates)
        date.replace(8, 2, date.mid(8, 2).toInt() > 29 ? QStringLiteral("29") : date.mid(8, 2));
    TSolarLunar converter;
    qsizetype i = 0;
    for (auto _ : state) {
        converter.setLunarDate(dates.at(i++ % dates.size()));
        benchmark::DoNotOptimize(converter.solarDate());
    }
}

void BM_SolarDateAssignment(benchmark::State& state)
{
    solarAssignment(state, QDate(1960, 1, 1));
}

void BM_SolarDateAssignmentOutsideTable(benchmark::State& state)
{
    solarAssignment(state, QDate(2200, 1, 1));
}

void BM_LunarDateAssignment(benchmark::State& state)
{
    lunarAssignment(state, QDate(1960, 1, 1));
}

void BM_LunarDateAssignmentOutsideTable(benchmark::State& state)
{
    lunarAssignment(state, QDate(2200, 1, 1));
}

// The yearly recomputation: customers share lunar birthdays, so most assignments find their searches done.
void BM_LunarDateAssignmentWarmCache(benchmark::State& state)
{
    SolarLunarCache cache;
    TSolarLunar converter;
    converter.setCache(&cache);
    const QStringList dates = {QStringLiteral("2024-01-15"), QStringLiteral("2024-05-05"), QStringLiteral("2024-08-15"),
                               QStringLiteral("2024-12-20")};
    for (const QString& date : dates)
        converter.setLunarDate(date);
    qsizetype i = 0;
    for (auto _ : state) {
        converter.setLunarDate(dates.at(i++ % dates.size()));
        benchmark::DoNotOptimize(converter.solarDate());
    }
}

} // namespace

BENCHMARK(BM_SolarDateAssignment)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolarDateAssignmentOutsideTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LunarDateAssignment)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LunarDateAssignmentOutsideTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LunarDateAssignmentWarmCache)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
