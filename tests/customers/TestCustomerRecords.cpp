// The customer search, the number change, the postal lookup and the directory order, without windows.
#include "AppPaths.h"
#include "CustomerSearch.h"
#include "GonoChange.h"
#include "IniFile.h"
#include "LikePattern.h"
#include "PassStore.h"
#include "PostalLookup.h"
#include "Schema.h"
#include "StoreFixture.h"
#include "ZipcodeDirectory.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <memory>

// Registers GonoChange::Result with the meta-type system so QTest::addColumn and QFETCH can carry
// it in a test-data column; numberChangeRefused_data depends on this.
Q_DECLARE_METATYPE(GonoChange::Result)

namespace {
// One Gomast row as addMembers writes it; the fields go, in order, to Gono, gName, Tel1, HP,
// CarNo1 and CarNo2.
struct Member
{
    QString gono;
    QString name;
    QString tel1;
    QString hp;
    QString carNo1;
    QString carNo2;
};

// Rows chosen so each search case has a known answer. "5678" is in the home phone of 00001 and
// 00005 but in the mobile of 00002 and 00004. "45" is in the car-number tails 3456 and 1245. The
// names of 00003, 00004, 00006 and 00007 each hold one of %, _, a quote and a backslash.
const QList<Member> kMembers = {
    {"00001", "김철수", "02-555-5678", "010-1111-2222", "12가", "3456"},
    {"00002", "이영희", "031-123-4567", "010-5678-0000", "34나", "7890"},
    {"00003", "50%할인", "02-777-1234", "", "", ""},
    {"00004", "박_민", "", "010-9999-5678", "", "1245"},
    {"00005", "박민수", "02-5678-0001", "", "", ""},
    {"00006", "Kim's", "", "", "", ""},
    {"00007", "a\\b", "", "", "", ""},
};

// Collects Gono from first() through each next(). Sorting makes the comparison independent of the
// order the query returns rows in. An empty result gives an empty list because first() fails at
// once.
QStringList gonosOf(Query& q)
{
    QStringList out;
    for (bool ok = q.first(); ok; ok = q.next())
        out << q.field("Gono").asString();
    out.sort();
    return out;
}

// A visit pass sold to the member, with its sale line in the record.
void sellPass(TDm& dm, int member)
{
    // Ten visits with five left, so numberChangeCarriesVisits can check that visitsLeft survives
    // the move unchanged.
    PassRecord p;
    p.kind = QStringLiteral("10회");
    p.pass.start = QDate(2024, 2, 1);
    p.pass.visits = 10;
    p.pass.visitsLeft = 5;
    QString error;
    // A fixed sale time makes the stored rows the same on every run. A failing QVERIFY2 inside a
    // helper leaves only this helper; the failure is still recorded for the running test.
    QVERIFY2(PassStore(dm.database).sell(member, &p, nullptr, QDateTime(QDate(2024, 2, 1), QTime(9, 0)), &error),
             qPrintable(error));
}

// Returns the first column of the first row, or -1 when the statement fails or yields no row, so a
// broken query never reads as a count of zero.
int countWhere(TDm& dm, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q;
    if (!dm.database.exec(sql, params, nullptr, &q) || !q.next()) return -1;
    return q.value(0).toInt();
}
} // namespace

// Each test function, and each of its data rows, works on its own StoreFixture. Qt Test calls init
// before and cleanup after every one, so rows written by one case never reach the next.
class TestCustomerRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void substringSearch_data();
    void substringSearch();
    void searchTextIsOnlyEverAPattern_data();
    void searchTextIsOnlyEverAPattern();
    void cleanText();
    void zeroFilled_data();
    void zeroFilled();
    void goToNumberIsExact();
    void rememberedCriterion();

    void numberChangeCarriesVisits();
    void numberChangeRefused_data();
    void numberChangeRefused();
    void numberChangeFailureKeepsBothTables_data();
    void numberChangeFailureKeepsBothTables();

    void postalAddress();
    void seekNearest_data();
    void seekNearest();

private:
    void addMembers();
    void addZip(const QString& code, const QString& dong);

    std::unique_ptr<StoreFixture> m_fx;
};

void TestCustomerRecords::init()
{
    m_fx = std::make_unique<StoreFixture>();
    QVERIFY2(m_fx->isReady(), qPrintable(m_fx->error()));
}

void TestCustomerRecords::cleanup()
{
    m_fx.reset();
}

void TestCustomerRecords::addMembers()
{
    for (const Member& m : kMembers) {
        QVERIFY(m_fx->dm().database.exec(
            "INSERT INTO Gomast (Gono, gName, Tel1, HP, CarNo1, CarNo2) VALUES (:g, :n, :t, :h, :c1, :c2)",
            {{"g", m.gono}, {"n", m.name}, {"t", m.tel1}, {"h", m.hp}, {"c1", m.carNo1}, {"c2", m.carNo2}}));
    }
    // The inserts bypass the DbGomast cursor, so it is refreshed before any test navigates or
    // searches it.
    m_fx->dm().DbGomast.refresh();
}

void TestCustomerRecords::addZip(const QString& code, const QString& dong)
{
    // Sido and Gugun are the same for every row, so any order seekNearest shows comes from Dong
    // alone.
    QVERIFY(
        m_fx->dm().database.exec("INSERT INTO Zipcode (Zipcode, Sido, Gugun, Dong) VALUES (:z, '서울', '강남구', :d)",
                                 {{"z", code}, {"d", dong}}));
}

void TestCustomerRecords::substringSearch_data()
{
    // The criterion is the search field's number as the rows below use it: 0 home phone, 1 mobile,
    // 2 name, 3 car number.
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("home phone anywhere") << 0 << "5678" << QStringList{"00001", "00005"};
    QTest::newRow("mobile is its own field") << 1 << "5678" << QStringList{"00002", "00004"};
    QTest::newRow("name") << 2 << "박" << QStringList{"00004", "00005"};
    // Car-number searches look only at CarNo2. "3456" is 00001's tail and "45" also hits 00004's
    // 1245, while "12가", which sits only in CarNo1, finds nothing.
    QTest::newRow("car number by its last part") << 3 << "3456" << QStringList{"00001"};
    QTest::newRow("car number by a piece of the last part") << 3 << "45" << QStringList{"00001", "00004"};
    QTest::newRow("car number's first part is not searched") << 3 << "12가" << QStringList{};
    QTest::newRow("no match") << 0 << "0000000" << QStringList{};
}

void TestCustomerRecords::substringSearch()
{
    QFETCH(int, criterion);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    addMembers();
    // QrAnalyze is the data module's shared query; findRows reopens it on the matching rows.
    Query& q = m_fx->dm().QrAnalyze;
    QString error;
    QVERIFY2(CustomerSearch::findRows(q, criterion, text, &error), qPrintable(error));
    QCOMPARE(gonosOf(q), expected);
    // The result has five columns whatever the criterion, with CarNo fifth at index 4.
    QCOMPARE(q.fields().size(), 5);
    QCOMPARE(q.fieldIndex("CarNo"), 4);
    // The current row is known only when 00001 is the single match. Its CarNo joins CarNo1 and
    // CarNo2 with nothing between them: "12가" + "3456".
    if (expected == QStringList{"00001"}) QCOMPARE(q.field("CarNo").asString(), QStringLiteral("12가3456"));
}

void TestCustomerRecords::searchTextIsOnlyEverAPattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // The user's % and _ match themselves, not any text.
    QTest::newRow("percent") << "%" << QStringList{"00003"};
    // A percent inside the text is matched literally too, so "0%할" finds 00003 alone.
    QTest::newRow("percent inside") << "0%할" << QStringList{"00003"};
    QTest::newRow("underscore") << "_" << QStringList{"00004"};
    // The escape character must itself be escaped or it would take the next pattern character with
    // it; here it finds only 00007.
    QTest::newRow("escape character") << "\\" << QStringList{"00007"};
    QTest::newRow("quote") << "'" << QStringList{"00006"};
    // Text shaped like a statement is only part of the pattern and matches no name.
    QTest::newRow("statement text") << "' OR '1'='1" << QStringList{};
    QTest::newRow("double quote") << "\"" << QStringList{};
    // A 500-character name still runs and matches nothing.
    QTest::newRow("500 characters") << QString(500, QChar(u'박')) << QStringList{};
}

void TestCustomerRecords::searchTextIsOnlyEverAPattern()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    addMembers();
    Query& q = m_fx->dm().QrAnalyze;
    QString error;
    QVERIFY2(CustomerSearch::findRows(q, CustomerSearch::Name, text, &error), qPrintable(error));
    QCOMPARE(gonosOf(q), expected);
    // After each search Gomast still holds all seven rows, so the search text never altered the
    // table.
    QCOMPARE(countWhere(m_fx->dm(), "SELECT COUNT(*) FROM Gomast", {}), int(kMembers.size()));
}

void TestCustomerRecords::cleanText()
{
    // cleanText trims surrounding blanks and tabs and drops every single quote wherever it stands.
    // Text of only quotes and blanks comes out empty.
    QCOMPARE(CustomerSearch::cleanText("  O'Bri'en \t"), QStringLiteral("OBrien"));
    QCOMPARE(CustomerSearch::cleanText(" ' "), QString());
    // contains() wraps the text in % and puts a backslash before each %, _ and backslash: "50%_\"
    // becomes "%50\%\_\\%".
    QCOMPARE(LikePattern::contains("50%_\\"), QStringLiteral("%50\\%\\_\\\\%"));
}

void TestCustomerRecords::zeroFilled_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected"); // null: not a whole number

    // zeroFilled left-pads to the mask width; typed leading zeros do not add to the width, so "7"
    // and "007" both give "00007".
    QTest::newRow("filled") << "7" << 5 << "00007";
    QTest::newRow("leading zeros typed") << "007" << 5 << "00007";
    // A number wider than the mask is kept whole. A mask of 30 is held to 20 characters: eighteen
    // zeros before "12".
    QTest::newRow("more digits than the mask") << "1234567" << 5 << "1234567";
    QTest::newRow("mask of twenty at most") << "12" << 30 << "00000000000000000012";
    QTest::newRow("no mask") << "12" << 0 << "12";
    // A minus sign stays in front and only the digits are padded, so "-7" with three digits is
    // "-007".
    QTest::newRow("negative") << "-7" << 3 << "-007";
    // Letters, a blank inside the number, or eleven nines make zeroFilled return false.
    QTest::newRow("letters") << "7a" << 5 << QString();
    QTest::newRow("blank inside") << "1 2" << 5 << QString();
    QTest::newRow("beyond a whole number") << "99999999999" << 5 << QString();
}

void TestCustomerRecords::zeroFilled()
{
    QFETCH(QString, text);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    QString number;
    // The return value says whether the text was accepted; the filled text is compared only when
    // it was.
    QCOMPARE(CustomerSearch::zeroFilled(text, digits, &number), !expected.isNull());
    if (!expected.isNull()) QCOMPARE(number, expected);
}

void TestCustomerRecords::goToNumberIsExact()
{
    // Both "7" and "00007" are stored, so landing on 칠번 shows that goToNumber matches the whole
    // number exactly, without padding or prefix matching.
    m_fx->addCustomer("7", "짧은번호");
    m_fx->addCustomer("00007", "칠번");
    m_fx->addCustomer("00008", "팔번");
    Table& t = m_fx->dm().DbGomast;
    QVERIFY(CustomerSearch::goToNumber(t, "00007"));
    QCOMPARE(t.field("gName").asString(), QStringLiteral("칠번"));
    QCOMPARE(t.indexName(), QString()); // ordered by the field, not by a named index
    // A number that is not stored returns false and leaves the cursor on the customer it was on.
    QVERIFY(!CustomerSearch::goToNumber(t, "00009"));
    QCOMPARE(t.field("gName").asString(), QStringLiteral("칠번"));
}

void TestCustomerRecords::rememberedCriterion()
{
    // The ini file is deleted first so the remembered criterion starts from its default of 0.
    const QString ini = AppPaths::programFile("Entrylogix.ini");
    QFile::remove(ini);
    QCOMPARE(CustomerSearch::rememberedCriterion(), 0);
    QVERIFY(CustomerSearch::rememberCriterion(3));
    QCOMPARE(CustomerSearch::rememberedCriterion(), 3);
    // A value under GoFind/0 that is not a number reads back as 0.
    QVERIFY(IniFile(ini).writeString("GoFind", "0", "abc"));
    QCOMPARE(CustomerSearch::rememberedCriterion(), 0);
}

void TestCustomerRecords::numberChangeCarriesVisits()
{
    TDm& dm = m_fx->dm();
    // Member 00011 has its own pass and visit, so the checks below can show that only 00012's rows
    // move.
    sellPass(dm, m_fx->addCustomer("00011", "다른고객"));
    m_fx->addVisit("00011", "2024-01-01", "09:00:00");
    const int member = m_fx->addCustomer("00012", "홍길동");
    for (int i = 1; i <= 5; ++i)
        m_fx->addVisit("00012", QStringLiteral("2024-02-0%1").arg(i), "10:00:00");
    sellPass(dm, member);
    sellPass(dm, member);
    // change works on the current DbGomast row, so the customer is located first.
    QVERIFY(dm.DbGomast.locate("Gono", "00012", false));
    // DbVisit lists only the current customer's visits: five, not 00011's one.
    QCOMPARE(dm.DbVisit.recordCount(), 5);

    QString error;
    QCOMPARE(GonoChange::change(dm, "00099", &error), GonoChange::Result::Changed);
    // After the change the cursor is still in Edit with the new number, while Gomast already
    // stores the row under 00099 (checked below).
    QCOMPARE(dm.DbGomast.state(), DataSet::State::Edit);
    QCOMPARE(dm.DbGomast.field("Gono").asString(), QStringLiteral("00099"));
    QCOMPARE(dm.DbVisit.recordCount(), 5);
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM InOut WHERE Gono = :g", {{"g", "00099"}}), 5);
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM InOut WHERE Gono = :g", {{"g", "00012"}}), 0);
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM InOut WHERE Gono = :g", {{"g", "00011"}}), 1);
    // The passes and their record follow; the other member's stay.
    for (const char* table : {"Pass", "PassLog"}) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Gono = :g").arg(table);
        QCOMPARE(countWhere(dm, sql, {{"g", "00099"}}), 2);
        QCOMPARE(countWhere(dm, sql, {{"g", "00012"}}), 0);
        QCOMPARE(countWhere(dm, sql, {{"g", "00011"}}), 1);
    }
    QList<PassRecord> passes;
    QVERIFY(PassStore(dm.database).passesOf("00099", &passes, &error));
    QCOMPARE(passes.size(), 2);
    QCOMPARE(passes.first().pass.visitsLeft, 5);
    QCOMPARE(
        countWhere(dm, "SELECT COUNT(*) FROM Gomast WHERE Gono = :g AND gName = :n", {{"g", "00099"}, {"n", "홍길동"}}),
        1);
    // QrTotal is left closed by the change.
    QVERIFY(!dm.QrTotal.isActive());

    // Taken as typed: no zeros are added.
    dm.DbGomast.cancel();
    // After cancel the cursor holds the stored row, now 00099. This second change therefore moves
    // its five visits and two passes on to "99".
    QCOMPARE(GonoChange::change(dm, "99", &error), GonoChange::Result::Changed);
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM InOut WHERE Gono = '99'", {}), 5);
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM Pass WHERE Gono = '99'", {}), 2);
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM PassLog WHERE Gono = '99'", {}), 2);
}

void TestCustomerRecords::numberChangeRefused_data()
{
    QTest::addColumn<QString>("newNumber");
    QTest::addColumn<GonoChange::Result>("result");

    // Another customer's number and the customer's own number are both refused as Duplicate.
    QTest::newRow("another customer's number") << "00013" << GonoChange::Result::Duplicate;
    QTest::newRow("the customer's own number") << "00012" << GonoChange::Result::Duplicate;
    // Cut to the field's ten bytes it would be the other customer's number.
    QTest::newRow("longer than the field") << "0001300000X" << GonoChange::Result::Duplicate;
    // Empty text and text of blanks only are refused as Empty.
    QTest::newRow("empty") << "" << GonoChange::Result::Empty;
    QTest::newRow("blanks") << "   " << GonoChange::Result::Empty;
}

void TestCustomerRecords::numberChangeRefused()
{
    QFETCH(QString, newNumber);
    QFETCH(GonoChange::Result, result);
    TDm& dm = m_fx->dm();
    m_fx->addCustomer("0001300000", "긴번호");
    m_fx->addCustomer("00013", "이웃");
    m_fx->addCustomer("00012", "홍길동");
    m_fx->addVisit("00012", "2024-02-01", "10:00:00");
    QVERIFY(dm.DbGomast.locate("Gono", "00012", false));

    QString error;
    QCOMPARE(GonoChange::change(dm, newNumber, &error), result);
    // A refusal leaves the cursor, the visit and the stored row under 00012, and QrTotal stays
    // closed.
    QCOMPARE(dm.DbGomast.field("Gono").asString(), QStringLiteral("00012"));
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM InOut WHERE Gono = '00012'", {}), 1);
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM Gomast WHERE Gono = '00012'", {}), 1);
    QVERIFY(!dm.QrTotal.isActive());
}

void TestCustomerRecords::numberChangeFailureKeepsBothTables_data()
{
    QTest::addColumn<QString>("table");

    QTest::newRow("customer row cannot be written") << "Gomast";
    QTest::newRow("visit rows cannot be written") << "InOut";
    QTest::newRow("pass rows cannot be written") << "Pass";
    QTest::newRow("pass record cannot be written") << "PassLog";
}

void TestCustomerRecords::numberChangeFailureKeepsBothTables()
{
    QFETCH(QString, table);
    TDm& dm = m_fx->dm();
    const int member = m_fx->addCustomer("00012", "홍길동");
    for (int i = 1; i <= 5; ++i)
        m_fx->addVisit("00012", QStringLiteral("2024-02-0%1").arg(i), "10:00:00");
    sellPass(dm, member);
    QVERIFY(dm.DbGomast.locate("Gono", "00012", false));
    QString error;
    // refuseUpdates makes updates of the named table fail with ABORT, so each data row breaks a
    // different step of the change.
    QVERIFY2(refuseUpdates(dm.database, table, QString(), "ABORT", &error), qPrintable(error));

    QCOMPARE(GonoChange::change(dm, "00099", &error), GonoChange::Result::Failed);
    // The error is expected to mention "locked", and no transaction may be left open afterwards.
    QVERIFY(error.contains("locked"));
    QVERIFY(!dm.database.inTransaction());
    // None of the four tables changed and no 00099 row exists, so the change is kept whole or not
    // at all.
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM InOut WHERE Gono = '00012'", {}), 5);
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM Gomast WHERE Gono = '00012'", {}), 1);
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM Gomast WHERE Gono = '00099'", {}), 0);
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM Pass WHERE Gono = '00012'", {}), 1);
    QCOMPARE(countWhere(dm, "SELECT COUNT(*) FROM PassLog WHERE Gono = '00012'", {}), 1);
    // The cursors show what the files hold.
    QCOMPARE(dm.DbGomast.state(), DataSet::State::Browse);
    QCOMPARE(dm.DbGomast.field("Gono").asString(), QStringLiteral("00012"));
    QCOMPARE(dm.DbVisit.recordCount(), 5);
    QCOMPARE(dm.DbVisit.field("Gono").asString(), QStringLiteral("00012"));
}

void TestCustomerRecords::postalAddress()
{
    TDm& dm = m_fx->dm();
    // Ri is NULL, iland is empty and abulk is set, so the address built below shows where missing
    // parts and the bulk name go.
    QVERIFY(dm.database.exec("INSERT INTO Zipcode (Zipcode, Sido, Gugun, Dong, Ri, iland, abulk) VALUES "
                             "('135-080', '서울', '강남구', '역삼1동', NULL, '', '대량처')"));
    // isPostalCode accepts empty text and plain digits, but not letters or a leading blank.
    QVERIFY(PostalLookup::isPostalCode(""));
    QVERIFY(PostalLookup::isPostalCode("06789"));
    QVERIFY(!PostalLookup::isPostalCode("역삼"));
    QVERIFY(!PostalLookup::isPostalCode(" 06789"));
    QString error;
    // findTown matches a piece from inside Dong: "삼1" finds 역삼1동.
    QVERIFY(PostalLookup::findTown(dm.QrAnalyze, "삼1", &error));
    QCOMPARE(dm.QrAnalyze.recordCount(), 1);
    const PostalLookup::Address a = PostalLookup::addressOf(dm.QrAnalyze);
    // juso1 joins Sido, Gugun, Dong, Ri and iland with single blanks, so the NULL Ri and the empty
    // iland leave two trailing blanks. juso2 is abulk.
    QCOMPARE(a.juso1, QStringLiteral("서울 강남구 역삼1동  "));
    QCOMPARE(a.juso2, QStringLiteral("대량처"));
    QCOMPARE(a.zipcode, QStringLiteral("135-080"));
    // "%" is searched literally; no Dong contains a percent, so nothing is found.
    QVERIFY(PostalLookup::findTown(dm.QrAnalyze, "%", &error));
    QCOMPARE(dm.QrAnalyze.recordCount(), 0);
}

void TestCustomerRecords::seekNearest_data()
{
    QTest::addColumn<QString>("town");
    QTest::addColumn<QString>("expected"); // Dong of the row made current

    // In index order the towns are ABD, abz, 가락동, 역삼1동, 역삼2동, 합정동. seekNearest lands on the first
    // one at or after the text, so "서" falls between 가락동 and 역삼1동 and lands on 역삼1동.
    QTest::newRow("exact") << "역삼1동"
                           << "역삼1동";
    QTest::newRow("prefix goes to the first of its kind") << "역삼"
                                                          << "역삼1동";
    QTest::newRow("between two") << "서"
                                 << "역삼1동";
    // Latin letters compare without case and before Hangul: "a" lands on ABD and "ABE" on abz.
    QTest::newRow("Latin letters come before Hangul") << "a"
                                                      << "ABD";
    QTest::newRow("Latin letters without case") << "abd"
                                                << "ABD";
    QTest::newRow("Latin letters without case, after") << "ABE"
                                                       << "abz";
    // Text after every town lands on the last one, and empty text lands on the first.
    QTest::newRow("after every town goes to the last") << "힣힣"
                                                       << "합정동";
    QTest::newRow("empty goes to the first") << ""
                                             << "ABD";
}

void TestCustomerRecords::seekNearest()
{
    QFETCH(QString, town);
    QFETCH(QString, expected);
    // Rows are inserted out of order so that the index, not entry order, decides where the cursor
    // lands.
    for (const QString& dong : {"합정동", "역삼2동", "abz", "역삼1동", "가락동", "ABD"})
        addZip("100-100", dong);
    // The Table is opened directly on the zipcode schema, so the seek starts from a freshly opened
    // cursor.
    Table t(&m_fx->dm().database, Schema::zipcode());
    QVERIFY(t.open());
    QString error;
    QVERIFY2(ZipcodeDirectory::seekNearest(t, town, &error), qPrintable(error));
    QCOMPARE(t.field("Dong").asString(), expected);
    // seekNearest leaves the cursor ordered by the Idong index.
    QCOMPARE(t.indexName(), QStringLiteral("Idong"));
    // The cursor order is the index order: the rows that follow come after it.
    QStringList order;
    for (bool ok = t.first(); ok; ok = t.next())
        order << t.field("Dong").asString();
    QCOMPARE(order, (QStringList{"ABD", "abz", "가락동", "역삼1동", "역삼2동", "합정동"}));
}

QTEST_GUILESS_MAIN(TestCustomerRecords)
#include "TestCustomerRecords.moc"
