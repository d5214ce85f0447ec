#pragma once

#include <QString>

// The program's own folder: the executable's folder, where the ini files, the pictures and the
// default "Data" folder live. Tests point it at a temporary folder.
class AppPaths
{
public:
    static QString programDir();
    // Folder path joined with a file name by a single separator.
    static QString programFile(const QString& name);
    static void setProgramDir(const QString& dir);
    static void resetProgramDir();
};
