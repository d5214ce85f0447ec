#pragma once

#include <QString>

// The program's folders. The executable's folder holds what ships with the program (pictures,
// translations). The ini files, the default "Data" folder, backups and downloads sit beside it
// too while that folder is writable (a Windows desk, a build folder). An installed program folder
// is not: then the ini files go to "<user configuration folder>/entrylogix" and the rest to
// "<user data folder>/entrylogix" (XDG_CONFIG_HOME and XDG_DATA_HOME on Linux).
// Tests point the program folder at a temporary folder.
class AppPaths
{
public:
    static QString programDir();
    // Folder path joined with a file name by a single separator.
    static QString programFile(const QString& name);
    static void setProgramDir(const QString& dir);
    static void resetProgramDir();

    // False for an installed layout (the package's marker file beside the executable) and for a
    // folder without any write permission. Root writes through missing permission bits, but a
    // folder made read-only is meant to stay untouched, so the bits decide, not only access().
    static bool programDirWritable();
    // Where the ini files are kept and looked for.
    static QString configDir();
    static QString configFile(const QString& name);
    // "Entrylogix.ini": the desk's own memory (grid layouts, the last search, the data version).
    static QString deskIniFile() { return configFile(QStringLiteral("Entrylogix.ini")); }
    // Where the default data folder, backups and downloads go.
    static QString dataDir();
    static QString dataFile(const QString& name);

    // The file the package installs beside the executable.
    static QString installedMarker() { return QStringLiteral("entrylogix.installed"); }
};
