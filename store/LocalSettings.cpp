/*
 * Reads and writes the desk's own settings (BackupPath only), through the open Database or through
 * a private SQLite connection to a settings file. A read takes the first Setup row by Num and
 * falls back to the defaults whenever no row can be read. A write first counts the rows. When
 * there are none, TableCreator inserts the default row, and then every row is updated with the
 * given values.
 */
#include "LocalSettings.h"

#include "AppPaths.h"
#include "Database.h"
#include "TableCreator.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
const char* const kRead = "SELECT BackupPath FROM Setup ORDER BY Num LIMIT 1";
const char* const kCount = "SELECT COUNT(*) FROM Setup";
const char* const kWrite = "UPDATE Setup SET BackupPath = :BackupPath";

QVariantMap defaults()
{
    return {{QStringLiteral("BackupPath"), AppPaths::dataFile(QStringLiteral("Backup"))}};
}

QVariantMap fromRow(const QSqlQuery& q)
{
    QVariantMap values;
    values.insert(QStringLiteral("BackupPath"), q.value(0).toString());
    return values;
}

// A private connection to one settings file, removed with the object.
class SetupFile
{
public:
    // The unique connection name lets several of these exist at once. A path that is not an
    // existing file fails before open(), so SQLite never creates an empty file there. A busy file
    // is waited on for up to ten seconds.
    SetupFile(const QString& path, bool readOnly)
        : m_name(QStringLiteral("localsettings_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        m_ok = QFileInfo(path).isFile() && db.open();
        if (!m_ok) m_error = Database::errorText(db.lastError());
    }
    ~SetupFile()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_ok = false;
    QString m_error;
};
} // namespace

QStringList LocalSettings::fields()
{
    return defaults().keys();
}

QVariantMap LocalSettings::read(Database& db)
{
    QSqlQuery q;
    if (db.exec(QLatin1String(kRead), {}, nullptr, &q) && q.next()) return fromRow(q);
    return defaults();
}

QVariantMap LocalSettings::readFile(const QString& setupFile)
{
    SetupFile file(setupFile, true);
    if (!file.ok()) return defaults();
    QSqlQuery q(file.db());
    if (q.exec(QLatin1String(kRead)) && q.next()) return fromRow(q);
    return defaults();
}

bool LocalSettings::apply(Database& db, const QVariantMap& values, QString* error)
{
    QSqlQuery q;
    if (!db.exec(QLatin1String(kCount), {}, error, &q) || !q.next()) return false;
    const bool empty = q.value(0).toInt() == 0;
    // Releases the count statement before the insert and the update run on the same connection.
    q.finish();
    if (empty && !TableCreator::insertDefaultSettings(db, error)) return false;
    return db.exec(QLatin1String(kWrite), values, error);
}

bool LocalSettings::applyToFile(const QString& setupFile, const QVariantMap& values, QString* error)
{
    bool empty = false;
    {
        SetupFile file(setupFile, false);
        QSqlQuery q(file.db());
        // When the file did not open, the query's error says nothing useful, so the connection's
        // own error is reported instead.
        if (!file.ok() || !q.exec(QLatin1String(kCount)) || !q.next()) {
            *error = file.ok() ? Database::errorText(q.lastError()) : file.error();
            return false;
        }
        empty = q.value(0).toInt() == 0;
    }
    if (empty && !TableCreator::insertDefaultSettings(setupFile, error)) return false;
    SetupFile file(setupFile, false);
    QSqlQuery q(file.db());
    bool ok = q.prepare(QLatin1String(kWrite));
    for (auto it = values.begin(); ok && it != values.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    ok = ok && q.exec();
    if (!ok) *error = Database::errorText(q.lastError());
    return ok;
}
