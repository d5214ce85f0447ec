/*
 * Tests the SNTP client against FakeSntpServer, a loopback UDP server on its own thread that
 * answers each request with a chosen time, either correctly or spoiled in one way a client must
 * reject. RecordingSetter takes the place of the clock setter, so the real clock is never changed.
 * FixedClock holds the local time still, so the computed offset lands exactly on the server's
 * time. Further tests cover the server name read from the settings file, a bounded name lookup, a
 * thread with no event loop, and the network module being loaded once and used from worker
 * threads.
 */
#include "AppTests.h"
#include "FixedClock.h"
#include "IniFile.h"
#include "NetworkFactory.h"
#include "NetworkModule.h"
#include "ProgramModule.h"
#include "SntpClient.h"
#include "SystemSettings.h"
#include "TempProgramDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {
// NTP stamps written out independently of the client: seconds since 1900 modulo 2^32 and a
// binary fraction of a second.
quint64 ntpStamp(const QDateTime& utc)
{
    // Example: for 1900-01-01 00:00:01.500 UTC, ms is 1500. The seconds part is 1, in the high 32
    // bits, and the fraction is (500 << 32) / 1000 = 2147483648, half of 2^32.
    const QDateTime epoch(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    const qint64 ms = epoch.msecsTo(utc);
    // The mask wraps times past 2036 to small second counts, as they appear on the wire, so the
    // client has to place them in the right era.
    const quint64 seconds = quint64(ms / 1000) & 0xFFFFFFFFULL;
    // The shift cannot overflow, because ms % 1000 is below 1000 and so the shifted value stays
    // below 2^42.
    const quint64 fraction = (quint64(ms % 1000) << 32) / 1000;
    return (seconds << 32) | fraction;
}

// Good is a correct reply. Silent sends nothing, and FromOtherPort sends a good reply from a
// second socket. BadThenGood sends a reply with a wrong origin followed by a good one. Every other
// value spoils a single field.
enum class Reply
{
    Good,
    Silent,
    Short,
    ClientMode,
    WrongOrigin,
    Unsynchronised, // stratum 0: a kiss-of-death
    LeapAlarm,
    ZeroTransmit,
    FromOtherPort,
    BadThenGood,
};

// A time server on loopback that answers with a known time, or in one of the ways a client must
// not trust.
class FakeSntpServer : public QThread
{
public:
    // Blocks until run has bound its socket and released the semaphore, so port() is valid as soon
    // as construction returns.
    FakeSntpServer(Reply reply, const QDateTime& time) : m_reply(reply), m_time(time)
    {
        start();
        m_ready.acquire();
    }
    // run checks the stop flag at least every 20 ms through its read time-out, so the wait ends
    // soon after the flag is set.
    ~FakeSntpServer() override
    {
        m_stop = true;
        wait();
    }
    quint16 port() const { return m_port; }
    int requests() const { return m_requests; }

protected:
    void run() override
    {
        QUdpSocket socket;
        QUdpSocket other;
        // Port 0 lets the system choose a free port. The second socket exists only so that
        // FromOtherPort can answer from a different port.
        socket.bind(QHostAddress::LocalHost, 0);
        other.bind(QHostAddress::LocalHost, 0);
        m_port = socket.localPort();
        m_ready.release();
        while (!m_stop) {
            // The short time-out keeps the loop polling m_stop; a wait with no time-out would
            // never notice the destructor.
            if (!socket.waitForReadyRead(20)) continue;
            while (socket.hasPendingDatagrams()) {
                QHostAddress from;
                quint16 fromPort = 0;
                // Sizing the buffer from the pending datagram reads requests of any length whole.
                QByteArray request(int(socket.pendingDatagramSize()), '\0');
                socket.readDatagram(request.data(), request.size(), &from, &fromPort);
                // Every datagram is counted, even when the server stays silent, so tests can tell
                // "never sent" apart from "not answered".
                ++m_requests;
                answer(socket, other, request, from, fromPort);
            }
        }
    }

private:
    // Builds a 48-byte reply. The first byte 0x24 means leap indicator 0, version 4, mode 4
    // (server), and byte 1 is stratum 2. The receive and transmit stamps (bytes 32 and 40) both
    // hold the server time, so no time passes on the server. Each spoiled kind then changes one
    // field.
    QByteArray packet(const QByteArray& request, Reply kind) const
    {
        QByteArray p(48, '\0');
        p[0] = char(0x24); // version 4, server
        p[1] = char(2);
        const quint64 now = ntpStamp(m_time);
        // The request's transmit stamp (bytes 40–47) becomes the reply's origin stamp (bytes
        // 24–31). This copy is only made for a full 48-byte request.
        if (request.size() >= 48) p.replace(24, 8, request.mid(40, 8));
        qToBigEndian(now, p.data() + 32);
        qToBigEndian(now, p.data() + 40);
        switch (kind) {
        case Reply::Short:
            // Cutting the reply to 40 bytes drops the transmit stamp entirely.
            p.truncate(40);
            break;
        case Reply::ClientMode:
            // 0x23 is mode 3, the client mode.
            p[0] = char(0x23);
            break;
        case Reply::WrongOrigin:
            // Flipping bits in the last origin byte makes the origin differ from the stamp the
            // client sent.
            p[31] = char(p[31] ^ 0x55);
            break;
        case Reply::Unsynchronised:
            p[1] = char(0);
            break;
        case Reply::LeapAlarm:
            // 0xE4 keeps version 4 and server mode but sets leap indicator 3, the "clock not
            // synchronised" alarm.
            p[0] = char(0xE4);
            break;
        case Reply::ZeroTransmit:
            // Overwrites the transmit stamp written above with zero.
            qToBigEndian(quint64(0), p.data() + 40);
            break;
        default:
            break;
        }
        return p;
    }

    void answer(QUdpSocket& socket, QUdpSocket& other, const QByteArray& request, const QHostAddress& to, quint16 port)
    {
        switch (m_reply) {
        case Reply::Silent:
            return;
        case Reply::FromOtherPort:
            // The contents are right but the source port is not; the test expects the client to
            // ignore this reply.
            other.writeDatagram(packet(request, Reply::Good), to, port);
            return;
        case Reply::BadThenGood:
            // Both replies go to the same address in order, so the client has to pass over the
            // first one and keep waiting for the second.
            socket.writeDatagram(packet(request, Reply::WrongOrigin), to, port);
            socket.writeDatagram(packet(request, Reply::Good), to, port);
            return;
        default:
            socket.writeDatagram(packet(request, m_reply), to, port);
        }
    }

    const Reply m_reply;
    const QDateTime m_time;
    // Released once, after the bind, to wake the constructor.
    QSemaphore m_ready;
    std::atomic<bool> m_stop{false};
    // m_port and m_requests are atomic because the server thread writes them while the test thread
    // reads them.
    std::atomic<quint16> m_port{0};
    std::atomic<int> m_requests{0};
};

// Records what would have been set; never touches the real clock.
struct RecordingSetter
{
    // Stays empty until the client calls the setter; tests use has_value to tell whether a clock
    // change was attempted at all.
    std::optional<QDateTime> set;
    bool accept = true;
    // The lambda captures this, so the RecordingSetter has to outlive the client holding the
    // lambda.
    SntpClient::ClockSetter fn()
    {
        return [this](const QDateTime& utc) {
            set = utc;
            // Returning false stands for having no right to set the clock; setsClockFromAnswer
            // expects ClockRefused in that case.
            return accept;
        };
    }
};

// Records the servers the start asks for.
struct RecordingSync : ClockSync
{
    QStringList servers;
    quint16 port = 0;
    // Only the server and port asked for are kept. Returning false means no clock change is
    // reported.
    bool synchronize(const QString& server, quint16 p) override
    {
        servers.append(server);
        port = p;
        return false;
    }
};

// Reads this process's memory map to see which shared libraries are loaded. The result is empty
// when /proc/self/maps cannot be opened.
QByteArray mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// This value is only ever used through FixedClock, which keeps it still so that the round trip
// counts as zero.
const QDateTime LocalNow(QDate(2020, 3, 1), QTime(9, 0));
} // namespace

// These registrations let both enums serve as data-table columns and as QFETCH types.
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(SntpClient::Result)

class TestSntpClient : public QObject
{
    Q_OBJECT
private slots:
    void setsClockFromAnswer_data();
    void setsClockFromAnswer();
    void serverComesFromSetting_data();
    void serverComesFromSetting();
    void serverByAddressOrName_data();
    void serverByAddressOrName();
    void answerTakenOnAThreadWithoutEventLoop();
    void untrustedRepliesAreIgnored_data();
    void untrustedRepliesAreIgnored();
    void badReplyDoesNotEndTheWait();
    void nothingSentWithoutNetworkOrServer_data();
    void nothingSentWithoutNetworkOrServer();
    void slowNameLookupIsBounded();
    // Through the network module beside this test, as the start does.
    void moduleLoadsOnceFromWorkerThreads();
    void moduleAsksTheServerFromAWorkerThread();

private:
    static SntpClient clientFor(const FakeSntpServer& server, RecordingSetter& setter);
};

static AppTests::Registration<TestSntpClient> registration("TestSntpClient");

SntpClient TestSntpClient::clientFor(const FakeSntpServer& server, RecordingSetter& setter)
{
    SntpClient client;
    client.setServer(QStringLiteral("127.0.0.1"));
    client.setPort(server.port());
    client.setNetworkCheck([] { return true; });
    client.setClockSetter(setter.fn());
    return client;
}

void TestSntpClient::setsClockFromAnswer_data()
{
    QTest::addColumn<QDateTime>("serverTime");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<SntpClient::Result>("result");
    const QDateTime y2031(QDate(2031, 5, 6), QTime(7, 8, 9, 250), Qt::UTC);
    // Past the 2036 wrap of the 32-bit seconds.
    const QDateTime y2040(QDate(2040, 2, 29), QTime(12, 0, 0, 500), Qt::UTC);
    QTest::newRow("2031") << y2031 << true << SntpClient::Result::ClockSet;
    QTest::newRow("after 2036 wrap") << y2040 << true << SntpClient::Result::ClockSet;
    // A server time earlier than the local time must also be set exactly, so a negative offset is
    // covered as well.
    QTest::newRow("earlier than the local clock")
        << QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC) << true << SntpClient::Result::ClockSet;
    // The setter is still called here but refuses, so the client reports ClockRefused.
    QTest::newRow("no right to set the clock") << y2031 << false << SntpClient::Result::ClockRefused;
}

void TestSntpClient::setsClockFromAnswer()
{
    QFETCH(QDateTime, serverTime);
    QFETCH(bool, accept);
    QFETCH(SntpClient::Result, result);
    // With the local clock standing still the round trip is zero, so the server's time is set
    // exactly; a wrong sign in the offset would land elsewhere.
    FixedClock clock(LocalNow);
    FakeSntpServer server(Reply::Good, serverTime);
    RecordingSetter setter;
    setter.accept = accept;
    SntpClient client = clientFor(server, setter);

    QCOMPARE(client.synchronize(), result);
    // Checked on every row: even a refused setter has been asked with the exact server time.
    QVERIFY(setter.set.has_value());
    QCOMPARE(setter.set->toMSecsSinceEpoch(), serverTime.toMSecsSinceEpoch());
    QCOMPARE(server.requests(), 1);
}

void TestSntpClient::serverComesFromSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("asked"); // null: nothing is asked (nor the module loaded)
    QTest::newRow("address") << QStringLiteral("127.0.0.1") << QStringLiteral("127.0.0.1");
    QTest::newRow("host name") << QStringLiteral("time.bora.net") << QStringLiteral("time.bora.net");
    QTest::newRow("padded") << QStringLiteral(" time.bora.net ") << QStringLiteral("time.bora.net");
    // Empty and blank settings both mean no server. synchronizeClock then returns false, and
    // RecordingSync sees no call.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blank") << QStringLiteral("  ") << QString();
}

void TestSntpClient::serverComesFromSetting()
{
    QFETCH(QString, setting);
    QFETCH(QString, asked);
    TempProgramDir dir;
    // Writes the SntpServer setting into the settings file of the temporary program folder, where
    // NetworkModule reads it.
    QVERIFY(IniFile(dir.filePath(SystemSettings::fileName()))
                .writeString(QStringLiteral("System"), QStringLiteral("SntpServer"), setting));
    RecordingSync sync;

    // The return value tells whether a server was asked, not whether the clock was set;
    // RecordingSync itself always returns false.
    QCOMPARE(NetworkModule::synchronizeClock(&sync), !asked.isNull());
    QCOMPARE(sync.servers, asked.isNull() ? QStringList() : QStringList{asked});
    // 123 is the standard NTP port.
    if (!asked.isNull()) QCOMPARE(sync.port, quint16(123));
}

void TestSntpClient::serverByAddressOrName_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("address") << QStringLiteral("127.0.0.1");
    // localhost goes through a name lookup, which has to reach the loopback server.
    QTest::newRow("host name") << QStringLiteral("localhost");
}

void TestSntpClient::serverByAddressOrName()
{
    QFETCH(QString, host);
    FixedClock clock(LocalNow);
    const QDateTime serverTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC);
    FakeSntpServer server(Reply::Good, serverTime);
    RecordingSetter setter;
    SntpClient client = clientFor(server, setter);
    client.setServer(host);

    QCOMPARE(client.synchronize(), SntpClient::Result::ClockSet);
    QCOMPARE(server.requests(), 1);
    QVERIFY(setter.set.has_value());
    QCOMPARE(*setter.set, serverTime);
}

void TestSntpClient::answerTakenOnAThreadWithoutEventLoop()
{
    // The start synchronises on a worker thread; a plain thread has no event loop at all, and the
    // socket must neither need one nor complain.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    FixedClock clock(LocalNow);
    const QDateTime serverTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // BadThenGood makes the client read more than one datagram without any event loop.
    FakeSntpServer server(Reply::BadThenGood, serverTime);
    RecordingSetter setter;
    SntpClient client = clientFor(server, setter);

    bool hadEventLoop = true;
    std::optional<SntpClient::Result> result;
    // A plain std::thread gets no event dispatcher; the check below confirms this was really the
    // case.
    std::thread([&] {
        hadEventLoop = QThread::currentThread()->eventDispatcher() != nullptr;
        result = client.synchronize();
    }).join();
    QVERIFY(!hadEventLoop);
    QVERIFY(result.has_value());
    QCOMPARE(*result, SntpClient::Result::ClockSet);
    QVERIFY(setter.set.has_value());
    QCOMPARE(*setter.set, serverTime);
}

void TestSntpClient::untrustedRepliesAreIgnored_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::newRow("no answer") << Reply::Silent;
    QTest::newRow("short packet") << Reply::Short;
    QTest::newRow("client mode") << Reply::ClientMode;
    QTest::newRow("not our request") << Reply::WrongOrigin;
    QTest::newRow("kiss of death") << Reply::Unsynchronised;
    QTest::newRow("clock not synchronised") << Reply::LeapAlarm;
    QTest::newRow("no transmit time") << Reply::ZeroTransmit;
    QTest::newRow("from another port") << Reply::FromOtherPort;
}

void TestSntpClient::untrustedRepliesAreIgnored()
{
    QFETCH(Reply, reply);
    FakeSntpServer server(reply, QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC));
    RecordingSetter setter;
    SntpClient client = clientFor(server, setter);

    QElapsedTimer elapsed;
    elapsed.start();
    // No row retries (requests stays 1). Each row waits out the whole receive time-out, at least
    // 450 ms, before returning NoAnswer.
    QCOMPARE(client.synchronize(), SntpClient::Result::NoAnswer);
    // The start-up waits out the receive time-out and no more.
    QVERIFY2(elapsed.elapsed() >= 450 && elapsed.elapsed() < 1500, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(!setter.set.has_value());
    QCOMPARE(server.requests(), 1);
}

void TestSntpClient::badReplyDoesNotEndTheWait()
{
    FixedClock clock(LocalNow);
    const QDateTime serverTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC);
    FakeSntpServer server(Reply::BadThenGood, serverTime);
    RecordingSetter setter;
    SntpClient client = clientFor(server, setter);

    QCOMPARE(client.synchronize(), SntpClient::Result::ClockSet);
    QVERIFY(setter.set.has_value());
    QCOMPARE(*setter.set, serverTime);
}

void TestSntpClient::nothingSentWithoutNetworkOrServer_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<QString>("host");
    QTest::addColumn<SntpClient::Result>("result");
    // With the network check false, the client stops with NoNetwork. With an empty host, it stops
    // with NoServer. Either way it ends before sending anything.
    QTest::newRow("only loopback") << false << QStringLiteral("127.0.0.1") << SntpClient::Result::NoNetwork;
    QTest::newRow("no server") << true << QString() << SntpClient::Result::NoServer;
}

void TestSntpClient::nothingSentWithoutNetworkOrServer()
{
    QFETCH(bool, network);
    QFETCH(QString, host);
    QFETCH(SntpClient::Result, result);
    FakeSntpServer server(Reply::Good, QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC));
    RecordingSetter setter;
    SntpClient client = clientFor(server, setter);
    client.setServer(host);
    client.setNetworkCheck([network] { return network; });

    QCOMPARE(client.synchronize(), result);
    QTest::qWait(100); // a stray request would have arrived by now
    QCOMPARE(server.requests(), 0);
    QVERIFY(!setter.set.has_value());
}

void TestSntpClient::slowNameLookupIsBounded()
{
    // A computer whose name server does not answer: the lookup hangs far longer than the
    // time-out, and the start must not wait for it.
    FakeSntpServer server(Reply::Good, QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC));
    RecordingSetter setter;
    SntpClient client = clientFor(server, setter);
    client.setServer(QStringLiteral("time.example"));
    // The resolver sleeps for 3 s, but synchronize has to return NotResolved within 1.5 s. The
    // client must therefore stop waiting for the lookup rather than see it through.
    client.setResolver([](const QString&) {
        QThread::sleep(3);
        return QHostAddress(QHostAddress::LocalHost);
    });

    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(client.synchronize(), SntpClient::Result::NotResolved);
    QVERIFY2(elapsed.elapsed() < 1500, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(server.requests(), 0);
    QVERIFY(!setter.set.has_value());
}

void TestSntpClient::moduleLoadsOnceFromWorkerThreads()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the process's map from /proc");
#endif
    // The module library has to sit where ProgramModule::path looks, beside this test.
    QVERIFY(QFileInfo::exists(ProgramModule::path(NetworkModule::name())));
    // Nothing before has loaded it, so the threads below are the ones that do.
    QVERIFY(!mappedFiles().contains("entrylogix_network"));

    constexpr int Threads = 4;
    std::vector<NetworkFactory*> got(Threads, nullptr);
    std::vector<QString> errors(Threads);
    QSemaphore go;
    std::vector<std::thread> threads;
    // All four threads block on the semaphore and are released together, so they race into
    // NetworkModule::factory. Equal pointers afterwards show that the module was loaded once.
    for (int i = 0; i < Threads; ++i)
        threads.emplace_back([&, i] {
            go.acquire();
            got[i] = NetworkModule::factory(&errors[i]);
        });
    go.release(Threads);
    for (std::thread& t : threads)
        t.join();

    // Only the first thread's error is printed; the other threads are compared with its pointer.
    QVERIFY2(got[0], qPrintable(errors[0]));
    for (int i = 1; i < Threads; ++i)
        QCOMPARE(got[i], got[0]);
    QVERIFY(mappedFiles().contains("entrylogix_network"));
    // Its root outlives the thread that happened to load it.
    QObject* root = ProgramModule::instance(NetworkModule::name(), nullptr);
    QVERIFY(root);
    // The module's root belongs to the main thread, not to the worker that loaded it, which has
    // already ended.
    QCOMPARE(root->thread(), QCoreApplication::instance()->thread());
}

void TestSntpClient::moduleAsksTheServerFromAWorkerThread()
{
    // Skipped where only loopback exists, because the real network check would stop the client
    // before it sends anything.
    if (!SntpClient::hasNetworkAddress()) QSKIP("no address but loopback: the client sends nothing here");
    // A reply the client must pass over, so the real clock is never set.
    FakeSntpServer server(Reply::ClientMode, QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC));
    NetworkFactory* network = NetworkModule::factory();
    QVERIFY(network);

    // Starts true, so a call that never ran would fail the check below.
    bool set = true;
    std::thread([&] { set = network->clockSync()->synchronize(QStringLiteral("127.0.0.1"), server.port()); }).join();
    QVERIFY(!set);
    QCOMPARE(server.requests(), 1);
}

#include "TestSntpClient.moc"
