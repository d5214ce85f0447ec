#include "TempProgramDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// The real program, started as a desk would start it, from a program folder of its own.
class StartupProcessTests : public QObject
{
    Q_OBJECT
private slots:
    void secondCopyEndsAndAKilledFirstCopyHoldsNothing();
    void loginWindowMapsNoneOfTheModulesLibraries();

private:
    void prepareFolder(const TempProgramDir& dir);
    void startProgram(QProcess& p, const TempProgramDir& dir);
};

void StartupProcessTests::startProgram(QProcess& p, const TempProgramDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.configHome());
    env.insert("ENTRYLOGIX_INSTANCE_LOCK", dir.filePath("instance.lock"));
    p.setProcessEnvironment(env);
    p.setProgram(dir.filePath("entrylogix"));
    p.start();
}

void StartupProcessTests::prepareFolder(const TempProgramDir& dir)
{
    QVERIFY(QFile::copy(ENTRYLOGIX_EXE, dir.filePath("entrylogix")));
    QFile::setPermissions(dir.filePath("entrylogix"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No time server: the test must not touch the network or the clock.
    QFile sys(dir.filePath("System.ini"));
    QVERIFY(sys.open(QIODevice::WriteOnly));
    sys.write("[System]\nSntpServer=\n");
    sys.close();
}

void StartupProcessTests::secondCopyEndsAndAKilledFirstCopyHoldsNothing()
{
    TempProgramDir dir;
    prepareFolder(dir);
    if (QTest::currentTestFailed()) return;

    QProcess first;
    startProgram(first, dir);
    QVERIFY(first.waitForStarted());
    // The first copy is up once its tables exist and it waits at the login.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("Data/Setup.DB")), 10000);
    QTest::qWait(1500);
    QCOMPARE(first.state(), QProcess::Running);

    QProcess second;
    startProgram(second, dir);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    first.kill(); // SIGKILL: nothing of ours runs on the way out
    QVERIFY(first.waitForFinished(5000));

    QProcess third;
    startProgram(third, dir);
    QVERIFY(third.waitForStarted());
    QVERIFY(!third.waitForFinished(2500));
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished(5000);
}

// The browser, the charts, the sound, the network and the archives are modules of their own, loaded
// when first needed: the program waiting at its login (with no time server set) has mapped none of their
// libraries, its modules beside it or not.
void StartupProcessTests::loginWindowMapsNoneOfTheModulesLibraries()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the process's map from /proc");
#endif
    TempProgramDir dir;
    prepareFolder(dir);
    if (QTest::currentTestFailed()) return;
    for (const char* module : {"entrylogix_webview.so", "entrylogix_charts.so", "entrylogix_sound.so",
                               "entrylogix_network.so", "entrylogix_archive.so"})
        QVERIFY(QFile::copy(QFileInfo(ENTRYLOGIX_EXE).dir().filePath(QLatin1String(module)), dir.filePath(module)));
    QProcess program;
    startProgram(program, dir);
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("Data/Setup.DB")), 10000);
    QTest::qWait(1500);
    QCOMPARE(program.state(), QProcess::Running);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    program.kill();
    program.waitForFinished(5000);
    QVERIFY(mapped.contains("libQt6Widgets"));
    for (const char* library :
         {"libQt6WebEngine", "libQt6Charts", "libQt6OpenGL", "libQt6Multimedia", "libpulse", "libQt6Network",
          "libgssapi_krb5", "libproxy", "libzip", "libxlsxwriter", "libcrypto", "entrylogix_"})
        QVERIFY2(!mapped.contains(library), library);
}

QTEST_MAIN(StartupProcessTests)
#include "StartupProcessTests.moc"
