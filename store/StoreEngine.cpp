/*
 * Runs the maintenance that is the same for every engine: picking the engine for a location,
 * driving a rebuild, and packing or checking one table file. rebuild() calls beginRebuild(), packs
 * the items in order until the first failure, and then always calls finishRebuild().
 * packTableFile() checks a file's integrity before VACUUM and REINDEX, so a damaged file is
 * reported and not packed. checkTableFile() opens a file read-only and checks its columns and a
 * quick check. Each of these works through an OwnConnection, whose uniquely named connection is
 * closed and removed when it goes out of scope.
 */
#include "StoreEngine.h"

#include "DeskLocks.h"
#include "FileEngine.h"
#include "Schema.h"
#include "ServerEngine.h"
#include "StoreLocation.h"
#include "TablePicture.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace {
// These run in this order and stop at the first failure; synchronous is set first so that the
// writes VACUUM makes are fully synced.
constexpr const char* kPackStatements[] = {
    "PRAGMA synchronous=FULL",
    "VACUUM",
    "REINDEX",
};

// Prefers the driver's own wording and falls back to Qt's text when the driver gives none.
QString engineText(const QSqlError& e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// SQLITE_CORRUPT and SQLITE_NOTADB: the bytes are not a sound table file.
bool saysDamaged(const QSqlError& e)
{
    // The mask keeps SQLite's primary result code from an extended one: for example 267 & 0xff is
    // 11, so it still counts as damage.
    const int code = e.nativeErrorCode().toInt() & 0xff;
    return code == 11 || code == 26;
}

QString packFailure(const QString& path, const QSqlError& e, bool* damaged)
{
    const QString name = QFileInfo(path).fileName();
    // This only ever sets damaged to true; packTableFile clears it first.
    if (saysDamaged(e) && damaged) *damaged = true;
    return saysDamaged(e) ? StoreEngine::packDamagedMessage(name, engineText(e))
                          : StoreEngine::packFailedMessage(name, engineText(e));
}

// A connection of its own to one file, removed again when done.
class OwnConnection
{
public:
    // A UUID in the name keeps two connections, possibly on different threads, from sharing one
    // name in Qt's connection list.
    explicit OwnConnection(const QString& prefix)
        : m_name(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
    }
    ~OwnConnection()
    {
        {
            // The inner scope destroys this handle before removeDatabase, which Qt expects to be
            // called with no handle to the connection left; passing false keeps database() from
            // opening it.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isValid()) db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase make() { return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name); }

private:
    QString m_name;
};
} // namespace

BackupSource::BackupSource() = default;

BackupSource::~BackupSource() = default;

StoreEngine::~StoreEngine() = default;

std::unique_ptr<StoreEngine> StoreEngine::forLocation(const QString& location)
{
    if (StoreLocation::isServer(location)) return std::make_unique<ServerEngine>();
    return std::make_unique<FileEngine>();
}

QString StoreEngine::packDamagedMessage(const QString& fileName, const QString& detail)
{
    return QStringLiteral("%1 파일이 손상되었습니다.\r%2\r\r"
                          "이 파일은 다시 만들지 않았습니다. 백업에서 자료를 복구하세요.")
        .arg(fileName, detail);
}

QString StoreEngine::packFailedMessage(const QString& fileName, const QString& detail)
{
    return QStringLiteral("%1 파일을 정리하지 못했습니다.\r%2").arg(fileName, detail);
}

bool StoreEngine::rebuild(TDm* dm, const QString& location, const PackStep& pack,
                          const std::function<void(int, int)>& progress, QString* error)
{
    QStringList items;
    RebuildSession session;
    // When the begin step fails nothing was taken, so finishRebuild is not called.
    if (!beginRebuild(dm, location, progress, &items, &session, error)) return false;
    QString failure;
    QString damagedItem;
    for (int i = 0; i < items.size(); ++i) {
        bool damaged = false;
        if (!pack(items.at(i), &failure, &damaged)) {
            if (damaged) damagedItem = QFileInfo(items.at(i)).fileName();
            break;
        }
        // Called with the zero-based index and the count after each packed item: three items give
        // (0,3), (1,3), (2,3).
        if (progress) progress(i, int(items.size()));
    }
    QString reopenError;
    // Runs even after a failed pack, so the tables are opened again whatever happened.
    const bool reopened = finishRebuild(dm, &session, damagedItem, &reopenError);
    // A packing failure is reported in place of the reopening's error.
    if (error) *error = !failure.isEmpty() ? failure : reopenError;
    return failure.isEmpty() && reopened;
}

bool StoreEngine::finishRebuild(TDm*, RebuildSession*, const QString&, QString*)
{
    return true;
}

bool StoreEngine::packTableFile(const QString& path, QString* error, bool* damaged)
{
    if (damaged) *damaged = false;
    // own is declared before db, so db is destroyed first and the connection is no longer in use
    // when own removes it.
    OwnConnection own(QStringLiteral("tablerebuild_"));
    QSqlDatabase db = own.make();
    db.setDatabaseName(StoreLocation::fileUri(path));
    // The URI option makes the driver read the escaped file: name; the busy timeout waits up to 10
    // s for other writers' locks.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        if (error) *error = packFailure(path, db.lastError(), damaged);
        return false;
    }
    // Packing a damaged file would copy the damage into a file that then looks sound.
    {
        QSqlQuery q(db);
        // Reports at most three problems; a sound file gives the single row "ok".
        if (!q.exec(QStringLiteral("PRAGMA integrity_check(3)"))) {
            if (error) *error = packFailure(path, q.lastError(), damaged);
            return false;
        }
        QStringList problems;
        while (q.next())
            problems << q.value(0).toString();
        // Any other result, an empty one included, counts as damage.
        if (problems != QStringList{QStringLiteral("ok")}) {
            if (error) *error = packDamagedMessage(QFileInfo(path).fileName(), problems.join(QStringLiteral("; ")));
            if (damaged) *damaged = true;
            return false;
        }
    }
    for (const char* statement : kPackStatements) {
        QSqlQuery q(db);
        if (!q.exec(QLatin1String(statement))) {
            if (error) *error = packFailure(path, q.lastError(), damaged);
            return false;
        }
    }
    return true;
}

bool StoreEngine::checkTableFile(const QString& path, const TableDef& def, QString* error)
{
    OwnConnection own(QStringLiteral("tablecheck_"));
    QSqlDatabase db = own.make();
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        *error = engineText(db.lastError());
        return false;
    }
    QSqlQuery q(db);
    QStringList columns;
    if (q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(def.name))) {
        while (q.next())
            columns << q.value(1).toString();
    }
    QStringList missing;
    for (const FieldDef& f : def.fields) {
        // Names are compared without regard to letter case.
        if (!columns.contains(f.name, Qt::CaseInsensitive)) missing << f.name;
    }
    bool ok = false;
    if (columns.isEmpty()) {
        *error = QStringLiteral("no such table: ") + def.name;
    } else if (!missing.isEmpty()) {
        *error = QStringLiteral("%1: missing fields %2").arg(def.name, missing.join(QStringLiteral(", ")));
    } else if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() ||
               q.value(0).toString() != QLatin1String("ok")) {
        *error = q.lastError().isValid() ? engineText(q.lastError()) : q.value(0).toString();
    } else {
        ok = true;
    }
    q.finish();
    return ok;
}
