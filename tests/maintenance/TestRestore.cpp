/*
 * Exercises the restore window and the restore code against a fixture's data folder and checks
 * what each run leaves behind. init gives every test a fresh MaintenanceFixture with sample data;
 * most tests then back up, change the data, move the fixture clock and click the restore button
 * with the dialog answers queued beforehand. Results are judged by the questions and messages the
 * fixture's dialogs recorded, dumps of every table, snapshots of the data and program folders, and
 * whether a safety copy file appeared. writeZip and middleOfBiggestEntry supply hand-made and
 * damaged archives for the refusal cases.
 */
#include "DataBackup.h"
#include "DataRestore.h"
#include "DeskLocks.h"
#include "LoginState.h"
#include "MaintenanceFixture.h"
#include "TFrmRestore.h"
#include "ZipArchiver.h"
#include "ZipExtractor.h"

#include <QDir>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <zip.h>

namespace {
// Message expected after a successful restore; the tests compare it whole, so its count must stay
// 9, the number of files a full backup holds.
const QString kDone = QStringLiteral("압축 풀기 완료 : 9");
// The confirmation question the window asks before anything is touched; tests compare the list of
// questions against it exactly.
const QString kQuestion = QStringLiteral("기존의 사용중인 모든 자료가 삭제됩니다.\r\r복구 하시겠습니까?.");
// Prefix of every refusal message; refusals are checked with startsWith because the rest names the
// damaged entry or the reason.
const QString kBadArchive = QStringLiteral("압축 파일에 문제가 있어 복구하지 않았습니다.");

// One entry for writeZip: its name inside the archive, its bytes, and whether it is stored as a
// Unix symbolic link.
struct ZipEntry
{
    // Stored as UTF-8 with the UTF-8 flag set, so names such as a case twin of a table come
    // through unchanged.
    QString name;
    // For a symlink entry these bytes are the link target rather than file content.
    QByteArray content;
    // When true the entry's Unix mode becomes S_IFLNK | 0777, otherwise S_IFREG | 0644.
    bool symlink = false;
};

// Writes exactly the entries given, which our own archiver never would.
bool writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    // libzip's error code from zip_open; it is not reported further, only the false result.
    int code = 0;
    // ZIP_TRUNCATE empties an existing file of the same name, so a test can rewrite hostile.zip or
    // clean.zip.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // Opening failed; nothing was created to clean up.
    if (!za) return false;
    // Entries are added in the given order, so the hostile entry passed last is also last in the
    // archive.
    for (const ZipEntry& e : entries) {
        // The buffer is not copied (freep is 0), so each entry's QByteArray must live until
        // zip_close writes the archive; the caller's list keeps them alive.
        zip_source_t* src = zip_source_buffer(za, e.content.constData(), zip_uint64_t(e.content.size()), 0);
        // zip_file_add takes over src only when it succeeds; -1 stands in for a missing source so
        // both failures take the same path.
        const zip_int64_t at = src ? zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        // On a failed add the source still belongs to us and must be freed, and the half-built
        // archive is dropped with zip_discard so no partial file is written.
        if (at < 0) {
            if (src) zip_source_free(src);
            zip_discard(za);
            return false;
        }
        // Unix file type and permission bits as in sys/stat.h; the extractor can only tell a link
        // from a file through these bits.
        const mode_t mode = e.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        // Zip keeps the Unix mode in the high 16 bits of the external attributes, so the mode is
        // shifted left by 16: 0120777 becomes 0xA1FF0000.
        zip_file_set_external_attributes(za, zip_uint64_t(at), 0, ZIP_OPSYS_UNIX, zip_uint32_t(mode) << 16);
    }
    // Data is only compressed and written at close, so a failure there also means the archive is
    // unusable.
    return zip_close(za) == 0;
}

// The widest stretch between two zip headers: the inside of the biggest entry's data.
qsizetype middleOfBiggestEntry(const QByteArray& zip)
{
    // Offsets of local file headers (PK 3 4) and central directory headers (PK 1 2); other PK
    // pairs, which can occur inside compressed data, are ignored.
    QList<qsizetype> marks;
    // Searching from at + 1 finds overlapping and adjacent signatures without skipping any.
    for (qsizetype at = zip.indexOf("PK"); at >= 0; at = zip.indexOf("PK", at + 1)) {
        const QByteArray sig = zip.mid(at, 4);
        // mid returns fewer than four bytes near the end, which then never matches.
        if (sig == QByteArray("PK\x03\x04", 4) || sig == QByteArray("PK\x01\x02", 4)) marks << at;
    }
    // With fewer than two marks the loop never runs and -1 comes back, which the corrupt case
    // rejects with at > 0.
    qsizetype best = 0;
    qsizetype middle = -1;
    // For marks at 0, 120 and 5120 the widest gap is 5000 bytes, from 120 to 5120, so the result
    // is 120 + 2500 = 2620: well inside compressed data and away from any header.
    for (int i = 0; i + 1 < marks.size(); ++i) {
        if (marks[i + 1] - marks[i] > best) {
            best = marks[i + 1] - marks[i];
            middle = marks[i] + best / 2;
        }
    }
    return middle;
}
} // namespace

// Each private slot is one Qt Test case; the _data slots feed rows to the slot of the same name,
// which runs once per row with a fresh fixture.
class TestRestore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void restorePutsEveryTableBack();
    void badArchiveChangesNothing_data();
    void badArchiveChangesNothing();
    void declinedRestoreDoesNothing_data();
    void declinedRestoreDoesNothing();
    void hostileArchiveIsRefusedByName_data();
    void hostileArchiveIsRefusedByName();
    void undoingARestoreInTheSameMinute();
    void archiveWithNoTableLeavesTheProgramGoing();
    void restoreEndsTheMarkOfADamagedFile();
    void anotherDeskIsCountedAndMustCloseItsTables_data();
    void anotherDeskIsCountedAndMustCloseItsTables();

private:
    // Makes a full backup of the fixture's data folder now and returns the archive path.
    QString backUpNow();
    // Answers Yes and the archive, clicks "복구" on a shown window. The highest value the "전체"
    // gauge showed during the run goes to gaugePeak.
    std::unique_ptr<TFrmRestore> restore(const QString& archive, int* gaugePeak = nullptr);
    // The current data: more members, fewer visits, other settings.
    void changeData();
    // Fails the current test unless the main tables are open and readable after a run.
    void verifyTablesOpen();

    // Recreated before each test and destroyed after it, so no data, clock or queued dialog answer
    // carries over between tests or data rows.
    std::unique_ptr<MaintenanceFixture> m_fx;
};

void TestRestore::init()
{
    // The fixture holds the data store, the data module, the login, the dialog stubs and the clock
    // the restore code reads.
    m_fx = std::make_unique<MaintenanceFixture>();
    // Without a ready store no later step means anything, so the test stops here with the store's
    // own error.
    QVERIFY2(m_fx->store.isReady(), qPrintable(m_fx->store.error()));
    // Sample data makes every table file non-empty, which the hostile-archive test relies on.
    QVERIFY(m_fx->addSampleData(60, 8));
}

void TestRestore::cleanup()
{
    // Destroying the fixture here rather than at the next init releases the data folder before Qt
    // Test runs the next row.
    m_fx.reset();
}

QString TestRestore::backUpNow()
{
    QString archive;
    QString error;
    // An empty second argument lets DataBackup choose its own archive folder.
    const int count = DataBackup().run(m_fx->dataDir(), QString(), DataBackup::Kind::Backup, &archive, &error);
    // A full backup counts 9 files; any other count turns the result into text starting "failed:
    // ", which is no file, so the caller's isFile check fails and prints the error.
    return count == 9 ? archive : QStringLiteral("failed: ") + error;
}

std::unique_ptr<TFrmRestore> TestRestore::restore(const QString& archive, int* gaugePeak)
{
    // Answers are queued before the window exists because the run asks for them while the click is
    // being handled.
    m_fx->dialogs.answerQuestion(true);
    m_fx->dialogs.answerFileName(archive);
    // The window works on the fixture's data module and login, so what it reopens and whether it
    // logs out can be checked through the fixture afterwards.
    auto window = std::make_unique<TFrmRestore>(&m_fx->dm(), m_fx->login);
    window->show();
    // Peak starts at 0 so a run whose gauge never moves reports 0.
    if (gaugePeak) {
        *gaugePeak = 0;
        // Connected before the click, so every value the total gauge takes during the run is seen,
        // not only the final one the tests also read.
        QObject::connect(window->findChild<QProgressBar*>(QStringLiteral("gaugeTotal")), &QProgressBar::valueChanged,
                         [gaugePeak](int value) { *gaugePeak = qMax(*gaugePeak, value); });
    }
    // The click starts the run; finishRun then waits for it to end.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnRestore")), Qt::LeftButton);
    // A hung run only warns here; the caller's own checks then fail with the detail of what went
    // wrong.
    if (!finishRun(window.get())) qWarning("the restore did not end");
    // The window is returned still alive so its buttons, list and gauges can be inspected after
    // the run.
    return window;
}

void TestRestore::changeData()
{
    // Adds 15 members with 2 visits each, so the tables differ from the backup in row counts as
    // well as content.
    QVERIFY(m_fx->addSampleData(15, 2));
    // Every third visit number is deleted, so the restored table must bring rows back, not only
    // remove extra ones.
    QVERIFY(m_fx->dm().database.exec(QStringLiteral("DELETE FROM InOut WHERE Num % 3 = 0")));
    // Settings rows change too, so a restore that skipped the Setup table would be caught.
    QVERIFY(m_fx->setSetup(QStringLiteral("BackupChk"), 9));
    // The archived reader value differs from this one; restorePutsEveryTableBack checks for the
    // archived value.
    QVERIFY(m_fx->setSetup(QStringLiteral("Reader"), QStringLiteral("JST1320")));
}

void TestRestore::verifyTablesOpen()
{
    TDm& dm = m_fx->dm();
    // Each table object must be active again after the run; the failing table is named by its
    // object name.
    for (Table* t : {&dm.DbGomast, &dm.DbVisit, &dm.DbSetUp, &dm.DbDamdang, &dm.DbUser})
        QVERIFY2(t->isActive(), qPrintable(t->objectName()));
    // Moving to the first member and reading a non-empty Gono shows the reopened table really
    // reads rows, not only that it is open.
    QVERIFY(dm.DbGomast.first());
    QVERIFY(!dm.DbGomast.field(QStringLiteral("Gono")).asString().isEmpty());
}

void TestRestore::restorePutsEveryTableBack()
{
    // Rows as they were when the archive is made; the restore must bring exactly these back.
    const TableDump saved = dumpTables(m_fx->dm().database);
    const QString archive = backUpNow();
    // backUpNow's error text is no file, so a failed backup stops the test here with its message.
    QVERIFY2(QFileInfo(archive).isFile(), qPrintable(archive));

    changeData();
    const TableDump changed = dumpTables(m_fx->dm().database);
    // Proves changeData did change something, otherwise comparing with saved later would prove
    // nothing.
    QVERIFY(changed != saved);
    // The file-level state the safety copy must capture, taken after the change and before the
    // restore.
    const FolderSnapshot changedFiles = snapshotFolder(m_fx->dataDir());

    // Moving the clock on gives the safety copy the name looked for below.
    m_fx->clock.advanceSeconds(60);
    auto window = restore(archive);
    // Exactly one question and one completion message: no extra warning or error dialog along the
    // way.
    QCOMPARE(m_fx->dialogs.questions(), QStringList{kQuestion});
    QCOMPARE(m_fx->dialogs.messages(), QStringList{kDone});
    // A sound restore keeps the program running, with the user still logged in.
    QVERIFY(!window->mustEndProgram());
    QVERIFY(m_fx->login.isLoggedIn());
    // The close button is enabled again and the busy cursor is gone, so the window is usable once
    // the run ends.
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("btnClose"))->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    // The file list shows one line per unpacked file, the same 9 the backup counted.
    QCOMPARE(window->findChild<QListWidget*>(QStringLiteral("lstFiles"))->count(), 9);

    verifyTablesOpen();
    // Every row of every table equals the dump taken before changeData.
    QCOMPARE(dumpTables(m_fx->dm().database), saved);
    QCOMPARE(m_fx->dm().DbSetUp.field(QStringLiteral("Reader")).asString(), QStringLiteral("KBTYPE"));

    // The safety copy holds the data as it was just before.
    const QString safety = QDir(m_fx->backupDir()).filePath(QStringLiteral("Auto_240315_0931.zip"));
    QTemporaryDir out;
    QString error;
    // The safety copy must be a complete archive of 9 files on its own.
    QCOMPARE(ZipExtractor().unpack(safety, out.path(), &error), 9);
    // Its files equal the data folder after changeData, so it can undo the restore.
    QCOMPARE(snapshotFolder(out.path()), changedFiles);
}

// A file found damaged takes no writes until a restore puts a sound one in its place.
void TestRestore::restoreEndsTheMarkOfADamagedFile()
{
    // The backup is made before the damage mark, so the archived Gomast.DB is sound.
    const QString archive = backUpNow();
    Database& db = m_fx->dm().database;
    // The mark blocks writes to that file in this connection only; the file itself is not altered.
    db.markDamaged(QStringLiteral("Gomast.DB"));
    const QString rename = QStringLiteral("UPDATE Gomast SET gName = '한가람' WHERE Gono = '00001'");
    QString error;
    // A write to the marked table must fail with a message that names the file and points to a
    // restore.
    QVERIFY(!db.exec(rename, {}, &error));
    QCOMPARE(error, QStringLiteral("고객 자료 파일(Gomast.DB)이 손상되었습니다. 백업에서 복구하세요."));
    // Moves the clock on so this run's safety copy gets a fresh name.
    m_fx->clock.advanceSeconds(60);
    restore(archive);
    QCOMPARE(m_fx->dialogs.messages(), QStringList{kDone});
    // After the restore no file is listed as damaged, and the same update that failed above now
    // succeeds.
    QCOMPARE(db.damagedFiles(), QStringList());
    QVERIFY2(db.exec(rename, {}, &error), qPrintable(error));
}

void TestRestore::anotherDeskIsCountedAndMustCloseItsTables_data()
{
    // In both rows the other desk stays attached; only the answer to the other-desks question
    // differs.
    QTest::addColumn<bool>("goOn");
    QTest::newRow("declined") << false;
    QTest::newRow("the other desk keeps its tables open") << true;
}

void TestRestore::anotherDeskIsCountedAndMustCloseItsTables()
{
    QFETCH(bool, goOn);
    // The archive is made before the other desk attaches, so the backup itself is not held up by
    // it.
    const QString archive = backUpNow();
    QVERIFY2(QFileInfo(archive).isFile(), qPrintable(archive));
    changeData();
    // A desk that does not follow (hung, or an old copy of the program).
    DeskLocks other(m_fx->dataDir());
    QVERIFY(other.attach());
    // Rows before the attempt; since the restore must not go ahead, they must still be there
    // afterwards.
    const TableDump tables = dumpTables(m_fx->dm().database);

    // Three answers in the order they are asked: Yes to the warning, the archive name, then goOn
    // to the question about the desk still holding the data.
    m_fx->dialogs.answerQuestion(true);
    m_fx->dialogs.answerFileName(archive);
    m_fx->dialogs.answerQuestion(goOn);
    TFrmRestore window(&m_fx->dm(), m_fx->login);
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnRestore")), Qt::LeftButton);
    // The run must end on its own in both rows, rather than wait for the other desk forever.
    QVERIFY(finishRun(&window));
    // The second question carries the count of other desks, here 1, as DeskLocks builds it.
    QCOMPARE(m_fx->dialogs.questions(),
             (QStringList{kQuestion, DeskLocks::otherDesksQuestion(1, QStringLiteral("복구하는"))}));
    // Going on is attempted, but the desk never closes its tables, so the run stops with one
    // message naming one desk that did not close its data.
    if (goOn) {
        QCOMPARE(m_fx->dialogs.messages().size(), 1);
        QVERIFY2(m_fx->dialogs.lastMessage().contains(QStringLiteral("1곳이 자료를 닫지 않습니다")),
                 qPrintable(m_fx->dialogs.lastMessage()));
    } else {
        // Declining ends the run quietly, with no message at all.
        QVERIFY(m_fx->dialogs.messages().isEmpty());
    }
    // Nothing replaced, no safety copy taken, the tables still open, and nothing left holding.
    QCOMPARE(m_fx->dialogs.unexpected(), 0);
    verifyTablesOpen();
    QCOMPARE(dumpTables(m_fx->dm().database), tables);
    // No safety copy was written, since the data was never replaced.
    QVERIFY(!QFileInfo::exists(QDir(m_fx->backupDir()).filePath(QStringLiteral("Auto_240315_0930.zip"))));
    // The maintenance hold is released whichever way the run ended.
    QVERIFY(!m_fx->dm().database.desks()->holdsMaintenance());
    QString error;
    // The other desk can write again, so nothing from the attempt is still locking it out.
    QVERIFY2(other.beginWrite(&error), qPrintable(error));
    other.endWrite();
}

void TestRestore::badArchiveChangesNothing_data()
{
    QTest::addColumn<QString>("damage");
    // Only a corrupted entry inside an otherwise sound archive gets past the first checks, and the
    // gauges have already moved when it is found.
    QTest::addColumn<bool>("whileUnpacking"); // found only while unpacking, still before the safety copy
    QTest::newRow("truncated") << "truncate" << false;
    QTest::newRow("corrupted entry") << "corrupt" << true;
    QTest::newRow("not a zip archive") << "text" << false;
    QTest::newRow("empty file") << "empty" << false;
}

void TestRestore::badArchiveChangesNothing()
{
    QFETCH(QString, damage);
    QFETCH(bool, whileUnpacking);
    // A real backup is the starting point, so each row differs from a sound archive only in its
    // damage.
    const QString good = backUpNow();
    QVERIFY2(QFileInfo(good).isFile(), qPrintable(good));
    changeData();

    QByteArray bytes = readFile(good);
    if (damage == QLatin1String("truncate")) {
        // Keeps the first two thirds, e.g. 30000 of 45000 bytes, which cuts off the central
        // directory at the end of the archive.
        bytes.truncate(bytes.size() * 2 / 3);
    } else if (damage == QLatin1String("corrupt")) {
        // Aims at the middle of the largest entry's data, so the headers stay readable and the
        // damage shows only when that entry is decompressed.
        const qsizetype at = middleOfBiggestEntry(bytes);
        // Without two headers to measure between, the corruption would land nowhere useful.
        QVERIFY(at > 0);
        // 64 bytes from that point are XORed with 0x5a, which changes every byte without
        // shortening the file.
        for (qsizetype i = at; i < at + 64; ++i)
            bytes[i] = char(bytes[i] ^ 0x5a);
    } else if (damage == QLatin1String("text")) {
        // Plain UTF-8 text, no zip structure at all.
        bytes = QStringLiteral("고객 명단\n00001,김민준\n").toUtf8();
    } else {
        // The empty case leaves a zero-byte file.
        bytes.clear();
    }
    // The damaged copy lives in the store's folder, outside the data folder compared below.
    const QString bad = m_fx->store.dir().filePath(QStringLiteral("bad.zip"));
    QVERIFY(writeFile(bad, bytes));

    const TableDump tables = dumpTables(m_fx->dm().database);
    const FolderSnapshot data = snapshotFolder(m_fx->dataDir());
    // Not const: the Backup/ entry is taken out of it before comparing.
    FolderSnapshot program = snapshotFolder(m_fx->programDir());
    // Moving the clock gives the safety copy the name that must not appear below.
    m_fx->clock.advanceSeconds(60);
    int gaugePeak = 0;
    auto window = restore(bad, &gaugePeak);

    // Exactly one message, the refusal, and no completion message before it.
    QCOMPARE(m_fx->dialogs.messages().size(), 1);
    QVERIFY2(m_fx->dialogs.lastMessage().startsWith(kBadArchive), qPrintable(m_fx->dialogs.lastMessage()));
    // Damage found while unpacking comes after the gauges have moved; either way none stays part-way.
    if (whileUnpacking) QVERIFY(gaugePeak > 0);
    // Both gauges are back at 0 after a refusal, whatever point the run reached.
    QCOMPARE(window->findChild<QProgressBar*>(QStringLiteral("gaugeTotal"))->value(), 0);
    QCOMPARE(window->findChild<QProgressBar*>(QStringLiteral("gaugeFile"))->value(), 0);
    // A refused archive keeps the program running and the user logged in, with the busy cursor
    // gone.
    QVERIFY(!window->mustEndProgram());
    QVERIFY(m_fx->login.isLoggedIn());
    QVERIFY(!QApplication::overrideCursor());
    verifyTablesOpen();
    QCOMPARE(dumpTables(m_fx->dm().database), tables);
    // Not one file of the data folder was replaced, added or removed.
    QCOMPARE(snapshotFolder(m_fx->dataDir()), data);
    // Nothing left over beside the data folder either, and no safety copy of data that stays.
    FolderSnapshot after = snapshotFolder(m_fx->programDir());
    // No safety copy was written for data that was never replaced.
    QVERIFY(!after.contains(QStringLiteral("Backup/Auto_240315_0931.zip")));
    // With the Backup/ entry taken out of both snapshots, the remaining names of the program
    // folder must match, so no work folder or stray file is left next to the data folder.
    program.remove(QStringLiteral("Backup/"));
    after.remove(QStringLiteral("Backup/"));
    // Only the names are compared, since other files may legitimately change in content.
    QCOMPARE(after.keys(), program.keys());
}

void TestRestore::declinedRestoreDoesNothing_data()
{
    QTest::addColumn<bool>("yes");
    // Answering No to the warning question.
    QTest::newRow("No to the question") << false;
    // Answering Yes but giving an empty file name, as when the file chooser is cancelled.
    QTest::newRow("no archive chosen") << true;
}

void TestRestore::declinedRestoreDoesNothing()
{
    QFETCH(bool, yes);
    m_fx->dialogs.answerQuestion(yes);
    // Queued in both rows; in the first the run ends before asking for it.
    m_fx->dialogs.answerFileName(QString());
    const FolderSnapshot program = snapshotFolder(m_fx->programDir());
    TFrmRestore window(&m_fx->dm(), m_fx->login);
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnRestore")), Qt::LeftButton);
    QVERIFY(finishRun(&window));
    // Neither path shows a message, and nothing in the program folder is created or changed.
    QCOMPARE(m_fx->dialogs.messages(), QStringList());
    QCOMPARE(snapshotFolder(m_fx->programDir()), program);
    verifyTablesOpen();
}

void TestRestore::hostileArchiveIsRefusedByName_data()
{
    QTest::addColumn<QString>("extraName");
    // The content is that many zero bytes; zeros compress so well that a large size stays small
    // inside the archive.
    QTest::addColumn<int>("extraSize"); // zero bytes, compressed down to almost nothing
    QTest::addColumn<bool>("symlink");
    // Text the refusal message must contain: the entry's name, or for the size case only the unit
    // of the reported size.
    QTest::addColumn<QString>("named"); // what the message must name
    // A journal file would be replayed into the table when it is next opened, so a restored
    // journal could alter the restored rows.
    QTest::newRow("hot journal") << "Gomast.DB-journal" << 4096 << false << "Gomast.DB-journal";
    QTest::newRow("super-journal") << "Gomast.DB-mj1A2B3C4D" << 64 << false << "Gomast.DB-mj1A2B3C4D";
    QTest::newRow("write-ahead log") << "InOut.DB-wal" << 4096 << false << "InOut.DB-wal";
    QTest::newRow("dot file") << ".profile" << 10 << false << ".profile";
    // Differs from Gomast.DB only in case, so on a file system that ignores case it would land on
    // the same file.
    QTest::newRow("case twin") << "GOMAST.DB" << 4096 << false << "GOMAST.DB";
    QTest::newRow("unknown file") << "readme.txt" << 10 << false << "readme.txt";
    // The table's name as a symbolic link whose target lies outside the data folder; refused as
    // not a plain file.
    QTest::newRow("symlink in place of a table")
        << "Zipcode.db" << 0 << true << "보통 파일이 아닌 것이 있습니다: Zipcode.db";
    // 80 MB of zeros in about 80 KB.
    QTest::newRow("zip bomb") << "Emoticon.DB" << (80 << 20) << false << "MB";
}

// A valid backup with one hostile entry: the whole archive is refused before the safety copy,
// naming the entry, and the data folder is left exactly as it was.
void TestRestore::hostileArchiveIsRefusedByName()
{
    QFETCH(QString, extraName);
    QFETCH(int, extraSize);
    QFETCH(bool, symlink);
    QFETCH(QString, named);

    QList<ZipEntry> entries;
    // Every table file the restore expects is taken from the live data folder, so the archive is a
    // valid backup apart from the extra entry.
    for (const QString& name : DataRestore::tableFileNames()) {
        // When the extra entry has a table's own name, the real file is left out so that name
        // appears only once.
        if (name == extraName) continue;
        entries.append({name, readFile(QDir(m_fx->dataDir()).filePath(name))});
        // An empty table file would make the archive bad for another reason, hiding what the row
        // means to test.
        QVERIFY2(!entries.last().content.isEmpty(), qPrintable(name));
    }
    // A symlink entry carries its target as content; any other extra entry carries extraSize zero
    // bytes.
    entries.append({extraName, symlink ? QByteArray("/etc/passwd") : QByteArray(extraSize, '\0'), symlink});
    const QString archive = m_fx->store.dir().filePath(QStringLiteral("hostile.zip"));
    QVERIFY(writeZip(archive, entries));
    // Without the hostile entry the same archive restores.
    QList<ZipEntry> tablesOnly = entries;
    // The hostile entry is the last one appended, so dropping it leaves the tables alone.
    tablesOnly.removeLast();
    const QString clean = m_fx->store.dir().filePath(QStringLiteral("clean.zip"));
    QVERIFY(writeZip(clean, tablesOnly));
    QString error;
    // The archive minus its extra entry passes the same check, so the refusal below is due to that
    // one entry only.
    QVERIFY2(DataRestore::checkArchive(clean, &error), qPrintable(error));

    changeData();
    const TableDump tables = dumpTables(m_fx->dm().database);
    const FolderSnapshot data = snapshotFolder(m_fx->dataDir());
    m_fx->clock.advanceSeconds(60);
    // The hostile archive goes through the full window run, not just the check.
    auto window = restore(archive);

    QCOMPARE(m_fx->dialogs.messages().size(), 1);
    const QString message = m_fx->dialogs.lastMessage();
    QVERIFY2(message.startsWith(kBadArchive), qPrintable(message));
    // The message must name the offending entry, or the size unit for the oversized one.
    QVERIFY2(message.contains(named), qPrintable(message));
    QVERIFY(!window->mustEndProgram());
    verifyTablesOpen();
    QCOMPARE(dumpTables(m_fx->dm().database), tables);
    QCOMPARE(snapshotFolder(m_fx->dataDir()), data);
    // Refusal comes before the safety copy, so no safety copy file exists for this clock time.
    QVERIFY(!QFileInfo::exists(QDir(m_fx->backupDir()).filePath(QStringLiteral("Auto_240315_0931.zip"))));
}

void TestRestore::undoingARestoreInTheSameMinute()
{
    // The state as archived, taken before changeData.
    const TableDump before = dumpTables(m_fx->dm().database);
    const QString archive = backUpNow();
    changeData();
    const TableDump changed = dumpTables(m_fx->dm().database);

    m_fx->clock.advanceSeconds(60);
    // The first restore brings back the archived rows and writes a safety copy of the changed
    // data.
    restore(archive);
    QCOMPARE(dumpTables(m_fx->dm().database), before);

    // The safety copy of this minute, chosen at once: the data of just before comes back.
    m_fx->clock.advanceSeconds(20);
    // Restoring that safety copy takes a new safety copy in the same minute; the restore must
    // still finish and bring back the data it was given.
    restore(QDir(m_fx->backupDir()).filePath(QStringLiteral("Auto_240315_0931.zip")));
    // Two runs, each ending with the completion message and nothing else.
    QCOMPARE(m_fx->dialogs.messages(), (QStringList{kDone, kDone}));
    QCOMPARE(dumpTables(m_fx->dm().database), changed);
}

// A well-formed archive whose customer table is no table at all used to replace the data and end
// the program; it is refused now, and the program goes on with its data.
void TestRestore::archiveWithNoTableLeavesTheProgramGoing()
{
    // A one-file folder whose only file has a table's name but holds plain text.
    QTemporaryDir source;
    QVERIFY(writeFile(QDir(source.path()).filePath(QStringLiteral("Gomast.DB")), "this is no table"));
    const QString archive = m_fx->store.dir().filePath(QStringLiteral("other.zip"));
    // The program's own archiver packs it, so the archive is well-formed and only its content is
    // wrong.
    QCOMPARE(ZipArchiver().packFolder(source.path(), archive), 1);
    const TableDump tables = dumpTables(m_fx->dm().database);

    m_fx->dialogs.answerQuestion(true);
    m_fx->dialogs.answerFileName(archive);
    // The watch runs this callback once the modal window shows, since execute does not return
    // until the window closes.
    WindowWatch<TFrmRestore> watch([](TFrmRestore* w) {
        // "닫기" works again once the run has ended.
        QObject::connect(
            w, &TFrmRestore::runEnded, w, [w] { w->findChild<QPushButton*>(QStringLiteral("btnClose"))->click(); },
            Qt::QueuedConnection);
        // Starts the run from inside the modal loop, as a user would.
        w->findChild<QPushButton*>(QStringLiteral("btnRestore"))->click();
    });
    // execute reports false, meaning nothing was restored and the program need not end.
    QVERIFY(!TFrmRestore::execute(nullptr, &m_fx->dm(), m_fx->login));
    // The window was really shown and driven.
    QVERIFY(watch.seen());
    QCOMPARE(m_fx->dialogs.messages().size(), 1);
    QVERIFY2(m_fx->dialogs.lastMessage().startsWith(kBadArchive), qPrintable(m_fx->dialogs.lastMessage()));
    // The refusal names the file that was not a table.
    QVERIFY2(m_fx->dialogs.lastMessage().contains(QStringLiteral("Gomast.DB")),
             qPrintable(m_fx->dialogs.lastMessage()));
    QVERIFY(m_fx->login.isLoggedIn());
    verifyTablesOpen();
    QCOMPARE(dumpTables(m_fx->dm().database), tables);
    // No safety copy was written, since the refusal came before one.
    QVERIFY(!QFileInfo::exists(QDir(m_fx->backupDir()).filePath(QStringLiteral("Auto_240315_0930.zip"))));
}

// Qt Test's entry point builds the application object the widgets need and runs every slot, with
// its data rows.
QTEST_MAIN(TestRestore)
#include "TestRestore.moc"
