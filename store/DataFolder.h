#pragma once

#include <QString>

// Where the tables live: the folder named by the alias `Entrylogix`, made on first start.
class DataFolder
{
public:
    static QString aliasName() { return QStringLiteral("Entrylogix"); }

    // Resolves the data folder through the alias (adding the alias on first start) and makes the
    // folder. On failure, message holds the text to show and the program must end.
    static bool resolve(QString* message);
    // The folder found by resolve() and opened by the data module, with no trailing separator.
    // Maintenance works on this folder only: the alias is read once, so a changed or unreadable
    // alias cannot send a backup or restore to another folder.
    static QString path();
    static void setPath(const QString& folder);
    // The folder plus a separator plus a file name.
    static QString filePath(const QString& fileName);
    static QString defaultPath();
};
