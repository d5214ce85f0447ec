#pragma once

#include "FileLock.h"

#include <QString>

// Keeps a second copy of the program off the desk: one copy per user of the computer, as another
// user's copy is another desk. The guard is an operating-system lock on a file in the user's
// runtime folder: the system drops it when the holding process ends in any way,
// so a crashed or killed copy never leaves it taken. The file itself stays and is harmless.
class SingleInstance
{
public:
    static constexpr int DefaultWaitMs = 250;

    explicit SingleInstance(const QString& lockPath = defaultLockPath());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Waits at most waitMs for the guard; false when another copy holds it or the lock file
    // cannot be opened.
    bool acquire(int waitMs = DefaultWaitMs);
    void release();
    bool isHeld() const { return m_lock.isLocked(); }

    const QString& lockPath() const { return m_lock.path(); }
    static QString defaultLockPath();

private:
    FileLock m_lock;
};
