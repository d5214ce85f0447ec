/*
 * Makes sure every table file of the schema exists in the data folder, creating missing ones with
 * their indexes and filling a newly created setup table with one row of default settings. run()
 * hands the work to the store engine for the folder, and createFiles() does it file by file,
 * stopping at the first failure while files created before it stay. The default row comes from one
 * INSERT with named parameters, run either through a Database or on a temporary connection to the
 * setup file.
 */
#include "TableCreator.h"

#include "AppPaths.h"
#include "Clock.h"
#include "Database.h"
#include "DateText.h"
#include "RestoreJournal.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "StoreEngine.h"
#include "TableFile.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

bool TableCreator::run(const QString& dataFolder, bool* setupCreated, QString* error)
{
    *setupCreated = false;
    // setupCreated is cleared first, so it reads false whenever the engine does not set it.
    return StoreEngine::forLocation(dataFolder)->createTables(dataFolder, setupCreated, error);
}

bool TableCreator::createFiles(const QString& dataFolder, bool* setupCreated, QString* error)
{
    *setupCreated = false;
    for (const TableDef* def : Schema::all()) {
        const QString path = dataFolder + QLatin1Char('/') + def->fileName;
        bool created = false;
        // A missing file while a restore journal is pending stops everything with an error naming
        // that file, rather than creating an empty one.
        if (!QFileInfo::exists(path)) {
            // A restore cut short may have the table aside; an empty one here would hide that.
            if (RestoreJournal::pending(dataFolder)) {
                *error = QStringLiteral("%1 파일이 없고, 끝나지 않은 자료 복구가 남아 있습니다.\r\r"
                                        "빈 파일을 새로 만들지 않았습니다. 백업에서 다시 복구하세요.")
                             .arg(def->fileName);
                return false;
            }
            if (!TableFile::create(path, *def, error))
                return false;
            created = true;
        } else if (!(def->hasIndexes() ? TableFile::checkHeader(path, error) : TableFile::check(path, error))) {
            // With indexes, the look for the primary one below reads the schema on its connection.
            return false;
        }
        // An existing file gets its indexes added only when the primary one is missing; a newly
        // created file always gets them.
        if (def->hasIndexes()) {
            bool primary = false;
            if (!created && !TableFile::hasPrimaryIndex(path, *def, &primary, error))
                return false;
            if ((created || !primary) && !TableFile::addIndexes(path, *def, error))
                return false;
        }
        // Only a setup file created in this run gets the default row, so the settings in an
        // existing one are left alone.
        if (created && def == &Schema::setup()) {
            if (!insertDefaultSettings(path, error))
                return false;
            *setupCreated = true;
        }
    }
    return true;
}

namespace {
// Each named placeholder matches a key of defaultSettings(), one per column.
const char* const kDefaultSettings =
    "INSERT INTO \"Setup\" (Reader, Port, ReadStart, ReadEnd, CashRate, CreditRate, EventChk, BackupDate, "
    "BackupPath, BackupChk, VisitChk, Title, BackupKeep, PassOn, PassRefuse, PassGrace, PassWarnDays, PassWarnVisits) "
    "VALUES (:Reader, :Port, :ReadStart, :ReadEnd, :CashRate, :CreditRate, :EventChk, :BackupDate, :BackupPath, "
    ":BackupChk, :VisitChk, :Title, :BackupKeep, :PassOn, :PassRefuse, :PassGrace, :PassWarnDays, :PassWarnVisits)";

QVariantMap defaultSettings()
{
    // BackupDate is today's date; BackupKeep and the Pass counts take the defaults SchemaUpgrade
    // gives for those columns.
    return {{QStringLiteral("Reader"), QStringLiteral("KBTYPE")},
            {QStringLiteral("Port"), QStringLiteral("NONE")},
            {QStringLiteral("ReadStart"), 1.0},
            {QStringLiteral("ReadEnd"), 5.0},
            {QStringLiteral("CashRate"), 10.0},
            {QStringLiteral("CreditRate"), 5.0},
            {QStringLiteral("EventChk"), 1},
            {QStringLiteral("BackupDate"), DateText::fromDate(Clock::today())},
            {QStringLiteral("BackupPath"), AppPaths::dataFile(QStringLiteral("Backup"))},
            {QStringLiteral("BackupChk"), 0},
            {QStringLiteral("VisitChk"), 0},
            {QStringLiteral("Title"), QString()},
            {QStringLiteral("BackupKeep"), SchemaUpgrade::laterColumnDefault(QStringLiteral("BackupKeep")).toInt()},
            {QStringLiteral("PassOn"), 0},
            {QStringLiteral("PassRefuse"), 0},
            {QStringLiteral("PassGrace"), SchemaUpgrade::laterColumnDefault(QStringLiteral("PassGrace")).toInt()},
            {QStringLiteral("PassWarnDays"), SchemaUpgrade::laterColumnDefault(QStringLiteral("PassWarnDays")).toInt()},
            {QStringLiteral("PassWarnVisits"),
             SchemaUpgrade::laterColumnDefault(QStringLiteral("PassWarnVisits")).toInt()}};
}
} // namespace

bool TableCreator::insertDefaultSettings(Database& db, QString* error)
{
    return db.exec(QLatin1String(kDefaultSettings), defaultSettings(), error);
}

bool TableCreator::insertDefaultSettings(const QString& setupFile, QString* error)
{
    // A unique connection name keeps this connection apart from any other open one.
    const QString name = QStringLiteral("setup_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(setupFile);
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            q.prepare(QLatin1String(kDefaultSettings));
            const QVariantMap values = defaultSettings();
            // Each key gets a leading ':' so it matches its placeholder.
            for (auto it = values.begin(); it != values.end(); ++it) q.bindValue(QLatin1Char(':') + it.key(), it.value());
            ok = q.exec();
            // On failure the driver's database text is handed back as the error.
            if (!ok)
                *error = q.lastError().databaseText();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
