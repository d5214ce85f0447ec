#pragma once

#include "RestoreJournal.h"
#include "TableCheck.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class ArchivedTable;
class Database;
class DeskLocks;
class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class QTemporaryDir;
class TDm;
class TablePicture;
struct TableDef;

// A statement that the two engines spell differently in more than SqlDialect turns (date and
// number functions): both spellings sit side by side at the code that runs it, the engine picks.
struct EngineSql
{
    const char* files;
    const char* server;
};

// The table files of a backup, held still while they are packed: a picture of the table files
// taken under the copy lock, the data folder itself while the caller holds that lock anyway, or the
// server's tables written out into a temporary folder.
struct BackupSource
{
    BackupSource();
    ~BackupSource();
    BackupSource(const BackupSource&) = delete;
    BackupSource& operator=(const BackupSource&) = delete;

    QString folder;
    std::unique_ptr<QTemporaryDir> staging;
    std::unique_ptr<TablePicture> picture;
    std::unique_ptr<DeskLocks> ownDesks;
};

// What a rebuild begun in steps holds until it is finished.
struct RebuildSession
{
    DeskLocks* desks = nullptr;
    bool desksHeldBefore = false;
    bool tablesClosed = false;
};

// Everything that differs between a folder of table files and a PostgreSQL server. Database holds
// one for the connection it has open; the maintenance steps take one for a location, open or not.
// Above the store nobody asks which engine is behind a location: they call these.
class StoreEngine
{
public:
    virtual ~StoreEngine();

    // The engine of a folder path or a server location (StoreLocation).
    static std::unique_ptr<StoreEngine> forLocation(const QString& location);
    // Whether this engine is the one for the location.
    virtual bool serves(const QString& location) const = 0;
    // Whether the desks share the data through a server, for tests that must know.
    virtual bool isServer() const = 0;

    // --- the connection
    // The Qt driver the connection is made with.
    virtual QString driver() const = 0;
    // Opens the database's connection (made with driver()) on the location.
    virtual bool open(Database& db, const QString& location, bool helper, QString* error) = 0;
    // After the connection is closed.
    virtual void closed() {}
    // The statement as this engine spells it.
    virtual QString sql(const QString& statement) const = 0;
    virtual QString pick(const EngineSql& statement) const = 0;
    // A value as this engine takes it.
    virtual QVariant bindable(const QVariant& value) const { return value; }
    virtual QVariant lastInsertId(const QSqlDatabase& connection, const QSqlQuery& insert) const = 0;
    // " NULLS FIRST" and the like after an ordering term: empty values sort first on every engine.
    virtual QString emptyFirst(bool descending) const = 0;
    // The columns of a table; numIsRowid tells whether its Num is the row identity.
    virtual bool tableColumns(const QSqlDatabase& connection, const TableDef& def, QStringList* columns,
                              bool* numIsRowid, QString* error) const = 0;
    // Whether the rows of a list are copied into this process (a server's temporary tables are not
    // the process's) rather than kept beside the tables on the same connection.
    virtual bool listsCopiedHere() const = 0;

    // --- failures and the connection's life
    // After a failed statement: whether the connection still answers.
    virtual bool connectionAlive(const QSqlDatabase&) const { return true; }
    // Whether the failure is a reason the engine gave over a live connection.
    virtual bool answeredItself(const QSqlError&) const { return false; }
    virtual void markDamaged(const QString&) {}
    virtual QStringList damagedFiles() const { return {}; }
    virtual void noteEngineError(const QSqlError&, const QString&) {}

    // --- transactions
    virtual bool beforeBegin(QString*) { return true; }
    virtual QString beginStatement() const = 0;
    // In the transaction just begun; false rolls it back.
    virtual bool afterBegin(Database&, QString*) { return true; }
    // After the commit or the rollback; commitFailed when a commit failed before the rollback.
    virtual void transactionEnded(Database&, bool commitFailed) { Q_UNUSED(commitFailed); }

    // --- desks sharing the data
    // The other desks' locks on a folder; none on a server, whose transactions queue the desks.
    virtual DeskLocks* desks() const { return nullptr; }

    // --- creation and upgrade
    virtual QString preparingStep() const = 0;
    virtual bool createTables(const QString& location, bool* setupCreated, QString* error) = 0;
    // Whether the tables are made at the current version with every index (nothing to upgrade).
    virtual bool madeCurrent() const = 0;
    // At start: ends or undoes a restore that was cut short and sweeps what a crash left.
    virtual RestoreJournal::Recovery recoverInterrupted(const QString& location, QString* report) = 0;
    // The check of the tables at start and at quieter moments, each run going on from where the
    // last one stopped.
    virtual TableCheck::Result checkTables(const QString& location) const = 0;

    // --- maintenance
    // The files to pack into archivePath. The other desks' writes wait only while the files are
    // being copied, not while they are packed.
    virtual bool prepareBackup(const QString& location, DeskLocks* desks, const QString& archivePath,
                               BackupSource* out, QString* error) = 0;

    // Where a restore unpacks and builds the tables, and the room it needs for an archive that
    // unpacks to so many bytes.
    virtual std::unique_ptr<QTemporaryDir> makeRestoreStaging(const QString& location) const = 0;
    virtual qint64 restoreSpaceNeeded(qint64 unpacked) const = 0;
    // This desk's own settings, kept through a restore.
    virtual QVariantMap keptSettings(TDm* dm, const QString& location) const = 0;
    // Makes one restored table in "into" from the checked archived table.
    virtual bool buildRestoredTable(const TableDef& def, ArchivedTable& table, const QString& into,
                                    const QVariantMap& kept, QString* why) = 0;
    // The staging subfolder whose files are put in place ("new" or "archive").
    virtual QString restoredFolder() const = 0;
    // After every table was built: what is no longer needed of the staging.
    virtual void restoreBuilt(const QString& archived) { Q_UNUSED(archived); }
    // Puts the tables in place. Returns how many, or -1 with the data as it was. keepStaging: the
    // staging folder must outlive this run (the next start finishes the restore from it).
    virtual int putRestoredTables(TDm* dm, const QString& location, const QString& staging, const QStringList& names,
                                  const std::function<void(int)>& moveHook, bool* keepStaging, QString* error) = 0;
    virtual bool reopenAfterRestore(TDm* dm, QString* error) = 0;

    // The tables a rebuild works through: paths of table files, or table names.
    virtual QStringList rebuildList(const QString& location) const = 0;
    // Packs one item of rebuildList(); damaged tells a damaged table from another failure.
    using PackStep = std::function<bool(const QString& item, QString* error, bool* damaged)>;
    // beginRebuild(), each item packed in order until the first failure, then finishRebuild().
    bool rebuild(TDm* dm, const QString& location, const PackStep& pack, const std::function<void(int, int)>& progress,
                 QString* error);
    // The rebuild in steps, so that the packing can run on another thread; both steps run on the
    // data module's thread. beginRebuild() takes what the packing needs (the other desks kept out,
    // the tables closed) and gives the items to pack, none when there is nothing to pack or when
    // the engine did the whole work here (progress is then called as it goes). False with the
    // error and nothing taken.
    virtual bool beginRebuild(TDm* dm, const QString& location, const std::function<void(int, int)>& progress,
                              QStringList* items, RebuildSession* session, QString* error) = 0;
    // Gives back what beginRebuild() took, whatever the packing did: the tables open again, an
    // item found damaged (its file name, or empty) marked so that the desk writes nothing more
    // into it. Does nothing for a session already finished. False with the reopening's error.
    virtual bool finishRebuild(TDm* dm, RebuildSession* session, const QString& damagedItem, QString* error);
    // Packs one table file through a connection of its own.
    static bool packTableFile(const QString& path, QString* error, bool* damaged);
    static QString packDamagedMessage(const QString& fileName, const QString& detail);
    static QString packFailedMessage(const QString& fileName, const QString& detail);

    // Replaces a whole table by a downloaded table file, checked first.
    virtual bool installTable(TDm* dm, const QString& location, const TableDef& def, const QByteArray& content,
                              QString* error) = 0;
    // Every field of def is there and the rows read to the end.
    static bool checkTableFile(const QString& path, const TableDef& def, QString* error);
};
