// The same desk work on the two engines, side by side in one run, on the bench data (100,000
// members, 5,000,000 visits) loaded into a PostgreSQL server: a keyed look-up with the member's
// newest visit, a card check with its commit, the busiest month's visit list up to its first
// screen, and four desks checking at once (checks per second and the 99th percentile).
//
//   scripts/pg-test-server.sh start /tmp/pgbench
//   ENTRYLOGIX_BENCH_PG=/tmp/pgbench/server.env build/bench/server/bench_server
//
// The server's database "entrylogix_bench" is loaded once from the bench folder and kept.
#include "BenchData.h"
#include "Database.h"
#include "ServerSchema.h"
#include "ServerTransfer.h"
#include "StoreLocation.h"
#include "TDm.h"
#include "TMyCollection.h"
#include "VisitRecorder.h"
#include "uQuerySQL.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
constexpr int Members = 100000;
const QDate BenchDay(2031, 1, 6); // after every generated visit; its rows are removed after each run

struct Figures
{
    double lookupMedianUs = 0, lookupP99Us = 0;
    double checkMedianMs = 0, checkP99Ms = 0;
    double monthFirstScreenMs = 0;
    double desksPerSecond = 0, desksP99Ms = 0;
};

double percentile(QList<double> v, double p)
{
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v.at(qMin(v.size() - 1, int(v.size() * p)));
}

// The bench database on the server, loaded from the bench folder unless it holds its visits already.
QString ensureServer(const ServerAddress& admin, const QString& folder)
{
    ServerAddress bench = admin;
    bench.database = QStringLiteral("entrylogix_bench");
    const QString location = StoreLocation::fromServer(bench);
    QString error;
    {
        Database db;
        if (!db.open(StoreLocation::fromServer(admin), &error)) qFatal("%s", qPrintable(error));
        QSqlQuery q;
        db.exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = 'entrylogix_bench'"), {}, &error, &q);
        if (!q.next() &&
            !db.exec(QStringLiteral("CREATE DATABASE entrylogix_bench TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'"),
                     {}, &error))
            qFatal("%s", qPrintable(error));
    }
    bool setupCreated = false;
    if (!ServerSchema::create(location, &setupCreated, &error)) qFatal("%s", qPrintable(error));
    Database db;
    if (!db.open(location, &error)) qFatal("%s", qPrintable(error));
    QSqlQuery q;
    db.exec(QStringLiteral("SELECT COUNT(*) FROM InOut"), {}, &error, &q);
    if (q.next() && q.value(0).toLongLong() >= 5000000) return location;
    fprintf(stderr, "loading the bench folder into the server (a restore of it)...\n");
    QElapsedTimer t;
    t.start();
    int count = 0;
    if (!ServerTransfer::importTables(db, folder, &count, &error)) qFatal("%s", qPrintable(error));
    fprintf(stderr, "loaded %d tables in %.1f s\n", count, t.elapsed() / 1000.0);
    return location;
}

std::unique_ptr<TDm> openModule(const QString& location)
{
    auto dm = std::make_unique<TDm>();
    QString error;
    if (!dm->open(location, &error)) qFatal("%s", qPrintable(error));
    return dm;
}

void removeBenchVisits(Database& db)
{
    db.exec(QStringLiteral("DELETE FROM InOut WHERE GDate = :d"), {{QStringLiteral("d"), BenchDay.toString(Qt::ISODate)}});
}

QVariant memberKey(Database& db, int i)
{
    QSqlQuery q;
    db.exec(QStringLiteral("SELECT Num FROM Gomast WHERE Gono COLLATE NOCASE = :g ORDER BY Gono COLLATE NOCASE, Num LIMIT 1"),
            {{QStringLiteral("g"), BenchData::gono(i)}}, nullptr, &q);
    return q.next() ? q.value(0) : QVariant();
}

QString busiestMonth(Database& db)
{
    QSqlQuery q;
    db.exec(QStringLiteral("SELECT substr(GDate, 1, 7) AS m, COUNT(*) FROM InOut GROUP BY m ORDER BY 2 DESC LIMIT 1"), {},
            nullptr, &q);
    return q.next() ? q.value(0).toString() : QString();
}

Figures measure(const QString& location, const QString& month)
{
    Figures f;
    auto dm = openModule(location);
    Database& db = dm->database;
    QRandomGenerator r(7);
    // The desk's look-up of a card: the member by number, then the member's newest visit.
    QList<double> lookups;
    for (int i = 0; i < 2000; ++i) {
        const QString gono = BenchData::gono(int(r.bounded(Members)));
        QElapsedTimer t;
        t.start();
        QSqlQuery q;
        db.exec(QStringLiteral("SELECT Num, Gono FROM Gomast WHERE Gono COLLATE NOCASE = :gono ORDER BY Gono COLLATE NOCASE, "
                               "Num LIMIT 1"),
                {{QStringLiteral("gono"), gono}}, nullptr, &q);
        if (!q.next()) qFatal("member %s missing", qPrintable(gono));
        db.exec(QStringLiteral("SELECT Num, GDate, OUTTime FROM InOut WHERE Gono COLLATE NOCASE = :gono ORDER BY Gono COLLATE "
                               "NOCASE, GDate COLLATE NOCASE DESC, Num DESC LIMIT 1"),
                {{QStringLiteral("gono"), gono}}, nullptr, &q);
        q.next();
        lookups << t.nsecsElapsed() / 1000.0;
    }
    f.lookupMedianUs = percentile(lookups, 0.5);
    f.lookupP99Us = percentile(lookups, 0.99);
    // A card check: the visit row and the member's count in one durable commit.
    QList<double> checks;
    VisitRecorder recorder(dm.get());
    for (int i = 0; i < 1000; ++i) {
        const QVariant key = memberKey(db, int(r.bounded(Members)));
        QElapsedTimer t;
        t.start();
        const auto out = recorder.check(key, true, true, QDateTime(BenchDay, QTime(9, 0).addSecs(i)));
        checks << t.nsecsElapsed() / 1e6;
        if (!out.recorded) qFatal("not recorded: %s", qPrintable(out.error + out.timeText));
    }
    f.checkMedianMs = percentile(checks, 0.5);
    f.checkP99Ms = percentile(checks, 0.99);
    removeBenchVisits(db);
    // The busiest month's visit list up to its first screen of rows.
    QList<double> screens;
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
    for (int i = 0; i < 5; ++i) {
        ColumnTitles titles;
        QString error;
        QElapsedTimer t;
        t.start();
        if (!uQuerySQL::OpenVisitList(dm->QrAnalyze, TMyCollection(), QString(), QString(), first.toString(Qt::ISODate),
                                      first.addMonths(1).addDays(-1).toString(Qt::ISODate), &titles, &error))
            qFatal("%s", qPrintable(error));
        QList<Row> rows;
        dm->QrAnalyze.fetchRows(0, 40, &rows);
        screens << t.nsecsElapsed() / 1e6;
        dm->QrAnalyze.close();
    }
    f.monthFirstScreenMs = percentile(screens, 0.5);
    dm.reset();
    // Four desks, each its own connection, checking members at once.
    constexpr int Desks = 4, PerDesk = 250;
    QList<double> latencies[Desks];
    QList<QThread*> threads;
    QElapsedTimer wall;
    wall.start();
    for (int d = 0; d < Desks; ++d)
        threads << QThread::create([&, d] {
            auto desk = openModule(location);
            QRandomGenerator dr(100 + d);
            VisitRecorder rec(desk.get());
            for (int i = 0; i < PerDesk; ++i) {
                const QVariant key = memberKey(desk->database, int(dr.bounded(Members)));
                QElapsedTimer t;
                t.start();
                const auto out = rec.check(key, true, true, QDateTime(BenchDay, QTime(10, 0).addSecs(i)));
                latencies[d] << t.nsecsElapsed() / 1e6;
                if (!out.recorded) qFatal("desk %d not recorded: %s", d, qPrintable(out.error + out.timeText));
            }
        });
    for (QThread* t : threads) t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    const double seconds = wall.nsecsElapsed() / 1e9;
    QList<double> all;
    for (const auto& l : latencies) all << l;
    f.desksPerSecond = Desks * PerDesk / seconds;
    f.desksP99Ms = percentile(all, 0.99);
    auto cleanup = openModule(location);
    removeBenchVisits(cleanup->database);
    return f;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString serverFile = qEnvironmentVariable("ENTRYLOGIX_BENCH_PG");
    if (serverFile.isEmpty()) {
        fprintf(stderr, "ENTRYLOGIX_BENCH_PG names no server file (see scripts/pg-test-server.sh)\n");
        return 1;
    }
    const QString programFolder = BenchData::defaultFolder();
    const QString folder = BenchData::ensureOrSay(programFolder, Members, 5000000);
    if (folder.isEmpty()) return 1;
    ServerAddress admin;
    QString passFile;
    if (!StoreLocation::readServerFile(serverFile, &admin, &passFile)) {
        fprintf(stderr, "%s names no server\n", qPrintable(serverFile));
        return 1;
    }
    if (!passFile.isEmpty()) qputenv("PGPASSFILE", passFile.toLocal8Bit());
    const QString server = ensureServer(admin, folder);
    QString month;
    {
        Database db;
        QString error;
        if (!db.open(folder, &error)) qFatal("%s", qPrintable(error));
        month = busiestMonth(db);
    }
    fprintf(stderr, "busiest month %s\n", qPrintable(month));
    const Figures files = measure(folder, month);
    const Figures pg = measure(server, month);
    printf("%-46s %14s %14s\n", "", "files", "server");
    printf("%-46s %11.0f us %11.0f us\n", "look-up with newest visit, median", files.lookupMedianUs, pg.lookupMedianUs);
    printf("%-46s %11.0f us %11.0f us\n", "look-up with newest visit, p99", files.lookupP99Us, pg.lookupP99Us);
    printf("%-46s %11.2f ms %11.2f ms\n", "card check with its commit, median", files.checkMedianMs, pg.checkMedianMs);
    printf("%-46s %11.2f ms %11.2f ms\n", "card check with its commit, p99", files.checkP99Ms, pg.checkP99Ms);
    printf("%-46s %11.1f ms %11.1f ms\n", "busiest month's list, first screen, median", files.monthFirstScreenMs,
           pg.monthFirstScreenMs);
    printf("%-46s %11.0f /s %11.0f /s\n", "four desks at once, checks per second", files.desksPerSecond, pg.desksPerSecond);
    printf("%-46s %11.2f ms %11.2f ms\n", "four desks at once, p99 of a check", files.desksP99Ms, pg.desksP99Ms);
    fflush(stdout);
    // Lists' background copies end before the application does.
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
