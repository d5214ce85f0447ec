#pragma once

#include <QString>

// An operating-system lock on a file, shared or exclusive. The system drops it when the holding
// process ends in any way, so a crashed or killed holder never leaves it taken. Each FileLock is
// its own holder, also against another FileLock of the same process on the same file.
class FileLock
{
public:
    enum class Mode
    {
        Shared,
        Exclusive
    };

    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Creates the file when missing. False at once when another holder's lock stands in the way
    // or the file cannot be opened.
    bool tryLock(Mode mode);
    // Tries until waitMs have passed.
    bool lock(Mode mode, int waitMs);
    void unlock();
    bool isLocked() const { return m_handle != InvalidHandle; }
    Mode mode() const { return m_mode; }
    const QString& path() const { return m_path; }

    // Opens the file to any user of the computer, so the next user's copy can lock it too.
    void setOpenToEveryone(bool on) { m_openToEveryone = on; }

private:
    static constexpr qintptr InvalidHandle = -1;
    QString m_path;
    qintptr m_handle = InvalidHandle;
    Mode m_mode = Mode::Shared;
    bool m_openToEveryone = false;
};
