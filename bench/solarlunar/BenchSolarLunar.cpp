// One SolarDate and one LunarDate assignment, in microseconds, with the step-skipping search, with the plain
// search of the rule (for comparison), and with a cache that has already seen the date (the yearly run).
#include "LunarCalendar.h"
#include "SolarLunar.h"
#include "SolarLunarCache.h"

#include <QDate>

#include <benchmark/benchmark.h>

namespace {

// A spread of dates so no single lucky search decides the figure.
QStringList sampleDates(int count)
{
    QStringList dates;
    for (int i = 0; i < count; ++i)
        dates.append(QDate(1960, 1, 1).addDays(i * 97).toString(QStringLiteral("yyyy-MM-dd")));
    return dates;
}

void solarAssignment(benchmark::State& state, bool plain)
{
    LunarCalendar::setPlainSearch(plain);
    const QStringList dates = sampleDates(256);
    TSolarLunar converter;
    qsizetype i = 0;
    for (auto _ : state) {
        converter.setSolarDate(dates.at(i++ % dates.size()));
        benchmark::DoNotOptimize(converter.lunarDate());
    }
    LunarCalendar::setPlainSearch(false);
}

void lunarAssignment(benchmark::State& state, bool plain)
{
    LunarCalendar::setPlainSearch(plain);
    QStringList dates = sampleDates(256);
    for (QString& date : dates)
        date.replace(8, 2, date.mid(8, 2).toInt() > 29 ? QStringLiteral("29") : date.mid(8, 2));
    TSolarLunar converter;
    qsizetype i = 0;
    for (auto _ : state) {
        converter.setLunarDate(dates.at(i++ % dates.size()));
        benchmark::DoNotOptimize(converter.solarDate());
    }
    LunarCalendar::setPlainSearch(false);
}

void BM_SolarDateAssignment(benchmark::State& state)
{
    solarAssignment(state, false);
}

void BM_SolarDateAssignmentPlainSearch(benchmark::State& state)
{
    solarAssignment(state, true);
}

void BM_LunarDateAssignment(benchmark::State& state)
{
    lunarAssignment(state, false);
}

void BM_LunarDateAssignmentPlainSearch(benchmark::State& state)
{
    lunarAssignment(state, true);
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
BENCHMARK(BM_SolarDateAssignmentPlainSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LunarDateAssignment)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LunarDateAssignmentPlainSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LunarDateAssignmentWarmCache)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
