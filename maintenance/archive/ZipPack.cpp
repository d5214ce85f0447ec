/*
 * Packs the plain files of one folder into a zip archive through libzip. packFolder lists the
 * files and starts a ParallelDeflate for every file not of an already-compressed kind. It adds
 * each file with a SourceFile as the userdata of sourceCallback. libzip calls the callback during
 * zip_close as it reads each entry, and the callback hands over either a stored file's raw bytes
 * or the deflated stream from ParallelDeflate, counting progress in the shared PackRun. After a
 * failure, once the archive is open, zip_discard drops it and a message is set.
 */
#include "ZipWork.h"

#include "ParallelDeflate.h"
#include "ZipProgressMeter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Already-compressed kinds gain nothing from a second Deflate pass.
bool isCompressedKind(const QString& name)
{
    static const QStringList suffixes = {QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("cab"),
                                         QStringLiteral("arj"), QStringLiteral("lzh"), QStringLiteral("7z"),
                                         QStringLiteral("gz")};
    // Matched on the suffix in any letter case, so "Backup.ZIP" is stored as it is.
    return suffixes.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive);
}

zip_uint32_t unixMode(QFile::Permissions p)
{
    // Builds a Unix st_mode. For example, owner read and write plus read for group and others
    // gives 0100644.
    zip_uint32_t mode = 0100000; // regular file
    const std::pair<QFile::Permission, zip_uint32_t> bits[] = {
        {QFile::ReadOwner, 0400}, {QFile::WriteOwner, 0200}, {QFile::ExeOwner, 0100},
        {QFile::ReadGroup, 040},  {QFile::WriteGroup, 020},  {QFile::ExeGroup, 010},
        {QFile::ReadOther, 04},   {QFile::WriteOther, 02},   {QFile::ExeOther, 01},
    };
    for (const auto& [flag, bit] : bits) {
        if (p & flag) mode |= bit;
    }
    return mode;
}

struct PackRun;

// One file of the folder, read by libzip through sourceCallback while it writes the archive.
struct SourceFile
{
    // Shared by all files of the run; it lives on packFolder's stack until after the archive is
    // closed or discarded.
    PackRun* run = nullptr;
    int index = 0;
    QString name;
    QByteArray localPath;
    qint64 size = 0;
    time_t mtime = 0;
    std::FILE* fp = nullptr;
    // Its place among the files deflated on every core, or -1 for a file stored as it is.
    int deflated = -1;
    zip_error_t error;

    SourceFile() { zip_error_init(&error); }
    ~SourceFile()
    {
        if (fp) std::fclose(fp);
        zip_error_fini(&error);
    }
};

struct PackRun
{
    ZipProgressMeter meter;
    const std::atomic_bool& cancelled;
    int fileCount;
    std::unique_ptr<ParallelDeflate> deflate;
};

constexpr size_t kReadBuffer = 1 << 18;

// A file read as it is (stored), or handed to libzip already deflated: libzip then copies the
// stream as it is and takes its CRC and sizes from the last stat, asked once the stream is read
// to its end.
zip_int64_t sourceCallback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* f = static_cast<SourceFile*>(userdata);
    const bool stored = f->deflated < 0;
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &f->error);
        if (!st) return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
        st->size = zip_uint64_t(f->size);
        st->comp_method = stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        st->encryption_method = ZIP_EM_NONE;
        st->mtime = f->mtime;
        // A stored file's packed size is its size. A deflated file's CRC and packed size are known
        // only once ParallelDeflate has read it to its end, so they are left out until then.
        if (stored) {
            st->valid |= ZIP_STAT_COMP_SIZE;
            st->comp_size = zip_uint64_t(f->size);
        } else if (f->run->deflate->finished(f->deflated)) {
            st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
            st->crc = f->run->deflate->crc(f->deflated);
            st->comp_size = f->run->deflate->compressedSize(f->deflated);
        }
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&f->error, data, len);
    case ZIP_SOURCE_OPEN:
        // Only stored files get a file handle of their own; deflated ones are read by
        // ParallelDeflate's workers.
        if (stored) {
            f->fp = std::fopen(f->localPath.constData(), "rb");
            if (!f->fp) {
                zip_error_set(&f->error, ZIP_ER_OPEN, errno);
                return -1;
            }
            // A 256 KiB buffer makes fread read the disk in large blocks.
            std::setvbuf(f->fp, nullptr, _IOFBF, kReadBuffer);
        }
        f->run->meter.beginFile(f->index, f->name, f->size);
        return 0;
    case ZIP_SOURCE_READ: {
        if (f->run->cancelled) {
            zip_error_set(&f->error, ZIP_ER_CANCELLED, 0);
            return -1;
        }
        if (stored) {
            const size_t n = std::fread(data, 1, len, f->fp);
            // A short count with no error is the file's end; a 0 then tells libzip the entry is
            // complete.
            if (n < len && std::ferror(f->fp)) {
                zip_error_set(&f->error, ZIP_ER_READ, errno);
                return -1;
            }
            f->run->meter.advance(qint64(n));
            return zip_int64_t(n);
        }
        qint64 consumed = 0;
        // Waits for the next piece of this file and returns 0 once all its pieces are handed out.
        // consumed counts the input bytes they cover, so progress moves by file bytes, not
        // deflated bytes.
        const qint64 n = f->run->deflate->read(f->deflated, static_cast<char*>(data), qint64(len), &consumed);
        if (n < 0) {
            // A cancel also makes ParallelDeflate fail, so the cancel flag decides which code
            // libzip sees.
            zip_error_set(&f->error, f->run->cancelled ? ZIP_ER_CANCELLED : ZIP_ER_READ, 0);
            return -1;
        }
        if (consumed > 0) f->run->meter.advance(consumed);
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        if (f->fp) std::fclose(f->fp);
        f->fp = nullptr;
        // After the last entry only libzip's own writing remains, which the meter reports as the
        // saving step.
        if (f->index == f->run->fileCount - 1) f->run->meter.saving();
        return 0;
    case ZIP_SOURCE_FREE:
        // The SourceFile objects are held by packFolder's sources vector, which keeps them until
        // zip_close or zip_discard has run.
        return 0; // owned by packFolder
    default:
        zip_error_set(&f->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}

} // namespace

int ZipWork::packFolder(const QString& folder, const QString& archivePath, const QStringList& onlyNames, int level,
                        const ZipProgressHandler& handler, const std::atomic_bool& cancelled, QString* error)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        setError(error, QStringLiteral("폴더를 찾을 수 없습니다: %1").arg(QDir::toNativeSeparators(folder)));
        return -1;
    }

    const QString archiveAbsolute = QFileInfo(archivePath).absoluteFilePath();
    QFileInfoList files;
    qint64 totalSize = 0;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        // The archive itself is skipped when it is being written into the folder being packed.
        if (!info.isFile() || info.absoluteFilePath() == archiveAbsolute) continue;
        if (!onlyNames.isEmpty() && !onlyNames.contains(info.fileName(), Qt::CaseSensitive)) continue;
        files.append(info);
        totalSize += info.size();
    }
    // With nothing to pack, no archive is created and 0 is returned.
    if (files.isEmpty()) return 0;

    int zipError = 0;
    // With ZIP_TRUNCATE libzip writes into a temporary file beside the target and renames it over
    // the target in zip_close; zip_discard after a failure leaves the target untouched.
    zip_t* za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zipError);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, zipError);
        setError(error, QStringLiteral("압축 파일을 만들 수 없습니다: %1 (%2)")
                            .arg(QDir::toNativeSeparators(archivePath), QString::fromUtf8(zip_error_strerror(&ze))));
        zip_error_fini(&ze);
        return -1;
    }

    // The meter keeps a reference to handler, which outlives run.
    PackRun run{ZipProgressMeter(handler, int(files.size()), totalSize), cancelled, int(files.size()), nullptr};
    // Every file that is deflated goes through the workers of every core, in the archive's order.
    std::vector<ParallelDeflate::Input> deflated;
    for (const QFileInfo& info : std::as_const(files)) {
        // Uses the same test and order as the loop below, so each file's deflated index is its
        // place in ParallelDeflate's list. ParallelDeflate::read fails with "files read out of
        // order" if a later file is read while an earlier file's pieces are still pending.
        if (!isCompressedKind(info.fileName()))
            deflated.push_back({QFile::encodeName(info.absoluteFilePath()), info.size()});
    }
    // The workers begin deflating at once, while the entries are still being added.
    if (!deflated.empty()) run.deflate = std::make_unique<ParallelDeflate>(std::move(deflated), level, cancelled);
    int deflatedIndex = 0;
    std::vector<std::unique_ptr<SourceFile>> sources;
    sources.reserve(files.size());
    QString failure;
    for (int i = 0; i < files.size() && failure.isEmpty(); ++i) {
        const QFileInfo& info = files.at(i);
        auto f = std::make_unique<SourceFile>();
        f->run = &run;
        f->index = i;
        f->name = info.fileName();
        f->localPath = QFile::encodeName(info.absoluteFilePath());
        f->size = info.size();
        f->mtime = time_t(info.lastModified().toSecsSinceEpoch());
        const bool store = isCompressedKind(f->name);
        if (!store) f->deflated = deflatedIndex++;

        zip_source_t* src = zip_source_function(za, sourceCallback, f.get());
        if (!src) {
            failure = QString::fromUtf8(zip_strerror(za));
            break;
        }
        const zip_int64_t index = zip_file_add(za, f->name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            failure = QString::fromUtf8(zip_strerror(za));
            break;
        }
        // The Unix mode goes in the upper 16 bits. The low bit is the DOS read-only flag, set when
        // the file is not writable.
        const zip_uint32_t attributes = (unixMode(info.permissions()) << 16) | (info.isWritable() ? 0 : 0x01);
        // A deflated file keeps the default method: libzip then takes its stream as it comes.
        if ((store && zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0) ||
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, attributes) < 0 ||
            zip_file_set_mtime(za, zip_uint64_t(index), f->mtime, 0) < 0) {
            failure = QString::fromUtf8(zip_strerror(za));
        }
        // Kept even when setting its attributes failed, since its source is already part of the
        // archive and must live until zip_discard.
        sources.push_back(std::move(f));
    }

    // zip_close reads every source and writes the archive; on success the number of files packed
    // is returned.
    if (failure.isEmpty() && zip_close(za) == 0) return int(files.size());

    if (failure.isEmpty()) {
        // A cancel is reported as such. Otherwise ParallelDeflate's error names the file or zlib
        // failure more exactly than libzip's read error, and libzip's own message comes last.
        if (zip_error_code_zip(zip_get_error(za)) == ZIP_ER_CANCELLED)
            failure = QStringLiteral("사용자가 작업을 취소하였습니다.");
        else if (run.deflate && !run.deflate->error().isEmpty())
            failure = run.deflate->error();
        else
            failure = QString::fromUtf8(zip_strerror(za));
    }
    zip_discard(za);
    setError(
        error,
        QStringLiteral("압축 파일을 저장할 수 없습니다: %1 (%2)").arg(QDir::toNativeSeparators(archivePath), failure));
    return -1;
}
