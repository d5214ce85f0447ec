/*
 * Tests the rate text of DownloadRate and the FileDownloader against LoopbackHttpServer scripts.
 * rate drives DownloadRate with a FixedClock so the elapsed time is exact. The transfer tests
 * start a download and wait for finished. They then check the status, begin and progress signals
 * and the requests the server saw. Last they call saveTo on a target that already holds kOldFile,
 * which every failed or aborted download must leave unchanged, with no other file beside it.
 */
#include "DownloadRate.h"
#include "FileDownloader.h"
#include "FixedClock.h"
#include "LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

// Lets HttpScript be a column in the data-driven tables and be read back with QFETCH.
Q_DECLARE_METATYPE(HttpScript)

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, which matches neither expected content.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // Succeeds only when every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

const QByteArray kOldFile = "the file that was there before";

} // namespace

class TestDownload : public QObject
{
    Q_OBJECT
private slots:
    void rate_data();
    void rate();
    void transfer_data();
    void transfer();
    void connectionRefused();
    void slowBodyMovesProgress();
    void abortKeepsOldFile_data();
    void abortKeepsOldFile();
};

void TestDownload::rate_data()
{
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("time");

    // 512 KB in 4 s is 128 KB/s, so the 1536 KB left take 12 s. The time shows as
    // hours:minutes:seconds, each padded with a space to two places.
    QTest::newRow("512 KB in 4 s of 2048 KB") << qint64(2048 * 1024) << qint64(512 * 1024) << 4000 << "128.00 KB/s"
                                              << "남은 시간 :  0: 0:12";
    // With no time elapsed the speed is 0 and no remaining time is shown.
    QTest::newRow("first millisecond") << qint64(2048 * 1024) << qint64(700) << 0 << "0.00 KB/s"
                                       << "";
    // A total of 0 counts as unknown: the speed is shown but the remaining time is not.
    QTest::newRow("unknown total") << qint64(0) << qint64(512 * 1024) << 4000 << "128.00 KB/s"
                                   << "";
    // 1 KB received at 1 KB/s leaves 3725 KB, which takes 3725 s, that is 1 h 2 min 5 s.
    QTest::newRow("hours and minutes") << qint64(1024 * (3600 + 2 * 60 + 5 + 1)) << qint64(1024) << 1000 << "1.00 KB/s"
                                       << "남은 시간 :  1: 2: 5";
    // 3 KB in 2 s is 1.5 KB/s. The 10 KB left need about 6.67 s, shown as 6.
    QTest::newRow("seconds are cut, not rounded") << qint64(1024 * 13) << qint64(1024 * 3) << 2000 << "1.50 KB/s"
                                                  << "남은 시간 :  0: 0: 6";
    QTest::newRow("two-digit fields") << qint64(1024 * (11 * 3600 + 59 * 60 + 59 + 1)) << qint64(1024) << 1000
                                      << "1.00 KB/s"
                                      << "남은 시간 : 11:59:59";
    // 300 KB in 1.5 s is 200 KB/s with nothing left, so every time field is zero.
    QTest::newRow("complete") << qint64(300 * 1024) << qint64(300 * 1024) << 1500 << "200.00 KB/s"
                              << "남은 시간 :  0: 0: 0";
    // Receiving more than announced shows no remaining time rather than a negative one.
    QTest::newRow("more than announced") << qint64(1000) << qint64(2048) << 1000 << "2.00 KB/s"
                                         << "";
}

void TestDownload::rate()
{
    QFETCH(qint64, expected);
    QFETCH(qint64, received);
    QFETCH(int, elapsedMs);
    QFETCH(QString, speed);
    QFETCH(QString, time);

    const QDateTime start(QDate(2024, 3, 15), QTime(9, 30));
    FixedClock clock(start);
    DownloadRate rate;
    rate.begin(expected);
    clock.set(start.addMSecs(elapsedMs));
    rate.update(received);
    QCOMPARE(rate.speedText(), speed);
    QCOMPARE(rate.timeText(), time);
    QCOMPARE(rate.line(), speed + QStringLiteral("; ") + time);

    // end resets the shown speed, and a new begin starts again from 0.
    rate.end();
    QCOMPARE(rate.speedText(), QStringLiteral("0.00 KB/s"));
    rate.begin(expected);
    QCOMPARE(rate.speed(), 0.0);
}

void TestDownload::transfer_data()
{
    QTest::addColumn<HttpScript>("script");
    QTest::addColumn<qint64>("maximumSize");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("errorContains");

    const QByteArray file = HttpScript::body(100000);
    // 100000 bytes are answered both with and without a Content-Length, and both must arrive
    // whole.
    QTest::newRow("200 with length") << HttpScript::answer("HTTP/1.1 200 OK", file) << qint64(0) << true << file << "";
    QTest::newRow("200 without length") << HttpScript::answer("HTTP/1.1 200 OK", file, -1) << qint64(0) << true << file
                                        << "";
    QTest::newRow("empty file") << HttpScript::answer("HTTP/1.1 200 OK", QByteArray()) << qint64(0) << true
                                << QByteArray() << "";
    QTest::newRow("404") << HttpScript::answer("HTTP/1.1 404 Not Found", "<html>no such file</html>") << qint64(0)
                         << false << QByteArray() << "404 Not Found";
    HttpScript redirect = HttpScript::answer("HTTP/1.1 302 Found", QByteArray());
    redirect.head += "Location: /elsewhere/Zipcode.DB\r\n";
    // With the Location header added, the downloader must fail with the status text and must not
    // request the new path.
    QTest::newRow("302 is not followed") << redirect << qint64(0) << false << QByteArray() << "302 Found";

    // Only the announced bytes count; the rest must not keep the transfer alive.
    HttpScript oversized = HttpScript::answer("HTTP/1.1 200 OK", HttpScript::body(4 << 20), 10);
    // The server holds the connection open after 4 MB, so the download can finish only by stopping
    // at the 10 announced bytes.
    oversized.hangAtEnd = true;
    QTest::newRow("body longer than announced") << oversized << qint64(0) << true << HttpScript::body(10) << "";

    // With a 50000-byte limit, a 100000-byte body is refused whether its size is announced or only
    // seen while reading.
    QTest::newRow("no length, more than allowed") << HttpScript::answer("HTTP/1.1 200 OK", file, -1) << qint64(50000)
                                                  << false << QByteArray() << "파일이 너무 큽니다";
    QTest::newRow("announced more than allowed") << HttpScript::answer("HTTP/1.1 200 OK", file) << qint64(50000)
                                                 << false << QByteArray() << "파일이 너무 큽니다";
}

void TestDownload::transfer()
{
    QFETCH(HttpScript, script);
    QFETCH(qint64, maximumSize);
    QFETCH(bool, ok);
    QFETCH(QByteArray, data);
    QFETCH(QString, errorContains);

    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setScript(script);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Zipcode.DB"));
    QVERIFY(writeFile(target, kOldFile));

    FileDownloader downloader;
    // A maximumSize of 0 leaves the downloader's own limit in place.
    if (maximumSize > 0) downloader.setMaximumSize(maximumSize);
    QSignalSpy finished(&downloader, &FileDownloader::finished);
    QSignalSpy ends(&downloader, &FileDownloader::workEnd);
    QSignalSpy statuses(&downloader, &FileDownloader::status);
    const QUrl url = server.url(QStringLiteral("/zipcode/Zipcode.DB"));
    downloader.start(url);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), ok);
    // The status lines of the download windows speak Korean; the server's own answer may follow.
    QVERIFY(statuses.size() >= 2);
    QCOMPARE(statuses.first().at(0).toString(), url.host() + QStringLiteral("에 연결하는 중입니다."));
    for (const QList<QVariant>& line : statuses) {
        const QString text = line.at(0).toString();
        // Each status line must contain at least one precomposed Hangul syllable, U+AC00 to
        // U+D7A3.
        QVERIFY2(std::any_of(text.begin(), text.end(),
                             [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; }),
                 qPrintable(text));
    }
    // A successful download ends with the disconnect message as its last status.
    if (ok) QCOMPARE(statuses.last().at(0).toString(), QStringLiteral("연결을 끊었습니다."));
    QCOMPARE(downloader.succeeded(), ok);
    QVERIFY(!downloader.isRunning());
    QVERIFY2(downloader.errorString().contains(errorContains), qPrintable(downloader.errorString()));
    // The error text is empty exactly when the download succeeded.
    QCOMPARE(downloader.errorString().isEmpty(), ok);
    QCOMPARE(ends.size(), 1);

    // Only the asked path: no redirect followed. (The network stack may resend a request whose
    // answer ends at the connection's close, so the count is not fixed.)
    QVERIFY(!server.requests().isEmpty());
    for (const QByteArray& request : server.requests()) {
        // Every request must ask for the exact path and send the fixed user agent and accept
        // header.
        QVERIFY2(request.startsWith("GET /zipcode/Zipcode.DB HTTP/1.1\r\n"), request.constData());
        QVERIFY(request.contains("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)"));
        QVERIFY(request.contains("\r\nAccept: text/html, */*"));
    }

    QString error;
    // saveTo writes only after success. On failure the target keeps kOldFile and the error is
    // filled in.
    QCOMPARE(downloader.saveTo(target, &error), ok);
    QCOMPARE(readFile(target), ok ? data : kOldFile);
    QCOMPARE(error.isEmpty(), ok);
    // No temporary or partial file may remain next to the target, hidden ones included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Zipcode.DB")});
}

void TestDownload::connectionRefused()
{
    // Listening and then closing yields a local port with nothing behind it, so the connection is
    // refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    FileDownloader downloader;
    QSignalSpy finished(&downloader, &FileDownloader::finished);
    QSignalSpy begins(&downloader, &FileDownloader::workBegin);
    downloader.start(QUrl(QStringLiteral("http://127.0.0.1:%1/help/Entrylogix.chm").arg(port)));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!downloader.errorString().isEmpty());
    // No answer means no workBegin, and with no data saveTo refuses to write.
    QCOMPARE(begins.size(), 0);
    QVERIFY(!downloader.saveTo(QDir::temp().filePath(QStringLiteral("never-written"))));
}

void TestDownload::slowBodyMovesProgress()
{
    const QByteArray file = HttpScript::body(40000);
    // The head announces 40000 bytes, but the body comes in eight 5000-byte pieces 50 ms apart, so
    // progress is reported several times.
    HttpScript script = HttpScript::answer("HTTP/1.1 200 OK", QByteArray(), file.size());
    for (int i = 0; i < 8; ++i)
        script.chunks.append(file.mid(i * 5000, 5000));
    script.delayMs = 50;
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setScript(script);

    FileDownloader downloader;
    QSignalSpy begins(&downloader, &FileDownloader::workBegin);
    QSignalSpy progress(&downloader, &FileDownloader::workProgress);
    QSignalSpy finished(&downloader, &FileDownloader::finished);
    downloader.start(server.url(QStringLiteral("/upfile/Vorlet.exe")));
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.at(0).at(0).toBool());
    QCOMPARE(begins.size(), 1);
    QCOMPARE(begins.at(0).at(0).toLongLong(), qint64(40000));
    // At least four progress signals are needed, each higher than the last, ending at the full
    // 40000.
    QVERIFY2(progress.size() >= 4, qPrintable(QString::number(progress.size())));
    for (int i = 1; i < progress.size(); ++i)
        QVERIFY(progress.at(i).at(0).toLongLong() > progress.at(i - 1).at(0).toLongLong());
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(40000));
    QCOMPARE(downloader.data(), file);
}

void TestDownload::abortKeepsOldFile_data()
{
    QTest::addColumn<HttpScript>("script");
    QTest::addColumn<bool>("abortOnProgress");

    // A million bytes are announced but only 3000 are sent before the connection hangs, so only an
    // abort can end the download.
    HttpScript announced = HttpScript::answer("HTTP/1.1 200 OK", HttpScript::body(3000), 1000000);
    announced.hangAtEnd = true;
    QTest::newRow("stalls after part of the body") << announced << true;

    // No length and twenty pieces 20 ms apart, about 400 ms in all, then the connection hangs; the
    // abort at 300 ms lands mid-body.
    HttpScript endless = HttpScript::answer("HTTP/1.1 200 OK", QByteArray(), -1);
    for (int i = 0; i < 20; ++i)
        endless.chunks.append(HttpScript::body(1000));
    endless.delayMs = 20;
    endless.hangAtEnd = true;
    QTest::newRow("never finishes") << endless << false;

    // A default script has an empty head, so the server records the request and never answers.
    QTest::newRow("never answers") << HttpScript() << false;
}

void TestDownload::abortKeepsOldFile()
{
    QFETCH(HttpScript, script);
    QFETCH(bool, abortOnProgress);

    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setScript(script);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Vorlet.exe"));
    QVERIFY(writeFile(target, kOldFile));

    FileDownloader downloader;
    QSignalSpy finished(&downloader, &FileDownloader::finished);
    QSignalSpy progress(&downloader, &FileDownloader::workProgress);
    // The abort comes either from inside the first progress signal or after 300 ms.
    if (abortOnProgress)
        connect(&downloader, &FileDownloader::workProgress, &downloader, &FileDownloader::abort);
    else
        QTimer::singleShot(300, &downloader, &FileDownloader::abort);
    downloader.start(server.url(QStringLiteral("/upfile/Vorlet.exe")));

    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!downloader.isRunning());
    // An abort from the first progress signal must stop any further progress signals.
    if (abortOnProgress) QCOMPARE(progress.size(), 1);
    // An aborted download keeps no data and cannot be saved.
    QVERIFY(downloader.data().isEmpty());
    QVERIFY(!downloader.saveTo(target));
    QCOMPARE(readFile(target), kOldFile);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Vorlet.exe")});

    // Nothing arrives late once aborted.
    QTest::qWait(100);
    // After another 100 ms, finished has still been emitted only once.
    QCOMPARE(finished.size(), 1);
}

QTEST_GUILESS_MAIN(TestDownload)
#include "TestDownload.moc"
