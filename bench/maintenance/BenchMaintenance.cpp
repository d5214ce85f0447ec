// Backs up a copy of the benchmark data folder through the backup window (its job on a worker,
// gauges, list and status moving) while a second desk, a process of its own, tries a durable write
// every 100 ms, and restores the archive as the restore job unpacks, shown in the restore window.
// Each is set beside its floor, alternating in the same run: the longest the second desk's writes
// were refused beside a "cp" of the table files, the backup beside "tar cf - <files> | pigz -6",
// the restore beside "unzip". Medians of the runs.
//   bench_maintenance [--repeat N] [--restore-runs N] [--program FOLDER]
// The program folder defaults to BenchData::defaultFolder(); it is filled (100,000 members,
// 5,000,000 visits, about 650 MB) when it holds no data yet. Its data folder is only read: the
// backups and the second desk's writes go to a copy of it.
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
#include "Database.h"
#include "DeskLocks.h"
#include "Schema.h"

#include <QApplication>
#include <QDateTime>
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
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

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

double median(std::vector<double> values)
{
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// CPU seconds (user and system) of this process, or of its ended children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The second desk: a durable write (a committed visit row) every 100 ms, each printed as
// "<start ms> <end ms> ok|refused" until it is ended.
int runSecondDesk(const QString& dataFolder)
{
    Database db;
    QString error;
    if (!db.open(dataFolder, &error)) {
        std::fprintf(stderr, "second desk: %s\n", qPrintable(error));
        return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        const qint64 start = nowMs();
        bool ok = db.begin(&error);
        if (ok) {
            ok = db.exec(QStringLiteral("INSERT INTO InOut (Gono) VALUES ('bench')"), {}, &error) && db.commit(&error);
            if (!ok) db.rollback();
        }
        std::printf("%lld %lld %s\n", start, nowMs(), ok ? "ok" : "refused");
        std::fflush(stdout);
        QThread::msleep(100);
    }
}

struct Attempt
{
    qint64 start = 0;
    qint64 end = 0;
    bool ok = false;
};

// The longest the second desk could not write within [from, to]: from the start of the first
// refused attempt of a row of refusals to the end of the next write that went through.
double longestRefusal(const std::vector<Attempt>& attempts, qint64 from, qint64 to)
{
    qint64 longest = 0;
    qint64 refusedSince = -1;
    for (const Attempt& a : attempts) {
        if (a.end < from || a.start > to + 2000) continue;
        if (!a.ok) {
            if (refusedSince < 0) refusedSince = a.start;
        } else if (refusedSince >= 0) {
            longest = std::max(longest, a.end - refusedSince);
            refusedSince = -1;
        }
    }
    return double(longest) / 1000;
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
    if (args.size() == 3 && args[1] == QLatin1String("--desk")) return runSecondDesk(args[2]);
    int repeat = 3;
    // The restore rebuilds every table from the archive: long enough that one run says enough.
    int restoreRuns = 1;
    QString program = BenchData::defaultFolder();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeat")) repeat = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--restore-runs")) restoreRuns = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--program")) program = args[i + 1];
    }
    for (const char* tool : {"cp", "tar", "pigz", "unzip", "sh"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is needed for the comparison (scripts/install-deps.sh)\n", tool);
            return 1;
        }
    }

    QString error;
    const QString existing = QDir(program).filePath(QStringLiteral("Data"));
    const bool filled = QFileInfo(QDir(existing).filePath(QStringLiteral("InOut.DB"))).size() > (100 << 20);
    const QString source = filled ? existing : BenchData::ensure(program, 100000, 5000000, &error);
    if (source.isEmpty()) {
        std::fprintf(stderr, "no data folder: %s\n", qPrintable(error));
        return 1;
    }

    // Everything happens in a copy of the program folder; the bench folder is only read.
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("program"));
    QDir().mkpath(copy);
    for (const QString& ini : {QStringLiteral("Entrylogix.ini"), QStringLiteral("bench.ini")})
        QFile::copy(QDir(program).filePath(ini), QDir(copy).filePath(ini));
    QStringList tableFiles;
    for (const TableDef* def : Schema::all()) {
        if (QFileInfo::exists(QDir(source).filePath(def->fileName))) tableFiles << def->fileName;
    }
    QStringList cpArgs = {QStringLiteral("-p")};
    for (const QString& name : std::as_const(tableFiles))
        cpArgs << QDir(source).filePath(name);
    QDir().mkpath(copy + QStringLiteral("/Data"));
    // Other programs may write to the shared bench folder: copied while none of them does.
    DeskLocks sourceDesks(source);
    if (!sourceDesks.beginCopy(DeskLocks::WritesWaitMs, &error)) {
        std::fprintf(stderr, "the bench folder is busy: %s\n", qPrintable(error));
        return 1;
    }
    const bool copied =
        runTool(QStringLiteral("cp"), cpArgs + QStringList{copy + QStringLiteral("/Data/")}, work.path());
    sourceDesks.end();
    if (!copied || !BenchData::useProgramFolder(copy, &error)) {
        std::fprintf(stderr, "cannot copy the bench folder: %s\n", qPrintable(error));
        return 1;
    }
    const QString data = DataFolder::path();
    const qint64 bytes = folderBytes(data);
    std::printf("data folder (a copy of %s): %d table files, %.1f MB, %d runs, %d cores\n", qPrintable(source),
                int(tableFiles.size()), double(bytes) / (1 << 20), repeat, QThread::idealThreadCount());

    QuietDialogs dialogs;
    Dialogs::setBackend(&dialogs);

    QProcess desk;
    desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    desk.start(app.applicationFilePath(), {QStringLiteral("--desk"), data});
    if (!desk.waitForReadyRead(30000) || !desk.readLine().startsWith("ready")) {
        std::fprintf(stderr, "the second desk did not start\n");
        return 1;
    }

    std::vector<double> cpFloor, door, backup, pigzFloor, backupCpu, pigzCpu;
    std::vector<std::pair<qint64, qint64>> spans;
    QString ourArchive;
    const QString floorCopy = work.filePath(QStringLiteral("cp"));
    const QString floorArchive = work.filePath(QStringLiteral("floor.tar.gz"));
    QStringList pigzLine = {QStringLiteral("tar cf -")};
    pigzLine += tableFiles;
    const QString pigzCommand = pigzLine.join(QLatin1Char(' ')) + QStringLiteral(" | pigz -6 > ") + floorArchive;
    for (int i = 0; i < repeat; ++i) {
        cpFloor.push_back(seconds([&] {
            QDir(floorCopy).removeRecursively();
            QDir().mkpath(floorCopy);
            QStringList files;
            for (const QString& name : std::as_const(tableFiles))
                files << QDir(data).filePath(name);
            return runTool(QStringLiteral("cp"), files + QStringList{floorCopy + QLatin1Char('/')}, work.path());
        }));
        QDir(floorCopy).removeRecursively();

        TFrmBackup window(nullptr);
        window.show();
        auto* list = window.findChild<QListWidget*>(QStringLiteral("lstFiles"));
        dialogs.last.clear();
        const qint64 began = nowMs();
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        const double ours = seconds([&] {
            window.findChild<QPushButton*>(QStringLiteral("btnBackup"))->click();
            waitForRun(window);
            return dialogs.last.endsWith(QStringLiteral(" 개의 파일을 압축하였습니다.")) && list->count() > 0;
        });
        spans.emplace_back(began, nowMs());
        if (ours < 0) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(dialogs.last));
            return 1;
        }
        backup.push_back(ours);
        backupCpu.push_back(cpuSeconds(RUSAGE_SELF) - cpuBefore);
        ourArchive = QDir::fromNativeSeparators(window.findChild<QLabel*>(QStringLiteral("dspPath"))->text());
        // The next round's archive of the same minute would go to the trash.
        if (i + 1 < repeat) QFile::remove(ourArchive);

        const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
        pigzFloor.push_back(seconds([&] {
            QFile::remove(floorArchive);
            return runTool(QStringLiteral("sh"), {QStringLiteral("-c"), pigzCommand}, data);
        }));
        pigzCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - childrenBefore);
        if (pigzFloor.back() < 0) return 1;
    }
    // The last attempts of the last backup come in a moment after it.
    QThread::msleep(300);
    desk.kill();
    desk.waitForFinished();
    std::vector<Attempt> attempts;
    for (const QByteArray& line : desk.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3) attempts.push_back({parts[0].toLongLong(), parts[1].toLongLong(), parts[2] == "ok"});
    }
    int refusedCount = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        door.push_back(longestRefusal(attempts, spans[i].first, spans[i].second));
        std::printf("run %zu: backup %.2f s (CPU %.2f s), tar | pigz -6 %.2f s (CPU %.2f s); second desk refused at "
                    "most %.2f s, cp of the table files %.2f s\n",
                    i + 1, backup[i], backupCpu[i], pigzFloor[i], pigzCpu[i], door[i], cpFloor[i]);
    }
    for (const Attempt& a : attempts)
        refusedCount += a.ok ? 0 : 1;
    std::printf("second desk: %d writes tried, %d refused\n", int(attempts.size()), refusedCount);
    std::printf("archives: ours %.1f MB, tar | pigz -6 %.1f MB\n", double(QFileInfo(ourArchive).size()) / (1 << 20),
                double(QFileInfo(floorArchive).size()) / (1 << 20));
    const double doorMedian = median(door), cpMedian = median(cpFloor);
    const double backupMedian = median(backup), pigzMedian = median(pigzFloor);
    std::printf("door held   %6.2f s   cp floor %6.2f s   (target: at most 1 s) %s\n", doorMedian, cpMedian,
                doorMedian <= 1.0 ? "met" : "missed");
    // Each run's ratio, taken in the same minute as its floor, then their median.
    std::vector<double> ratios;
    for (size_t i = 0; i < backup.size(); ++i)
        ratios.push_back(backup[i] / pigzFloor[i]);
    const double ratio = median(ratios);
    std::printf("backup      %6.2f s   tar | pigz -6 %6.2f s   ratio %.2f (median of the runs' ratios; target: at most "
                "1.2) %s\n",
                backupMedian, pigzMedian, ratio, ratio <= 1.2 ? "met" : "missed");
    std::printf("backup CPU  %6.2f s   tar | pigz -6 %6.2f s   ratio %.2f\n", median(backupCpu), median(pigzCpu),
                median(backupCpu) / median(pigzCpu));

    // Both restore our archive over a copy of the data folder, replacing every file.
    const QString oursTarget = work.filePath(QStringLiteral("restore/Data"));
    const QString theirsTarget = work.filePath(QStringLiteral("unzip/Data"));
    if (!copyFolder(data, oursTarget) || !copyFolder(data, theirsTarget)) {
        std::fprintf(stderr, "cannot copy the data folder\n");
        return 1;
    }
    std::vector<double> unpackOurs, unpackTheirs;
    for (int i = 0; i < restoreRuns; ++i) {
        const double theirs = seconds([&] {
            return runTool(QStringLiteral("unzip"),
                           {QStringLiteral("-q"), QStringLiteral("-o"), ourArchive, QStringLiteral("-d"), theirsTarget},
                           work.path());
        });
        LoginState login;
        BenchRestoreWindow window(login);
        window.show();
        const double ours = seconds([&] {
            auto job = std::make_unique<UnpackJob>(ourArchive, oursTarget);
            MaintenanceJob* unpack = job.get();
            window.runJob(std::move(job), ArchiveWindow::Direction::Unpack, {});
            waitForRun(window);
            error = unpack->failure();
            return unpack->succeeded();
        });
        if (ours < 0 || theirs < 0) {
            // A bench folder written by a newer program is refused: the backup figures stand.
            std::printf("restore not compared: %s\n", qPrintable(error));
            return 0;
        }
        unpackOurs.push_back(ours);
        unpackTheirs.push_back(theirs);
    }
    std::printf("restore     %6.2f s   unzip %6.2f s   ratio %.2f\n", median(unpackOurs), median(unpackTheirs),
                median(unpackOurs) / median(unpackTheirs));
    return 0;
}
