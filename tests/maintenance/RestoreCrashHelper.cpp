// Usage: restore_crash_helper <data folder> <archive> <move>
// Unpacks the archive into the data folder as a restore does, and kills itself as a crash would
// just before the given move (counting from 0); -1 never.
#include "ZipExtractor.h"

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    const int dieAt = args.at(3).toInt();
    ZipExtractor extractor;
    extractor.setJournal(true);
    extractor.setMoveHook([dieAt](int move) {
        if (move == dieAt) ::kill(::getpid(), SIGKILL);
    });
    QString error;
    return extractor.unpack(args.at(2), args.at(1), &error) > 0 ? 0 : 3;
}
