/*
 * Swaps a list of files in a data folder for unpacked copies so that a crash part way through can
 * be finished on the next start. replace first writes a journal atomically, naming the staging
 * folder and the files. moveIn then renames each existing target file into the staging folder's
 * "old" and each file from its "new" into place. Last, the journal is removed. recover repeats
 * moveIn from the journal when one exists, else deletes stale staging folders; pending reports
 * whether a journal or any staging folder is present.
 */
#include "RestoreJournal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// First line of every journal; readJournal rejects a file whose first line differs.
const QByteArray Magic = "entrylogix-restore 1";

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows links, so a dangling symlink reads as absent; isSymLink counts it
    // as present, so a rename never overwrites it unseen.
    return info.exists() || info.isSymLink();
}

// Renames are durable only once their folder is synced.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: a folder that cannot be opened is not synced, and no error is reported.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool renameFile(const QString& from, const QString& to, QString* error)
{
    // On POSIX std::rename replaces an existing destination in one step; the error names the
    // destination with the errno text.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    if (error) *error = QStringLiteral("%1 (%2)").arg(native(to), systemError());
    return false;
}

// Parsed journal: the absolute staging path and the file names, relative to the target folder.
struct Journal
{
    QString staging;
    QStringList names;
};

// False when there is no complete journal; a torn one cannot exist (it is renamed into place).
bool readJournal(const QString& path, Journal* out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Both the magic first line and an "end" line are required, so a file cut off before its end
    // counts as no journal.
    if (lines.value(0) != Magic || !lines.contains("end")) return false;
    for (const QByteArray& line : lines) {
        // mid(8) drops "staging=" and mid(5) drops "file="; a later staging line overrides an
        // earlier one.
        if (line.startsWith("staging=")) out->staging = QString::fromUtf8(line.mid(8));
        if (line.startsWith("file=")) out->names << QString::fromUtf8(line.mid(5));
    }
    // A journal without a staging line is treated as unreadable.
    return !out->staging.isEmpty();
}

} // namespace

QString RestoreJournal::journalPath(const QString& targetFolder)
{
    // For "/data/books/" cleanPath gives "/data/books", so the journal is the hidden sibling
    // "/data/.books.restore-journal"; without cleanPath the trailing slash would leave fileName
    // empty.
    const QFileInfo target(QDir::cleanPath(QFileInfo(targetFolder).absoluteFilePath()));
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".restore-journal");
}

QStringList RestoreJournal::stagingFolders(const QString& targetFolder)
{
    const QFileInfo target(QDir::cleanPath(QFileInfo(targetFolder).absoluteFilePath()));
    QStringList found;
    const QDir parent(target.absolutePath());
    // Hidden staging folders beside the target, as makeStaging names them first.
    for (const QFileInfo& i :
         parent.entryInfoList({QStringLiteral(".") + target.fileName() + QStringLiteral(".restore-*")},
                              QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        found << i.absoluteFilePath();
    const QDir inside(target.absoluteFilePath());
    // The fallback staging folders inside the target itself.
    for (const QFileInfo& i :
         inside.entryInfoList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        found << i.absoluteFilePath();
    return found;
}

std::unique_ptr<QTemporaryDir> RestoreJournal::makeStaging(const QString& targetFolder)
{
    const QFileInfo target(targetFolder);
    QFileInfo base(target.absoluteFilePath());
    // Walks up to the nearest existing ancestor: for "/a/b/c" with "/a/b" missing, base goes
    // "/a/b", then "/a", giving "/a/.c.restore-XXXXXX".
    do {
        base = QFileInfo(base.absolutePath());
    } while (!base.exists() && !base.isRoot());
    auto staging = std::make_unique<QTemporaryDir>(base.absoluteFilePath() + QStringLiteral("/.") + target.fileName() +
                                                   QStringLiteral(".restore-XXXXXX"));
    if (staging->isValid()) return staging;
    // The fallback inside the target is tried only when the target is already a directory.
    if (target.isDir()) {
        staging = std::make_unique<QTemporaryDir>(target.absoluteFilePath() + QStringLiteral("/.restore-XXXXXX"));
        if (staging->isValid()) return staging;
    }
    return nullptr;
}

bool RestoreJournal::replace(const QString& targetFolder, const QString& stagingFolder, const QStringList& names,
                             bool* keepStaging, QString* error, const std::function<void(int)>& beforeStep)
{
    *keepStaging = false;
    QString why;
    // The journal must be on disk before any rename; recover can only finish a move it can read
    // about.
    if (!write(targetFolder, stagingFolder, names, &why)) {
        if (error) *error = QStringLiteral("파일을 쓸 수 없습니다: %1").arg(why);
        return false;
    }
    // Success needs every move done and the journal gone.
    if (moveIn(targetFolder, stagingFolder, names, &why, beforeStep) && remove(targetFolder, &why)) return true;

    const QDir target(targetFolder);
    const QDir fresh(QDir(stagingFolder).filePath(QStringLiteral("new")));
    const QDir aside(QDir(stagingFolder).filePath(QStringLiteral("old")));
    bool back = true;
    // Rollback per name: a file already moved in goes back to "new", then its set-aside copy
    // returns from "old". "&& back" comes last so every rename is still tried after a failure.
    for (const QString& name : names) {
        const QByteArray destination = QFile::encodeName(target.filePath(name));
        if (!QFileInfo::exists(fresh.filePath(name)) && QFileInfo::exists(target.filePath(name)))
            back =
                std::rename(destination.constData(), QFile::encodeName(fresh.filePath(name)).constData()) == 0 && back;
        if (QFileInfo::exists(aside.filePath(name)))
            back =
                std::rename(QFile::encodeName(aside.filePath(name)).constData(), destination.constData()) == 0 && back;
    }
    *keepStaging = !(back && remove(targetFolder, nullptr));
    if (error) *error = QStringLiteral("파일을 바꿀 수 없습니다: %1").arg(why);
    return false;
}

bool RestoreJournal::write(const QString& targetFolder, const QString& stagingFolder, const QStringList& names,
                           QString* error)
{
    // Example: "staging=/data/.books.restore-ab12cd", then one "file=" line per name and "end".
    QByteArray text = Magic + '\n';
    text += "staging=" + QFileInfo(stagingFolder).absoluteFilePath().toUtf8() + '\n';
    for (const QString& name : names)
        text += "file=" + name.toUtf8() + '\n';
    text += "end\n";
    const QString path = journalPath(targetFolder);
    QSaveFile f(path);
    // QSaveFile syncs the file before renaming it into place.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
        if (error) *error = QStringLiteral("%1 (%2)").arg(native(path), f.errorString());
        return false;
    }
    // Syncs the folder so the journal's rename is durable before the first file moves.
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool RestoreJournal::remove(const QString& targetFolder, QString* error)
{
    const QString path = journalPath(targetFolder);
    // A journal that was already absent counts as removed.
    if (!QFile::remove(path) && QFileInfo::exists(path)) {
        if (error) *error = native(path);
        return false;
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool RestoreJournal::moveIn(const QString& targetFolder, const QString& stagingFolder, const QStringList& names,
                            QString* error, const std::function<void(int)>& beforeStep)
{
    const QDir target(targetFolder);
    const QDir fresh(QDir(stagingFolder).filePath(QStringLiteral("new")));
    const QDir aside(QDir(stagingFolder).filePath(QStringLiteral("old")));
    // beforeStep gets the index of each rename before it runs, then the total once at the end. For
    // two names where only the first has an old copy, it sees 0, 1, 2, then 3.
    int step = 0;
    for (const QString& name : names) {
        const QString from = fresh.filePath(name);
        const QString to = target.filePath(name);
        // Already in place in an earlier run.
        if (!exists(from)) continue;
        if (exists(to)) {
            if (beforeStep) beforeStep(step);
            ++step;
            // A file set aside by an earlier run is the old one; what now sits at `to` cannot be.
            if (exists(aside.filePath(name))) {
                if (error) *error = QStringLiteral("%1 (two old copies)").arg(native(to));
                return false;
            }
            if (!renameFile(to, aside.filePath(name), error)) return false;
        }
        if (beforeStep) beforeStep(step);
        ++step;
        if (!renameFile(from, to, error)) return false;
    }
    // Synced before the caller removes the journal, so no finished rename can be lost while the
    // journal is gone.
    syncFolder(target.absolutePath());
    if (beforeStep) beforeStep(step);
    return true;
}

RestoreJournal::Recovery RestoreJournal::recover(const QString& targetFolder, QString* report)
{
    const QString path = journalPath(targetFolder);
    Journal journal;
    if (QFileInfo::exists(path)) {
        QString error;
        if (!readJournal(path, &journal)) {
            *report = QStringLiteral("자료 복구 기록을 읽을 수 없습니다: %1\r\r"
                                     "자료 폴더를 확인하거나 백업에서 다시 복구하세요.")
                          .arg(native(path));
            return Recovery::Failed;
        }
        // Repeats the move forward with no step callback, then deletes the journal.
        if (!moveIn(targetFolder, journal.staging, journal.names, &error) || !remove(targetFolder, &error)) {
            *report = QStringLiteral("중단된 자료 복구를 마칠 수 없습니다: %1\r\r"
                                     "복구 중인 파일은 %2 에 있습니다. 백업에서 다시 복구하세요.")
                          .arg(error, native(journal.staging));
            return Recovery::Failed;
        }
        // The staging folder is deleted only after the move finished; a failed delete is ignored.
        QDir(journal.staging).removeRecursively();
        *report = QStringLiteral("지난번 자료 복구가 중간에 끊겼습니다.\r복구를 마저 끝냈습니다 (%1 개의 파일).")
                      .arg(journal.names.size());
        return Recovery::Finished;
    }
    // Without a journal the data folder is whole: either no file was moved yet or every move was
    // done. What is left is the unpacked copy or the replaced files, which the safety archive holds.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& staging : stagingFolders(targetFolder)) {
        // Only staging folders at least StaleStagingSeconds old are deleted; younger ones are
        // kept.
        if (QFileInfo(staging).lastModified().toUTC().secsTo(now) >= StaleStagingSeconds)
            QDir(staging).removeRecursively();
    }
    return Recovery::Nothing;
}

bool RestoreJournal::pending(const QString& targetFolder)
{
    // Also true while a young staging folder remains that recover left in place.
    return QFileInfo::exists(journalPath(targetFolder)) || !stagingFolders(targetFolder).isEmpty();
}
