#include "TableCreator.h"

#include "AppPaths.h"
#include "Clock.h"
#include "DateText.h"
#include "RestoreJournal.h"
#include "Schema.h"
#include "TableFile.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

bool TableCreator::run(const QString& dataFolder, bool* setupCreated, QString* error)
{
    *setupCreated = false;
    for (const TableDef* def : Schema::all()) {
        const QString path = dataFolder + QLatin1Char('/') + def->fileName;
        bool created = false;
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
        } else if (!TableFile::check(path, error)) {
            return false;
        }
        if (def->hasIndexes()) {
            bool primary = false;
            if (!created && !TableFile::hasPrimaryIndex(path, *def, &primary, error))
                return false;
            if ((created || !primary) && !TableFile::addIndexes(path, *def, error))
                return false;
        }
        if (created && def == &Schema::setup()) {
            if (!insertDefaultSettings(path, error))
                return false;
            *setupCreated = true;
        }
    }
    return true;
}

bool TableCreator::insertDefaultSettings(const QString& setupFile, QString* error)
{
    const QString name = QStringLiteral("setup_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(setupFile);
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "INSERT INTO \"Setup\" (Reader, Port, ReadStart, ReadEnd, CashRate, CreditRate, EventChk, BackupDate, "
                "BackupPath, BackupChk, VisitChk, Title) VALUES (:Reader, :Port, :ReadStart, :ReadEnd, :CashRate, "
                ":CreditRate, :EventChk, :BackupDate, :BackupPath, :BackupChk, :VisitChk, :Title)"));
            q.bindValue(QStringLiteral(":Reader"), QStringLiteral("KBTYPE"));
            q.bindValue(QStringLiteral(":Port"), QStringLiteral("NONE"));
            q.bindValue(QStringLiteral(":ReadStart"), 1.0);
            q.bindValue(QStringLiteral(":ReadEnd"), 5.0);
            q.bindValue(QStringLiteral(":CashRate"), 10.0);
            q.bindValue(QStringLiteral(":CreditRate"), 5.0);
            q.bindValue(QStringLiteral(":EventChk"), 1);
            q.bindValue(QStringLiteral(":BackupDate"), DateText::fromDate(Clock::today()));
            q.bindValue(QStringLiteral(":BackupPath"), AppPaths::dataFile(QStringLiteral("Backup")));
            q.bindValue(QStringLiteral(":BackupChk"), 0);
            q.bindValue(QStringLiteral(":VisitChk"), false);
            q.bindValue(QStringLiteral(":Title"), QString());
            ok = q.exec();
            if (!ok)
                *error = q.lastError().databaseText();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
