#include "Database.h"

#include "Schema.h"
#include "SqlDialect.h"
#include "StoreLocation.h"
#include "SuperJournalSweep.h"
#include "TableCheck.h"
#include "TableFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <cmath>
#include <limits>

#include <sqlite3.h>
#include <sys/stat.h>
Q_LOGGING_CATEGORY(lcServer, "entrylogix.store.server")

namespace {
QString schemaFor(const TableDef& def)
{
    return def.name == Schema::gomast().name ? QStringLiteral("main") : def.name;
}

// How long a statement waits for another desk's write before it fails.
constexpr int BusyTimeoutMs = 10000;

// The refusal of the last write that the connection's authorizer turned down on this thread; the
// engine only says "not authorized".
thread_local QString t_refusal;

QPair<quint64, quint64> fileIdentity(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {0, 0};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

// Every desk's write transaction holds this lock of the server, so they run one after another
// as on files: a read, then a write from it, never loses another desk's change.
constexpr qint64 WriteLockKey = 0x456e7472794c6f67; // "EntryLog"
} // namespace

Database::Database(QObject* parent) : QObject(parent)
{
    QString name = QStringLiteral("database");
    // A worker thread's connection (a list copied meanwhile) may be made while the program makes
    // one: its name is unique without looking.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        name = QStringLiteral("database_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (int i = 2; QSqlDatabase::contains(name); ++i)
        name = QStringLiteral("database_%1").arg(i);
    m_name = name;
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
}

Database::~Database()
{
    close();
    QSqlDatabase::removeDatabase(m_name);
}

QString Database::errorText(const QSqlError& e)
{
    if ((e.nativeErrorCode().toInt() & 0xff) == SQLITE_AUTH && e.databaseText() == QLatin1String("not authorized") &&
        !t_refusal.isEmpty())
        return t_refusal;
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

QString Database::damagedMessage(const TableDef& def)
{
    return QStringLiteral("%1 파일(%2)이 손상되었습니다. 백업에서 복구하세요.").arg(def.title, def.fileName);
}

void Database::markDamaged(const QString& fileName)
{
    if (m_server || m_folder.isEmpty()) return;
    const QPair<quint64, quint64> id = fileIdentity(m_folder + QLatin1Char('/') + fileName);
    if (id.second != 0) m_damaged.insert(fileName, id);
}

QStringList Database::damagedFiles() const
{
    QStringList files;
    for (auto it = m_damaged.begin(); it != m_damaged.end(); ++it) {
        if (fileIdentity(m_folder + QLatin1Char('/') + it.key()) == it.value()) files << it.key();
    }
    return files;
}

const TableDef* Database::damagedTable(const char* schema)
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

int Database::authorize(void* self, int action, const char*, const char*, const char* schema, const char*)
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
    auto* db = static_cast<Database*>(self);
    if (db->m_damaged.isEmpty()) return SQLITE_OK;
    const TableDef* def = db->damagedTable(schema);
    if (!def) return SQLITE_OK;
    t_refusal = damagedMessage(*def);
    return SQLITE_DENY;
}

void Database::noteEngineError(const QSqlError& e, const QString& statement)
{
    const int code = e.nativeErrorCode().toInt() & 0xff;
    if (m_server || (code != SQLITE_CORRUPT && code != SQLITE_NOTADB)) return;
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

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Database::isOpen() const
{
    return connection().isOpen();
}

void Database::useDriver(const QString& driver)
{
    if (connection().driverName() == driver) return;
    QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase::addDatabase(driver, m_name);
}

QString Database::sql(const QString& statement) const
{
    return m_server ? SqlDialect::forServer(statement) : statement;
}

bool Database::prepare(QSqlQuery& q, const QString& statement) const
{
    return q.prepare(sql(statement));
}

QVariant Database::bindable(const QVariant& value) const
{
    if (!m_server) return value;
    if (value.typeId() == QMetaType::Bool) return QVariant(value.toBool() ? 1 : 0);
    if (value.typeId() == QMetaType::Double) {
        // The server takes no infinity for a whole-number column; the largest number compares the
        // same. Not a number is bound as empty, as the file engine does.
        const double d = value.toDouble();
        if (std::isnan(d)) return QVariant();
        if (std::isinf(d)) return QVariant(d > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max());
    }
    return value;
}

QVariant Database::lastInsertId(const QSqlQuery& insert) const
{
    if (!m_server) return insert.lastInsertId();
    QSqlQuery q(connection());
    return q.exec(QStringLiteral("SELECT lastval()")) && q.next() ? q.value(0) : QVariant();
}

void Database::noteFailure()
{
    if (!m_server || m_lost) return;
    QSqlQuery q(connection());
    if (!connection().isOpen() || !q.exec(QStringLiteral("SELECT 1"))) {
        m_lost = true;
        ++m_lostCount;
    }
}

QString Database::lostNothingWritten()
{
    return QStringLiteral("데이터베이스 서버와의 연결이 끊어져 기록하지 못했습니다. 다음 작업 때 다시 연결합니다.");
}

QString Database::lostOutcomeUnknownText()
{
    return QStringLiteral("데이터베이스 서버와의 연결이 끊어져 방금 한 기록이 저장되었는지 알 수 없습니다.\r"
                          "내역을 확인한 뒤 필요하면 다시 하세요.");
}

QString Database::lostUnreachable()
{
    return QStringLiteral("데이터베이스 서버와의 연결이 끊어졌고 다시 연결할 수 없습니다.\r"
                          "서버가 켜져 있는지, 네트워크가 연결되어 있는지 확인한 뒤 다시 하세요.");
}

bool Database::isRepeatable(const QString& statement)
{
    const QString s = statement.trimmed();
    return s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
           s.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0;
}

QString Database::failureText(const QSqlError& e, const QString& statement)
{
    const QString engine = errorText(e);
    const bool wasLost = m_lost;
    // A reason of the server's own (a refused row, a constraint, a transaction already failed)
    // came over a live connection; only a connection error or none at all may mean it is gone.
    // Asking "SELECT 1" then would fail in the aborted transaction and read as a lost server.
    const QString state = e.nativeErrorCode();
    const bool serverAnswered = m_server && !state.isEmpty() && !state.startsWith(QLatin1String("08")) &&
                                !state.startsWith(QLatin1String("57P"));
    if (!serverAnswered) noteFailure();
    if (!m_lost) return engine;
    if (wasLost) return lostNothingWritten();
    // The engine's own words are for whoever looks after the server, not for the desk.
    qCWarning(lcServer).noquote() << "statement failed on a lost connection:" << engine.trimmed();
    const QString s = statement.trimmed();
    // A commit, or a write of its own, may have reached the server before the connection died.
    // Anything else in a transaction went with it, never committed.
    if (s.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0 ||
        (!m_inTransaction && !s.isEmpty() && !isRepeatable(s))) {
        m_outcomeUnknown = true;
        return lostOutcomeUnknownText();
    }
    return lostNothingWritten();
}

bool Database::reconnectIfLost(QString* error)
{
    if (!m_lost || m_inTransaction) return true;
    // The dead connection's driver goes first: statements still prepared on it are then dropped
    // without asking the dead server to free them.
    QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    emit connectionReplaced();
    QString text;
    if (open(m_folder, &text)) {
        qCInfo(lcServer) << "connection to the server made again";
        return true;
    }
    qCWarning(lcServer).noquote() << "cannot connect to the server again:" << text;
    if (error) *error = lostUnreachable();
    return false;
}

QString Database::serverConnectError(const QString& location, const QString& engineText)
{
    ServerAddress a;
    StoreLocation::parse(location, &a);
    const QString t = engineText.toLower();
    QString what;
    if (t.contains(QLatin1String("translate host name")) || t.contains(QLatin1String("name or service not known")) ||
        t.contains(QLatin1String("temporary failure in name resolution")))
        what = QStringLiteral("서버 이름 '%1'을(를) 찾을 수 없습니다.").arg(a.host);
    else if (t.contains(QLatin1String("does not exist")) && t.contains(QLatin1String("database")))
        what = QStringLiteral("서버에 데이터베이스 '%1'이(가) 없습니다.").arg(a.database);
    else if (t.contains(QLatin1String("password")) || t.contains(QLatin1String("authentication")) ||
             (t.contains(QLatin1String("role")) && t.contains(QLatin1String("does not exist"))) ||
             t.contains(QLatin1String("no pg_hba.conf entry")))
        what = QStringLiteral("서버가 사용자 '%1'의 로그인을 거부했습니다. 암호 파일(.pgpass)이나 서비스 파일을 확인하세요.")
                   .arg(a.user);
    else if (t.contains(QLatin1String("connection refused")) || t.contains(QLatin1String("timeout")) ||
             t.contains(QLatin1String("timed out")) || t.contains(QLatin1String("no route")))
        what = QStringLiteral("서버 %1:%2에 연결할 수 없습니다. 서버가 켜져 있는지, 주소와 포트가 맞는지 확인하세요.")
                   .arg(a.host)
                   .arg(a.port);
    else
        what = QStringLiteral("데이터베이스 서버에 연결할 수 없습니다.");
    return what + QStringLiteral("\r(%1)\r\r%2").arg(StoreLocation::describe(location), engineText.trimmed());
}

bool Database::openServer(const QString& location, QString* error)
{
    ServerAddress a;
    if (!StoreLocation::parse(location, &a)) {
        *error = QStringLiteral("데이터베이스 서버의 주소가 올바르지 않습니다.\r%1").arg(location);
        return false;
    }
    useDriver(QStringLiteral("QPSQL"));
    QSqlDatabase db = connection();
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
        *error = serverConnectError(location, errorText(db.lastError()));
        return false;
    }
    QSqlQuery q(db);
    // A desk that waits longer than this for another's write is told so, as on files.
    if (!q.exec(QStringLiteral("SET lock_timeout = '10s'")) || !q.exec(QStringLiteral("SET client_encoding = 'UTF8'"))) {
        *error = errorText(q.lastError());
        db.close();
        return false;
    }
    m_lost = false;
    emit opened();
    return true;
}

bool Database::open(const QString& dataFolder, QString* error)
{
    close();
    m_folder = dataFolder;
    m_server = StoreLocation::isServer(dataFolder);
    if (m_server) {
        m_desks.reset();
        return openServer(dataFolder, error);
    }
    useDriver(QStringLiteral("QSQLITE"));
    if (!m_desks || m_desks->dataFolder() != dataFolder) m_desks = std::make_unique<DeskLocks>(dataFolder);
    if (m_desks->maintenanceElsewhere()) {
        *error = DeskLocks::maintenanceNotice();
        return false;
    }
    for (const TableDef* def : Schema::all()) {
        if (!TableFile::check(dataFolder + QLatin1Char('/') + def->fileName, error))
            return false;
    }
    QSqlDatabase db = connection();
    // Gomast is the main file: a transaction over several files then commits atomically.
    db.setDatabaseName(StoreLocation::fileUri(dataFolder + QLatin1Char('/') + Schema::gomast().fileName));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) {
        *error = errorText(db.lastError());
        return false;
    }
    for (const TableDef* def : Schema::all()) {
        if (def == &Schema::gomast())
            continue;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE :file AS \"") + def->name + QLatin1Char('"'));
        q.bindValue(QStringLiteral(":file"), StoreLocation::fileUri(dataFolder + QLatin1Char('/') + def->fileName));
        if (!q.exec()) {
            *error = errorText(q.lastError());
            db.close();
            return false;
        }
    }
    for (const TableDef* def : Schema::all()) {
        const QString schema = schemaFor(*def);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA \"%1\".journal_mode=DELETE").arg(schema)) ||
            !q.exec(QStringLiteral("PRAGMA \"%1\".synchronous=FULL").arg(schema))) {
            *error = errorText(q.lastError());
            db.close();
            return false;
        }
    }
    // Writes into a file found damaged are turned down before they run.
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3* engine = *static_cast<sqlite3* const*>(handle.constData()))
            sqlite3_set_authorizer(engine, &Database::authorize, this);
    }
    // A folder where no lock file can be made is one no other desk writes to either.
    if (!m_helper) m_desks->attach();
    emit opened();
    return true;
}

void Database::close()
{
    QSqlDatabase db = connection();
    if (!db.isOpen())
        return;
    emit aboutToClose();
    if (m_inTransaction)
        rollback();
    db.close();
    if (m_desks) m_desks->detach();
}

bool Database::exec(const QString& sql, const QVariantMap& params, QString* error, QSqlQuery* out)
{
    // A read, or the start of a transaction, that finds the connection dead did nothing: it is
    // asked once more on a new connection, without a word.
    const bool repeatable = m_server && !m_inTransaction && isRepeatable(sql);
    if (!reconnectIfLost(error)) return false;
    const int lostBefore = m_lostCount;
    if (execOnce(sql, params, error, out)) return true;
    if (!repeatable || m_lostCount == lostBefore) return false;
    if (!reconnectIfLost(error)) return false;
    return execOnce(sql, params, error, out);
}

bool Database::execOnce(const QString& sql, const QVariantMap& params, QString* error, QSqlQuery* out)
{
    // What is left of a transaction cut off (its rollback) has nothing to talk to.
    if (m_lost) {
        if (error) *error = lostNothingWritten();
        return false;
    }
    QSqlQuery q(connection());
    const auto failed = [&](const QSqlError& e) {
        noteEngineError(e, sql);
        const QString text = failureText(e, sql);
        if (error) *error = text;
        return false;
    };
    if (m_server && params.isEmpty()) {
        // The server prepares only queries and row changes; the rest runs as it is.
        if (!q.exec(this->sql(sql))) return failed(q.lastError());
        if (out)
            *out = q;
        return true;
    }
    if (!prepare(q, sql)) return failed(q.lastError());
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QString key = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        q.bindValue(key, bindable(it.value()));
    }
    if (!q.exec()) return failed(q.lastError());
    if (out)
        *out = q;
    return true;
}

bool Database::begin(QString* error)
{
    m_outcomeUnknown = false;
    if (m_server) {
        if (!exec(QStringLiteral("BEGIN"), {}, error)) return false;
        m_inTransaction = true;
        if (!exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(WriteLockKey), {}, error)) {
            rollback();
            return false;
        }
        return true;
    }
    // Nothing is written while another desk copies or replaces the files.
    if (m_desks && !m_desks->beginWrite(error))
        return false;
    if (!exec(QStringLiteral("BEGIN IMMEDIATE"), {}, error)) {
        if (m_desks) m_desks->endWrite();
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool Database::commit(QString* error)
{
    if (!exec(QStringLiteral("COMMIT"), {}, error)) {
        m_commitFailed = !m_server;
        return false;
    }
    m_inTransaction = false;
    if (m_desks) m_desks->endWrite();
    return true;
}

void Database::rollback()
{
    exec(QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
    if (m_commitFailed) {
        m_commitFailed = false;
        removeLeftSuperJournals();
    }
    if (m_desks) m_desks->endWrite();
}

// A commit over several files that fails part-way (a full disk) leaves its super-journal behind:
// the engine cannot tell whether a journal names it yet. Once rolled back, none does; and with the
// write lock of every file held, no other desk's commit is under way, so every super-journal that
// no journal names is left over. A desk that is writing just then makes the sweep wait for the
// next start.
void Database::removeLeftSuperJournals()
{
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("PRAGMA busy_timeout = 0"))) return;
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        for (const QString& name : SuperJournalSweep::run(m_folder, 0))
            qInfo("removed the super-journal %s of a failed commit", qPrintable(name));
        q.exec(QStringLiteral("ROLLBACK"));
    }
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(BusyTimeoutMs));
}
