// Backs up the benchmark data folder through the backup window (its job on a worker, gauges, list
// and status moving) and restores it as the restore job unpacks, shown in the restore window, and
// compares each
// with Info-ZIP's "zip -r -6" and "unzip" on the same folder in the same run.
//   bench_maintenance [--repeat N] [--program FOLDER]
// The program folder defaults to BenchData::defaultFolder(); it is filled (100,000 members,
// 5,000,000 visits, about 450 MB) when it holds no data yet. Its data folder is only read.
#include "ArchiveWindow.h"
#include "BenchData.h"
#include "DataFolder.h"
#include "DataRestore.h"
#include "Dialogs.h"
#include "LoginState.h"
#include "MaintenanceJob.h"
#include "TFrmBackup.h"
#include "TFrmRestore.h"

#include "AppPaths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Takes the backup window's message instead of showing a box.
class QuietDialogs : public Dialogs::Backend
{
public:
    QString last;
    void message(QWidget*, Dialogs::Kind, const QString& text, const QString&) override { last = text; }
    bool question(QWidget*, const QString&, const QString&, Dialogs::Kind) override { return false; }
    bool input(QWidget*, const QString&, const QString&, QString*) override { return false; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
};

double seconds(const std::function<bool()>& run)
{
    QElapsedTimer t;
    t.start();
    if (!run()) return -1;
    return double(t.nsecsElapsed()) / 1e9;
}

bool runTool(const QString& program, const QStringList& args, const QString& cwd)
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStandardPaths::findExecutable(program), args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return false;
    }
    return true;
}

bool copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile::remove(QDir(to).filePath(f.fileName()));
        if (!QFile::copy(f.filePath(), QDir(to).filePath(f.fileName()))) return false;
    }
    return true;
}

qint64 folderBytes(const QString& dir)
{
    qint64 total = 0;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
        total += f.size();
    return total;
}

void report(const char* what, double ours, double theirs, qint64 bytes, int updates)
{
    const double mb = double(bytes) / (1 << 20);
    const double ratio = ours > 0 ? theirs / ours : 0;
    std::printf(
        "%-8s ours %7.2f s (%6.1f MB/s, %d gauge updates)   theirs %7.2f s (%6.1f MB/s)   speed ratio %.2f  %s\n", what,
        ours, mb / ours, updates, theirs, mb / theirs, ratio, ratio >= 0.8 ? "(goal 0.8 met)" : "(below goal 0.8)");
}

// What "복구" does with the chosen archive once the safety copy is made: reading it into tables
// of ours and putting them in place, on a worker.
class UnpackJob final : public MaintenanceJob
{
public:
    UnpackJob(const QString& archive, const QString& target) : m_archive(archive), m_target(target) {}
    ~UnpackJob() override { shutDown(); }

protected:
    Outcome run() override
    {
        QString error;
        if (!DataRestore::checkArchive(m_archive, &error)) return fail(error);
        DataRestore restore(nullptr);
        restore.setProgressHandler(zipHandler());
        return restore.unpack(m_archive, m_target, &error) > 0 ? Outcome::Succeeded : fail(error);
    }

private:
    QString m_archive;
    QString m_target;
};

// The restore window, showing a job of the benchmark's own.
class BenchRestoreWindow : public TFrmRestore
{
public:
    explicit BenchRestoreWindow(LoginState& login) : TFrmRestore(nullptr, login) {}
    using ArchiveWindow::runJob;
};

// Until the window's run has ended (the benchmark's own event loop; nothing else runs).
void waitForRun(ArchiveWindow& window)
{
    if (!window.isBusy()) return;
    QEventLoop loop;
    QObject::connect(&window, &ArchiveWindow::runEnded, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int repeat = 1;
    QString program = BenchData::defaultFolder();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeat")) repeat = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--program")) program = args[i + 1];
    }
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        std::fprintf(stderr, "zip and unzip are needed for the comparison\n");
        return 1;
    }

    QString error;
    const QString existing = QDir(program).filePath(QStringLiteral("Data"));
    const bool filled = QFileInfo(QDir(existing).filePath(QStringLiteral("InOut.DB"))).size() > (100 << 20);
    const QString data = filled ? (BenchData::useProgramFolder(program, &error) ? DataFolder::path() : QString())
                                : BenchData::ensure(program, 100000, 5000000, &error);
    if (data.isEmpty()) {
        std::fprintf(stderr, "no data folder: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 bytes = folderBytes(data);
    std::printf("data folder %s: %d files, %.1f MB\n", qPrintable(data),
                int(QDir(data).entryList(QDir::Files | QDir::Hidden).size()), double(bytes) / (1 << 20));

    // Archives and copies go to a folder of our own; the data folder is only read.
    QTemporaryDir work;
    AppPaths::setProgramDir(work.path());
    QuietDialogs dialogs;
    Dialogs::setBackend(&dialogs);

    const QString theirsZip = work.filePath(QStringLiteral("theirs.zip"));
    double packOurs = -1;
    double packTheirs = -1;
    int packUpdates = 0;
    QString ourArchive;
    for (int i = 0; i < repeat; ++i) {
        const double theirs = seconds([&] {
            QFile::remove(theirsZip);
            return runTool(
                QStringLiteral("zip"),
                {QStringLiteral("-r"), QStringLiteral("-6"), QStringLiteral("-q"), theirsZip, QStringLiteral(".")},
                data);
        });
        TFrmBackup window(nullptr);
        window.show();
        auto* list = window.findChild<QListWidget*>(QStringLiteral("lstFiles"));
        int updates = 0;
        QObject::connect(window.findChild<QProgressBar*>(QStringLiteral("gaugeTotal")), &QProgressBar::valueChanged,
                         [&updates] { ++updates; });
        dialogs.last.clear();
        const double ours = seconds([&] {
            window.findChild<QPushButton*>(QStringLiteral("btnBackup"))->click();
            waitForRun(window);
            return dialogs.last.endsWith(QStringLiteral(" 개의 파일을 압축하였습니다.")) && list->count() > 0;
        });
        if (ours < 0 || theirs < 0) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(dialogs.last));
            return 1;
        }
        ourArchive = QDir::fromNativeSeparators(window.findChild<QLabel*>(QStringLiteral("dspPath"))->text());
        packOurs = packOurs < 0 ? ours : std::min(packOurs, ours);
        packTheirs = packTheirs < 0 ? theirs : std::min(packTheirs, theirs);
        packUpdates = updates;
        // The next round's archive of the same minute would go to the trash.
        if (i + 1 < repeat) QFile::remove(ourArchive);
    }
    std::printf("archives: ours %.1f MB, theirs %.1f MB\n", double(QFileInfo(ourArchive).size()) / (1 << 20),
                double(QFileInfo(theirsZip).size()) / (1 << 20));
    report("backup", packOurs, packTheirs, bytes, packUpdates);

    // Both restore our archive over a copy of the data folder, replacing every file.
    const QString oursTarget = work.filePath(QStringLiteral("restore/Data"));
    const QString theirsTarget = work.filePath(QStringLiteral("unzip/Data"));
    if (!copyFolder(data, oursTarget) || !copyFolder(data, theirsTarget)) {
        std::fprintf(stderr, "cannot copy the data folder\n");
        return 1;
    }
    double unpackOurs = -1;
    double unpackTheirs = -1;
    int unpackUpdates = 0;
    for (int i = 0; i < repeat; ++i) {
        const double theirs = seconds([&] {
            return runTool(QStringLiteral("unzip"),
                           {QStringLiteral("-q"), QStringLiteral("-o"), ourArchive, QStringLiteral("-d"), theirsTarget},
                           work.path());
        });
        LoginState login;
        BenchRestoreWindow window(login);
        window.show();
        int updates = 0;
        QObject::connect(window.findChild<QProgressBar*>(QStringLiteral("gaugeTotal")), &QProgressBar::valueChanged,
                         [&updates] { ++updates; });
        const double ours = seconds([&] {
            auto job = std::make_unique<UnpackJob>(ourArchive, oursTarget);
            MaintenanceJob* unpack = job.get();
            window.runJob(std::move(job), ArchiveWindow::Direction::Unpack, {});
            waitForRun(window);
            error = unpack->failure();
            return unpack->succeeded();
        });
        if (ours < 0 || theirs < 0) {
            std::fprintf(stderr, "restore failed: %s\n", qPrintable(error));
            return 1;
        }
        unpackOurs = unpackOurs < 0 ? ours : std::min(unpackOurs, ours);
        unpackTheirs = unpackTheirs < 0 ? theirs : std::min(unpackTheirs, theirs);
        unpackUpdates = updates;
    }
    report("restore", unpackOurs, unpackTheirs, bytes, unpackUpdates);
    return 0;
}
