#pragma once

#include <QByteArray>
#include <QString>

// Code from the network is checked and run as the same bytes. The file is read once, through a
// descriptor that does not follow links; those bytes are hashed and, when trusted, written to a
// private copy (owner-only folder and file, new names) that the caller loads or starts. Whatever
// happens to the original file after the read cannot change what runs.
class VerifiedCopy
{
public:
    VerifiedCopy() = default;
    // Removes the copy; a library loaded from it or a program started from it keeps running.
    ~VerifiedCopy();
    VerifiedCopy(const VerifiedCopy&) = delete;
    VerifiedCopy& operator=(const VerifiedCopy&) = delete;

    // Largest file read; a gateway library or the update utility is far smaller.
    static constexpr qint64 MaxBytes = qint64(256) << 20;

    // Reads path once (no link followed, a plain file only). False with *error when it cannot.
    bool read(const QString& path, QString* error = nullptr);
    // Lower-case hex SHA-256 of the bytes read.
    QString digest() const { return m_digest; }
    // Writes the bytes read into a new owner-only folder inside parentFolder (on the same disk as
    // the program, which may execute there) and returns the copy's path; empty on failure.
    QString writeCopy(const QString& parentFolder, const QString& fileName, bool executable, QString* error = nullptr);
    void removeCopy();
    // Copies left in parentFolder by a crash or kept for a program that has long ended: removed
    // when older than the given age.
    static int removeStale(const QString& parentFolder, int minAgeSeconds = StaleSeconds);
    static constexpr int StaleSeconds = 600;
    // Leaves the copy where it is when this object goes (a program started from it may still be
    // opening it by name, as a script's interpreter does).
    void keepCopy() { m_folder.clear(); }

private:
    QByteArray m_bytes;
    QString m_digest;
    QString m_folder;
};
