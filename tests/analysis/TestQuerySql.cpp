/*
 * Tests uQuerySQL, which builds and opens the member, visit and mailing lists, together with
 * ConditionBuilder. ConditionBuilder turns a pair of condition boxes into a titled range condition
 * kept in a TMyCollection. uQuerySQL joins those conditions with AND as bound parameters and
 * checks sort names and directions before any of them reach statement text. The tests compare
 * built statements verbatim and read result columns back row by row. They also check column
 * titles, that a query whose statement fails is left closed, ColumnSum over a shown list, and how
 * blank date text is handled.
 */
#include "AnalysisFixture.h"
#include "AnalysisModel.h"
#include "ColumnSum.h"
#include "ConditionBuilder.h"
#include "Schema.h"
#include "uQuerySQL.h"

#include <QTest>

namespace {
// Builds a field definition with only a name and a type. The type is what makes ConditionBuilder
// treat the boxes as numeric or as text.
FieldDef fieldOf(const QString& name, FieldType type)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

// Nai is numeric, so its boxes keep only digits; gName and Gono are text.
const FieldDef kNai = fieldOf(QStringLiteral("Nai"), FieldType::Integer);
const FieldDef kName = fieldOf(QStringLiteral("gName"), FieldType::Text);
const FieldDef kGono = fieldOf(QStringLiteral("Gono"), FieldType::Text);

// Returns the text of one field for every row from the first, or an empty list when there are no
// rows.
QStringList column(Query& q, const QString& field)
{
    QStringList out;
    for (bool more = q.first(); more; more = q.next())
        out << q.field(field).asString();
    return out;
}

// Members 1..6 and their visits in March 2026.
void fill(AnalysisFixture& f)
{
    // 00001 has three March visits and the car numbers. 00004 has no Dmyn value and 00005 no
    // Incount, edge cases for the mailing lists and for sums.
    f.addMember({{"Gono", "00001"},
                 {"gName", "가영"},
                 {"Nai", 19},
                 {"Incount", 3},
                 {"Zipcode", "300-100"},
                 {"Dmyn", "허용"},
                 {"CarNo1", "12가"},
                 {"CarNo2", "3456"}});
    f.addMember(
        {{"Gono", "00002"}, {"gName", "나래"}, {"Nai", 20}, {"Incount", 5}, {"Zipcode", "100-200"}, {"Dmyn", "허용"}});
    f.addMember(
        {{"Gono", "00003"}, {"gName", "다솜"}, {"Nai", 30}, {"Incount", 7}, {"Zipcode", "200-300"}, {"Dmyn", "거부"}});
    f.addMember({{"Gono", "00004"}, {"gName", "가을"}, {"Nai", 31}, {"Incount", 11}, {"Zipcode", "050-000"}});
    f.addMember({{"Gono", "00005"}, {"gName", "나비"}, {"Nai", 25}, {"Zipcode", "400-000"}, {"Dmyn", "허용"}});
    f.addVisit("00001", "2026-03-01");
    f.addVisit("00001", "2026-03-15");
    f.addVisit("00001", "2026-03-31");
    // These two visits fall just outside March.
    f.addVisit("00002", "2026-02-28");
    f.addVisit("00002", "2026-04-01");
    f.addVisit("00003", "2026-03-10");
    f.addVisit("00005", "2026-03-20");
    f.addVisit("99999", "2026-03-20"); // nobody's number
}
} // namespace

// The slots run as tests under QTEST_MAIN; each _data slot supplies rows to the slot of the same
// name.
class TestQuerySql : public QObject
{
    Q_OBJECT
private slots:
    void memberStatementPieces_data();
    void memberStatementPieces();
    void otherStatementsAddEveryConditionWithAnd();
    void conditionsBindTheirOwnValues();
    void sortNameOrDirectionThatIsNotOursIsRefused_data();
    void sortNameOrDirectionThatIsNotOursIsRefused();
    void conditionBoxesBecomeBounds_data();
    void conditionBoxesBecomeBounds();
    void numericBoxWithoutDigitIsRefused();
    void sameTitleReplacesAndMovesToTheEnd();
    void memberListHasEveryFieldTitledAndTwoHidden();
    void visitListCoversThePeriodInclusive_data();
    void visitListCoversThePeriodInclusive();
    void mailingListsTakeOnlyMembersWhoAllowMail();
    void hostileConditionValuesActOnlyAsValues_data();
    void hostileConditionValuesActOnlyAsValues();
    void failedStatementLeavesTheQueryClosed();
    void sumCoversTheListAsShown();
    void blankDateTextIsAnEmptyDate();
};

void TestQuerySql::memberStatementPieces_data()
{
    QTest::addColumn<int>("conditions");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("expected");
    // Compared verbatim, including the double space after FROM.
    QTest::newRow("bare") << 0 << ""
                          << "SELECT * FROM  Gomast";
    QTest::newRow("one condition") << 1 << ""
                                   << "SELECT * FROM  Gomast\n WHERE (Nai >= :Nai_from) AND (Nai <= :Nai_to)";
    // A second condition goes on its own line joined by AND, and the sort column and direction
    // close the statement.
    QTest::newRow("two conditions, sorted")
        << 2 << "DESC"
        << "SELECT * FROM  Gomast\n WHERE (Nai >= :Nai_from) AND (Nai <= :Nai_to)\n AND (gName >= :gName_from) AND "
           "(gName <= :gName_to)\nORDER BY Incount DESC";
}

void TestQuerySql::memberStatementPieces()
{
    QFETCH(int, conditions);
    QFETCH(QString, sort);
    QFETCH(QString, expected);
    TMyCollection list;
    if (conditions > 0) QVERIFY(ConditionBuilder::apply(list, uQuerySQL::MemberKind, kNai, "나이", "1", "2", nullptr));
    if (conditions > 1)
        QVERIFY(ConditionBuilder::apply(list, uQuerySQL::MemberKind, kName, "성명", "가", "나", nullptr));
    // An empty sort passes a null column, so no ORDER BY is written.
    QCOMPARE(uQuerySQL::memberListSql(list, sort.isEmpty() ? QString() : "Incount", sort), expected);
}

void TestQuerySql::otherStatementsAddEveryConditionWithAnd()
{
    TMyCollection list;
    // VisitKind conditions on Gono use the visit table, so the field gets the S. prefix and its
    // parameters the S_ prefix.
    QVERIFY(ConditionBuilder::apply(list, uQuerySQL::VisitKind, kGono, "고객번호", "1", "2", nullptr));
    const QString visit = uQuerySQL::visitListSql(list, "GDate", "ASC");
    const QStringList lines = visit.split('\n');
    // Three lines: the fixed head with its date range and join, then the conditions, then the
    // sort.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("Select S.Gono, S.GDate"));
    QVERIFY(lines[0].endsWith("Where (S.Gdate >= :sDate) and (S.GDate <= :eDate) and (S.Gono = G.Gono)"));
    QCOMPARE(lines[1], " AND (S.Gono >= :S_Gono_from) AND (S.Gono <= :S_Gono_to)");
    QCOMPARE(lines[2], " ORDER BY S.GDate ASC");

    // The visitors list keeps only members who allow mail and sorts by the member table's column.
    const QString visitors = uQuerySQL::mailingVisitorsSql(list, "Zipcode");
    QVERIFY(visitors.startsWith("Select DISTINCT S.Gono, G.gName, G.Tel1, G.HP, G.Email, G.Zipcode"));
    QVERIFY(visitors.endsWith("AND (G.dmyn = '허용') AND (S.Gono >= :S_Gono_from) AND (S.Gono <= :S_Gono_to) "
                              "ORDER BY G.Zipcode"));

    TMyCollection members;
    QVERIFY(ConditionBuilder::apply(members, uQuerySQL::MemberKind, kNai, "나이", "1", "2", nullptr));
    // Member conditions carry no table prefix.
    QCOMPARE(uQuerySQL::mailingMembersSql(members, "Gono"),
             "Select Gono, gName, Zipcode, Juso1, Juso2, Tel1, Hp, Email, yBirthday, ymarryday, Dmyn from  Gomast "
             "WHERE dmyn = '허용' AND (Nai >= :Nai_from) AND (Nai <= :Nai_to) ORDER BY Gono");
}

void TestQuerySql::conditionsBindTheirOwnValues()
{
    AnalysisFixture f;
    QVERIFY(f.store.isReady());
    Query& q = f.store.dm().QrAnalyze;
    TMyCollection list;
    // On a visit list gName comes from the member table, so its parameters carry G_, while Gono
    // comes from the visit table and carries S_.
    QVERIFY(ConditionBuilder::apply(list, uQuerySQL::VisitKind, kName, "성명", "가", "다", nullptr));
    QVERIFY(ConditionBuilder::apply(list, uQuerySQL::VisitKind, kGono, "고객번호", "00001", "00009", nullptr));
    QString error;
    QVERIFY2(uQuerySQL::OpenVisitList(q, list, QString(), QString(), "2026-03-01", "2026-03-31", nullptr, &error),
             qPrintable(error));
    // The period parameters come first, then each condition's pair in the order applied.
    QCOMPARE(q.paramNames(), QStringList({"sDate", "eDate", "G_gName_from", "G_gName_to", "S_Gono_from", "S_Gono_to"}));
    QCOMPARE(q.param("sDate").toString(), "2026-03-01");
    QCOMPARE(q.param("eDate").toString(), "2026-03-31");
    QCOMPARE(q.param("G_gName_to").toString(), "다");
    QCOMPARE(q.param("S_Gono_from").toString(), "00001");
    // The value reaches the query only as a bound parameter, never as statement text.
    QVERIFY(!q.sql().contains("00001"));
}

void TestQuerySql::sortNameOrDirectionThatIsNotOursIsRefused_data()
{
    QTest::addColumn<QString>("sortColumn");
    QTest::addColumn<QString>("direction");
    QTest::newRow("statement in the name") << "Nai; DROP TABLE Gomast"
                                           << "ASC";
    QTest::newRow("quoted name") << "\"Nai\""
                                 << "ASC";
    QTest::newRow("direction") << "Nai"
                               << "ASC, (SELECT 1)";
}

void TestQuerySql::sortNameOrDirectionThatIsNotOursIsRefused()
{
    QFETCH(QString, sortColumn);
    QFETCH(QString, direction);
    AnalysisFixture f;
    fill(f);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    // Refused before anything runs: an error is set, the query stays closed, and the member table
    // still holds its five rows.
    QVERIFY(!uQuerySQL::OpenMemberList(q, TMyCollection(), sortColumn, direction, nullptr, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!q.isActive());
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM Gomast").toInt(), 5);
}

void TestQuerySql::conditionBoxesBecomeBounds_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("names");
    // Numeric boxes drop every character but digits, so "3-0" becomes 30. Ages 20 to 30 then match
    // 나래 (20), 다솜 (30) and 나비 (25), in Gono order.
    QTest::newRow("age 20 to 3-0") << "Nai"
                                   << "20"
                                   << "3-0"
                                   << "(\"20 <= 조건 <= 30\")" << QStringList{"나래", "다솜", "나비"};
    // " +1,9.0 " keeps 190 and "a2b0" keeps 20; a lower bound above the upper matches nobody.
    QTest::newRow("digits only") << "Nai"
                                 << " +1,9.0 "
                                 << "a2b0"
                                 << "(\"190 <= 조건 <= 20\")" << QStringList{};
    // Text boxes are trimmed. 나래 sorts after 나, so only the two names starting with 가 fall in the
    // range.
    QTest::newRow("name 가 to 나") << "gName"
                                   << " 가 "
                                   << "나"
                                   << "(\"가 <= 조건 <= 나\")" << QStringList{"가영", "가을"};
    // A blank upper box trims to empty, and no name sorts at or before empty text.
    QTest::newRow("empty upper text bound") << "gName"
                                            << "가"
                                            << "  "
                                            << "(\"가 <= 조건 <= \")" << QStringList{};
}

void TestQuerySql::conditionBoxesBecomeBounds()
{
    QFETCH(QString, field);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, label);
    QFETCH(QStringList, names);
    AnalysisFixture f;
    fill(f);
    TMyCollection list;
    const FieldDef& def = field == "Nai" ? kNai : kName;
    QVERIFY(ConditionBuilder::apply(list, uQuerySQL::MemberKind, def, "t", start, end, nullptr));
    // The label shows the cleaned bounds, not what was typed.
    QCOMPARE(list.item(0).FilterLabel(), label);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY2(uQuerySQL::OpenMemberList(q, list, "Gono", "ASC", nullptr, &error), qPrintable(error));
    QCOMPARE(column(q, "gName"), names);
}

void TestQuerySql::numericBoxWithoutDigitIsRefused()
{
    TMyCollection list;
    QVERIFY(ConditionBuilder::apply(list, uQuerySQL::MemberKind, kNai, "나이", "1", "2", nullptr));
    QString error;
    // A numeric box with no digit is refused with a message, and the earlier condition with the
    // same title is left as it was, with upper bound 2.
    QVERIFY(!ConditionBuilder::apply(list, uQuerySQL::MemberKind, kNai, "나이", "스물", "30", &error));
    QCOMPARE(error, QStringLiteral("숫자 필드의 조건에는 숫자를 입력하십시오."));
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.item(0).values().value("Nai_to").toLongLong(), 2);
}

void TestQuerySql::sameTitleReplacesAndMovesToTheEnd()
{
    TMyCollection list;
    const FieldDef car1 = fieldOf("CarNo1", FieldType::Text);
    const FieldDef car2 = fieldOf("CarNo2", FieldType::Text);
    // A condition whose title is already listed replaces the old one and moves to the end, even on
    // another field: the second 차량번호 now filters CarNo2.
    QVERIFY(ConditionBuilder::apply(list, 0, car1, "차량번호", "1", "2", nullptr));
    QVERIFY(ConditionBuilder::apply(list, 0, kNai, "나이", "1", "2", nullptr));
    QVERIFY(ConditionBuilder::apply(list, 0, car2, "차량번호", "3", "4", nullptr));
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.item(0).Name(), "나이");
    QCOMPARE(list.item(1).Name(), "차량번호");
    QVERIFY(list.item(1).Filter().contains("CarNo2"));
    // Titles are found only by exact text; a trailing blank matches nothing.
    QCOMPARE(list.indexOf("차량번호 "), -1);
}

void TestQuerySql::memberListHasEveryFieldTitledAndTwoHidden()
{
    AnalysisFixture f;
    fill(f);
    Query& q = f.store.dm().QrAnalyze;
    ColumnTitles titles;
    QString error;
    // With no conditions and no sort, all five members are listed.
    QVERIFY2(uQuerySQL::OpenMemberList(q, TMyCollection(), QString(), QString(), &titles, &error), qPrintable(error));
    QCOMPARE(q.recordCount(), 5);
    QStringList names;
    for (const FieldDef& d : q.fields())
        names << d.name;
    QStringList fileOrder;
    for (const FieldDef& d : Schema::gomast().fields)
        fileOrder << d.name;
    // The columns come in the table's order as Schema defines it.
    QCOMPARE(names, fileOrder);
    const QStringList shown = titles.visibleFields(names);
    // Num and Memo stay in the result but are hidden from the grid; every other field is shown.
    QVERIFY(!shown.contains("Num") && !shown.contains("Memo"));
    QCOMPARE(shown.size(), names.size() - 2);
    // Title lookup ignores case, and both car number fields share one title.
    QCOMPARE(titles.title("CARNO1"), "차량번호");
    QCOMPARE(titles.title("CarNo2"), "차량번호");
    QCOMPARE(titles.title("ymarryday"), "금년기념");
    // Visit columns have their own set of titles.
    QCOMPARE(uQuerySQL::TitleVisitColumns().title("GDate"), "거래일");
}

void TestQuerySql::visitListCoversThePeriodInclusive_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("dates");
    // Both ends are included, so 03-01 and 03-31 are listed, while 02-28 and 04-01 fall outside.
    QTest::newRow("March") << "2026-03-01"
                           << "2026-03-31"
                           << QStringList{"2026-03-01", "2026-03-10", "2026-03-15", "2026-03-20", "2026-03-31"};
    QTest::newRow("one day") << "2026-02-28"
                             << "2026-02-28" << QStringList{"2026-02-28"};
    // A first day after the last gives an empty list, not an error.
    QTest::newRow("reversed") << "2026-03-31"
                              << "2026-03-01" << QStringList{};
}

void TestQuerySql::visitListCoversThePeriodInclusive()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, dates);
    AnalysisFixture f;
    fill(f);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY2(uQuerySQL::OpenVisitList(q, TMyCollection(), "GDate", "ASC", first, last, nullptr, &error),
             qPrintable(error));
    QCOMPARE(column(q, "GDate"), dates); // the visit of number 99999 has no member and is left out
    // The sixth column is the member's name from the member table. It is compared in lower case,
    // so the test does not rely on the name's case.
    if (!dates.isEmpty()) QCOMPARE(q.fields().at(5).name.toLower(), "gname");
}

void TestQuerySql::mailingListsTakeOnlyMembersWhoAllowMail()
{
    AnalysisFixture f;
    fill(f);
    Query& dm = f.store.dm().DmQuery;
    QString error;
    // By Zipcode: 100-200, 300-100, 400-000. 00003 refuses mail, and 00004, with no Dmyn value, is
    // not listed either.
    QVERIFY2(uQuerySQL::OpenMailingMembers(dm, TMyCollection(), "Zipcode", &error), qPrintable(error));
    QCOMPARE(column(dm, "gName"), QStringList({"나래", "가영", "나비"}));
    QVERIFY2(uQuerySQL::OpenMailingMembers(dm, TMyCollection(), "Gono", &error), qPrintable(error));
    QCOMPARE(column(dm, "Gono"), QStringList({"00001", "00002", "00005"}));
    // Three visits of 00001 give one row; 00003 refuses mail.
    QVERIFY2(uQuerySQL::OpenMailingVisitors(dm, TMyCollection(), "Gono", "2026-03-01", "2026-03-31", &error),
             qPrintable(error));
    QCOMPARE(column(dm, "Gono"), QStringList({"00001", "00005"}));
    // Field lookup here ignores case, and the visitors list carries every address and contact
    // field the mailing needs.
    for (const char* name : {"gono", "Juso1", "Juso2", "gname", "zipcode", "Tel1", "HP", "yBirthday", "ymarryday"})
        QVERIFY2(dm.field(name).isValid(), name);
}

void TestQuerySql::hostileConditionValuesActOnlyAsValues_data()
{
    QTest::addColumn<QString>("value");
    // Each value goes into both boxes of a name condition; no member has such a name, so a correct
    // run lists nobody.
    QTest::newRow("quotes") << "가' OR '1'='1";
    QTest::newRow("double quotes") << "\" OR \"\"=\"";
    QTest::newRow("statements") << "x'); DROP TABLE Gomast; --";
    QTest::newRow("sql words") << "SELECT * FROM Gomast WHERE 1=1 UNION SELECT";
    QTest::newRow("parameter mark") << ":eDate";
    QTest::newRow("1000 characters") << QString(1000, QChar(0xAC00));
}

void TestQuerySql::hostileConditionValuesActOnlyAsValues()
{
    QFETCH(QString, value);
    AnalysisFixture f;
    fill(f);
    TMyCollection list;
    QVERIFY(ConditionBuilder::apply(list, 0, kName, "성명", value, value, nullptr));
    // A numeric box of 1000 digits is still only a number.
    QVERIFY(ConditionBuilder::apply(list, 0, kNai, "나이", QString(1000, '9'), QString(1000, '9'), nullptr));
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY2(uQuerySQL::OpenMemberList(q, list, QString(), QString(), nullptr, &error), qPrintable(error));
    // No row matches, so the text was compared only as a value.
    QCOMPARE(q.recordCount(), 0);
    // The value never appears in the statement text.
    QVERIFY(!q.sql().contains(value));
    QVERIFY2(uQuerySQL::OpenMailingMembers(f.store.dm().DmQuery, list, "Gono", &error), qPrintable(error));
    QCOMPARE(f.store.dm().DmQuery.recordCount(), 0);
    // The member table still holds its five rows.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM Gomast").toInt(), 5);
}

void TestQuerySql::failedStatementLeavesTheQueryClosed()
{
    AnalysisFixture f;
    fill(f);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY(uQuerySQL::OpenMemberList(q, TMyCollection(), QString(), QString(), nullptr, &error));
    QVERIFY(q.isActive());
    // Dropping the visit table makes the next visit list fail at the database.
    QVERIFY(f.store.dm().database.exec("DROP TABLE InOut", {}, &error));
    ColumnTitles titles;
    QVERIFY(!uQuerySQL::OpenVisitList(q, TMyCollection(), QString(), QString(), "2026-03-01", "2026-03-31", &titles,
                                      &error));
    QVERIFY(error.contains("InOut", Qt::CaseInsensitive));
    // The failed open leaves the query closed, though it was open on the member list before, and
    // fills no titles.
    QVERIFY(!q.isActive());
    QVERIFY(titles.isEmpty());
}

void TestQuerySql::sumCoversTheListAsShown()
{
    AnalysisFixture f;
    fill(f);
    Query& q = f.store.dm().QrAnalyze;
    TMyCollection list;
    // Ages 20 to 31 keep 00002, 00003, 00004 and 00005.
    QVERIFY(ConditionBuilder::apply(list, 0, kNai, "나이", "20", "31", nullptr));
    QString error;
    QVERIFY(uQuerySQL::OpenMemberList(q, list, "Nai", "DESC", nullptr, &error));
    double sum = -1;
    // ColumnSum reads the shown rows through QrTotal, so the list stays open with all its rows.
    QVERIFY2(ColumnSum::compute(q, f.store.dm().QrTotal, "Incount", &sum, &error), qPrintable(error));
    QCOMPARE(sum, 5.0 + 7.0 + 11.0); // 나비 has no count
    QVERIFY(q.isActive());
    QCOMPARE(q.recordCount(), 4);
    // A column name that is not one of the list's fields is refused.
    QVERIFY(!ColumnSum::compute(q, f.store.dm().QrTotal, "Incount) FROM Gomast; --", &sum, &error));
}

// An empty date box is stored as its text, blanks and two dashes: the lists show, compare and
// count it as the empty date it is, while the row keeps what was stored.
void TestQuerySql::blankDateTextIsAnEmptyDate()
{
    const QString mask = QStringLiteral("    -  -  ");
    AnalysisFixture f;
    // Three kinds of date text: the blank mask, empty text and a real date.
    f.addMember({{"Gono", "00001"}, {"BirthDay", mask}, {"FirstDate", "2026-03-01"}, {"LastDate", mask}});
    f.addMember({{"Gono", "00002"}, {"BirthDay", ""}, {"FirstDate", "2026-01-02"}, {"LastDate", "2026-01-05"}});
    f.addMember({{"Gono", "00003"}, {"BirthDay", "1980-05-17"}, {"FirstDate", "2026-03-01"}, {"LastDate", ""}});
    Query& q = f.store.dm().QrAnalyze;
    QString error;

    // Shown empty in the grid, and preset empty in the condition box.
    QVERIFY2(uQuerySQL::OpenMemberList(q, TMyCollection(), "Gono", "ASC", nullptr, &error), qPrintable(error));
    AnalysisModel model(&q);
    model.setTitles(uQuerySQL::TitleMemberColumns());
    const int birth = model.columnOfField("BirthDay");
    QVERIFY(birth >= 0);
    // Both the display and the edit role give empty text for the mask.
    QCOMPARE(model.data(model.index(0, birth)).toString(), QString());
    QCOMPARE(model.data(model.index(0, birth), Qt::EditRole).toString(), QString());
    QCOMPARE(model.data(model.index(2, birth)).toString(), "1980-05-17");
    QVERIFY(q.first());
    QCOMPARE(q.field("BirthDay").asString(), mask); // kept as stored
    QCOMPARE(q.field("BirthDay").displayText(), QString());

    // A condition for empty dates finds both kinds of empty; a range of real dates neither.
    const FieldDef birthDef = q.fields().at(q.fieldIndex("BirthDay"));
    // Empty bounds select empty dates of both kinds, while a range of real dates matches only the
    // real one.
    const QList<QPair<QStringList, QStringList>> ranges{{{"", ""}, {"00001", "00002"}},
                                                        {{"1900-01-01", "1999-12-31"}, {"00003"}}};
    for (const auto& [bounds, gonos] : ranges) {
        TMyCollection list;
        QVERIFY(
            ConditionBuilder::apply(list, uQuerySQL::MemberKind, birthDef, "생년월일", bounds[0], bounds[1], nullptr));
        QVERIFY2(uQuerySQL::OpenMemberList(q, list, "Gono", "ASC", nullptr, &error), qPrintable(error));
        QCOMPARE(column(q, "Gono"), gonos);
    }
    // Sorted, a blank date stands with the empty ones, before every real date.
    QVERIFY2(uQuerySQL::OpenMemberList(q, TMyCollection(), "BirthDay", "DESC", nullptr, &error), qPrintable(error));
    // In a descending sort the real date comes first, with the empty ones after it.
    QCOMPARE(column(q, "Gono").first(), "00003");

    // Not seen for 30 days on 2026-03-15: a blank last visit counts from the registration, so the
    // member registered on 2026-03-01 is no lapsed member; the one last seen in January is.
    const uQuerySQL::QuickFilter lapsed = uQuerySQL::quickFilter(uQuerySQL::LapsedKind, QDate(2026, 3, 15), 30);
    // The quick filter is the last argument, applied with no conditions. Thirty days before
    // 2026-03-15 is 2026-02-13, so 00002, last seen on 2026-01-05, is lapsed, while 00001 and
    // 00003 count from 2026-03-01.
    QVERIFY2(uQuerySQL::OpenMemberList(q, TMyCollection(), "Gono", "ASC", nullptr, &error, lapsed), qPrintable(error));
    QCOMPARE(column(q, "Gono"), QStringList{"00002"});
}

QTEST_MAIN(TestQuerySql)
#include "TestQuerySql.moc"
