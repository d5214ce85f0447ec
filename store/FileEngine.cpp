#include "FileEngine.h"

#include "ArchivedTable.h"
#include "Database.h"
#include "DeskLocks.h"
#include "LocalSettings.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "StoreLocation.h"
#include "SuperJournalSweep.h"
#include "TDm.h"
#include "TableCreator.h"
#include "TableFile.h"
#include "TablePicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <filesystem>
#include <system_error>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {
QString schemaFor(const TableDef& def)
{
    return def.name == Schema::gomast().name ? QStringLiteral("main") : def.name;
}

// How long a statement waits for another desk's write before it fails.
constexpr int BusyTimeoutMs = 10000;

thread_local QString t_refusal;

QPair<quint64, quint64> fileIdentity(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {0, 0};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

QString errorText(const QSqlError& e)
{
    return Database::errorText(e);
}

bool replaceFile(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdWString()), std::filesystem::path(to.toStdWString()), ec);
    if (ec) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(ec.message()));
        return false;
    }
    return true;
}
} // namespace

FileEngine::FileEngine() = default;

FileEngine::~FileEngine() = default;

bool FileEngine::serves(const QString& location) const
{
    return !StoreLocation::isServer(location);
}

QString FileEngine::driver() const
{
    return QStringLiteral("QSQLITE");
}

QString FileEngine::lastRefusal()
{
    return t_refusal;
}

bool FileEngine::openConnection(QSqlDatabase db, const QString& dataFolder, QString* error)
{
    // Each file's schema is read below on this connection, not on one of its own.
    for (const TableDef* def : Schema::all()) {
        if (!TableFile::checkHeader(dataFolder + QLatin1Char('/') + def->fileName, error)) return false;
    }
    // Gomast is the main file: a transaction over several files then commits atomically.
    db.setDatabaseName(StoreLocation::fileUri(dataFolder + QLatin1Char('/') + Schema::gomast().fileName));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) {
        *error = errorText(db.lastError());
        return false;
    }
    for (const TableDef* def : Schema::all()) {
        if (def == &Schema::gomast()) continue;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE :file AS \"") + def->name + QLatin1Char('"'));
        q.bindValue(QStringLiteral(":file"), StoreLocation::fileUri(dataFolder + QLatin1Char('/') + def->fileName));
        if (!q.exec()) {
            *error = preciseError(dataFolder, q.lastError());
            db.close();
            return false;
        }
    }
    for (const TableDef* def : Schema::all()) {
        const QString schema = schemaFor(*def);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM \"%1\".sqlite_master").arg(schema)) ||
            !q.exec(QStringLiteral("PRAGMA \"%1\".journal_mode=DELETE").arg(schema)) ||
            !q.exec(QStringLiteral("PRAGMA \"%1\".synchronous=FULL").arg(schema))) {
            *error = preciseError(dataFolder, q.lastError());
            db.close();
            return false;
        }
    }
    return true;
}

QString FileEngine::openAhead(const QString& dataFolder, QThread* owner)
{
    const QString name = QStringLiteral("ahead_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QString error;
        ok = openConnection(db, dataFolder, &error);
        // A connection belongs to the thread of its driver; used by one thread at a time, the
        // engine's handle may change threads.
        if (ok) {
            db.driver()->moveToThread(owner);
            ok = db.driver()->thread() == owner;
        }
        if (!ok) db.close();
    }
    if (ok) return name;
    QSqlDatabase::removeDatabase(name);
    return QString();
}

void FileEngine::closeOpenedAhead(const QString& name)
{
    if (name.isEmpty()) return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

bool FileEngine::open(Database& database, const QString& dataFolder, bool helper, QString* error)
{
    m_folder = dataFolder;
    if (!m_desks || m_desks->dataFolder() != dataFolder) m_desks = std::make_unique<DeskLocks>(dataFolder);
    if (m_desks->maintenanceElsewhere()) {
        *error = DeskLocks::maintenanceNotice();
        return false;
    }
    QSqlDatabase db = database.connection();
    // Opened ahead and handed over (Database::open), or opened here.
    if (!db.isOpen() && !openConnection(db, dataFolder, error)) return false;
    // Writes into a file found damaged are turned down before they run.
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3* engine = *static_cast<sqlite3* const*>(handle.constData()))
            sqlite3_set_authorizer(engine, &FileEngine::authorize, this);
    }
    // A folder where no lock file can be made is one no other desk writes to either.
    if (!helper) m_desks->attach();
    return true;
}

QString FileEngine::preciseError(const QString& dataFolder, const QSqlError& failure)
{
    // Attaching a damaged file only says that it could not be opened (and names another file when
    // the main one is damaged): each file read on its own says which is wrong and how.
    QString error;
    for (const TableDef* def : Schema::all()) {
        if (!TableFile::check(dataFolder + QLatin1Char('/') + def->fileName, &error)) return error;
    }
    return errorText(failure);
}

void FileEngine::closed()
{
    if (m_desks) m_desks->detach();
}

QVariant FileEngine::lastInsertId(const QSqlDatabase&, const QSqlQuery& insert) const
{
    return insert.lastInsertId();
}

bool FileEngine::tableColumns(const QSqlDatabase& connection, const TableDef& def, QStringList* columns,
                              bool* numIsRowid, QString* error) const
{
    QSqlQuery q(connection);
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(def.name))) {
        *error = errorText(q.lastError());
        return false;
    }
    while (q.next()) {
        const QString col = q.value(1).toString();
        *columns << col;
        if (col.compare(QStringLiteral("Num"), Qt::CaseInsensitive) == 0 && q.value(5).toInt() == 1 &&
            q.value(2).toString().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0)
            *numIsRowid = true;
    }
    return true;
}

void FileEngine::markDamaged(const QString& fileName)
{
    if (m_folder.isEmpty()) return;
    const QPair<quint64, quint64> id = fileIdentity(m_folder + QLatin1Char('/') + fileName);
    if (id.second != 0) m_damaged.insert(fileName, id);
}

QStringList FileEngine::damagedFiles() const
{
    QStringList files;
    for (auto it = m_damaged.begin(); it != m_damaged.end(); ++it) {
        if (fileIdentity(m_folder + QLatin1Char('/') + it.key()) == it.value()) files << it.key();
    }
    return files;
}

const TableDef* FileEngine::damagedTable(const char* schema)
{
    if (!schema) return nullptr;
    const QString name = QString::fromUtf8(schema);
    const TableDef* def = name == QLatin1String("main") ? &Schema::gomast() : Schema::byName(name);
    if (!def) return nullptr;
    const auto it = m_damaged.find(def->fileName);
    if (it == m_damaged.end()) return nullptr;
    // Another file in its place (restored meanwhile, here or on another desk): a sound one.
    if (fileIdentity(m_folder + QLatin1Char('/') + def->fileName) != it.value()) {
        m_damaged.erase(it);
        return nullptr;
    }
    return def;
}

int FileEngine::authorize(void* self, int action, const char*, const char*, const char* schema, const char*)
{
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
        break;
    default:
        return SQLITE_OK;
    }
    auto* engine = static_cast<FileEngine*>(self);
    if (engine->m_damaged.isEmpty()) return SQLITE_OK;
    const TableDef* def = engine->damagedTable(schema);
    if (!def) return SQLITE_OK;
    t_refusal = Database::damagedMessage(*def);
    return SQLITE_DENY;
}

void FileEngine::noteEngineError(const QSqlError& e, const QString& statement)
{
    const int code = e.nativeErrorCode().toInt() & 0xff;
    if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) return;
    for (const TableDef* def : Schema::all()) {
        const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(def->name),
                                       QRegularExpression::CaseInsensitiveOption);
        if (!statement.isEmpty() && !statement.contains(named)) continue;
        if (m_damaged.contains(def->fileName) && damagedFiles().contains(def->fileName)) continue;
        QString detail;
        if (TableCheck::isDamaged(m_folder + QLatin1Char('/') + def->fileName, TableCheck::BudgetMs, &detail)) {
            qWarning("%s: %s", qPrintable(def->fileName), qPrintable(detail));
            markDamaged(def->fileName);
        }
    }
}

bool FileEngine::beforeBegin(QString* error)
{
    // Nothing is written while another desk copies or replaces the files.
    return !m_desks || m_desks->beginWrite(error);
}

void FileEngine::transactionEnded(Database& db, bool commitFailed)
{
    if (commitFailed) removeLeftSuperJournals(db);
    if (m_desks) m_desks->endWrite();
}

// A commit over several files that fails part-way (a full disk) leaves its super-journal behind:
// the engine cannot tell whether a journal names it yet. Once rolled back, none does; and with the
// write lock of every file held, no other desk's commit is under way, so every super-journal that
// no journal names is left over. A desk that is writing just then makes the sweep wait for the
// next start.
void FileEngine::removeLeftSuperJournals(Database& db)
{
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("PRAGMA busy_timeout = 0"))) return;
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        for (const QString& name : SuperJournalSweep::run(m_folder, 0))
            qInfo("removed the super-journal %s of a failed commit", qPrintable(name));
        q.exec(QStringLiteral("ROLLBACK"));
    }
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(BusyTimeoutMs));
}

QString FileEngine::preparingStep() const
{
    return QStringLiteral("자료 파일을 확인하고 있습니다");
}

bool FileEngine::createTables(const QString& location, bool* setupCreated, QString* error)
{
    return TableCreator::createFiles(location, setupCreated, error);
}

RestoreJournal::Recovery FileEngine::recoverInterrupted(const QString& folder, QString* report)
{
    QString message;
    DeskLocks desks(folder);
    const bool locked = !desks.maintenanceElsewhere() &&
                        (RestoreJournal::pending(folder)
                             ? desks.beginMaintenance(DeskLocks::WritesWaitMs, DeskLocks::DesksWaitMs, &message)
                             : desks.beginCopy(DeskLocks::WritesWaitMs, &message));
    if (!locked) {
        *report = message.isEmpty() ? DeskLocks::maintenanceNotice() : message;
        return RestoreJournal::Recovery::Failed;
    }
    const RestoreJournal::Recovery recovery = RestoreJournal::recover(folder, report);
    if (recovery != RestoreJournal::Recovery::Failed) {
        for (const QString& name : SuperJournalSweep::run(folder))
            qInfo("removed stale super-journal %s", qPrintable(name));
    }
    desks.end();
    return recovery;
}

TableCheck::Result FileEngine::checkTables(const QString& location) const
{
    // Files being replaced by a restore or rebuild are not read: the check waits for its next turn.
    if (DeskLocks(location).maintenanceElsewhere()) {
        TableCheck::Result waiting;
        const QString file = TableCheck::savedPosition(location).file;
        waiting.unfinished << (file.isEmpty() ? Schema::all().first()->fileName : file);
        return waiting;
    }
    // Goes on from where the last check stopped, on this desk or another.
    return TableCheck::resume(location);
}

bool FileEngine::prepareBackup(const QString& location, DeskLocks* desks, const QString& archivePath,
                               BackupSource* out, QString* error)
{
    // Held already (the safety copy of a restore): the files stay still for as long as it takes.
    if (desks && desks->holdsCopy()) {
        out->folder = location;
        return true;
    }
    for (const QString& name : TablePicture::sweep(QFileInfo(archivePath).absolutePath()))
        qInfo("removed %s, left by a backup that did not end", qPrintable(name));
    if (!desks) {
        out->ownDesks = std::make_unique<DeskLocks>(location);
        desks = out->ownDesks.get();
    }
    // The other desks wait only for the copy; the packing works from it while they write again.
    if (!desks->beginCopy(DeskLocks::WritesWaitMs, error)) return false;
    QStringList names;
    for (const TableDef* def : Schema::all())
        names << def->fileName;
    out->picture = TablePicture::take(location, names, archivePath, error);
    desks->end();
    if (!out->picture) return false;
    out->folder = out->picture->path();
    return true;
}

std::unique_ptr<QTemporaryDir> FileEngine::makeRestoreStaging(const QString& location) const
{
    // Beside the old tables, on the same file system, so that putting them in place is a rename.
    return RestoreJournal::makeStaging(location);
}

QVariantMap FileEngine::keptSettings(TDm* dm, const QString& location) const
{
    return dm && dm->database.isOpen() ? LocalSettings::read(dm->database)
                                       : LocalSettings::readFile(QDir(location).filePath(Schema::setup().fileName));
}

bool FileEngine::buildRestoredTable(const TableDef& def, ArchivedTable& table, const QString& into,
                                    const QVariantMap& kept, QString* why)
{
    const QString made = QDir(into).filePath(def.fileName);
    qint64 rows = 0;
    return TableFile::createFrom(made, def, table, &rows, why, SchemaUpgrade::speedIndexSql(def)) &&
           (&def != &Schema::setup() || LocalSettings::applyToFile(made, kept, why));
}

void FileEngine::restoreBuilt(const QString& archived)
{
    QDir(archived).removeRecursively();
}

int FileEngine::putRestoredTables(TDm* dm, const QString& folder, const QString& staging, const QStringList& names,
                                  const std::function<void(int)>& moveHook, bool* keepStaging, QString* error)
{
    *keepStaging = false;
    if (dm) {
        // Held until the reopening: no desk may write, or keep the old files open, meanwhile.
        if (DeskLocks* desks = dm->database.desks();
            desks && !desks->beginMaintenance(DeskLocks::WritesWaitMs, DeskLocks::DesksWaitMs, error))
            return -1;
        // Every table file is replaced under the engine's feet otherwise.
        dm->closeAll();
        dm->closeDatabase();
    }
    const bool createdTarget = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("폴더를 만들 수 없습니다: %1").arg(QDir::toNativeSeparators(folder));
        return -1;
    }
    if (!RestoreJournal::replace(folder, staging, names, keepStaging, error, moveHook)) {
        if (!*keepStaging && createdTarget) QDir().rmdir(folder);
        return -1;
    }
    return int(names.size());
}

bool FileEngine::reopenAfterRestore(TDm* dm, QString* error)
{
    QString text;
    const bool opened = dm->openDatabase(&text) && dm->openAll(&text);
    if (DeskLocks* desks = dm->database.desks()) desks->end();
    if (opened) return true;
    if (error) *error = text;
    return false;
}

QStringList FileEngine::rebuildList(const QString& dataFolder) const
{
    QStringList list;
    // Name filters match without regard to case unless told otherwise.
    const QDir dir(dataFolder, QStringLiteral("*.db"), QDir::Unsorted, QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : dir.entryInfoList())
        list << info.absoluteFilePath();
    return list;
}

bool FileEngine::beginRebuild(TDm* dm, const QString& dataFolder, const std::function<void(int, int)>&,
                              QStringList* items, RebuildSession* session, QString* error)
{
    items->clear();
    const QStringList list = rebuildList(dataFolder);
    if (list.isEmpty()) return true;
    DeskLocks* desks = dm ? dm->database.desks() : nullptr;
    const bool held = desks && desks->holdsMaintenance();
    // Packing rewrites whole files: no other desk may write or keep them open meanwhile.
    if (desks && !held && !desks->beginMaintenance(DeskLocks::WritesWaitMs, DeskLocks::DesksWaitMs, error))
        return false;
    session->desks = desks;
    session->desksHeldBefore = held;
    if (dm) {
        dm->closeAll();
        dm->closeDatabase();
    }
    session->tablesClosed = true;
    *items = list;
    return true;
}

bool FileEngine::finishRebuild(TDm* dm, RebuildSession* session, const QString& damagedItem, QString* error)
{
    if (!session->tablesClosed) return true;
    session->tablesClosed = false;
    QString reopenError;
    const bool reopened = !dm || (dm->openDatabase(&reopenError) && dm->openAll(&reopenError));
    // The desk reads on, but writes nothing more into it until it is restored.
    if (dm && !damagedItem.isEmpty()) dm->database.markDamaged(damagedItem);
    if (session->desks && !session->desksHeldBefore) session->desks->end();
    session->desks = nullptr;
    if (!reopened && error) *error = reopenError;
    return reopened;
}

bool FileEngine::installTable(TDm* dm, const QString& dataFolder, const TableDef& def, const QByteArray& content,
                              QString* error)
{
    const QString target = QDir(dataFolder).filePath(def.fileName);
    const QString staged = target + QStringLiteral(".download");
    QFile::remove(staged);
    {
        QFile f(staged);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.flush()) {
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(staged), f.errorString());
            f.close();
            QFile::remove(staged);
            return false;
        }
    }
    const auto dropStaged = [&] {
        for (const QString& suffix : {QString(), QStringLiteral("-journal")})
            QFile::remove(staged + suffix);
    };
    if (!TableFile::check(staged, error) || !checkTableFile(staged, def, error) ||
        !TableFile::addIndexes(staged, def, error)) {
        dropStaged();
        return false;
    }
    const bool wasOpen = dm && dm->database.isOpen();
    if (wasOpen) {
        dm->closeAll();
        dm->closeDatabase();
    }
    // A journal left by the old file would be played back into the new one.
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(target + suffix);
    const bool replaced = replaceFile(staged, target, error);
    if (!replaced) dropStaged();
    // The program ends after this download; a table that fails to open again is reported by the
    // next start, not here.
    if (wasOpen) {
        QString reopenError;
        if (dm->openDatabase(&reopenError)) dm->openAll(&reopenError);
    }
    return replaced;
}
