#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Deflates a row of files on every core at once. Each file is cut into pieces; every piece is
// deflated on its own with the 32 KB before it as its dictionary and ends on a byte boundary, so
// the pieces joined in order form one raw deflate stream of the whole file, about as small as one
// pass would make it. The reader takes the files in order, each piece as soon as it is ready,
// while the next ones are deflated; only a few pieces are ahead of it at a time.
class ParallelDeflate
{
public:
    struct Input
    {
        QByteArray path; // local 8-bit path
        qint64 size = 0; // the bytes deflated; a file found shorter fails the run
    };

    static constexpr qint64 PieceSize = 1 << 20;

    // Starts the workers at once. threads 0: one per core and one more.
    ParallelDeflate(std::vector<Input> files, int level, const std::atomic_bool& cancelled, int threads = 0);
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    // Copies up to len deflated bytes of file `file` into data; 0 at its end, -1 on a failure
    // (error() says which) or when cancelled. Files are read in order, each to its end. *consumed
    // grows by the file's bytes whose deflated form has been handed out.
    qint64 read(int file, char* data, qint64 len, qint64* consumed);
    // Once a file is read to its end: its CRC-32 and deflated size.
    quint32 crc(int file) const { return m_crc.at(file); }
    quint64 compressedSize(int file) const { return m_compressed.at(file); }
    bool finished(int file) const { return m_finished.at(file) != 0; }
    QString error() const;

private:
    struct Piece
    {
        int file = 0;
        qint64 offset = 0;
        qint64 length = 0;
        bool last = false;
        bool done = false;
        QByteArray out;
        quint32 crc = 0;
        QString error;
    };

    void work();
    void deflatePiece(Piece& piece, int fd, int level) const;

    std::vector<Input> m_files;
    std::vector<int> m_fds;
    const int m_level;
    const std::atomic_bool& m_cancelled;
    std::vector<Piece> m_pieces;
    std::vector<quint32> m_crc;
    std::vector<quint64> m_compressed;
    std::vector<char> m_finished;

    mutable std::mutex m_mutex;
    std::condition_variable m_ready; // a piece is done
    std::condition_variable m_room;  // the reader moved on: more pieces may start
    size_t m_nextToStart = 0;
    size_t m_nextToRead = 0;
    size_t m_window = 0;
    bool m_stopping = false;
    QString m_error;

    // Within the piece being read.
    qint64 m_readPos = 0;

    std::vector<std::thread> m_threads;
};
