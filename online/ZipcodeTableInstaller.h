#pragma once

#include <QByteArray>
#include <QString>

class TDm;

// Puts a downloaded postal code table in place of the data folder's own. The new file is first
// written beside the old one and checked: a readable table of ours whose indexes can be built
// (the same indexes the start-up builds when they are missing). Only then does it replace the old
// file, so a broken or partial download never costs the working table. The data module lets go
// of its files for the swap and opens them again afterwards.
class ZipcodeTableInstaller
{
public:
    // open: the data module that has the folder open (it lets go of the table for the swap), or nullptr.
    static bool install(const QByteArray& content, const QString& dataFolder, QString* error, TDm* open = nullptr);

    // Name of the table file in the data folder.
    static QString fileName();
};
