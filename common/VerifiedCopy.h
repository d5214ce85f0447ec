#pragma once

#include <QByteArray>
#include <QString>

// Code from the network is checked and run as the same bytes. The file is read once, through a
// descriptor that does not follow links; those bytes are hashed and, when trusted, placed where no
// other account can rename or write anything, and the caller loads or starts them from there. On
// Linux that place is an anonymous, sealed memory file (its path is /proc/self/fd/N): there is no
// folder at all. Elsewhere, or where memory files cannot be made, it is a new owner-only folder
// inside the user's own private runtime folder, never inside the program or data folder, which
// other accounts may be able to write. Whatever happens to the original file or its folder after
// the read cannot change what runs.
class VerifiedCopy
{
public:
    VerifiedCopy() = default;
    // Removes the placed bytes; a library loaded from them or a program started from them keeps
    // running.
    ~VerifiedCopy();
    VerifiedCopy(const VerifiedCopy&) = delete;
    VerifiedCopy& operator=(const VerifiedCopy&) = delete;

    // Largest file read; a gateway library or the update utility is far smaller.
    static constexpr qint64 MaxBytes = qint64(256) << 20;

    // Where the checked bytes are placed.
    enum class Place
    {
        Memory,        // an anonymous memory file (Linux)
        RuntimeFolder, // a new owner-only folder in the user's private runtime folder
    };
    // The place used on this system. Tests switch it to try the folder on Linux as well.
    static Place place();
    static void setPlace(Place place);

    // Reads path once (no link followed, a plain file only). False with *error when it cannot.
    bool read(const QString& path, QString* error = nullptr);
    // Lower-case hex SHA-256 of the bytes read.
    QString digest() const { return m_digest; }
    // Places the bytes read and returns the path to load or start them by; empty on failure.
    // fileName names the copy (the memory file's name, or the file in the folder).
    QString placeCopy(const QString& fileName, bool executable, QString* error = nullptr);
    // A program started from a memory file opens it through its own descriptor table: the
    // descriptor must then pass to the child. Turn it on just around the start.
    void setInherited(bool inherited);
    void removeCopy();

    // The user's own runtime folder when it is private (a real folder of this user, no access for
    // others); empty otherwise.
    static QString privateRuntimeFolder(QString* error = nullptr);
    // Copies left in parentFolder (the runtime folder, or where older versions put them) by a
    // crash or kept for a program that has long ended: removed when older than the given age.
    static int removeStale(const QString& parentFolder, int minAgeSeconds = StaleSeconds);
    static constexpr int StaleSeconds = 600;
    // Leaves the copy where it is when this object goes (a program started from a folder copy may
    // still be opening it by name, as a script's interpreter does).
    void keepCopy();

private:
    QString placeInMemory(const QString& fileName, bool executable, QString* error);
    QString placeInFolder(const QString& fileName, bool executable, QString* error);

    QByteArray m_bytes;
    QString m_digest;
    QString m_folder;
    int m_fd = -1;
};
