/*
 * Checks DataSetModel over the data module's tables and queries. The tests cover column headers,
 * conformance under QAbstractItemModelTester while rows are added and removed, a long query that
 * shows its first rows and loads the rest from the event loop, keeping a grid and table cursor in
 * step through GridBinding, and number formatting. Each test builds its own StoreFixture and adds
 * its rows inside one ScopedTransaction before the model is made.
 */
#include "DataSetModel.h"
#include "GridBinding.h"
#include "ScopedTransaction.h"
#include "DataFolder.h"
#include "StoreFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

class TestDataSetModel : public QObject
{
    Q_OBJECT
private slots:
    void showsVisibleFieldsWithTheirLabels();
    void tableModelPassesTheModelTester();
    void queryModelPassesTheModelTester();
    void longQueryShowsItsFirstRowsBeforeTheRest();
    void listCompletedAtOnceStaysReadableWhenItsCopyReportsIn();
    void gridAndTableKeepTheSameCurrentRow();
    void numbersUseTheirDisplayFormat_data();
    void numbersUseTheirDisplayFormat();
};

void TestDataSetModel::showsVisibleFieldsWithTheirLabels()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // Headers are the labels of the table's visible fields, in field order.
    DataSetModel customers(&fx.dm().DbGomast);
    QStringList titles;
    for (int c = 0; c < customers.columnCount(); ++c)
        titles << customers.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"고객번호", "성명", "금년생일", "금년기념", "성별", "나이", "우편번호", "주소1",
                                  "주소2", "전화번호", "이동전화", "방문횟수", "최초등록", "최종방문", "DM", "이메일"}));
    DataSetModel visits(&fx.dm().DbVisit);
    // The visit table shows only these four fields.
    QCOMPARE(visits.columnFields(), QStringList({"GWeek", "GDate", "INTime", "OUTTime"}));
}

void TestDataSetModel::tableModelPassesTheModelTester()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    Table& t = fx.dm().DbGomast;
    {
        // One commit for the fixture rows keeps the test quick.
        ScopedTransaction tx(fx.dm().database);
        // Controls stay disabled during the 700 appends and are enabled again before the commit.
        t.disableControls();
        for (int i = 0; i < 700; ++i)
            fx.addCustomer(QString("%1").arg(i, 5, 10, QChar('0')), QString("고객%1").arg(i));
        t.enableControls();
        QVERIFY(tx.commit());
    }
    DataSetModel model(&t);
    // The tester stays attached for the whole test, so the append and remove below are checked
    // against the model rules too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 700);
    // The index changes after the model is built; the model follows to Gono order, so row 300
    // holds "00300".
    t.setIndexName("IGono");
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("00000"));
    QCOMPARE(model.data(model.index(699, 1)).toString(), QStringLiteral("고객699"));
    QCOMPARE(model.data(model.index(300, 0)).toString(), QStringLiteral("00300"));
    // A row appended through the fixture shows up in the model without reopening it.
    fx.addCustomer("99999", "마지막");
    QCOMPARE(model.rowCount(), 701);
    QVERIFY(t.findKey({"00001"}));
    QVERIFY(t.remove());
    QCOMPARE(model.rowCount(), 700);
    // Removing "00001" moves "00002" up to row 1.
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("00002"));
}

void TestDataSetModel::queryModelPassesTheModelTester()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    {
        ScopedTransaction tx(fx.dm().database);
        for (int i = 0; i < 300; ++i)
            fx.addCustomer(QString::number(i), QString("n%1").arg(i));
        QVERIFY(tx.commit());
    }
    Query& q = fx.dm().QrAnalyze;
    q.setSql("SELECT Gono AS 고객번호, Num * 1000 AS big FROM Gomast WHERE Num > :from ORDER BY Num DESC");
    q.setParam("from", 10);
    QVERIFY(q.open());
    DataSetModel model(&q);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Num > 10 leaves 290 rows, newest first: row 0 is customer 299 (Num 300), and its big value
    // 300 * 1000 is shown with separators as "300,000".
    QCOMPARE(model.rowCount(), 290);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("고객번호"));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("299"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("300,000"));
    QCOMPARE(model.data(model.index(289, 0)).toString(), QStringLiteral("10"));
    q.setParam("from", 295);
    QVERIFY(q.open());
    // Reopening with 295 leaves Num 296 to 300, which is 5 rows in the same model.
    QCOMPARE(model.rowCount(), 5);
    q.close();
    // Closing the query empties the model.
    QCOMPARE(model.rowCount(), 0);
}

namespace {
// A second desk's write on the customer file. It waits a while for a lock, as a desk does: a
// list copied meanwhile reads for a moment, but no statement may hold the file between calls.
bool otherDeskWrites()
{
    // A connection of its own stands for another desk.
    Database other;
    QString error;
    const bool ok = other.open(DataFolder::path(), &error) && other.begin(&error) &&
                    other.exec("UPDATE Gomast SET Memo = 'x' WHERE Num = 1", {}, &error) && other.commit(&error);
    if (!ok) qWarning("%s", qPrintable(error));
    return ok;
}
} // namespace

void TestDataSetModel::longQueryShowsItsFirstRowsBeforeTheRest()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // total + 10 customers are added, and Num > 10 drops the first ten, which leaves exactly total
    // rows.
    const int total = Query::FirstRows * 2 + 100;
    {
        ScopedTransaction tx(fx.dm().database);
        for (int i = 1; i <= total + 10; ++i)
            fx.addCustomer(QString("%1").arg(i, 5, 10, QChar('0')), QString("n%1").arg(i));
        QVERIFY(tx.commit());
    }
    // The grid's model is there before the list opens, as in the analysis window.
    Query& q = fx.dm().QrAnalyze;
    DataSetModel model(&q);
    // The model grows as rows arrive instead of waiting for the whole result.
    model.setShowRowsAsLoaded(true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    q.setSql("SELECT Gono, gName FROM Gomast WHERE Num > :from ORDER BY Gono DESC;");
    q.setParam("from", 10);
    QVERIFY(q.open());

    // Only the first rows are there, in the statement's order, and the data files are free.
    QVERIFY(!q.isComplete());
    QCOMPARE(model.rowCount(), Query::FirstRows);
    // Rows come in descending Gono order. If FirstRows were 100, total would be 300, so row 0
    // would be "00310" and row 99 "00211".
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("%1").arg(total + 10, 5, 10, QChar('0')));
    QCOMPARE(model.data(model.index(Query::FirstRows - 1, 0)).toString(),
             QString("%1").arg(total + 10 - Query::FirstRows + 1, 5, 10, QChar('0')));
    // The other desk can commit between the first rows and the rest, so no lock is held while the
    // rest is pending.
    QVERIFY(otherDeskWrites());

    // The rest follows while the event loop runs, continuing the same order.
    QTRY_VERIFY(q.isComplete());
    // The rest arrives in a single rowsInserted.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), total);
    QCOMPARE(model.data(model.index(Query::FirstRows, 0)).toString(),
             QString("%1").arg(total + 10 - Query::FirstRows, 5, 10, QChar('0')));
    // The last row is the lowest number left by Num > 10.
    QCOMPARE(model.data(model.index(total - 1, 0)).toString(), QStringLiteral("00011"));

    // Whatever needs the whole result completes it at once.
    QVERIFY(q.open());
    QVERIFY(!q.isComplete());
    // recordCount needs the whole result, so it finishes the load at once.
    QCOMPARE(q.recordCount(), total);
    QCOMPARE(model.rowCount(), total);
    QVERIFY(q.open());
    // Moving to the last row also works on a freshly reopened, incomplete result.
    QVERIFY(q.moveTo(total - 1));
    QCOMPARE(q.field("Gono").asString(), QStringLiteral("00011"));

    // A result closed before its rest was copied stays closed.
    QVERIFY(q.open());
    QVERIFY(!q.isComplete());
    inserted.clear();
    q.close();
    // Gives any queued report time to arrive: none may add rows after the close.
    QTest::qWait(20);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(model.rowCount(), 0);
}

// Something needs the whole list (a count, the last row) before the worker's own report of its
// copy has come through the event loop: the report that comes later must leave the list as it
// is, readable to its end.
void TestDataSetModel::listCompletedAtOnceStaysReadableWhenItsCopyReportsIn()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    const int total = Query::FirstRows + 300;
    {
        ScopedTransaction tx(fx.dm().database);
        for (int i = 1; i <= total; ++i)
            fx.addCustomer(QString("%1").arg(i, 5, 10, QChar('0')), QString("n%1").arg(i));
        QVERIFY(tx.commit());
    }
    Query& q = fx.dm().QrAnalyze;
    q.setSql("SELECT Gono, gName FROM Gomast ORDER BY Gono");
    QVERIFY(q.open());
    QVERIFY(!q.isComplete());
    // Counting completes the list before the worker's report has been delivered.
    QCOMPARE(q.recordCount(), total);
    QVERIFY(q.isComplete());
    // The worker's report arrives now.
    QTest::qWait(300);

    QList<Row> rows;
    // Reading from index FirstRows in ascending order, the first of these 10 rows is number
    // FirstRows + 1.
    QVERIFY2(q.fetchRows(Query::FirstRows, 10, &rows), qPrintable(q.lastError()));
    QCOMPARE(rows.size(), 10);
    QCOMPARE(rows.first().first().toString(), QString("%1").arg(Query::FirstRows + 1, 5, 10, QChar('0')));
    QVERIFY(q.moveTo(total - 1));
    QCOMPARE(q.field("Gono").asString(), QString("%1").arg(total, 5, 10, QChar('0')));
    // Starts at 1 for the row first() lands on, so a full walk must reach total.
    int walked = 1;
    QVERIFY(q.first());
    while (q.next())
        ++walked;
    QCOMPARE(walked, total);
}

void TestDataSetModel::gridAndTableKeepTheSameCurrentRow()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    {
        ScopedTransaction tx(fx.dm().database);
        for (int i = 0; i < 400; ++i)
            fx.addCustomer(QString("%1").arg(i, 5, 10, QChar('0')), QString::number(i));
        // This visit of customer 00123 shows whether the detail table follows the current
        // customer.
        fx.addVisit("00123", "2026-03-01", "09:00:00");
        QVERIFY(tx.commit());
    }
    Table& t = fx.dm().DbGomast;
    t.setIndexName("IGono");
    QTableView view;
    DataSetModel model(&t);
    // Links the view's current row and the table's current row in both directions.
    GridBinding binding(&view, &model);
    view.resize(600, 300);
    view.show();

    QVERIFY(t.findKey({"00250"}));
    // A move of the table moves the view.
    QCOMPARE(view.currentIndex().row(), 250);

    view.setCurrentIndex(model.index(123, 0));
    QCOMPARE(t.field("Gono").asString(), QStringLiteral("00123"));
    // A move in the view moves the table, and its visit detail with it.
    QCOMPARE(fx.dm().DbVisit.recordCount(), 1); // the detail followed

    t.next();
    QCOMPARE(view.currentIndex().row(), 124);
    t.last();
    // The last of 400 rows is row 399.
    QCOMPARE(view.currentIndex().row(), 399);
}

void TestDataSetModel::numbersUseTheirDisplayFormat_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    // Each format has a positive part and a negative part split by ";".
    QTest::newRow("thousands") << QVariant(1234567.0) << ",0;-,0" << "1,234,567";
    QTest::newRow("negative") << QVariant(-1500) << "###,0;-###,0" << "-1,500";
    // 2.5 is expected to round up to 3.
    QTest::newRow("rounded") << QVariant(2.5) << ",0;-,0" << "3";
    // An empty value gives an empty string.
    QTest::newRow("empty") << QVariant() << ",0;-,0" << "";
}

void TestDataSetModel::numbersUseTheirDisplayFormat()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QCOMPARE(DataSetModel::formatNumber(value, format), shown);
}

QTEST_MAIN(TestDataSetModel)
#include "TestDataSetModel.moc"
