#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Looks for damage in the table files: SQLite's quick check of each file, on a read-only
// connection of its own, so it can run on a worker thread while the desk works. The check reads
// under the engine's shared lock, which keeps the other desks' commits waiting: each step gets a
// time budget, and a step that runs out of it stops unfinished rather than hold them up.
//
// A file too big for its quick check within the budget (the visits after a cold start) is read in
// pieces instead, each piece within the budget: its rows in the order of their row identity, every
// column read, then each index in its order. A damaged page that holds rows or index entries
// stops the reading with the engine's own complaint. resume() goes on from where the last check
// stopped, at the next start or a later quiet moment, so every file is read through over time.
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
        QStringList checked;    // files read to their end (resume() only)
    };

    // Where a round of checks stands, kept in the data folder between runs and desks.
    struct Position
    {
        QString file;    // the file being checked; empty: the first of the round
        int stage = 0;   // in pieces: 0 the rows, n the n-th index
        QString keyType; // the last value read in that stage: "int", "real", "text", "blob", "null"
        QString key;
        bool strict = false;  // go on after the key rather than at it
        QStringList inPieces; // files whose quick check did not fit into the budget
    };

    static constexpr int BudgetMs = 2000;
    // One resumed run: steps of at most BudgetMs each until this is spent or a round is done.
    static constexpr int SessionMs = 8000;

    // The table files of dataFolder; files that are missing are not its business.
    static Result run(const QString& dataFolder, int budgetMs = BudgetMs);
    // Goes on with the round of checks from the saved position: one file after another (at most
    // one round), each step at most budgetMs under the shared lock, until sessionMs are spent
    // (0: a single step). The position is saved after each step.
    static Result resume(const QString& dataFolder, int budgetMs = BudgetMs, int sessionMs = SessionMs);
    static Position savedPosition(const QString& dataFolder);
    static QString positionFile(const QString& dataFolder);
    // One file: true when the check finds it damaged (*detail says how); a sound file or a check
    // out of time is false.
    static bool isDamaged(const QString& path, int budgetMs, QString* detail);
    // What the operator is told: which files, what the engine found, and what to do.
    static QString message(const QList<Damage>& damage);
};
