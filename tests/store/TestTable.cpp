/*
 * Qt Test cases, each building its own StoreFixture and driving its data module's tables
 * (DbGomast, DbVisit), the QrAnalyze query and the Database directly. They check how text is cut
 * to a byte width, how number fields refuse bad text, and how cursors walk indexes, find keys,
 * delete, cancel and post. They also cover parameter binding, transactions and alias naming. Each
 * data-driven test pairs a _data method that fills named columns with a test that QFETCHes them by
 * those names. Checks that only apply to table files return early when the database is a server.
 */
#include "Cp949.h"
#include "DataFolder.h"
#include "Query.h"
#include "ScopedTransaction.h"
#include "StoreFixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

class TestTable : public QObject
{
    Q_OBJECT
private slots:
    void textIsCutToItsWidthInCp949Bytes_data();
    void textIsCutToItsWidthInCp949Bytes();
    void numberFieldRefusesText_data();
    void numberFieldRefusesText();
    void postIsSeenByAnotherConnectionAtOnce();
    void visitsFollowTheCustomerNewestFirst();
    void walksEveryRowOnceInIndexOrder();
    void findKeyAndLocate();
    void deleteMovesToTheNextRow();
    void cancelledAppendLeavesNoRow();
    void moveAwayPostsAPendingEdit();
    void queryValuesNeverBecomeStatementText();
    void transactionRollsBackEveryFile();
    void aliasesNamedLikeColumnsReadTheSameOnBothEngines();
};

void TestTable::textIsCutToItsWidthInCp949Bytes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    // Each Hangul syllable takes two CP949 bytes, so 11 syllables need 22 bytes; a 20-byte width
    // keeps 10 of them.
    QTest::newRow("name of 11 syllables in 20 bytes") << "gName" << QString(11, QChar(u'김'))
                                                     << QString(10, QChar(u'김'));
    // The two syllables take four bytes, and the expected value keeps only the first.
    QTest::newRow("calendar kind holds one syllable") << "BEm" << "양력" << "양";
    // One ASCII byte and seven syllables fill 15 bytes; the eighth syllable would cross the width,
    // so it is dropped whole rather than cut in half.
    QTest::newRow("odd width never splits a syllable") << "Tel1" << "0" + QString(8, QChar(u'가'))
                                                       << "0" + QString(7, QChar(u'가'));
    // Digits are one byte each, so 12 digits are cut to the first 10.
    QTest::newRow("ascii number") << "Gono" << "123456789012" << "1234567890";
    // The expected value is all 40 syllables (80 bytes), so this field is not cut.
    QTest::newRow("memo is not cut") << "Memo" << QString(40, QChar(u'메')) << QString(40, QChar(u'메'));
}

void TestTable::textIsCutToItsWidthInCp949Bytes()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    Table& t = fx.dm().DbGomast;
    QVERIFY(t.append());
    QVERIFY(t.field(field).setAsString(value));
    QVERIFY(t.post());
    // Reading after refresh compares what post stored, not the value still held in the edit
    // buffer.
    QVERIFY(t.refresh());
    QCOMPARE(t.field(field).asString(), stored);
}

void TestTable::numberFieldRefusesText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The expected message names the refused text and differs between integer and other number
    // fields.
    QTest::newRow("integer") << "Nai" << "서른" << "'서른'은(는) 올바른 정수가 아닙니다.";
    QTest::newRow("number") << "Incount" << "1x" << "'1x'은(는) 올바른 숫자가 아닙니다.";
}

void TestTable::numberFieldRefusesText()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    StoreFixture fx;
    QVERIFY(fx.isReady());
    fx.addCustomer("00001", "홍길동");
    Table& t = fx.dm().DbGomast;
    QVERIFY(t.edit());
    QVERIFY(t.field("gName").setAsString("임꺽정"));
    // setAsString returns false when the text does not parse, and lastError then holds the
    // message.
    QVERIFY(!t.field(field).setAsString(text));
    QCOMPARE(t.lastError(), message);
    // The refused value changed nothing; the row is still in edit with the good value.
    QVERIFY(t.state() == DataSet::State::Edit);
    // cancel also drops the accepted gName change, so after refresh the original name is back and
    // the number field is still null.
    t.cancel();
    QVERIFY(t.refresh());
    QCOMPARE(t.field("gName").asString(), QStringLiteral("홍길동"));
    QVERIFY(t.field(field).isNull());
}

void TestTable::postIsSeenByAnotherConnectionAtOnce()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    fx.addCustomer("00001", "홍길동");
    Table& visit = fx.dm().DbVisit;
    QVERIFY(visit.append());
    visit.field("GDate").setAsString("2026-03-04");
    visit.field("INTime").setAsString("09:00:00");
    QVERIFY(visit.post());

    // Another desk on the same data sees the rows without any shutdown of ours.
    {
        // A second Database opened on the same data folder stands in for another desk with its own
        // connection.
        Database other;
        QString error;
        QVERIFY2(other.open(DataFolder::path(), &error), qPrintable(error));
        QSqlQuery q;
        QVERIFY(other.exec("SELECT Gono, GDate, INTime FROM InOut", {}, &error, &q));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("00001"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2026-03-04"));
        // And its writes reach our cursor.
        QVERIFY(other.exec("UPDATE InOut SET OUTTime = '10:00:00'"));
        other.close();
    }
    // Without this refresh the cursor would keep the OUTTime it read before the other connection's
    // update.
    QVERIFY(visit.refresh());
    QCOMPARE(visit.field("OUTTime").asString(), QStringLiteral("10:00:00"));
    if (fx.dm().database.isServer()) return; // the server keeps its own durability
    QSqlQuery mode(fx.dm().database.connection());
    // The InOut schema prefix reads the setting of that database, not of the main one.
    QVERIFY(mode.exec("PRAGMA InOut.synchronous"));
    QVERIFY(mode.next());
    QCOMPARE(mode.value(0).toInt(), 2); // FULL: committed means on disk
}

void TestTable::visitsFollowTheCustomerNewestFirst()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    fx.addCustomer("00001", "홍길동");
    fx.addCustomer("00002", "임꺽정");
    const int a = fx.addVisit("00001", "2026-03-01", "09:00:00");
    const int b = fx.addVisit("00001", "2026-03-03", "09:00:00");
    const int c = fx.addVisit("00002", "2026-03-05", "09:00:00");
    const int d = fx.addVisit("00001", "2026-03-03", "18:00:00");
    const int e = fx.addVisit("00001", "2026-02-28", "09:00:00");
    Q_UNUSED(c);
    Table& gomast = fx.dm().DbGomast;
    Table& visit = fx.dm().DbVisit;
    QVERIFY(gomast.setIndexName("IGono"));
    QVERIFY(gomast.findKey({"00001"}));
    // After findKey on the customer, the visit table shows only that customer's rows: four of the
    // five, since c belongs to 00002.
    QCOMPARE(visit.recordCount(), 4);
    QList<int> order;
    for (visit.first(); !visit.eof(); visit.next())
        order << visit.field("Num").asInteger();
    // Newest first means date descending, then time descending: d (03-03 18:00), b (03-03 09:00),
    // a (03-01), e (02-28).
    QCOMPARE(order, QList<int>({d, b, a, e}));
    // recNo is zero-based, and stepping past the end leaves the cursor on the last row, index 3.
    QCOMPARE(visit.recNo(), 3);

    // A new visit of the current customer carries its number and comes first.
    QVERIFY(visit.append());
    visit.field("GDate").setAsString("2026-03-03");
    QVERIFY(visit.post());
    // Num is only read after post, which is when the new row gets its number.
    const int f = visit.field("Num").asInteger();
    QCOMPARE(visit.field("Gono").asString(), QStringLiteral("00001"));
    visit.first();
    QCOMPARE(visit.field("Num").asInteger(), f);

    // Moving the customer cursor changes which visits are shown, here to the single visit of
    // 00002.
    QVERIFY(gomast.findKey({"00002"}));
    QCOMPARE(visit.recordCount(), 1);
    QCOMPARE(visit.field("GDate").asString(), QStringLiteral("2026-03-05"));
}

void TestTable::walksEveryRowOnceInIndexOrder()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    // Same names, empty names and mixed case: ties and empty values must not lose or repeat rows.
    const QStringList names = {"Lee", "kim", "", "Kim", "lee", "", "박", "KIM", "가"};
    for (int i = 0; i < names.size(); ++i)
        fx.addCustomer(QString::number(i), names[i]);
    // A raw insert stores a real NULL name, which Table's field setters are not used for here.
    QVERIFY(fx.dm().database.exec("INSERT INTO Gomast (Gono, gName) VALUES ('99', NULL)"));
    Table& t = fx.dm().DbGomast;
    QVERIFY(t.setIndexName("IgName"));
    QStringList forward;
    for (t.first(); !t.eof(); t.next())
        forward << t.field("gName").asString() + "/" + t.field("Gono").asString();
    // Empty values first, case ignored, ties by row identity, Hangul after Latin letters.
    QCOMPARE(forward,
             QStringList({"/99", "/2", "/5", "kim/1", "Kim/3", "KIM/7", "Lee/0", "lee/4", "가/8", "박/6"}));
    QStringList backward;
    // Walking back from last with prior and prepending must rebuild the forward list exactly, so
    // no row is skipped or repeated in either direction.
    for (t.last(); !t.bof(); t.prior())
        backward.prepend(t.field("gName").asString() + "/" + t.field("Gono").asString());
    QCOMPARE(backward, forward);
    // Nine named rows plus the NULL row inserted above make 10.
    QCOMPARE(t.recordCount(), names.size() + 1);
    // moveTo is zero-based: row 4 of the forward list is "Kim/3".
    QVERIFY(t.moveTo(4));
    QCOMPARE(t.field("gName").asString() + "/" + t.field("Gono").asString(), forward[4]);
}

void TestTable::findKeyAndLocate()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    fx.addCustomer("00010", "Hong");
    fx.addCustomer("00020", "홍길동");
    fx.addCustomer("0002A", "x");
    Table& t = fx.dm().DbGomast;
    QVERIFY(t.setIndexName("IGono"));
    QVERIFY(t.findKey({"00020"}));
    QCOMPARE(t.field("gName").asString(), QStringLiteral("홍길동"));
    // A failed findKey returns false and leaves the cursor on the row it had.
    QVERIFY(!t.findKey({"00030"}));
    QCOMPARE(t.field("gName").asString(), QStringLiteral("홍길동")); // stays put
    QVERIFY(t.findKey({"0002a"})); // the customer number index ignores case
    QCOMPARE(t.field("gName").asString(), QStringLiteral("x"));
    // The third argument of locate decides case: with false "HONG" matches nothing, with true it
    // matches "Hong".
    QVERIFY(!t.locate("gName", "HONG", false));
    QVERIFY(t.locate("gName", "HONG", true));
    QCOMPARE(t.field("Gono").asString(), QStringLiteral("00010"));
    // 00010 sorts first on IGono, so the found row is at index 0.
    QCOMPARE(t.recNo(), 0);
}

void TestTable::deleteMovesToTheNextRow()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    for (const char* g : {"1", "2", "3"})
        fx.addCustomer(g, g);
    Table& t = fx.dm().DbGomast;
    QVERIFY(t.setIndexName("IGono"));
    QVERIFY(t.findKey({"2"}));
    // After deleting "2" the cursor moves to the next row, "3".
    QVERIFY(t.remove());
    QCOMPARE(t.field("Gono").asString(), QStringLiteral("3"));
    // With no row after "3", the cursor falls back to the only row left, "1".
    QVERIFY(t.remove());
    QCOMPARE(t.field("Gono").asString(), QStringLiteral("1"));
    QVERIFY(t.remove());
    QVERIFY(t.isEmpty());
    // An empty table has its cursor at both ends at once.
    QVERIFY(t.eof() && t.bof());
    QCOMPARE(t.recordCount(), 0);
}

void TestTable::cancelledAppendLeavesNoRow()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    fx.addCustomer("1", "a");
    Table& t = fx.dm().DbGomast;
    QVERIFY(t.append());
    QVERIFY(t.isEditing());
    t.field("Gono").setAsString("2");
    // cancel drops the appended row, so the count stays 1 and the cursor returns to the existing
    // row.
    t.cancel();
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(t.field("Gono").asString(), QStringLiteral("1"));
}

void TestTable::moveAwayPostsAPendingEdit()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    fx.addCustomer("1", "a");
    fx.addCustomer("2", "b");
    Table& t = fx.dm().DbGomast;
    t.first();
    // Setting a field without calling edit first puts the table into Edit, as the next check
    // shows.
    QVERIFY(t.field("Juso2").setAsString("101동"));
    QVERIFY(t.state() == DataSet::State::Edit);
    // Moving away posts the pending edit; coming back with prior shows the value was stored.
    QVERIFY(t.next());
    QVERIFY(t.prior());
    QCOMPARE(t.field("Juso2").asString(), QStringLiteral("101동"));
}

void TestTable::queryValuesNeverBecomeStatementText()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    fx.addCustomer("1", "O'Brien \"quoted\"");
    fx.addCustomer("2", "100%_sure");
    fx.addCustomer("3", "plain");
    Query& q = fx.dm().QrAnalyze;
    q.setSql("SELECT Gono, gName, Incount FROM Gomast WHERE gName LIKE :P0 ORDER BY Gono");
    const QStringList hostile = {"'; DROP TABLE Gomast; --", "%' OR '1'='1", "\"quoted\"", QString(1000, 'x')};
    for (const QString& text : hostile) {
        q.setParam("P0", "%" + text + "%");
        QVERIFY2(q.open(), qPrintable(q.lastError()));
        // Each text is bound as a value inside %...%, so only "\"quoted\"" matches, as a substring
        // of customer 1's name; the others, read as SQL, would match nothing.
        QCOMPARE(q.recordCount(), text == "\"quoted\"" ? 1 : 0);
    }
    // All three rows are still there, so the DROP text never ran as a statement.
    QCOMPARE(fx.dm().DbGomast.recordCount(), 3);
    // Four setParam calls on the same name leave a single parameter.
    QCOMPARE(q.paramNames(), QStringList{"P0"});

    // Text that looks like a parameter inside a literal is not one.
    q.setSql("SELECT ':notaparam' AS t, Incount FROM Gomast WHERE Gono = :g");
    QCOMPARE(q.paramNames(), QStringList{"g"});
    // setParam takes the name with a leading colon too.
    q.setParam(":g", "3");
    QVERIFY(q.open());
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.field("t").asString(), QStringLiteral(":notaparam"));
    // The Incount field at index 1 gets a thousands-grouped display format when the query opens.
    QCOMPARE(q.fields().at(1).displayFormat, QStringLiteral("###,0;-###,0"));
}

void TestTable::transactionRollsBackEveryFile()
{
    StoreFixture fx;
    QVERIFY(fx.isReady());
    fx.addCustomer("1", "a");
    fx.addVisit("1", "2026-03-01", "09:00:00");
    Database& db = fx.dm().database;
    {
        ScopedTransaction tx(db);
        QVERIFY(tx.isActive());
        // Both updates run inside the same transaction, one on InOut and one on Gomast.
        QVERIFY(db.exec("UPDATE InOut SET Gono = :n WHERE Gono = :o", {{"n", "9"}, {"o", "1"}}));
        QVERIFY(db.exec("UPDATE Gomast SET Gono = :n WHERE Gono = :o", {{"n", "9"}, {"o", "1"}}));
        // Leaving the scope without commit undoes both.
    }
    QSqlQuery q;
    // One statement with two scalar subqueries reads both tables after the rollback.
    QVERIFY(db.exec("SELECT (SELECT Gono FROM InOut), (SELECT Gono FROM Gomast)", {}, nullptr, &q));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("1"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("1"));
}

// An alias that is also a column's name (in another letter case) names its own result column on
// both engines, and an ORDER BY of it orders by the alias.
void TestTable::aliasesNamedLikeColumnsReadTheSameOnBothEngines()
{
    StoreFixture fx;
    QVERIFY2(fx.isReady(), qPrintable(fx.error()));
    Database& db = fx.dm().database;
    QString error;
    for (const QString& name : {QStringLiteral("가나"), QStringLiteral("다라")})
        QVERIFY2(db.exec(QStringLiteral("INSERT INTO User (Name, Sangho) VALUES (:n, 'alias')"), {{"n", name}}, &error),
                 qPrintable(error));
    QSqlQuery q;
    // The alias "name" and the column "Name" differ only in letter case, and both appear in the
    // result.
    QVERIFY2(db.exec(QStringLiteral("SELECT Num AS name, u.Name FROM User u WHERE Name = :n"), {{"n", "다라"}}, &error,
                     &q),
             qPrintable(error));
    QVERIFY(q.next());
    // Two result columns whose names differ only in case, each with its own value.
    QCOMPARE(q.record().count(), 2);
    QCOMPARE(q.record().fieldName(0), QStringLiteral("name"));
    QCOMPARE(q.record().fieldName(1), QStringLiteral("Name"));
    // The first column holds Num, not the name, so its value is a positive number.
    QVERIFY(q.value(0).toLongLong() > 0);
    QCOMPARE(q.value(1).toString(), QStringLiteral("다라"));

    // ORDER BY Level refers to the alias level, that is Name, so descending gives 다라 before 가나.
    QVERIFY2(db.exec(QStringLiteral("SELECT Name AS level FROM User WHERE Sangho = 'alias' ORDER BY Level DESC"), {}, &error, &q),
             qPrintable(error));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(q.record().fieldName(0), QStringLiteral("level"));
    QCOMPARE(names, (QStringList{QStringLiteral("다라"), QStringLiteral("가나")}));
}

QTEST_MAIN(TestTable)
#include "TestTable.moc"
