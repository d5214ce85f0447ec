#include "AppPaths.h"
#include "LoopbackHttpServer.h"
#include "SuremFixture.h"
#include "TFrmDllDownLoad.h"
#include "TFrmSurem.h"
#include "TrustedLibrary.h"
#include "VerifiedCopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

HttpScript serve(const QByteArray& content, int pieces = 4)
{
    HttpScript s;
    s.head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
             QByteArray::number(content.size()) + "\r\n";
    const qsizetype step = content.size() / pieces + 1;
    for (qsizetype i = 0; i < content.size(); i += step)
        s.chunks << content.mid(i, step);
    s.delayMs = 5;
    return s;
}

HttpScript notFound()
{
    HttpScript s;
    s.head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n";
    return s;
}

// The account the attacks run as.
constexpr uid_t kOtherAccount = 65534;

// Every folder from path up to the root may be passed through by another account.
void openTheWayTo(const QString& path)
{
    for (QDir d(path); !d.isRoot(); d.cdUp()) {
        struct stat st;
        if (::stat(QFile::encodeName(d.path()).constData(), &st) == 0)
            ::chmod(QFile::encodeName(d.path()).constData(), (st.st_mode & 07777) | 0011);
    }
}

// FolderSwapper run as another account: it renames away every new folder of checked copies in the
// given folders and puts its own, holding the untrusted library, in its place.
class Attacker
{
public:
    bool start(const QString& library, const QString& fileName, const QStringList& folders)
    {
        m_process.setChildProcessModifier([] {
            // No way back to this account's rights.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherAccount) != 0 || ::setuid(kOtherAccount) != 0)
                ::_exit(9);
        });
        m_process.start(QStringLiteral(FOLDER_SWAPPER), QStringList{library, fileName} + folders);
        if (!m_process.waitForStarted(5000)) return false;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
        }
        return m_process.readLine().trimmed() == "ready";
    }
    // Ends the attack; how many folders it swapped.
    long finish()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) m_process.kill();
        return m_process.readAllStandardOutput().trimmed().toLong();
    }
    ~Attacker()
    {
        if (m_process.state() != QProcess::NotRunning) finish();
    }

private:
    QProcess m_process;
};

QString requestPath(const QByteArray& request)
{
    return QString::fromLatin1(request.split(' ').value(1));
}

// Clicks the dialog's button and waits until the dialog has ended.
void download(TFrmDllDownLoad& dialog)
{
    dialog.show();
    dialog.findChild<QPushButton*>(QStringLiteral("btnDown"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 10000);
}

} // namespace

class TestDllDownload : public QObject
{
    Q_OBJECT
private slots:
    void trustedLibraryIsSavedAndLoads();
    void untrustedDownloadIsNotKept_data();
    void untrustedDownloadIsNotKept();
    void failedDownloadNamesUrlAndSkipsTheRest();
    void xroshotGetsLibraryAndConfiguration();
    void windowOffersDownloadAndLoadsWhatCame();
    void closingTheDialogLoadsNothing();
    void swappingTheFileDuringLoadNeverRunsOtherCode();
    void anotherAccountSwappingFoldersNeverRunsItsCode_data();
    void anotherAccountSwappingFoldersNeverRunsItsCode();
    void loadedBytesAreNowhereInTheProgramFolder();
};

void TestDllDownload::trustedLibraryIsSavedAndLoads()
{
    SuremFixture fx(false);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    fx.setSystem(QStringLiteral("DownloadHost"), QStringLiteral("127.0.0.1:%1").arg(server.url(QString()).port()));
    const QByteArray library = readFile(SuremFixture::simulatorPath());
    server.setScript(serve(library));

    TFrmDllDownLoad dialog;
    dialog.setFiles(TFrmDllDownLoad::suremFiles());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("DLL 다운받기"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblMessage"))->text(),
             QStringLiteral("필요한 DLL 파일이 없습니다."));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("btnDown"))->text(), QStringLiteral("DLL 전송받기"));
    download(dialog);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(fx.dialogs.messages(), QStringList());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(requestPath(server.requests().at(0)),
             QStringLiteral("/upfile/") + TrustedLibrary::platformFileName("surem"));
    QCOMPARE(readFile(fx.libraryPath()), library);
    auto* progress = dialog.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QCOMPARE(progress->maximum(), int(library.size()));
    QCOMPARE(progress->value(), int(library.size()));

    // The window now finds it without asking for anything.
    auto w = fx.openWindow();
    QVERIFY(w->libraryLoaded());
    QCOMPARE(fx.dialogs.messages(), QStringList());
}

void TestDllDownload::untrustedDownloadIsNotKept_data()
{
    QTest::addColumn<QString>("trusted");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("other digest") << QString(64, QLatin1Char('a')) << "관리자가 승인한 파일과 다릅니다";
    QTest::newRow("nothing trusted") << ""
                                     << "SuremSha256";
}

void TestDllDownload::untrustedDownloadIsNotKept()
{
    QFETCH(QString, trusted);
    QFETCH(QString, mentions);

    SuremFixture fx(false);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    fx.setSystem(QStringLiteral("DownloadHost"), QStringLiteral("127.0.0.1:%1").arg(server.url(QString()).port()));
    fx.setSystem(QStringLiteral("SuremSha256"), trusted);
    server.setScript(serve(readFile(SuremFixture::simulatorPath())));
    // An older copy under the same name must not be loaded in its place.
    QVERIFY(writeFile(fx.libraryPath(), "old copy"));

    TFrmDllDownLoad dialog;
    dialog.setFiles(TFrmDllDownLoad::suremFiles());
    download(dialog);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!QFile::exists(fx.libraryPath()));
    QCOMPARE(fx.dialogs.messages().size(), 1);
    QVERIFY2(fx.dialogs.messages().at(0).contains(mentions), qPrintable(fx.dialogs.messages().at(0)));
}

void TestDllDownload::failedDownloadNamesUrlAndSkipsTheRest()
{
    SuremFixture fx(false);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    fx.setSystem(QStringLiteral("DownloadHost"), QStringLiteral("127.0.0.1:%1").arg(server.url(QString()).port()));
    server.setScript(notFound());

    TFrmDllDownLoad dialog;
    dialog.setFiles(TFrmDllDownLoad::xroshotFiles());
    download(dialog);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(fx.dialogs.messages().size(), 1);
    QVERIFY(fx.dialogs.messages().at(0).contains(server.url(QStringLiteral("/upfile/")).toString()));
    QVERIFY(fx.dialogs.messages().at(0).contains(QStringLiteral("404")));
    QVERIFY(!QFile::exists(AppPaths::programFile(QStringLiteral("x_msggate.conf"))));
}

void TestDllDownload::xroshotGetsLibraryAndConfiguration()
{
    SuremFixture fx(false);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    fx.setSystem(QStringLiteral("DownloadHost"), QStringLiteral("127.0.0.1:%1").arg(server.url(QString()).port()));
    // The server gives the same bytes for both files: trusted as the library, kept as the configuration.
    const QByteArray content = "gateway bytes";
    fx.setSystem(QStringLiteral("XroshotSha256"), TrustedLibrary::sha256Of(content).toUpper());
    server.setScript(serve(content, 1));

    TFrmDllDownLoad dialog;
    dialog.setFiles(TFrmDllDownLoad::xroshotFiles());
    download(dialog);

    QCOMPARE(fx.dialogs.messages(), QStringList());
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(requestPath(server.requests().at(0)),
             QStringLiteral("/upfile/") + TrustedLibrary::platformFileName(QStringLiteral("x_msggate_r")));
    QCOMPARE(requestPath(server.requests().at(1)), QStringLiteral("/upfile/x_msggate.conf"));
    QCOMPARE(readFile(AppPaths::programFile(TrustedLibrary::platformFileName(QStringLiteral("x_msggate_r")))), content);
    QCOMPARE(readFile(AppPaths::programFile(QStringLiteral("x_msggate.conf"))), content);
}

void TestDllDownload::windowOffersDownloadAndLoadsWhatCame()
{
    SuremFixture fx(false);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    fx.setSystem(QStringLiteral("DownloadHost"), QStringLiteral("127.0.0.1:%1").arg(server.url(QString()).port()));
    server.setScript(serve(readFile(SuremFixture::simulatorPath())));

    whenDownloadDialogShows(
        [](TFrmDllDownLoad* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("btnDown"))->click(); });
    auto w = fx.openWindow();

    QVERIFY(w->libraryLoaded());
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("pnlDll"))->text(), QStringLiteral("DLL OK"));
    fx.addMember("0001", "김하나", "010-1111-0001");
    w->LoadRecipients(fx.mailingList(), nullptr);
    fx.login(*w);
    fx.setMemo(*w, QStringLiteral("받은 라이브러리로"));
    fx.send(*w);
    QCOMPARE(fx.outboxNames(), QStringList{"김하나"});
}

void TestDllDownload::closingTheDialogLoadsNothing()
{
    SuremFixture fx(false);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    fx.setSystem(QStringLiteral("DownloadHost"), QStringLiteral("127.0.0.1:%1").arg(server.url(QString()).port()));
    server.setScript(serve(readFile(SuremFixture::simulatorPath())));

    whenDownloadDialogShows([](TFrmDllDownLoad* dialog) { dialog->close(); });
    auto w = fx.openWindow();

    QVERIFY(!w->libraryLoaded());
    QVERIFY(server.requests().isEmpty());
    QVERIFY(!QFile::exists(fx.libraryPath()));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("pnlDll"))->text(), QStringLiteral("DLL 실패"));
    QCOMPARE(fx.dialogs.messages(), QStringList());
}

// One thread keeps replacing the library in the program folder, by rename, with either the trusted
// simulator or a library that leaves a mark when any of its code runs, while loads go on. Loads of
// both kinds must be seen, so the swap really raced the check; the mark must never appear.
void TestDllDownload::swappingTheFileDuringLoadNeverRunsOtherCode()
{
    SuremFixture fx;
    QVERIFY(fx.isReady());
    const QByteArray trusted = readFile(SuremFixture::simulatorPath());
    const QByteArray untrusted = readFile(QStringLiteral(UNTRUSTED_LIBRARY));
    QVERIFY(!trusted.isEmpty() && !untrusted.isEmpty());
    const QString mark = AppPaths::programFile(QStringLiteral("untrusted-ran"));
    qputenv("ENTRYLOGIX_UNTRUSTED_MARK", QFile::encodeName(mark));

    const QString target = fx.libraryPath();
    const QString trustedSpare = AppPaths::programFile(QStringLiteral("spare-trusted"));
    const QString untrustedSpare = AppPaths::programFile(QStringLiteral("spare-untrusted"));
    std::atomic_bool stop = false;
    std::thread swapper([&] {
        for (unsigned i = 0; !stop; ++i) {
            const bool good = i % 2 == 0;
            const QString spare = good ? trustedSpare : untrustedSpare;
            if (!writeFile(spare, good ? trusted : untrusted)) continue;
            std::rename(QFile::encodeName(spare).constData(), QFile::encodeName(target).constData());
        }
    });
    int loaded = 0;
    int refused = 0;
    // Most tries find the file gone (a refusal deletes it); go on until both kinds are plenty.
    QElapsedTimer budget;
    budget.start();
    while ((loaded < 150 || refused < 150) && budget.elapsed() < 90000) {
        TrustedLibrary library(QStringLiteral("surem"), QStringLiteral("SuremSha256"));
        QString message;
        if (library.load(&message)) {
            ++loaded;
            library.unload();
        } else if (!message.isEmpty()) {
            ++refused;
        }
    }
    stop = true;
    swapper.join();

    qInfo("%d loads, %d refusals", loaded, refused);
    QVERIFY(loaded > 0);
    QVERIFY(refused > 0);
    QVERIFY2(!QFileInfo::exists(mark), "the untrusted library's code ran");

    // The mark does show when that library's code runs.
    QLibrary direct(QStringLiteral(UNTRUSTED_LIBRARY));
    QVERIFY2(direct.load(), qPrintable(direct.errorString()));
    QVERIFY(QFileInfo::exists(mark));
    direct.unload();
    qunsetenv("ENTRYLOGIX_UNTRUSTED_MARK");
}

void TestDllDownload::anotherAccountSwappingFoldersNeverRunsItsCode_data()
{
    QTest::addColumn<bool>("memory");
    QTest::newRow("memory file") << true;
    QTest::newRow("user's runtime folder") << false;
}

// Another account that may write the program folder renames away every new folder there and puts
// its own in its place, holding a library that leaves a mark when any of its code runs. It
// really can: a folder made as the checked copies were made is swapped within the test. Hundreds
// of loads go on meanwhile; each loads the trusted library and the mark never appears.
void TestDllDownload::anotherAccountSwappingFoldersNeverRunsItsCode()
{
    QFETCH(bool, memory);
    const VerifiedCopy::Place place = memory ? VerifiedCopy::Place::Memory : VerifiedCopy::Place::RuntimeFolder;
    if (::geteuid() != 0) QSKIP("acting as another account needs root");

    SuremFixture fx;
    QVERIFY(fx.isReady());
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const VerifiedCopy::Place oldPlace = VerifiedCopy::place();
    VerifiedCopy::setPlace(place);
    const QString mark = runtime.filePath(QStringLiteral("untrusted-ran"));
    qputenv("ENTRYLOGIX_UNTRUSTED_MARK", QFile::encodeName(mark));

    // The program folder is open to the other account, as a badly installed one is.
    const QString programDir = AppPaths::dataDir();
    openTheWayTo(programDir);
    QVERIFY(QFile::setPermissions(programDir, QFileDevice::Permissions(0x7777)));
    const QString untrusted = QDir(programDir).filePath(QStringLiteral("untrusted-bytes"));
    QVERIFY(QFile::copy(QStringLiteral(UNTRUSTED_LIBRARY), untrusted));
    QFile::setPermissions(untrusted, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    Attacker attacker;
    QVERIFY(attacker.start(untrusted, TrustedLibrary::platformFileName(QStringLiteral("surem")),
                           {programDir, runtime.path()}));
    // The attack works on an owner-only folder in the program folder, as the copies once were.
    QByteArray decoy = QFile::encodeName(QDir(programDir).filePath(QStringLiteral(".verified-XXXXXX")));
    QVERIFY(::mkdtemp(decoy.data()));
    QTRY_VERIFY(QFileInfo(QFile::decodeName(decoy)).ownerId() == kOtherAccount);

    int loaded = 0;
    for (int i = 0; i < 300; ++i) {
        TrustedLibrary library(QStringLiteral("surem"), QStringLiteral("SuremSha256"));
        QString message;
        QVERIFY2(library.load(&message), qPrintable(message + library.errorString()));
        // The trusted simulator itself: it knows its accounts.
        QVERIFY(library.resolve("UserLogin"));
        ++loaded;
        library.unload();
    }
    const long swapped = attacker.finish();
    qInfo("%d loads, %ld folders swapped", loaded, swapped);

    VerifiedCopy::setPlace(oldPlace);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    qunsetenv("ENTRYLOGIX_UNTRUSTED_MARK");
    QVERIFY2(!QFileInfo::exists(mark), "the other account's library ran");
    QCOMPARE(swapped, 1L); // the decoy alone
    QCOMPARE(loaded, 300);
}

// A loaded library leaves nothing of itself where other accounts may write, and nothing at all
// in a folder once it is unloaded.
void TestDllDownload::loadedBytesAreNowhereInTheProgramFolder()
{
    SuremFixture fx;
    QVERIFY(fx.isReady());
    const auto entries = [] {
        return QDir(AppPaths::dataDir())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList before = entries();
    {
        TrustedLibrary library(QStringLiteral("surem"), QStringLiteral("SuremSha256"));
        QString message;
        QVERIFY2(library.load(&message), qPrintable(message + library.errorString()));
        QCOMPARE(entries(), before);
        // Nothing is in any folder at all: the bytes are an anonymous memory file.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QString loadedFrom = QString::fromLocal8Bit(maps.readAll());
        QVERIFY2(loadedFrom.contains(QStringLiteral("/memfd:") + library.fileName()), qPrintable(loadedFrom));
        QVERIFY(!loadedFrom.contains(fx.libraryPath()));
        // The original can go; what is loaded stays.
        QVERIFY(QFile::remove(fx.libraryPath()));
        QVERIFY(library.resolve("UserLogin"));
    }
    QVERIFY(!entries().contains(TrustedLibrary::platformFileName(QStringLiteral("surem"))));
}

QTEST_MAIN(TestDllDownload)
#include "TestDllDownload.moc"
