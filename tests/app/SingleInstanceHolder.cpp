// Stands in for another copy of the program in the single-instance tests.
//   single_instance_holder PATH        take the guard, print "held", sleep until killed
//   single_instance_holder PATH --try  exit 0 when the guard could be taken, 3 when not
//   single_instance_holder --idle      take nothing, sleep until killed
//   PATH "--default" stands for the user's own default guard
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    const bool idle = std::strcmp(argv[1], "--idle") == 0;
    const bool tryOnly = argc > 2 && std::strcmp(argv[2], "--try") == 0;

    const bool ownDefault = std::strcmp(argv[1], "--default") == 0;
    SingleInstance guard(ownDefault ? SingleInstance::defaultLockPath() : QString::fromLocal8Bit(argv[1]));
    if (!idle) {
        if (!guard.acquire()) return 3;
        if (tryOnly) return 0;
        std::puts("held");
    } else {
        std::puts("idle");
    }
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
