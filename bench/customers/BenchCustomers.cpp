// The customer search over the large bench folder (100,000 members) and the postal lookup over a national
// directory of 50,000 rows, each up to the first page of rows a grid shows. The directory lives in a bench
// folder of its own, so the shared folder's tables stay as they are.
#include "BenchData.h"
#include "CustomerSearch.h"
#include "DataFolder.h"
#include "PostalLookup.h"
#include "Schema.h"
#include "TDm.h"
#include "ZipcodeDirectory.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// kCustomers and kVisits are passed to BenchData::ensure as they stand, so the folder asked for
// matches the one the store benchmark uses.
constexpr int kCustomers = 100000;
constexpr qint64 kVisits = 5000000; // the same folder as the store benchmark
// directory() compares the Zipcode row count with this exact value, and any other count makes it
// delete the table and fill it again.
constexpr int kZipRows = 50000;
constexpr int kPage = 128; // rows a grid fetches at once

// A folder that fails to open ends the process through qFatal, so a caller only ever gets an open
// module.
std::unique_ptr<TDm> openModule(const QString& folder)
{
    auto dm = std::make_unique<TDm>();
    QString error;
    if (!dm->open(folder, &error)) qFatal("%s", qPrintable(error));
    return dm;
}

// Both modules close before the application object goes.
std::unique_ptr<TDm> g_customers;
std::unique_ptr<TDm> g_directory;

// The module is built on first use only, so generating and opening the folder happen before any
// timed loop. Every benchmark calls this before its loop.
TDm& customers()
{
    if (!g_customers) {
        g_customers = [] {
            QString error;
            const QString folder = BenchData::ensure(BenchData::defaultFolder(), kCustomers, kVisits, &error);
            if (folder.isEmpty()) qFatal("%s", qPrintable(error));
            return openModule(folder);
        }();
    }
    return *g_customers;
}

// Town names built from syllables the way real ones look (역삼1동, 가락본동, 청운면, ...), spread over
// provinces and districts.
void fillDirectory(Database& db)
{
    static const char* const first[] = {"가", "역", "청", "신", "대", "상", "하", "중", "남", "북", "동", "서",
                                        "금", "은", "송", "정", "문", "한", "평", "성", "용", "화", "봉", "월"};
    static const char* const second[] = {"락", "삼", "운", "림", "치", "계", "안", "곡", "산", "천",
                                         "포", "원", "암", "수", "정", "학", "평", "현", "도", "석"};
    static const char* const tail[] = {"동", "1동", "2동", "3동", "본동", "읍", "면"};
    static const char* const sido[] = {"서울", "부산", "대구", "인천", "광주", "대전", "울산", "경기",
                                       "강원", "충북", "충남", "전북", "전남", "경북", "경남", "제주"};
    // A fixed seed gives the same 50,000 rows on every fill, so row counts from different runs
    // compare.
    QRandomGenerator r(20241215);
    // The inserts are committed together in one transaction at the end of the loop.
    db.begin();
    QSqlQuery ins(db.connection());
    ins.prepare("INSERT INTO Zipcode (Zipcode, Sido, Gugun, Dong, Ri, Bunji, iland, abulk) VALUES (?,?,?,?,?,?,?,?)");
    for (int i = 0; i < kZipRows; ++i) {
        // A town is a first syllable, a second syllable and a tail. For example, indices 1, 1 and
        // 1 give 역삼1동. There are only 24×20×7 = 3360 combinations, so names repeat many times over
        // 50,000 rows.
        const QString dong = QString::fromUtf8(first[r.bounded(24)]) + QString::fromUtf8(second[r.bounded(20)]) +
                             QString::fromUtf8(tail[r.bounded(7)]);
        // bounded(800) yields 0..799, so the zip code reads 100..899, a dash, then 100..999.
        ins.addBindValue(QStringLiteral("%1-%2").arg(100 + r.bounded(800)).arg(100 + r.bounded(900)));
        ins.addBindValue(QString::fromUtf8(sido[r.bounded(16)]));
        ins.addBindValue(QStringLiteral("%1구").arg(QString::fromUtf8(first[r.bounded(24)])));
        ins.addBindValue(dong);
        // About one row in four gets a 리 name. The others bind a null QString.
        ins.addBindValue(r.bounded(4) == 0 ? QStringLiteral("%1리").arg(QString::fromUtf8(second[r.bounded(20)]))
                                           : QString());
        // The lot range runs from 1..500 to 501..1000.
        ins.addBindValue(QStringLiteral("%1~%2").arg(1 + r.bounded(500)).arg(501 + r.bounded(500)));
        ins.addBindValue(QString());
        // About one row in fifty gets this mark.
        ins.addBindValue(r.bounded(50) == 0 ? QStringLiteral("대량발송처") : QString());
        ins.exec();
    }
    db.commit();
}

TDm& directory()
{
    if (!g_directory) {
        g_directory = [] {
            QString error;
            // The folder sits beside the shared one and holds a small member and visit count, so
            // refilling Zipcode never touches the shared folder's tables.
            const QString program = BenchData::defaultFolder() + QStringLiteral("-zipcode");
            const QString folder = BenchData::ensure(program, 100, 1000, &error);
            if (folder.isEmpty()) qFatal("%s", qPrintable(error));
            auto module = openModule(folder);
            QSqlQuery count(module->database.connection());
            count.exec("SELECT COUNT(*) FROM Zipcode");
            // A failed count reads as zero rows, which also leads to a refill.
            const int rows = count.next() ? count.value(0).toInt() : 0;
            // The count query is finished before the DELETE and the inserts run on the same
            // connection.
            count.finish();
            if (rows != kZipRows) {
                module->database.exec("DELETE FROM Zipcode");
                fillDirectory(module->database);
            }
            return module;
        }();
    }
    return *g_directory;
}

// Opens the query and reads the first page, as the result list shows it.
int listFirstPage(Query& q)
{
    // The fetched rows are thrown away. The value returned is the query's recordCount, not the
    // number of rows fetched.
    QList<Row> rows;
    q.fetchRows(0, kPage, &rows);
    return q.recordCount();
}

void BM_CustomerSearch(benchmark::State& state, int criterion, const char* text)
{
    TDm& dm = customers();
    const QString typed = QString::fromUtf8(text);
    int found = 0;
    for (auto _ : state) {
        QString error;
        // After SkipWithError the rest of this iteration still runs, including the listing and the
        // close.
        if (!CustomerSearch::findRows(dm.QrAnalyze, criterion, typed, &error)) state.SkipWithError(qPrintable(error));
        found = listFirstPage(dm.QrAnalyze);
        // Closing inside the loop means each iteration opens QrAnalyze again, so the timing covers
        // both the search and the first page.
        dm.QrAnalyze.close();
    }
    // Only the last iteration's count is reported.
    state.counters["rows"] = found;
}
BENCHMARK_CAPTURE(BM_CustomerSearch, home_phone_5678, CustomerSearch::HomePhone, "5678")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CustomerSearch, mobile_1234, CustomerSearch::Mobile, "1234")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CustomerSearch, name_kim, CustomerSearch::Name, "김")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CustomerSearch, name_minjun, CustomerSearch::Name, "민준")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CustomerSearch, name_no_match, CustomerSearch::Name, "없는이름")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CustomerSearch, car_45, CustomerSearch::CarNumber, "45")->Unit(benchmark::kMillisecond);

void BM_CustomerNumber(benchmark::State& state)
{
    TDm& dm = customers();
    for (auto _ : state) {
        QString number;
        // The number is padded again on every iteration, so the padding is part of the timing.
        CustomerSearch::zeroFilled(QStringLiteral("77777"), 6, &number);
        if (!CustomerSearch::goToNumber(dm.DbGomast, number)) state.SkipWithError("customer not found");
    }
}
BENCHMARK(BM_CustomerNumber)->Unit(benchmark::kMillisecond);

void BM_PostalLookup(benchmark::State& state, const char* text)
{
    TDm& dm = directory();
    const QString town = QString::fromUtf8(text);
    int found = 0;
    for (auto _ : state) {
        QString error;
        if (!PostalLookup::findTown(dm.QrAnalyze, town, &error)) state.SkipWithError(qPrintable(error));
        found = listFirstPage(dm.QrAnalyze);
        dm.QrAnalyze.close();
    }
    state.counters["rows"] = found;
}
BENCHMARK_CAPTURE(BM_PostalLookup, town_yeoksam, "역삼")->Unit(benchmark::kMillisecond);
// '동' appears in 5 of the 7 tails and also in first[], so far more rows carry it than carry '역삼'.
BENCHMARK_CAPTURE(BM_PostalLookup, common_syllable, "동")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PostalLookup, no_match, "없는동네")->Unit(benchmark::kMillisecond);

void BM_DirectoryNearest(benchmark::State& state)
{
    TDm& dm = directory();
    // The table is opened once, outside the loop, so only the seek is timed.
    Table zipcodes(&dm.database, Schema::zipcode());
    zipcodes.open();
    for (auto _ : state) {
        QString error;
        if (!ZipcodeDirectory::seekNearest(zipcodes, QStringLiteral("역삼"), &error))
            state.SkipWithError(qPrintable(error));
        // DoNotOptimize keeps the position reached by the seek from being discarded as unused.
        benchmark::DoNotOptimize(zipcodes.recNo());
    }
}
BENCHMARK(BM_DirectoryNearest)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both globals are released while app still exists. Left to static destruction, they would
    // close only after main returns and the QApplication is gone.
    g_customers.reset();
    g_directory.reset();
    return 0;
}
