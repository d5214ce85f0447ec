/*
 * Tests the Surem window's phrase library on a fixture database. Each test writes rows straight
 * into the Emoticon table with addPhrase, then builds the window. The Phrases helper finds the
 * window's theme combo, grid, buttons, memo and length label by object name. The test drives those
 * controls, then checks what the grid lists (listed) and what the table holds (stored). Boxes the
 * window would show are read back from the fixture's recorded dialogs.
 */
#include "DataSetModel.h"
#include "PhraseLibraryBinder.h"
#include "SuremFixture.h"
#include "TFrmSurem.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {

// The Surem window's phrase library controls.
struct Phrases
{
    // findChild returns null when no child has that type and object name, and nothing here checks
    // for it, so these names must match the window's controls.
    explicit Phrases(TFrmSurem& w)
        : themes(w.findChild<QComboBox*>(QStringLiteral("CbEmoticon"))),
          grid(w.findChild<QTableView*>(QStringLiteral("DBGrid"))),
          save(w.findChild<QPushButton*>(QStringLiteral("btnSaveMessage"))),
          remove(w.findChild<QPushButton*>(QStringLiteral("btnDeleteMessge"))),
          memo(w.findChild<QPlainTextEdit*>(QStringLiteral("edtMessage"))),
          length(w.findChild<QLabel*>(QStringLiteral("dspLen")))
    {
    }

    // Reads column 0 of each model row as text, in model order; an empty model gives an empty
    // list.
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 0).data().toString();
        return out;
    }

    // The current index is set first so that a handler reading the view's current row and one
    // using the signal's index see the same row. Emitting doubleClicked directly needs no visible
    // window or mouse event.
    void doubleClick(int row)
    {
        grid->setCurrentIndex(grid->model()->index(row, 0));
        emit grid->doubleClicked(grid->model()->index(row, 0));
    }

    QComboBox* themes;
    QTableView* grid;
    QPushButton* save;
    QPushButton* remove;
    QPlainTextEdit* memo;
    QLabel* length;
};

void addPhrase(SuremFixture& fx, int theme, const QString& text)
{
    // Gubun takes the theme number and aText the phrase. Num is left out so the table supplies it,
    // and stored() orders by that column.
    QSqlQuery q(fx.store.dm().database.connection());
    q.prepare(QStringLiteral("INSERT INTO Emoticon (Gubun, aText) VALUES (?, ?)"));
    q.addBindValue(theme);
    q.addBindValue(text);
    q.exec();
}

QStringList stored(SuremFixture& fx)
{
    // Each row becomes "theme:text" in Num order, so a phrase saved under theme 7 reads "7:"
    // followed by its text.
    QStringList out;
    QSqlQuery q(fx.store.dm().database.connection());
    q.exec(QStringLiteral("SELECT Gubun, aText FROM Emoticon ORDER BY Num"));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    return out;
}

} // namespace

class TestPhraseLibrary : public QObject
{
    Q_OBJECT
private slots:
    void listsNothingUntilAThemeIsChosen();
    void savedPhraseKeepsLineBreaksAndIsListed();
    void saveRefused_data();
    void saveRefused();
    void deleteRemovesCurrentPhrase();
    void copyReplacesMemoAndIsCut();
    void failingStatementShowsErrorAndStaysUsable();
};

void TestPhraseLibrary::listsNothingUntilAThemeIsChosen()
{
    SuremFixture fx;
    addPhrase(fx, 1, QStringLiteral("사랑해요"));
    addPhrase(fx, 7, QStringLiteral("기타 문구"));
    TFrmSurem w(fx.store.dm().database);
    Phrases p(w);
    // The tester watches the grid's model for the whole test and reports any inconsistent model
    // signal as a QtTest failure.
    QAbstractItemModelTester tester(p.grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // No theme is selected at start, so the combo shows its placeholder and the grid lists nothing
    // even though two phrases exist.
    QCOMPARE(p.themes->currentIndex(), -1);
    QCOMPARE(p.themes->placeholderText(), QStringLiteral("선택"));
    QCOMPARE(p.themes->count(), 8);
    QCOMPARE(p.themes->itemText(7), QStringLiteral("기타"));
    QCOMPARE(p.grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("메세지 내용"));
    QCOMPARE(p.listed(), QStringList());

    // Index 0 lists both theme 1 and theme 7, index 7 lists only theme 7, and index 3 lists none.
    // Index 0 covers all themes, and another index picks the Gubun of that number.
    p.themes->setCurrentIndex(0);
    QCOMPARE(p.listed(), QStringList({"사랑해요", "기타 문구"}));
    p.themes->setCurrentIndex(7);
    QCOMPARE(p.listed(), QStringList({"기타 문구"}));
    p.themes->setCurrentIndex(3);
    QCOMPARE(p.listed(), QStringList());
}

void TestPhraseLibrary::savedPhraseKeepsLineBreaksAndIsListed()
{
    SuremFixture fx;
    TFrmSurem w(fx.store.dm().database);
    Phrases p(w);
    p.themes->setCurrentIndex(7);
    p.memo->setPlainText(QStringLiteral("첫 줄\n둘째 줄\n셋째 줄"));
    p.save->click();

    QCOMPARE(fx.dialogs.messages(), QStringList());
    // The memo's \n line breaks are saved as \r\n, and a successful save shows no box.
    QCOMPARE(stored(fx), QStringList{"7:첫 줄\r\n둘째 줄\r\n셋째 줄"});
    QCOMPARE(p.listed().size(), 1);

    // Copied back, the phrase has its three lines again.
    p.memo->clear();
    p.doubleClick(0);
    // Copying back turns the saved \r\n into \n again.
    QCOMPARE(p.memo->toPlainText(), QStringLiteral("첫 줄\n둘째 줄\n셋째 줄"));
}

void TestPhraseLibrary::saveRefused_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("listedAfter");

    // Index -1 and index 0 are both refused with the same message, since neither is one theme.
    // They differ only in what stays listed: nothing for -1, every phrase for 0. An empty memo
    // under theme 3 is refused with another message.
    QTest::newRow("no theme chosen") << -1 << "안녕"
                                     << "저장할 테마를 선택하세요." << QStringList();
    QTest::newRow("all themes") << 0 << "안녕"
                                << "저장할 테마를 선택하세요." << QStringList{"축하해요"};
    QTest::newRow("empty memo") << 3 << ""
                                << "저장할 내용이 없습니다." << QStringList{"축하해요"};
}

void TestPhraseLibrary::saveRefused()
{
    QFETCH(int, theme);
    QFETCH(QString, memo);
    QFETCH(QString, message);
    QFETCH(QStringList, listedAfter);

    SuremFixture fx;
    addPhrase(fx, 3, QStringLiteral("축하해요"));
    TFrmSurem w(fx.store.dm().database);
    Phrases p(w);
    p.themes->setCurrentIndex(theme);
    p.memo->setPlainText(memo);
    p.save->click();

    // Each refusal shows exactly one message and leaves the table unchanged.
    QCOMPARE(fx.dialogs.messages(), QStringList{message});
    QCOMPARE(stored(fx), QStringList{"3:축하해요"});
    QCOMPARE(p.listed(), listedAfter);
}

void TestPhraseLibrary::deleteRemovesCurrentPhrase()
{
    SuremFixture fx;
    addPhrase(fx, 2, QStringLiteral("하나"));
    addPhrase(fx, 2, QStringLiteral("둘"));
    addPhrase(fx, 5, QStringLiteral("비 오는 날"));
    TFrmSurem w(fx.store.dm().database);
    Phrases p(w);

    // Nothing listed yet: nothing to delete.
    p.remove->click();
    // With no theme chosen the grid is empty, so delete does nothing and shows nothing.
    QCOMPARE(stored(fx).size(), 3);

    p.themes->setCurrentIndex(2);
    // Theme 2 lists its two phrases in Num order, so row 1 is the second one added.
    p.grid->setCurrentIndex(p.grid->model()->index(1, 0));
    p.remove->click();
    QCOMPARE(stored(fx), QStringList({"2:하나", "5:비 오는 날"}));
    QCOMPARE(p.listed(), QStringList{"하나"});

    p.remove->click();
    QCOMPARE(p.listed(), QStringList());
    // The grid is empty by now, so this click leaves theme 5's phrase alone.
    p.remove->click();
    QCOMPARE(stored(fx), QStringList{"5:비 오는 날"});
    QCOMPARE(fx.dialogs.messages(), QStringList());
}

void TestPhraseLibrary::copyReplacesMemoAndIsCut()
{
    SuremFixture fx;
    addPhrase(fx, 1, QStringLiteral("짧은 문구"));
    addPhrase(fx, 1, QString(50, QChar(0xAC00))); // 100 bytes, put in by another program
    TFrmSurem w(fx.store.dm().database);
    Phrases p(w);
    p.themes->setCurrentIndex(1);

    p.memo->setPlainText(QStringLiteral("쓰던 내용"));
    p.doubleClick(0);
    QCOMPARE(p.memo->toPlainText(), QStringLiteral("짧은 문구"));

    p.doubleClick(1);
    // The 50 syllables are cut to 40, which is 80 bytes at two bytes a syllable, so the memo is
    // full and the cut is reported once.
    QCOMPARE(p.memo->toPlainText(), QString(40, QChar(0xAC00)));
    QCOMPARE(p.length->text(), QStringLiteral("80/80"));
    QCOMPARE(fx.dialogs.messages(), QStringList{"더 이상 입력 할 수 없습니다."});
}

void TestPhraseLibrary::failingStatementShowsErrorAndStaysUsable()
{
    SuremFixture fx;
    addPhrase(fx, 4, QStringLiteral("힘내세요"));
    QSqlQuery q(fx.store.dm().database.connection());
    // The trigger aborts every insert into Emoticon with this text, so the save's statement fails
    // inside the database.
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER Emoticon.refuse BEFORE INSERT ON Emoticon "
                                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")));
    TFrmSurem w(fx.store.dm().database);
    Phrases p(w);
    p.themes->setCurrentIndex(4);
    p.memo->setPlainText(QStringLiteral("새 문구"));
    p.save->click();

    // The failure shows one box with a fixed caption and the database's error text. The grid still
    // lists and copies the old phrase afterwards.
    QCOMPARE(fx.dialogs.shown().size(), 1);
    QCOMPARE(fx.dialogs.shown().at(0).caption, QStringLiteral("에러 발생!"));
    QVERIFY(fx.dialogs.shown().at(0).text.contains(QStringLiteral("disk is full")));
    QCOMPARE(p.listed(), QStringList{"힘내세요"});
    p.doubleClick(0);
    QCOMPARE(p.memo->toPlainText(), QStringLiteral("힘내세요"));
}

QTEST_MAIN(TestPhraseLibrary)
#include "TestPhraseLibrary.moc"
