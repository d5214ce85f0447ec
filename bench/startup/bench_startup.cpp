// From the program's start to the login window, and from the login to the first painted member
// grid, on the bench data folder (100,000 members, 5,000,000 visits). Prints the median of 5 runs.
// Then from a new process's start to its painted login window (the start as a person sees it,
// loading of the libraries included), beside a bare Qt window started the same way, alternating.
#include "AppPaths.h"
#include "AppServices.h"
#include "BenchData.h"
#include "FontWarmup.h"
#include "KoreanUi.h"
#include "LoginState.h"
#include "Startup.h"
#include "TDm.h"
#include "TFrmLogIn.h"
#include "TFrmMain.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
// Notes the first paint of a widget, and runs a step at that moment (as the bare window does).
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* w, std::function<void()> onPaint = {}) : m_onPaint(std::move(onPaint))
    {
        w->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !painted) {
            painted = true;
            if (m_onPaint) m_onPaint();
        }
        return false;
    }

private:
    std::function<void()> m_onPaint;
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// The libraries mapped into this process, and how many of them are Qt WebEngine's.
QPair<int, int> mappedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QSet<QByteArray> libraries;
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype at = line.indexOf('/');
            if (at >= 0 && line.contains(".so")) libraries.insert(line.mid(at));
        }
    }
    int engine = 0;
    for (const QByteArray& l : libraries)
        engine += l.contains("libQt6WebEngine") ? 1 : 0;
    return {int(libraries.size()), engine};
}

// The program's start in a process of its own, as main() does it (the tables prepared on a thread
// of their own, the rest from the event loop), up to the painted login window; then it says so on
// its output and ends at once.
int startChild(int argc, char* argv[], const QString& folder, const QString& lockPath)
{
    WebEngineSetup::beforeApplication();
    FontWarmup fonts;
    QApplication app(argc, argv);
    fonts.wait();
    KoreanUi::install(&app);
    AppPaths::setProgramDir(folder);
    Startup::Seams seams;
    seams.syncClock = [] {};
    seams.instanceLockPath = lockPath;
    seams.login = [](QWidget* parent, LoginState& state) {
        TFrmLogIn login(qobject_cast<TFrmMain*>(parent)->dm()->DbDamdang, state, parent);
        PaintWatch watch(&login, [] {
            // Said at once, as the bare window does; what is mapped is counted after.
            std::printf("painted\n");
            std::fflush(stdout);
            const auto [libraries, engine] = mappedLibraries();
            std::printf("mapped %d %d\n", libraries, engine);
            std::fflush(stdout);
            ::_exit(0);
        });
        login.exec();
    };
    Startup startup(seams);
    int code = 0;
    if (!startup.start(&code, [](int) { ::_exit(3); })) return 3;
    return app.exec();
}

// Milliseconds from starting the program to its first line, "painted"; words gets the words of
// its last line.
double timeToPaint(const QString& program, const QStringList& arguments, QStringList* words)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    p.start(program, arguments);
    while (!p.canReadLine()) {
        if (!p.waitForReadyRead(60000)) qFatal("%s did not paint a window", qPrintable(program));
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    p.waitForFinished();
    const QList<QByteArray> lines = p.readAll().trimmed().split('\n');
    *words = QString::fromUtf8(lines.last()).simplified().split(QLatin1Char(' '));
    return ms;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        int one = 1;
        return startChild(one, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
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
            PaintWatch watch(&login, [&] { loginShown = clock.nsecsElapsed() / 1e6; });
            login.show();
            while (!watch.painted)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            state.logIn(QStringLiteral("마스터"), LoginState::masterLevel());
        };
        Startup startup(seams);
        int code = 0;
        TFrmMain* main = startup.prepare(&code);
        if (!main) return 2;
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

    // The same start in new processes, beside its floor: a bare Qt window in a process of its own.
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_window");
    QList<double> program, floor;
    QStringList words;
    for (int run = 0; run < 15; ++run) {
        program << timeToPaint(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--child"), folder, lock.filePath(QStringLiteral("child.lock"))},
                               &words);
        floor << timeToPaint(bare, {}, &words);
    }
    QStringList childWords;
    timeToPaint(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), folder, lock.filePath(QStringLiteral("child.lock"))}, &childWords);
    std::printf("process start to painted login window: %.1f ms, a bare Qt window: %.1f ms, ratio %.2f "
                "(medians of 15, alternating)\n",
                median(program), median(floor), median(program) / median(floor));
    std::printf("libraries mapped at the login window: %s, of them Qt WebEngine: %s\n", qPrintable(childWords.value(1)),
                qPrintable(childWords.value(2)));
    return 0;
}
