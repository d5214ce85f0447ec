#include "AppServices.h"
#include "DataFolder.h"
#include "Database.h"
#include "LoginState.h"
#include "SchemaUpgrade.h"
#include "Startup.h"
#include "StoreFixture.h"
#include "StorePreparation.h"
#include "TFrmMain.h"
#include "TFrmSplash.h"
#include "TempProgramDir.h"
#include "TestServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {
Startup::Seams quietSeams(const QDir& lockDir, int* logins)
{
    Startup::Seams s;
    s.syncClock = [] {};
    s.login = [logins](QWidget*, LoginState& login) {
        ++*logins;
        login.logIn("홍길동", LoginState::masterLevel());
    };
    s.instanceLockPath = lockDir.filePath("instance.lock");
    s.services = [] {
        AppServices services = AppServices::standard();
        services.autoBackup = {};
        return services;
    };
    return s;
}

// A folder of an older version: many visits and no visit date index yet.
bool makeOldVisitFolder(int visits, QString* error)
{
    const QString name = QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(DataFolder::filePath("InOut.DB"));
        QSqlQuery q(db);
        ok = db.open() && q.exec("DROP INDEX IF EXISTS \"" + SchemaUpgrade::VisitDateIndex + "\"") &&
             q.exec(QString("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                            "INSERT INTO InOut (Gono, GWeek, GDate, INTime, OUTTime) SELECT printf('%05d', i % 5000), "
                            "'월', date('2020-01-01', '+' || (i % 1500) || ' days'), '09:00:00', '' FROM c")
                        .arg(visits));
        if (!ok) *error = q.lastError().text() + db.lastError().text();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

int visitIndexCount()
{
    const QString name = QUuid::createUuid().toString();
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(DataFolder::filePath("InOut.DB"));
        QSqlQuery q(db);
        if (db.open() && q.exec("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '" +
                                SchemaUpgrade::VisitDateIndex + "'") &&
            q.next())
            count = q.value(0).toInt();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

struct Shown
{
    QString text;
    int percent;
    qint64 ticks; // of a 10 ms timer of the event loop, when it was shown
};
} // namespace

class SplashStartTests : public QObject
{
    Q_OBJECT
private slots:
    void indexBuildShowsItsStepAndProgressWhileTheLoopRuns();
    void startEndsLoggedInOnEitherEngine();
    void splashDrawsItsStepAndBar();
};

// The first start on a big folder of an older version builds the visit date index: the splash
// names it and its bar moves while the event loop goes on, and the start then ends as always.
void SplashStartTests::indexBuildShowsItsStepAndProgressWhileTheLoopRuns()
{
    if (TestServer::wanted()) QSKIP("a server's indexes are made with its tables");
    TempProgramDir dir;
    QString error;
    QVERIFY2(runStoreStartup(&error), qPrintable(error));
    QVERIFY2(makeOldVisitFolder(400000, &error), qPrintable(error));
    QCOMPARE(visitIndexCount(), 0);

    qint64 ticks = 0;
    QTimer loop;
    connect(&loop, &QTimer::timeout, [&ticks] { ++ticks; });
    loop.start(10);

    int logins = 0;
    int ended = -1;
    Startup startup(quietSeams(dir.path(), &logins));
    int code = -1;
    QVERIFY(startup.start(&code, [&ended](int c) { ended = c; }));
    QVERIFY(startup.splash() && startup.splash()->isVisible());
    // The preparation runs from the splash's making on: its first step may be on it already.
    QList<Shown> shown;
    const QString atStart = startup.splash()->stepText();
    if (atStart != TFrmSplash::preparingText()) shown.append({atStart, startup.splash()->percent(), ticks});
    connect(startup.splash(), &TFrmSplash::stepShown, [&](const QString& text, int percent) {
        shown.append({text, percent, ticks});
    });
    QVERIFY(!startup.mainWindow());

    QTRY_VERIFY_WITH_TIMEOUT(startup.mainWindow() && startup.mainWindow()->isVisible(), 300000);
    QCOMPARE(ended, -1);
    QCOMPARE(logins, 1);
    QVERIFY(!startup.splash());

    QList<Shown> build;
    for (const Shown& s : shown) {
        if (s.text.startsWith(SchemaUpgrade::visitIndexStep())) build << s;
    }
    QVERIFY2(build.size() >= 5, qPrintable(QString::number(build.size())));
    QCOMPARE(build.first().percent, 0);
    QCOMPARE(build.last().percent, 100);
    QCOMPARE(build.last().text, SchemaUpgrade::visitIndexStep() + "... 100%");
    int between = 0;
    for (int i = 1; i < build.size(); ++i) {
        QVERIFY(build[i].percent >= build[i - 1].percent);
        if (build[i].percent > 0 && build[i].percent < 100) ++between;
    }
    QVERIFY(between >= 3);
    // The loop's timer kept firing while the index was built.
    QVERIFY2(build.last().ticks - build.first().ticks >= 5,
             qPrintable(QString::number(build.last().ticks - build.first().ticks)));
    QCOMPARE(shown.first().text, StorePreparation::tablesStep() + "...");
    QCOMPARE(shown.first().percent, -1);

    QCOMPARE(visitIndexCount(), 1);
    startup.mainWindow()->close();
}

void SplashStartTests::startEndsLoggedInOnEitherEngine()
{
    TempProgramDir dir;
    QString error;
    if (TestServer::wanted()) QVERIFY2(TestServer::useForAlias(&error), qPrintable(error));
    int logins = 0;
    int ended = -1;
    Startup startup(quietSeams(dir.path(), &logins));
    int code = -1;
    QVERIFY(startup.start(&code, [&ended](int c) { ended = c; }));
    QStringList texts;
    // The first step may be on the splash already (see above).
    if (startup.splash()->stepText() != TFrmSplash::preparingText()) texts << startup.splash()->stepText();
    connect(startup.splash(), &TFrmSplash::stepShown, [&texts](const QString& text, int) { texts << text; });
    QTRY_VERIFY_WITH_TIMEOUT(startup.mainWindow() && startup.mainWindow()->isVisible(), 120000);
    QCOMPARE(ended, -1);
    QCOMPARE(logins, 1);
    QVERIFY(!texts.isEmpty());
    QCOMPARE(texts.first(),
             (TestServer::wanted() ? StorePreparation::serverStep() : StorePreparation::tablesStep()) + "...");
    QCOMPARE(startup.dm()->database.isServer(), TestServer::wanted());
    QVERIFY(startup.dm()->DbSetUp.isActive());
    QCOMPARE(startup.dm()->DbSetUp.field("BackupKeep").asInteger(), 30);
    // Files: the data module took over the connection that the preparation opened on its thread,
    // and reads and commits on it from this one.
    Database& db = startup.dm()->database;
    QCOMPARE(db.connectionName().startsWith("ahead_"), !TestServer::wanted());
    QVERIFY(db.connection().isOpen());
    if (!TestServer::wanted()) {
        QVERIFY2(db.begin(&error), qPrintable(error));
        QVERIFY2(db.exec("UPDATE Setup SET BackupKeep = 31", {}, &error), qPrintable(error));
        QVERIFY2(db.commit(&error), qPrintable(error));
        QVariantList row;
        QVERIFY2(db.readRow("SELECT BackupKeep FROM Setup", {}, &row, &error), qPrintable(error));
        QCOMPARE(row.value(0).toInt(), 31);
    }
    startup.mainWindow()->close();
}

// The splash draws its step and bar itself over its picture: a measured step fills the bar as far
// as it has come; a step that cannot be measured moves a block along it, once it has lasted long
// enough to be looked at; the picture above stays as it was drawn.
void SplashStartTests::splashDrawsItsStepAndBar()
{
    TempProgramDir dir;
    TFrmSplash splash;
    QVERIFY(!splash.usesFilePicture());
    const QRect bar(24, 226, splash.width() - 48, 14);
    const QRect picture(0, 0, splash.width(), 196);
    const QColor chunk(0x4d, 0x7b, 0xb3);
    const auto filledAt = [&](const QImage& shot, int x) { return QColor(shot.pixel(x, bar.center().y())) == chunk; };
    const auto filledPart = [&](const QImage& shot) {
        int filled = 0;
        for (int x = bar.left() + 1; x < bar.right(); ++x)
            filled += filledAt(shot, x) ? 1 : 0;
        return filled;
    };
    const auto firstFilled = [&](const QImage& shot) {
        for (int x = bar.left() + 1; x < bar.right(); ++x) {
            if (filledAt(shot, x)) return x;
        }
        return -1;
    };

    const QImage start = splash.grab().toImage();
    QCOMPARE(splash.stepText(), TFrmSplash::preparingText());
    QCOMPARE(splash.percent(), -1);
    QCOMPARE(filledPart(start), 0);

    splash.showStep(QStringLiteral("자료 점검"), 1, 4);
    QCOMPARE(splash.stepText(), QStringLiteral("자료 점검... 25%"));
    QCOMPARE(splash.percent(), 25);
    QImage shot = splash.grab().toImage();
    QVERIFY(filledAt(shot, bar.left() + bar.width() / 5));
    QVERIFY(!filledAt(shot, bar.left() + bar.width() * 3 / 10));
    QCOMPARE(shot.copy(picture), start.copy(picture));
    QVERIFY(shot.copy(QRect(0, 196, splash.width(), 26)) != start.copy(QRect(0, 196, splash.width(), 26)));

    splash.showStep(QStringLiteral("자료 점검"), 3, 4);
    shot = splash.grab().toImage();
    QVERIFY(filledAt(shot, bar.left() + bar.width() * 7 / 10));
    QVERIFY(!filledAt(shot, bar.left() + bar.width() * 8 / 10));

    splash.showStep(QStringLiteral("색인 만들기"), 0, 0);
    QCOMPARE(splash.stepText(), QStringLiteral("색인 만들기..."));
    QCOMPARE(splash.percent(), -1);
    QCOMPARE(filledPart(splash.grab().toImage()), 0);
    QTRY_VERIFY_WITH_TIMEOUT(filledPart(splash.grab().toImage()) > 0, 5000);
    const int at = firstFilled(splash.grab().toImage());
    QTRY_VERIFY_WITH_TIMEOUT(firstFilled(splash.grab().toImage()) != at, 5000);
    QCOMPARE(splash.grab().toImage().copy(picture), start.copy(picture));
}

QTEST_MAIN(SplashStartTests)
#include "SplashStartTests.moc"
