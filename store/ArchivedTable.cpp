/*
 * Takes an outside table file in stages. First the raw header bytes are checked. Then a read-only,
 * immutable connection is opened with triggers and views switched off. An optional full integrity
 * check follows, then a schema check that the named table is a plain table whose columns match the
 * TableDef. Last comes one prepared SELECT over our columns that next() steps and value() or
 * rawValue() read. checkWhole() uses a connection of its own, and a stop function, when set, is
 * polled through the engine's progress handler to interrupt the running statement.
 */
#include "ArchivedTable.h"

#include "SqlDialect.h"
#include "StoreLocation.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {
using SqlDialect::quoted;

QString text(const unsigned char* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

// The engine's first bytes, and a page size and count that fit the file.
bool hasHeader(const QString& path, QString* why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = f.errorString();
        return false;
    }
    // The fixed header is the first 100 bytes; a shorter file cannot be a database.
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16))) {
        *why = QStringLiteral("file is not a database");
        return false;
    }
    const auto byteAt = [&](int i) { return quint32(quint8(header[i])); };
    // The page size is a big-endian 16-bit value at offset 16, where 1 stands for 65536: bytes
    // 0x10 0x00 give 4096. The page count is big-endian at offset 28.
    quint32 pageSize = (byteAt(16) << 8) | byteAt(17);
    if (pageSize == 1) pageSize = 65536;
    const quint32 pages = (byteAt(28) << 24) | (byteAt(29) << 16) | (byteAt(30) << 8) | byteAt(31);
    // The size must be a power of two of at least 512, and the pages must fit in the file: 10
    // pages of 4096 need at least 40960 bytes. The product is taken in 64 bits so a large count
    // cannot wrap.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || qint64(pages) * pageSize > f.size()) {
        *why = QStringLiteral("database disk image is malformed");
        return false;
    }
    return true;
}
} // namespace

ArchivedTable::~ArchivedTable()
{
    close();
}

void ArchivedTable::close()
{
    // The statement is finalized before the connection is closed, because the engine will not
    // close a connection that has a statement still open; both calls accept null, so close() may
    // run twice.
    sqlite3_finalize(m_rows);
    m_rows = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
    m_columns.clear();
    m_sequence = 0;
}

QString ArchivedTable::refusal(const QString& what) const
{
    return QStringLiteral("%1: %2").arg(m_fileName, what);
}

sqlite3* ArchivedTable::openFile(const QString& path, QString* error)
{
    const QString fileName = QFileInfo(path).fileName();
    QString why;
    // The header is checked before the engine sees the file, so a file of another kind is refused
    // with a plain reason.
    if (!hasHeader(path, &why)) {
        *error = QStringLiteral("%1: 자료 파일이 아닙니다 (%2)").arg(fileName, why);
        return nullptr;
    }
    sqlite3* db = nullptr;
    // immutable=1 tells the engine the file cannot change, so it takes no locks and looks for no
    // journal; NOMUTEX leaves the connection unserialized, so one thread at a time must use it.
    if (sqlite3_open_v2(
            QFile::encodeName(StoreLocation::fileUri(path, QStringLiteral("mode=ro&immutable=1"))).constData(), &db,
            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("%1: 열 수 없습니다 (%2)")
                     .arg(fileName, db ? text(reinterpret_cast<const unsigned char*>(sqlite3_errmsg(db)))
                                       : QStringLiteral("out of memory"));
        // The engine may hand back a connection even when opening fails, and it must still be
        // closed; a null one means it could not allocate.
        sqlite3_close(db);
        return nullptr;
    }
    // Nothing the file's schema says may run: no trigger, no view, no function with side effects.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // The full check looks up every index entry of every row: read through a mapping of the whole
    // file it takes seconds, through the small page cache minutes. The file is the restore's own,
    // unpacked into its private staging folder, and nothing else changes it meanwhile.
    const QByteArray mapping = "PRAGMA mmap_size=" + QByteArray::number(QFileInfo(path).size());
    sqlite3_exec(db, mapping.constData(), nullptr, nullptr, nullptr);
    return db;
}

int ArchivedTable::stopAsked(void* stop)
{
    // The engine calls this about every 100000 steps of a statement; a nonzero return interrupts
    // that statement, and an empty function never does.
    const auto& asked = *static_cast<const std::function<bool()>*>(stop);
    return asked && asked() ? 1 : 0;
}

bool ArchivedTable::checkWhole(const QString& path, QString* error, const std::function<bool()>& stop)
{
    sqlite3* db = openFile(path, error);
    if (!db) return false;
    const QString fileName = QFileInfo(path).fileName();
    const auto engineText = [&] { return text(reinterpret_cast<const unsigned char*>(sqlite3_errmsg(db))); };
    if (stop)
        sqlite3_progress_handler(db, 100000, &ArchivedTable::stopAsked, const_cast<std::function<bool()>*>(&stop));
    sqlite3_stmt* st = nullptr;
    QString what;
    // The whole file, every page and index: a damaged file is no source of rows.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(5)", -1, &st, nullptr) != SQLITE_OK) {
        what = QStringLiteral("자료 파일로 읽을 수 없습니다 (%1)").arg(engineText());
    } else {
        QStringList problems;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            problems << text(sqlite3_column_text(st, 0));
        if (rc != SQLITE_DONE)
            what = QStringLiteral("손상된 파일입니다 (%1)").arg(engineText());
        else if (problems != QStringList{QStringLiteral("ok")})
            what = QStringLiteral("손상된 파일입니다 (%1)").arg(problems.join(QStringLiteral("; ")));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (what.isEmpty()) return true;
    *error = QStringLiteral("%1: %2").arg(fileName, what);
    return false;
}

void ArchivedTable::setStopCheck(std::function<bool()> stop)
{
    m_stop = std::move(stop);
    if (m_db)
        sqlite3_progress_handler(m_db, m_stop ? 100000 : 0, m_stop ? &ArchivedTable::stopAsked : nullptr, &m_stop);
}

bool ArchivedTable::open(const QString& path, const TableDef& def, QString* error, Check check)
{
    // m_fileName is set before any check so every refusal names this file.
    close();
    m_fileName = QFileInfo(path).fileName();
    if (check == Check::Whole && !checkWhole(path, error)) return false;
    m_db = openFile(path, error);
    if (!m_db) return false;
    if (m_stop) sqlite3_progress_handler(m_db, 100000, &ArchivedTable::stopAsked, &m_stop);

    // Every refusal closes too, so a refused object holds no connection and no half-filled
    // columns.
    const auto fail = [&](const QString& what) {
        *error = refusal(what);
        close();
        return false;
    };
    const auto engineText = [&] { return text(reinterpret_cast<const unsigned char*>(sqlite3_errmsg(m_db))); };

    sqlite3_stmt* st = nullptr;
    // Names of the engine are without regard to letter case.
    if (sqlite3_prepare_v2(m_db, "SELECT type, sql FROM sqlite_master WHERE name = ?1 COLLATE NOCASE", -1, &st,
                           nullptr) != SQLITE_OK)
        return fail(QStringLiteral("자료 파일로 읽을 수 없습니다 (%1)").arg(engineText()));
    const QByteArray name = def.name.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    QString type;
    QString sql;
    if (sqlite3_step(st) == SQLITE_ROW) {
        type = text(sqlite3_column_text(st, 0));
        sql = text(sqlite3_column_text(st, 1)).simplified();
    }
    sqlite3_finalize(st);
    if (type.isEmpty()) return fail(QStringLiteral("%1 표가 없습니다.").arg(def.name));
    // A view or a virtual table would compute its rows; only stored rows are data.
    if (type != QLatin1String("table") || !sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
        return fail(QStringLiteral("%1이(가) 보통 표가 아닙니다.").arg(def.name));

    const QByteArray info = (QStringLiteral("PRAGMA table_xinfo(") + quoted(def.name) + QLatin1Char(')')).toUtf8();
    if (sqlite3_prepare_v2(m_db, info.constData(), -1, &st, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("자료 파일로 읽을 수 없습니다 (%1)").arg(engineText()));
    QStringList have;
    QStringList foreign;
    // table_xinfo gives one row per column, with the name in column 1 and the hidden flag in
    // column 6; a column the TableDef does not name counts as foreign.
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString column = text(sqlite3_column_text(st, 1));
        // Hidden and computed columns are not stored data.
        if (sqlite3_column_int(st, 6) != 0 || !def.field(column)) {
            foreign << column;
            continue;
        }
        have << column;
    }
    sqlite3_finalize(st);
    QStringList missing;
    // m_columns follows the TableDef's order and spelling, not the file's; a field absent from the
    // file is allowed only when laterFields lists it.
    for (const FieldDef& f : def.fields) {
        if (have.contains(f.name, Qt::CaseInsensitive))
            m_columns << f.name;
        else if (!def.laterFields.contains(f.name))
            missing << f.name;
    }
    if (!foreign.isEmpty())
        return fail(QStringLiteral("%1 표에 이 프로그램이 모르는 열이 있습니다: %2")
                        .arg(def.name, foreign.join(QStringLiteral(", "))));
    if (!missing.isEmpty())
        return fail(
            QStringLiteral("%1 표에 있어야 할 열이 없습니다: %2").arg(def.name, missing.join(QStringLiteral(", "))));

    // The counter is only read when the engine keeps one for the table.
    if (sqlite3_prepare_v2(m_db, "SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE", -1, &st, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_INTEGER)
            m_sequence = sqlite3_column_int64(st, 0);
    }
    // sqlite_sequence exists only when a table in the file uses AUTOINCREMENT. Without it the
    // prepare fails, st is left null, finalizing null does nothing, and m_sequence stays 0.
    sqlite3_finalize(st);

    QStringList quotedColumns;
    for (const QString& c : m_columns)
        quotedColumns << quoted(c);
    // Only m_columns are named, each quoted, and only from the main schema, so no other column
    // reaches the reader.
    const QByteArray select = QStringLiteral("SELECT %1 FROM main.%2 ORDER BY \"Num\"")
                                  .arg(quotedColumns.join(QLatin1Char(',')), quoted(def.name))
                                  .toUtf8();
    if (sqlite3_prepare_v2(m_db, select.constData(), -1, &m_rows, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("%1 표를 읽을 수 없습니다 (%2)").arg(def.name, engineText()));
    return true;
}

bool ArchivedTable::next(QString* error)
{
    if (!m_rows) return false;
    const int rc = sqlite3_step(m_rows);
    if (rc == SQLITE_ROW) return true;
    // On an end or an error the statement is finalized and cleared, so later calls return false at
    // once; error may be null.
    if (rc != SQLITE_DONE && error) *error = text(reinterpret_cast<const unsigned char*>(sqlite3_errmsg(m_db)));
    sqlite3_finalize(m_rows);
    m_rows = nullptr;
    return false;
}

QVariant ArchivedTable::value(int column) const
{
    switch (sqlite3_column_type(m_rows, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_rows, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_rows, column));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB:
        // Our columns hold text and numbers; bytes are taken as the text they spell.
    case SQLITE_TEXT:
    default:
        return QVariant(text(sqlite3_column_text(m_rows, column)));
    }
}

sqlite3_value* ArchivedTable::rawValue(int column) const
{
    // The value belongs to the statement and is valid only until the next step or close.
    return sqlite3_column_value(m_rows, column);
}
