#include "Database.h"

#include "Schema.h"
#include "TableFile.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace {
QString uriFor(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('%'), QLatin1String("%25"));
    p.replace(QLatin1Char('?'), QLatin1String("%3f"));
    p.replace(QLatin1Char('#'), QLatin1String("%23"));
    return QStringLiteral("file:") + p + QStringLiteral("?mode=rw");
}

QString schemaFor(const TableDef& def)
{
    return def.name == Schema::gomast().name ? QStringLiteral("main") : def.name;
}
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
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Database::isOpen() const
{
    return connection().isOpen();
}

bool Database::open(const QString& dataFolder, QString* error)
{
    close();
    m_folder = dataFolder;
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
    db.setDatabaseName(uriFor(dataFolder + QLatin1Char('/') + Schema::gomast().fileName));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        *error = errorText(db.lastError());
        return false;
    }
    for (const TableDef* def : Schema::all()) {
        if (def == &Schema::gomast())
            continue;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE :file AS \"") + def->name + QLatin1Char('"'));
        q.bindValue(QStringLiteral(":file"), uriFor(dataFolder + QLatin1Char('/') + def->fileName));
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
    QSqlQuery q(connection());
    if (!q.prepare(sql)) {
        if (error)
            *error = errorText(q.lastError());
        return false;
    }
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QString key = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        q.bindValue(key, it.value());
    }
    if (!q.exec()) {
        if (error)
            *error = errorText(q.lastError());
        return false;
    }
    if (out)
        *out = q;
    return true;
}

bool Database::begin(QString* error)
{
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
    if (!exec(QStringLiteral("COMMIT"), {}, error))
        return false;
    m_inTransaction = false;
    if (m_desks) m_desks->endWrite();
    return true;
}

void Database::rollback()
{
    exec(QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
    if (m_desks) m_desks->endWrite();
}
