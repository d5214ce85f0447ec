// Usage: visit_crash_helper <program folder>
// Opens the program folder's tables, checks customer 00001 in, says "recorded" and waits.
#include "AppPaths.h"
#include "DataFolder.h"
#include "StoreFixture.h"
#include "TDm.h"
#include "VisitRecorder.h"

#include <QApplication>
#include <QThread>
#include <cstdio>

// Exit codes 2 to 5 tell the parent which step failed: startup, opening the data, finding 00001,
// or a check not recorded.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppPaths::setProgramDir(app.arguments().value(1));
    QString error;
    if (!runStoreStartup(&error)) return 2;
    TDm dm;
    if (!dm.open(DataFolder::path(), &error)) return 3;
    // findKey searches by the index set here, so 00001 is looked up as a member number.
    dm.DbGomast.setIndexName(QStringLiteral("IGono"));
    if (!dm.DbGomast.findKey({QStringLiteral("00001")})) return 4;
    const VisitRecorder::Outcome out = VisitRecorder(&dm).check(true, QDateTime::currentDateTime());
    if (!out.recorded) return 5;
    std::printf("recorded\n");
    // Flushed so the parent reads recorded before the long sleep; output to a pipe is buffered.
    std::fflush(stdout);
    // The 60-second sleep leaves the parent time to kill the process while it is idle.
    QThread::sleep(60);
    return 0;
}
