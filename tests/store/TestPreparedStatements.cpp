// Statements kept prepared on a connection: run again with other values they read and write the
// rows of now, they hold no lock between runs, and whatever changes under them (a transaction
// rolled back, a table file swapped, a file found damaged, the connection closed) leaves no
// statement that reads the old rows or writes where it must not.
#include "DataFolder.h"
#include "Schema.h"
#include "StoreFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {
const char* const kVisitsOf = "SELECT Gono, GDate FROM InOut WHERE Gono = :gono ORDER BY GDate";
const char* const kAppendVisit =
    "INSERT INTO InOut (Gono, GWeek, GDate, INTime, OUTTime) VALUES (:gono, '', :date, '', '')";

QVariantList firstVisit(Database& db, const QString& gono, QString* error = nullptr)
{
    QVariantList row;
    if (!db.readRow(QLatin1String(kVisitsOf), {{QStringLiteral("gono"), gono}}, &row, error))
        return {QStringLiteral("failed")};
    return row;
}
} // namespace

class TestPreparedStatements : public QObject
{
    Q_OBJECT
private slots:
    void keptAndRunAgainWithOtherValues();
    void keptStatementHoldsNoLockBetweenRuns();
    void keptAcrossRolledBackTransaction();
    void keptStatementsAreBounded();
    void swappedTableFileReadAfresh();
    void damagedFileRefusesKeptWrite();
    void unreadableRowFailsTheRead();
};

void TestPreparedStatements::keptAndRunAgainWithOtherValues()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    Database& db = fx.dm().database;
    const int before = db.preparedStatements();
    QString error;
    for (const auto& [gono, date] :
         {std::pair{"000001", "2024-01-02"}, {"000002", "2024-01-01"}, {"000001", "2024-01-01"}})
        QVERIFY2(db.exec(QLatin1String(kAppendVisit), {{QStringLiteral("gono"), gono}, {QStringLiteral("date"), date}},
                         &error),
                 qPrintable(error));
    QCOMPARE(firstVisit(db, QStringLiteral("000001")), (QVariantList{"000001", "2024-01-01"}));
    QCOMPARE(firstVisit(db, QStringLiteral("000002")), (QVariantList{"000002", "2024-01-01"}));
    QCOMPARE(firstVisit(db, QStringLiteral("000003")), QVariantList());
    // Every row, in order, the same statement read whole.
    QList<QVariantList> rows;
    QVERIFY(db.readRows(QLatin1String(kVisitsOf), {{QStringLiteral("gono"), "000001"}}, &rows));
    QCOMPARE(rows, (QList<QVariantList>{{"000001", "2024-01-01"}, {"000001", "2024-01-02"}}));
    QVERIFY(db.readRows(QLatin1String(kVisitsOf), {{QStringLiteral("gono"), "000003"}}, &rows));
    QCOMPARE(rows, QList<QVariantList>());
    // The one insert and the one read, each prepared once.
    QCOMPARE(db.preparedStatements(), before + 2);

    // Closing drops them with the connection; the reopened one prepares its own.
    db.close();
    QCOMPARE(db.preparedStatements(), 0);
    QVERIFY2(db.open(DataFolder::path(), &error), qPrintable(error));
    QCOMPARE(firstVisit(db, QStringLiteral("000002")), (QVariantList{"000002", "2024-01-01"}));
}

void TestPreparedStatements::keptStatementHoldsNoLockBetweenRuns()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    Database& db = fx.dm().database;
    QString error;
    for (const char* date : {"2024-01-01", "2024-01-02", "2024-01-03"})
        QVERIFY(
            db.exec(QLatin1String(kAppendVisit), {{QStringLiteral("gono"), "000001"}, {QStringLiteral("date"), date}}));
    // Only the first of the three rows is read: the statement has more to give.
    QCOMPARE(firstVisit(db, QStringLiteral("000001")), (QVariantList{"000001", "2024-01-01"}));

    // Another desk's write commits at once, rather than waiting for a read that was never ended.
    Database other;
    QVERIFY2(other.open(DataFolder::path(), &error), qPrintable(error));
    QElapsedTimer waited;
    waited.start();
    QVERIFY2(other.begin(&error), qPrintable(error));
    QVERIFY(other.exec(QLatin1String(kAppendVisit),
                       {{QStringLiteral("gono"), "000009"}, {QStringLiteral("date"), "2024-02-01"}}, &error));
    QVERIFY2(other.commit(&error), qPrintable(error));
    QVERIFY2(waited.elapsed() < 2000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(firstVisit(db, QStringLiteral("000009")), (QVariantList{"000009", "2024-02-01"}));
}

void TestPreparedStatements::keptAcrossRolledBackTransaction()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    Database& db = fx.dm().database;
    QString error;
    // Prepared for the first time inside a transaction that is then undone.
    QVERIFY2(db.begin(&error), qPrintable(error));
    QVERIFY(db.exec(QLatin1String(kAppendVisit),
                    {{QStringLiteral("gono"), "000004"}, {QStringLiteral("date"), "2024-03-01"}}, &error));
    QCOMPARE(firstVisit(db, QStringLiteral("000004")), (QVariantList{"000004", "2024-03-01"}));
    db.rollback();
    QCOMPARE(firstVisit(db, QStringLiteral("000004")), QVariantList());
    QVERIFY2(db.exec(QLatin1String(kAppendVisit),
                     {{QStringLiteral("gono"), "000004"}, {QStringLiteral("date"), "2024-03-02"}}, &error),
             qPrintable(error));
    QCOMPARE(firstVisit(db, QStringLiteral("000004"), &error), (QVariantList{"000004", "2024-03-02"}));

    // A statement that fails keeps the next run sound.
    QVERIFY(!db.readRow(QStringLiteral("SELECT Gono FROM InOut WHERE Num = :num AND NoSuchColumn = 1"),
                        {{QStringLiteral("num"), 1}}, nullptr, &error));
    QCOMPARE(firstVisit(db, QStringLiteral("000004"), &error), (QVariantList{"000004", "2024-03-02"}));
}

void TestPreparedStatements::keptStatementsAreBounded()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    Database& db = fx.dm().database;
    QVERIFY(db.exec(QLatin1String(kAppendVisit),
                    {{QStringLiteral("gono"), "000001"}, {QStringLiteral("date"), "2024-01-01"}}));
    for (int i = 0; i < Database::PreparedLimit + 10; ++i) {
        QVariantList row;
        QString error;
        QVERIFY2(db.readRow(QStringLiteral("SELECT %1 + COUNT(*) FROM InOut WHERE Gono = :gono").arg(i),
                            {{QStringLiteral("gono"), "000001"}}, &row, &error),
                 qPrintable(error));
        QCOMPARE(row.value(0).toInt(), i + 1);
        QVERIFY(db.preparedStatements() <= Database::PreparedLimit);
    }
    QCOMPARE(db.preparedStatements(), Database::PreparedLimit);
    QCOMPARE(firstVisit(db, QStringLiteral("000001")), (QVariantList{"000001", "2024-01-01"}));
}

// A restore puts other table files in place; the one connection may also attach a file anew.
void TestPreparedStatements::swappedTableFileReadAfresh()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    Database& db = fx.dm().database;
    if (db.isServer()) QSKIP("table files only");
    QString error;
    QVERIFY(db.exec(QLatin1String(kAppendVisit),
                    {{QStringLiteral("gono"), "000001"}, {QStringLiteral("date"), "2024-01-01"}}));
    const QString path = fx.dataFile(Schema::byName(QStringLiteral("InOut"))->fileName);
    const QString saved = path + QStringLiteral(".saved");
    fx.dm().closeAll();
    QVERIFY(QFile::copy(path, saved));
    QVERIFY(db.exec(QLatin1String(kAppendVisit),
                    {{QStringLiteral("gono"), "000002"}, {QStringLiteral("date"), "2024-01-02"}}));
    QCOMPARE(firstVisit(db, QStringLiteral("000002")), (QVariantList{"000002", "2024-01-02"}));
    QVERIFY(db.preparedStatements() >= 2);

    // The older file swapped in under the same attached name while the statements stay kept.
    QSqlQuery raw(db.connection());
    QVERIFY2(raw.exec(QStringLiteral("DETACH DATABASE InOut")), qPrintable(raw.lastError().text()));
    QVERIFY(QFile::remove(path) && QFile::copy(saved, path));
    raw.prepare(QStringLiteral("ATTACH DATABASE :file AS InOut"));
    raw.bindValue(QStringLiteral(":file"), path);
    QVERIFY2(raw.exec(), qPrintable(raw.lastError().text()));
    QCOMPARE(firstVisit(db, QStringLiteral("000002")), QVariantList());
    QCOMPARE(firstVisit(db, QStringLiteral("000001")), (QVariantList{"000001", "2024-01-01"}));
    QVERIFY2(db.exec(QLatin1String(kAppendVisit),
                     {{QStringLiteral("gono"), "000003"}, {QStringLiteral("date"), "2024-01-03"}}, &error),
             qPrintable(error));
    QCOMPARE(firstVisit(db, QStringLiteral("000003")), (QVariantList{"000003", "2024-01-03"}));

    // A restore closes the connection and opens it on the files put in place.
    db.close();
    QVERIFY(QFile::remove(path) && QFile::copy(saved, path));
    QVERIFY2(db.open(DataFolder::path(), &error), qPrintable(error));
    QCOMPARE(firstVisit(db, QStringLiteral("000003")), QVariantList());
    QCOMPARE(firstVisit(db, QStringLiteral("000001")), (QVariantList{"000001", "2024-01-01"}));
}

// Writes into a file found damaged are refused when a statement is prepared: one prepared before
// is prepared again.
void TestPreparedStatements::damagedFileRefusesKeptWrite()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    Database& db = fx.dm().database;
    if (db.isServer()) QSKIP("table files only");
    QString error;
    QVERIFY2(db.exec(QLatin1String(kAppendVisit),
                     {{QStringLiteral("gono"), "000001"}, {QStringLiteral("date"), "2024-01-01"}}, &error),
             qPrintable(error));
    const TableDef& def = *Schema::byName(QStringLiteral("InOut"));
    db.markDamaged(def.fileName);
    QCOMPARE(db.damagedFiles(), QStringList{def.fileName});
    QVERIFY(!db.exec(QLatin1String(kAppendVisit),
                     {{QStringLiteral("gono"), "000002"}, {QStringLiteral("date"), "2024-01-02"}}, &error));
    QCOMPARE(error, Database::damagedMessage(def));
    QCOMPARE(firstVisit(db, QStringLiteral("000002")), QVariantList());
    QCOMPARE(firstVisit(db, QStringLiteral("000001")), (QVariantList{"000001", "2024-01-01"}));
}

// A page that cannot be read part-way through the rows ends the read with the engine's error, not
// with the rows before it as if they were all.
void TestPreparedStatements::unreadableRowFailsTheRead()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    Database& db = fx.dm().database;
    if (db.isServer()) QSKIP("table files only");
    QVERIFY(addManyCustomers(db, 3000));
    fx.dm().closeAll();
    const QString path = fx.dataFile(Schema::gomast().fileName);
    const QString scan = QStringLiteral("SELECT Gono, gName FROM Gomast WHERE Num > :n");
    // Pages from the middle on are overwritten until one the scan reads is hit after some rows.
    QString error;
    int readable = 0;
    bool hit = false;
    for (qint64 page = QFileInfo(path).size() / 4096 / 2; !hit && page < QFileInfo(path).size() / 4096; ++page) {
        fx.dm().closeDatabase();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(page * 4096));
        QVERIFY(file.write(QByteArray(4096, char(0x5a))) == 4096);
        file.close();
        QVERIFY2(fx.dm().openDatabase(&error), qPrintable(error));
        QSqlQuery raw(db.connection());
        QVERIFY(raw.prepare(scan));
        raw.bindValue(QStringLiteral(":n"), 0);
        readable = 0;
        if (!raw.exec()) continue;
        while (raw.next())
            ++readable;
        hit = raw.lastError().isValid() && readable > 0;
    }
    QVERIFY2(hit, "no page read part-way through the scan");
    QList<QVariantList> rows;
    QVERIFY(!db.readRows(scan, {{QStringLiteral("n"), 0}}, &rows, &error));
    QVERIFY(error.contains(QStringLiteral("malformed")) || error.contains(QStringLiteral("손상")));
}

QTEST_MAIN(TestPreparedStatements)
#include "TestPreparedStatements.moc"
