/*
 * Runs a user's SELECT as a browsable list. At once, only the first FirstRows rows go into a
 * temporary result table. The rest comes later: either a worker thread copies the whole result
 * into a throwaway file (BackgroundCopy), or the remaining rows are appended to the same table
 * here. On engines whose lists are copied here, server rows land in a private in-memory SQLite
 * database instead. m_generation marks each open, so a worker's late report on an earlier result
 * is dropped. Rows are read back by rowid range, as Row lists or as raw SQLite cells.
 */
#include "Query.h"

#include "Schema.h"

#include "Database.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVarLengthArray>
#include <QUuid>

#include <sqlite3.h>

#include <atomic>

namespace {
// A server's rows go into a local table, so a list reads them the same way on both engines.
bool copyRows(QSqlQuery& from, QSqlDatabase to, const QString& table, bool create, int* copied, QString* error,
              const std::atomic<bool>* stop = nullptr)
{
    *copied = 0;
    const QSqlRecord r = from.record();
    QStringList cols, marks;
    // Column types come from the source field's metatype. Integer kinds and Bool become INTEGER,
    // Double and Float become REAL, and all else becomes TEXT. A quote inside a name is doubled.
    for (int i = 0; i < r.count(); ++i) {
        const QMetaType::Type t = QMetaType::Type(r.field(i).metaType().id());
        const QString declared = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
                                         t == QMetaType::ULongLong || t == QMetaType::Bool
                                     ? QStringLiteral("INTEGER")
                                 : t == QMetaType::Double || t == QMetaType::Float ? QStringLiteral("REAL")
                                                                                    : QStringLiteral("TEXT");
        cols << QLatin1Char('"') + r.fieldName(i).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QStringLiteral("\" ") +
                    declared;
        marks << QStringLiteral("?");
    }
    QSqlQuery w(to);
    if (create && !w.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, cols.join(QLatin1Char(','))))) {
        *error = Database::errorText(w.lastError());
        return false;
    }
    // All inserts share one transaction. A stop request or a failed insert rolls it back, so none
    // of the copied rows stay.
    if (!w.exec(QStringLiteral("BEGIN")) || !w.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(QLatin1Char(','))))) {
        *error = Database::errorText(w.lastError());
        return false;
    }
    while (from.next()) {
        if (stop && stop->load()) {
            *error = QStringLiteral("the list was closed");
            QSqlQuery(to).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
        for (int i = 0; i < r.count(); ++i) w.bindValue(i, from.value(i));
        if (!w.exec()) {
            *error = Database::errorText(w.lastError());
            QSqlQuery(to).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
        ++*copied;
    }
    w.finish();
    return w.exec(QStringLiteral("COMMIT"));
}
} // namespace

// A whole result copied on a worker thread into a file of its own.
struct BackgroundCopy
{
    QString file;
    QString dataFolder;
    QString sql;
    QVariantMap params;
    // Written by the worker before it releases done.
    bool ok = false;
    int rows = 0;
    QString error;
    QSemaphore done;
    // Whoever comes last of the finished worker and the query that gave the copy up removes the file.
    QMutex lock;
    bool finished = false;
    bool abandoned = false;
    // Read by a copy in progress: a list closed meanwhile needs the rest no more.
    std::atomic<bool> stop{false};

    // Opens its own helper Database on the folder, because the caller's connection belongs to
    // another thread. When lists are copied here, the statement runs on the server and copyRows
    // fills table qr in the file. Otherwise the file is attached, and CREATE TABLE copy.qr AS
    // fills it in one statement. If the folder cannot be opened, ok stays false and error carries
    // the reason.
    void run()
    {
        {
            Database db;
            db.setHelperConnection(true);
            QString text;
            if (db.open(dataFolder, &text) && db.engine().listsCopiedHere()) {
                const QString name = QStringLiteral("copyfile_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
                {
                    QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                    local.setDatabaseName(file);
                    QSqlQuery c(db.connection());
                    c.setForwardOnly(true);
                    // The file is written once and then thrown away, so it keeps no journal.
                    ok = local.open() && QSqlQuery(local).exec(QStringLiteral("PRAGMA journal_mode=OFF")) &&
                         db.prepare(c, sql);
                    for (auto it = params.begin(); ok && it != params.end(); ++it)
                        c.bindValue(QLatin1Char(':') + it.key(), db.bindable(it.value()));
                    ok = ok && c.exec() && copyRows(c, local, QStringLiteral("qr"), true, &rows, &text, &stop);
                    // When a step before copyRows failed, text is still empty. The statement's
                    // error is used, or the local file's error when the statement has none.
                    if (!ok && text.isEmpty())
                        text = Database::errorText(c.lastError().isValid() ? c.lastError() : local.lastError());
                    c.finish();
                    local.close();
                }
                // Called outside the inner scope, once no QSqlDatabase handle for the name is
                // alive.
                QSqlDatabase::removeDatabase(name);
                db.close();
            } else if (db.isOpen()) {
                QSqlQuery q(db.connection());
                q.prepare(QStringLiteral("ATTACH DATABASE :file AS copy"));
                q.bindValue(QStringLiteral(":file"), file);
                // The file is ours alone and thrown away after: no journal, no syncing.
                ok = q.exec() && q.exec(QStringLiteral("PRAGMA copy.journal_mode=OFF")) &&
                     q.exec(QStringLiteral("PRAGMA copy.synchronous=OFF"));
                if (ok) {
                    QSqlQuery c(db.connection());
                    ok = c.prepare(QStringLiteral("CREATE TABLE copy.qr AS ") + sql);
                    for (auto it = params.begin(); ok && it != params.end(); ++it)
                        c.bindValue(QLatin1Char(':') + it.key(), it.value());
                    ok = ok && c.exec();
                    if (!ok)
                        text = Database::errorText(c.lastError());
                    c.finish();
                    // Rows made by CREATE TABLE AS are numbered 1, 2, 3 and so on, so the highest
                    // rowid is their count. An empty result gives 0.
                    ok = ok && c.exec(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM copy.qr")) && c.next();
                    if (ok)
                        rows = c.value(0).toInt();
                    c.finish();
                } else {
                    text = Database::errorText(q.lastError());
                }
                q.finish();
                db.close();
            }
            error = text;
        }
        QMutexLocker locker(&lock);
        finished = true;
        if (abandoned)
            QFile::remove(file);
        // Released only after ok, rows and error are written, so a waiter reads them complete.
        done.release();
    }
    void abandon()
    {
        QMutexLocker locker(&lock);
        abandoned = true;
        // stop also ends a copyRows loop still in progress. The attached-file branch does not read
        // it.
        stop = true;
        if (finished)
            QFile::remove(file);
    }
    // Takes the single permit and puts it back, so every later wait() also returns at once.
    void wait()
    {
        done.acquire();
        done.release();
    }
};

namespace {
// Shared by every Query in the process, so names such as qr_1 and copy_2 never clash between
// lists.
QAtomicInt g_resultCounter;

// ":id" and "id" name the same parameter.
QString normalName(const QString& name)
{
    return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}

// Prepares, binds and runs one statement; false with the engine's text when any step fails.
template <typename Bind>
bool runStatement(QSqlQuery& q, const QString& sql, Bind bind, QString* error)
{
    if (!q.prepare(sql)) {
        *error = Database::errorText(q.lastError());
        return false;
    }
    if (!bind(q, error))
        return false;
    if (!q.exec()) {
        *error = Database::errorText(q.lastError());
        return false;
    }
    return true;
}

// Any INT makes an Integer, so "POINT" is Integer too. REAL, NUM, FLOA and DOUB make a Number.
// Everything else, including an empty declaration, is Text.
FieldType typeFromDeclared(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return FieldType::Number;
    return FieldType::Text;
}
} // namespace

Query::Query(Database* db, QObject* parent) : DataSet(db, parent)
{
    connect(db, &Database::aboutToClose, this, [this] {
        // The data files may be replaced next (a restore): no copy may still be reading them.
        if (m_copy)
            m_copy->wait();
        close();
    });
}

Query::~Query()
{
    dropBackgroundCopy();
    // A result table is dropped only while a connection that holds it can still exist.
    if (m_db && (m_db->isOpen() || !m_cacheConnection.isEmpty()))
        dropResult();
    if (!m_cacheConnection.isEmpty()) {
        QSqlDatabase::database(m_cacheConnection, false).close();
        QSqlDatabase::removeDatabase(m_cacheConnection);
    }
}

// Gives the connection that holds the result tables. That is the data connection itself, or, when
// lists are copied here, an in-memory SQLite database made on first use and kept until the Query
// is destroyed.
QSqlDatabase Query::cache()
{
    if (!m_db->engine().listsCopiedHere()) return m_db->connection();
    // A server's temporary tables are not this process's: the rows are kept in a local one.
    if (m_cacheConnection.isEmpty()) {
        m_cacheConnection = QStringLiteral("listcache_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_cacheConnection);
        c.setDatabaseName(QStringLiteral(":memory:"));
        c.open();
    }
    return QSqlDatabase::database(m_cacheConnection, false);
}

// Parameter values are kept when the statement changes.
void Query::setSql(const QString& sql)
{
    close();
    m_sql = sql;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    m_params.insert(normalName(name), value);
}

QVariant Query::param(const QString& name) const
{
    return m_params.value(normalName(name));
}

// In WHERE a = ':x' AND b = :y, only y is found. A name starts with a letter or underscore and
// runs over letters, digits and underscores. Each name is listed once, in order of first use.
QStringList Query::paramNames() const
{
    // Names after a colon outside quoted texts.
    QStringList names;
    QChar quote;
    for (qsizetype i = 0; i < m_sql.size(); ++i) {
        const QChar c = m_sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < m_sql.size() &&
            (m_sql.at(i + 1).isLetter() || m_sql.at(i + 1) == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < m_sql.size() && (m_sql.at(j).isLetterOrNumber() || m_sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString n = m_sql.mid(i + 1, j - i - 1);
            if (!names.contains(n))
                names << n;
            i = j - 1;
        }
    }
    return names;
}

// Binds only the names the statement uses. A used name without a value fails the statement rather
// than binding null.
bool Query::bindAll(QSqlQuery& q, QString* error) const
{
    for (const QString& n : paramNames()) {
        if (!m_params.contains(n)) {
            *error = QStringLiteral("Parameter '%1' has no value").arg(n);
            return false;
        }
        q.bindValue(QLatin1Char(':') + n, m_db->bindable(m_params.value(n)));
    }
    return true;
}

void Query::dropResult()
{
    if (m_resultTable.isEmpty())
        return;
    // Dropping a large result takes a moment: it happens once the event loop is idle, after
    // the next list has been shown. Closing the connection drops it anyway.
    const QString sql = QStringLiteral("DROP TABLE IF EXISTS temp.\"%1\"").arg(m_resultTable);
    QPointer<Database> db(m_db);
    const QString cacheName = m_cacheConnection;
    // Captures copies rather than this, since it may run after the Query is gone. A database that
    // was closed or destroyed meanwhile is left alone.
    const auto drop = [db, sql, cacheName] {
        if (!cacheName.isEmpty()) {
            QSqlQuery q(QSqlDatabase::database(cacheName, false));
            q.exec(sql);
            return;
        }
        if (!db || !db->isOpen())
            return;
        QSqlQuery q(db->connection());
        q.exec(sql);
    };
    // Off the main thread there may be no event loop to wait for, so the table is dropped at once.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QTimer::singleShot(0, m_db, drop);
    else
        drop();
    m_resultTable.clear();
}

QString Query::selectSql() const
{
    // The statement as a subquery, so a limit and an offset apply to its result in its order.
    QString sql = m_sql.trimmed();
    // Trailing semicolons would otherwise end up inside the parentheses. For example, "SELECT a
    // FROM t ORDER BY a;" becomes SELECT * FROM (SELECT a FROM t ORDER BY a) AS result.
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return QStringLiteral("SELECT * FROM (\n") + sql + QStringLiteral("\n) AS result");
}

// Fills a temporary table qr_N with up to FirstRows rows, reads its columns, and counts its rows.
// A count below FirstRows means the statement had no more rows. A full table leaves the rest to a
// worker when called on the main thread. On any other thread, the rest is copied before returning,
// and a failure there closes the query.
bool Query::open()
{
    close();
    if (!m_db->isOpen())
        return fail(QStringLiteral("Database is not open"));
    const QString name = QStringLiteral("qr_%1").arg(g_resultCounter.fetchAndAddRelaxed(1) + 1);
    QString error;
    const auto bind = [this](QSqlQuery& statement, QString* text) { return bindAll(statement, text); };
    if (m_db->engine().listsCopiedHere()) {
        int copied = 0;
        if (!copyFromServer(m_db->sql(selectSql() + QStringLiteral(" LIMIT %1").arg(FirstRows)),
                            QStringLiteral("temp.\"%1\"").arg(name), true, &copied, &error))
            return fail(error);
    } else {
        QSqlQuery q(m_db->connection());
        if (!runStatement(q,
                          QStringLiteral("CREATE TEMP TABLE \"%1\" AS ").arg(name) + selectSql() +
                              QStringLiteral(" LIMIT %1").arg(FirstRows),
                          bind, &error))
            return fail(error);
    }
    m_resultTable = name;
    // A new generation makes any worker report for an earlier open be ignored.
    ++m_generation;

    m_fields.clear();
    QSqlQuery info(cache());
    info.exec(QStringLiteral("PRAGMA temp.table_info(\"%1\")").arg(name));
    QStringList untyped;
    while (info.next()) {
        FieldDef f;
        f.name = info.value(1).toString();
        f.type = typeFromDeclared(info.value(2).toString());
        if (info.value(2).toString().isEmpty())
            untyped << f.name;
        m_fields << f;
    }
    info.finish();
    // An expression column has no declared type: its first value tells.
    for (FieldDef& f : m_fields) {
        if (!untyped.contains(f.name))
            continue;
        QSqlQuery t(cache());
        const QString col = QString(f.name).replace(QLatin1Char('"'), QLatin1String("\"\""));
        t.exec(QStringLiteral("SELECT typeof(\"%1\") FROM temp.\"%2\" WHERE \"%1\" IS NOT NULL LIMIT 1").arg(col, name));
        // A column that holds only nulls keeps the Text type.
        const QString kind = t.next() ? t.value(0).toString() : QString();
        t.finish();
        if (kind == QLatin1String("integer"))
            f.type = FieldType::Integer;
        else if (kind == QLatin1String("real"))
            f.type = FieldType::Number;
    }
    for (FieldDef& f : m_fields) {
        if (f.isNumeric())
            f.displayFormat = m_numericFormat;
        // Lists name the member's date fields as the table does.
        else if (f.isText())
            f.dateText = Schema::isDateField(f.name);
    }
    QSqlQuery count(cache());
    count.exec(QStringLiteral("SELECT COUNT(*) FROM temp.\"%1\"").arg(name));
    m_count = count.next() ? count.value(0).toInt() : 0;
    count.finish();
    m_complete = m_count < FirstRows;
    if (!m_complete) {
        const bool ownThread =
            QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
        if (ownThread) {
            startBackgroundCopy();
        } else if (!completeResult()) {
            const QString copyError = m_error;
            close();
            return fail(copyError);
        }
    }

    m_buffer.clear();
    setState(State::Browse);
    emit afterOpen();
    emit dataModified();
    first();
    return true;
}

// The copy holds its own folder, statement and used parameter values, so the worker never touches
// the Query. Its report comes back as a queued call on the application object. That call acts only
// if the Query still exists and still holds this same copy, and the generation then tells whether
// the result is still current.
void Query::startBackgroundCopy()
{
    auto copy = std::make_shared<BackgroundCopy>();
    copy->file = QDir::temp().filePath(QStringLiteral("entrylogix-list-%1.db")
                                           .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    copy->dataFolder = m_db->dataFolder();
    copy->sql = selectSql();
    for (const QString& n : paramNames())
        copy->params.insert(n, m_params.value(n));
    m_copy = copy;
    const quint64 generation = m_generation;
    QPointer<Query> self(this);
    QThreadPool::globalInstance()->start([copy, self, generation] {
        copy->run();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [copy, self, generation] {
                if (self && self->m_copy == copy)
                    self->adoptBackgroundCopy(generation);
            },
            Qt::QueuedConnection);
    });
}

// Opens the worker's file on its own connection and switches row reads to it. The first rows'
// table is then dropped, since the file holds the whole result. A copy for a closed or reopened
// result, or for a result completed here meanwhile, is let go instead.
void Query::adoptBackgroundCopy(quint64 generation)
{
    std::shared_ptr<BackgroundCopy> copy = m_copy;
    // Adopted already, when something needed the whole result before the worker's report came
    // through: the rows are read from this copy now.
    if (copy && generation == m_generation && m_complete && !m_copyConnection.isEmpty()) return;
    if (!copy || generation != m_generation || m_complete) {
        dropBackgroundCopy();
        return;
    }
    copy->wait();
    const QString name = QStringLiteral("copy_%1").arg(g_resultCounter.fetchAndAddRelaxed(1) + 1);
    bool ok = copy->ok;
    if (ok) {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(copy->file);
        ok = c.open();
        // The file is ours alone and read through page after page: mapped, its pages are read
        // without a system call each.
        if (ok) QSqlQuery(c).exec(QStringLiteral("PRAGMA mmap_size=1073741824"));
        m_copyConnection = name;
    }
    if (!ok) {
        // The worker could not copy (no room for the file, say): the copy is made here instead.
        dropBackgroundCopy();
        copyRestHere();
        return;
    }
    m_count = copy->rows;
    m_complete = true;
    // The rows now come from the copy; the first ones are dropped with their table.
    dropResult();
    emit rowsAdded();
}

void Query::dropBackgroundCopy()
{
    if (!m_copyConnection.isEmpty()) {
        {
            QSqlDatabase c = QSqlDatabase::database(m_copyConnection, false);
            c.close();
        }
        // Removed only after the handle above is out of scope.
        QSqlDatabase::removeDatabase(m_copyConnection);
        m_copyConnection.clear();
    }
    if (!m_copy)
        return;
    // A copy still running is left to finish; its file goes when it has.
    m_copy->abandon();
    m_copy.reset();
}

// True at once when nothing is missing or the query is closed. Otherwise it waits for a running
// worker and adopts its file, or copies the rest here. The result tells whether the whole result
// is now held.
bool Query::completeResult()
{
    if (m_complete || !isActive())
        return true;
    if (m_copy) {
        m_copy->wait();
        adoptBackgroundCopy(m_generation);
        return m_complete;
    }
    return copyRestHere();
}

bool Query::copyFromServer(const QString& sql, const QString& table, bool create, int* copied, QString* error)
{
    // A list only reads: one that finds the connection dead is asked once more on a new
    // connection, without a word. The rows already in the list stay where they are.
    const auto bind = [this](QSqlQuery& statement, QString* text) { return bindAll(statement, text); };
    for (int attempt = 0;; ++attempt) {
        if (!m_db->reconnectIfLost(error)) return false;
        const int lostBefore = m_db->connectionsLost();
        QSqlQuery q(m_db->connection());
        q.setForwardOnly(true);
        if (!runStatement(q, sql, bind, error)) {
            if (q.lastError().isValid()) *error = m_db->failureText(q.lastError(), sql);
        } else if (copyRows(q, cache(), table, create, copied, error)) {
            return true;
        } else {
            m_db->noteFailure();
        }
        // A retry happens at most once, outside a transaction, and only when the database counted
        // a lost connection during this attempt. Any other failure returns its error.
        if (attempt > 0 || m_db->inTransaction() || m_db->connectionsLost() == lostBefore) return false;
    }
}

bool Query::copyRestHere()
{
    // One statement that runs to its end: nothing stays open between calls to block another desk.
    QSqlQuery q(m_db->connection());
    QString error;
    const auto bind = [this](QSqlQuery& statement, QString* text) { return bindAll(statement, text); };
    int added = 0;
    if (m_db->engine().listsCopiedHere()) {
        if (!copyFromServer(m_db->sql(selectSql() + QStringLiteral(" OFFSET %1").arg(m_count)),
                            QStringLiteral("temp.\"%1\"").arg(m_resultTable), false, &added, &error))
            return fail(error);
    } else {
        if (!runStatement(q,
                          QStringLiteral("INSERT INTO temp.\"%1\" ").arg(m_resultTable) + selectSql() +
                              QStringLiteral(" LIMIT -1 OFFSET %1").arg(m_count),
                          bind, &error))
            return fail(error);
        added = q.numRowsAffected();
    }
    q.finish();
    // numRowsAffected gives -1 when it cannot tell, which must not lower the count.
    m_count += qMax(0, added);
    m_complete = true;
    emit rowsAdded();
    return true;
}

// A full count needs the whole result, so this may wait for the copy of the rest or run it.
int Query::recordCount()
{
    completeResult();
    return m_count;
}

void Query::close()
{
    // A closed query returns here, so afterClose is emitted once per open.
    if (!isActive())
        return;
    ++m_generation;
    dropBackgroundCopy();
    dropResult();
    m_count = 0;
    m_complete = true;
    clearCurrent();
    m_eof = m_bof = true;
    setState(State::Inactive);
    emit afterClose();
    emit dataModified();
}

// Runs the statement once and keeps no rows. An engine error goes to noteEngineError before the
// failure text is built.
bool Query::execSql(int* rowsAffected)
{
    close();
    QSqlQuery q(m_db->connection());
    QString error;
    if (!m_db->prepare(q, m_sql))
        return fail(Database::errorText(q.lastError()));
    if (!bindAll(q, &error))
        return fail(error);
    if (!q.exec()) {
        m_db->noteEngineError(q.lastError(), m_sql);
        return fail(m_db->failureText(q.lastError(), m_sql));
    }
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    q.finish();
    return true;
}

// Once a worker's file is adopted, rows come from it. Before that, they come from the result table
// on the cache connection.
QSqlDatabase Query::rowSource()
{
    return m_copyConnection.isEmpty() ? cache() : QSqlDatabase::database(m_copyConnection, false);
}

// offset 10 and limit 5 bind 10 and 15, which gives the 11th to 15th rows.
QString Query::rowsSql() const
{
    // Rows of the result table are numbered from 1 in result order.
    return m_copyConnection.isEmpty()
               ? QStringLiteral("SELECT * FROM temp.\"%1\" WHERE rowid > ? AND rowid <= ? ORDER BY rowid").arg(m_resultTable)
               : QStringLiteral("SELECT * FROM qr WHERE rowid > ? AND rowid <= ? ORDER BY rowid");
}

// A range that runs past the rows held so far brings in the whole result first. A closed query or
// a limit of 0 or less gives false without error text.
bool Query::fetchRows(int offset, int limit, QList<Row>* rows)
{
    rows->clear();
    if (!isActive() || limit <= 0)
        return false;
    if (qint64(offset) + limit > m_count)
        completeResult();
    QSqlQuery q(rowSource());
    q.setForwardOnly(true);
    q.prepare(rowsSql());
    q.bindValue(0, offset);
    q.bindValue(1, qint64(offset) + limit);
    if (!q.exec())
        return fail(Database::errorText(q.lastError()));
    while (q.next()) {
        Row r(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            r[i] = q.value(i);
        rows->append(r);
    }
    q.finish();
    return true;
}

namespace {
sqlite3* sqliteOf(const QSqlDatabase& db)
{
    // Only a QSQLITE connection hands out an sqlite3* handle. Any other driver gives null.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isUtf8(const unsigned char* p, qsizetype n)
{
    const unsigned char* end = p + n;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        unsigned char lo = 0x80, hi = 0xBF;
        // lo and hi narrow the second byte. E0 needs A0 to BF (no overlong forms), ED needs 80 to
        // 9F (no surrogates), F0 needs 90 to BF, and F4 needs 80 to 8F. C0, C1 and F5 onwards
        // never lead a sequence.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // Also fails a sequence cut short by the end of the buffer.
        if (end - p <= more || p[1] < lo || p[1] > hi) return false;
        for (int i = 2; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
        }
        p += more + 1;
    }
    return true;
}
} // namespace

// Reads through the SQLite API, so a cell's text or blob points into SQLite's buffer, which is
// valid only during that row's visit call. fields picks columns by index, and an index out of
// range gives an empty cell.
bool Query::readCells(int offset, int limit, const QList<int>& fields, const CellVisitor& visit, int* rows)
{
    *rows = 0;
    if (!isActive() || limit <= 0)
        return fail(QStringLiteral("Dataset is not open"));
    if (qint64(offset) + limit > m_count && !completeResult())
        return false;
    const QSqlDatabase source = rowSource();
    sqlite3* db = sqliteOf(source);
    if (!db)
        return fail(QStringLiteral("The list's rows are not in an SQLite table"));
    const QByteArray sql = rowsSql().toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return fail(error);
    }
    sqlite3_bind_int64(st, 1, offset);
    sqlite3_bind_int64(st, 2, qint64(offset) + limit);
    const int columns = sqlite3_column_count(st);
    QVarLengthArray<CellValue, 32> cells(fields.size());
    // Text that is not well-formed UTF-8 goes the driver's way (through UTF-16), so it reads as fetchRows gives it.
    QVarLengthArray<QByteArray, 32> mended(fields.size());
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            CellValue& c = cells[i];
            const int col = fields[i];
            c = CellValue();
            if (col < 0 || col >= columns || col >= m_fields.size()) continue;
            switch (sqlite3_column_type(st, col)) {
            case SQLITE_INTEGER:
                c.kind = CellValue::Kind::Integer;
                c.integer = sqlite3_column_int64(st, col);
                break;
            case SQLITE_FLOAT:
                c.kind = CellValue::Kind::Double;
                c.real = sqlite3_column_double(st, col);
                break;
            case SQLITE_BLOB:
                c.kind = CellValue::Kind::Bytes;
                c.data = static_cast<const char*>(sqlite3_column_blob(st, col));
                c.size = sqlite3_column_bytes(st, col);
                break;
            case SQLITE_TEXT: {
                c.kind = CellValue::Kind::Text;
                const auto* text = sqlite3_column_text(st, col);
                c.size = sqlite3_column_bytes(st, col);
                c.data = reinterpret_cast<const char*>(text);
                if (!isUtf8(text, c.size)) {
                    const auto* wide = static_cast<const QChar*>(sqlite3_column_text16(st, col));
                    // mended[i] holds the re-encoded text until the next row overwrites it.
                    mended[i] = QString(wide, sqlite3_column_bytes16(st, col) / qsizetype(sizeof(QChar))).toUtf8();
                    c.data = mended[i].constData();
                    c.size = mended[i].size();
                }
                break;
            }
            default:
                break;
            }
        }
        visit(cells.constData());
        ++*rows;
    }
    // Any step result other than SQLITE_DONE fails with the engine's message, even after some rows
    // were visited and counted.
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    if (!error.isEmpty())
        return fail(error);
    return true;
}

bool Query::readAt(int row, Row* out)
{
    // A row past those held so far brings in the whole result before the range check.
    if (row >= m_count)
        completeResult();
    if (row < 0 || row >= m_count)
        return false;
    QList<Row> rows;
    if (!fetchRows(row, 1, &rows) || rows.isEmpty())
        return false;
    *out = rows.first();
    return true;
}

bool Query::first()
{
    Row r;
    if (readAt(0, &r)) {
        setCurrent(r, 0);
        m_bof = true;
        m_eof = false;
    } else {
        clearCurrent();
        // An empty result sets both bof and eof and leaves no current row.
        m_bof = m_eof = true;
    }
    emit afterScroll();
    return m_hasRow;
}

bool Query::last()
{
    Row r;
    // Needed first, so m_count is the full count and the row read is the result's own last row.
    completeResult();
    if (readAt(m_count - 1, &r)) {
        setCurrent(r, m_count - 1);
        m_bof = false;
        m_eof = true;
    } else {
        clearCurrent();
        m_bof = m_eof = true;
    }
    emit afterScroll();
    return m_hasRow;
}

bool Query::next()
{
    Row r;
    if (!m_hasRow || !readAt(m_recNo + 1, &r)) {
        // At the end, only eof is set: the current row stays and no afterScroll is emitted.
        m_eof = true;
        return false;
    }
    setCurrent(r, m_recNo + 1);
    m_bof = m_eof = false;
    emit afterScroll();
    return true;
}

bool Query::prior()
{
    Row r;
    if (!m_hasRow || !readAt(m_recNo - 1, &r)) {
        m_bof = true;
        return false;
    }
    setCurrent(r, m_recNo - 1);
    m_bof = m_eof = false;
    emit afterScroll();
    return true;
}

bool Query::moveTo(int row)
{
    Row r;
    if (!readAt(row, &r))
        return false;
    setCurrent(r, row);
    m_bof = row == 0;
    m_eof = false;
    emit afterScroll();
    return true;
}
