// Usage: server_desk_helper <program folder> <desk number> <checks> <members>
// One desk of its own process on the program folder's data: checks the shared members in turn
// (M00, M01, ...), saying "recorded <member>" after each committed check. Any error ends it with
// the error on the error stream, as a desk would have shown it.
#include "AppPaths.h"
#include "DataFolder.h"
#include "StoreFixture.h"
#include "TDm.h"
#include "VisitRecorder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    AppPaths::setProgramDir(args.value(1));
    const int desk = args.value(2).toInt(), checks = args.value(3).toInt(), members = args.value(4).toInt();
    QString error;
    if (!runStoreStartup(&error) || members < 1) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    TDm dm;
    if (!dm.open(DataFolder::path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 3;
    }
    dm.DbGomast.setIndexName(QStringLiteral("IGono"));
    VisitRecorder recorder(&dm);
    for (int i = 0; i < checks; ++i) {
        const QString member = QStringLiteral("M%1").arg((desk + i) % members, 2, 10, QLatin1Char('0'));
        if (!dm.DbGomast.findKey({member})) {
            std::fprintf(stderr, "member %s not found: %s\n", qPrintable(member), qPrintable(dm.DbGomast.lastError()));
            return 4;
        }
        const VisitRecorder::Outcome out =
            recorder.check(true, QDateTime(QDate(2026, 3, 10), QTime(8, 0)).addSecs(desk * 3600 + i));
        if (!out.recorded || !out.error.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(member), qPrintable(out.error + out.timeText));
            return 5;
        }
        std::printf("recorded %s\n", qPrintable(member));
        std::fflush(stdout);
    }
    return 0;
}
