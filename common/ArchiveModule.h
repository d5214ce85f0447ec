#pragma once

#include <QString>

class ArchiveFactory;

// The program's way to the archive module (entrylogix_archive beside the program).
class ArchiveModule
{
public:
    static QString name() { return QStringLiteral("entrylogix_archive"); }
    // Loads the module on first use, from any thread; null with the reason when it is not there.
    static ArchiveFactory* factory(QString* error = nullptr);
    // The same, with the user's text for a zip task without the module in *error.
    static ArchiveFactory* zip(QString* error);

    // What the user reads when a backup, a restore or an export cannot load the module.
    static QString missingZipText(const QString& reason);
    static QString missingExcelText(const QString& reason);
};
