/*
 * Routes ShellOpen's static calls through g_backend, which starts as the file-local
 * DesktopBackend. The desktop backend opens an existing absolute path as a local file URL. Any
 * other target goes through QUrl::fromUserInput relative to workingDir. start() launches the
 * program detached, with no arguments.
 */
#include "ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

class DesktopBackend : public ShellOpen::Backend
{
public:
    bool open(const QString& target, const QString& workingDir) override
    {
        const QFileInfo file(target);
        if (file.isAbsolute() && file.exists())
            return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
        return QDesktopServices::openUrl(QUrl::fromUserInput(target, workingDir));
    }

    bool start(const QString& program, const QString& workingDir) override
    {
        return QProcess::startDetached(program, {}, workingDir);
    }
};

DesktopBackend g_desktop;
ShellOpen::Backend* g_backend = &g_desktop;

} // namespace

bool ShellOpen::open(const QString& target, const QString& workingDir)
{
    return g_backend->open(target, workingDir);
}

bool ShellOpen::start(const QString& program, const QString& workingDir)
{
    return g_backend->start(program, workingDir);
}

void ShellOpen::setBackend(Backend* backend)
{
    // Null restores the desktop backend, so g_backend is never null when open() or start()
    // dereference it.
    g_backend = backend ? backend : &g_desktop;
}
