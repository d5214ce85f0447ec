/*
 * Drives the table rebuild through its window, and through the TableRebuild worker directly,
 * against SQLite table files. A full run must shrink files after deletions while keeping every
 * row, every index and passing SQLite's integrity check. The first file that cannot be read or is
 * damaged ends the run with a single message naming it, and that file is left untouched. The work
 * list takes only top-level files with a db extension of any case, and an empty folder makes the
 * worker close nothing. The window is run by clicking btnRebuild and waiting on finishRun, and its
 * messages are read from the fixture's dialogs.
 */
#include "MaintenanceFixture.h"
#include "Schema.h"
#include "TFrmDataRebuild.h"
#include "TableFile.h"
#include "TableRebuild.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// The window's label shows this text until a run completes. It is still expected after a run that
// failed.
const QString kIntro = QStringLiteral("데이터를 검사하고  최적화 합니다");
// The label text expected after a run that completed.
const QString kDone = QStringLiteral("자료 정리가 완료 되었습니다.");

// "ok", or the first complaint of SQLite's own check of every row and index of the file.
QString integrity(const QString& path)
{
    QString result;
    {
        // The named connection lives in an inner scope, so the connection and the query are
        // destroyed before removeDatabase is called. Otherwise Qt warns that the connection is
        // still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("integrity"));
        db.setDatabaseName(path);
        if (!db.open()) return QStringLiteral("cannot open");
        QSqlQuery q(db);
        // integrity_check returns "ok" as its first row when the file is sound. Otherwise the
        // first row holds the first complaint.
        result = q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString()
                                                                              : QStringLiteral("check failed");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("integrity"));
    return result;
}

QMap<QString, QStringList> indexes(const QString& dataDir)
{
    QMap<QString, QStringList> out;
    for (const TableDef* def : Schema::all()) {
        QString error;
        // The error text is not looked at, so a file that cannot be read is recorded with whatever
        // indexNames returns for it.
        out.insert(def->name, TableFile::indexNames(QDir(dataDir).filePath(def->fileName), *def, &error));
    }
    return out;
}
} // namespace

class TestRebuild : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rebuildShrinksAndKeepsEveryRowAndIndex();
    void firstFailureEndsTheRunAndReopens();
    void damagedTableIsNamedAndLeftAsItIs();
    void workListTakesTableFilesOfAnyCase();
    void folderWithoutTablesClosesNothing();

private:
    std::unique_ptr<TFrmDataRebuild> rebuild();

    std::unique_ptr<MaintenanceFixture> m_fx;
};

void TestRebuild::init()
{
    m_fx = std::make_unique<MaintenanceFixture>();
    QVERIFY2(m_fx->store.isReady(), qPrintable(m_fx->store.error()));
}

void TestRebuild::cleanup()
{
    m_fx.reset();
}

std::unique_ptr<TFrmDataRebuild> TestRebuild::rebuild()
{
    // The window works on the fixture's data module.
    auto window = std::make_unique<TFrmDataRebuild>(&m_fx->dm());
    window->show();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnRebuild")), Qt::LeftButton);
    // An unfinished run only warns, so that the test's own checks report what went wrong.
    if (!finishRun(window.get())) qWarning("the rebuild did not end");
    return window;
}

void TestRebuild::rebuildShrinksAndKeepsEveryRowAndIndex()
{
    QVERIFY(m_fx->addSampleData(2000, 12));
    Database& db = m_fx->dm().database;
    // Deleting every row with an even Num in both tables leaves free space, which the rebuild must
    // give back. That is what the size checks below measure.
    QVERIFY(db.exec(QStringLiteral("DELETE FROM Gomast WHERE Num % 2 = 0")));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM InOut WHERE Num % 2 = 0")));
    const TableDump rows = dumpTables(db);
    const auto indexNames = indexes(m_fx->dataDir());
    const qint64 gomastBefore = QFileInfo(m_fx->store.dataFile(QStringLiteral("Gomast.DB"))).size();
    const qint64 visitsBefore = QFileInfo(m_fx->store.dataFile(QStringLiteral("InOut.DB"))).size();

    auto window = rebuild();
    QVERIFY2(m_fx->dialogs.messages().isEmpty(), qPrintable(m_fx->dialogs.lastMessage()));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblMessage"))->text(), kDone);
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QCOMPARE(bar->maximum(), 8);
    QCOMPARE(bar->value(), 8);
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("btnRebuild"))->isEnabled());
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("btnClose"))->isEnabled());
    QVERIFY(!QApplication::overrideCursor());

    QVERIFY(QFileInfo(m_fx->store.dataFile(QStringLiteral("Gomast.DB"))).size() < gomastBefore);
    // The visit file must lose more than a third of its size.
    QVERIFY(QFileInfo(m_fx->store.dataFile(QStringLiteral("InOut.DB"))).size() < visitsBefore * 2 / 3);
    for (const TableDef* def : Schema::all())
        QCOMPARE(integrity(m_fx->store.dataFile(def->fileName)), QStringLiteral("ok"));
    // Every table keeps the same index names after the rebuild.
    QCOMPARE(indexes(m_fx->dataDir()), indexNames);
    QCOMPARE(dumpTables(db), rows);

    // The data module works again, visits following their member.
    TDm& dm = m_fx->dm();
    QVERIFY(dm.DbGomast.isActive() && dm.DbVisit.isActive() && dm.DbSetUp.isActive());
    // Of the 2000 members added, the 1000 with an odd Num are left.
    QCOMPARE(dm.DbGomast.recordCount(), 1000);
    // "00003" is one of the members that was kept.
    QVERIFY(dm.DbGomast.locate(QStringLiteral("Gono"), QStringLiteral("00003"), false));
    QCOMPARE(dm.DbVisit.recordCount(), 6);
}

void TestRebuild::firstFailureEndsTheRunAndReopens()
{
    QVERIFY(m_fx->addSampleData(10, 2));
    QVERIFY(writeFile(m_fx->store.dataFile(QStringLiteral("Old.db")), "not a table file at all"));

    auto window = rebuild();
    // The engine refuses the file before any check runs; the message still says which file it is.
    QCOMPARE(m_fx->dialogs.messages().size(), 1);
    const QString message = m_fx->dialogs.lastMessage();
    QVERIFY2(message.startsWith(QStringLiteral("Old.db 파일이 손상되었습니다.")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("file is not a database")), qPrintable(message));
    // The label stays on its first text, because the run never completed.
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblMessage"))->text(), kIntro);
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("btnRebuild"))->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(m_fx->dm().DbGomast.isActive());
    QCOMPARE(m_fx->dm().DbGomast.recordCount(), 10);
    QCOMPARE(readFile(m_fx->store.dataFile(QStringLiteral("Old.db"))), QByteArray("not a table file at all"));
}

// One page in the middle of the visit table overwritten: the rebuild must not pack the damage
// into a file that then passes for sound, and must say which file it is and what to do.
void TestRebuild::damagedTableIsNamedAndLeftAsItIs()
{
    QVERIFY(m_fx->addSampleData(300, 10));
    const QString visits = m_fx->store.dataFile(QStringLiteral("InOut.DB"));
    // Everything is closed so the file can be rewritten on disk.
    m_fx->dm().closeAll();
    m_fx->dm().closeDatabase();
    QByteArray bytes = readFile(visits);
    // The file is treated as made of 4096-byte pages. At least eight are needed, so the middle
    // page lies well inside the table.
    constexpr int kPage = 4096;
    const qsizetype pages = bytes.size() / kPage;
    QVERIFY2(pages >= 8, qPrintable(QString::number(pages)));
    // Overwrites exactly one whole page in the middle of the file.
    for (qsizetype i = (pages / 2) * kPage; i < (pages / 2 + 1) * kPage; ++i)
        bytes[i] = char(0x5a ^ (i & 0xff));
    QVERIFY(writeFile(visits, bytes));
    // SQLite itself must find the damage before the rebuild is run.
    QVERIFY(integrity(visits) != QStringLiteral("ok"));
    QString error;
    // The data module is reopened, so the rebuild starts from its usual open state.
    QVERIFY2(m_fx->dm().openDatabase(&error) && m_fx->dm().openAll(&error), qPrintable(error));

    auto window = rebuild();
    QCOMPARE(m_fx->dialogs.messages().size(), 1);
    const QString message = m_fx->dialogs.lastMessage();
    QVERIFY2(message.startsWith(QStringLiteral("InOut.DB 파일이 손상되었습니다.")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("백업에서 자료를 복구하세요")), qPrintable(message));
    // The damaged file is left exactly as it was.
    QCOMPARE(readFile(visits), bytes);
    QVERIFY(m_fx->dm().DbGomast.isActive());
}

void TestRebuild::workListTakesTableFilesOfAnyCase()
{
    QTemporaryDir dir;
    // The names mix db extensions of different cases, a hidden file, other extensions, and names
    // that only contain "db". Only the top-level files ending in a db extension of any case are
    // expected back.
    for (const char* name : {"Gomast.DB", "Zipcode.db", "Mixed.Db", ".Hidden.db", "Gomast.PX", "InOut.XG0", "InOut.YG0",
                             "notes.db.txt", "db"})
        QVERIFY(writeFile(QDir(dir.path()).filePath(QLatin1String(name)), "x"));
    // A folder named like a table file, with a table file inside it. Neither may be listed.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Sub.db")));
    QVERIFY(writeFile(QDir(dir.path()).filePath(QStringLiteral("Sub.db/Inner.DB")), "x"));

    QStringList names;
    for (const QString& path : TableRebuild::workList(dir.path())) {
        // Every path returned lies directly in the folder, not in a subfolder.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        names << QFileInfo(path).fileName();
    }
    // Sorted first, so the order workList returns its files in does not matter.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral(".Hidden.db"), QStringLiteral("Gomast.DB"), QStringLiteral("Mixed.Db"),
                                 QStringLiteral("Zipcode.db")}));
}

void TestRebuild::folderWithoutTablesClosesNothing()
{
    QTemporaryDir empty;
    QSignalSpy closed(&m_fx->dm().DbGomast, &DataSet::afterClose);
    int calls = 0;
    TableRebuild run(&m_fx->dm());
    run.setProgressHandler([&calls](int, int) { ++calls; });
    QString error;
    // A folder with no table files is still a successful run.
    QVERIFY(run.run(empty.path(), &error));
    // No table was closed, and no progress was reported.
    QCOMPARE(closed.count(), 0);
    QCOMPARE(calls, 0);
    QVERIFY(m_fx->dm().DbGomast.isActive());
}

QTEST_MAIN(TestRebuild)
#include "TestRebuild.moc"
