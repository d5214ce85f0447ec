/*
 * Checks SqlDialect::forServer() row by row: each row pairs a statement as the program writes it
 * for its table files with the exact text the server must receive. The rows fix the rules: schema
 * names get double quotes in the schema's own case, while texts, parameters and comments are left
 * untouched. LIKE becomes ILIKE, IFNULL becomes COALESCE and LIMIT -1 becomes LIMIT ALL. Each
 * ORDER BY term, in subqueries too, gains a NULLS clause unless it already has one.
 */
#include "SqlDialect.h"

#include <QTest>

// How the program's statements are spelled for the server.
class TestSqlDialect : public QObject
{
    Q_OBJECT
private slots:
    void statementsForTheServer_data();
    void statementsForTheServer();
};

void TestSqlDialect::statementsForTheServer_data()
{
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("server");
    // USER is reserved in PostgreSQL; only the quoted, schema-cased form names the table.
    QTest::newRow("names keep their case; the reserved table too")
        << "SELECT gono, Num FROM user u JOIN inout v ON v.GONO = u.Name"
        << "SELECT \"Gono\", \"Num\" FROM \"User\" u JOIN \"InOut\" v ON v.\"Gono\" = u.\"Name\"";
    // Quoted names are matched to the schema ignoring case and respelled, while a quoted name that
    // is no schema name stays as written.
    QTest::newRow("quoted names are set right, other quoted names kept")
        << "SELECT \"gname\" AS \"이름\" FROM \"GOMAST\"" << "SELECT \"gName\" AS \"이름\" FROM \"Gomast\"";
    QTest::newRow("texts and parameters untouched")
        << "SELECT 'Gono LIKE x', :Gono FROM Gomast WHERE HP = 'it''s Num'"
        << "SELECT 'Gono LIKE x', :Gono FROM \"Gomast\" WHERE \"HP\" = 'it''s Num'";
    QTest::newRow("like ignores latin case as on files")
        << "SELECT 1 FROM Gomast WHERE gName LIKE :t ESCAPE '\\' AND Tel1 NOT like :p"
        << "SELECT 1 FROM \"Gomast\" WHERE \"gName\" ILIKE :t ESCAPE '\\' AND \"Tel1\" NOT ILIKE :p";
    QTest::newRow("functions and the unlimited limit")
        << "SELECT IFNULL(Incount, 0) FROM Gomast LIMIT -1 OFFSET 5"
        << "SELECT COALESCE(\"Incount\", 0) FROM \"Gomast\" LIMIT ALL OFFSET 5";
    // On the files an empty value sorts before every other, while PostgreSQL puts it after them by
    // default, so ascending terms gain NULLS FIRST and descending ones NULLS LAST.
    QTest::newRow("empty values first in every order")
        << "SELECT Gono FROM Gomast ORDER BY gName, Incount DESC, Num ASC LIMIT 10"
        << "SELECT \"Gono\" FROM \"Gomast\" ORDER BY \"gName\" NULLS FIRST, \"Incount\" DESC NULLS LAST, \"Num\" ASC NULLS FIRST LIMIT 10";
    QTest::newRow("orders in subqueries and calls")
        << "SELECT * FROM (SELECT Gono FROM Gomast ORDER BY COALESCE(gName, ''), Num) AS r ORDER BY 1 DESC"
        << "SELECT * FROM (SELECT \"Gono\" FROM \"Gomast\" ORDER BY COALESCE(\"gName\", '') NULLS FIRST, \"Num\" NULLS FIRST) AS r ORDER BY 1 DESC NULLS LAST";
    QTest::newRow("an order that says where empty values go is kept")
        << "SELECT Gono FROM Gomast ORDER BY Gono COLLATE NOCASE ASC NULLS FIRST"
        << "SELECT \"Gono\" FROM \"Gomast\" ORDER BY \"Gono\" COLLATE NOCASE ASC NULLS FIRST";
    // Aliases that spell a schema name are quoted exactly as written, so "name" and the column
    // "Name" stay distinct; aliases that are no schema word, like lvl and n below, stay bare.
    QTest::newRow("an alias is spelled as written; the column of that name keeps its own")
        << "SELECT Num AS name, u.Name FROM User u WHERE Name = :n"
        << "SELECT \"Num\" AS \"name\", u.\"Name\" FROM \"User\" u WHERE \"Name\" = :n";
    // ORDER BY terms are matched to select aliases ignoring case and take the alias's spelling:
    // visits becomes "Visits", Level becomes "level".
    QTest::newRow("an order by an alias means the alias")
        << "SELECT Gono, COUNT(*) AS Visits, Incount AS level FROM Gomast GROUP BY Gono ORDER BY visits DESC, Level"
        << "SELECT \"Gono\", COUNT(*) AS \"Visits\", \"Incount\" AS \"level\" FROM \"Gomast\" GROUP BY \"Gono\" "
           "ORDER BY \"Visits\" DESC NULLS LAST, \"level\" NULLS FIRST";
    // TEXT after AS in a cast is a type and stays bare; s.Level takes the spelling the subquery
    // gave its alias.
    QTest::newRow("a cast names a type, a subquery's alias its columns")
        << "SELECT s.Level, CAST(s.n AS TEXT) AS Name FROM (SELECT Gono AS Level, Incount AS n FROM Gomast) AS s"
        << "SELECT s.\"Level\", CAST(s.n AS TEXT) AS \"Name\" FROM (SELECT \"Gono\" AS \"Level\", \"Incount\" AS n FROM "
           "\"Gomast\") AS s";
    QTest::newRow("a bare word of the schema in a text or a function stays")
        << "SELECT 'Level', lower(gName) AS lvl FROM Gomast" << "SELECT 'Level', lower(\"gName\") AS lvl FROM \"Gomast\"";
    QTest::newRow("comments stay comments") << "SELECT 1 -- Gono\nFROM Gomast" << "SELECT 1 -- Gono\nFROM \"Gomast\"";
}

void TestSqlDialect::statementsForTheServer()
{
    QFETCH(QString, files);
    QFETCH(QString, server);
    // The whole text is compared, so any difference in spacing or case fails the row.
    QCOMPARE(SqlDialect::forServer(files), server);
}

QTEST_MAIN(TestSqlDialect)
#include "TestSqlDialect.moc"
