/*
 * Points the program folder and the XDG config and data homes at a fresh temporary folder for one
 * test; the constructor saves each variable first, and the destructor puts each back or unsets it.
 */
#include "TempProgramDir.h"

#include "AppPaths.h"

#include <QDir>

TempProgramDir::TempProgramDir()
{
    // Kept apart from the value because qgetenv returns an empty array both for an unset variable
    // and for an empty one, and only this flag chooses between restoring and unsetting.
    m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    QDir().mkpath(configHome());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    QDir().mkpath(dataHome());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    AppPaths::setProgramDir(m_dir.path());
}

TempProgramDir::~TempProgramDir()
{
    AppPaths::resetProgramDir();
    if (m_hadConfigHome)
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
    if (m_hadDataHome)
        qputenv("XDG_DATA_HOME", m_oldDataHome);
    else
        qunsetenv("XDG_DATA_HOME");
}
