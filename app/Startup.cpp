#include "Startup.h"

#include "AppServices.h"
#include "DataFolder.h"
#include "Dialogs.h"
#include "RestoreJournal.h"
#include "SchemaUpgrade.h"
#include "SingleInstance.h"
#include "SntpClient.h"
#include "SuperJournalSweep.h"
#include "TDm.h"
#include "TFrmMain.h"
#include "TFrmSplash.h"
#include "TableCreator.h"

#include "TFrmLogIn.h"

#include <QApplication>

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
    m_main.reset();
    m_dm.reset();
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
    // A restore cut short by a crash is finished before anything opens or creates a table.
    QString report;
    switch (RestoreJournal::recover(DataFolder::path(), &report)) {
    case RestoreJournal::Recovery::Failed:
        Dialogs::error(nullptr, report);
        *exitCode = 1;
        return nullptr;
    case RestoreJournal::Recovery::Finished:
        Dialogs::information(nullptr, report);
        break;
    case RestoreJournal::Recovery::Nothing:
        break;
    }
    // Before any connection: the engine never looks at a super-journal no journal names.
    for (const QString& name : SuperJournalSweep::run(DataFolder::path()))
        qInfo("removed stale super-journal %s", qPrintable(name));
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
    // Without it the counts are right but slow; a folder we may not write to still runs.
    if (!SchemaUpgrade::addVisitTimeIndex(m_dm->database, &message)) qWarning("visit index: %s", qPrintable(message));

    // A second copy on this computer ends here, silently.
    auto guard = std::make_unique<SingleInstance>(m_seams.instanceLockPath);
    if (!guard->acquire(SingleInstance::DefaultWaitMs)) return nullptr;
    // The composition root: every service the windows reach across folders is made here.
    m_main = std::make_unique<TFrmMain>(m_dm.get(), m_seams.services ? m_seams.services() : AppServices::standard());
    m_main->holdInstanceGuard(std::move(guard));

    splash->hide();
    splash.reset();

    m_seams.login(m_main.get());
    return m_main.get();
}

int Startup::run()
{
    int exitCode = 0;
    TFrmMain* main = prepare(&exitCode);
    if (!main) return exitCode;
    main->show();
    return QApplication::exec();
}
