#include "BackupRotation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

bool BackupRotation::isBackupName(const QString& fileName)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{6}_[0-9]{4}\\.zip$"));
    return re.match(fileName).hasMatch();
}

QStringList BackupRotation::readList(const QString& folder)
{
    QStringList names;
    QFile f(QDir(folder).filePath(listFileName()));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return names;
    while (!f.atEnd()) {
        const QString name = QString::fromUtf8(f.readLine()).trimmed();
        // Only our own names: a hand-edited line never reaches another file.
        if (isBackupName(name) && !names.contains(name)) names << name;
    }
    return names;
}

bool BackupRotation::writeList(const QString& folder, const QStringList& names, QString* error)
{
    // Whole or not at all. Two desks writing at once may lose an entry, which only keeps an
    // archive longer.
    QSaveFile f(QDir(folder).filePath(listFileName()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error) *error = f.errorString();
        return false;
    }
    for (const QString& name : names)
        f.write(name.toUtf8() + '\n');
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

bool BackupRotation::note(const QString& archivePath, QString* error)
{
    const QFileInfo archive(archivePath);
    if (!isBackupName(archive.fileName())) return true;
    const QString folder = archive.absolutePath();
    QStringList names = readList(folder);
    if (names.contains(archive.fileName())) return true;
    names << archive.fileName();
    return writeList(folder, names, error);
}

bool BackupRotation::forget(const QString& archivePath, QString* error)
{
    const QFileInfo archive(archivePath);
    const QString folder = archive.absolutePath();
    QStringList names = readList(folder);
    if (!names.removeOne(archive.fileName())) return true;
    return writeList(folder, names, error);
}

QStringList BackupRotation::prune(const QString& folder, int keep, QString* error)
{
    QStringList removed;
    const QStringList listed = readList(folder);
    if (listed.isEmpty()) return removed;
    QStringList present;
    for (const QString& name : listed) {
        const QFileInfo fi(QDir(folder).filePath(name));
        // A link is never followed nor removed, and is no archive of ours.
        if (fi.isSymLink() || !fi.isFile()) continue;
        present << name;
    }
    // The name is the moment the archive was started, so its order is the archives' age.
    std::sort(present.begin(), present.end(), std::greater<QString>());
    QStringList kept = present;
    if (keep > 0 && present.size() > keep) {
        kept = present.mid(0, keep);
        for (const QString& name : present.mid(keep)) {
            if (QFile::remove(QDir(folder).filePath(name)))
                removed << name;
            else
                kept << name;
        }
    }
    std::sort(kept.begin(), kept.end());
    if (kept != listed) {
        QString writeError;
        if (!writeList(folder, kept, &writeError) && error) *error = writeError;
    }
    return removed;
}
