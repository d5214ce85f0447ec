/*
 * Table-driven check of SuremRecipients::SplitPhoneNumber, which takes free text holding a phone
 * number. It reports whether the text splits into a prefix, a middle and a last part. The rows pin
 * down its rules: characters other than digits are skipped, and a middle of two or five digits
 * fails. A number with no zone prefix may have seven or eight digits but not nine. On failure all
 * three parts come back empty.
 */
#include "SuremRecipients.h"

#include <QTest>

class TestSplitPhoneNumber : public QObject
{
    Q_OBJECT
private slots:
    void split_data();
    void split();
};

void TestSplitPhoneNumber::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("last");

    QTest::newRow("mobile with hyphens") << "010-1234-5678" << true << "010"
                                         << "1234"
                                         << "5678";
    QTest::newRow("old three-digit middle") << "011 234 5678" << true << "011"
                                            << "234"
                                            << "5678";
    QTest::newRow("Seoul") << "(02) 555-1234" << true << "02"
                           << "555"
                           << "1234";
    QTest::newRow("Seoul, four-digit middle") << "02-5555-1234" << true << "02"
                                              << "5555"
                                              << "1234";
    // 0130 is taken whole as a four-digit prefix, leaving 123 and 4567. The next row shows that
    // 013 followed by other digits is not, and that split fails.
    QTest::newRow("0130 taken off the front") << "0130-123-4567" << true << "0130"
                                              << "123"
                                              << "4567";
    QTest::newRow("013 without the 0 stays in the middle") << "013-1234-567" << false << ""
                                                           << ""
                                                           << "";
    QTest::newRow("no zone, seven digits") << "555-1234" << true << ""
                                           << "555"
                                           << "1234";
    QTest::newRow("no zone, eight digits") << "5555 1234" << true << ""
                                           << "5555"
                                           << "1234";
    // Nine digits without a leading zero fit neither the seven- nor the eight-digit form.
    QTest::newRow("no zone, nine digits") << "555551234" << false << ""
                                          << ""
                                          << "";
    QTest::newRow("six digits") << "010-123" << false << ""
                                << ""
                                << "";
    QTest::newRow("middle too long") << "010-12345-6789" << false << ""
                                     << ""
                                     << "";
    QTest::newRow("middle too short") << "031-12-3456" << false << ""
                                      << ""
                                      << "";
    // Letters, colon, dots, space and brackets are all skipped, leaving 01098765432.
    QTest::newRow("letters ignored") << "HP:010.9876.5432 (home)" << true << "010"
                                     << "9876"
                                     << "5432";
    QTest::newRow("empty") << "" << false << ""
                           << ""
                           << "";
}

void TestSplitPhoneNumber::split()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, prefix);
    QFETCH(QString, middle);
    QFETCH(QString, last);

    // The outputs start as "x" so the compares prove every part is written, including being
    // emptied when the split fails.
    QString p = QStringLiteral("x"), m = QStringLiteral("x"), l = QStringLiteral("x");
    QCOMPARE(SuremRecipients::SplitPhoneNumber(text, &p, &m, &l), ok);
    QCOMPARE(p, prefix);
    QCOMPARE(m, middle);
    QCOMPARE(l, last);
}

QTEST_APPLESS_MAIN(TestSplitPhoneNumber)
#include "TestSplitPhoneNumber.moc"
