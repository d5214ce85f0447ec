/*
 * Declares the server engine over the StoreEngine interface. Many file-engine duties shrink here
 * to fixed answers: nothing to recover, check, keep or build before a restore. Backups, restores
 * and upkeep go through ServerTransfer and the server's own transactions instead.
 */
#pragma once

#include "StoreEngine.h"

// A database on a PostgreSQL server that several desks share. The same statements run, turned by
// SqlDialect; write transactions queue one after another behind one lock of the server, as they do
// on files. The server keeps its own journals, locks and damage checks.
class ServerEngine : public StoreEngine
{
public:
    bool serves(const QString& location) const override;
    bool isServer() const override { return true; }

    QString driver() const override;
    bool open(Database& db, const QString& location, bool helper, QString* error) override;
    QString sql(const QString& statement) const override;
    // Returns the server form that a shared statement carries, with no rewriting by SqlDialect.
    QString pick(const EngineSql& statement) const override { return QLatin1String(statement.server); }
    QVariant bindable(const QVariant& value) const override;
    QVariant lastInsertId(const QSqlDatabase& connection, const QSqlQuery& insert) const override;
    QString emptyFirst(bool descending) const override;
    bool tableColumns(const QSqlDatabase& connection, const TableDef& def, QStringList* columns, bool* numIsRowid,
                      QString* error) const override;
    bool listsCopiedHere() const override { return true; }

    bool connectionAlive(const QSqlDatabase& connection) const override;
    bool answeredItself(const QSqlError& e) const override;

    // A plain BEGIN; afterBegin then takes the server's write lock inside it, and that lock is
    // held until the transaction ends.
    QString beginStatement() const override { return QStringLiteral("BEGIN"); }
    bool afterBegin(Database& db, QString* error) override;

    QString preparingStep() const override;
    bool createTables(const QString& location, bool* setupCreated, QString* error) override;
    bool madeCurrent() const override { return true; }
    // Restored tables are replaced in one server transaction, so an interrupted restore leaves
    // nothing half done to recover.
    RestoreJournal::Recovery recoverInterrupted(const QString&, QString*) override
    {
        return RestoreJournal::Recovery::Nothing;
    }
    TableCheck::Result checkTables(const QString&) const override { return {}; }

    bool prepareBackup(const QString& location, DeskLocks* desks, const QString& archivePath, BackupSource* out,
                       QString* error) override;
    std::unique_ptr<QTemporaryDir> makeRestoreStaging(const QString& location) const override;
    // Only the staging folder takes disk space here, so the need is the unpacked size itself: 2 GB
    // unpacked asks for 2 GB.
    qint64 restoreSpaceNeeded(qint64 unpacked) const override { return unpacked; }
    // Nothing is kept aside: importTables reads the local settings before replacing the setup
    // table and applies them again afterwards.
    QVariantMap keptSettings(TDm*, const QString&) const override { return {}; }
    // The archive's files are loaded as they stand by putRestoredTables, so no table is built
    // first.
    bool buildRestoredTable(const TableDef&, ArchivedTable&, const QString&, const QVariantMap&, QString*) override
    {
        return true;
    }
    // The staging subfolder from which putRestoredTables reads the archive's table files.
    QString restoredFolder() const override { return QStringLiteral("archive"); }
    int putRestoredTables(TDm* dm, const QString& location, const QString& staging, const QStringList& names,
                          const std::function<void(int)>& moveHook, bool* keepStaging, QString* error) override;
    bool reopenAfterRestore(TDm* dm, QString* error) override;
    QStringList rebuildList(const QString& location) const override;
    bool beginRebuild(TDm* dm, const QString& location, const std::function<void(int, int)>& progress,
                      QStringList* items, RebuildSession* session, QString* error) override;
    bool installTable(TDm* dm, const QString& location, const TableDef& def, const QByteArray& content,
                      QString* error) override;
};
