/*
 * Tests the manual backup window, the DataBackup engine and the automatic backup run at close.
 * Each test gets a new fixture with 40 members of 5 visits each and a clock fixed at 2024-03-15
 * 09:30, so archives are named 240315_0930.zip. backUp clicks through the window and waits for the
 * worker; runAutoBackup answers the modal automatic-backup window through a WindowWatch. The tests
 * check what outside zip readers see, where archives land, same-minute collisions, cleanup of the
 * temporary table copy, interval rules and which old automatic archives are removed.
 */
#include "AliasConfig.h"
#include "AutoBackup.h"
#include "DataBackup.h"
#include "DataFolder.h"
#include "DateText.h"
#include "FileLock.h"
#include "LoginState.h"
#include "MaintenanceFixture.h"
#include "Schema.h"
#include "TFrmAutoBackup.h"
#include "TFrmBackup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {
// Only the top level of the folder, sorted by name, including hidden files.
QStringList dataFiles(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString sha(const QByteArray& data)
{
    // Lower-case hex, the same form as Python's hexdigest, so the two compare as strings.
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString label(QWidget* window, const char* name)
{
    auto* l = window->findChild<QLabel*>(QLatin1String(name));
    // A missing label yields "<no name>" instead of a null dereference, so the failed comparison
    // names the absent widget.
    return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QStringList listed(QWidget* window)
{
    QStringList out;
    auto* list = window->findChild<QListWidget*>(QStringLiteral("lstFiles"));
    // An absent list widget yields an empty list.
    for (int i = 0; list && i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void archiveIsReadByOtherReaders();
    void archiveGoesToTheBackupFolder_data();
    void archiveGoesToTheBackupFolder();
    void sameMinuteKeepsTheOlderArchive_data();
    void sameMinuteKeepsTheOlderArchive();
    void archiveThatCannotBeMadeStopsQuietly();
    void backupPacksTheOpenFolderWhateverTheAliasSays();
    void copyOfTheTablesGoesWhateverTheOutcome_data();
    void copyOfTheTablesGoesWhateverTheOutcome();

    void automaticBackupFollowsTheInterval_data();
    void automaticBackupFollowsTheInterval();
    void automaticBackupDateIsWrittenFirst();
    void automaticBackupsKeepTheNewest_data();
    void automaticBackupsKeepTheNewest();

private:
    // Clicks "백업" on a shown backup window; returns the window for reading.
    std::unique_ptr<TFrmBackup> backUp();
    // Runs the close-time check, answering the automatic backup window if it opens; returns its
    // status text, or nothing when no window opened.
    std::optional<QString> runAutoBackup();

    // Created in init and reset in cleanup, so XDG_DATA_HOME is restored before the next test
    // builds its own fixture.
    std::unique_ptr<MaintenanceFixture> m_fx;
};

void TestBackup::init()
{
    m_fx = std::make_unique<MaintenanceFixture>();
    QVERIFY2(m_fx->store.isReady(), qPrintable(m_fx->store.error()));
    // Gives 40 members, 200 visits and 20 passes before every test.
    QVERIFY(m_fx->addSampleData(40, 5));
}

void TestBackup::cleanup()
{
    m_fx.reset();
}

std::unique_ptr<TFrmBackup> TestBackup::backUp()
{
    auto window = std::make_unique<TFrmBackup>(&m_fx->dm());
    window->show();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnBackup")), Qt::LeftButton);
    // Warns rather than fails, so the caller's own checks report what went wrong.
    if (!finishRun(window.get())) qWarning("the backup did not end");
    return window;
}

std::optional<QString> TestBackup::runAutoBackup()
{
    std::optional<QString> status;
    // The watch must exist before run() is called, because run() blocks in the window's exec().
    // The watch polls every 10 ms and stops after about five seconds.
    WindowWatch<TFrmAutoBackup> watch([&status](TFrmAutoBackup* w) {
        // The backup starts once the window is up; "종료" closes it when done.
        const auto finish = [&status, w] {
            status = w->statusText();
            w->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        };
        // The backup may already have ended by the time the watch first sees the window. The
        // queued connection closes the window only after backupDone's emitter has returned.
        if (w->isDone())
            finish();
        else
            QObject::connect(w, &TFrmAutoBackup::backupDone, w, finish, Qt::QueuedConnection);
    });
    // Returns once the window is closed. If no window appeared, status stays empty.
    AutoBackup::run(nullptr, &m_fx->dm(), m_fx->login);
    return status;
}

void TestBackup::archiveIsReadByOtherReaders()
{
    // Dates of our own on every file (even seconds: the zip date has a two-second step).
    QMap<QString, QDateTime> dates;
    const QStringList files = dataFiles(m_fx->dataDir());
    // The nine data files; the dates set on them below depend on this order.
    QCOMPARE(files.size(), 9);
    for (int i = 0; i < files.size(); ++i) {
        // Each file gets a different date with even seconds. For example, i = 3 gives 2023-11-05
        // 08:13:06, and i = 8 gives 2023-11-10 08:18:16.
        const QDateTime date(QDate(2023, 11, 2 + i), QTime(8, 10 + i, 2 * i));
        QFile f(QDir(m_fx->dataDir()).filePath(files[i]));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(date, QFileDevice::FileModificationTime));
        dates.insert(files[i], date);
    }

    auto window = backUp();
    // The name comes from the fixed clock in yyMMdd_HHmm form.
    const QString archive = QDir(m_fx->backupDir()).filePath(QStringLiteral("240315_0930.zip"));
    QCOMPARE(m_fx->dialogs.messages(), QStringList{QStringLiteral("9 개의 파일을 압축하였습니다.")});
    QCOMPARE(label(window.get(), "dspPath"), QDir::toNativeSeparators(archive));
    QCOMPARE(listed(window.get()), files);
    QCOMPARE(window->statusText(), QString());
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("btnBackup"))->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(QFileInfo(archive).isFile());

    QString output;
    bool missing = false;
    const bool passed = testWithUnzip(archive, &output, &missing);
    // A missing unzip skips only this check, while a missing python3 skips the rest of the test.
    if (!missing) QVERIFY2(passed, qPrintable(output));

    QString error;
    const QJsonObject seen = readWithPython(archive, &error);
    if (error == QLatin1String("skip")) QSKIP("python3 is not installed");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(seen.value(QStringLiteral("bad")).isNull());
    QStringList names;
    for (const QJsonValue& v : seen.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject e = v.toObject();
        const QString name = e.value(QStringLiteral("name")).toString();
        names << name;
        QCOMPARE(e.value(QStringLiteral("method")).toInt(), 8); // Deflate
        // Each entry's contents must equal the file now in the data folder.
        QCOMPARE(e.value(QStringLiteral("sha")).toString(), sha(readFile(QDir(m_fx->dataDir()).filePath(name))));
        const QJsonArray d = e.value(QStringLiteral("date")).toArray();
        const QDateTime stored(QDate(d[0].toInt(), d[1].toInt(), d[2].toInt()),
                               QTime(d[3].toInt(), d[4].toInt(), d[5].toInt()));
        // An entry whose name is not one of the data files gets an invalid date and fails here.
        QCOMPARE(stored, dates.value(name));
    }
    // Sorted because the order of entries in the archive is not asserted.
    names.sort();
    QCOMPARE(names, files);
}

void TestBackup::archiveGoesToTheBackupFolder_data()
{
    QTest::addColumn<QString>("backupPath"); // "<program>" stands for the program folder
    QTest::addColumn<QString>("expectedFolder");
    QTest::newRow("setting empty") << QString() << QStringLiteral("<program>/Backup");
    // A setting of only spaces counts as empty.
    QTest::newRow("setting blank") << QStringLiteral("  ") << QStringLiteral("<program>/Backup");
    // Nested folders that do not exist yet must be created.
    QTest::newRow("missing parents made")
        << QStringLiteral("<program>/자료/2024/보관") << QStringLiteral("<program>/자료/2024/보관");
}

void TestBackup::archiveGoesToTheBackupFolder()
{
    QFETCH(QString, backupPath);
    QFETCH(QString, expectedFolder);
    // The program folder differs for each fixture, so the paths are completed only at run time.
    backupPath.replace(QStringLiteral("<program>"), m_fx->programDir());
    expectedFolder.replace(QStringLiteral("<program>"), m_fx->programDir());
    QVERIFY(m_fx->setSetup(QStringLiteral("BackupPath"), backupPath));

    backUp();
    QCOMPARE(m_fx->dialogs.lastMessage(), QStringLiteral("9 개의 파일을 압축하였습니다."));
    QVERIFY(QFileInfo(QDir(expectedFolder).filePath(QStringLiteral("240315_0930.zip"))).isFile());
}

void TestBackup::sameMinuteKeepsTheOlderArchive_data()
{
    QTest::addColumn<bool>("trash");
    QTest::newRow("to the trash") << true;
    QTest::newRow("no trash: kept beside") << false;
}

void TestBackup::sameMinuteKeepsTheOlderArchive()
{
    QFETCH(bool, trash);
    if (!trash) {
        // A data home below a plain file can hold no trash.
        QVERIFY(writeFile(m_fx->store.dir().filePath(QStringLiteral("plain")), "x"));
        // A data home below a plain file can never hold a trash folder, which forces the fallback
        // of keeping the old archive beside the new one.
        qputenv("XDG_DATA_HOME", m_fx->store.dir().filePath(QStringLiteral("plain/share")).toLocal8Bit());
    }
    const QString archive = QDir(m_fx->backupDir()).filePath(QStringLiteral("240315_0930.zip"));
    backUp();
    const QByteArray first = readFile(archive);
    QVERIFY(!first.isEmpty());

    // New rows make the second archive differ in bytes from the first.
    QVERIFY(m_fx->addSampleData(5, 1));
    // 09:30:40 is still the same minute, so the second backup wants the same name.
    m_fx->clock.advanceSeconds(40);
    backUp();
    // One message for each of the two backups.
    QCOMPARE(m_fx->dialogs.messages().size(), 2);
    QVERIFY(readFile(archive) != first);
    const QString kept = trash ? QDir(m_fx->trashFiles()).filePath(QStringLiteral("240315_0930.zip"))
                               : QDir(m_fx->backupDir()).filePath(QStringLiteral("240315_0930 (1).zip"));
    QCOMPARE(readFile(kept), first);
    // Nothing strays into the working folder.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("files/240315_0930.zip"))));
}

void TestBackup::backupPacksTheOpenFolderWhateverTheAliasSays()
{
    // The alias now names another folder (edited by hand, or by a second program folder's set-up):
    // the desk still has its own folder open, and that is what it must back up.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QFile alias(AliasConfig::configFilePath());
    QVERIFY(alias.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The alias points at an empty folder. The check below that it stays empty means any listed
    // file must come from the open data folder.
    alias.write(("[Entrylogix]\nDRIVER=PARADOX\nPATH=" + elsewhere.path() + "\n").toUtf8());
    alias.close();
    QVERIFY(QDir(elsewhere.path()).isEmpty());

    auto window = backUp();
    QCOMPARE(m_fx->dialogs.lastMessage(), QStringLiteral("9 개의 파일을 압축하였습니다."));
    QCOMPARE(listed(window.get()), dataFiles(m_fx->dataDir()));
}

void TestBackup::copyOfTheTablesGoesWhateverTheOutcome_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("leftover"); // a copy in the backup folder before the backup: "", "stopped", "in use"
    QTest::newRow("succeeded") << false << "";
    QTest::newRow("cancelled while packing") << true << "";
    QTest::newRow("copy left by a program that stopped") << false << "stopped";
    QTest::newRow("copy of a backup still packing") << false << "in use";
}

void TestBackup::copyOfTheTablesGoesWhateverTheOutcome()
{
    QFETCH(bool, cancelled);
    QFETCH(QString, leftover);
    const QString folder = m_fx->backupDir();
    QVERIFY(QDir().mkpath(folder));
    // Named for a minute earlier, with a random-looking suffix, as a copy left by an earlier
    // backup would be.
    const QString left = QDir(folder).filePath(QStringLiteral(".240315_0929.picture-Ab12Cd"));
    std::unique_ptr<FileLock> inUse;
    if (!leftover.isEmpty()) {
        QVERIFY(QDir().mkpath(left));
        QVERIFY(writeFile(QDir(left).filePath(QStringLiteral("InOut.DB")), "half a copy"));
        if (leftover == QLatin1String("in use")) {
            // An exclusive lock on ".in-use" makes the leftover look like the copy of a backup
            // that is still running.
            inUse = std::make_unique<FileLock>(QDir(left).filePath(QStringLiteral(".in-use")));
            QVERIFY(inUse->tryLock(FileLock::Mode::Exclusive));
        }
    }
    DataBackup backup;
    // What the backup folder holds while the files are packed: the copy they are packed from.
    QStringList whilePacking;
    // Only the first progress call records the folder listing, so it shows the state while packing
    // has just begun.
    backup.setProgressHandler([&](const ZipProgress&) {
        if (whilePacking.isEmpty())
            whilePacking = QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    });
    backup.setStopCheck([cancelled] { return cancelled; });
    QString archive, error;
    // The engine runs directly on the open data folder. It returns -1 when stopped and otherwise
    // the number of tables packed.
    const int count = backup.run(DataFolder::path(), QString(), DataBackup::Kind::Backup, &archive, &error);
    QCOMPARE(count, cancelled ? -1 : int(Schema::all().size()));
    QCOMPARE(QFileInfo::exists(archive), !cancelled);
    QStringList expectedWhilePacking = {QStringLiteral(".240315_0930.picture-")};
    const QStringList expectedAfter = leftover == QLatin1String("in use") ? QStringList{QFileInfo(left).fileName()}
                                                                          : QStringList();
    // While packing, the folder holds the new copy plus only a locked leftover. A leftover from a
    // stopped program is already gone by the first progress call.
    QCOMPARE(whilePacking.size(), expectedAfter.size() + 1);
    // Matched by prefix because the copy's suffix varies.
    QVERIFY2(!whilePacking.filter(expectedWhilePacking.first()).isEmpty(), qPrintable(whilePacking.join(u' ')));
    // Afterwards only the locked leftover remains. The backup's own copy is removed even when
    // cancelled.
    QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), expectedAfter);
}

void TestBackup::archiveThatCannotBeMadeStopsQuietly()
{
    const QString plain = m_fx->store.dir().filePath(QStringLiteral("plain"));
    QVERIFY(writeFile(plain, "x"));
    // A backup folder below a plain file cannot be created.
    QVERIFY(m_fx->setSetup(QStringLiteral("BackupPath"), plain + QStringLiteral("/Backup")));
    const FolderSnapshot before = snapshotFolder(m_fx->dataDir());

    auto window = backUp();
    QVERIFY(m_fx->dialogs.shown().isEmpty());
    // The path label is left at "..." and no dialog is shown. The button is enabled again and the
    // cursor restored.
    QCOMPARE(label(window.get(), "dspPath"), QStringLiteral("..."));
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("btnBackup"))->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    // The failed attempt leaves every byte of the data folder as it was.
    QCOMPARE(snapshotFolder(m_fx->dataDir()), before);
}

void TestBackup::automaticBackupFollowsTheInterval_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("backupDate");
    QTest::addColumn<bool>("due");
    // The clock stands at 2024-03-15.
    QTest::newRow("interval 0, backed up today") << true << 0 << "2024-03-15" << true;
    QTest::newRow("6 of 7 days") << true << 7 << "2024-03-09" << false;
    // 2024-03-08 is 7 days before 2024-03-15, so it reaches the interval; 2024-03-09 is only 6.
    QTest::newRow("7 of 7 days") << true << 7 << "2024-03-08" << true;
    // A stored date in the future counts by the same distance: 2024-03-22 is 7 days away and due,
    // while 2024-03-21 is not.
    QTest::newRow("7 days ahead") << true << 7 << "2024-03-22" << true;
    QTest::newRow("6 days ahead") << true << 7 << "2024-03-21" << false;
    // A date that is empty, impossible or too short is treated as today. It gives 0 days, which is
    // due only at interval 0.
    QTest::newRow("empty date counts as today") << true << 3 << "" << false;
    QTest::newRow("unreadable date counts as today") << true << 1 << "2024-02-30" << false;
    QTest::newRow("short date counts as today") << true << 1 << "24-03-01" << false;
    QTest::newRow("empty date, interval 0") << true << 0 << "" << true;
    // From 2024-02-29 to 2024-03-15 is 15 days, so the leap day is counted.
    QTest::newRow("15 days over a leap day") << true << 15 << "2024-02-29" << true;
    // Nobody logged in means no backup, even at interval 0.
    QTest::newRow("nobody logged in") << false << 0 << "2024-01-01" << false;
}

void TestBackup::automaticBackupFollowsTheInterval()
{
    QFETCH(bool, loggedIn);
    QFETCH(int, interval);
    QFETCH(QString, backupDate);
    QFETCH(bool, due);
    if (!loggedIn) m_fx->login.logOut();
    QVERIFY(m_fx->setSetup(QStringLiteral("BackupChk"), interval));
    QVERIFY(m_fx->setSetup(QStringLiteral("BackupDate"), backupDate));

    const std::optional<QString> status = runAutoBackup();
    const QString archive = QDir(m_fx->backupDir()).filePath(QStringLiteral("240315_0930.zip"));
    QCOMPARE(QFileInfo(archive).isFile(), due);
    QCOMPARE(status.has_value(), due);
    // The automatic window's status text starts with a space.
    if (due) QCOMPARE(*status, QStringLiteral(" 9 개의 파일을 압축하였습니다."));
    // The automatic backup reports only in its own window, never through a dialog.
    QVERIFY(m_fx->dialogs.shown().isEmpty());

    // Read back from the file, not the cursor.
    m_fx->dm().DbSetUp.refresh();
    QCOMPARE(m_fx->dm().DbSetUp.field(QStringLiteral("BackupDate")).asString(),
             due ? QStringLiteral("2024-03-15") : backupDate);
}

void TestBackup::automaticBackupDateIsWrittenFirst()
{
    // An archive that cannot be made is not tried again at the next close.
    const QString plain = m_fx->store.dir().filePath(QStringLiteral("plain"));
    QVERIFY(writeFile(plain, "x"));
    // Makes the archive impossible, as in archiveThatCannotBeMadeStopsQuietly.
    QVERIFY(m_fx->setSetup(QStringLiteral("BackupPath"), plain + QStringLiteral("/Backup")));
    QVERIFY(m_fx->setSetup(QStringLiteral("BackupChk"), 7));
    QVERIFY(m_fx->setSetup(QStringLiteral("BackupDate"), QStringLiteral("2024-03-01")));

    const std::optional<QString> status = runAutoBackup();
    QVERIFY(status.has_value());
    // The window still opens, but its status is blank because no archive was made.
    QVERIFY(status->trimmed().isEmpty());
    QVERIFY(m_fx->dialogs.shown().isEmpty());
    m_fx->dm().DbSetUp.refresh();
    // The date is stored as today even though the archive failed.
    QCOMPARE(m_fx->dm().DbSetUp.field(QStringLiteral("BackupDate")).asString(), QStringLiteral("2024-03-15"));

    m_fx->clock.advanceDays(1);
    // The next day, 2024-03-16, is 1 day after the stored date at interval 7, so no window opens.
    QVERIFY(!runAutoBackup().has_value());
}

void TestBackup::automaticBackupsKeepTheNewest_data()
{
    QTest::addColumn<QVariant>("keep");         // BackupKeep as stored; null for a row of an older version
    QTest::addColumn<QStringList>("automatic"); // the automatic backups left, oldest first
    const QStringList all{"240316_0930.zip", "240317_0930.zip", "240318_0930.zip", "240319_0930.zip"};
    // Day 0's automatic archive is replaced by a manual one, which leaves four automatic archives.
    // Keeping 3 drops the oldest, 240316.
    QTest::newRow("keep 3") << QVariant(3) << all.mid(1);
    QTest::newRow("keep 1") << QVariant(1) << all.mid(3);
    QTest::newRow("0 keeps all") << QVariant(0) << all;
    // A null value falls back to keeping 30, which is more than four, so nothing is removed.
    QTest::newRow("no value keeps 30") << QVariant() << all;
}

// Five closes on five days with a backup at every close. Only archives that the automatic backup
// wrote are removed: a manual backup (even one that replaced an automatic one of the same
// minute), the safety copy of a restore, a copy kept aside, an archive of another program, a link
// and a hand-written line of the list all stay.
void TestBackup::automaticBackupsKeepTheNewest()
{
    QFETCH(QVariant, keep);
    QFETCH(QStringList, automatic);
    // Interval 0 makes every close back up.
    QVERIFY(m_fx->setSetup(QStringLiteral("BackupChk"), 0));
    QVERIFY(m_fx->setSetup(QStringLiteral("BackupKeep"), keep));
    m_fx->dm().DbSetUp.refresh();
    // Confirms the stored value, null included, survives the write and a reread.
    QCOMPARE(m_fx->dm().DbSetUp.field(QStringLiteral("BackupKeep")).value(), keep);
    const QDir backups(m_fx->backupDir());
    QVERIFY(backups.mkpath(QStringLiteral(".")));
    // "240315_0930 (1).zip" also takes the collision name, so day 0's replaced automatic archive
    // must go to the trash.
    const QStringList foreign{"Auto_240101_0900.zip", "231231_2359.zip", "240315_0930 (1).zip", "readme.txt"};
    for (const QString& name : foreign)
        QVERIFY(writeFile(backups.filePath(name), "not ours"));
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("240101_0000.zip"));
    QVERIFY(writeFile(target, "somebody's archive"));
    // A link named like an automatic archive, pointing at a file outside the backup folder.
    QVERIFY(QFile::link(target, backups.filePath(QStringLiteral("240101_0000.zip"))));
    // The hand-written list names that link and a path that climbs out of the backup folder. The
    // next line puts a real file where that path leads.
    QVERIFY(writeFile(backups.filePath(QStringLiteral("AutoBackup.lst")), "240101_0000.zip\n../escape.zip\n"));
    QVERIFY(writeFile(m_fx->store.dir().filePath(QStringLiteral("escape.zip")), "outside"));

    for (int day = 0; day < 5; ++day) {
        QVERIFY(runAutoBackup().has_value());
        // The first day's automatic archive is replaced by a manual one of the same minute.
        if (day == 0) QVERIFY(backUp());
        m_fx->clock.advanceDays(1);
    }

    QStringList expected = automatic;
    expected << foreign << "240101_0000.zip"
             << "240315_0930.zip"
             << "AutoBackup.lst";
    expected.sort();
    QCOMPARE(backups.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name), expected);
    // The link itself is kept, and neither its target nor the file outside the folder is touched.
    QVERIFY(QFileInfo(backups.filePath(QStringLiteral("240101_0000.zip"))).isSymLink());
    QVERIFY(QFileInfo::exists(target));
    QVERIFY(QFileInfo::exists(m_fx->store.dir().filePath(QStringLiteral("escape.zip"))));
    for (const QString& name : foreign)
        QCOMPARE(readFile(backups.filePath(name)), QByteArray("not ours"));
    // Only the manual backup produced a dialog message; the five automatic ones produced none.
    QCOMPARE(m_fx->dialogs.messages(), QStringList{QStringLiteral("9 개의 파일을 압축하였습니다.")});
}

// QTEST_MAIN creates the application object and runs every private slot of TestBackup.
QTEST_MAIN(TestBackup)
#include "TestBackup.moc"
