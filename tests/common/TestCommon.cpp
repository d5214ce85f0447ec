#include "Cp949.h"
#include "DateText.h"
#include "IniFile.h"
#include "ScriptedDialogs.h"
#include "TempProgramDir.h"

#include <QFile>
#include <QTest>

class TestCommon : public QObject
{
    Q_OBJECT
private slots:
    void cp949Width_data();
    void cp949Width();
    void truncateNeverSplitsACharacter_data();
    void truncateNeverSplitsACharacter();
    void validDateText_data();
    void validDateText();
    void weekdaySyllables();
    void iniKeepsOtherLinesAndIgnoresCase();
    void iniBadIntegerGivesDefault();
    void scriptedDialogsAnswerInOrder();
};

void TestCommon::cp949Width_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << QStringLiteral("abc123") << 6;
    QTest::newRow("one syllable") << QStringLiteral("양") << 2;
    QTest::newRow("mixed") << QStringLiteral("홍길동 A") << 8;
}

void TestCommon::cp949Width()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(Cp949::byteLength(text), bytes);
    QCOMPARE(Cp949::decode(Cp949::encode(text)), text);
}

void TestCommon::truncateNeverSplitsACharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << QStringLiteral("홍길동") << 6 << QStringLiteral("홍길동");
    QTest::newRow("odd width stops before a syllable") << QStringLiteral("홍길동") << 5 << QStringLiteral("홍길");
    QTest::newRow("ascii then syllable") << QStringLiteral("a홍") << 2 << QStringLiteral("a");
    QTest::newRow("ascii cut") << QStringLiteral("0123456789AB") << 10 << QStringLiteral("0123456789");
    QTest::newRow("zero") << QStringLiteral("abc") << 0 << QString();
}

void TestCommon::truncateNeverSplitsACharacter()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(Cp949::truncate(text, width), expected);
}

void TestCommon::validDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << QStringLiteral("2024-02-29") << true;
    QTest::newRow("blanks inside are removed") << QStringLiteral(" 2024-02- 29 ") << true;
    QTest::newRow("not a leap year") << QStringLiteral("2023-02-29") << false;
    QTest::newRow("short") << QStringLiteral("2024-2-9") << false;
    QTest::newRow("empty mask") << QStringLiteral("    -  -  ") << false;
    QTest::newRow("month 13") << QStringLiteral("2024-13-01") << false;
}

void TestCommon::validDateText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(DateText::isValid(text), valid);
}

void TestCommon::weekdaySyllables()
{
    // 2024-01-07 was a Sunday.
    const QStringList expected = {"일", "월", "화", "수", "목", "금", "토"};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(DateText::weekdaySyllable(QDate(2024, 1, 7).addDays(i)), expected[i]);
}

void TestCommon::iniKeepsOtherLinesAndIgnoresCase()
{
    TempProgramDir dir;
    const QString path = dir.filePath("x.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("; note\n[VerInfo]\nVer=100\n\n[Other]\nA=1\n");
    f.close();
    IniFile ini(path);
    QCOMPARE(ini.readInteger("verinfo", "VER", 0), 100);
    QVERIFY(ini.writeInteger("VerInfo", "Ver", 110));
    QVERIFY(ini.writeString("VerInfo", "SKIN", "0"));
    QVERIFY(ini.writeString("New", "k", "한글 값"));
    QCOMPARE(ini.readInteger("VerInfo", "Ver", 0), 110);
    QCOMPARE(ini.readString("new", "K"), QStringLiteral("한글 값"));
    QCOMPARE(ini.readSection("VerInfo"), QStringList({"Ver", "SKIN"}));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.startsWith("; note\n[VerInfo]\nVer=110\nSKIN=0\n"));
    QVERIFY(text.contains("[Other]\nA=1\n"));
}

void TestCommon::iniBadIntegerGivesDefault()
{
    TempProgramDir dir;
    IniFile ini(dir.filePath("y.ini"));
    QCOMPARE(ini.readInteger("VerInfo", "Ver", 100), 100);
    QVERIFY(!ini.fileExists());
    QVERIFY(ini.writeString("VerInfo", "Ver", "abc"));
    QCOMPARE(ini.readInteger("VerInfo", "Ver", 100), 100);
}

void TestCommon::scriptedDialogsAnswerInOrder()
{
    ScriptedDialogs dialogs;
    dialogs.answerQuestion(true);
    dialogs.answerInput("홍길동");
    QVERIFY(Dialogs::question(nullptr, "q1"));
    QVERIFY(!Dialogs::question(nullptr, "q2"));
    QString v = "default";
    QVERIFY(Dialogs::input(nullptr, "c", "p", &v));
    QCOMPARE(v, QStringLiteral("홍길동"));
    Dialogs::information(nullptr, "done");
    QCOMPARE(dialogs.messages(), QStringList{"done"});
    QCOMPARE(dialogs.unexpected(), 1);
}

QTEST_MAIN(TestCommon)
#include "TestCommon.moc"
