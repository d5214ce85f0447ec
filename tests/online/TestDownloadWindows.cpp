/*
 * A Qt Test suite that drives the zipcode, help and utility download windows against a scripted
 * loopback HTTP server, then checks the one dialog shown, the bytes left at the target, and that
 * the target folder gains or loses no files. Each case scripts the server, writes its port into
 * System.ini as DownloadHost before building the window, and for the utility also stores the
 * trusted SHA-256 digest. It then clicks download and waits on FileDownloader::finished. init
 * gives each row a fresh StoreFixture and ScriptedDialogs, so settings and recorded dialogs never
 * leak between rows. HelpOpener and UpdateOpener are tested with a RecordingShell, so nothing is
 * really opened, except in the last test, which runs the utility for real.
 */
#include "AppPaths.h"
#include "DataFolder.h"
#include "FileDownloader.h"
#include "HelpOpener.h"
#include "IniFile.h"
#include "LoginState.h"
#include "LoopbackHttpServer.h"
#include "RecordingShell.h"
#include "Schema.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"
#include "TFrmDownload.h"
#include "TFrmHelpDown.h"
#include "TFrmZipcodeDownload.h"
#include "TableFile.h"
#include "UpdateOpener.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Needed so HttpScript can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(HttpScript)

namespace {

// Picks the window, local target and request path in the table-driven tests; makeWindow, targetOf
// and pathOf each switch over all three values.
enum class Kind
{
    Zipcode,
    Help,
    Utility
};

// Gives an empty array when the file cannot be opened, so a missing target reads the same as an
// empty one in the before/after comparisons.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// True only when every byte was written; a short write counts as failure.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Splits content into about `pieces` chunks sent delayMs apart, so progress arrives several times.
// Example: 60000 bytes in 6 pieces gives step 10001, so chunks start at 0, 10001, … 50005, which
// is six chunks with the last one 9995 bytes. The +1 keeps step at 1 or more when content is
// shorter than pieces, so the loop always advances.
HttpScript slowly(const QByteArray& content, bool announce, int pieces, int delayMs)
{
    // The third argument is the announced length; -1 leaves it unannounced, as in the rows named
    // "without length".
    HttpScript s = HttpScript::answer("HTTP/1.1 200 OK", QByteArray(), announce ? content.size() : -1);
    const int step = int(content.size() / pieces) + 1;
    for (int i = 0; i < content.size(); i += step)
        s.chunks.append(content.mid(i, step));
    s.delayMs = delayMs;
    return s;
}

// A SQLite file made by these statements, as it would come from the web host.
QByteArray sqliteFile(const QStringList& statements)
{
    // The temporary folder and the made file are removed when this function returns, so the bytes
    // must be read before then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("made.db"));
    bool ok = true;
    {
        // A separate named connection keeps the default connection, which the store uses,
        // untouched.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& s : statements)
            ok = ok && q.exec(s);
        // Finishing the query and closing the database before reading ensures the file on disk
        // holds every statement's result.
        q.finish();
        db.close();
    }
    // Qt wants the connection removed only after every QSqlDatabase and QSqlQuery using it is
    // gone, hence the inner scope above.
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    // An empty result stands for failure; zipcodeTable_data checks the good table is not empty.
    return ok ? readFile(path) : QByteArray();
}

// Num carries no key in these columns, so a table built from them has no index at all.
const QString kZipColumns = QStringLiteral(
    "Num INTEGER, Zipcode TEXT, Sido TEXT, Gugun TEXT, Dong TEXT, Ri TEXT, Bunji TEXT, iland TEXT, abulk TEXT");

// Three rows with Num 1 to 3; zipcodeTable expects a count of 3 and finds '612-020' by the second
// row's Dong.
QStringList zipRows()
{
    return {QStringLiteral("INSERT INTO Zipcode VALUES (1,'135-080','서울','강남구','역삼동','','','','')"),
            QStringLiteral("INSERT INTO Zipcode VALUES (2,'612-020','부산','해운대구','우동','','','','')"),
            QStringLiteral("INSERT INTO Zipcode VALUES (3,'302-120','대전','서구','둔산동','','','','')")};
}

// The table as the web host serves it: rows, no index at all.
QByteArray downloadedZipTable()
{
    return sqliteFile(QStringList{QStringLiteral("CREATE TABLE Zipcode (") + kZipColumns + QLatin1Char(')')} +
                      zipRows());
}

// Only the port comes from the server; the host is always 127.0.0.1. Tests call this before
// creating a window.
void setDownloadHost(const LoopbackHttpServer& server)
{
    IniFile ini(AppPaths::programFile(QStringLiteral("System.ini")));
    ini.writeString(QStringLiteral("System"), QStringLiteral("DownloadHost"),
                    QStringLiteral("127.0.0.1:%1").arg(server.url(QString()).port()));
}

// Only the zipcode window takes a pointer argument, and here it gets nullptr; zipcodeTable passes
// a data module instead. The final nullptr is reached only for a value outside the enum.
std::unique_ptr<TFrmFileDownload> makeWindow(Kind kind)
{
    switch (kind) {
    case Kind::Zipcode:
        return std::make_unique<TFrmZipcodeDownload>(nullptr);
    case Kind::Help:
        return std::make_unique<TFrmHelpDown>();
    case Kind::Utility:
        return std::make_unique<TFrmDownload>();
    }
    return nullptr;
}

// The local file each window replaces, which the tests read before and after a download.
QString targetOf(Kind kind)
{
    switch (kind) {
    case Kind::Zipcode:
        return DataFolder::filePath(QStringLiteral("Zipcode.db"));
    case Kind::Help:
        return AppPaths::programFile(QStringLiteral("Entrylogix.chm"));
    case Kind::Utility:
        return UpdateOpener::utilityPath();
    }
    return QString();
}

// The path the server must see in the request line of the first request.
QString pathOf(Kind kind)
{
    switch (kind) {
    case Kind::Zipcode:
        return QStringLiteral("/zipcode/Zipcode.DB");
    case Kind::Help:
        return QStringLiteral("/help/Entrylogix.chm");
    case Kind::Utility:
        return QStringLiteral("/upfile/") + UpdateOpener::utilityFileName();
    }
    return QString();
}

// Hidden files are included and the list is sorted by name, so a leftover partial or temporary
// file shows up as a difference.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Closes the next modal window once it is up and tells its name.
void closeModalWhenShown(QString* name, int tries = 500)
{
    QTimer::singleShot(10, qApp, [name, tries] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            *name = w->objectName();
            w->close();
        } else if (tries > 0) {
            closeModalWhenShown(name, tries - 1);
        }
    });
}

// Written into the target before a download, so a failed or cancelled run can be shown to leave it
// byte for byte.
const QByteArray kOldFile = "the file that was there before";
// The expected message texts are compared exactly for non-error dialogs, spacing included.
const QString kDone = QStringLiteral("받기가  완료 되었습니다.");
const QString kFailed = QStringLiteral("서버에 파일이 없거나, 서버에 연결할 수 없습니다.");
const QString kZipDone = QStringLiteral("받기가 완료 되었습니다.프로그램을 다시 실행하세요");
const QString kZipFailed = QStringLiteral("서버에 파일[Zipcode.DB]이 없거나, 서버에 연결할 수 없습니다.");

} // namespace

// QtTest runs each private slot as a test, after its _data slot, once per row; init and cleanup
// wrap every row.
class TestDownloadWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void transfer_data();
    void transfer();
    void progressAndSpeed_data();
    void progressAndSpeed();
    void closeWhileRunning_data();
    void closeWhileRunning();
    void zipcodeTable_data();
    void zipcodeTable();
    void zipcodeWindowEndsProgram();
    void defaultHost();

    void helpOpener_data();
    void helpOpener();
    void updateOpener_data();
    void updateOpener();
    void updateUtilityRunsFromTheCheckedBytes();

private:
    // The fixture provides the store and its folders; ScriptedDialogs records each dialog with its
    // kind, text, caption and icon, and gives the answer chosen by answerQuestion.
    std::unique_ptr<StoreFixture> m_store;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestDownloadWindows::init()
{
    m_store = std::make_unique<StoreFixture>();
    // A fixture that is not ready fails the row at once with its own error text.
    QVERIFY2(m_store->isReady(), qPrintable(m_store->error()));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestDownloadWindows::cleanup()
{
    // Released in the reverse order of creation.
    m_dialogs.reset();
    m_store.reset();
}

void TestDownloadWindows::transfer_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<HttpScript>("script");
    QTest::addColumn<bool>("refused");
    // saved also decides the outcome: non-empty means success (window closes as Accepted), empty
    // means failure (window stays open as Rejected).
    QTest::addColumn<QByteArray>("saved"); // empty: the old file stays
    QTest::addColumn<QString>("messageKind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");

    // This 120000-byte body is also what transfer() records as the approved utility digest.
    const QByteArray file = HttpScript::body(120000);
    QTest::newRow("help, 200 with length") << Kind::Help << HttpScript::answer("HTTP/1.1 200 OK", file) << false << file
                                           << "information" << kDone << "Status Message";
    QTest::newRow("help, 200 without length") << Kind::Help << HttpScript::answer("HTTP/1.1 200 OK", file, -1) << false
                                              << file << "information" << kDone << "Status Message";
    QTest::newRow("utility, 200") << Kind::Utility << HttpScript::answer("HTTP/1.1 200 OK", file) << false << file
                                  << "information" << kDone << "Status Message";
    // The approved utility is the 120,000-byte body; any other file is not kept.
    QTest::newRow("utility, not the approved file")
        << Kind::Utility << HttpScript::answer("HTTP/1.1 200 OK", HttpScript::body(5000)) << false << QByteArray()
        << "error" << UpdateOpener::untrustedMessage() << "Status Message";
    QTest::newRow("help, 404") << Kind::Help << HttpScript::answer("HTTP/1.1 404 Not Found", "<html>gone</html>")
                               << false << QByteArray() << "warning" << kFailed << "Status Message";
    // An empty script with refused set: transfer() points DownloadHost at a port nobody listens
    // on.
    QTest::newRow("utility, refused") << Kind::Utility << HttpScript() << true << QByteArray() << "warning" << kFailed
                                      << "Status Message";
    QTest::newRow("zipcode, 404") << Kind::Zipcode << HttpScript::answer("HTTP/1.1 404 Not Found", "<html>gone</html>")
                                  << false << QByteArray() << "warning" << kZipFailed << "Status Message";
    QTest::newRow("zipcode, refused") << Kind::Zipcode << HttpScript() << true << QByteArray() << "warning"
                                      << kZipFailed << "Status Message";

    // The Location header is present but not followed: the window reports an error dialog whose
    // text contains the status line, with the caption "Exception!".
    HttpScript redirect = HttpScript::answer("HTTP/1.1 302 Found", QByteArray());
    redirect.head += "Location: /elsewhere\r\n";
    QTest::newRow("help, 302") << Kind::Help << redirect << false << QByteArray() << "error"
                               << "302 Found"
                               << "Exception!";
    QTest::newRow("zipcode, 302") << Kind::Zipcode << redirect << false << QByteArray() << "error"
                                  << "302 Found"
                                  << "Exception!";

    // The rest of an oversized body is not waited for.
    HttpScript oversized = HttpScript::answer("HTTP/1.1 200 OK", HttpScript::body(4 << 20), 1000);
    oversized.hangAtEnd = true;
    QTest::newRow("help, body far larger than announced")
        << Kind::Help << oversized << false << HttpScript::body(1000) << "information" << kDone << "Status Message";
}

void TestDownloadWindows::transfer()
{
    QFETCH(Kind, kind);
    QFETCH(HttpScript, script);
    QFETCH(bool, refused);
    QFETCH(QByteArray, saved);
    QFETCH(QString, messageKind);
    QFETCH(QString, message);
    QFETCH(QString, caption);

    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setScript(script);
    if (refused) {
        // Listening and then closing gets a local port that is free, so connecting to it is
        // refused. The scripted server keeps running but is never reached.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        IniFile(AppPaths::programFile(QStringLiteral("System.ini")))
            .writeString(QStringLiteral("System"), QStringLiteral("DownloadHost"),
                         QStringLiteral("127.0.0.1:%1").arg(port));
    } else {
        setDownloadHost(server);
    }
    const QString target = targetOf(kind);
    // Only the 120000-byte body matches this digest, which is why the 5000-byte row is not kept.
    if (kind == Kind::Utility)
        IniFile(AppPaths::programFile(QStringLiteral("System.ini")))
            .writeString(QStringLiteral("System"), QStringLiteral("UpdaterSha256"),
                         QCryptographicHash::hash(HttpScript::body(120000), QCryptographicHash::Sha256).toHex());
    // The zipcode target is not pre-written; before holds whatever the fixture left there.
    if (kind != Kind::Zipcode) QVERIFY(writeFile(target, kOldFile));
    const QByteArray before = readFile(target);
    const QStringList folderBefore = filesIn(QFileInfo(target).path());

    auto window = makeWindow(kind);
    window->show();
    // The spy exists before the click so the finished signal cannot be missed.
    QSignalSpy finished(window->downloader(), &FileDownloader::finished);
    auto* button = window->findChild<QPushButton*>(QStringLiteral("btnDownload"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("다운로드"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The button is disabled while the transfer runs, so a second click cannot start another one.
    QVERIFY(!button->isEnabled());
    QVERIFY(finished.wait(10000));

    if (!refused) {
        QVERIFY(!server.requests().isEmpty());
        // Checks both the path and the HTTP/1.1 request line; on failure the whole request is
        // printed.
        QVERIFY2(server.requests().first().startsWith("GET " + pathOf(kind).toLatin1() + " HTTP/1.1\r\n"),
                 server.requests().first().constData());
    }
    // Exactly one dialog per outcome, whether success, failure or error.
    QCOMPARE(m_dialogs->shown().size(), 1);
    QCOMPARE(m_dialogs->shown().at(0).kind, messageKind);
    QVERIFY2(m_dialogs->shown().at(0).text.contains(message), qPrintable(m_dialogs->shown().at(0).text));
    // Error text may carry more around the status line, so it is matched with contains only.
    if (messageKind != QLatin1String("error")) QCOMPARE(m_dialogs->shown().at(0).text, message);
    QCOMPARE(m_dialogs->shown().at(0).caption, caption);

    const bool ok = !saved.isEmpty();
    QCOMPARE(window->isVisible(), !ok);
    QCOMPARE(window->result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(readFile(target), ok ? saved : before);
    // The listing is unchanged both ways: no partial or temporary file stays behind, and no file
    // is removed.
    QCOMPARE(filesIn(QFileInfo(target).path()), folderBefore);
    // After a failure the button is enabled again, so the user can retry.
    if (!ok) QVERIFY(button->isEnabled()); // can be tried again
    auto* list = window->findChild<QListWidget*>(QStringLiteral("lstStatus"));
    // The status list holds at least a start line and an end line, with the last one selected, and
    // pnlStatus shows that same line.
    QVERIFY(list->count() >= 2);
    QCOMPARE(list->currentRow(), list->count() - 1);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("pnlState"))->text(), QStringLiteral("상태"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("pnlStatus"))->text(), list->currentItem()->text());
}

void TestDownloadWindows::progressAndSpeed_data()
{
    QTest::addColumn<bool>("announce");
    QTest::newRow("with length") << true;
    QTest::newRow("without length") << false;
}

void TestDownloadWindows::progressAndSpeed()
{
    QFETCH(bool, announce);
    // 60000 bytes in 6 chunks sent 60 ms apart, so several progress events arrive with time
    // between them.
    const QByteArray file = HttpScript::body(60000);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setScript(slowly(file, announce, 6, 60));
    setDownloadHost(server);

    TFrmHelpDown window;
    window.show();
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    auto* panel = window.findChild<QLabel*>(QStringLiteral("pnlStatus"));
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);

    // Read the window right after it took each progress event.
    QStringList lines;
    QList<int> values;
    QList<int> maxima;
    // The lambdas run synchronously on each signal, so they capture the bar and panel as the
    // window left them for that event.
    connect(window.downloader(), &FileDownloader::workProgress, this, [&] {
        lines << panel->text();
        values << bar->value();
        maxima << bar->maximum();
    });
    QString atEnd;
    int valueAtEnd = -1;
    connect(window.downloader(), &FileDownloader::workEnd, this, [&] {
        atEnd = panel->text();
        valueAtEnd = bar->value();
    });
    QSignalSpy finished(window.downloader(), &FileDownloader::finished);
    window.btnDownloadClick();
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.at(0).at(0).toBool());

    // At least three progress events are expected out of the six chunks; on failure the lines are
    // printed joined by '|'.
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join('|')));
    // Speed has two decimals; the remaining time is three fields of two characters each, where the
    // first character may be a space.
    const QRegularExpression withTime(
        QStringLiteral("^Download Speed \\d+\\.\\d\\d KB/s; 남은 시간 : [ \\d]\\d:[ \\d]\\d:[ \\d]\\d$"));
    const QRegularExpression withoutTime(QStringLiteral("^Download Speed \\d+\\.\\d\\d KB/s; $"));
    for (int i = 0; i < lines.size(); ++i) {
        // Before any time has passed no remaining time can be known.
        const bool timed = announce && !lines[i].startsWith(QLatin1String("Download Speed 0.00 "));
        QVERIFY2((timed ? withTime : withoutTime).match(lines[i]).hasMatch(), qPrintable(lines[i]));
        // The maximum is the file size when the length is announced, and 0 otherwise; with both
        // minimum and maximum at 0, QProgressBar shows a busy indicator.
        QCOMPARE(maxima[i], announce ? file.size() : 0);
    }
    if (announce) {
        // The values rise strictly with each event and end at the full 60000 bytes.
        for (int i = 1; i < values.size(); ++i)
            QVERIFY(values[i] > values[i - 1]);
        QCOMPARE(values.last(), file.size());
    }
    QCOMPARE(atEnd, QStringLiteral("Transfer Complete."));
    // At workEnd the panel reads "Transfer Complete." and the bar is already back to 0.
    QCOMPARE(valueAtEnd, 0);
    QCOMPARE(readFile(HelpOpener::helpPath()), file);
}

void TestDownloadWindows::closeWhileRunning_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<HttpScript>("script");

    // Announces 1,000,000 bytes, sends only 3000, then keeps the connection open, so the transfer
    // never ends on its own.
    HttpScript stalls = HttpScript::answer("HTTP/1.1 200 OK", HttpScript::body(3000), 1000000);
    stalls.hangAtEnd = true;
    QTest::newRow("help, stalls after part of the body") << Kind::Help << stalls;
    QTest::newRow("zipcode, stalls after part of the body") << Kind::Zipcode << stalls;

    // 400 chunks of 2000 bytes, 5 ms apart, with no length: 800,000 bytes over at least 2 s, then
    // the connection hangs open.
    HttpScript endless = HttpScript::answer("HTTP/1.1 200 OK", QByteArray(), -1);
    for (int i = 0; i < 400; ++i)
        endless.chunks.append(HttpScript::body(2000));
    endless.delayMs = 5;
    endless.hangAtEnd = true;
    QTest::newRow("utility, never finishes") << Kind::Utility << endless;
    // An empty script: the connection is accepted but no answer ever comes.
    QTest::newRow("help, never answers") << Kind::Help << HttpScript();
}

void TestDownloadWindows::closeWhileRunning()
{
    QFETCH(Kind, kind);
    QFETCH(HttpScript, script);

    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setScript(script);
    setDownloadHost(server);
    const QString target = targetOf(kind);
    if (kind == Kind::Utility)
        IniFile(AppPaths::programFile(QStringLiteral("System.ini")))
            .writeString(QStringLiteral("System"), QStringLiteral("UpdaterSha256"),
                         QCryptographicHash::hash(HttpScript::body(120000), QCryptographicHash::Sha256).toHex());
    if (kind != Kind::Zipcode) QVERIFY(writeFile(target, kOldFile));
    const QByteArray before = readFile(target);
    const QStringList folderBefore = filesIn(QFileInfo(target).path());

    auto window = makeWindow(kind);
    window->show();
    QSignalSpy finished(window->downloader(), &FileDownloader::finished);
    window->btnDownloadClick();
    // qWait keeps the event loop running, so the transfer advances while the test waits.
    QTest::qWait(300);
    // Still painting and taking events while the transfer hangs.
    QVERIFY(window->isDownloading());
    QVERIFY(finished.isEmpty());
    auto* panel = window->findChild<QLabel*>(QStringLiteral("pnlStatus"));
    QVERIFY(!panel->text().isEmpty());

    // Closing mid-transfer must stop the download at once, with no dialog, the old file intact and
    // no partial file left.
    window->close();
    QVERIFY(!window->isVisible());
    QVERIFY(!window->isDownloading());
    // Gives late signals time to arrive, so a dialog raised after the close would still be caught.
    QTest::qWait(100);
    QVERIFY(m_dialogs->shown().isEmpty());
    QCOMPARE(readFile(target), before);
    QCOMPARE(filesIn(QFileInfo(target).path()), folderBefore);
}

// Accepted content is a SQLite file holding a Zipcode table with every column and a unique Num;
// each other row breaks one of these.
void TestDownloadWindows::zipcodeTable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");

    const QByteArray good = downloadedZipTable();
    // A failure here aborts the data function, and so every row of the test.
    QVERIFY(!good.isEmpty());
    QTest::newRow("table without indexes") << good << true;
    // A table that already has its key is accepted as well.
    QTest::newRow("table with its key") << sqliteFile(QStringList{QStringLiteral("CREATE TABLE Zipcode (Num INTEGER "
                                                                                 "PRIMARY KEY AUTOINCREMENT, Zipcode "
                                                                                 "TEXT, Sido TEXT, Gugun TEXT, Dong "
                                                                                 "TEXT, Ri TEXT, Bunji TEXT, iland "
                                                                                 "TEXT, abulk TEXT)")} +
                                                      zipRows())
                                        << true;
    QTest::newRow("an error page sent as 200") << QByteArray("<html><body>Not here</body></html>") << false;
    // Half a valid SQLite file, as if the transfer was cut short.
    QTest::newRow("cut short") << good.left(good.size() / 2) << false;
    QTest::newRow("another table") << sqliteFile({QStringLiteral("CREATE TABLE Other (a TEXT)")}) << false;
    QTest::newRow("a field missing") << sqliteFile({QStringLiteral(
                                            "CREATE TABLE Zipcode (Num INTEGER, Zipcode TEXT, Dong TEXT)")})
                                     << false;
    // Setting every Num to 1 leaves duplicates, so no primary key on Num can be built and the file
    // is rejected.
    QTest::newRow("numbers repeat, no key possible")
        << sqliteFile(QStringList{QStringLiteral("CREATE TABLE Zipcode (") + kZipColumns + QLatin1Char(')')} +
                      zipRows() + QStringList{QStringLiteral("UPDATE Zipcode SET Num = 1")})
        << false;
}

void TestDownloadWindows::zipcodeTable()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);

    TDm& dm = m_store->dm();
    // A customer added before the download lets the test show afterwards that the store still
    // holds it and still accepts new ones.
    QVERIFY(m_store->addCustomer(QStringLiteral("00001"), QStringLiteral("홍길동")) > 0);
    const QString table = DataFolder::filePath(QStringLiteral("Zipcode.db"));
    const QByteArray before = readFile(table);
    const QStringList folderBefore = filesIn(DataFolder::path());

    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setScript(HttpScript::answer("HTTP/1.1 200 OK", content));
    setDownloadHost(server);
    TFrmZipcodeDownload window(&dm);
    window.show();
    QSignalSpy finished(window.downloader(), &FileDownloader::finished);
    window.btnDownloadClick();
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.at(0).at(0).toBool());

    // Exactly one message: the zipcode success text, or the zipcode failure text.
    QCOMPARE(m_dialogs->messages(), QStringList{ok ? kZipDone : kZipFailed});
    QCOMPARE(window.isVisible(), !ok);
    // Replacing the table leaves no temporary or backup file in the data folder.
    QCOMPARE(filesIn(DataFolder::path()), folderBefore);
    // The data module is back on its tables either way.
    QVERIFY(dm.database.isOpen());
    QCOMPARE(dm.DbGomast.recordCount(), 1);
    QVERIFY(m_store->addCustomer(QStringLiteral("00002"), QStringLiteral("김철수")) > 0);
    if (!ok) {
        // On rejection the old table stays byte for byte.
        QCOMPARE(readFile(table), before);
        return;
    }

    // The running program already reads the new file, not the one it had attached.
    QSqlQuery now;
    QString error;
    // exec takes the SQL, named bindings, an error out-parameter and the query to fill.
    QVERIFY(dm.database.exec(QStringLiteral("SELECT COUNT(*) FROM Zipcode"), {}, &error, &now));
    QVERIFY(now.next());
    QCOMPARE(now.value(0).toInt(), 3);
    // Releases the query before the data module is closed below.
    now.finish();

    // The next start finds a table it can use as its own.
    dm.closeAll();
    dm.closeDatabase();
    QVERIFY2(runStoreStartup(&error), qPrintable(error));
    QStringList indexes = TableFile::indexNames(table, Schema::zipcode(), &error);
    QVERIFY(indexes.contains(QStringLiteral("Idong")));
    bool primary = false;
    QVERIFY(TableFile::hasPrimaryIndex(table, Schema::zipcode(), &primary, &error));
    QVERIFY(primary);
    // After reopening, the second row is found by Dong through the new table, and the customer
    // count shows both customers survived.
    QVERIFY2(dm.open(DataFolder::path(), &error), qPrintable(error));
    QSqlQuery q;
    QVERIFY(dm.database.exec(QStringLiteral("SELECT Zipcode FROM Zipcode WHERE Dong = :dong"),
                             {{QStringLiteral("dong"), QStringLiteral("우동")}}, &error, &q));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("612-020"));
    QVERIFY(dm.database.exec(QStringLiteral("SELECT COUNT(*) FROM Zipcode"), {}, &error, &q));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3);
    QCOMPARE(dm.DbGomast.recordCount(), 2);
}

// execute opens the zipcode window modally; the timer closes it. It must return true and show no
// message of its own.
void TestDownloadWindows::zipcodeWindowEndsProgram()
{
    QString shown;
    closeModalWhenShown(&shown);
    QVERIFY(TFrmZipcodeDownload::execute(nullptr, nullptr));
    QCOMPARE(shown, QStringLiteral("TFrmZipcodeDownload"));
    QVERIFY(m_dialogs->shown().isEmpty());
}

// The fresh fixture sets no DownloadHost, so each window falls back to its built-in host; the
// request paths match pathOf.
void TestDownloadWindows::defaultHost()
{
    TFrmZipcodeDownload zip(nullptr);
    TFrmHelpDown help;
    TFrmDownload utility;
    QCOMPARE(zip.url().toString(), QStringLiteral("http://www.entrylogix.co.kr/zipcode/Zipcode.DB"));
    QCOMPARE(help.url().toString(), QStringLiteral("http://www.entrylogix.co.kr/help/Entrylogix.chm"));
    QCOMPARE(utility.url().toString(),
             QStringLiteral("http://www.entrylogix.co.kr/upfile/") + UpdateOpener::utilityFileName());
    QCOMPARE(zip.windowTitle(), QStringLiteral("우편번호 다운로드"));
    QCOMPARE(help.windowTitle(), QStringLiteral("도움말 다운로드"));
    QCOMPARE(utility.windowTitle(), QStringLiteral("유틸리티 다운로드"));
}

// The window column names the modal window expected, and is empty when none should appear.
void TestDownloadWindows::helpOpener_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("window"); // the download window shown, if any

    QTest::newRow("present: opened") << true << false << "";
    QTest::newRow("missing, No") << false << false << "";
    QTest::newRow("missing, Yes: download window") << false << true << "TFrmHelpDown";
}

void TestDownloadWindows::helpOpener()
{
    QFETCH(bool, present);
    QFETCH(bool, answer);
    QFETCH(QString, window);

    // RecordingShell records opened and started paths and working directories instead of launching
    // anything.
    RecordingShell shell;
    if (present) QVERIFY(writeFile(HelpOpener::helpPath(), "help"));
    m_dialogs->answerQuestion(answer);
    QString shown;
    // The closer is armed only when a window is expected; otherwise shown stays empty and must
    // equal "".
    if (!window.isEmpty()) closeModalWhenShown(&shown);

    HelpOpener::open(nullptr);

    // A present help file is opened as a document, never started, with the program folder as its
    // working directory.
    QCOMPARE(shell.opened, present ? QStringList{HelpOpener::helpPath()} : QStringList());
    if (present) QCOMPARE(shell.workingDirs, QStringList{AppPaths::programDir()});
    QCOMPARE(m_dialogs->questions(),
             present ? QStringList() : QStringList{QStringLiteral("도움말 파일이 없습니다. \r다운로드 할까요?")});
    QCOMPARE(shown, window);
    QVERIFY(shell.started.isEmpty());
}

void TestDownloadWindows::updateOpener_data()
{
    QTest::addColumn<QByteArray>("utility"); // empty: not in the program folder
    // The digest stored as UpdaterSha256; an empty value means nothing is written to System.ini.
    QTest::addColumn<QString>("trusted");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("window");

    const QByteArray program = "#!/bin/sh\necho update\n";
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());
    QTest::newRow("trusted: started") << program << digest << false << true << ""
                                      << "";
    // Spaces around the digest and capital hex digits are still accepted.
    QTest::newRow("trusted, written in capitals") << program << ("  " + digest.toUpper() + " ") << false << true << ""
                                                  << "";
    // Changes only the first hex digit: to '1' if it was '0', otherwise to '0', so the digest
    // always differs by exactly one character.
    QTest::newRow("another digest: deleted")
        << program << QString(digest).replace(0, 1, digest.startsWith('0') ? "1" : "0") << false << false
        << UpdateOpener::untrustedMessage() << "";
    QTest::newRow("nothing trusted: deleted")
        << program << QString() << false << false << UpdateOpener::nothingTrustedMessage() << "";
    QTest::newRow("missing, No") << QByteArray() << digest << false << false << ""
                                 << "";
    QTest::newRow("missing, Yes: download window") << QByteArray() << digest << true << false << ""
                                                   << "TFrmDownload";
}

void TestDownloadWindows::updateOpener()
{
    QFETCH(QByteArray, utility);
    QFETCH(QString, trusted);
    QFETCH(bool, answer);
    QFETCH(bool, started);
    QFETCH(QString, message);
    QFETCH(QString, window);

    RecordingShell shell;
    LoginState login;
    // The user logs in at master level; every row ends with the user logged out.
    login.logIn(QStringLiteral("관리자"), LoginState::masterLevel());
    if (!trusted.isEmpty())
        IniFile(AppPaths::programFile(QStringLiteral("System.ini")))
            .writeString(QStringLiteral("System"), QStringLiteral("UpdaterSha256"), trusted);
    const QString path = UpdateOpener::utilityPath();
    if (!utility.isEmpty()) QVERIFY(writeFile(path, utility));
    m_dialogs->answerQuestion(answer);
    QString shown;
    if (!window.isEmpty()) closeModalWhenShown(&shown);

    UpdateOpener::run(nullptr, login);

    // What starts is the bytes that were checked, held in memory, in no folder another account
    // could write.
    QCOMPARE(shell.started.size(), started ? 1 : 0);
    if (started) {
        // The started path is not the file on disk but a /proc/self/fd/ descriptor path, and the
        // bytes behind it equal the checked utility.
        QVERIFY(shell.started.first() != path);
        QVERIFY2(shell.started.first().startsWith(QStringLiteral("/proc/self/fd/")), qPrintable(shell.started.first()));
        QCOMPARE(shell.startedContents.first(), utility);
        QCOMPARE(shell.workingDirs, QStringList{AppPaths::programDir()});
    }
    QVERIFY(shell.opened.isEmpty());
    // Only a started utility stays; an untrusted one is gone.
    QCOMPARE(QFileInfo::exists(path), started);
    QCOMPARE(m_dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(m_dialogs->questions(),
             utility.isEmpty()
                 ? QStringList{QStringLiteral("업데이트 유틸리티가 없습니다.\r\r유틸리티를 다운로드 할까요?")}
                 : QStringList());
    // Asked with the information icon.
    if (utility.isEmpty()) QCOMPARE(m_dialogs->shown().last().icon, QStringLiteral("information"));
    QCOMPARE(shown, window);
    // The program ends next, in every case without the automatic backup.
    QVERIFY(!login.isLoggedIn());
}

// The utility really starts from the memory file, a script as well as a program: the script's
// interpreter opens it by its descriptor after the start. The program folder is left as it was.
void TestDownloadWindows::updateUtilityRunsFromTheCheckedBytes()
{
    // The script writes the path it was run by ($0) into a file outside the program folders, and
    // the mark path is quoted with single quotes for the shell.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString mark = outside.filePath(QStringLiteral("ran"));
    const QByteArray utility = "#!/bin/sh\necho \"$0\" > '" + QFile::encodeName(mark) + "'\n";
    // The stored digest matches these exact bytes, so the utility counts as trusted and no message
    // is expected.
    IniFile(AppPaths::programFile(QStringLiteral("System.ini")))
        .writeString(QStringLiteral("System"), QStringLiteral("UpdaterSha256"),
                     QString::fromLatin1(QCryptographicHash::hash(utility, QCryptographicHash::Sha256).toHex()));
    QVERIFY(writeFile(UpdateOpener::utilityPath(), utility));
    const QStringList before = QDir(AppPaths::dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    LoginState login;
    // run is called without a login, unlike updateOpener.
    UpdateOpener::run(nullptr, login);

    QCOMPARE(m_dialogs->messages(), QStringList());
    // The utility runs on its own, so the test polls for the mark for up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(mark).size() > 0, 10000);
    QFile ran(mark);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    // The mark holding a /proc/self/fd/ path shows that the shell read the script through the
    // descriptor, not through the path on disk.
    QVERIFY(ran.readAll().startsWith("/proc/self/fd/"));
    // The data folder listing, hidden entries included, is the same as before, so no copy of the
    // utility was written there.
    QCOMPARE(QDir(AppPaths::dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// QTEST_MAIN builds the QApplication and runs every slot; the .moc include is needed because this
// Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestDownloadWindows)
#include "TestDownloadWindows.moc"
