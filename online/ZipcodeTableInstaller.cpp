#include "ZipcodeTableInstaller.h"

#include "Schema.h"
#include "ServerTransfer.h"
#include "StoreLocation.h"
#include "TDm.h"
#include "TableFile.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace {

QString sqlError(const QSqlError& e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// Every field the program reads must be there, and the rows must be readable to the end.
bool checkColumns(const QString& path, QString* error)
{
    const TableDef& def = Schema::zipcode();
    const QString name = QStringLiteral("zipcheck_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            *error = sqlError(db.lastError());
        } else {
            QSqlQuery q(db);
            QStringList columns;
            if (q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(def.name))) {
                while (q.next())
                    columns << q.value(1).toString();
            }
            QStringList missing;
            for (const FieldDef& f : def.fields) {
                if (!columns.contains(f.name, Qt::CaseInsensitive)) missing << f.name;
            }
            if (columns.isEmpty()) {
                *error = QStringLiteral("no such table: ") + def.name;
            } else if (!missing.isEmpty()) {
                *error = QStringLiteral("%1: missing fields %2").arg(def.name, missing.join(QStringLiteral(", ")));
            } else if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() ||
                       q.value(0).toString() != QLatin1String("ok")) {
                *error = q.lastError().isValid() ? sqlError(q.lastError()) : q.value(0).toString();
            } else {
                ok = true;
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool replaceFile(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdWString()), std::filesystem::path(to.toStdWString()), ec);
    if (ec) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(ec.message()));
        return false;
    }
    return true;
}

} // namespace

bool ZipcodeTableInstaller::installOnServer(const QByteArray& content, const QString& location, QString* error, TDm* dm)
{
    // Checked as a file first, then loaded in one transaction: a bad download leaves the rows.
    QTemporaryDir staging;
    if (!staging.isValid()) {
        *error = staging.errorString();
        return false;
    }
    const QString staged = staging.filePath(fileName());
    QFile f(staged);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.flush()) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(staged), f.errorString());
        return false;
    }
    f.close();
    if (!TableFile::check(staged, error) || !checkColumns(staged, error)) return false;
    Database own;
    Database* db = dm && dm->database.isOpen() && dm->database.dataFolder() == location ? &dm->database : &own;
    if (db == &own && !own.open(location, error)) return false;
    int count = 0;
    if (!ServerTransfer::importTables(*db, staging.path(), &count, error)) return false;
    if (db != &own) {
        QString reopenError;
        dm->closeAll();
        dm->openAll(&reopenError);
    }
    return count == 1;
}

QString ZipcodeTableInstaller::fileName()
{
    return Schema::zipcode().fileName;
}

bool ZipcodeTableInstaller::install(const QByteArray& content, const QString& dataFolder, QString* error, TDm* dm)
{
    if (StoreLocation::isServer(dataFolder)) return installOnServer(content, dataFolder, error, dm);
    const QString target = QDir(dataFolder).filePath(fileName());
    const QString staged = target + QStringLiteral(".download");
    QFile::remove(staged);
    {
        QFile f(staged);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.flush()) {
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(staged), f.errorString());
            f.close();
            QFile::remove(staged);
            return false;
        }
    }
    const auto dropStaged = [&] {
        for (const QString& suffix : {QString(), QStringLiteral("-journal")})
            QFile::remove(staged + suffix);
    };
    if (!TableFile::check(staged, error) || !checkColumns(staged, error) ||
        !TableFile::addIndexes(staged, Schema::zipcode(), error)) {
        dropStaged();
        return false;
    }

    const bool wasOpen = dm && dm->database.isOpen() && dm->database.dataFolder() == dataFolder;
    if (wasOpen) {
        dm->closeAll();
        dm->closeDatabase();
    }
    // A journal left by the old file would be played back into the new one.
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(target + suffix);
    const bool replaced = replaceFile(staged, target, error);
    if (!replaced) dropStaged();
    // The program ends after this download; a table that fails to open again is reported by the
    // next start, not here.
    if (wasOpen) {
        QString reopenError;
        if (dm->openDatabase(&reopenError)) dm->openAll(&reopenError);
    }
    return replaced;
}
