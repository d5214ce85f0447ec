#include "SchemaUpgrade.h"

#include "AppPaths.h"
#include "Database.h"
#include "IniFile.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

bool SchemaUpgrade::run(const QString& dataFolder, bool setupCreated)
{
    IniFile ini(AppPaths::configFile(QStringLiteral("Entrylogix.ini")));
    const int version = ini.fileExists() ? ini.readInteger(QStringLiteral("VerInfo"), QStringLiteral("Ver"), 100) : 100;
    const QString setupFile = dataFolder + QLatin1Char('/') + QStringLiteral("Setup.DB");
    bool altered = false;
    if (version <= 100 && QFileInfo::exists(setupFile) && !setupCreated) {
        const QString name = QStringLiteral("upgrade_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
            db.setDatabaseName(QStringLiteral("file:") + setupFile + QStringLiteral("?mode=rw"));
            if (db.open()) {
                // A table that has the column already refuses this; that is fine.
                QSqlQuery q(db);
                altered = q.exec(QStringLiteral("ALTER TABLE \"Setup\" ADD COLUMN VisitChk BOOLEAN"));
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    ini.writeInteger(QStringLiteral("VerInfo"), QStringLiteral("Ver"), CurrentVersion);
    return altered;
}

bool SchemaUpgrade::addVisitTimeIndex(Database& db, QString* error)
{
    // Plain (binary) order: the dates and times are digits, and the statements compare them as stored.
    return db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"InOut\".\"") + visitTimeIndexName() +
                       QStringLiteral("\" ON \"InOut\" (GDate, INTime, OUTTime)"),
                   {}, error);
}
