/*
 * Copies tables between the server and SQLite table files. exportTables reads every table in one
 * read-only snapshot and writes each into a new file through a FileTable and copyAll. importTables
 * opens every archived file first; then, in one server transaction, it truncates each table, loads
 * it through insertBatches, resets its identity and refreshes its statistics.
 */
#include "ServerTransfer.h"

#include "ArchivedTable.h"
#include "Database.h"
#include "LocalSettings.h"
#include "Schema.h"
#include "ServerSchema.h"
#include "SqlDialect.h"
#include "TableFile.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <memory>
#include <vector>

namespace {
using SqlDialect::quoted;

// The quoted names of all of def's fields in declared order, so the SELECT and INSERT lists line
// up by position.
QStringList columnsOf(const TableDef& def)
{
    QStringList out;
    for (const FieldDef& f : def.fields) out << quoted(f.name);
    return out;
}

// A private connection to one table file, closed and removed with the object.
class FileTable
{
public:
    // A fresh name per object keeps each private connection apart from the program's other
    // connections and from any other FileTable open at the same time.
    explicit FileTable(const QString& path) : m_name(QStringLiteral("transfer_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_ok = db.open();
        if (!m_ok) m_error = db.lastError().text();
    }
    // Closes and unregisters the named connection; any QSqlDatabase handles taken from db() should
    // be gone by then.
    ~FileTable()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_ok = false;
    QString m_error;
};

// Copies every row of a result into a prepared insert of a table file; false with the engine's text.
bool copyAll(QSqlQuery& from, QSqlQuery& into, int columns, QString* error)
{
    while (from.next()) {
        for (int i = 0; i < columns; ++i) into.bindValue(i, from.value(i));
        if (!into.exec()) {
            *error = Database::errorText(into.lastError());
            return false;
        }
    }
    // next() also returns false on a read failure; this check tells such a failure apart from the
    // end of the rows.
    if (from.lastError().isValid()) {
        *error = Database::errorText(from.lastError());
        return false;
    }
    return true;
}
// Rows go to the server many to a statement: one round trip a row would make a restore of
// millions of visits take many minutes.
bool insertBatches(Database& db, const TableDef& def, ArchivedTable& from, QString* error)
{
    // With 10 columns, a full batch binds 5,000 values in one statement.
    constexpr int Batch = 500;
    QStringList cols;
    for (const QString& c : from.columns())
        cols << quoted(c);
    // One row's group of placeholders: 3 columns give (?,?,?).
    const QString row = QLatin1Char('(') + QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quoted(def.name), cols.join(QLatin1Char(',')));
    QSqlQuery full(db.connection());
    // Prepared once and reused for every full batch; only the last, shorter batch needs a
    // statement of its own.
    if (!full.prepare(head + QStringList(Batch, row).join(QLatin1Char(',')))) {
        *error = Database::errorText(full.lastError());
        return false;
    }
    QVariantList values;
    const auto flush = [&](QSqlQuery& q) {
        // The values of all rows in the batch are bound one after another, each first turned by
        // db.bindable for the server.
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, db.bindable(values.at(i)));
        const bool done = q.exec();
        if (!done) *error = QStringLiteral("%1: %2").arg(def.fileName, Database::errorText(q.lastError()));
        values.clear();
        return done;
    };
    const int n = int(cols.size());
    QString readError;
    while (from.next(&readError)) {
        for (int i = 0; i < n; ++i) values << from.value(i);
        // With 3 columns, the buffer reaches 1,500 values after 500 rows and is sent at that
        // point.
        if (values.size() == Batch * n && !flush(full)) return false;
    }
    if (!readError.isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(def.fileName, readError);
        return false;
    }
    // No rows are left over, which also covers an empty table, so there is nothing more to send.
    if (values.isEmpty()) return true;
    QSqlQuery rest(db.connection());
    // The leftover rows get their own statement: 1,234 rows leave 234 after two full batches.
    if (!rest.prepare(head + QStringList(values.size() / n, row).join(QLatin1Char(',')))) {
        *error = Database::errorText(rest.lastError());
        return false;
    }
    return flush(rest);
}
} // namespace

bool ServerTransfer::exportTables(const QString& location, const QString& folder, QString* error)
{
    Database server;
    server.setHelperConnection(true);
    if (!server.open(location, error)) return false;
    // One picture of all tables, taken without holding up any desk.
    QSqlQuery begin(server.connection());
    // Repeatable read keeps one snapshot for the whole transaction, so the SELECT of every table
    // sees the same moment.
    if (!begin.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"))) {
        *error = Database::errorText(begin.lastError());
        return false;
    }
    bool ok = true;
    for (const TableDef* def : Schema::all()) {
        const QString path = folder + QLatin1Char('/') + def->fileName;
        ok = TableFile::create(path, *def, error) && (!def->hasIndexes() || TableFile::addIndexes(path, *def, error));
        if (!ok) break;
        FileTable file(path);
        if (!file.ok()) {
            *error = file.error();
            ok = false;
            break;
        }
        const QStringList cols = columnsOf(*def);
        QSqlQuery from(server.connection());
        // Forward only, so rows already read are not kept for moving back while a large table is
        // streamed.
        from.setForwardOnly(true);
        if (!from.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY \"Num\"").arg(cols.join(QLatin1Char(',')), quoted(def->name)))) {
            *error = Database::errorText(from.lastError());
            ok = false;
            break;
        }
        QSqlQuery into(file.db());
        // All of one file's inserts go into one SQLite transaction instead of one commit per row.
        ok = into.exec(QStringLiteral("BEGIN")) &&
             into.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quoted(def->name), cols.join(QLatin1Char(',')),
                                   QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))));
        if (!ok) *error = Database::errorText(into.lastError());
        ok = ok && copyAll(from, into, int(cols.size()), error);
        // Ends the prepared insert so that nothing of it is still pending when COMMIT runs.
        into.finish();
        ok = ok && into.exec(QStringLiteral("COMMIT"));
        if (!ok) break;
    }
    // Ends the read-only snapshot after success and failure alike; its result is not checked.
    server.exec(QStringLiteral("COMMIT"));
    return ok;
}

bool ServerTransfer::importTables(Database& db, const QString& folder, int* count, QString* error, bool checkedWhole)
{
    *count = 0;
    // Every archived table is checked before the first one is replaced.
    std::vector<std::pair<const TableDef*, std::unique_ptr<ArchivedTable>>> tables;
    for (const TableDef* def : Schema::all()) {
        const QString path = folder + QLatin1Char('/') + def->fileName;
        // Tables with no file in folder are left on the server as they are.
        if (!QFileInfo::exists(path)) continue;
        auto table = std::make_unique<ArchivedTable>();
        if (!table->open(path, *def, error,
                         checkedWhole ? ArchivedTable::Check::Separately : ArchivedTable::Check::Whole))
            return false;
        tables.emplace_back(def, std::move(table));
    }
    // Nothing on the server has been touched before this point: a file that failed to open has
    // already returned false.
    if (!db.begin(error)) return false;
    // Read before the setup table is replaced, so these settings are applied again to its new rows
    // below.
    const QVariantMap local = LocalSettings::read(db);
    bool ok = true;
    for (auto& [def, table] : tables) {
        // Truncated inside the transaction, so a rollback brings the old rows back.
        ok = db.exec(QStringLiteral("TRUNCATE TABLE %1").arg(quoted(def->name)), {}, error);
        if (!ok) break;
        // Fresh statistics, or the first lists after a restore plan as if the tables were empty.
        ok = insertBatches(db, *def, *table, error) && ServerSchema::resetIdentity(db, *def, error) &&
             (def != &Schema::setup() || LocalSettings::apply(db, local, error)) &&
             db.exec(QStringLiteral("ANALYZE %1").arg(quoted(def->name)), {}, error);
        if (!ok) break;
        ++*count;
    }
    if (!ok) {
        db.rollback();
        *count = 0;
        return false;
    }
    return db.commit(error);
}

// VACUUM cannot run inside a transaction block on PostgreSQL, so db must not be in a transaction
// when this is called.
bool ServerTransfer::maintainTables(Database& db, const std::function<void(int, int)>& progress, QString* error)
{
    const QList<const TableDef*> tables = Schema::all();
    for (int i = 0; i < tables.size(); ++i) {
        const QString name = quoted(tables.at(i)->name);
        if (!db.exec(QStringLiteral("VACUUM (ANALYZE) %1").arg(name), {}, error) ||
            !db.exec(QStringLiteral("REINDEX TABLE %1").arg(name), {}, error)) {
            *error = QStringLiteral("%1: %2").arg(tables.at(i)->name, *error);
            return false;
        }
        if (progress) progress(i, int(tables.size()));
    }
    return true;
}
