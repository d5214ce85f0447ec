// Packs and unpacks a generated data folder of a few hundred MB with ZipArchiver/ZipExtractor and
// with Info-ZIP's "zip -r -6" and "unzip" on the same folder, and prints the speed ratios.
//   bench_zip [--mb N] [--repeat N] [--keep]
#include "ZipArchiver.h"
#include "ZipExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Sample values the record generator picks by index; tableFile draws from 16 names and 6 streets,
// so its bounded() limits must match these counts.
const char* const kNames[] = {"김민준", "이서연", "박도윤", "최서윤", "정하준", "강지우", "조예준", "윤하은",
                              "장시우", "임지민", "한주원", "오수아", "서지호", "신채원", "권현우", "황지아"};
const char* const kStreets[] = {"서울시 강남구 테헤란로", "부산시 해운대구 우동", "대구시 수성구 범어동",
                                "인천시 남동구 구월동",   "광주시 서구 치평동",   "대전시 유성구 봉명동"};

// Fixed-width records padded with blanks and zeros, as the table engine writes them.
std::string tableFile(size_t bytes, QRandomGenerator& rng)
{
    std::string out;
    // The last row overshoots the target before resize trims it, so one row of slack is reserved.
    out.reserve(bytes + 512);
    char row[512];
    long number = 0;
    while (out.size() < bytes) {
        // Each row is 158 bytes: fixed widths 10, 20, 3, 8, 60, 3, 1, 2, 4, 1, 2, 1, 2, 40 plus
        // the %c zero, since every name, street and memo fits its padded width. The memo appears
        // in about one row in four, when bounded(4) is 0.
        const int n = std::snprintf(row, sizeof row, "%010ld%-20s010%08u%-60s%3u-%02u%04u-%02u-%02u%-40s%c", ++number,
                                    kNames[rng.bounded(16)], rng.bounded(100000000u), kStreets[rng.bounded(6)],
                                    rng.bounded(1000u), rng.bounded(100u), 1950 + rng.bounded(60u),
                                    1 + rng.bounded(12u), 1 + rng.bounded(28u), rng.bounded(4u) ? "" : "메모 있음", 0);
        // n + 1 also keeps snprintf's terminator, so each row ends with two zero bytes.
        out.append(row, size_t(n) + 1);
        // Between 0 and 63 extra zero bytes follow each row.
        out.append(size_t(rng.bounded(64u)), '\0');
    }
    // Cuts the last row so the file is exactly bytes long.
    out.resize(bytes);
    return out;
}

// Index-like blocks: sorted keys with record pointers, compress less well.
std::string indexFile(size_t bytes, QRandomGenerator& rng)
{
    std::string out;
    out.reserve(bytes + 64);
    unsigned key = 0;
    while (out.size() < bytes) {
        // Keys rise by 1 to 7 each step, so they stay sorted and unique; each entry is 10 digits
        // plus 4 random bytes, 14 bytes in all.
        key += 1 + rng.bounded(7u);
        char row[32];
        const int n = std::snprintf(row, sizeof row, "%010u", key);
        out.append(row, size_t(n));
        const quint32 pointer = rng.generate();
        // The pointer's four bytes go in host byte order.
        out.append(reinterpret_cast<const char*>(&pointer), sizeof pointer);
    }
    out.resize(bytes);
    return out;
}

std::string noiseFile(size_t bytes, QRandomGenerator& rng)
{
    std::string out(bytes, '\0');
    // fillRange writes bytes / 4 words; when bytes is not a multiple of four, the last one to
    // three bytes stay zero.
    rng.fillRange(reinterpret_cast<quint32*>(out.data()), bytes / sizeof(quint32));
    return out;
}

bool writeFile(const QString& path, const std::string& data)
{
    QFile f(path);
    // True only when open succeeds and every byte is written; QFile closes the file in its
    // destructor.
    return f.open(QIODevice::WriteOnly) && f.write(data.data(), qint64(data.size())) == qint64(data.size());
}

qint64 generate(const QString& dir, qint64 megabytes)
{
    // Fixed seed, so the same --mb value always generates the same folder.
    QRandomGenerator rng(20240315);
    const qint64 target = megabytes << 20;
    qint64 written = 0;
    // written also counts the companions added after each main file, so the total can pass the
    // target by up to six companions.
    for (int i = 0; written < target; ++i) {
        // Main file of 1 to 24 MiB, cut to whatever is left of the target.
        const size_t mb = 1 + rng.bounded(24u);
        const size_t bytes = std::min<size_t>(mb << 20, size_t(target - written));
        std::string data;
        QString name;
        // Of every eight files, the seventh (i % 8 == 6) is index-like and the eighth random; the
        // rest are tables, e.g. i = 6 gives Table6.PX, i = 7 gives Blob7.MB.
        switch (i % 8) {
        case 6:
            data = indexFile(bytes, rng);
            name = QStringLiteral("Table%1.PX").arg(i);
            break;
        case 7:
            // Random data is capped at 2 MiB per file, so incompressible bytes stay a small share
            // of the folder.
            data = noiseFile(std::min<size_t>(bytes, 2 << 20), rng);
            name = QStringLiteral("Blob%1.MB").arg(i);
            break;
        default:
            data = tableFile(bytes, rng);
            name = QStringLiteral("Table%1.DB").arg(i);
        }
        // Only a main file's write failure stops generation; the companions' results are ignored
        // while their sizes are still counted.
        if (!writeFile(QDir(dir).filePath(name), data)) return -1;
        written += qint64(data.size());
        // Many small companions, as a data folder has.
        for (int k = 0; k < 6; ++k) {
            // Companions of 2048 to 32047 bytes.
            std::string small = tableFile(2048 + rng.bounded(30000u), rng);
            writeFile(QDir(dir).filePath(QStringLiteral("Table%1.X%2").arg(i).arg(k)), small);
            written += qint64(small.size());
        }
    }
    return written;
}

double bestOf(int repeat, const std::function<bool()>& run)
{
    // -1 marks no run finished yet; any failed run makes the whole result -1, otherwise the
    // shortest run's seconds are returned.
    double best = -1;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        if (!run()) return -1;
        // The measured time includes the lambda's own preparation, such as removing the old
        // archive or folder.
        const double s = double(t.nsecsElapsed()) / 1e9;
        best = best < 0 ? s : std::min(best, s);
    }
    return best;
}

bool runTool(const QString& program, const QStringList& args, const QString& cwd)
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    // The child's error output goes to this program's stderr; its standard output is captured and
    // never read.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStandardPaths::findExecutable(program), args);
    // A timeout of -1 waits without limit; a failed start, a crash or a nonzero exit code all
    // count as failure.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return false;
    }
    return true;
}

void report(const char* what, double ours, double theirs, qint64 bytes)
{
    const double mb = double(bytes) / (1 << 20);
    // theirs / ours, so above 1 means ours is faster: ours 10 s against theirs 8 s gives 0.8,
    // which meets the goal; ours 0 gives 0.
    const double ratio = ours > 0 ? theirs / ours : 0;
    std::printf("%-7s ours %7.2f s (%6.1f MB/s)   theirs %7.2f s (%6.1f MB/s)   speed ratio %.2f  %s\n", what, ours,
                mb / ours, theirs, mb / theirs, ratio, ratio >= 0.8 ? "(goal 0.8 met)" : "(below goal 0.8)");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 megabytes = 300;
    int repeat = 1;
    const qsizetype mbAt = args.indexOf(QStringLiteral("--mb"));
    // Index 0 is the program itself, so a match must be later and have a value after it; a
    // non-numeric value reads as 0.
    if (mbAt > 0 && mbAt + 1 < args.size()) megabytes = args.at(mbAt + 1).toLongLong();
    const qsizetype repeatAt = args.indexOf(QStringLiteral("--repeat"));
    // Repeat is never below 1, so bestOf always times at least one run.
    if (repeatAt > 0 && repeatAt + 1 < args.size()) repeat = std::max(1, args.at(repeatAt + 1).toInt());

    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        std::fprintf(stderr, "zip and unzip are needed for the comparison\n");
        return 1;
    }

    QTemporaryDir root;
    // With --keep the temporary folder and both archives stay after exit.
    root.setAutoRemove(!args.contains(QStringLiteral("--keep")));
    const QString data = root.filePath(QStringLiteral("Data"));
    QDir().mkpath(data);
    const qint64 bytes = generate(data, megabytes);
    if (bytes < 0) return 1;
    // The count includes main files and companions; the size is what generate wrote.
    std::printf("folder %s: %d files, %.1f MB\n", qPrintable(data), int(QDir(data).entryList(QDir::Files).size()),
                double(bytes) / (1 << 20));

    const QString ours = root.filePath(QStringLiteral("ours.zip"));
    const QString theirs = root.filePath(QStringLiteral("theirs.zip"));
    QString error;
    // zip runs inside the data folder with ".", so entry names are relative; the old archive is
    // removed each run so zip builds anew instead of updating.
    const double packTheirs = bestOf(repeat, [&] {
        QFile::remove(theirs);
        return runTool(QStringLiteral("zip"),
                       {QStringLiteral("-r"), QStringLiteral("-6"), QStringLiteral("-q"), theirs, QStringLiteral(".")},
                       data);
    });
    // A positive packFolder result counts as success; error is shared with the unpack runs.
    const double packOurs = bestOf(repeat, [&] { return ZipArchiver().packFolder(data, ours, &error) > 0; });
    // Either failure stops the benchmark, though error only carries our archiver's text.
    if (packOurs < 0 || packTheirs < 0) {
        std::fprintf(stderr, "pack failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("archives: ours %.1f MB, theirs %.1f MB\n", double(QFileInfo(ours).size()) / (1 << 20),
                double(QFileInfo(theirs).size()) / (1 << 20));
    report("pack", packOurs, packTheirs, bytes);

    // Both unpack the same archive into folders of their own.
    const QString outTheirs = root.filePath(QStringLiteral("unzip"));
    const QString outOurs = root.filePath(QStringLiteral("unpack"));
    // Both tools unpack ours.zip, so the unpack times compare readers of the same archive and
    // unzip also has to accept our output; -o overwrites without asking.
    const double unpackTheirs = bestOf(repeat, [&] {
        QDir(outTheirs).removeRecursively();
        return runTool(QStringLiteral("unzip"),
                       {QStringLiteral("-q"), QStringLiteral("-o"), ours, QStringLiteral("-d"), outTheirs},
                       root.path());
    });
    const double unpackOurs = bestOf(repeat, [&] {
        QDir(outOurs).removeRecursively();
        // The output folder is removed before each run so every run writes a full tree.
        return ZipExtractor().unpack(ours, outOurs, &error) > 0;
    });
    if (unpackOurs < 0 || unpackTheirs < 0) {
        std::fprintf(stderr, "unpack failed: %s\n", qPrintable(error));
        return 1;
    }
    // Speeds are per folder byte, not per archive byte.
    report("unpack", unpackOurs, unpackTheirs, bytes);
    return 0;
}
