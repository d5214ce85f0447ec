#include "Startup.h"

#include "AppServices.h"
#include "DataFolder.h"
#include "Dialogs.h"
#include "NetworkModule.h"
#include "SingleInstance.h"
#include "StoreEngine.h"
#include "StorePreparation.h"
#include "TDm.h"
#include "TFrmMain.h"
#include "TFrmSplash.h"
#include "TableCheck.h"

#include "TFrmLogIn.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace {
// Calls a step at the event loop's turn after the first paint of a window other than the one
// given: the login window is on the screen by then.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget* except, std::function<void()> step) : m_except(except), m_step(std::move(step))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || widget == m_except) return false;
        qApp->removeEventFilter(this);
        // Queued on this object: once the login has ended it no longer runs from here.
        QMetaObject::invokeMethod(this, m_step, Qt::QueuedConnection);
        return false;
    }

private:
    QWidget* m_except;
    std::function<void()> m_step;
};
} // namespace

Startup::Startup() : Startup(Seams{}) {}

Startup::Startup(Seams seams) : m_seams(std::move(seams))
{
    if (!m_seams.syncClock) m_seams.syncClock = [] { NetworkModule::synchronizeClock(); };
    if (!m_seams.login) {
        m_seams.login = [this](QWidget* parent, LoginState& login) {
            TFrmLogIn::execute(parent, m_dm->DbDamdang, login);
        };
    }
    if (m_seams.instanceLockPath.isEmpty()) {
        // Tests that start the real program keep their guard apart from a running desk.
        const QString fromEnv = qEnvironmentVariable("ENTRYLOGIX_INSTANCE_LOCK");
        m_seams.instanceLockPath = fromEnv.isEmpty() ? SingleInstance::defaultLockPath() : fromEnv;
    }
}

Startup::~Startup()
{
    // A start given up while the tables were being prepared (a test that failed) ends with them.
    if (m_preparationThread) m_preparationThread->wait();
    m_preparation.reset();
    if (m_tableCheck) m_tableCheck->wait();
    // Its answer is awaited half a second at most.
    if (m_clockSync) m_clockSync->wait();
    m_main.reset();
    m_dm.reset();
    // A list's copy still running stops at its next row; it must end while the drivers are there.
    QThreadPool::globalInstance()->waitForDone();
}

TFrmMain* Startup::showPrepared(StorePreparation& job, int* exitCode)
{
    *exitCode = 0;
    if (!job.recoveryReport().isEmpty()) Dialogs::information(nullptr, job.recoveryReport());
    if (!job.succeeded()) {
        m_splash.reset();
        Dialogs::error(nullptr, job.error());
        *exitCode = 1;
        return nullptr;
    }
    return finishStart(job.takeOpenedAhead(), exitCode);
}

TFrmMain* Startup::finishStart(const QString& openedAhead, int* exitCode)
{
    *exitCode = 0;
    QApplication::setApplicationName(QStringLiteral("출입 체크"));

    QString message;
    m_dm = std::make_unique<TDm>();
    if (!m_dm->open(DataFolder::path(), &message, openedAhead)) {
        m_splash.reset();
        Dialogs::error(nullptr, message);
        *exitCode = 1;
        return nullptr;
    }

    // A second copy on this computer ends here, silently.
    auto guard = std::make_unique<SingleInstance>(m_seams.instanceLockPath);
    if (!guard->acquire(SingleInstance::DefaultWaitMs)) {
        m_splash.reset();
        return nullptr;
    }
    // The composition root: every service the windows reach across folders is made here.
    m_main = std::make_unique<TFrmMain>(m_dm.get(), m_login,
                                        m_seams.services ? m_seams.services() : AppServices::standard());
    m_main->holdInstanceGuard(std::move(guard));

    m_splash->hide();
    m_splash.reset();

    // The login window first; behind it, once it is painted, the table check starts and the main
    // window builds its widgets, long before anyone has typed a password.
    m_behindLoginDone = false;
    {
        AfterFirstPaint painted(m_main.get(), [this] { behindLogin(); });
        m_seams.login(m_main.get(), m_login);
    }
    // A login that painted nothing, or that ended before its first quiet moment.
    behindLogin();
    return m_main.get();
}

void Startup::behindLogin()
{
    if (m_behindLoginDone) return;
    m_behindLoginDone = true;
    // On the other core while this one builds. The clock is set from the time server there too:
    // without a name server its look-up alone would hold the login for half a second.
    startTableCheck();
    startClockSync();
    m_main->completeBuild();
}

TFrmMain* Startup::prepare(int* exitCode)
{
    m_splash = std::make_unique<TFrmSplash>();
    m_splash->show();
    StorePreparation preparation;
    QObject::connect(&preparation, &StorePreparation::stepChanged, m_splash.get(), &TFrmSplash::showStep);
    preparation.run();
    return showPrepared(preparation, exitCode);
}

bool Startup::start(int* exitCode, std::function<void(int)> ended)
{
    *exitCode = 0;
    m_splash = std::make_unique<TFrmSplash>();
    m_preparation = std::make_unique<StorePreparation>();
    StorePreparation* job = m_preparation.get();
    // Emitted on the worker, shown on this thread.
    QObject::connect(job, &StorePreparation::stepChanged, m_splash.get(), &TFrmSplash::showStep);
    QObject::connect(
        job, &StorePreparation::finished, job, [this, job, ended] { storeReady(job, ended); }, Qt::QueuedConnection);
    // The data is made ready on the other core while this one paints the splash.
    m_preparationThread.reset(QThread::create([job] { job->run(); }));
    m_preparationThread->start();
    m_splash->show();
    return true;
}

void Startup::storeReady(StorePreparation* job, std::function<void(int)> ended)
{
    // It has nothing left to do but end.
    m_preparationThread->wait();
    int exitCode = 0;
    TFrmMain* main = showPrepared(*job, &exitCode);
    if (!main) {
        if (ended) ended(exitCode);
        return;
    }
    main->show();
}

int Startup::run()
{
    int exitCode = 0;
    if (!start(&exitCode, [](int code) { QCoreApplication::exit(code); })) return exitCode;
    return QApplication::exec();
}

// The check of a folder of millions of visits takes a second or more: it runs behind the login,
// and damage is reported as soon as it is found, before it spreads. What it did not reach in its
// time is checked on a while later, and at the next start, from where it stopped.
void Startup::startTableCheck()
{
    if (m_tableCheck && m_tableCheck->isRunning()) return;
    if (!m_checkLater) {
        m_checkLater = std::make_unique<QTimer>();
        m_checkLater->setSingleShot(true);
        m_checkLater->setInterval(QuietCheckMs);
        QObject::connect(m_checkLater.get(), &QTimer::timeout, [this] { startTableCheck(); });
    }
    const QString folder = DataFolder::path();
    QPointer<TFrmMain> main = m_main.get();
    QPointer<TDm> dm = m_dm.get();
    QPointer<QTimer> later = m_checkLater.get();
    m_tableCheck.reset(QThread::create([folder, main, dm, later] {
        const TableCheck::Result result = StoreEngine::forLocation(folder)->checkTables(folder);
        for (const QString& name : result.unfinished)
            qInfo("the check of %s goes on at a quieter moment", qPrintable(name));
        if (!result.unfinished.isEmpty() && later) QMetaObject::invokeMethod(later, qOverload<>(&QTimer::start));
        if (result.damage.isEmpty()) return;
        const QList<TableCheck::Damage> damage = result.damage;
        QMetaObject::invokeMethod(
            qApp,
            [main, dm, damage] {
                QList<TableCheck::Damage> found;
                for (const TableCheck::Damage& d : damage) {
                    // Told once: a file already marked takes no writes and was reported.
                    if (dm && dm->database.damagedFiles().contains(d.fileName)) continue;
                    found << d;
                    // No write goes into a damaged file from now on; reading and restoring go on.
                    if (dm) dm->database.markDamaged(d.fileName);
                }
                if (main && !found.isEmpty()) Dialogs::error(main, TableCheck::message(found));
            },
            Qt::QueuedConnection);
    }));
    m_tableCheck->start(QThread::LowPriority);
}

void Startup::startClockSync()
{
    if (m_clockSync) return;
    m_clockSync.reset(QThread::create(m_seams.syncClock));
    m_clockSync->start(QThread::LowPriority);
}

bool Startup::waitForTableCheck(int ms)
{
    return !m_tableCheck || m_tableCheck->wait(QDeadlineTimer(ms));
}
