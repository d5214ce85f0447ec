#include "Startup.h"

#include "AppPaths.h"
#include "AppServices.h"
#include "DataFolder.h"
#include "DeskLocks.h"
#include "Dialogs.h"
#include "RestoreJournal.h"
#include "SchemaUpgrade.h"
#include "SingleInstance.h"
#include "SntpClient.h"
#include "SuperJournalSweep.h"
#include "TDm.h"
#include "TFrmMain.h"
#include "TFrmSplash.h"
#include "TableCheck.h"
#include "StoreLocation.h"
#include "TableCreator.h"
#include "VerifiedCopy.h"

#include "TFrmLogIn.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

Startup::Startup() : Startup(Seams{}) {}

Startup::Startup(Seams seams) : m_seams(std::move(seams))
{
    if (!m_seams.syncClock) m_seams.syncClock = [] { SntpClient().synchronize(); };
    if (!m_seams.login) {
        m_seams.login = [](QWidget* parent) { TFrmLogIn::execute(parent); };
    }
    if (m_seams.instanceLockPath.isEmpty()) {
        // Tests that start the real program keep their guard apart from a running desk.
        const QString fromEnv = qEnvironmentVariable("ENTRYLOGIX_INSTANCE_LOCK");
        m_seams.instanceLockPath = fromEnv.isEmpty() ? SingleInstance::defaultLockPath() : fromEnv;
    }
}

Startup::~Startup()
{
    if (m_tableCheck) m_tableCheck->wait();
    m_main.reset();
    m_dm.reset();
    // A list's copy still running stops at its next row; it must end while the drivers are there.
    QThreadPool::globalInstance()->waitForDone();
}

TFrmMain* Startup::prepare(int* exitCode)
{
    *exitCode = 0;
    auto splash = std::make_unique<TFrmSplash>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    m_seams.syncClock();

    QString message;
    if (!DataFolder::resolve(&message)) {
        Dialogs::error(nullptr, message);
        *exitCode = 1;
        return nullptr;
    }
    // Private copies of checked code that a crash or the update utility left behind (older
    // versions kept them in the data folder).
    const QString runtime = VerifiedCopy::privateRuntimeFolder();
    if (!runtime.isEmpty()) VerifiedCopy::removeStale(runtime);
    VerifiedCopy::removeStale(AppPaths::dataDir());
    const QString folder = DataFolder::path();
    // A server keeps its own journals and locks; these belong to a folder of table files.
    if (!StoreLocation::isServer(folder) && !recoverFolder(folder, exitCode)) return nullptr;
    bool setupCreated = false;
    if (!TableCreator::run(DataFolder::path(), &setupCreated, &message)) {
        Dialogs::error(nullptr, message);
        *exitCode = 1;
        return nullptr;
    }
    SchemaUpgrade::run(DataFolder::path(), setupCreated);
    QApplication::setApplicationName(QStringLiteral("출입 체크"));

    m_dm = std::make_unique<TDm>();
    if (!m_dm->open(DataFolder::path(), &message)) {
        Dialogs::error(nullptr, message);
        *exitCode = 1;
        return nullptr;
    }

    // A second copy on this computer ends here, silently.
    auto guard = std::make_unique<SingleInstance>(m_seams.instanceLockPath);
    if (!guard->acquire(SingleInstance::DefaultWaitMs)) return nullptr;
    // The composition root: every service the windows reach across folders is made here.
    m_main = std::make_unique<TFrmMain>(m_dm.get(), m_seams.services ? m_seams.services() : AppServices::standard());
    m_main->holdInstanceGuard(std::move(guard));

    splash->hide();
    splash.reset();
    startTableCheck();

    m_seams.login(m_main.get());
    return m_main.get();
}

// Another desk restoring or rebuilding the data must finish first. A restore cut short by a
// crash is finished here, and stale super-journals go, while no other desk is in the middle
// of a commit (its super-journal is not named by a journal yet at first).
bool Startup::recoverFolder(const QString& folder, int* exitCode)
{
    QString message;
    DeskLocks desks(folder);
    const bool locked = !desks.maintenanceElsewhere() &&
                        (RestoreJournal::pending(folder)
                             ? desks.beginMaintenance(DeskLocks::WritesWaitMs, DeskLocks::DesksWaitMs, &message)
                             : desks.beginCopy(DeskLocks::WritesWaitMs, &message));
    if (!locked) {
        Dialogs::error(nullptr, message.isEmpty() ? DeskLocks::maintenanceNotice() : message);
        *exitCode = 1;
        return false;
    }
    QString report;
    const RestoreJournal::Recovery recovery = RestoreJournal::recover(folder, &report);
    if (recovery != RestoreJournal::Recovery::Failed) {
        for (const QString& name : SuperJournalSweep::run(folder))
            qInfo("removed stale super-journal %s", qPrintable(name));
    }
    desks.end();
    switch (recovery) {
    case RestoreJournal::Recovery::Failed:
        Dialogs::error(nullptr, report);
        *exitCode = 1;
        return false;
    case RestoreJournal::Recovery::Finished:
        Dialogs::information(nullptr, report);
        break;
    case RestoreJournal::Recovery::Nothing:
        break;
    }
    return true;
}

// The quick check of a folder of millions of visits takes a second or more: it runs beside the
// login, and damage is reported as soon as it is found, before it spreads.
void Startup::startTableCheck()
{
    const QString folder = DataFolder::path();
    if (StoreLocation::isServer(folder)) return;
    QPointer<TFrmMain> main = m_main.get();
    QPointer<TDm> dm = m_dm.get();
    m_tableCheck.reset(QThread::create([folder, main, dm] {
        const TableCheck::Result result = TableCheck::run(folder);
        for (const QString& name : result.unfinished)
            qInfo("the start-up check of %s ran out of time; the table rebuild checks it whole", qPrintable(name));
        if (result.damage.isEmpty()) return;
        const QList<TableCheck::Damage> damage = result.damage;
        QMetaObject::invokeMethod(
            qApp,
            [main, dm, damage] {
                // No write goes into a damaged file from now on; reading and restoring go on.
                if (dm)
                    for (const TableCheck::Damage& d : damage)
                        dm->database.markDamaged(d.fileName);
                if (main) Dialogs::error(main, TableCheck::message(damage));
            },
            Qt::QueuedConnection);
    }));
    m_tableCheck->start(QThread::LowPriority);
}

bool Startup::waitForTableCheck(int ms)
{
    return !m_tableCheck || m_tableCheck->wait(QDeadlineTimer(ms));
}

int Startup::run()
{
    int exitCode = 0;
    TFrmMain* main = prepare(&exitCode);
    if (!main) return exitCode;
    main->show();
    return QApplication::exec();
}
