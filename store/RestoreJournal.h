#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;

// Makes the moves of a restore all or nothing across a crash. Before the first file of the data
// folder is touched, a small journal beside the folder names the folder holding the verified new
// files and the files to move; the moves only go forward, so a start after a crash finishes them
// from the journal, before anything opens the tables.
class RestoreJournal
{
public:
    // "<parent>/.<folder name>.restore-journal"
    static QString journalPath(const QString& targetFolder);
    // The hidden folders restores unpack into: beside the folder, or inside it when its parent is
    // not writable.
    static QStringList stagingFolders(const QString& targetFolder);

    // A new hidden folder for a restore's files on the target's file system, so the final moves
    // are renames: beside the target (or beside its nearest existing ancestor, when the target
    // has yet to be made), or inside the target when its parent is not writable. Null when
    // neither can be made.
    static std::unique_ptr<QTemporaryDir> makeStaging(const QString& targetFolder);

    // Puts staging/new/<name> in place of targetFolder/<name> for each name, all or nothing: the
    // journal first, then the moves, then the journal goes. A failed move puts the old files
    // back; should that fail too, the journal stays (*keepStaging is then set, and the staging
    // folder must stay) and the next start finishes the restore. beforeStep as for moveIn.
    static bool replace(const QString& targetFolder, const QString& stagingFolder, const QStringList& names,
                        bool* keepStaging, QString* error, const std::function<void(int)>& beforeStep = {});

    // Writes the journal and makes it durable (file and folder synced).
    static bool write(const QString& targetFolder, const QString& stagingFolder, const QStringList& names,
                      QString* error);
    // Ends the restore: the journal goes (the point after which nothing is finished at start-up).
    static bool remove(const QString& targetFolder, QString* error);

    // For each name: the target's file, if any, goes to staging/old, then staging/new/name takes its
    // place. Picks up where a killed run stopped. beforeStep (tests) runs before each rename with
    // its number, counting from 0.
    static bool moveIn(const QString& targetFolder, const QString& stagingFolder, const QStringList& names,
                       QString* error, const std::function<void(int)>& beforeStep = {});

    enum class Recovery
    {
        Nothing,
        Finished, // an interrupted restore was completed; *report says so
        Failed    // the data folder may be incomplete; *report says what to do
    };
    // Run at start-up before any table is opened or created.
    static Recovery recover(const QString& targetFolder, QString* report);
    // A journal or staging folder is still there: a missing table must not be created empty then.
    static bool pending(const QString& targetFolder);

    // Staging folders without a journal younger than this may be another desk's restore at work.
    static constexpr int StaleStagingSeconds = 600;
};
