/*
 * Reads zip archives through libzip for three calls: listing entry names, testing every entry, and
 * extracting every entry into a folder. Each call first runs openArchive, which opens the archive
 * read-only with consistency checks and builds the entry list, refusing the whole archive at the
 * first unreadable, unacceptable or repeated name. Testing and extracting then stream the entries
 * in order through readEntry, sharing one buffer and feeding a progress meter sized from the
 * listed entry count and byte total. The first failure or cancellation stops the call, with its
 * reason in the error text when one is given.
 */
#include "ZipWork.h"

#include "ArchiveFactory.h"
#include "ZipProgressMeter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Read chunk size: 1 << 18 = 262144 bytes, allocated once per call and reused for every entry.
constexpr qint64 kBlock = 1 << 18;

struct ZipCloser
{
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser
{
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileCloser>;

// One listed entry: its libzip index for reopening it, its name, and the size and modification
// time the directory gives, each 0 when libzip's stat did not supply it.
struct Entry
{
    zip_uint64_t index = 0;
    QString name;
    qint64 size = 0;
    time_t mtime = 0;
};

void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString damaged(const QString& entry, const QString& reason)
{
    return QStringLiteral("압축 파일이 손상되었습니다: %1 (%2)").arg(entry, reason);
}

QString cancelledText()
{
    return QStringLiteral("사용자가 작업을 취소하였습니다.");
}

// Opens the archive with libzip's consistency checks and lists its entries; refuses names that
// are not bare file names, duplicates and entries libzip cannot describe.
ZipHandle openArchive(const QString& archivePath, std::vector<Entry>* entries, QString* error)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the central directory with the local headers at open, so
    // an inconsistent archive fails here before any entry is read.
    ZipHandle za(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        setError(error, QStringLiteral("압축 파일을 열 수 없습니다: %1 (%2)")
                            .arg(native(archivePath), QString::fromUtf8(zip_error_strerror(&ze))));
        zip_error_fini(&ze);
        return nullptr;
    }

    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    QSet<QString> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // A bad entry is reported by its 1-based position, since without a valid name there is
        // nothing else to show.
        if (zip_stat_index(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) < 0 || !(st.valid & ZIP_STAT_NAME)) {
            setError(error, damaged(QString::number(i + 1), QString::fromUtf8(zip_strerror(za.get()))));
            return nullptr;
        }
        const QString name = QString::fromUtf8(st.name);
        // isBareArchiveName decides which names pass; one refused name stops the whole listing, so
        // nothing is extracted from an archive that holds one.
        if (!isBareArchiveName(name)) {
            setError(error, QStringLiteral("압축 파일에 풀 수 없는 이름이 있습니다: %1").arg(name));
            return nullptr;
        }
        if (seen.contains(name)) {
            setError(error, QStringLiteral("압축 파일에 같은 이름이 두 번 들어 있습니다: %1").arg(name));
            return nullptr;
        }
        seen.insert(name);
        Entry e;
        e.index = zip_uint64_t(i);
        e.name = name;
        // A missing size counts as 0, which readEntry then enforces: the first byte such an entry
        // streams fails it.
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        entries->push_back(e);
    }
    return za;
}

qint64 totalSize(const std::vector<Entry>& entries)
{
    qint64 total = 0;
    for (const Entry& e : entries)
        total += e.size;
    return total;
}

// Streams one entry through libzip into `out` (or nowhere); libzip checks the CRC at the end.
bool readEntry(zip_t* za, const Entry& entry, QFile* out, ZipProgressMeter& meter, const std::atomic_bool& cancelled,
               QByteArray& buffer, QString* error)
{
    ZipFileHandle zf(zip_fopen_index(za, entry.index, 0));
    if (!zf) {
        setError(error, damaged(entry.name, QString::fromUtf8(zip_strerror(za))));
        return false;
    }
    qint64 done = 0;
    for (;;) {
        // Cancellation is polled once per chunk, so a cancel takes effect within one 262144-byte
        // read.
        if (cancelled) {
            setError(error, cancelledText());
            return false;
        }
        const zip_int64_t n = zip_fread(zf.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            setError(error, damaged(entry.name, QString::fromUtf8(zip_file_strerror(zf.get()))));
            return false;
        }
        if (n == 0) break;
        // The directory's size is what the free-space and ratio checks saw; an entry that streams
        // more is lying about itself.
        if (done + n > entry.size) {
            setError(error, damaged(entry.name, QStringLiteral("more than %1 bytes").arg(entry.size)));
            return false;
        }
        if (out && out->write(buffer.constData(), n) != n) {
            setError(error,
                     QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(native(out->fileName()), out->errorString()));
            return false;
        }
        done += n;
        meter.advance(n);
    }
    // Catches streams that end short. Example: a 600000-byte entry reads as 262144, 262144 and
    // 75712 bytes; a stream ending after 500000 bytes reports size 500000 instead of 600000.
    if (done != entry.size) {
        setError(error, damaged(entry.name, QStringLiteral("size %1 instead of %2").arg(done).arg(entry.size)));
        return false;
    }
    return true;
}

} // namespace

bool ZipWork::check(const QString& archivePath, const ZipProgressHandler& handler, const std::atomic_bool& cancelled,
                    QString* error)
{
    std::vector<Entry> entries;
    ZipHandle za = openArchive(archivePath, &entries, error);
    if (!za) return false;
    ZipProgressMeter meter(handler, int(entries.size()), totalSize(entries));
    QByteArray buffer(kBlock, Qt::Uninitialized);
    for (size_t i = 0; i < entries.size(); ++i) {
        meter.beginFile(int(i), entries[i].name, entries[i].size);
        // No output file: every entry is decompressed and CRC-checked, and its bytes are dropped.
        if (!readEntry(za.get(), entries[i], nullptr, meter, cancelled, buffer, error)) return false;
    }
    return true;
}

namespace {
bool extractAll(zip_t* za, const std::vector<Entry>& entries, const QString& folder, const ZipProgressHandler& handler,
                const std::atomic_bool& cancelled, QString* error)
{
    // Every byte passes libzip's CRC test on its way.
    ZipProgressMeter meter(handler, int(entries.size()), totalSize(entries));
    QByteArray buffer(kBlock, Qt::Uninitialized);
    const QDir into(folder);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        meter.beginFile(int(i), e.name, e.size);
        // Names are bare file names, so each lands directly in folder; WriteOnly truncates an
        // existing file of that name and overwrites it.
        QFile out(into.filePath(e.name));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            setError(error,
                     QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(native(out.fileName()), out.errorString()));
            return false;
        }
        if (!readEntry(za, e, &out, meter, cancelled, buffer, error)) return false;
        // The time is set before close; an mtime of 0, meaning the directory gave none, leaves the
        // file with its write time.
        if (e.mtime > 0) out.setFileTime(QDateTime::fromSecsSinceEpoch(e.mtime), QFileDevice::FileModificationTime);
        out.close();
        if (out.error() != QFileDevice::NoError) {
            setError(error,
                     QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(native(out.fileName()), out.errorString()));
            return false;
        }
    }
    meter.saving();
    return true;
}
} // namespace

bool ZipWork::entryNames(const QString& archivePath, QStringList* names, QString* error)
{
    std::vector<Entry> entries;
    ZipHandle za = openArchive(archivePath, &entries, error);
    if (!za) return false;
    names->clear();
    for (const Entry& e : entries)
        names->append(e.name);
    return true;
}

int ZipWork::extractInto(const QString& archivePath, const QString& folder, const ZipProgressHandler& handler,
                         const std::atomic_bool& cancelled, QString* error)
{
    std::vector<Entry> entries;
    ZipHandle za = openArchive(archivePath, &entries, error);
    if (!za) return -1;
    // Returns the number of entries extracted, 0 for an empty archive, or -1 on any failure.
    return extractAll(za.get(), entries, folder, handler, cancelled, error) ? int(entries.size()) : -1;
}
