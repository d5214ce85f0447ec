#pragma once

#include "ZipProgress.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;
class StoreEngine;
class TDm;
struct TableDef;

// Puts the tables of a backup archive back into the data folder, as rows: the program makes each
// table itself by its own schema and copies the rows of the archived table into it by the columns
// it knows, from a file that is checked whole (see ArchivedTable) on a second thread while its rows
// are copied; nothing made is kept unless every file passed. Nothing else of an archived
// file comes along: no trigger, view or other table, and no setting that names this desk's own
// folders (LocalSettings). The data folder is touched only once every archived table has been
// read that way; the new files then replace the old ones all or nothing, across a crash too.
class DataRestore
{
public:
    explicit DataRestore(TDm* dm);
    ~DataRestore();

    void setProgressHandler(ZipProgressHandler handler) { m_handler = std::move(handler); }
    // Asked at each report of the unpacking, then now and then while the tables are checked and
    // made (from two threads): true stops it (prepare() then fails, nothing touched).
    void setStopCheck(std::function<bool()> stop) { m_stop = std::move(stop); }
    // Reads the desk's own settings of dataFolder now, on the data module's thread, for a
    // prepare() that may then run on another thread; without it prepare() reads them itself.
    void readLocalSettings(const QString& dataFolder);
    // Tests: runs before each move into the data folder with the move's number.
    void setMoveHook(std::function<void(int)> hook) { m_moveHook = std::move(hook); }

    // Reads the archive's directory only: refuses, at once, a file that is no zip archive, one
    // cut short, and one holding anything but the table files of the program under the names it
    // writes them (no journals, no dot files, no case twins, no links), or that unpacks to far
    // more than it holds. *unpackedSize receives the bytes it unpacks to.
    static bool checkArchive(const QString& archivePath, QString* error, qint64* unpackedSize = nullptr);
    // The file names a restore may write into the data folder.
    static QStringList tableFileNames();
    // Tables that go with the members: an archive holding members but not these (one made before
    // they existed) restores them empty.
    static bool followsMembers(const TableDef& def);
    // Archives unpacking to more than this many times their own size are refused once they unpack
    // to more than MinBombBytes; tables compress well, but not that well.
    static constexpr qint64 MaxRatio = 100;
    static constexpr qint64 MinBombBytes = qint64(64) << 20;
    // Left free after the unpacked files and the tables made from them, for the journals of the
    // first writes.
    static constexpr qint64 FreeSpaceMargin = qint64(16) << 20;

    // Unpacks the archive into a hidden folder beside the data folder and makes our tables from
    // it; the data folder and the desks go on untouched. Returns the number of tables, or -1 with
    // *error naming what cannot be read.
    int prepare(const QString& archivePath, const QString& dataFolder, QString* error);
    // Marks the data folder as under maintenance (the other desks stop writing and close their
    // tables), closes every table and the connection, then puts the prepared tables in place. On
    // a server the tables are replaced in one transaction while the desks wait. Returns the
    // number of tables restored, or -1 with *error set and the data as it was. The tables stay
    // closed either way until reopen().
    int commit(QString* error);
    // Drops what prepare() made, when it is not to be committed.
    void discard();
    // prepare() and commit().
    int unpack(const QString& archivePath, const QString& dataFolder, QString* error);
    // Opens the connection and every table again, and ends the maintenance.
    bool reopen(QString* error);

private:
    bool buildTables(const QString& archived, const QString& into, QString* error);

    TDm* m_dm;
    ZipProgressHandler m_handler;
    std::function<bool()> m_stop;
    std::function<void(int)> m_moveHook;
    std::optional<QVariantMap> m_local;
    QString m_folder;
    std::unique_ptr<StoreEngine> m_engine;
    std::unique_ptr<QTemporaryDir> m_staging;
    QStringList m_names;
};
