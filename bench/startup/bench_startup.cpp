// From the program's start to the login window, and from the login to the first painted member
// grid, on the bench data folder (100,000 members, 5,000,000 visits). Prints the median of 5 runs.
#include "AppServices.h"
#include "BenchData.h"
#include "LoginState.h"
#include "Startup.h"
#include "TDm.h"
#include "TFrmLogIn.h"
#include "TFrmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
// Notes the first paint of a widget.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* w) { w->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString folder = BenchData::defaultFolder();
    if (BenchData::ensureOrSay(folder, 100000, 5000000).isEmpty()) return 1;
    QTemporaryDir lock;
    QList<double> toLogin, toGrid;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        double loginShown = 0;
        Startup::Seams seams;
        seams.syncClock = [] {};
        seams.instanceLockPath = lock.filePath(QStringLiteral("instance.lock"));
        // Closing must not wait for a person at the automatic backup window.
        seams.services = [] {
            AppServices services = AppServices::standard();
            services.autoBackup = {};
            return services;
        };
        seams.login = [&](QWidget* parent, LoginState& state) {
            TFrmLogIn login(qobject_cast<TFrmMain*>(parent)->dm()->DbDamdang, state, parent);
            PaintWatch watch(&login);
            login.show();
            while (!watch.painted)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            loginShown = clock.nsecsElapsed() / 1e6;
            state.logIn(QStringLiteral("마스터"), LoginState::masterLevel());
        };
        Startup startup(seams);
        int code = 0;
        TFrmMain* main = startup.prepare(&code);
        if (!main)
            return 2;
        QElapsedTimer afterLogin;
        afterLogin.start();
        PaintWatch grid(main->customerGrid()->viewport());
        main->show();
        while (!grid.painted)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        toLogin << loginShown;
        toGrid << afterLogin.nsecsElapsed() / 1e6;
        main->close();
    }
    std::printf("start to login window painted: %.1f ms (median of 5)\n", median(toLogin));
    std::printf("login to first painted member grid: %.1f ms (median of 5)\n", median(toGrid));
    return 0;
}
