/*
 * Drives the start-up and the main window of the check-in program through Qt Test, from the first
 * login to closing. Each slot makes its own program folder (TempProgramDir) or StoreFixture, then
 * starts Startup or constructs TFrmMain directly. It checks window state, status panels, grid
 * layouts saved in the ini, login levels, damaged-file handling, and the order of showing the
 * login against building the main window. quietSeams puts callbacks in place of the clock sync,
 * the login and the automatic backup, and ScriptedDialogs records message boxes. Timers and the
 * FirstOf filter act on windows while a modal loop runs.
 */
#include "AppServices.h"
#include "CheckInDesk.h"
#include "DataFolder.h"
#include "DataSetModel.h"
#include "FixedClock.h"
#include "IniFile.h"
#include "LoginState.h"
#include "PassStore.h"
#include "ScriptedDialogs.h"
#include "Startup.h"
#include "StatusPanel.h"
#include "StoreFixture.h"
#include "SystemSettings.h"
#include "TDm.h"
#include "TFrmInside.h"
#include "TFrmLogIn.h"
#include "TFrmMain.h"
#include "TempProgramDir.h"
#include "VisitRecorder.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The automatic backup at closing has tests of its own: none runs unless one is given.
Startup::Seams quietSeams(QDir lockDir, std::function<void(QWidget*, LoginState&)> login,
                          std::function<void(QWidget*, TDm*, const LoginState&)> autoBackup = {})
{
    Startup::Seams s;
    s.syncClock = [] {};
    s.login = std::move(login);
    // The instance lock sits in the test's own folder, so two Startups over the same folder meet
    // the same lock, as secondStartOnTheSameComputerIsRefused needs.
    s.instanceLockPath = lockDir.filePath("instance.lock");
    // autoBackup is captured by value because this lambda runs after quietSeams has returned. Each
    // call builds the standard services and swaps in only the backup.
    s.services = [autoBackup] {
        AppServices services = AppServices::standard();
        services.autoBackup = autoBackup;
        return services;
    };
    return s;
}

// Triggers the action and returns what read() takes from the modal window it opens, which is
// then closed.
QString readModal(QAction* action, const std::function<QString(QWidget*)>& read)
{
    // Stays "<no window>" when no visible modal appeared before trigger() returned, which tells a
    // missing window apart from an empty field.
    QString out = QStringLiteral("<no window>");
    QTimer poll;
    // If the action opens its window with a nested event loop, this timer fires inside it.
    // Stopping at the first visible modal makes read() run once, and close() ends that loop so
    // trigger() can return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll.stop();
        out = read(modal);
        modal->close();
    });
    poll.start(20);
    action->trigger();
    return out;
}

// Texts of the eight status panels, index 0 to 7. The captions are at 0, 2 and 4, each followed by
// its value.
QStringList statusTexts(TFrmMain* w)
{
    QStringList out;
    for (int i = 0; i < 8; ++i)
        out << w->statusPanel(i)->text();
    return out;
}

// Calls a step at the first paint of a top-level window of this class, and at its first show.
class FirstOf : public QObject
{
public:
    // Installed on the whole application, so it also sees windows created later, such as the login
    // the start opens. Qt removes the filter again when this object is destroyed.
    FirstOf(const char* className, std::function<void(QWidget*)> shown, std::function<void(QWidget*)> painted)
        : m_className(className), m_shown(std::move(shown)), m_painted(std::move(painted))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // inherits() also matches subclasses by meta-object. Returning false on every path lets
        // each event go on to the widget unchanged.
        if (!watched->isWidgetType() || !watched->inherits(m_className)) return false;
        auto* w = static_cast<QWidget*>(watched);
        // Each flag is set before its step runs, so a step that shows or repaints the window does
        // not trigger itself again. Show and paint are tracked apart, so both steps may run.
        if (event->type() == QEvent::Show && !m_sawShow) {
            m_sawShow = true;
            if (m_shown) m_shown(w);
        } else if (event->type() == QEvent::Paint && !m_sawPaint) {
            m_sawPaint = true;
            if (m_painted) m_painted(w);
        }
        return false;
    }

private:
    const char* m_className;
    std::function<void(QWidget*)> m_shown;
    std::function<void(QWidget*)> m_painted;
    // Never reset: only the first show and the first paint across all matching widgets count.
    bool m_sawShow = false;
    bool m_sawPaint = false;
};

// The login window on the screen now, if any.
TFrmLogIn* loginUp()
{
    // Hidden login windows left over from an earlier step are skipped.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* login = qobject_cast<TFrmLogIn*>(top); login && login->isVisible()) return login;
    return nullptr;
}

} // namespace

class MainWindowTests : public QObject
{
    Q_OBJECT

    // Who is at the desk for the tests that make a main window of their own.
    LoginState m_login;

private slots:
    // m_login is one object shared by all slots; emptying it here means a test that builds
    // TFrmMain directly starts logged out unless it logs in.
    void init() { m_login.reset(); }
    void startToLoggedInMainWindow();
    void unreadableSystemSettingsStopTheStart();
    void windowsGetTheStartupsObjects();
    // Early: a later test may open a web window in this process.
    void startLoadsNoBrowserEngine();
    void damagedTableFileIsReportedAfterTheStart();
    void cancelledLoginEndsWithoutAutomaticBackup();
    void loginIsPaintedBeforeTheMainWindowIsBuilt();
    void loginCancelledBeforeTheMainWindowWasBuilt();
    void windowFirstShownActivatedOrClosedIsBuilt_data();
    void windowFirstShownActivatedOrClosedIsBuilt();
    void cardReadWhileTheLoginIsUp_data();
    void cardReadWhileTheLoginIsUp();
    void secondStartOnTheSameComputerIsRefused();
    void levelRulesFollowLogOff();
    void gridLayoutSurvivesRestartAndActivationUndoesChanges();
    void everyMenuItemIsThere_data();
    void everyMenuItemIsThere();
    void switchAndEscapeKeys();
    void updateCommandEndsTheProgramWithoutBackup();
    void monitorListShowsAndHides();
    void skinFollowsLumwaveIni_data();
    void skinFollowsLumwaveIni();
    void occupancyFollowsChecksAndItsListChoosesTheMember();
    void passStandingFollowsTheRowAndChecks();
    void statusPanelsFitFromEightHundredPixels_data();
    void statusPanelsFitFromEightHundredPixels();
};

void MainWindowTests::startToLoggedInMainWindow()
{
    TempProgramDir dir;
    int logins = 0;
    // The login seam logs in as master without any window. Counting calls shows that prepare()
    // asks for the login exactly once.
    Startup startup(quietSeams(dir.path(), [&](QWidget*, LoginState& login) {
        ++logins;
        login.logIn("홍길동", LoginState::masterLevel());
    }));
    int code = -1;
    // As the tests below show, prepare() returns the main window when the start goes on, and null
    // when it ends, leaving the exit code in code.
    TFrmMain* w = startup.prepare(&code);
    QVERIFY(w);
    QCOMPARE(logins, 1);
    QCOMPARE(QApplication::applicationName(), QStringLiteral("출입 체크"));
    w->show();
    // Maximizing may take effect after show() returns, so the check waits for it.
    QTRY_VERIFY(w->isMaximized());
    QCOMPARE(w->windowTitle(), QStringLiteral("출입 체크 프로그램 [입장 상태]"));
    const QStringList panels = statusTexts(w);
    QCOMPARE(panels[0], QStringLiteral("사용자"));
    QCOMPARE(panels[1], QStringLiteral("홍길동"));
    QCOMPARE(panels[2], QStringLiteral("권한"));
    QCOMPARE(panels[3], QStringLiteral("마스터"));
    QCOMPARE(panels[4], QStringLiteral("판매자"));
    QVERIFY(panels[5].contains(" Tel:"));
    QCOMPARE(panels[6], QStringLiteral("프로그램 버전 : 1.1.0.0"));
    // The panel must show TempProgramDir's data folder, so the start used the test's folder.
    QCOMPARE(panels[7], QStringLiteral("데이터 경로 : ") + dir.dataDir());
    QVERIFY(w->isVisible());
    w->close();
}

// A System.ini that is there but cannot be read would give every setting its built-in value
// (the scramble key among them): the start says so and ends before the login.
void MainWindowTests::unreadableSystemSettingsStopTheStart()
{
    TempProgramDir dir;
    // A directory named System.ini: the path exists but cannot be read as a file.
    QVERIFY(QDir(dir.path()).mkdir("System.ini"));
    QVERIFY(QFileInfo(dir.filePath("System.ini")).isDir());
    ScriptedDialogs dialogs;
    int logins = 0;
    Startup startup(quietSeams(dir.path(), [&](QWidget*, LoginState& login) { ++logins; }));
    int code = -1;
    // The start ends with code 1, and neither the login nor the data module is made.
    QVERIFY(!startup.prepare(&code));
    QCOMPARE(code, 1);
    QCOMPARE(logins, 0);
    QVERIFY(!startup.dm());
    // Exactly one dialog, of kind error, whose text starts with the read failure and names the
    // file.
    QCOMPARE(dialogs.shown().size(), 1);
    QCOMPARE(dialogs.shown().constFirst().kind, QStringLiteral("error"));
    QVERIFY2(dialogs.lastMessage().startsWith(QStringLiteral("설정 파일을 읽지 못했습니다.")),
             qPrintable(dialogs.lastMessage()));
    QVERIFY(dialogs.lastMessage().contains(QStringLiteral("System.ini")));

    // Once readable again, the next start goes on, reading the file anew.
    QVERIFY(QDir(dir.path()).rmdir("System.ini"));
    // The directory is replaced by a real file holding DoubleScanSeconds=7.
    QFile f(dir.filePath("System.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[System]\nDoubleScanSeconds=7\n");
    f.close();
    // A fresh Startup over the same folder. The login count reaching 1 shows that only this start
    // got as far as the login.
    Startup again(quietSeams(dir.path(), [&](QWidget*, LoginState& login) { ++logins; }));
    QVERIFY2(again.prepare(&code), qPrintable(dialogs.lastMessage()));
    QCOMPARE(logins, 1);
    // The 7 written above reaches the desk, so the file was read anew and not taken from the
    // failed start.
    QCOMPARE(again.mainWindow()->desk()->doubleScanSeconds(), 7);
}

// The start-up makes one data module and one login state and hands them on: the login gets the
// state, the main window both, and the windows it opens read the data module they were given,
// not whichever one was made last.
void MainWindowTests::windowsGetTheStartupsObjects()
{
    TempProgramDir dir;
    // Set by the login seam and compared below with the startup's own state, which shows both are
    // the same object.
    LoginState* given = nullptr;
    Startup startup(quietSeams(dir.path(), [&](QWidget*, LoginState& login) {
        given = &login;
        login.logIn("홍길동", LoginState::masterLevel());
    }));
    int code = -1;
    TFrmMain* w = startup.prepare(&code);
    QVERIFY(w);
    QCOMPARE(given, &startup.login());
    QCOMPARE(&w->login(), &startup.login());
    QCOMPARE(w->dm(), startup.dm());
    QVERIFY(startup.login().isLoggedIn());

    TDm* dm = startup.dm();
    QString error;
    // Setup and Damdang are changed straight in the database. refresh() reloads the data module's
    // datasets, so windows opened from it see ReadEnd 7 and one user.
    QVERIFY2(dm->database.exec("UPDATE Setup SET ReadEnd = 7", {}, &error), qPrintable(error));
    QVERIFY2(dm->database.exec("INSERT INTO Damdang (dName, Level) VALUES ('홍길동', '마스터')", {}, &error),
             qPrintable(error));
    dm->DbSetUp.refresh();
    dm->DbDamdang.refresh();
    QCOMPARE(dm->DbDamdang.recordCount(), 1);
    // Another data module, on no folder at all.
    TDm stray;
    QVERIFY(!stray.database.isOpen());
    w->show();
    // activate() builds the widgets if they are not built yet, so the menu actions exist.
    w->activate();

    // Records any message box opened from here on. The empty list at the end shows that neither
    // window complained.
    ScriptedDialogs dialogs;
    // The setup window must show the 7 in edtReadEnd, and the user list's DBGrid1 must have the
    // one Damdang row.
    QCOMPARE(readModal(w->findChild<QAction*>("menuSetup"),
                       [](QWidget* m) { return m->findChild<QLineEdit*>("edtReadEnd")->text(); }),
             QStringLiteral("7"));
    QCOMPARE(readModal(
                 w->findChild<QAction*>("menuUserList"),
                 [](QWidget* m) { return QString::number(m->findChild<QTableView*>("DBGrid1")->model()->rowCount()); }),
             QStringLiteral("1"));
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.lastMessage()));
    w->close();
}

void MainWindowTests::startLoadsNoBrowserEngine()
{
    TempProgramDir dir;
    Startup startup(quietSeams(dir.path(), [&](QWidget*, LoginState& login) {
        login.logIn("홍길동", LoginState::masterLevel());
    }));
    int code = -1;
    TFrmMain* w = startup.prepare(&code);
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The web view's module brings Qt WebEngine only with the first web window, the network
    // module Qt Network only with the first download, the archive module libzip and libxlsxwriter
    // only with the first backup, restore or Excel export (both modules lie beside this test).
    QFile maps(QStringLiteral("/proc/self/maps"));
    // /proc/self/maps lists every file mapped into this process, shared libraries included, so a
    // library absent from it was never loaded.
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // Widgets must be listed, which shows the map was really read.
    QVERIFY(mapped.contains("libQt6Widgets"));
    QVERIFY(!mapped.contains("libQt6WebEngine"));
    QVERIFY(!mapped.contains("libQt6Network"));
    QVERIFY(!mapped.contains("libzip"));
    QVERIFY(!mapped.contains("libxlsxwriter"));
    w->close();
}

void MainWindowTests::damagedTableFileIsReportedAfterTheStart()
{
    TempProgramDir dir;
    const auto loginAsMaster = [](QWidget*, LoginState& login) { login.logIn("홍길동", LoginState::masterLevel()); };
    int code = -1;
    const QString gomast = dir.dataDir() + QStringLiteral("/Gomast.DB");
    const QString visits = dir.dataDir() + QStringLiteral("/InOut.DB");
    {
        // The first start runs in its own block, so it ends before the files are damaged.
        Startup first(quietSeams(dir.path(), loginAsMaster));
        QVERIFY(first.prepare(&code));
        // 3000 members and 3000 visits, with Gono 000001 to 003000 from printf('%06d', i), give
        // both files many pages, so one in the middle can be overwritten.
        QVERIFY(addManyCustomers(first.dm()->database, 3000));
        QVERIFY(first.dm()->database.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO InOut "
            "(Gono, GWeek, GDate, INTime, OUTTime) SELECT printf('%06d', i), '월', '2024-03-01', '09:00:00', "
            "'18:00:00' FROM n"));
        // Waits for this start's table check to finish before the first Startup goes out of scope.
        QVERIFY(first.waitForTableCheck(10000));
    }
    // One page in the middle of each file overwritten: the files still open.
    QVERIFY(overwriteMiddlePage(gomast));
    QVERIFY(overwriteMiddlePage(visits));
    // The whole file contents, or empty if the file cannot be opened. They are compared at the end
    // to show that nothing was written into the damaged files.
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray damagedMembers = bytes(gomast);
    const QByteArray damagedVisits = bytes(visits);

    ScriptedDialogs dialogs;
    Startup second(quietSeams(dir.path(), loginAsMaster));
    TFrmMain* w = second.prepare(&code);
    QVERIFY2(w, qPrintable(dialogs.lastMessage()));
    // The report comes only after the table check ends. It is one error message that names both
    // damaged files and not Setup.DB, and it mentions 자료복구.
    QVERIFY(second.waitForTableCheck(20000));
    QTRY_COMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.shown().constLast().kind, QStringLiteral("error"));
    QVERIFY2(dialogs.lastMessage().contains(QStringLiteral("Gomast.DB:")), qPrintable(dialogs.lastMessage()));
    QVERIFY(dialogs.lastMessage().contains(QStringLiteral("InOut.DB:")));
    QVERIFY(!dialogs.lastMessage().contains(QStringLiteral("Setup.DB")));
    QVERIFY(dialogs.lastMessage().contains(QStringLiteral("자료복구")));

    // From then on the desk writes nothing into them, and says why; it reads on.
    Database& db = second.dm()->database;
    // The order of damagedFiles() is not relied on, so the list is sorted first.
    QStringList damaged = db.damagedFiles();
    damaged.sort();
    QCOMPARE(damaged, (QStringList{QStringLiteral("Gomast.DB"), QStringLiteral("InOut.DB")}));
    QSqlQuery q;
    // Member 000010 can still be read from the damaged Gomast. Its Num goes to a check dated
    // 2024-03-15 09:30.
    QVERIFY(db.exec("SELECT Num FROM Gomast WHERE Gono = '000010'", {}, nullptr, &q) && q.next());
    const VisitRecorder::Outcome check =
        VisitRecorder(second.dm()).check(q.value(0), true, true, QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    // The check records nothing and returns the InOut message instead.
    QVERIFY(!check.recorded);
    QCOMPARE(check.error, QStringLiteral("방문 기록 파일(InOut.DB)이 손상되었습니다. 백업에서 복구하세요."));
    QString error;
    // A write to Gomast is refused with its own message. A write to Emoticon, outside the two
    // damaged files, still goes through.
    QVERIFY(!db.exec("UPDATE Gomast SET gName = '새이름' WHERE Gono = '000010'", {}, &error));
    QCOMPARE(error, QStringLiteral("고객 자료 파일(Gomast.DB)이 손상되었습니다. 백업에서 복구하세요."));
    QVERIFY(db.exec("INSERT INTO Emoticon (Gubun, aText) VALUES (1, '안녕하세요')", {}, &error));
    // Byte for byte equal to the damaged copies, so no write reached either file.
    QCOMPARE(bytes(gomast), damagedMembers);
    QCOMPARE(bytes(visits), damagedVisits);
}

void MainWindowTests::cancelledLoginEndsWithoutAutomaticBackup()
{
    TempProgramDir dir;
    int backups = 0;
    const auto count = [&](QWidget*, TDm*, const LoginState&) { ++backups; };
    // The login seam logs out, as a cancelled login would. count counts the calls of the automatic
    // backup.
    Startup startup(quietSeams(
        dir.path(), [](QWidget*, LoginState& login) { login.logOut(); }, count));
    int code = -1;
    TFrmMain* w = startup.prepare(&code);
    QVERIFY(w);
    w->show();
    // Once shown with nobody logged in, the main window closes itself.
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(backups, 0);
    // The layouts were still saved on the way out.
    QVERIFY(IniFile(dir.filePath("Entrylogix.ini")).sectionExists("GOMAST"));
    QVERIFY(IniFile(dir.filePath("Entrylogix.ini")).sectionExists("VISIT"));

    // With somebody logged in, closing runs the check.
    startup.login().logIn("a", LoginState::masterLevel());
    AppServices services;
    services.autoBackup = count;
    TFrmMain again(startup.dm(), startup.login(), services);
    again.close();
    QCOMPARE(backups, 1);
}

// The program's own start and login window: the login is on the screen before the main window
// builds its widgets and before the table check starts; both follow while it is still up.
void MainWindowTests::loginIsPaintedBeforeTheMainWindowIsBuilt()
{
    TempProgramDir dir;
    // An empty login seam, so the program's own login window is used.
    Startup::Seams seams = quietSeams(dir.path(), {});
    Startup startup(seams);
    // These start with the values the test must disprove, so a step that never runs fails the
    // checks below.
    bool builtAtPaint = true;
    bool checkAtPaint = true;
    bool builtWhileUp = false;
    bool checkWhileUp = false;
    // At the login's first paint, records whether the main window was built and whether the table
    // check had started. Both must still be false.
    FirstOf painted("TFrmLogIn", {}, [&](QWidget*) {
        builtAtPaint = startup.mainWindow()->isBuilt();
        checkAtPaint = startup.tableCheckStarted();
    });
    // Logs in once the main window is built, with the login window still up.
    QTimer driver;
    // Polls every 5 ms. It types the initial password and clicks log in only once a visible login
    // and a built main window exist together.
    connect(&driver, &QTimer::timeout, [&] {
        TFrmLogIn* login = loginUp();
        if (!login || !startup.mainWindow()->isBuilt()) return;
        driver.stop();
        builtWhileUp = true;
        checkWhileUp = startup.tableCheckStarted();
        login->findChild<QLineEdit*>("edtPassword")->setText(SystemSettings::initialPassword());
        login->btnLoginClick();
    });
    driver.start(5);
    int code = -1;
    int ended = -1;
    // start() returns before the login is done. The callback gets the program's end code, so ended
    // staying -1 means the program did not end.
    QVERIFY(startup.start(&code, [&ended](int c) { ended = c; }));
    QTRY_VERIFY_WITH_TIMEOUT(startup.mainWindow() && startup.mainWindow()->isVisible(), 20000);
    QCOMPARE(ended, -1);
    QVERIFY(!builtAtPaint);
    QVERIFY(!checkAtPaint);
    QVERIFY(builtWhileUp);
    QVERIFY(checkWhileUp);
    TFrmMain* w = startup.mainWindow();
    // Panel 1 updates once the real login has been applied to the window.
    QTRY_COMPARE(w->statusPanel(1)->text(), QStringLiteral("마스터"));
    QVERIFY(w->isVisible());
    QVERIFY(w->customerGrid()->model());
    w->close();
}

// Cancelled at once, before the quiet moment that builds the main window: the start still builds
// it and checks the tables, the main window shows and ends at its first activation, as always.
void MainWindowTests::loginCancelledBeforeTheMainWindowWasBuilt()
{
    TempProgramDir dir;
    int backups = 0;
    Startup startup(quietSeams(dir.path(), {}, [&](QWidget*, TDm*, const LoginState&) { ++backups; }));
    // Starts true, so that if the queued cancel never runs, the !builtAtCancel check fails.
    bool builtAtCancel = true;
    // Queued at its show, ahead of anything its first paint queues.
    FirstOf shown("TFrmLogIn",
                  [&](QWidget* login) {
                      QMetaObject::invokeMethod(
                          login,
                          [&startup, &builtAtCancel, login] {
                              // Records whether the main window was built at the moment of the
                              // cancel, then cancels through the button's handler.
                              builtAtCancel = startup.mainWindow()->isBuilt();
                              static_cast<TFrmLogIn*>(login)->btnCancelClick();
                          },
                          Qt::QueuedConnection);
                  },
                  {});
    int code = -1;
    QVERIFY(startup.start(&code, [](int) {}));
    // The layouts are saved when the main window closes.
    QTRY_VERIFY_WITH_TIMEOUT(IniFile(dir.filePath("Entrylogix.ini")).sectionExists("GOMAST"), 20000);
    TFrmMain* w = startup.mainWindow();
    QVERIFY(w);
    // The main window was built after the cancel and was shown and closed again, with nobody
    // logged in, no backup run, and the table check started.
    QVERIFY(!builtAtCancel);
    QVERIFY(!startup.login().isLoggedIn());
    QVERIFY(w->isBuilt());
    QVERIFY(!w->isVisible());
    QVERIFY(startup.tableCheckStarted());
    QCOMPARE(backups, 0);
    QVERIFY(startup.waitForTableCheck(20000));
}

void MainWindowTests::windowFirstShownActivatedOrClosedIsBuilt_data()
{
    // One row per call made first on a fresh window.
    QTest::addColumn<QString>("first");
    for (const char* first : {"show", "activate", "close", "refreshLoginState"})
        QTest::newRow(first) << QString(first);
}

// Whatever comes first on a window whose widgets were not built yet builds them, and does its
// work on them.
void MainWindowTests::windowFirstShownActivatedOrClosedIsBuilt()
{
    QFETCH(QString, first);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // Restricted level, so the checks below can see the level rules applied after the build, with
    // delete and setup disabled.
    m_login.logIn("관리자", LoginState::restrictedLevel());
    TFrmMain w(&fx.dm(), m_login);
    // A freshly constructed window has no widgets yet: no grid, and nothing saved in the ini.
    QVERIFY(!w.isBuilt());
    QVERIFY(!w.customerGrid());
    QVERIFY(!IniFile(fx.dir().filePath("Entrylogix.ini")).sectionExists("GOMAST"));
    if (first == "show") {
        w.show();
        QTRY_VERIFY(w.isMaximized());
    } else if (first == "activate") {
        w.activate();
    } else if (first == "close") {
        w.close();
    } else {
        w.refreshLoginState();
    }
    QVERIFY(w.isBuilt());
    QVERIFY(w.customerGrid() && w.customerGrid()->model());
    // Closing first builds the widgets and saves the layouts. The window is then closed, so the
    // panel checks are skipped.
    if (first == "close") {
        QVERIFY(IniFile(fx.dir().filePath("Entrylogix.ini")).sectionExists("GOMAST"));
        return;
    }
    QCOMPARE(w.statusPanel(1)->text(), QStringLiteral("관리자"));
    QVERIFY(!w.findChild<QToolButton*>("btnDelete")->isEnabled());
    QVERIFY(!w.findChild<QAction*>("menuSetup")->isEnabled());
    w.close();
}

void MainWindowTests::cardReadWhileTheLoginIsUp_data()
{
    // True feeds the card before the main window is built, false feeds it after.
    QTest::addColumn<bool>("beforeBuild");
    QTest::newRow("before the main window is built") << true;
    QTest::newRow("after the main window is built") << false;
}

// A card read while the login window is up is checked as at any other time: its visit is recorded
// and the member is the current one when the main window shows after the login.
void MainWindowTests::cardReadWhileTheLoginIsUp()
{
    QFETCH(bool, beforeBuild);
    TempProgramDir dir;
    QString error;
    QVERIFY2(runStoreStartup(&error), qPrintable(error));
    {
        // A data module in its own block writes the Setup values and three members. It is gone
        // before the Startup opens the same folder.
        TDm dm;
        QVERIFY2(dm.open(dir.dataDir(), &error), qPrintable(error));
        // The Setup values the card check below runs with. Three members, so 12345 must match the
        // right one and not merely the only one.
        QVERIFY(dm.database.exec("UPDATE Setup SET ReadStart = 1, ReadEnd = 5, EventChk = 0, VisitChk = 1"));
        for (const char* gono : {"00001", "12345", "99999"})
            QVERIFY(dm.database.exec("INSERT INTO Gomast (Gono, gName) VALUES (:g, '손님')", {{"g", QString(gono)}}));
    }
    ScriptedDialogs dialogs;
    TFrmMain* main = nullptr;
    bool builtAtCheck = true;
    bool loginUpAtCheck = false;
    int checks = 0;
    // The login seam gets the main window as parent. It opens a real TFrmLogIn modally and drives
    // it from a timer.
    Startup startup(quietSeams(dir.path(), [&](QWidget* parent, LoginState& state) {
        main = qobject_cast<TFrmMain*>(parent);
        // Counts every check. For a recorded one, it notes whether the main window was built and
        // whether a login window was visible.
        connect(main->desk(), &CheckInDesk::checked, [&](const VisitRecorder::Outcome& outcome) {
            ++checks;
            if (!outcome.recorded) return;
            builtAtCheck = main->isBuilt();
            loginUpAtCheck = loginUp() != nullptr;
        });
        TFrmLogIn login(main->dm()->DbDamdang, state, parent);
        QTimer driver;
        bool sent = false;
        connect(&driver, &QTimer::timeout, [&] {
            if (!login.isVisible()) return;
            // In the after-build row, the card is fed from the timer once the main window is
            // built. In both rows, the login is done only after exactly one check, with the login
            // itself as the active modal.
            if (!sent && !beforeBuild && main->isBuilt()) {
                main->desk()->serialReceived("12345\r");
                sent = true;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (sent && checks == 1 && modal == &login && main->isBuilt()) {
                driver.stop();
                login.findChild<QLineEdit*>("edtPassword")->setText(SystemSettings::initialPassword());
                login.btnLoginClick();
            }
        });
        driver.start(5);
        if (beforeBuild) {
            // The reader's bytes, taken before the login window has even painted.
            main->desk()->serialReceived("12345\r");
            sent = true;
        }
        // exec() blocks until the timer logs in, so the seam returns only after that.
        login.exec();
    }));
    int code = -1;
    TFrmMain* w = startup.prepare(&code);
    QVERIFY2(w, qPrintable(dialogs.lastMessage()));
    QVERIFY(startup.login().isLoggedIn());
    QCOMPARE(checks, 1);
    // Matches the row: false when the card came before the build.
    QCOMPARE(builtAtCheck, !beforeBuild);
    QVERIFY(loginUpAtCheck);
    QSqlQuery q;
    // Exactly one InOut row for 12345, so the check made while the login was up recorded the visit
    // once.
    QVERIFY(w->dm()->database.exec("SELECT COUNT(*) FROM InOut WHERE Gono = '12345'", {}, nullptr, &q));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    w->show();
    QTRY_VERIFY(w->isMaximized());
    // The grid gets a current row once shown, and its Gono must be the card's member.
    QTRY_VERIFY(w->customerGrid()->currentIndex().isValid());
    auto* model = qobject_cast<DataSetModel*>(w->customerGrid()->model());
    QCOMPARE(model->index(w->customerGrid()->currentIndex().row(), model->columnOfField("Gono")).data().toString(),
             QStringLiteral("12345"));
    QCOMPARE(dialogs.unexpected(), 0);
    w->close();
}

void MainWindowTests::secondStartOnTheSameComputerIsRefused()
{
    TempProgramDir dir;
    const auto login = [](QWidget*, LoginState& state) { state.logIn("a", LoginState::masterLevel()); };
    Startup first(quietSeams(dir.path(), login));
    int code = -1;
    QVERIFY(first.prepare(&code));
    int logins = 0;
    Startup second(quietSeams(dir.path(), [&](QWidget*, LoginState& login) { ++logins; }));
    // The second start meets the lock held by the live first one. It is refused with code 0,
    // unlike the error start's 1, before any login.
    QVERIFY(!second.prepare(&code));
    QCOMPARE(code, 0);
    QCOMPARE(logins, 0);
}

void MainWindowTests::levelRulesFollowLogOff()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    m_login.logIn("관리자", LoginState::masterLevel());
    TFrmMain w(&fx.dm(), m_login);
    w.activate();
    auto* del = w.findChild<QToolButton*>("btnDelete");
    auto* analyze = w.findChild<QToolButton*>("btnAnalyze");
    auto* setup = w.findChild<QAction*>("menuSetup");
    QVERIFY(del && analyze && setup);
    QVERIFY(del->isEnabled() && analyze->isEnabled() && setup->isEnabled());

    // The login after a log off decides at once, without a restart.
    m_login.logIn("직원", LoginState::restrictedLevel());
    w.refreshLoginState();
    QVERIFY(!del->isEnabled() && !analyze->isEnabled() && !setup->isEnabled());
    // Insert and sales stay enabled at the restricted level; only delete, analyze and setup are
    // turned off.
    QVERIFY(w.findChild<QToolButton*>("btnInsert")->isEnabled());
    QVERIFY(w.findChild<QToolButton*>("btnSales")->isEnabled());
    QCOMPARE(w.statusPanel(1)->text(), QStringLiteral("직원"));
    // Panel 3 shows the restricted level's text.
    QCOMPARE(w.statusPanel(3)->text(), QStringLiteral("사용제한"));

    // A level text other than the two is not restricted.
    m_login.logIn("x", QStringLiteral("손님"));
    w.refreshLoginState();
    QVERIFY(del->isEnabled() && analyze->isEnabled() && setup->isEnabled());
    m_login.logIn("관리자", LoginState::masterLevel());
    w.refreshLoginState();
    QVERIFY(del->isEnabled());
    w.close();
}

void MainWindowTests::gridLayoutSurvivesRestartAndActivationUndoesChanges()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    m_login.logIn("관리자", LoginState::masterLevel());
    // Maps a field to its logical column through the DataSetModel. Moved sections change visual
    // indexes but not logical ones.
    const auto column = [](TFrmMain& w, const QString& field) {
        auto* model = qobject_cast<DataSetModel*>(w.customerGrid()->model());
        return model->columnOfField(field);
    };
    {
        TFrmMain w(&fx.dm(), m_login);
        w.activate();
        QHeaderView* h = w.customerGrid()->horizontalHeader();
        // gName set to width 177, Email hidden, HP moved to visual position 0, and the visit
        // grid's section 1 set to width 133. close() saves these.
        h->resizeSection(column(w, "gName"), 177);
        h->setSectionHidden(column(w, "Email"), true);
        h->moveSection(h->visualIndex(column(w, "HP")), 0);
        w.visitGrid()->horizontalHeader()->resizeSection(1, 133);
        w.close();
    }
    IniFile ini(fx.dir().filePath("Entrylogix.ini"));
    // Each key holds comma-separated values. As these checks show, the second value is the width,
    // and the fourth is 0 for the hidden Email and 1 for the visible gName.
    QVERIFY(ini.readString("GOMAST", "DBGrid1.gName").startsWith("2,177,0,1"));
    QCOMPARE(ini.readString("GOMAST", "DBGrid1.Email").split(',').value(3), QStringLiteral("0"));
    QCOMPARE(ini.readString("VISIT", "DBGrid2.GDate").split(',').value(1), QStringLiteral("133"));

    // A new window over the same ini restores the width, the hidden state, the order and the visit
    // grid's width.
    TFrmMain w(&fx.dm(), m_login);
    w.activate();
    QHeaderView* h = w.customerGrid()->horizontalHeader();
    QCOMPARE(h->sectionSize(column(w, "gName")), 177);
    QVERIFY(h->isSectionHidden(column(w, "Email")));
    QCOMPARE(h->logicalIndex(0), column(w, "HP"));
    QCOMPARE(w.visitGrid()->horizontalHeader()->sectionSize(1), 133);

    // A column widened since the last close goes back when the window becomes active again.
    h->resizeSection(column(w, "gName"), 300);
    w.activate();
    QCOMPARE(h->sectionSize(column(w, "gName")), 177);
    w.close();
}

void MainWindowTests::everyMenuItemIsThere_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    const QList<QPair<const char*, const char*>> items = {{"menuSetup", "기초 설정"},
                                                          {"MenuUser", "사업자 정보"},
                                                          {"menuZipcode", "우편번호"},
                                                          {"menuUserList", "사용자 등록"},
                                                          {"menuLogOff", "로그 오프"},
                                                          {"menuBackup", "자료 백업"},
                                                          {"menuRestore", "자료 복구"},
                                                          {"menuDataRebuild", "자료 정리"},
                                                          {"menuEventDay", "생일/기념일 정리"},
                                                          {"menuVisitStats", "방문 통계"},
                                                          {"menuAbout", "About"},
                                                          {"menuHelp", "도움말"},
                                                          {"meuUpdate", "프로그램 업데이트"},
                                                          {"menuUtilDown", "유틸리티 다운로드"},
                                                          {"menuZipcodeDown", "우편번호 다운로드"}};
    // One row per action, with its object name and expected caption.
    for (const auto& i : items)
        QTest::newRow(i.first) << QString(i.first) << QString::fromUtf8(i.second);
}

void MainWindowTests::everyMenuItemIsThere()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    TFrmMain w(&fx.dm(), m_login);
    // Builds the widgets without showing the window. m_login stays empty, so the actions must
    // exist with nobody logged in.
    w.completeBuild();
    auto* a = w.findChild<QAction*>(name);
    QVERIFY2(a, qPrintable(name));
    QCOMPARE(a->text(), caption);
}

void MainWindowTests::switchAndEscapeKeys()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    m_login.logIn("관리자", LoginState::masterLevel());
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    // F5 on the customer grid switches to exit mode and F5 on the visit grid back to entry mode;
    // Escape closes the window.
    QTest::keyClick(w.customerGrid(), Qt::Key_F5);
    QCOMPARE(w.windowTitle(), QStringLiteral("출입 체크 프로그램 [퇴장 상태]"));
    QVERIFY(!w.entryMode());
    QTest::keyClick(w.visitGrid(), Qt::Key_F5);
    QCOMPARE(w.windowTitle(), QStringLiteral("출입 체크 프로그램 [입장 상태]"));
    QTest::keyClick(w.visitGrid(), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void MainWindowTests::monitorListShowsAndHides()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    TFrmMain w(&fx.dm(), m_login);
    w.show();
    QVERIFY(!w.monitorList()->isVisible());
    QLabel* tel = nullptr;
    QLabel* last = nullptr;
    // The labels are found by their captions. A click on the phone label shows the monitor list,
    // and a click on the last-visit label hides it.
    for (QLabel* l : w.findChildren<QLabel*>()) {
        if (l->text() == "자택전화") tel = l;
        if (l->text() == "최종방문") last = l;
    }
    QVERIFY(tel && last);
    QTest::mouseClick(tel, Qt::LeftButton);
    QVERIFY(w.monitorList()->isVisible());
    QTest::mouseClick(last, Qt::LeftButton);
    QVERIFY(!w.monitorList()->isVisible());
}

void MainWindowTests::updateCommandEndsTheProgramWithoutBackup()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    ScriptedDialogs dialogs;
    m_login.logIn("관리자", LoginState::masterLevel());
    int backups = 0;
    AppServices services;
    services.autoBackup = [&](QWidget*, TDm*, const LoginState&) { ++backups; };
    TFrmMain w(&fx.dm(), m_login, services);
    w.show();
    w.activate();
    // No utility beside the program, and the offer to download it answered No.
    dialogs.answerQuestion(false);
    // The update command logs out and closes the window, and the backup counter stays at 0.
    w.findChild<QAction*>("meuUpdate")->trigger();
    QVERIFY(!w.isVisible());
    QVERIFY(!m_login.isLoggedIn());
    QCOMPARE(backups, 0);
}

void MainWindowTests::skinFollowsLumwaveIni_data()
{
    QTest::addColumn<QByteArray>("lumwave"); // empty: no file
    QTest::addColumn<bool>("skinned");
    // Only an explicit SKIN=0 turns the skin off; no file, or a file without the key, keeps it on.
    QTest::newRow("no file") << QByteArray() << true;
    QTest::newRow("SKIN=1") << QByteArray("[VerInfo]\nSKIN=1\n") << true;
    QTest::newRow("SKIN=0") << QByteArray("[VerInfo]\nSKIN=0\n") << false;
    QTest::newRow("file without the key") << QByteArray("[id]\nSUREMID=x\n") << true;
}

void MainWindowTests::skinFollowsLumwaveIni()
{
    QFETCH(QByteArray, lumwave);
    QFETCH(bool, skinned);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // Written before the window is made, as a program folder would have it at start.
    if (!lumwave.isEmpty()) {
        QFile f(fx.dir().filePath("Lumwave.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lumwave);
    }
    TFrmMain w(&fx.dm(), m_login);
    w.completeBuild();
    // A non-empty style sheet is what counts as skinned.
    QCOMPARE(!w.styleSheet().isEmpty(), skinned);
}

namespace {
// Keeps, in order, every kind play() is given instead of making a sound.
class RecordingSound : public CheckSound
{
public:
    QList<Kind> played;
    void play(Kind kind) override { played << kind; }
};
} // namespace

void MainWindowTests::occupancyFollowsChecksAndItsListChoosesTheMember()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // Now is fixed at 2026-03-10 11:00, so "today" and the time since entry are fixed.
    FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(11, 0)));
    m_login.logIn("관리자", LoginState::masterLevel());
    fx.addCustomer("00001", "김하나");
    fx.addCustomer("00002", "이둘");
    fx.addVisit("00001", "2026-03-09", "09:00:00"); // yesterday's, never closed
    auto sound = std::make_shared<RecordingSound>();
    AppServices services;
    services.sound = sound;
    TFrmMain w(&fx.dm(), m_login, services);
    w.activate();
    QLabel* label = w.findChild<QLabel*>("dspOccupancy");
    QVERIFY(label && label == w.occupancyLabel());
    // The unclosed visit from yesterday is not counted: 0 inside and 0 visits today.
    QCOMPARE(label->text(), QStringLiteral("입장 중 0명  |  오늘 방문 0"));

    // Another desk's entry is seen at this desk's next check.
    fx.addVisit("00002", "2026-03-10", "10:00:00");
    fx.addVisit("00001", "2026-03-10", "10:30:00", "10:45:00");
    VisitRecorder::Outcome recorded;
    recorded.recorded = true;
    // A recorded outcome emitted by hand stands for a check. After it, 00002 (in since 10:00) is
    // inside and 00001 has come and gone, giving 1 inside and 2 today, and the Recorded sound
    // plays once.
    emit w.desk()->checked(recorded);
    QCOMPARE(label->text(), QStringLiteral("입장 중 1명  |  오늘 방문 2"));
    QCOMPARE(sound->played, QList<CheckSound::Kind>{CheckSound::Kind::Recorded});

    // A click opens the list; its double-click makes that member current.
    QVERIFY(w.desk()->makeCurrent("00001"));
    QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("00001"));
    QStringList listed;
    // Queued before the click, so it runs once the click has opened the list, even if the list
    // runs its own event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<TFrmInside*>(top); list && list->isVisible()) {
                for (const auto& row : list->rows())
                    listed << row.gono + " " + row.name + " " + Occupancy::agoText(row.secondsAgo);
                list->chooseRow(0);
            }
    });
    QTest::mouseClick(label, Qt::LeftButton);
    // Only 00002 is inside. From 10:00 to the fixed 11:00 gives "1시간 0분 전".
    QCOMPARE(listed, QStringList{"00002 이둘 1시간 0분 전"});
    QCOMPARE(fx.dm().DbGomast.field("Gono").asString(), QStringLiteral("00002"));
}

void MainWindowTests::passStandingFollowsTheRowAndChecks()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    FixedClock clock(QDateTime(QDate(2027, 1, 19), QTime(11, 0)));
    m_login.logIn("관리자", LoginState::masterLevel());
    const int month = fx.addCustomer("00001", "김하나");
    const int visits = fx.addCustomer("00002", "이둘");
    fx.addCustomer("00003", "박셋");
    // As the expected texts show, the 2주 pass sold on 2027-01-19 runs to 2027-01-31, 12 days after
    // the fixed date, and the 5회 pass starts with 5 visits.
    QVERIFY(fx.dm().database.exec("UPDATE Setup SET PassKinds = :k",
                                  {{"k", PassKinds::format({{"2주", 13, 0, 1}, {"5회", 0, 5, 1}})}}));
    PassStore passes(fx.dm().database);
    QString error;
    const QDateTime sold(QDate(2027, 1, 19), QTime(10, 0));
    QVERIFY2(passes.sellKind(month, "2주", -1, QString(), &m_login, sold, nullptr, &error), qPrintable(error));
    QVERIFY2(passes.sellKind(visits, "5회", -1, QString(), &m_login, sold, nullptr, &error), qPrintable(error));

    TFrmMain w(&fx.dm(), m_login, AppServices{});
    w.show();
    w.activate();
    QLabel* line = w.findChild<QLabel*>("dspPassStanding");
    QVERIFY(line && line == w.passStandingLabel());
    // Passes off (the default): the desk looks as it always did, whoever is current.
    for (const char* gono : {"00001", "00002", "00003"}) {
        QVERIFY(w.desk()->makeCurrent(gono));
        // Lets queued updates run before the label is read.
        QTest::qWait(0);
        QCOMPARE(line->text(), QString());
        QVERIFY(!line->isVisibleTo(&w));
    }

    // Passes are turned on in the data, and the window picks this up at its next activate().
    QVERIFY(fx.dm().database.exec("UPDATE Setup SET PassOn = 1"));
    w.activate();
    // 00003 has no pass. 00001 comes again at the end to show the text follows the current row
    // back as well as forward.
    const QList<QPair<const char*, QString>> expected = {{"00001", "만료 2027-01-31 (12일 남음)"},
                                                         {"00002", "잔여 5회"},
                                                         {"00003", "이용권 없음"},
                                                         {"00001", "만료 2027-01-31 (12일 남음)"}};
    for (const auto& [gono, text] : expected) {
        QVERIFY(w.desk()->makeCurrent(gono));
        QTRY_COMPARE(line->text(), text);
        QVERIFY(line->isVisibleTo(&w));
    }

    // A visit used at another desk shows at this desk's next check; a sale, once the editor closes.
    QVERIFY(w.desk()->makeCurrent("00002"));
    // The visit count changed outside the window is read again at the next check, giving 잔여 4회.
    QVERIFY(fx.dm().database.exec("UPDATE Pass SET VisitsLeft = 4 WHERE Gono = '00002'"));
    VisitRecorder::Outcome recorded;
    recorded.recorded = true;
    emit w.desk()->checked(recorded);
    QCOMPARE(line->text(), QStringLiteral("잔여 4회"));
    // Another 5회 pass adds to the 4 left: 4 + 5 = 9 once the window is activated again.
    QVERIFY2(passes.sellKind(visits, "5회", -1, QString(), &m_login, sold, nullptr, &error), qPrintable(error));
    w.activate();
    QCOMPARE(line->text(), QStringLiteral("잔여 9회"));
}

void MainWindowTests::statusPanelsFitFromEightHundredPixels_data()
{
    QTest::addColumn<int>("width");
    // From the narrowest width the panels must fit, up to a common wide screen.
    for (const int width : {800, 900, 1024, 1280})
        QTest::addRow("%d px", width) << width;
}

// Every panel lies inside the status bar, apart from its neighbours, and shows its text whole or
// cut with "…" within its frame, the whole text then in its tooltip; the captions stay whole.
void MainWindowTests::statusPanelsFitFromEightHundredPixels()
{
    QFETCH(int, width);
    TempProgramDir dir;
    IniFile sale(dir.path() + QStringLiteral("/SaleInfo.ini"));
    // A long seller name and a phone make panel 5 long, so it has to be cut at narrow widths.
    QVERIFY(sale.writeString("SalesInfo", "Name", "모라빅시스템 정보통신 강남지사"));
    QVERIFY(sale.writeString("SalesInfo", "Tel", "02-1234-5678"));
    Startup startup(
        quietSeams(dir.path(), [](QWidget*, LoginState& login) { login.logIn("홍길동", LoginState::masterLevel()); }));
    int code = -1;
    TFrmMain* w = startup.prepare(&code);
    QVERIFY(w);
    w->show();
    QTRY_VERIFY(w->isMaximized());
    // Unmaximized, then resized. The test waits until both the window and the status bar have the
    // width, then 20 ms more for the panels to lay out.
    w->setWindowState(Qt::WindowNoState);
    w->resize(width, 600);
    QTRY_COMPARE(w->width(), width);
    QStatusBar* bar = w->statusBar();
    QTRY_COMPARE(bar->width(), width);
    QTest::qWait(20);
    QVERIFY2(w->statusPanel(5)->text().startsWith(QStringLiteral("모라빅시스템 정보통신 강남지사")),
             qPrintable(w->statusPanel(5)->text()));
    int elided = 0;
    for (int i = 0; i < 8; ++i) {
        StatusPanel* p = w->statusPanel(i);
        const QRect g = p->geometry();
        QVERIFY2(p->isVisible() && g.left() >= 0 && g.right() < bar->width(),
                 qPrintable(
                     QStringLiteral("panel %1 at %2..%3 of %4").arg(i).arg(g.left()).arg(g.right()).arg(bar->width())));
        // Each panel starts more than one pixel after the previous one ends, so neighbours never
        // touch.
        if (i > 0) QVERIFY2(g.left() > w->statusPanel(i - 1)->geometry().right() + 1, qPrintable(QString::number(i)));
        const QString shown = p->shownText();
        // The shown text must be strictly narrower than the panel's contents.
        QVERIFY2(p->fontMetrics().horizontalAdvance(shown) < p->contentsRect().width(), qPrintable(shown));
        if (shown == p->text()) continue;
        ++elided;
        // A cut text ends in U+2026, and size > 3 means at least three characters stand before it.
        QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() > 3,
                 qPrintable(QStringLiteral("panel %1: %2 of %3 in %4 px").arg(i).arg(shown, p->text()).arg(g.width())));
        // The part before the ellipsis is a prefix of the full text, and the full text is in the
        // tooltip.
        QVERIFY(p->text().startsWith(shown.chopped(1)));
        QCOMPARE(p->toolTip(), p->text());
    }
    // The caption panels 0, 2 and 4 are never cut.
    for (const int caption : {0, 2, 4})
        QCOMPARE(w->statusPanel(caption)->shownText(), w->statusPanel(caption)->text());
    // The data folder is long enough to be cut at 800 pixels, and whole at 1280.
    if (width == 800) QVERIFY(elided > 0);
    if (width == 1280) QCOMPARE(w->statusPanel(6)->shownText(), w->statusPanel(6)->text());
    w->close();
}

QTEST_MAIN(MainWindowTests)
#include "MainWindowTests.moc"
