/*
 * Thin front over StoreEngine. The static helpers pass straight through to the engine's static
 * functions. run() does the whole rebuild in one call on the engine chosen for the data folder.
 * begin() and end() split that work, keeping m_engine and m_session alive in between so the
 * packing can happen elsewhere.
 */
#include "TableRebuild.h"

#include "StoreEngine.h"
#include "TDm.h"

QString TableRebuild::damagedMessage(const QString& fileName, const QString& detail)
{
    return StoreEngine::packDamagedMessage(fileName, detail);
}

QString TableRebuild::failedMessage(const QString& fileName, const QString& detail)
{
    return StoreEngine::packFailedMessage(fileName, detail);
}

QStringList TableRebuild::workList(const QString& dataFolder)
{
    // An empty folder gives an empty list without asking any engine.
    if (dataFolder.isEmpty()) return {};
    return StoreEngine::forLocation(dataFolder)->rebuildList(dataFolder);
}

bool TableRebuild::packTable(const QString& path, QString* error, bool* damaged)
{
    return StoreEngine::packTableFile(path, error, damaged);
}

TableRebuild::TableRebuild(TDm* dm) : m_dm(dm) {}

TableRebuild::~TableRebuild() = default;

bool TableRebuild::begin(const QString& dataFolder, QStringList* files, QString* error)
{
    files->clear();
    // An empty folder is success with no files and nothing taken, so a later end() also returns
    // true.
    if (dataFolder.isEmpty()) return true;
    // What an earlier begin() took is given back first.
    end(QString(), nullptr);
    m_engine = StoreEngine::forLocation(dataFolder);
    m_session = std::make_unique<RebuildSession>();
    if (m_engine->beginRebuild(m_dm, dataFolder, m_handler, files, m_session.get(), error)) return true;
    // On a refused begin both are released, so a following end() finds nothing held and returns
    // true.
    m_session.reset();
    m_engine.reset();
    return false;
}

bool TableRebuild::end(const QString& damagedFile, QString* error)
{
    // Nothing held (no begin, a failed or empty-folder begin, or end already called) returns true
    // without calling the engine.
    if (!m_engine || !m_session) return true;
    const bool reopened = m_engine->finishRebuild(m_dm, m_session.get(), damagedFile, error);
    // Released after finishing, so a second end() is a no-op.
    m_session.reset();
    m_engine.reset();
    return reopened;
}

bool TableRebuild::run(const QString& dataFolder, QString* error)
{
    if (dataFolder.isEmpty()) return true;
    // packTable is handed to the engine as the per-file pack, the same one begin()'s callers use
    // for each file.
    return StoreEngine::forLocation(dataFolder)->rebuild(m_dm, dataFolder, &TableRebuild::packTable, m_handler, error);
}
