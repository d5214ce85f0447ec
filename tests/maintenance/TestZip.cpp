/*
 * Tests the folder archiver and extractor end to end, each test in a fresh temporary folder. init
 * builds source, work/Data and backup folders. makeSourceFolder fills the source with files and
 * records each file's modification time in m_dates. Each test then packs or unpacks and compares
 * content, dates or whole-folder snapshots. The unzip tool, python3's zipfile module and Info-ZIP
 * zip check that archives can be read by other programs and that theirs can be read here; those
 * steps are skipped when the tool is not on the PATH. Bad archives are made with libzip directly
 * or by editing a good archive's bytes, and a failed unpack or pack must leave every file and
 * folder as it was.
 */
#include "ParallelDeflate.h"
#include "ZipArchiver.h"
#include "ZipExtractor.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {

// Content and modification time of one entry. The defaulted == lets whole snapshots be compared
// with QMap's ==. Folders are stored with an empty FileState, so only their presence counts.
struct FileState
{
    QByteArray content;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};
using Snapshot = QMap<QString, FileState>;

// Everything below `dir`, subfolders included, so stray temporary folders show up too.
Snapshot snapshot(const QString& dir)
{
    // Keys are paths relative to `dir`, folders ending in '/'. For example, a folder holding
    // Data/Gomast.DB gives the keys "Data/" and "Data/Gomast.DB". Hidden and system entries are
    // included, so a leftover lock or temporary file makes two snapshots differ.
    Snapshot s;
    QDir d(dir);
    const auto entries = d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entries) {
        if (info.isDir()) {
            s.insert(info.fileName() + u'/', {});
            const Snapshot inner = snapshot(info.filePath());
            for (auto it = inner.begin(); it != inner.end(); ++it)
                s.insert(info.fileName() + u'/' + it.key(), it.value());
            continue;
        }
        QFile f(info.filePath());
        f.open(QIODevice::ReadOnly);
        s.insert(info.fileName(), {f.readAll(), info.lastModified()});
    }
    return s;
}

// Returns false if opening, writing every byte or flushing fails. The time is set after the flush,
// so no buffered write can move the modification time past `modified` afterwards.
bool writeFile(const QString& path, const QByteArray& content, const QDateTime& modified = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.flush()) return false;
    if (modified.isValid()) f.setFileTime(modified, QFileDevice::FileModificationTime);
    return true;
}

// Gives an empty array when the file cannot be opened, so a missing file never matches non-empty
// expected content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Table-like rows: compress well but not trivially.
QByteArray tableData(int rows, quint32 seed)
{
    // The same seed always gives the same rows. The zero-padded ten-digit index makes every row
    // distinct but equally shaped; row 0 starts with "0000000000|".
    QRandomGenerator rng(seed);
    QByteArray out;
    for (int i = 0; i < rows; ++i)
        out += QStringLiteral("%1|홍길동%2|010-%3|2024-03-%4|\n")
                   .arg(i, 10, 10, QChar(u'0'))
                   .arg(rng.bounded(100))
                   .arg(rng.bounded(100000000), 8, 10, QChar(u'0'))
                   .arg(rng.bounded(1, 29), 2, 10, QChar(u'0'))
                   .toUtf8();
    return out;
}

// Uniform random bytes, which deflate can hardly shrink.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char& c : out)
        c = char(rng.bounded(256));
    return out;
}

// Writes an archive with libzip directly, to make entry names our own archiver never writes.
bool writeRawArchive(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries)
{
    // The buffer source is created with freep 0, so libzip does not own the bytes. The caller's
    // data must stay alive until zip_close, because that call is where the sources are read. On
    // any failure zip_discard drops the archive without writing it.
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) return false;
    for (const auto& [name, data] : entries) {
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        if (!src || zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(za);
            return false;
        }
    }
    return zip_close(za) == 0;
}

// Returns an empty string when the program is not on the PATH, which callers turn into QSKIP.
QString tool(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

// Comes before every date makeSourceFolder assigns, so a target file still carrying it was not
// replaced.
const QDateTime kOldDate(QDate(2021, 7, 1), QTime(8, 0, 0));

} // namespace

// QtTest runs each private slot as a test, calling init before each one, so every test starts from
// empty folders.
class TestZip : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void otherReadersSeeNamesDatesAndContent();
    void progressCoversEveryFile();
    void roundTripReplacesOnlyArchivedFiles();
    void readsArchivesOfInfoZip();
    void badArchiveChangesNothing_data();
    void badArchiveChangesNothing();
    void failedPackKeepsOldArchive();
    void emptyFolderWritesNoArchive();

private:
    // Fills m_source with the kind of files a data folder holds, plus things that must be skipped.
    QMap<QString, QByteArray> makeSourceFolder();
    QString sourceDir() const { return m_root->filePath(QStringLiteral("source")); }
    QString targetDir() const { return m_root->filePath(QStringLiteral("work/Data")); }
    QString archiveDir() const { return m_root->filePath(QStringLiteral("backup")); }

    // Replaced by init for each test. Destroying the previous QTemporaryDir removes that test's
    // folder.
    std::unique_ptr<QTemporaryDir> m_root;
    // File name to the modification time makeSourceFolder gave it; the extracted files and the
    // other readers' dates are compared against it.
    QMap<QString, QDateTime> m_dates;
};

void TestZip::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir().mkpath(sourceDir()));
    QVERIFY(QDir().mkpath(targetDir()));
    QVERIFY(QDir().mkpath(archiveDir()));
    m_dates.clear();
}

QMap<QString, QByteArray> TestZip::makeSourceFolder()
{
    // Covers compressible tables, random data, a zero-length file, a hidden file, a non-ASCII name
    // and a zip inside the folder. Every one of these counts as packed.
    const QMap<QString, QByteArray> files = {
        {QStringLiteral("Gomast.DB"), tableData(3000, 1)},
        {QStringLiteral("Gomast.PX"), noise(4096, 2)},
        // Deflated in several pieces on several cores, one of them ending on a piece's boundary.
        {QStringLiteral("InOut.DB"), tableData(60000, 3)},
        {QStringLiteral("Round.DB"), tableData(60000, 5).left(2 * ParallelDeflate::PieceSize)},
        {QStringLiteral("Empty.DB"), QByteArray()},
        {QStringLiteral(".hidden.LCK"), QByteArrayLiteral("lock")},
        {QStringLiteral("고객메모.txt"), QStringLiteral("한글 이름의 파일\n").toUtf8()},
        {QStringLiteral("Old.zip"), noise(2000, 4)},
    };
    // The minute counts up in QMap key order. ".hidden.LCK" sorts first and gets 09:00:42,
    // "Empty.DB" gets 09:01:42, and so on through eight distinct dates.
    int minute = 0;
    for (auto it = files.begin(); it != files.end(); ++it) {
        // Even seconds: the zip date field has a two-second step.
        const QDateTime date(QDate(2024, 3, 15), QTime(9, minute++, 42));
        m_dates.insert(it.key(), date);
        // An empty map tells the caller that setup failed.
        if (!writeFile(QDir(sourceDir()).filePath(it.key()), it.value(), date)) return {};
    }
    // The subfolder and its file are left out of the returned map, so the expected counts also
    // require that subfolders are not packed.
    QDir(sourceDir()).mkdir(QStringLiteral("sub"));
    writeFile(QDir(sourceDir()).filePath(QStringLiteral("sub/Inner.DB")), "not packed");
    return files;
}

void TestZip::otherReadersSeeNamesDatesAndContent()
{
    const auto files = makeSourceFolder();
    QVERIFY(!files.isEmpty());
    const QString archive = QDir(archiveDir()).filePath(QStringLiteral("240315_0930.zip"));
    QString error;
    // packFolder's result is compared with the number of files, so it reports how many entries
    // were written.
    QCOMPARE(ZipArchiver().packFolder(sourceDir(), archive, &error), files.size());
    QVERIFY2(error.isEmpty(), qPrintable(error));

    if (tool(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
    QProcess unzip;
    // `unzip -t` checks every entry's CRC. A nonzero exit fails the test and shows the tool's
    // output.
    unzip.start(tool(QStringLiteral("unzip")), {QStringLiteral("-t"), archive});
    QVERIFY(unzip.waitForFinished());
    QVERIFY2(unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0, unzip.readAll().constData());

    if (tool(QStringLiteral("python3")).isEmpty()) QSKIP("python3 is not installed");
    // testzip gives the name of the first damaged entry, or None, which json prints as null.
    const QString script = QStringLiteral(R"(
import hashlib, json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({"bad": z.testzip(), "entries": [
    {"name": i.filename, "date": list(i.date_time), "method": i.compress_type,
     "sha": hashlib.sha256(z.read(i)).hexdigest()} for i in z.infolist()]}))
)");
    QProcess python;
    python.start(tool(QStringLiteral("python3")), {QStringLiteral("-c"), script, archive});
    QVERIFY(python.waitForFinished());
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    QVERIFY(result.value(QStringLiteral("bad")).isNull());

    QMap<QString, QByteArray> seen;
    for (const QJsonValue& v : result.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject e = v.toObject();
        const QString name = e.value(QStringLiteral("name")).toString();
        QVERIFY2(files.contains(name), qPrintable(name));
        const QJsonArray d = e.value(QStringLiteral("date")).toArray();
        // date_time is year, month, day, hour, minute, second. Comparing it exactly works only
        // because the source times have even seconds.
        const QDateTime date(QDate(d[0].toInt(), d[1].toInt(), d[2].toInt()),
                             QTime(d[3].toInt(), d[4].toInt(), d[5].toInt()));
        QCOMPARE(date, m_dates.value(name));
        const int method = e.value(QStringLiteral("method")).toInt();
        // Zip method 0 is stored and 8 is deflate, so nested .zip files must be stored and
        // everything else deflated.
        QCOMPARE(method, name.endsWith(QLatin1String(".zip")) ? 0 : 8);
        seen.insert(name, e.value(QStringLiteral("sha")).toString().toLatin1());
    }
    // Equal key lists mean no entry is missing or extra, including sub/Inner.DB.
    QCOMPARE(seen.keys(), files.keys());
    for (auto it = files.begin(); it != files.end(); ++it)
        QCOMPARE(seen.value(it.key()), QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex());
}

void TestZip::progressCoversEveryFile()
{
    const auto files = makeSourceFolder();
    const QString archive = QDir(archiveDir()).filePath(QStringLiteral("a.zip"));
    QList<ZipProgress> events;
    ZipArchiver archiver;
    archiver.setProgressHandler([&](const ZipProgress& p) { events.append(p); });
    QCOMPARE(archiver.packFolder(sourceDir(), archive), files.size());

    QStringList begun;
    // Starts at -1 so that a first event with totalDone 0 passes the monotonic check.
    qint64 lastTotal = -1;
    for (const ZipProgress& p : events) {
        QVERIFY(p.totalDone >= lastTotal);
        QVERIFY(p.filePercent() >= 0 && p.filePercent() <= 100);
        lastTotal = p.totalDone;
        if (p.step == ZipProgress::Step::FileBegin) {
            // FileBegin events must arrive in order with indexes 0, 1, 2…, each one reporting the
            // full file count.
            QCOMPARE(p.fileIndex, begun.size());
            QCOMPARE(p.fileCount, files.size());
            begun.append(p.fileName);
        }
    }
    QCOMPARE(begun.size(), files.size());
    QVERIFY(!events.isEmpty());
    QCOMPARE(events.last().step, ZipProgress::Step::Saving);
    QCOMPARE(events.last().totalPercent(), 100);

    events.clear();
    ZipExtractor extractor;
    extractor.setProgressHandler([&](const ZipProgress& p) { events.append(p); });
    // Unpacking must report the same count and end with a Saving event that has consumed the whole
    // total.
    QCOMPARE(extractor.unpack(archive, targetDir()), files.size());
    QCOMPARE(events.last().step, ZipProgress::Step::Saving);
    QCOMPARE(events.last().totalDone, events.last().totalSize);
    QCOMPARE(std::count_if(events.begin(), events.end(),
                           [](const ZipProgress& p) { return p.step == ZipProgress::Step::FileBegin; }),
             qsizetype(files.size()));
}

void TestZip::roundTripReplacesOnlyArchivedFiles()
{
    const auto files = makeSourceFolder();
    const QString archive = QDir(archiveDir()).filePath(QStringLiteral("a.zip"));
    QVERIFY(ZipArchiver().packFolder(sourceDir(), archive) > 0);
    // check validates the archive without writing anything to a target.
    QVERIFY(ZipExtractor().check(archive));

    QDir target(targetDir());
    // One pre-existing file is in the archive and must be overwritten; the other is not and must
    // survive untouched.
    QVERIFY(writeFile(target.filePath(QStringLiteral("Gomast.DB")), "older table", kOldDate));
    QVERIFY(writeFile(target.filePath(QStringLiteral("NotInArchive.DB")), "stays", kOldDate));

    QString error;
    QCOMPARE(ZipExtractor().unpack(archive, targetDir(), &error), files.size());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (auto it = files.begin(); it != files.end(); ++it) {
        QCOMPARE(readFile(target.filePath(it.key())), it.value());
        // Extracted files must get back the archived modification times, not the time of
        // unpacking.
        QCOMPARE(QFileInfo(target.filePath(it.key())).lastModified(), m_dates.value(it.key()));
    }
    QCOMPARE(readFile(target.filePath(QStringLiteral("NotInArchive.DB"))), QByteArray("stays"));
    // The skipped subfolder must not appear in the target.
    QVERIFY(!target.exists(QStringLiteral("sub")));
    // Nothing of the unpacking is left beside the target.
    QCOMPARE(QDir(m_root->filePath(QStringLiteral("work")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Data")});

    // A target that does not exist yet is created.
    const QString fresh = m_root->filePath(QStringLiteral("new/Data"));
    // unpack creates both levels of new/Data.
    QCOMPARE(ZipExtractor().unpack(archive, fresh), files.size());
    QCOMPARE(readFile(QDir(fresh).filePath(QStringLiteral("InOut.DB"))), files.value(QStringLiteral("InOut.DB")));
}

void TestZip::readsArchivesOfInfoZip()
{
    if (tool(QStringLiteral("zip")).isEmpty()) QSKIP("zip is not installed");
    const auto files = makeSourceFolder();
    const QString archive = QDir(archiveDir()).filePath(QStringLiteral("infozip.zip"));
    QProcess zip;
    zip.setWorkingDirectory(sourceDir());
    // -q is quiet and -6 a deflate level. The names are relative because the working directory is
    // the source folder, which keeps folder paths out of the entry names.
    QStringList args{QStringLiteral("-q"), QStringLiteral("-6"), archive};
    args += files.keys();
    zip.start(tool(QStringLiteral("zip")), args);
    QVERIFY(zip.waitForFinished());
    QCOMPARE(zip.exitCode(), 0);

    QString error;
    QCOMPARE(ZipExtractor().unpack(archive, targetDir(), &error), files.size());
    for (auto it = files.begin(); it != files.end(); ++it)
        QCOMPARE(readFile(QDir(targetDir()).filePath(it.key())), it.value());
}

void TestZip::badArchiveChangesNothing_data()
{
    // `kind` chooses how the bad archive is built. `errorMentions` is text the error message must
    // contain; an empty value makes no demand on the wording.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("errorMentions");
    QTest::newRow("truncated") << "truncated"
                               << "";
    QTest::newRow("corrupted entry") << "corrupted"
                                     << "Big.DB";
    QTest::newRow("not a zip archive") << "text"
                                       << "";
    QTest::newRow("empty file") << "empty"
                                << "";
    QTest::newRow("parent folder") << "name:../Gomast.DB"
                                   << "../Gomast.DB";
    QTest::newRow("absolute path") << "name:/tmp/Gomast.DB"
                                   << "/tmp/Gomast.DB";
    QTest::newRow("subfolder") << "name:sub/Gomast.DB"
                               << "sub/Gomast.DB";
    QTest::newRow("folder entry") << "name:sub/"
                                  << "sub/";
    QTest::newRow("backslash") << "name:..\\Gomast.DB"
                               << "..\\Gomast.DB";
    QTest::newRow("drive") << "name:C:Gomast.DB"
                           << "C:Gomast.DB";
    QTest::newRow("dot dot alone") << "name:.."
                                   << "..";
    QTest::newRow("same name twice") << "twice"
                                     << "";
}

// For every kind, check and unpack must both fail with a message and leave the work folder
// byte-for-byte and time-for-time as before.
void TestZip::badArchiveChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, errorMentions);

    // A good first entry, so a careless unpack would already have replaced it.
    const QByteArray newTable = tableData(200, 9);
    const QString archive = QDir(archiveDir()).filePath(QStringLiteral("bad.zip"));
    if (kind.startsWith(QLatin1String("name:"))) {
        // mid(5) strips the "name:" prefix, so "name:sub/" becomes the entry name "sub/".
        QVERIFY(writeRawArchive(archive, {{"Gomast.DB", newTable}, {kind.mid(5).toUtf8(), "evil"}}));
    } else if (kind == QLatin1String("twice")) {
        // libzip refuses to add a name twice, so the second name is patched in afterwards.
        QVERIFY(writeRawArchive(archive, {{"Gomast.DB", newTable}, {"Gomast.DX", "evil"}}));
        // QByteArray::replace changes every occurrence, covering both the local header and the
        // central directory copy. The new name has the same length, so every offset stays valid.
        QVERIFY(writeFile(archive, readFile(archive).replace("Gomast.DX", "Gomast.DB")));
    } else if (kind == QLatin1String("text")) {
        // Plain text with no zip structure at all.
        QVERIFY(writeFile(archive, tableData(50, 5)));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(writeFile(archive, QByteArray()));
    } else {
        QVERIFY(writeFile(QDir(sourceDir()).filePath(QStringLiteral("Gomast.DB")), newTable));
        QVERIFY(writeFile(QDir(sourceDir()).filePath(QStringLiteral("Big.DB")), noise(64 * 1024, 6)));
        // Only the two files just written are in the source, so exactly two entries are packed.
        QCOMPARE(ZipArchiver().packFolder(sourceDir(), archive), 2);
        QByteArray bytes = readFile(archive);
        if (kind == QLatin1String("truncated"))
            bytes.truncate(bytes.size() - 200);
        else
            bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x55); // inside Big.DB's data
        QVERIFY(writeFile(archive, bytes));
    }

    QDir target(targetDir());
    // Gives the target older versions of both archived names plus an unrelated file, so any
    // partial replacement would show in the snapshot.
    QVERIFY(writeFile(target.filePath(QStringLiteral("Gomast.DB")), "older table", kOldDate));
    QVERIFY(writeFile(target.filePath(QStringLiteral("Big.DB")), "older big", kOldDate));
    QVERIFY(writeFile(target.filePath(QStringLiteral("Other.DB")), "other", kOldDate));
    const QString work = m_root->filePath(QStringLiteral("work"));
    // Taken over work rather than work/Data, so stray folders created beside the target also count
    // as changes.
    const Snapshot before = snapshot(work);

    QString error;
    QVERIFY(!ZipExtractor().check(archive, &error));
    QVERIFY(!error.isEmpty());
    error.clear();
    QCOMPARE(ZipExtractor().unpack(archive, targetDir(), &error), -1);
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(errorMentions), qPrintable(error));
    QCOMPARE(snapshot(work), before);

    // A missing target folder is not created by a bad archive either.
    const Snapshot rootBefore = snapshot(m_root->path());
    // The root snapshot includes source and backup too, so neither new/ nor anything else may
    // appear anywhere.
    QCOMPARE(ZipExtractor().unpack(archive, m_root->filePath(QStringLiteral("new/Data"))), -1);
    QCOMPARE(snapshot(m_root->path()), rootBefore);
}

void TestZip::failedPackKeepsOldArchive()
{
    makeSourceFolder();
    const QString archive = QDir(archiveDir()).filePath(QStringLiteral("240315_0930.zip"));
    // Stands for an earlier backup with the same name, which the cancelled pack must not overwrite
    // or delete.
    QVERIFY(writeFile(archive, "the archive of an earlier backup"));
    const Snapshot before = snapshot(archiveDir());

    ZipArchiver archiver;
    archiver.setProgressHandler([&](const ZipProgress& p) {
        // Cancels when progress reaches the third file (index 2). The handler holds the archiver
        // by reference, so cancel acts on the running pack.
        if (p.fileIndex == 2) archiver.cancel();
    });
    QString error;
    QCOMPARE(archiver.packFolder(sourceDir(), archive, &error), -1);
    QVERIFY(!error.isEmpty());
    QCOMPARE(snapshot(archiveDir()), before);

    // The same archiver runs again normally after a cancel.
    archiver.setProgressHandler({});
    QVERIFY(archiver.packFolder(sourceDir(), archive) > 0);
    QVERIFY(ZipExtractor().check(archive));
}

void TestZip::emptyFolderWritesNoArchive()
{
    const QString archive = QDir(archiveDir()).filePath(QStringLiteral("a.zip"));
    // A folder holding only a subfolder has no files to pack. That gives 0 with no error and no
    // archive file, unlike the -1 for a missing folder below.
    QDir(sourceDir()).mkdir(QStringLiteral("only-a-folder"));
    QString error;
    QCOMPARE(ZipArchiver().packFolder(sourceDir(), archive, &error), 0);
    QVERIFY(error.isEmpty());
    QVERIFY(!QFileInfo::exists(archive));

    QCOMPARE(ZipArchiver().packFolder(m_root->filePath(QStringLiteral("missing")), archive, &error), -1);
    QVERIFY(!error.isEmpty());
}

// Creates a QCoreApplication and runs every slot. The moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestZip)
#include "TestZip.moc"
