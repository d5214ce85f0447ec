#pragma once

#include "ShellOpen.h"

#include <QFile>
#include <QList>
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
        // What would run, read at the moment it is started.
        QFile f(program);
        startedContents << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        startedPermissions << f.permissions();
        return startSucceeds;
    }

    QStringList opened;
    QStringList started;
    QList<QByteArray> startedContents;
    QList<QFileDevice::Permissions> startedPermissions;
    QStringList workingDirs;
    bool startSucceeds = true;
};
