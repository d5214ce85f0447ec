// The same desk work on the two engines, side by side in one run, on the bench data (100,000
// members, 5,000,000 visits) loaded into a PostgreSQL server: a keyed look-up with the member's
// newest visit, a card check with its commit, the busiest month's visit list up to its first
// screen, and four desks checking at once (checks per second and the 99th percentile). On the
// server each is run in turn with its floor, the same statements and write lock by libpq_floor
// (every statement prepared once), and the round trips of a check are counted by a proxy between
// the desk and the server.
//
//   scripts/pg-test-server.sh start /tmp/pgbench
//   ENTRYLOGIX_BENCH_PG=/tmp/pgbench/server.env build/bench/server/bench_server
//
// The server's database "entrylogix_bench" is loaded once from the bench folder and kept.
#include "BenchData.h"
#include "Database.h"
#include "Schema.h"
#include "ServerSchema.h"
#include "ServerTransfer.h"
#include "StoreLocation.h"
#include "TDm.h"
#include "TMyCollection.h"
#include "VisitRecorder.h"
#include "uQuerySQL.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <latch>
#include <memory>
#include <netinet/in.h>
#include <numeric>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// Member count of the bench folder. Random members are drawn with bounded(Members), giving indices
// 0 to 99999.
constexpr int Members = 100000;
const QDate BenchDay(2031, 1, 6); // after every generated visit; its rows are removed after each run
// Also passed to both floor programs, so they run the same number of clients.
constexpr int Desks = 4;

// The desk's statements, as the check-in desk and the visit recorder spell them.
const char* const kMember =
    "SELECT Num, Gono FROM Gomast WHERE Gono COLLATE NOCASE = :gono ORDER BY Gono COLLATE NOCASE, "
    "Num LIMIT 1";
// Sorts by GDate descending and then Num descending, so of two visits on one day the higher Num
// wins.
const char* const kNewestVisit = "SELECT Num, GDate, OUTTime FROM InOut WHERE Gono COLLATE NOCASE = :gono "
                                 "ORDER BY Gono COLLATE NOCASE, GDate COLLATE NOCASE DESC, Num DESC LIMIT 1";
const char* const kCustomer = "SELECT Gono, gName FROM Gomast WHERE Num = :num";
const char* const kAppendVisit =
    "INSERT INTO InOut (Gono, GWeek, GDate, INTime, OUTTime) VALUES (:gono, :week, :date, :intime, :outtime)";
// COALESCE makes a null Incount count from 0. tally sums with the same COALESCE, so its total
// moves by exactly one for each recorded check.
const char* const kCountVisit =
    "UPDATE Gomast SET Incount = COALESCE(Incount, 0) + 1, LastDate = :date WHERE Num = :num";
// The write lock every desk's transaction takes on the server (the server engine's).
const char* const kWriteLock = "SELECT pg_advisory_xact_lock(5003881080489029479)";

// Results of one measure() call on one engine. Look-ups are in microseconds and the rest in
// milliseconds. desksRefused counts checks that came back not recorded.
struct Figures
{
    double lookupMedianUs = 0, lookupP99Us = 0;
    double checkMedianMs = 0, checkP99Ms = 0;
    double monthFirstScreenMs = 0;
    double desksPerSecond = 0, desksP99Ms = 0;
    int desksRefused = 0;
};

// Sorts a copy and takes index int(size × p), capped at size - 1. With 1000 values, p = 0.99 picks
// index 990. An empty list gives 0.
double percentile(QList<double> v, double p)
{
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v.at(qMin(v.size() - 1, int(v.size() * p)));
}

// With an even count this takes the upper of the two middle values rather than their mean; for
// example, 2000 values give index 1000.
double median(const QList<double>& v)
{
    return percentile(v, 0.5);
}

// Between the desks and the server: counts the round trips, each time a client speaks after the
// server has answered.
class RoundTripProxy
{
public:
    // Binds port 0 on loopback so the system chooses a free port, then reads it back with
    // getsockname. Any failure while listening stops the run.
    RoundTripProxy(const QString& host, int port) : m_host(host), m_port(port)
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(m_listen, 16) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            qFatal("proxy: cannot listen");
        m_ownPort = ntohs(a.sin_port);
        // Started last, so run() sees m_listen and m_ownPort already set.
        m_thread = std::thread([this] { run(); });
    }
    // run() checks m_stop at least every 50 ms, the poll timeout, so join returns soon after. The
    // listening socket is closed only once the thread has stopped using it.
    ~RoundTripProxy()
    {
        m_stop = true;
        m_thread.join();
        close(m_listen);
    }
    int port() const { return m_ownPort; }
    qint64 roundTrips() const { return m_trips; }

private:
    // An accepted client socket and its own connection to the real server. serverSpokeLast starts
    // true, so the client's first message counts as a round trip.
    struct Pair
    {
        int client, server;
        bool serverSpokeLast = true;
    };
    // Does one read of up to 64 KiB and writes until all of it is sent. A read of 0 (the peer
    // closed) or any error returns false, and the caller then closes both sockets of the pair.
    static bool forward(int from, int to)
    {
        char buf[65536];
        const ssize_t n = read(from, buf, sizeof buf);
        if (n <= 0) return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buf + done, size_t(n - done));
            if (w <= 0) return false;
            done += w;
        }
        return true;
    }
    void run()
    {
        std::vector<Pair> pairs;
        while (!m_stop) {
            // Layout the loop below relies on: fds[0] is the listening socket, and pair i has its
            // client at 1 + 2i and its server at 2 + 2i.
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Pair& p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            // A timeout or a poll error loops back to check m_stop again.
            if (poll(fds.data(), fds.size(), 50) <= 0) continue;
            std::vector<Pair> kept;
            for (size_t i = 0; i < pairs.size(); ++i) {
                Pair p = pairs[i];
                bool alive = true;
                // A trip counts only when the client speaks after the server has. For example,
                // query, answer, query, answer counts 2 trips, while two client packets with no
                // answer between them count 1.
                if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    if (p.serverSpokeLast) ++m_trips;
                    p.serverSpokeLast = false;
                    alive = forward(p.client, p.server);
                }
                // If forwarding from the client failed, the server side is skipped and the pair is
                // closed.
                if (alive && fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    p.serverSpokeLast = true;
                    alive = forward(p.server, p.client);
                }
                if (alive) {
                    kept.push_back(p);
                } else {
                    close(p.client);
                    close(p.server);
                }
            }
            // Pairs accepted below are appended after this pass, so their sockets are first polled
            // on the next turn.
            pairs = kept;
            // For each accepted client, opens a matching connection to m_host and m_port. A failed
            // connect stops the run.
            if (fds[0].revents & POLLIN) {
                const int client = accept(m_listen, nullptr, nullptr);
                const int server = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(quint16(m_port));
                inet_pton(AF_INET, qPrintable(m_host), &a.sin_addr);
                if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                    qFatal("proxy: cannot reach the server");
                pairs.push_back({client, server});
            }
        }
        // On stop, closes every pair that is still open.
        for (const Pair& p : pairs) {
            close(p.client);
            close(p.server);
        }
    }
    QString m_host;
    int m_port;
    int m_listen = -1;
    int m_ownPort = 0;
    // Written by the destructor's thread and read by the proxy thread.
    std::atomic<bool> m_stop{false};
    // Incremented on the proxy thread and read by roundTrips() from the main thread.
    std::atomic<qint64> m_trips{0};
    std::thread m_thread;
};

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
        // Creates the bench database only if pg_database lacks it. It is made from template0 with
        // UTF8 encoding and the C collation, so text compares by bytes.
        db.exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = 'entrylogix_bench'"), {}, &error, &q);
        if (!q.next() &&
            !db.exec(
                QStringLiteral(
                    "CREATE DATABASE entrylogix_bench TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'"),
                {}, &error))
            qFatal("%s", qPrintable(error));
    }
    bool setupCreated = false;
    if (!ServerSchema::create(location, &setupCreated, &error)) qFatal("%s", qPrintable(error));
    Database db;
    if (!db.open(location, &error)) qFatal("%s", qPrintable(error));
    QSqlQuery q;
    db.exec(QStringLiteral("SELECT COUNT(*) FROM InOut"), {}, &error, &q);
    // With at least 5,000,000 visits present, the database counts as loaded and is reused. Fewer
    // visits lead to another import.
    if (q.next() && q.value(0).toLongLong() >= 5000000) return location;
    fprintf(stderr, "loading the bench folder into the server (a restore of it)...\n");
    QElapsedTimer t;
    t.start();
    int count = 0;
    if (!ServerTransfer::importTables(db, folder, &count, &error)) qFatal("%s", qPrintable(error));
    fprintf(stderr, "loaded %d tables in %.1f s\n", count, t.elapsed() / 1000.0);
    return location;
}

// Each call opens a separate connection. The desk threads rely on this, since each must use a
// connection it made itself.
std::unique_ptr<TDm> openModule(const QString& location)
{
    auto dm = std::make_unique<TDm>();
    QString error;
    if (!dm->open(location, &error)) qFatal("%s", qPrintable(error));
    return dm;
}

// Deletes only visits dated BenchDay. The Incount and LastDate changes in Gomast stay, so callers
// compare tally differences rather than totals.
void removeBenchVisits(Database& db)
{
    db.exec(QStringLiteral("DELETE FROM InOut WHERE GDate = :d"),
            {{QStringLiteral("d"), BenchDay.toString(Qt::ISODate)}});
}

// Num of the i-th bench member, or an invalid QVariant if the read returns no row.
QVariant memberKey(Database& db, int i)
{
    QVariantList row;
    db.readRow(QLatin1String(kMember), {{QStringLiteral("gono"), BenchData::gono(i)}}, &row);
    return row.value(0);
}

// The first 7 characters of GDate are the year and month. Returns the month with the most visits,
// or an empty string if InOut is empty.
QString busiestMonth(Database& db)
{
    QSqlQuery q;
    db.exec(QStringLiteral("SELECT substr(GDate, 1, 7) AS m, COUNT(*) FROM InOut GROUP BY m ORDER BY 2 DESC LIMIT 1"),
            {}, nullptr, &q);
    return q.next() ? q.value(0).toString() : QString();
}

// The visits of the bench day and the sum of the members' counts: what the checks add to.
QPair<qint64, qint64> tally(Database& db)
{
    // Both figures come back in one row, so a single statement reads them.
    QSqlQuery q;
    db.exec(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM InOut WHERE GDate = :d), (SELECT SUM(COALESCE(Incount, 0)) FROM Gomast)"),
            {{QStringLiteral("d"), BenchDay.toString(Qt::ISODate)}}, nullptr, &q);
    if (!q.next()) qFatal("cannot count the visits");
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

// The member is chosen before the timer starts. Each time covers both reads, the member and its
// newest visit, in microseconds.
QList<double> lookups(Database& db, int count, quint32 seed)
{
    QRandomGenerator r(seed);
    QList<double> times;
    for (int i = 0; i < count; ++i) {
        const QString gono = BenchData::gono(int(r.bounded(Members)));
        QElapsedTimer t;
        t.start();
        QVariantList member, newest;
        db.readRow(QLatin1String(kMember), {{QStringLiteral("gono"), gono}}, &member);
        if (member.isEmpty()) qFatal("member %s missing", qPrintable(gono));
        db.readRow(QLatin1String(kNewestVisit), {{QStringLiteral("gono"), gono}}, &newest);
        times << t.nsecsElapsed() / 1000.0;
    }
    return times;
}

// Keys are fetched before any timing, so each time covers only the recorder's check. Each check is
// stamped at 09:00 plus firstSecond + i seconds. The rounds pass round × 400 for 200 checks, so
// round 2 spans 09:13:20 to 09:16:39 with no overlap.
QList<double> checks(TDm* dm, int count, quint32 seed, int firstSecond, int* refused = nullptr)
{
    QRandomGenerator r(seed);
    QList<QVariant> keys;
    for (int i = 0; i < count; ++i)
        keys << memberKey(dm->database, int(r.bounded(Members)));
    QList<double> times;
    VisitRecorder recorder(dm);
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        const auto out = recorder.check(keys[i], true, true, QDateTime(BenchDay, QTime(9, 0).addSecs(firstSecond + i)));
        times << t.nsecsElapsed() / 1e6;
        if (out.recorded) continue;
        // Without a refused counter, any unrecorded check ends the run.
        if (!refused) qFatal("not recorded: %s", qPrintable(out.error + out.timeText));
        // A desk that waited too long for the others is told so and writes nothing.
        ++*refused;
    }
    return times;
}

// Four desks, each its own connection, checking members at once; the checks per second.
double fourDesks(const QString& location, int perDesk, int round, QList<double>* latencies, int* refused)
{
    // One slot per desk, so each thread writes only its own list. The lists are merged after every
    // thread has finished.
    QList<double> times[Desks];
    int refusals[Desks] = {};
    // Each desk counts ready down after opening its connection and fetching its keys. The wall
    // clock starts only then and go releases all desks together, so setup is not in the measured
    // time.
    std::latch ready(Desks);
    std::latch go(1);
    QList<QThread*> threads;
    for (int d = 0; d < Desks; ++d)
        threads << QThread::create([&, d] {
            // A connection serves the thread that made it.
            auto desk = openModule(location);
            // The seed differs per desk and per round, for example 112 for desk 2 in round 1.
            QRandomGenerator r(100 + 10 * round + d);
            QList<QVariant> keys;
            for (int i = 0; i < perDesk; ++i)
                keys << memberKey(desk->database, int(r.bounded(Members)));
            VisitRecorder rec(desk.get());
            ready.count_down();
            go.wait();
            for (int i = 0; i < perDesk; ++i) {
                QElapsedTimer t;
                t.start();
                const auto out = rec.check(keys[i], true, true,
                                           QDateTime(BenchDay, QTime(10, 0).addSecs(round * 4000 + d * 1000 + i)));
                times[d] << t.nsecsElapsed() / 1e6;
                if (!out.recorded) ++refusals[d];
            }
        });
    for (QThread* t : threads)
        t->start();
    ready.wait();
    QElapsedTimer wall;
    wall.start();
    go.count_down();
    for (QThread* t : threads)
        t->wait();
    const double seconds = wall.nsecsElapsed() / 1e9;
    qDeleteAll(threads);
    int refusedNow = 0;
    for (int d = 0; d < Desks; ++d) {
        *latencies << times[d];
        refusedNow += refusals[d];
    }
    *refused += refusedNow;
    // Only recorded checks count toward the rate. For example, 1000 checks with 10 refused over 2
    // s gives 495 per second.
    return (Desks * perDesk - refusedNow) / seconds;
}

// The desk work on one engine, as bench_server always measured it.
Figures measure(const QString& location, const QString& month)
{
    Figures f;
    auto dm = openModule(location);
    Database& db = dm->database;
    const QList<double> l = lookups(db, 2000, 7);
    f.lookupMedianUs = median(l);
    f.lookupP99Us = percentile(l, 0.99);
    // 1000 checks starting at 09:00:00 on BenchDay.
    const QList<double> c = checks(dm.get(), 1000, 8, 0);
    f.checkMedianMs = median(c);
    f.checkP99Ms = percentile(c, 0.99);
    // Clears these rows before the desks run, so the bench day holds only the desks' rows when
    // they are checked and removed.
    removeBenchVisits(db);
    // The busiest month's visit list up to its first screen of rows.
    QList<double> screens;
    // The month runs from its first day to one day before the first of the next month.
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
    for (int i = 0; i < 5; ++i) {
        ColumnTitles titles;
        QString error;
        QElapsedTimer t;
        t.start();
        // The time covers opening the list and fetching its first 40 rows. Closing happens after
        // the timer is read.
        if (!uQuerySQL::OpenVisitList(dm->QrAnalyze, TMyCollection(), QString(), QString(), first.toString(Qt::ISODate),
                                      first.addMonths(1).addDays(-1).toString(Qt::ISODate), &titles, &error))
            qFatal("%s", qPrintable(error));
        QList<Row> rows;
        dm->QrAnalyze.fetchRows(0, 40, &rows);
        screens << t.nsecsElapsed() / 1e6;
        dm->QrAnalyze.close();
    }
    f.monthFirstScreenMs = median(screens);
    // Four desks at once; every check recorded or told, and counted exactly once.
    const auto before = tally(db);
    QList<double> all;
    f.desksPerSecond = fourDesks(location, 250, 0, &all, &f.desksRefused);
    f.desksP99Ms = percentile(all, 0.99);
    const auto after = tally(db);
    // 4 × 250 = 1000 checks attempted, minus those refused.
    const qint64 recorded = Desks * 250 - f.desksRefused;
    if (after.first - before.first != recorded || after.second - before.second != recorded)
        qFatal("four desks: %lld checks recorded, %lld visit rows and %lld counts added", recorded,
               after.first - before.first, after.second - before.second);
    removeBenchVisits(db);
    return f;
}

// libpq_floor's statements: the server's spelling, values numbered in order.
QStringList floorStatements(Database& db)
{
    // Rewrites each :name placeholder as $n, numbered by first appearance, and reuses the number
    // when a name repeats. For example, ':date … :num' becomes '$1 … $2'. Text inside single
    // quotes, a :: cast and a colon not followed by a letter are left alone.
    const auto numbered = [&](const QString& statement) {
        const QString s = db.sql(statement);
        QString out;
        QStringList names;
        bool quoted = false;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar ch = s.at(i);
            if (ch == QLatin1Char('\'')) quoted = !quoted;
            if (!quoted && ch == QLatin1Char(':') && i + 1 < s.size() && s.at(i + 1).isLetter() &&
                (i == 0 || s.at(i - 1) != QLatin1Char(':'))) {
                qsizetype j = i + 1;
                while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
                    ++j;
                const QString name = s.mid(i + 1, j - i - 1);
                if (!names.contains(name)) names << name;
                out += QLatin1Char('$') + QString::number(names.indexOf(name) + 1);
                // Set to the last character of the name, so the loop's ++i lands just after it.
                i = j - 1;
                continue;
            }
            out += ch;
        }
        return out;
    };
    // Passed as key=value arguments. The members statement has no placeholders and the lock
    // statement goes as written, so neither is numbered.
    return {QStringLiteral("members=") + db.sql(QStringLiteral("SELECT Num, Gono FROM Gomast")),
            QStringLiteral("member=") + numbered(QLatin1String(kMember)),
            QStringLiteral("newest=") + numbered(QLatin1String(kNewestVisit)),
            QStringLiteral("customer=") + numbered(QLatin1String(kCustomer)),
            QStringLiteral("lock=") + QLatin1String(kWriteLock),
            QStringLiteral("append=") + numbered(QLatin1String(kAppendVisit)),
            QStringLiteral("count=") + numbered(QLatin1String(kCountVisit)),
            QStringLiteral("day=") + BenchDay.toString(Qt::ISODate),
            QStringLiteral("week=") + QStringLiteral("월")};
}

struct FloorRun
{
    QList<double> latencies;
    double seconds = 0;
};

// Runs libpq_floor from this program's own directory with the mode, conninfo, count, desk count
// and seed, then the statements. It waits without a timeout and stops the run on a nonzero exit.
// The program's stderr passes straight through, and its stdout is read for "lat " and "wall "
// lines.
FloorRun runFloor(const QString& mode, const QString& conninfo, int count, int seed, const QStringList& statements)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/libpq_floor"),
            QStringList{mode, conninfo, QString::number(count), QString::number(Desks), QString::number(seed)} +
                statements);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) qFatal("libpq_floor %s failed", qPrintable(mode));
    FloorRun run;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("lat ")) run.latencies << line.mid(4).toDouble();
        if (line.startsWith("wall ")) run.seconds = line.mid(5).toDouble();
    }
    return run;
}

// sqlite_floor's arguments: the table files as a desk attaches them, and the desk's statements in
// the files' spelling.
QStringList fileFloorArguments(Database& db)
{
    // The Gomast file comes first, then the other tables in Schema::all order without repeating
    // it.
    QStringList files;
    files << Schema::gomast().fileName;
    for (const TableDef* def : Schema::all())
        if (def != &Schema::gomast()) files << def->fileName;
    return {QStringLiteral("files=") + files.join(QLatin1Char(',')),
            QStringLiteral("members=") + db.sql(QStringLiteral("SELECT Num, Gono FROM Gomast")),
            QStringLiteral("customer=") + db.sql(QLatin1String(kCustomer)),
            QStringLiteral("newest=") + db.sql(QLatin1String(kNewestVisit)),
            QStringLiteral("append=") + db.sql(QLatin1String(kAppendVisit)),
            QStringLiteral("count=") + db.sql(QLatin1String(kCountVisit)),
            QStringLiteral("day=") + BenchDay.toString(Qt::ISODate),
            QStringLiteral("week=") + QStringLiteral("월"),
            QStringLiteral("wait=10000")};
}

// Four plain SQLite clients checking at once on the table files.
FloorRun runFileFloor(const QString& dataFolder, int count, int seed, const QStringList& arguments, int* refused)
{
    // Same protocol as runFloor in mode desks on the data folder. "refused " lines are also added
    // to *refused.
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/sqlite_floor"),
            QStringList{QStringLiteral("desks"), dataFolder, QString::number(count), QString::number(Desks),
                        QString::number(seed)} +
                arguments);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) qFatal("sqlite_floor failed");
    FloorRun run;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("lat ")) run.latencies << line.mid(4).toDouble();
        if (line.startsWith("wall ")) run.seconds = line.mid(5).toDouble();
        if (line.startsWith("refused ")) *refused += line.mid(8).toInt();
    }
    return run;
}

// Carries no password. libpq finds one through the PGPASSFILE that main sets. %3 and %4 take the
// database and user.
QString conninfo(const ServerAddress& a, int port)
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 connect_timeout=5 application_name=libpq_floor")
        .arg(a.host)
        .arg(port)
        .arg(a.database, a.user);
}

// Prints program ÷ floor, or 0 when the floor is not positive. For example, 300 us against 200 us
// prints 1.50.
void ratioLine(const char* what, double program, double floor, const char* unit)
{
    printf("%-44s %10.2f %-4s %10.2f %-4s %6.2f\n", what, program, unit, floor, unit,
           floor > 0 ? program / floor : 0.0);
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
    // An empty folder path ends the run with exit code 1.
    const QString folder = BenchData::ensureOrSay(programFolder, Members, 5000000);
    if (folder.isEmpty()) return 1;
    ServerAddress admin;
    QString passFile;
    if (!StoreLocation::readServerFile(serverFile, &admin, &passFile)) {
        fprintf(stderr, "%s names no server\n", qPrintable(serverFile));
        return 1;
    }
    // The password serves any port, the round-trip counter's too.
    QTemporaryDir passDir;
    // In the pgpass format host:port:database:user:password, the port field is replaced by *, so
    // the same password matches the proxy's port. Lines with fewer than five fields are dropped.
    if (!passFile.isEmpty()) {
        QFile in(passFile), out(passDir.filePath(QStringLiteral("pgpass")));
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            qFatal("cannot copy %s", qPrintable(passFile));
        // libpq ignores a password file that others can read, so the copy is owner-only.
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        for (const QByteArray& line : in.readAll().split('\n')) {
            QList<QByteArray> parts = line.split(':');
            if (parts.size() < 5) continue;
            parts[1] = "*";
            out.write(parts.join(':') + '\n');
        }
        out.close();
        // passDir lives until main returns, so the file stays for every connection, including
        // those of the floor programs.
        qputenv("PGPASSFILE", out.fileName().toLocal8Bit());
    }
    const QString server = ensureServer(admin, folder);
    ServerAddress bench = admin;
    bench.database = QStringLiteral("entrylogix_bench");
    QString month;
    {
        // The busiest month is found on the folder, and both engines list that same month.
        Database db;
        QString error;
        if (!db.open(folder, &error)) qFatal("%s", qPrintable(error));
        month = busiestMonth(db);
    }
    fprintf(stderr, "busiest month %s\n", qPrintable(month));
    // The folder engine is measured first, then the server, one after the other.
    const Figures files = measure(folder, month);
    const Figures pg = measure(server, month);
    printf("%-46s %14s %14s\n", "", "files", "server");
    printf("%-46s %11.0f us %11.0f us\n", "look-up with newest visit, median", files.lookupMedianUs, pg.lookupMedianUs);
    printf("%-46s %11.0f us %11.0f us\n", "look-up with newest visit, p99", files.lookupP99Us, pg.lookupP99Us);
    printf("%-46s %11.2f ms %11.2f ms\n", "card check with its commit, median", files.checkMedianMs, pg.checkMedianMs);
    printf("%-46s %11.2f ms %11.2f ms\n", "card check with its commit, p99", files.checkP99Ms, pg.checkP99Ms);
    printf("%-46s %11.1f ms %11.1f ms\n", "busiest month's list, first screen, median", files.monthFirstScreenMs,
           pg.monthFirstScreenMs);
    printf("%-46s %11.0f /s %11.0f /s\n", "four desks at once, checks per second", files.desksPerSecond,
           pg.desksPerSecond);
    printf("%-46s %11.2f ms %11.2f ms\n", "four desks at once, p99 of a check", files.desksP99Ms, pg.desksP99Ms);
    printf("%-46s %14d %14d\n", "four desks, checks refused (told, not written)", files.desksRefused, pg.desksRefused);
    printf("(four desks: every recorded check added exactly one visit row and one count on both)\n\n");
    fflush(stdout);

    // The server beside its floors, taking turns in each round.
    const int rounds = qEnvironmentVariableIsSet("ENTRYLOGIX_BENCH_ROUNDS")
                           ? qMax(1, qEnvironmentVariableIntValue("ENTRYLOGIX_BENCH_ROUNDS"))
                           : 5;
    auto dm = openModule(server);
    Database& db = dm->database;
    // Built once with the server connection's spelling and reused by every floor run.
    const QStringList statements = floorStatements(db);
    // Connects straight to the server's own port, without the proxy.
    const QString direct = conninfo(bench, bench.port);
    QList<double> lookProgram, lookFloor, checkProgram, checkFloor, rateProgram, rateFloor, deskProgram, deskFloor;
    int refused = 0;
    constexpr int PerDesk = 150;
    const auto exactly = [&](const QPair<qint64, qint64>& before, qint64 recorded, const char* who) {
        const auto after = tally(db);
        if (after.first - before.first != recorded || after.second - before.second != recorded)
            qFatal("%s: %lld checks recorded, %lld visit rows and %lld counts added", who, recorded,
                   after.first - before.first, after.second - before.second);
    };
    // In each round the program and the floor take turns on each measure, and both receive the
    // same seed.
    for (int round = 0; round < rounds; ++round) {
        lookProgram << lookups(db, 400, 1000 + round);
        lookFloor << runFloor(QStringLiteral("lookup"), direct, 400, 1000 + round, statements).latencies;
        checkProgram << checks(dm.get(), 200, 2000 + round, round * 400);
        checkFloor << runFloor(QStringLiteral("check"), direct, 200, 2000 + round, statements).latencies;
        auto before = tally(db);
        int refusedNow = 0;
        rateProgram << fourDesks(server, PerDesk, round, &deskProgram, &refusedNow);
        exactly(before, Desks * PerDesk - refusedNow, "four desks");
        refused += refusedNow;
        before = tally(db);
        const FloorRun f = runFloor(QStringLiteral("desks"), direct, PerDesk, 3000 + round, statements);
        // The floor's rate assumes every check was recorded. exactly() then confirms a full 600
        // checks.
        rateFloor << Desks * PerDesk / f.seconds;
        deskFloor << f.latencies;
        exactly(before, Desks * PerDesk, "four libpq clients");
        // Clears the bench day each round, so later rounds start with it empty.
        removeBenchVisits(db);
    }

    // Round trips of a check, counted between the desk and the server.
    RoundTripProxy proxy(bench.host, bench.port);
    ServerAddress via = bench;
    via.port = proxy.port();
    double tripsProgram = 0, tripsFloor = 0;
    {
        auto counted = openModule(StoreLocation::fromServer(via));
        // These warm-up checks are stamped from 09:00 + 20000 s, which is 14:33:20, and are not
        // counted.
        checks(counted.get(), 5, 4000, 20000); // the statements prepared
        QRandomGenerator r(4001);
        QList<QVariant> keys;
        for (int i = 0; i < 100; ++i)
            keys << memberKey(counted->database, int(r.bounded(Members)));
        VisitRecorder recorder(counted.get());
        // Only the 100 timed checks are counted; the key look-ups happened before.
        const qint64 before = proxy.roundTrips();
        for (int i = 0; i < keys.size(); ++i)
            if (!recorder.check(keys[i], true, true, QDateTime(BenchDay, QTime(15, 0).addSecs(i))).recorded)
                qFatal("not recorded through the counter");
        tripsProgram = (proxy.roundTrips() - before) / double(keys.size());
        const QString counter = conninfo(bench, proxy.port());
        // A floor run with 0 checks measures its own setup trips. Subtracting that from the run
        // with 100 leaves only the checks. For example, setup 12 and then 312 gives (312 − 12) /
        // 100 = 3.00.
        const qint64 setup = proxy.roundTrips();
        runFloor(QStringLiteral("check"), counter, 0, 4002, statements);
        const qint64 withChecks = proxy.roundTrips();
        runFloor(QStringLiteral("check"), counter, 100, 4002, statements);
        tripsFloor = ((proxy.roundTrips() - withChecks) - (withChecks - setup)) / 100.0;
        // Removes the proxy run's visits through the counted connection while it is still open.
        removeBenchVisits(counted->database);
    }
    removeBenchVisits(db);

    printf("server beside its floor (libpq, every statement prepared once), %d rounds taking turns\n", rounds);
    printf("%-44s %15s %15s %6s\n", "", "program", "floor", "ratio");
    ratioLine("look-up with newest visit, median", median(lookProgram), median(lookFloor), "us");
    ratioLine("look-up with newest visit, p99", percentile(lookProgram, 0.99), percentile(lookFloor, 0.99), "us");
    ratioLine("card check with its commit, median", median(checkProgram), median(checkFloor), "ms");
    ratioLine("card check with its commit, p99", percentile(checkProgram, 0.99), percentile(checkFloor, 0.99), "ms");
    ratioLine("round trips per check", tripsProgram, tripsFloor, "");
    ratioLine("four desks at once, checks per second", median(rateProgram), median(rateFloor), "/s");
    ratioLine("four desks at once, p99 of a check", percentile(deskProgram, 0.99), percentile(deskFloor, 0.99), "ms");
    printf("four desks: %d checks refused (told, not written); every recorded check added exactly one visit row and "
           "one count, for the program and the floor\n",
           refused);
    fflush(stdout);

    // Four desks on the table files beside four plain SQLite clients, taking turns in each round.
    {
        auto filesDm = openModule(folder);
        Database& fdb = filesDm->database;
        const QStringList arguments = fileFloorArguments(fdb);
        QList<double> rateOwn, rateFloorFiles, deskOwn, deskFloorFiles;
        int refusedOwn = 0, refusedFloor = 0;
        for (int round = 0; round < rounds; ++round) {
            // before is taken again after each half, so each tally covers only one party's checks.
            auto before = tally(fdb);
            int refusedNow = 0;
            rateOwn << fourDesks(folder, PerDesk, round, &deskOwn, &refusedNow);
            refusedOwn += refusedNow;
            const auto afterOwn = tally(fdb);
            const qint64 recorded = Desks * PerDesk - refusedNow;
            if (afterOwn.first - before.first != recorded || afterOwn.second - before.second != recorded)
                qFatal("four desks on files: %lld checks recorded, %lld visit rows and %lld counts added", recorded,
                       afterOwn.first - before.first, afterOwn.second - before.second);
            before = afterOwn;
            int floorRefused = 0;
            const FloorRun f = runFileFloor(folder, PerDesk, 5000 + round, arguments, &floorRefused);
            refusedFloor += floorRefused;
            // Unlike the server floor, refused checks are subtracted here before the rate.
            rateFloorFiles << (Desks * PerDesk - floorRefused) / f.seconds;
            deskFloorFiles << f.latencies;
            const auto afterFloor = tally(fdb);
            const qint64 floorRecorded = Desks * PerDesk - floorRefused;
            if (afterFloor.first - before.first != floorRecorded || afterFloor.second - before.second != floorRecorded)
                qFatal("four SQLite clients: %lld checks recorded, %lld visit rows and %lld counts added",
                       floorRecorded, afterFloor.first - before.first, afterFloor.second - before.second);
            removeBenchVisits(fdb);
        }
        printf("\nfiles beside their floor (four SQLite clients, every statement prepared once), %d rounds taking "
               "turns\n",
               rounds);
        printf("%-44s %15s %15s %6s\n", "", "program", "floor", "ratio");
        ratioLine("four desks at once, checks per second", median(rateOwn), median(rateFloorFiles), "/s");
        ratioLine("four desks at once, p99 of a check", percentile(deskOwn, 0.99), percentile(deskFloorFiles, 0.99),
                  "ms");
        printf("four desks on files: %d checks refused by the program, %d by the floor (told, not written); every "
               "recorded check added exactly one visit row and one count\n",
               refusedOwn, refusedFloor);
        fflush(stdout);
    }
    // Closes the server module before waiting on the thread pool.
    dm.reset();
    // Lists' background copies end before the application does.
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
