#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Looks for damage in the table files: SQLite's quick check of each file, on a read-only
// connection of its own, so it can run on a worker thread while the desk works. The check reads
// under the engine's shared lock, which keeps the other desks' commits waiting: each file gets a
// time budget, and a check that runs out of it stops unfinished rather than hold them up.
class TableCheck
{
public:
    struct Damage
    {
        QString fileName;
        QString detail;
    };
    struct Result
    {
        QList<Damage> damage;
        QStringList unfinished; // files whose check ran out of time
    };

    static constexpr int BudgetMs = 2000;

    // The table files of dataFolder; files that are missing are not its business.
    static Result run(const QString& dataFolder, int budgetMs = BudgetMs);
    // One file: true when the check finds it damaged (*detail says how); a sound file or a check
    // out of time is false.
    static bool isDamaged(const QString& path, int budgetMs, QString* detail);
    // What the operator is told: which files, what the engine found, and what to do.
    static QString message(const QList<Damage>& damage);
};
