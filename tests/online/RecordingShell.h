#pragma once

#include "ShellOpen.h"

#include <QStringList>

// Records what the program hands to the desktop instead of opening it. Installs itself.
class RecordingShell : public ShellOpen::Backend
{
public:
    RecordingShell() { ShellOpen::setBackend(this); }
    ~RecordingShell() override { ShellOpen::setBackend(nullptr); }

    bool open(const QString& target, const QString& workingDir) override
    {
        opened << target;
        workingDirs << workingDir;
        return true;
    }
    bool start(const QString& program, const QString& workingDir) override
    {
        started << program;
        workingDirs << workingDir;
        return startSucceeds;
    }

    QStringList opened;
    QStringList started;
    QStringList workingDirs;
    bool startSucceeds = true;
};
