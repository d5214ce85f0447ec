#pragma once

#include <QString>

// A data folder filled with realistic members and visits for the benchmarks.
class BenchData
{
public:
    // The folder named by ENTRYLOGIX_BENCH_DATA, else a folder under the system's temporary folder.
    static QString defaultFolder();
    // Makes the program folder with its data folder and tables and fills them, unless a folder
    // made with the same sizes is there already. Returns the data folder.
    static QString ensure(const QString& programFolder, int customers, qint64 visits, QString* error);
    // ensure(), saying on the error stream why it failed.
    static QString ensureOrSay(const QString& programFolder, int customers, qint64 visits);
    // Points the program at the program folder (engine configuration inside it) and opens it.
    static bool useProgramFolder(const QString& programFolder, QString* error);
    static QString gono(int i) { return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')); }
};
