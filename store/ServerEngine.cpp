#include "ServerEngine.h"

#include "Database.h"
#include "Schema.h"
#include "ServerSchema.h"
#include "ServerTransfer.h"
#include "SqlDialect.h"
#include "StoreLocation.h"
#include "TDm.h"
#include "TableFile.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {
// Every desk's write transaction holds this lock of the server, so they run one after another
// as on files: a read, then a write from it, never loses another desk's change.
constexpr qint64 WriteLockKey = 0x456e7472794c6f67; // "EntryLog"

// The open database when it is on this location, else one of its own for the step.
struct Connection
{
    Connection(TDm* dm, const QString& location)
    {
        if (dm && dm->database.isOpen() && dm->database.dataFolder() == location) db = &dm->database;
    }
    bool open(const QString& location, QString* error) { return db || (db = &own)->open(location, error); }
    bool isOwn() const { return db == &own; }
    Database own;
    Database* db = nullptr;
};
} // namespace

bool ServerEngine::serves(const QString& location) const
{
    return StoreLocation::isServer(location);
}

QString ServerEngine::driver() const
{
    return QStringLiteral("QPSQL");
}

bool ServerEngine::open(Database& database, const QString& location, bool, QString* error)
{
    ServerAddress a;
    if (!StoreLocation::parse(location, &a)) {
        *error = QStringLiteral("데이터베이스 서버의 주소가 올바르지 않습니다.\r%1").arg(location);
        return false;
    }
    QSqlDatabase db = database.connection();
    if (!db.isValid()) {
        *error = QStringLiteral("데이터베이스 서버용 드라이버(QPSQL)가 설치되어 있지 않습니다.");
        return false;
    }
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setDatabaseName(a.database);
    db.setUserName(a.user);
    // No password here: libpq reads the user's password file or service file.
    QStringList options{QStringLiteral("connect_timeout=5"), QStringLiteral("application_name=entrylogix")};
    if (!a.service.isEmpty()) options << QStringLiteral("service=") + a.service;
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open()) {
        *error = Database::serverConnectError(location, Database::errorText(db.lastError()));
        return false;
    }
    QSqlQuery q(db);
    // A desk that waits longer than this for another's write is told so, as on files.
    if (!q.exec(QStringLiteral("SET lock_timeout = '10s'")) || !q.exec(QStringLiteral("SET client_encoding = 'UTF8'"))) {
        *error = Database::errorText(q.lastError());
        db.close();
        return false;
    }
    return true;
}

QString ServerEngine::sql(const QString& statement) const
{
    return SqlDialect::forServer(statement);
}

QVariant ServerEngine::bindable(const QVariant& value) const
{
    if (value.typeId() == QMetaType::Bool) return QVariant(value.toBool() ? 1 : 0);
    if (value.typeId() == QMetaType::Double) {
        // The server takes no infinity for a whole-number column; the largest number compares the
        // same. Not a number is bound as empty, as the file engine does.
        const double d = value.toDouble();
        if (std::isnan(d)) return QVariant();
        if (std::isinf(d))
            return QVariant(d > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max());
    }
    return value;
}

QVariant ServerEngine::lastInsertId(const QSqlDatabase& connection, const QSqlQuery&) const
{
    QSqlQuery q(connection);
    return q.exec(QStringLiteral("SELECT lastval()")) && q.next() ? q.value(0) : QVariant();
}

QString ServerEngine::emptyFirst(bool descending) const
{
    // Empty values sort last on the server unless told.
    return descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
}

bool ServerEngine::tableColumns(const QSqlDatabase& connection, const TableDef& def, QStringList* columns,
                                bool* numIsRowid, QString*) const
{
    // The row identity is the table's own identity column there.
    const QSqlRecord r = connection.record(SqlDialect::quoted(def.name));
    for (int i = 0; i < r.count(); ++i)
        *columns << r.fieldName(i);
    *numIsRowid = columns->contains(QStringLiteral("Num"));
    return true;
}

bool ServerEngine::connectionAlive(const QSqlDatabase& connection) const
{
    QSqlQuery q(connection);
    return connection.isOpen() && q.exec(QStringLiteral("SELECT 1"));
}

bool ServerEngine::answeredItself(const QSqlError& e) const
{
    // A reason of the server's own (a refused row, a constraint, a transaction already failed)
    // came over a live connection; only a connection error or none at all may mean it is gone.
    // Asking "SELECT 1" then would fail in the aborted transaction and read as a lost server.
    const QString state = e.nativeErrorCode();
    return !state.isEmpty() && !state.startsWith(QLatin1String("08")) && !state.startsWith(QLatin1String("57P"));
}

bool ServerEngine::afterBegin(Database& db, QString* error)
{
    return db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(WriteLockKey), {}, error);
}

QString ServerEngine::preparingStep() const
{
    return QStringLiteral("데이터베이스 서버에 연결하고 있습니다");
}

bool ServerEngine::createTables(const QString& location, bool* setupCreated, QString* error)
{
    return ServerSchema::create(location, setupCreated, error);
}

bool ServerEngine::prepareBackup(const QString& location, DeskLocks*, const QString&, BackupSource* out,
                                 QString* error)
{
    // The server's tables are written out as table files first: the archive is the same.
    out->staging = std::make_unique<QTemporaryDir>();
    if (!out->staging->isValid()) {
        if (error) *error = QStringLiteral("임시 폴더를 만들 수 없습니다: %1").arg(out->staging->errorString());
        return false;
    }
    out->folder = out->staging->path();
    return ServerTransfer::exportTables(location, out->folder, error);
}

std::unique_ptr<QTemporaryDir> ServerEngine::makeRestoreStaging(const QString&) const
{
    // The rows go from the archive's files to the server: any temporary folder will do.
    return std::make_unique<QTemporaryDir>();
}

int ServerEngine::putRestoredTables(TDm* dm, const QString& location, const QString& staging, const QStringList&,
                                    const std::function<void(int)>&, bool* keepStaging, QString* error)
{
    *keepStaging = false;
    // Desks go on meanwhile: their checks wait for the one transaction that replaces the tables.
    const QString archived = QDir(staging).filePath(QStringLiteral("archive"));
    Connection c(dm, location);
    if (!c.db && dm && dm->database.isOpen()) c.db = &dm->database;
    int count = 0;
    QString text;
    // The files passed the full check when the restore was prepared; the desks wait for this part.
    if (!c.open(location, &text) || !ServerTransfer::importTables(*c.db, archived, &count, &text, true)) {
        if (error) *error = text;
        return -1;
    }
    return count;
}

bool ServerEngine::reopenAfterRestore(TDm* dm, QString* error)
{
    // The tables stayed open; their cursors start again on the new rows.
    dm->closeAll();
    QString text;
    if (dm->openAll(&text)) return true;
    if (error) *error = text;
    return false;
}

QStringList ServerEngine::rebuildList(const QString&) const
{
    QStringList list;
    for (const TableDef* def : Schema::all())
        list << def->name;
    return list;
}

bool ServerEngine::beginRebuild(TDm* dm, const QString& location, const std::function<void(int, int)>& progress,
                                QStringList* items, RebuildSession*, QString* error)
{
    // The server packs its own tables while the desks go on: nothing is closed or left to pack.
    items->clear();
    Connection c(dm, location);
    if (!c.db && dm && dm->database.isOpen()) c.db = &dm->database;
    QString text;
    const bool ok = c.open(location, &text) && ServerTransfer::maintainTables(*c.db, progress, &text);
    if (!ok && error) *error = text;
    return ok;
}

bool ServerEngine::installTable(TDm* dm, const QString& location, const TableDef& def, const QByteArray& content,
                                QString* error)
{
    // Checked as a file first, then loaded in one transaction: a bad download leaves the rows.
    QTemporaryDir staging;
    if (!staging.isValid()) {
        *error = staging.errorString();
        return false;
    }
    const QString staged = staging.filePath(def.fileName);
    QFile f(staged);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.flush()) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(staged), f.errorString());
        return false;
    }
    f.close();
    if (!TableFile::check(staged, error) || !checkTableFile(staged, def, error)) return false;
    Connection c(dm, location);
    if (!c.open(location, error)) return false;
    int count = 0;
    if (!ServerTransfer::importTables(*c.db, staging.path(), &count, error)) return false;
    if (!c.isOwn()) {
        QString reopenError;
        dm->closeAll();
        dm->openAll(&reopenError);
    }
    return count == 1;
}
