#include "SchemaUpgrade.h"

#include "AppPaths.h"
#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "StoreEngine.h"
#include "StoreLocation.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <functional>

#include <sqlite3.h>

const QString SchemaUpgrade::VisitDateIndex = QStringLiteral("InOut_GDate");
const QString SchemaUpgrade::MemberNumberIndex = QStringLiteral("Gomast_Gono");

namespace {
// Building the visit date index over millions of rows takes seconds; a second desk waits that long.
constexpr int IndexBuildWaitMs = 120000;

struct SpeedIndex
{
    QString file;
    QString name;
    QString sql;
    QString table;
    int columns;
    QString step; // what the splash says while it is built
};

// The engine runs about eight steps a row plus one a column to index a table (measured, and
// steady from thousands to millions of rows), and calls back every so many steps: that count
// against the table's largest row number gives the share done. The sort in the middle makes no
// steps, so the bar pauses there for a moment.
struct BuildMeter
{
    static constexpr int StepsPerCall = 10000;
    const SchemaUpgrade::Progress* progress = nullptr;
    QString step;
    double expectedCalls = 1;
    qint64 calls = 0;
    int shown = -1;

    static int tick(void* self)
    {
        auto* m = static_cast<BuildMeter*>(self);
        ++m->calls;
        // Never 100 before the build has ended: the estimate may run short.
        const int percent = qMin(99, int(100.0 * double(m->calls) / m->expectedCalls));
        if (percent != m->shown) {
            m->shown = percent;
            (*m->progress)(m->step, percent, 100);
        }
        return 0;
    }
};

sqlite3* nativeHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// Runs work on a connection of its own to one table file, opened for writing and waiting for
// other desks; the connection is gone afterwards. work returns false with error set.
bool onFile(const QString& path, QString* error, const std::function<bool(QSqlDatabase&)>& work)
{
    const QString name = QStringLiteral("upgrade_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(IndexBuildWaitMs));
        db.setDatabaseName(StoreLocation::fileUri(path));
        if (!db.open()) {
            *error = db.lastError().databaseText();
        } else {
            ok = work(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool addIndexOnce(const QString& path, const SpeedIndex& ix, bool* added, QString* error,
                  const SchemaUpgrade::Progress& progress)
{
    return onFile(path, error, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = :name"));
        q.bindValue(QStringLiteral(":name"), ix.name);
        bool ok = q.exec();
        const bool present = ok && q.next();
        q.finish();
        // The check keeps a later start from writing at all; IF NOT EXISTS covers a desk
        // that built it between the check and this statement.
        if (ok && !present) {
            BuildMeter meter;
            sqlite3* handle = progress ? nativeHandle(db) : nullptr;
            if (handle) {
                QSqlQuery rows(db);
                const double lastRow =
                    rows.exec(QStringLiteral("SELECT MAX(rowid) FROM \"%1\"").arg(ix.table)) && rows.next()
                        ? rows.value(0).toDouble()
                        : 0;
                rows.finish();
                meter.progress = &progress;
                meter.step = ix.step;
                meter.expectedCalls = qMax(1.0, lastRow * (8 + ix.columns) / BuildMeter::StepsPerCall);
                progress(ix.step, 0, 100);
                sqlite3_progress_handler(handle, BuildMeter::StepsPerCall, &BuildMeter::tick, &meter);
            }
            ok = q.exec(ix.sql);
            if (handle) {
                sqlite3_progress_handler(handle, 0, nullptr, nullptr);
                if (ok) progress(ix.step, 100, 100);
            }
            if (ok) *added = true;
        }
        if (!ok) *error = q.lastError().databaseText();
        q.finish();
        return ok;
    });
}
} // namespace

namespace {
// Plain (binary) order: the period and join conditions compare that way, so the tables'
// case-insensitive indexes cannot serve them.
QList<SpeedIndex> speedIndexes()
{
    return {
        {Schema::inOut().fileName, SchemaUpgrade::VisitDateIndex,
         QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"InOut\" (\"GDate\", \"INTime\", \"OUTTime\")")
             .arg(SchemaUpgrade::VisitDateIndex),
         QStringLiteral("InOut"), 3, SchemaUpgrade::visitIndexStep()},
        {Schema::gomast().fileName, SchemaUpgrade::MemberNumberIndex,
         QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"Gomast\" (\"Gono\")").arg(SchemaUpgrade::MemberNumberIndex),
         QStringLiteral("Gomast"), 1, SchemaUpgrade::memberIndexStep()},
    };
}
} // namespace

namespace {
struct LaterColumn
{
    const char* name;
    const char* type;
    const char* defaultValue; // empty: none
};

// Settings columns added after the first version, in the order they came.
const LaterColumn kLaterSetupColumns[] = {
    {"BackupKeep", "INTEGER", "30"},  {"PassOn", "INTEGER", "0"},       {"PassRefuse", "INTEGER", "0"},
    {"PassGrace", "INTEGER", "0"},    {"PassWarnDays", "INTEGER", "7"}, {"PassWarnVisits", "INTEGER", "3"},
    {"PassKinds", "TEXT", ""},
};
} // namespace

QString SchemaUpgrade::laterColumnDefault(const QString& field)
{
    // The settings row of a new folder has the same (TableCreator).
    for (const LaterColumn& c : kLaterSetupColumns) {
        if (field.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return QLatin1String(c.defaultValue);
    }
    return QString();
}

bool SchemaUpgrade::addLaterColumns(const QString& setupFile, QString* error)
{
    return onFile(setupFile, error, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        bool ok = q.exec(QStringLiteral("PRAGMA table_info(\"Setup\")"));
        QStringList columns;
        while (ok && q.next())
            columns << q.value(1).toString();
        q.finish();
        // Only reading when nothing is missing, so later starts leave the file alone.
        for (const LaterColumn& c : kLaterSetupColumns) {
            if (!ok || columns.contains(QLatin1String(c.name), Qt::CaseInsensitive)) continue;
            QString sql = QStringLiteral("ALTER TABLE \"Setup\" ADD COLUMN %1 %2").arg(QLatin1String(c.name),
                                                                                    QLatin1String(c.type));
            if (*c.defaultValue) sql += QStringLiteral(" DEFAULT ") + QLatin1String(c.defaultValue);
            ok = q.exec(sql);
        }
        if (!ok) *error = q.lastError().databaseText();
        q.finish();
        return ok;
    });
}

bool SchemaUpgrade::addSpeedIndexes(const QString& dataFolder, bool* added, QString* error, const Progress& progress)
{
    *added = false;
    // A server's schema is made with them.
    if (StoreEngine::forLocation(dataFolder)->madeCurrent()) return true;
    for (const SpeedIndex& ix : speedIndexes()) {
        if (!addIndexOnce(dataFolder + QLatin1Char('/') + ix.file, ix, added, error, progress)) return false;
    }
    return true;
}

bool SchemaUpgrade::addSpeedIndexes(const QString& path, const TableDef& def, QString* error)
{
    bool added = false;
    for (const SpeedIndex& ix : speedIndexes()) {
        if (ix.file == def.fileName && !addIndexOnce(path, ix, &added, error, {})) return false;
    }
    return true;
}

QStringList SchemaUpgrade::speedIndexSql(const TableDef& def)
{
    QStringList sql;
    for (const SpeedIndex& ix : speedIndexes()) {
        if (ix.file == def.fileName) sql << ix.sql;
    }
    return sql;
}

bool SchemaUpgrade::run(const QString& dataFolder, bool setupCreated, const Progress& progress)
{
    IniFile ini(AppPaths::deskIniFile());
    const int version = ini.fileExists() ? ini.readInteger(QStringLiteral("VerInfo"), QStringLiteral("Ver"), 100) : 100;
    const QString setupFile = dataFolder + QLatin1Char('/') + QStringLiteral("Setup.DB");
    bool altered = false;
    if (StoreEngine::forLocation(dataFolder)->madeCurrent()) {
        // A server's tables are made at the current version.
        ini.writeInteger(QStringLiteral("VerInfo"), QStringLiteral("Ver"), CurrentVersion);
        return false;
    }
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
    // Whatever the program's version says: the folder may come from an older desk or archive.
    QString columnError;
    if (QFileInfo::exists(setupFile) && !addLaterColumns(setupFile, &columnError))
        qWarning("settings columns not added: %s", qPrintable(columnError));
    // Lists are only slower without them: a failure is left for the next start.
    bool added = false;
    QString error;
    if (!addSpeedIndexes(dataFolder, &added, &error, progress))
        qWarning("speed indexes not added: %s", qPrintable(error));
    return altered;
}
