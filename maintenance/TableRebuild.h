#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class StoreEngine;
class TDm;
struct RebuildSession;

// Packs the table files of the data folder: each "*.db" file (any letter case) is rewritten
// without the space of deleted rows, and its indexes are built again.
class TableRebuild
{
public:
    explicit TableRebuild(TDm* dm);
    ~TableRebuild();

    // Full paths of the "*.db" files directly in the folder, in the file system's order; on a
    // server, its tables' names.
    static QStringList workList(const QString& dataFolder);
    // A full integrity check, then VACUUM and REINDEX on one file through a connection of its own.
    // On failure the message names the file: damagedMessage() for a file that fails the check or
    // that the engine does not take for a table file (it is left as it is), failedMessage() with
    // the engine's text otherwise; *damaged tells which of the two. The file must exist: it is
    // never created.
    static bool packTable(const QString& path, QString* error, bool* damaged = nullptr);

    // Names the damaged file and what to do about it.
    static QString damagedMessage(const QString& fileName, const QString& detail);
    static QString failedMessage(const QString& fileName, const QString& detail);

    // Called after each file with its 0-based place in the work list.
    void setProgressHandler(std::function<void(int index, int count)> handler) { m_handler = std::move(handler); }

    // With a non-empty list: closes every table and the connection, packs the files in order
    // until the first failure, and opens everything again whatever happened. False with the
    // first error (a pack's or the reopening's). A file found damaged is marked so: the desk
    // writes nothing more into it.
    bool run(const QString& dataFolder, QString* error);

    // run() in three parts, for packing the files on another thread. begin() and end() run on
    // the data module's thread. begin() takes what the engine needs for packing (on table files,
    // the desks' maintenance, every table and the connection closed) and gives the files to pack
    // with packTable(), none when there is nothing to pack or when the engine has done the work
    // already, as a server does; false with the error.
    bool begin(const QString& dataFolder, QStringList* files, QString* error);
    // Opens everything again after begin(), marks a file found damaged (its name, or empty) and
    // ends the maintenance. False with the reopening's error.
    bool end(const QString& damagedFile, QString* error);

private:
    TDm* m_dm;
    std::function<void(int, int)> m_handler;
    std::unique_ptr<StoreEngine> m_engine;
    std::unique_ptr<RebuildSession> m_session;
};
