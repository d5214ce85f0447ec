#pragma once

#include <QString>
#include <QStringList>

// A commit that spans several table files writes a super-journal ("Gomast.DB-mj…") beside the
// main table and names it in each table's journal. A process killed at the wrong moment leaves
// one behind that no journal names any more; nothing else ever removes it.
class SuperJournalSweep
{
public:
    // A younger one may belong to another desk's commit that has not yet named it in its journals.
    static constexpr int MinAgeSeconds = 600;

    // Removes the super-journals of the folder that are at least minAgeSeconds old and that no
    // journal ("*-journal") names. Returns the names removed. Any age will do while the caller
    // holds the write lock of every table file: no other commit is under way then.
    static QStringList run(const QString& dataFolder, int minAgeSeconds = MinAgeSeconds);
};
