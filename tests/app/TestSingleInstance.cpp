/*
 * Tests the one-copy guard by setting an in-process SingleInstance against a helper program,
 * SINGLE_INSTANCE_HOLDER. The helper holds the guard at a path and prints "held", probes it with
 * --try, uses the default per-user path with --default, or just prints "idle" and waits with
 * --idle. A --try probe exits with 3 while another process holds the guard and with 0 otherwise.
 * init gives every test a new temporary folder, so no guard file carries over from one test to the
 * next.
 */
#include "AppTests.h"
#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function; the lock path points into a "guard" subfolder that the new
    // folder does not hold yet.
    void init();
    void killedHolderLeavesGuardFree();
    void otherProcessIsKeptOutWhileHeld();
    void releaseLetsTheNextCopyIn();
    void startedProgramDoesNotKeepGuard();
    void eachUserHasAGuardOfItsOwn();

private:
    // Starts the helper and waits for its first line ("held" or "idle").
    static bool startHelper(QProcess& process, const QStringList& args, const QByteArray& expect);

    // Replaced by init before each test; the old QTemporaryDir is destroyed then, removing its
    // folder and any lock file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_lock;
};

// Registers this class with AppTests under its name; there is no QTEST_MAIN in this file.
static AppTests::Registration<TestSingleInstance> registration("TestSingleInstance");

void TestSingleInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_lock = m_dir->filePath(QStringLiteral("guard/entrylogix.lock"));
}

// Collects output until a whole line has come or five seconds pass with nothing new, then trims
// it, so "held\n" matches "held". On a false return the process is left as it is, and the QProcess
// destructor ends it.
bool TestSingleInstance::startHelper(QProcess& process, const QStringList& args, const QByteArray& expect)
{
    process.start(QStringLiteral(SINGLE_INSTANCE_HOLDER), args);
    if (!process.waitForStarted(5000)) return false;
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(5000))
        out += process.readAllStandardOutput();
    return out.trimmed() == expect;
}

void TestSingleInstance::killedHolderLeavesGuardFree()
{
    QProcess holder;
    QVERIFY(startHelper(holder, {m_lock}, "held"));

    SingleInstance second(m_lock);
    QElapsedTimer waited;
    waited.start();
    // The helper holds the guard, so this acquire with its default wait fails; the check below
    // pins that wait between 200 ms and 1.5 s.
    QVERIFY(!second.acquire());
    // It gives up after its wait, not at once and not much later.
    QVERIFY2(waited.elapsed() >= 200 && waited.elapsed() < 1500, qPrintable(QString::number(waited.elapsed())));

    // With SIGKILL the helper runs no cleanup, so acquiring afterwards shows that a dead holder
    // leaves nothing blocking the next copy.
    holder.kill(); // SIGKILL: no chance to clean up
    QVERIFY(holder.waitForFinished(5000));
    QVERIFY(second.acquire());
}

void TestSingleInstance::otherProcessIsKeptOutWhileHeld()
{
    SingleInstance first(m_lock);
    QVERIFY(first.acquire());

    QProcess other;
    other.start(QStringLiteral(SINGLE_INSTANCE_HOLDER), {m_lock, QStringLiteral("--try")});
    QVERIFY(other.waitForFinished(5000));
    // A --try probe from another process gets exit code 3 while this process holds the guard, and
    // 0 once it is released.
    QCOMPARE(other.exitCode(), 3);

    first.release();
    other.start(QStringLiteral(SINGLE_INSTANCE_HOLDER), {m_lock, QStringLiteral("--try")});
    QVERIFY(other.waitForFinished(5000));
    QCOMPARE(other.exitCode(), 0);
}

void TestSingleInstance::releaseLetsTheNextCopyIn()
{
    auto first = std::make_unique<SingleInstance>(m_lock);
    QVERIFY(first->acquire());
    // A second acquire on the same object succeeds rather than blocking on its own guard.
    QVERIFY(first->acquire()); // asking again while holding keeps it

    SingleInstance second(m_lock);
    // A wait of 0 makes the refusal immediate instead of waiting out a time-out.
    QVERIFY(!second.acquire(0));
    // Destroying the holder frees the guard without any explicit release call.
    first.reset();
    QVERIFY(second.acquire(0));
    QVERIFY(second.isHeld());
}

void TestSingleInstance::startedProgramDoesNotKeepGuard()
{
    // The update utility is started by the program just before it ends; it must not inherit
    // the guard, or the updated program could not start while the utility runs.
    auto first = std::make_unique<SingleInstance>(m_lock);
    QVERIFY(first->acquire());
    QProcess child;
    // The child starts while the guard is held. If it kept the guard, next.acquire(0) below would
    // fail after first is gone.
    QVERIFY(startHelper(child, {QStringLiteral("--idle")}, "idle"));
    first.reset();

    SingleInstance next(m_lock);
    QVERIFY(next.acquire(0));
    child.kill();
    child.waitForFinished(5000);
}

#include "TestSingleInstance.moc"

void TestSingleInstance::eachUserHasAGuardOfItsOwn()
{
    // Two users differ in their runtime folders.
    const QString userA = m_dir->filePath(QStringLiteral("run-a"));
    const QString userB = m_dir->filePath(QStringLiteral("run-b"));
    for (const QString& dir : {userA, userB}) {
        // Each runtime folder is made owner-only (mode 0700), as runtime folders are required to
        // be.
        QVERIFY(QDir().mkpath(dir));
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Stands for "run as this user" by changing only XDG_RUNTIME_DIR; everything else is taken
    // from this process's environment.
    const auto as = [](QProcess& p, const QString& runtime) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        p.setProcessEnvironment(env);
    };
    QProcess holder;
    as(holder, userA);
    QVERIFY(startHelper(holder, {QStringLiteral("--default")}, "held"));
    // The default guard file lands in user A's runtime folder, under the same file name that
    // defaultLockPath gives in this process.
    QVERIFY(QFileInfo::exists(QDir(userA).filePath(QFileInfo(SingleInstance::defaultLockPath()).fileName())));

    QProcess sameUser;
    as(sameUser, userA);
    sameUser.start(QStringLiteral(SINGLE_INSTANCE_HOLDER), {QStringLiteral("--default"), QStringLiteral("--try")});
    QVERIFY(sameUser.waitForFinished(10000));
    QCOMPARE(sameUser.exitCode(), 3);

    QProcess otherUser;
    as(otherUser, userB);
    otherUser.start(QStringLiteral(SINGLE_INSTANCE_HOLDER), {QStringLiteral("--default"), QStringLiteral("--try")});
    QVERIFY(otherUser.waitForFinished(10000));
    // A different runtime folder gives a different guard file, so the probe gets in even while
    // user A's holder is running.
    QCOMPARE(otherUser.exitCode(), 0);
    holder.kill();
    holder.waitForFinished();
}
