/*
 * Creates, checks and indexes SQLite files that each hold one table, turning a TableDef into
 * CREATE TABLE and CREATE INDEX statements. Most calls open a FileConnection, a uniquely named Qt
 * connection that lives for the call's scope, so calls never share a connection. checkHeader reads
 * the file's first 100 bytes before any connection exists, and check adds a read of the schema.
 * createFrom first calls create for an empty table. copyRows then fills it through the engine's C
 * interface and adds the indexes in one transaction, and any failure removes the file.
 */
#include "TableFile.h"

#include "ArchivedTable.h"
#include "SqlDialect.h"
#include "StoreLocation.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

namespace {

using SqlDialect::quoted;

// Maps each field kind to its declared column type. AutoInc and Integer share INTEGER, Text and
// Memo share TEXT, and a value outside the enumerators falls through to TEXT.
QString sqlType(FieldType t)
{
    switch (t) {
    case FieldType::AutoInc:
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Number:
        return QStringLiteral("REAL");
    case FieldType::Logical:
        return QStringLiteral("BOOLEAN");
    case FieldType::Text:
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

// Prefers the engine's own message, which check() promises its caller; the driver's text is the
// fallback when the engine gave none.
QString errorText(const QSqlError& e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// One connection to one file for the length of a scope.
class FileConnection
{
public:
    // The name carries a fresh UUID, so connections open at the same time, even to the same file,
    // never collide in Qt's registry of named connections.
    FileConnection(const QString& path, bool create)
        : m_name(QStringLiteral("tablefile_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Never create a file that should already exist.
        db.setConnectOptions(create ? QString() : QStringLiteral("QSQLITE_OPEN_URI"));
        // With QSQLITE_OPEN_URI set, the driver reads the name as a URI, so the plain path is
        // replaced by StoreLocation's URI for it; an open error is kept and ok() reports it.
        if (!create)
            db.setDatabaseName(StoreLocation::fileUri(path));
        if (!db.open())
            m_error = errorText(db.lastError());
    }
    ~FileConnection()
    {
        {
            // The handle is closed inside its own block so no QSqlDatabase copy is alive when
            // removeDatabase runs; Qt warns that the connection is still in use otherwise.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Runs one statement. On failure *error, when given, gets the engine's text, and callers stop
    // at the first failing statement.
    bool exec(const QString& sql, QString* error)
    {
        QSqlQuery q(db());
        if (!q.exec(sql)) {
            if (error)
                *error = errorText(q.lastError());
            return false;
        }
        return true;
    }

private:
    QString m_name;
    QString m_error;
};

} // namespace

// Reads the SQLite header directly: bytes 0 to 15 are the magic text, 16 and 17 the big-endian
// page size, and 28 to 31 the page count. A file shorter than 100 bytes or with other magic is
// rejected.
bool TableFile::checkHeader(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    const QByteArray header = f.read(100);
    const qint64 size = f.size();
    f.close();
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16))) {
        *error = QStringLiteral("file is not a database");
        return false;
    }
    const auto byteAt = [&](int i) { return quint32(quint8(header[i])); };
    // Bytes 0x10 0x00 give 4096. A stored 1 stands for 65536, which does not fit in two bytes.
    quint32 pageSize = (byteAt(16) << 8) | byteAt(17);
    if (pageSize == 1)
        pageSize = 65536;
    // Example: 3 pages of 4096 bytes need at least 12288 bytes, so a 10000-byte file fails below;
    // a count of 0 skips that test.
    const quint32 pages = (byteAt(28) << 24) | (byteAt(29) << 16) | (byteAt(30) << 8) | byteAt(31);
    // A page size must be a power of two of at least 512: 4096 & 4095 is 0, while 3000 & 2999 is
    // not.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        *error = QStringLiteral("file is not a database");
        return false;
    }
    // A file shorter than its header says has lost pages.
    if (pages > 0 && qint64(pages) * pageSize > size) {
        *error = QStringLiteral("database disk image is malformed");
        return false;
    }
    return true;
}

// Header test first, then an open that never creates the file, and a count over the schema table,
// which makes the engine parse the first page and report a file it cannot read.
bool TableFile::check(const QString& path, QString* error)
{
    if (!checkHeader(path, error)) return false;
    FileConnection c(path, false);
    if (!c.ok()) {
        *error = c.error();
        return false;
    }
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        *error = errorText(q.lastError());
        return false;
    }
    return true;
}

// Example: fields Num (AutoInc) and Name (Text) give the columns Num INTEGER PRIMARY KEY
// AUTOINCREMENT and Name TEXT, each name quoted, in file order.
QString TableFile::createTableSql(const TableDef& def)
{
    QStringList cols;
    for (const FieldDef& f : def.fields) {
        QString c = quoted(f.name) + QLatin1Char(' ') + sqlType(f.type);
        // AUTOINCREMENT makes the engine keep the table's counter in sqlite_sequence, which
        // copyRows later raises to the archive's value.
        if (f.type == FieldType::AutoInc)
            c += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        cols << c;
    }
    return QStringLiteral("CREATE TABLE ") + quoted(def.name) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// A key part gets COLLATE NOCASE only when the index is case-insensitive and the name is a text
// field of the definition; a name missing from the definition gets none. DESC follows membership
// in descFields regardless of case. A primary index takes primaryIndexName, so table T gets T_PK,
// and IF NOT EXISTS lets addIndexes run again over indexes already there.
QString TableFile::createIndexSql(const TableDef& def, const IndexDef& index)
{
    QStringList parts;
    for (const QString& name : index.fields) {
        const FieldDef* f = def.field(name);
        QString p = quoted(name);
        if (index.caseInsensitive && f && f->isText())
            p += QStringLiteral(" COLLATE NOCASE");
        if (index.descFields.contains(name, Qt::CaseInsensitive))
            p += QStringLiteral(" DESC");
        parts << p;
    }
    const QString name = index.primary ? primaryIndexName(def) : index.name;
    return QStringLiteral("CREATE ") + QString(index.unique ? QStringLiteral("UNIQUE ") : QString()) +
           QStringLiteral("INDEX IF NOT EXISTS ") + quoted(name) + QStringLiteral(" ON ") + quoted(def.name) +
           QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Refuses an existing path, so a table file is never overwritten. The connection lives in its own
// block so it is closed before a failed file is removed.
bool TableFile::create(const QString& path, const TableDef& def, QString* error)
{
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("table already exists");
        return false;
    }
    bool ok = false;
    {
        FileConnection c(path, true);
        if (!c.ok()) {
            *error = c.error();
        } else {
            ok = c.exec(QStringLiteral("PRAGMA journal_mode=DELETE"), error) && c.exec(createTableSql(def), error);
        }
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

namespace {
// The copy itself, on the engine's own interface: a restore of millions of visits takes seconds
// this way, where a statement object a row would take minutes.
bool copyRows(const QString& path, const TableDef& def, ArchivedTable& from, const QStringList& moreIndexes,
              qint64* rows, QString* error)
{
    // st is prepared once for the insert and reused for every row.
    sqlite3* db = nullptr;
    const auto engineText = [&] { return QString::fromUtf8(sqlite3_errmsg(db)); };
    const auto run = [&](const QByteArray& sql) {
        return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    // READWRITE without CREATE: the file made by create() must already be there. After a failed
    // open the handle carries the engine's message; it is null only when the engine could not
    // allocate one, and sqlite3_close accepts either.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        *error = db ? engineText() : QStringLiteral("out of memory");
        sqlite3_close(db);
        return false;
    }
    QStringList cols;
    for (const QString& c : from.columns())
        cols << quoted(c);
    // Columns follow the archive, not the definition: archived columns A, B and C give an INSERT
    // with those three quoted names and VALUES (?,?,?).
    const QByteArray insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(def.name), cols.join(QLatin1Char(',')),
                                       QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')))
                                  .toUtf8();
    sqlite3_stmt* st = nullptr;
    // A new file of our own that nobody else sees yet: a crash leaves only a file that is thrown away.
    bool ok = run("PRAGMA journal_mode=OFF") && run("BEGIN") &&
              sqlite3_prepare_v2(db, insert.constData(), -1, &st, nullptr) == SQLITE_OK;
    if (!ok) *error = engineText();
    // n is the archive's column count; parameter i + 1 takes column i, since SQLite counts
    // parameters from 1.
    const int n = int(cols.size());
    *rows = 0;
    QString readError;
    // Reading stops at the first failed insert or when next() returns false; readError then tells
    // an end of rows from a read failure.
    while (ok && from.next(&readError)) {
        // The archived row's values stay valid until the next row is read, after this one is written:
        // bound in place, not copied.
        for (int i = 0; i < n; ++i) {
            sqlite3_value* v = from.rawValue(i);
            // Each value keeps its storage class: integers and reals are bound as numbers, and
            // text with its byte length, without passing through Qt's types.
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                sqlite3_bind_int64(st, i + 1, sqlite3_value_int64(v));
                break;
            case SQLITE_FLOAT:
                sqlite3_bind_double(st, i + 1, sqlite3_value_double(v));
                break;
            case SQLITE_NULL:
                sqlite3_bind_null(st, i + 1);
                break;
            case SQLITE_BLOB:
                // Our columns hold text and numbers, never raw bytes.
                sqlite3_bind_text(st, i + 1, reinterpret_cast<const char*>(sqlite3_value_text(v)), -1, SQLITE_STATIC);
                break;
            default: {
                const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
                sqlite3_bind_text(st, i + 1, text, sqlite3_value_bytes(v), SQLITE_STATIC);
            }
            }
        }
        // The statement is reset after each step, failed or not, so it can run again with the next
        // row's bindings.
        ok = sqlite3_step(st) == SQLITE_DONE;
        if (!ok) *error = engineText();
        sqlite3_reset(st);
        ++*rows;
    }
    sqlite3_finalize(st);
    // A read error counts only when every row read so far went in.
    if (ok && !readError.isEmpty()) {
        *error = readError;
        ok = false;
    }
    // Rows deleted at the end of the archived table keep their numbers unused, as they were.
    if (ok && from.sequence() > 0) {
        const QByteArray table = def.name.toUtf8();
        // The update only raises the counter. With archive sequence 120 and last copied row 100,
        // seq goes from 100 to 120 and the next new row gets 121; a counter already higher stays.
        ok = sqlite3_prepare_v2(db, "UPDATE sqlite_sequence SET seq = ?1 WHERE name = ?2 AND seq < ?1", -1, &st,
                                nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_int64(st, 1, from.sequence());
            sqlite3_bind_text(st, 2, table.constData(), int(table.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(st) == SQLITE_DONE;
            // The engine writes the table's sequence row on its first AUTOINCREMENT insert, so
            // with no rows copied there is none, and it is inserted by hand.
            const bool none = ok && sqlite3_changes(db) == 0 && *rows == 0;
            sqlite3_finalize(st);
            st = nullptr;
            if (none) {
                ok = sqlite3_prepare_v2(db, "INSERT INTO sqlite_sequence (name, seq) VALUES (?2, ?1)", -1, &st,
                                        nullptr) == SQLITE_OK;
                if (ok) {
                    sqlite3_bind_int64(st, 1, from.sequence());
                    sqlite3_bind_text(st, 2, table.constData(), int(table.size()), SQLITE_TRANSIENT);
                    ok = sqlite3_step(st) == SQLITE_DONE;
                }
                sqlite3_finalize(st);
            }
        }
        if (!ok) *error = engineText();
    }
    // The indexes are made once the rows are in, in the same transaction and with the engine's
    // small default cache: each is one sort of the table, and a sort in small runs merged keeps
    // to the processor's cache (a cache of 128 MB made the visits' indexes twice as slow).
    if (ok) {
        // primaryKey is set when Num is the declared primary key, which is then the row identity
        // itself, so the separate primary index is skipped. If the call fails, primaryKey stays 0
        // and the index is made.
        int primaryKey = 0;
        const QByteArray table = def.name.toUtf8();
        sqlite3_table_column_metadata(db, nullptr, table.constData(), "Num", nullptr, nullptr, nullptr, &primaryKey,
                                      nullptr);
        for (const IndexDef& ix : def.indexes) {
            if (ix.primary && primaryKey) continue;
            if (!(ok = run(TableFile::createIndexSql(def, ix).toUtf8()))) break;
        }
        // The extra statements run after the definition's own indexes and stop at the first
        // failure, sharing the error text below.
        for (const QString& sql : moreIndexes) {
            if (!ok || !(ok = run(sql.toUtf8()))) break;
        }
        if (!ok) *error = engineText();
    }
    // Any failure before this skips COMMIT, and createFrom then removes the file.
    if (ok && !run("COMMIT")) {
        ok = false;
        *error = engineText();
    }
    sqlite3_close(db);
    return ok;
}
} // namespace

// why takes the error of whichever step failed. create removes its own failed file, and the
// removal here also covers a failed copy.
bool TableFile::createFrom(const QString& path, const TableDef& def, ArchivedTable& from, qint64* rows, QString* error,
                           const QStringList& moreIndexes)
{
    QString why;
    const bool ok = create(path, def, &why) && copyRows(path, def, from, moreIndexes, rows, &why);
    if (ok) return true;
    QFile::remove(path);
    *error = why;
    return false;
}

bool TableFile::hasPrimaryIndex(const QString& path, const TableDef& def, bool* present, QString* error)
{
    *present = false;
    FileConnection c(path, false);
    if (!c.ok()) {
        *error = c.error();
        return false;
    }
    QSqlQuery q(c.db());
    // The row identity declared as the table's integer key is its own primary index.
    if (!q.exec(QStringLiteral("PRAGMA table_info(") + quoted(def.name) + QLatin1Char(')'))) {
        *error = errorText(q.lastError());
        return false;
    }
    // No rows from table_info means the file lacks the table, which is an error, not an absent
    // index.
    bool tableFound = false;
    while (q.next()) {
        tableFound = true;
        if (q.value(1).toString().compare(QStringLiteral("Num"), Qt::CaseInsensitive) == 0 &&
            q.value(5).toInt() == 1 && q.value(2).toString().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0)
            *present = true;
    }
    if (!tableFound) {
        *error = QStringLiteral("no such table: ") + def.name;
        return false;
    }
    if (*present)
        return true;
    // The quoted name is made a single-quoted string literal by swapping its double quotes, so it
    // compares as a value in the WHERE clause.
    if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name=") +
                quoted(primaryIndexName(def)).replace(QLatin1Char('"'), QLatin1Char('\'')))) {
        *error = errorText(q.lastError());
        return false;
    }
    *present = q.next();
    return true;
}

// hasPrimaryIndex opens and closes its own connection before this one opens. Indexes are made one
// statement at a time with no transaction, so those made before a failure stay, and IF NOT EXISTS
// lets a later run skip them.
bool TableFile::addIndexes(const QString& path, const TableDef& def, QString* error)
{
    bool primaryPresent = false;
    if (!hasPrimaryIndex(path, def, &primaryPresent, error))
        return false;
    FileConnection c(path, false);
    if (!c.ok()) {
        *error = c.error();
        return false;
    }
    for (const IndexDef& ix : def.indexes) {
        if (ix.primary && primaryPresent)
            continue;
        if (!c.exec(createIndexSql(def, ix), error))
            return false;
    }
    return true;
}

// sql IS NOT NULL leaves out the engine's automatic indexes for UNIQUE and PRIMARY KEY
// constraints, which have no statement. An empty list comes with *error set when the file cannot
// be opened or read.
QStringList TableFile::indexNames(const QString& path, const TableDef& def, QString* error)
{
    QStringList out;
    FileConnection c(path, false);
    if (!c.ok()) {
        *error = c.error();
        return out;
    }
    QSqlQuery q(c.db());
    q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=:t AND sql IS NOT NULL "
                             "ORDER BY name"));
    q.bindValue(QStringLiteral(":t"), def.name);
    if (!q.exec()) {
        *error = errorText(q.lastError());
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}
