/*
 * Cuts each file into 1 MiB pieces that worker threads deflate on their own, and hands the results
 * to a single reader in file and piece order. All shared state sits under m_mutex. Workers claim
 * pieces through m_nextToStart, but only within m_window pieces of m_nextToRead, and signal
 * m_ready when a piece is done. read waits on m_ready, copies the piece out, folds its CRC and
 * size into the file's totals and signals m_room. The destructor stops and joins the workers, so a
 * reader that gives up early leaves no thread running.
 */
#include "ParallelDeflate.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr qint64 DictionarySize = 32 * 1024;

// Reads exactly length bytes at offset. pread keeps no file position, so all workers share one
// descriptor. An early end of file returns false with errno 0, which deflatePiece reports as a
// file shorter than expected.
bool readFully(int fd, char* into, qint64 length, qint64 offset)
{
    while (length > 0) {
        const ssize_t n = ::pread(fd, into, size_t(length), off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = 0;
        if (n <= 0) return false;
        into += n;
        length -= n;
        offset += n;
    }
    return true;
}
} // namespace

ParallelDeflate::ParallelDeflate(std::vector<Input> files, int level, const std::atomic_bool& cancelled, int threads)
    : m_files(std::move(files)), m_level(level), m_cancelled(cancelled)
{
    const size_t count = m_files.size();
    m_crc.assign(count, 0);
    m_compressed.assign(count, 0);
    m_finished.assign(count, 0);
    m_fds.assign(count, -1);
    for (size_t i = 0; i < count; ++i) {
        const Input& in = m_files[i];
        m_fds[i] = ::open(in.path.constData(), O_RDONLY | O_CLOEXEC);
        // Every file gets at least one piece, so an empty file still has a piece that ends its
        // stream. For example, 2.5 MiB gives 3 pieces of 1 MiB, 1 MiB and 0.5 MiB.
        const qint64 pieces = std::max<qint64>(1, (in.size + PieceSize - 1) / PieceSize);
        for (qint64 p = 0; p < pieces; ++p) {
            Piece piece;
            piece.file = int(i);
            piece.offset = p * PieceSize;
            piece.length = std::min(PieceSize, in.size - piece.offset);
            piece.last = p == pieces - 1;
            m_pieces.push_back(std::move(piece));
        }
    }
    // One worker more than the cores: each reads its own pieces, and the cores stay busy while
    // one of them waits for the disk.
    const int workers = threads > 0 ? threads : std::max(1, int(std::thread::hardware_concurrency())) + 1;
    // Enough pieces ahead that the workers go on while the writer waits for its turn on a busy
    // machine; a piece deflated is about a third of its size.
    m_window = size_t(workers) * 8;
    for (int i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { work(); });
}

ParallelDeflate::~ParallelDeflate()
{
    {
        // m_stopping is set under the lock, so no waiter misses it between testing its condition
        // and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_room.notify_all();
    m_ready.notify_all();
    for (std::thread& t : m_threads)
        t.join();
    for (int fd : m_fds) {
        if (fd >= 0) ::close(fd);
    }
}

QString ParallelDeflate::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void ParallelDeflate::work()
{
    for (;;) {
        size_t index = 0;
        {
            std::unique_lock lock(m_mutex);
            // A worker that is m_window pieces ahead of the reader waits, which bounds the
            // deflated output held in memory.
            m_room.wait(lock, [this] {
                return m_stopping || m_nextToStart >= m_pieces.size() || m_nextToStart < m_nextToRead + m_window;
            });
            if (m_stopping || m_nextToStart >= m_pieces.size()) return;
            index = m_nextToStart++;
        }
        Piece& piece = m_pieces[index];
        // After a cancel the piece is marked failed without being read, so the remaining pieces
        // finish quickly and read reports the cancel.
        if (m_cancelled) {
            piece.error = QStringLiteral("cancelled");
        } else {
            deflatePiece(piece, m_fds[size_t(piece.file)], m_level);
        }
        {
            std::lock_guard lock(m_mutex);
            piece.done = true;
        }
        m_ready.notify_all();
    }
}

void ParallelDeflate::deflatePiece(Piece& piece, int fd, int level) const
{
    if (fd < 0) {
        piece.error = QFile::decodeName(m_files[size_t(piece.file)].path) + QStringLiteral(": cannot be opened");
        return;
    }
    // For example, a piece at 1 MiB reads from 1 MiB minus 32 KiB, so total is 1 MiB plus 32 KiB.
    // The first piece has no dictionary.
    const qint64 dictionary = std::min(DictionarySize, piece.offset);
    // Not cleared first: every byte is read over.
    const qint64 total = dictionary + piece.length;
    const std::unique_ptr<char[]> buffer(new char[size_t(std::max<qint64>(total, 1))]);
    char* const in = buffer.get();
    if (!readFully(fd, in, total, piece.offset - dictionary)) {
        piece.error = QFile::decodeName(m_files[size_t(piece.file)].path) + QStringLiteral(": ") +
                      QString::fromLocal8Bit(errno ? std::strerror(errno) : "shorter than expected");
        return;
    }
    z_stream z{};
    // Negative window bits give a raw deflate stream with no zlib header or trailer, the form a
    // zip entry holds.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        piece.error = QStringLiteral("deflate: out of memory");
        return;
    }
    if (dictionary > 0) deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(in), uInt(dictionary));
    auto* data = reinterpret_cast<Bytef*>(in + dictionary);
    piece.crc = quint32(crc32(0, data, uInt(piece.length)));
    // A sync flush ends a piece on a byte boundary with an empty stored block, so the next piece's
    // blocks follow it directly; only the file's last piece ends the stream.
    piece.out.resize(qsizetype(deflateBound(&z, uLong(piece.length)) + 16));
    z.next_in = data;
    z.avail_in = uInt(piece.length);
    z.next_out = reinterpret_cast<Bytef*>(piece.out.data());
    z.avail_out = uInt(piece.out.size());
    const int flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc = Z_OK;
    for (;;) {
        rc = deflate(&z, flush);
        // With a sync flush, room left over and no input left mean the flush is complete.
        if (rc == Z_STREAM_END || (flush == Z_SYNC_FLUSH && rc == Z_OK && z.avail_out > 0 && z.avail_in == 0)) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        // Out of room (deflateBound is generous, so hardly ever): grow and go on.
        const qsizetype used = piece.out.size() - qsizetype(z.avail_out);
        piece.out.resize(piece.out.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(piece.out.data() + used);
        z.avail_out = uInt(piece.out.size() - used);
    }
    const bool ok = rc == Z_STREAM_END || (flush == Z_SYNC_FLUSH && rc == Z_OK);
    piece.out.resize(piece.out.size() - qsizetype(z.avail_out));
    deflateEnd(&z);
    if (!ok) piece.error = QStringLiteral("deflate failed (%1)").arg(rc);
}

qint64 ParallelDeflate::read(int file, char* data, qint64 len, qint64* consumed)
{
    std::unique_lock lock(m_mutex);
    qint64 copied = 0;
    while (copied < len) {
        if (m_nextToRead >= m_pieces.size() || m_pieces[m_nextToRead].file != file) {
            // The file's pieces are all read, or the reader skipped a file: the latter is no use.
            if (m_nextToRead < m_pieces.size() && m_pieces[m_nextToRead].file < file) {
                m_error = QStringLiteral("files read out of order");
                return -1;
            }
            break;
        }
        Piece& piece = m_pieces[m_nextToRead];
        // The wait releases the lock, so workers can finish this piece and later ones meanwhile.
        m_ready.wait(lock, [&] { return piece.done || m_stopping; });
        if (m_stopping) return -1;
        if (!piece.error.isEmpty() || m_cancelled) {
            if (m_error.isEmpty()) m_error = piece.error.isEmpty() ? QStringLiteral("cancelled") : piece.error;
            return -1;
        }
        // m_readPos keeps the place within the piece across calls, so a piece may be handed out
        // over several reads.
        const qint64 n = std::min(len - copied, qint64(piece.out.size()) - m_readPos);
        std::memcpy(data + copied, piece.out.constData() + m_readPos, size_t(n));
        copied += n;
        m_readPos += n;
        if (m_readPos == piece.out.size()) {
            const size_t f = size_t(file);
            // crc32_combine joins the running CRC with the piece's CRC over the piece's length.
            // Starting from 0, the first piece's CRC comes out unchanged.
            m_crc[f] = quint32(crc32_combine(uLong(m_crc[f]), uLong(piece.crc), z_off_t(piece.length)));
            m_compressed[f] += quint64(piece.out.size());
            if (consumed) *consumed += piece.length;
            if (piece.last) m_finished[f] = 1;
            // The piece's output is freed once read, and moving on lets a waiting worker start
            // another piece.
            piece.out = QByteArray();
            m_readPos = 0;
            ++m_nextToRead;
            m_room.notify_all();
        }
    }
    return copied;
}
