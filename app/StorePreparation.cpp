#include "StorePreparation.h"

#include "AppPaths.h"
#include "DataFolder.h"
#include "FileEngine.h"
#include "RestoreJournal.h"
#include "SchemaUpgrade.h"
#include "StoreEngine.h"
#include "StoreLocation.h"
#include "SystemSettings.h"
#include "TableCreator.h"
#include "VerifiedCopy.h"

StorePreparation::StorePreparation(QObject* parent) : QObject(parent) {}

StorePreparation::~StorePreparation()
{
    FileEngine::closeOpenedAhead(m_openedAhead);
}

void StorePreparation::run()
{
    m_ok = openFolder();
    if (m_ok) {
        const QString folder = DataFolder::path();
        emit stepChanged(StoreEngine::forLocation(folder)->preparingStep(), 0, 0);
        bool setupCreated = false;
        m_ok = TableCreator::run(folder, &setupCreated, &m_error);
        if (m_ok) {
            SchemaUpgrade::run(folder, setupCreated,
                               [this](const QString& step, int done, int total) { emit stepChanged(step, done, total); });
            // Off the window's thread, which meanwhile paints the splash.
            if (!StoreLocation::isServer(folder)) m_openedAhead = FileEngine::openAhead(folder, thread());
        }
    }
    emit finished();
}

bool StorePreparation::openFolder()
{
    // The scramble key, the initial password and the desk's own settings come from here: a file
    // that is there but cannot be read must not turn into the built-in values unnoticed.
    if (!SystemSettings::check(&m_error)) return false;
    if (!DataFolder::resolve(&m_error)) return false;
    // Private copies of checked code that a crash or the update utility left behind (older
    // versions kept them in the data folder).
    const QString runtime = VerifiedCopy::privateRuntimeFolder();
    if (!runtime.isEmpty()) VerifiedCopy::removeStale(runtime);
    VerifiedCopy::removeStale(AppPaths::dataDir());
    // Another desk restoring or rebuilding the data must finish first. A restore cut short by a
    // crash is finished here, and stale super-journals go, while no other desk is in the middle
    // of a commit (its super-journal is not named by a journal yet at first), before anything
    // opens the tables.
    const QString folder = DataFolder::path();
    QString report;
    switch (StoreEngine::forLocation(folder)->recoverInterrupted(folder, &report)) {
    case RestoreJournal::Recovery::Failed:
        m_error = report;
        return false;
    case RestoreJournal::Recovery::Finished:
        m_recoveryReport = report;
        break;
    case RestoreJournal::Recovery::Nothing:
        break;
    }
    return true;
}
