#pragma once

#include <QList>
#include <QString>

// Looks for damage in the table files: SQLite's quick check of each file, on a read-only
// connection of its own, so it can run on a worker thread while the desk works.
class TableCheck
{
public:
    struct Damage
    {
        QString fileName;
        QString detail;
    };

    // The damaged table files of dataFolder; files that are missing are not its business.
    static QList<Damage> run(const QString& dataFolder);
    // What the operator is told: which files, what the engine found, and what to do.
    static QString message(const QList<Damage>& damage);
};
