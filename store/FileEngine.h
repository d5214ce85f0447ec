#pragma once

#include "StoreEngine.h"

#include <QHash>
#include <QPair>

// A data folder of table files: every table file is attached to the one connection under its table
// name. Desks on the same folder see each other through DeskLocks; a file found damaged takes no
// more writes.
class QSqlError;
class QThread;

class FileEngine : public StoreEngine
{
public:
    FileEngine();
    ~FileEngine() override;

    bool serves(const QString& location) const override;
    bool isServer() const override { return false; }

    QString driver() const override;
    bool open(Database& db, const QString& location, bool helper, QString* error) override;
    void closed() override;
    QString sql(const QString& statement) const override { return statement; }
    QString pick(const EngineSql& statement) const override { return QLatin1String(statement.files); }
    QVariant lastInsertId(const QSqlDatabase& connection, const QSqlQuery& insert) const override;
    QString emptyFirst(bool) const override { return QString(); }
    bool tableColumns(const QSqlDatabase& connection, const TableDef& def, QStringList* columns, bool* numIsRowid,
                      QString* error) const override;
    bool listsCopiedHere() const override { return false; }

    void markDamaged(const QString& fileName) override;
    QStringList damagedFiles() const override;
    void noteEngineError(const QSqlError& e, const QString& statement) override;
    // The refusal of the last write that the authorizer turned down on this thread; the engine
    // itself only says "not authorized".
    static QString lastRefusal();
    // Opens, on this thread, a connection to the folder's files as open() does and hands it to the
    // thread owner (the start's preparation does it while the splash paints). Its name, or empty
    // when it could not be opened: open() then says why. A connection not handed on to open() is
    // given to closeOpenedAhead().
    static QString openAhead(const QString& dataFolder, QThread* owner);
    static void closeOpenedAhead(const QString& name);

    bool beforeBegin(QString* error) override;
    QString beginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    void transactionEnded(Database& db, bool commitFailed) override;

    DeskLocks* desks() const override { return m_desks.get(); }

    QString preparingStep() const override;
    bool createTables(const QString& location, bool* setupCreated, QString* error) override;
    bool madeCurrent() const override { return false; }
    RestoreJournal::Recovery recoverInterrupted(const QString& location, QString* report) override;
    TableCheck::Result checkTables(const QString& location) const override;

    bool prepareBackup(const QString& location, DeskLocks* desks, const QString& archivePath, BackupSource* out,
                       QString* error) override;
    std::unique_ptr<QTemporaryDir> makeRestoreStaging(const QString& location) const override;
    qint64 restoreSpaceNeeded(qint64 unpacked) const override { return 2 * unpacked; }
    QVariantMap keptSettings(TDm* dm, const QString& location) const override;
    bool buildRestoredTable(const TableDef& def, ArchivedTable& table, const QString& into, const QVariantMap& kept,
                            QString* why) override;
    QString restoredFolder() const override { return QStringLiteral("new"); }
    void restoreBuilt(const QString& archived) override;
    int putRestoredTables(TDm* dm, const QString& location, const QString& staging, const QStringList& names,
                          const std::function<void(int)>& moveHook, bool* keepStaging, QString* error) override;
    bool reopenAfterRestore(TDm* dm, QString* error) override;
    QStringList rebuildList(const QString& location) const override;
    bool beginRebuild(TDm* dm, const QString& location, const std::function<void(int, int)>& progress,
                      QStringList* items, RebuildSession* session, QString* error) override;
    bool finishRebuild(TDm* dm, RebuildSession* session, const QString& damagedItem, QString* error) override;
    bool installTable(TDm* dm, const QString& location, const TableDef& def, const QByteArray& content,
                      QString* error) override;

private:
    // The connection's own part of open(): every file attached, journal and syncing set.
    static bool openConnection(QSqlDatabase db, const QString& dataFolder, QString* error);
    // The error of a file that could not be attached, as a check of the files one by one gives it.
    static QString preciseError(const QString& dataFolder, const QSqlError& failure);
    static int authorize(void* self, int action, const char* a, const char* b, const char* schema, const char* trigger);
    // The file of an attached schema, when it is marked and still the file that was marked.
    const TableDef* damagedTable(const char* schema);
    void removeLeftSuperJournals(Database& db);

    QString m_folder;
    std::unique_ptr<DeskLocks> m_desks;
    // File name to the identity (device and inode) the file had when found damaged.
    QHash<QString, QPair<quint64, quint64>> m_damaged;
};
