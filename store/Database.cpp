#include "Database.h"

#include "FileEngine.h"
#include "Schema.h"
#include "StoreLocation.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>
Q_LOGGING_CATEGORY(lcServer, "entrylogix.store.server")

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
    m_engine = std::make_unique<FileEngine>();
    QSqlDatabase::addDatabase(m_engine->driver(), m_name);
}

Database::~Database()
{
    close();
    forgetPrepared();
    QSqlDatabase::removeDatabase(m_name);
}

QString Database::errorText(const QSqlError& e)
{
    if ((e.nativeErrorCode().toInt() & 0xff) == SQLITE_AUTH && e.databaseText() == QLatin1String("not authorized") &&
        !FileEngine::lastRefusal().isEmpty())
        return FileEngine::lastRefusal();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

QString Database::damagedMessage(const TableDef& def)
{
    return QStringLiteral("%1 파일(%2)이 손상되었습니다. 백업에서 복구하세요.").arg(def.title, def.fileName);
}

void Database::markDamaged(const QString& fileName)
{
    m_engine->markDamaged(fileName);
    // The refusal of writes into the file is decided when a statement is prepared.
    forgetPrepared();
}

QStringList Database::damagedFiles() const
{
    return m_engine->damagedFiles();
}

void Database::noteEngineError(const QSqlError& e, const QString& statement)
{
    const int damagedBefore = int(m_engine->damagedFiles().size());
    m_engine->noteEngineError(e, statement);
    if (int(m_engine->damagedFiles().size()) != damagedBefore) forgetPrepared();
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
    forgetPrepared();
    QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase::addDatabase(driver, m_name);
}

void Database::adopt(const QString& openedAhead)
{
    bool usable = false;
    {
        const QSqlDatabase ahead = QSqlDatabase::database(openedAhead, false);
        usable = !m_engine->isServer() && ahead.isOpen() && ahead.driverName() == m_engine->driver();
    }
    if (!usable) {
        FileEngine::closeOpenedAhead(openedAhead);
        return;
    }
    forgetPrepared();
    QSqlDatabase::removeDatabase(m_name);
    m_name = openedAhead;
}

QString Database::sql(const QString& statement) const
{
    return m_engine->sql(statement);
}

bool Database::prepare(QSqlQuery& q, const QString& statement) const
{
    return q.prepare(sql(statement));
}

QVariant Database::bindable(const QVariant& value) const
{
    return m_engine->bindable(value);
}

QVariant Database::lastInsertId(const QSqlQuery& insert) const
{
    return m_engine->lastInsertId(connection(), insert);
}

void Database::noteFailure()
{
    if (m_lost) return;
    if (!m_engine->connectionAlive(connection())) {
        m_lost = true;
        ++m_lostCount;
    }
}

int Database::otherDesks() const
{
    const DeskLocks* d = desks();
    return d ? d->otherDesks() : 0;
}

bool Database::beginMaintenance(QString* error)
{
    DeskLocks* d = desks();
    return !d || d->beginMaintenance(DeskLocks::WritesWaitMs, DeskLocks::DesksWaitMs, error);
}

void Database::endMaintenance()
{
    if (DeskLocks* d = desks()) d->end();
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
    if (!m_engine->answeredItself(e)) noteFailure();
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
    forgetPrepared();
    QSqlDatabase::addDatabase(m_engine->driver(), m_name);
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
        what = QStringLiteral(
                   "서버가 사용자 '%1'의 로그인을 거부했습니다. 암호 파일(.pgpass)이나 서비스 파일을 확인하세요.")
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

bool Database::open(const QString& dataFolder, QString* error, const QString& openedAhead)
{
    close();
    m_folder = dataFolder;
    // The same engine for the same kind of location: a folder's desk locks outlive a reopening.
    if (!m_engine->serves(dataFolder)) m_engine = StoreEngine::forLocation(dataFolder);
    useDriver(m_engine->driver());
    if (!openedAhead.isEmpty()) adopt(openedAhead);
    if (!m_engine->open(*this, dataFolder, m_helper, error)) {
        // One taken over is open already.
        connection().close();
        return false;
    }
    m_lost = false;
    emit opened();
    return true;
}

void Database::close()
{
    QSqlDatabase db = connection();
    if (!db.isOpen()) return;
    emit aboutToClose();
    if (m_inTransaction) rollback();
    forgetPrepared();
    db.close();
    m_engine->closed();
}

bool Database::exec(const QString& sql, const QVariantMap& params, QString* error, QSqlQuery* out)
{
    return run(sql, params, error, out, nullptr, nullptr);
}

bool Database::readRow(const QString& sql, const QVariantMap& params, QVariantList* row, QString* error)
{
    return run(sql, params, error, nullptr, row, nullptr);
}

bool Database::readRows(const QString& sql, const QVariantMap& params, QList<QVariantList>* rows, QString* error)
{
    return run(sql, params, error, nullptr, nullptr, rows);
}

bool Database::run(const QString& sql, const QVariantMap& params, QString* error, QSqlQuery* out, QVariantList* row,
                   QList<QVariantList>* rows)
{
    // A read, or the start of a transaction, that finds the connection dead did nothing: it is
    // asked once more on a new connection, without a word.
    const bool repeatable = !m_inTransaction && isRepeatable(sql);
    if (!reconnectIfLost(error)) return false;
    const int lostBefore = m_lostCount;
    if (execOnce(sql, params, error, out, row, rows)) return true;
    if (!repeatable || m_lostCount == lostBefore) return false;
    if (!reconnectIfLost(error)) return false;
    return execOnce(sql, params, error, out, row, rows);
}

void Database::bindAll(QSqlQuery& q, const QVariantMap& params) const
{
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QString key = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        q.bindValue(key, bindable(it.value()));
    }
}

void Database::forgetPrepared()
{
    m_prepared.clear();
}

bool Database::execOnce(const QString& sql, const QVariantMap& params, QString* error, QSqlQuery* out,
                        QVariantList* row, QList<QVariantList>* rows)
{
    // What is left of a transaction cut off (its rollback) has nothing to talk to.
    if (m_lost) {
        if (error) *error = lostNothingWritten();
        return false;
    }
    // A result handed out is read by the caller at its own pace, so its statement is its own.
    // Statements without values are mostly made once (a table's creation, a transaction's start):
    // run as they are, they cost the server one round trip and keep nothing.
    if (!out && (row || rows || !params.isEmpty())) return execPrepared(sql, params, error, row, rows);
    QSqlQuery q(connection());
    const auto failed = [&](const QSqlError& e) {
        noteEngineError(e, sql);
        const QString text = failureText(e, sql);
        if (error) *error = text;
        return false;
    };
    if (params.isEmpty()) {
        // The server prepares only queries and row changes; the rest runs as it is.
        if (!q.exec(this->sql(sql))) return failed(q.lastError());
        if (out) *out = std::move(q);
        return true;
    }
    if (!prepare(q, sql)) return failed(q.lastError());
    bindAll(q, params);
    if (!q.exec()) return failed(q.lastError());
    if (out) *out = std::move(q);
    return true;
}

bool Database::execPrepared(const QString& sql, const QVariantMap& params, QString* error, QVariantList* row,
                            QList<QVariantList>* rows)
{
    const auto failed = [&](const QSqlError& e) {
        noteEngineError(e, sql);
        const QString text = failureText(e, sql);
        if (error) *error = text;
        return false;
    };
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        QSqlQuery fresh(connection());
        if (!prepare(fresh, sql)) return failed(fresh.lastError());
        if (m_prepared.size() >= size_t(PreparedLimit)) {
            auto oldest = m_prepared.begin();
            for (auto i = m_prepared.begin(); i != m_prepared.end(); ++i)
                if (i->second.used < oldest->second.used) oldest = i;
            m_prepared.erase(oldest);
        }
        it = m_prepared.emplace(sql, Prepared{std::move(fresh), 0}).first;
    }
    it->second.used = ++m_useTick;
    QSqlQuery& q = it->second.query;
    bindAll(q, params);
    bool ok = q.exec();
    if (ok && (row || rows)) {
        if (row) row->clear();
        if (rows) rows->clear();
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList values;
            values.reserve(columns);
            for (int i = 0; i < columns; ++i)
                values.append(q.value(i));
            if (row) {
                *row = std::move(values);
                break;
            }
            rows->append(std::move(values));
        }
        // A row that cannot be read (a damaged page) ends the rows with an error, not quietly.
        ok = q.lastError().type() == QSqlError::NoError;
    }
    // Reset at once: a statement left part-read would keep its table file locked for reading,
    // and another desk's commit waiting.
    const QSqlError e = q.lastError();
    q.finish();
    return ok || failed(e);
}

bool Database::begin(QString* error)
{
    m_outcomeUnknown = false;
    if (!m_engine->beforeBegin(error)) return false;
    if (!exec(m_engine->beginStatement(), {}, error)) {
        m_engine->transactionEnded(*this, false);
        return false;
    }
    m_inTransaction = true;
    if (!m_engine->afterBegin(*this, error)) {
        rollback();
        return false;
    }
    return true;
}

bool Database::commit(QString* error)
{
    if (!exec(QStringLiteral("COMMIT"), {}, error)) {
        m_commitFailed = true;
        return false;
    }
    m_inTransaction = false;
    m_engine->transactionEnded(*this, false);
    return true;
}

void Database::rollback()
{
    exec(QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
    const bool commitFailed = m_commitFailed;
    m_commitFailed = false;
    m_engine->transactionEnded(*this, commitFailed);
}
