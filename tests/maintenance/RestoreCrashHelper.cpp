// Usage: restore_crash_helper <data folder> <archive> <move>
// Restores the archive into the data folder as a restore does, and kills itself as a crash would
// just before the given move into the folder (counting from 0); -1 never.
#include "DataRestore.h"

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    const int dieAt = args.at(3).toInt();
    DataRestore restore(nullptr);
    restore.setMoveHook([dieAt](int move) {
        if (move == dieAt) ::kill(::getpid(), SIGKILL);
    });
    QString error;
    return restore.unpack(args.at(2), args.at(1), &error) > 0 ? 0 : 3;
}
