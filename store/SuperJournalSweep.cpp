#include "SuperJournalSweep.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The engine writes the super-journal's full path near the end of each journal; the bare name is
// enough to tell, and it is a random name no page would hold by chance.
bool namedBy(const QString& journalPath, const QByteArray& superName)
{
    QFile f(journalPath);
    if (!f.open(QIODevice::ReadOnly)) return true; // unreadable: keep the super-journal to be safe
    constexpr qint64 Chunk = 1 << 20;
    QByteArray carry;
    while (!f.atEnd()) {
        const QByteArray block = carry + f.read(Chunk);
        if (block.contains(superName)) return true;
        carry = block.right(superName.size());
    }
    return f.error() != QFileDevice::NoError;
}

} // namespace

QStringList SuperJournalSweep::run(const QString& dataFolder, int minAgeSeconds)
{
    QStringList removed;
    const QDir dir(dataFolder);
    const QFileInfoList supers = dir.entryInfoList({QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden);
    if (supers.isEmpty()) return removed;
    const QFileInfoList journals = dir.entryInfoList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden);
    // File times are the system's, so the age is measured against the system's time, not the
    // program's clock.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo& super : supers) {
        if (super.lastModified().toUTC().secsTo(now) < minAgeSeconds) continue;
        const QByteArray name = QFile::encodeName(super.fileName());
        bool named = false;
        for (const QFileInfo& journal : journals)
            named = named || namedBy(journal.filePath(), name);
        if (!named && QFile::remove(super.filePath())) removed << super.fileName();
    }
    return removed;
}
