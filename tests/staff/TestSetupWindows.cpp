/*
 * Tests for the settings window (TFrmSetup) and the business-profile window (TFrmUser). They check
 * what each window shows on a fresh folder, what reaches the Setup and User tables, and what is
 * refused. Each test builds a StaffWindowFixture and opens a window in one of two ways. It may
 * call show() directly and then pass the dialog outcome to TFrmSetup::finish itself. Or it may
 * call the static execute() with a ModalWatch callback that acts while the modal loop runs. Stored
 * values are always read after reopen(), so they come from disk. Refusals are seen as texts
 * recorded in the fixture's dialogs, not as real message boxes.
 */
#include "AppPaths.h"
#include "PassStore.h"
#include "StaffWindowTest.h"
#include "TFrmSetup.h"
#include "TFrmUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {
// Reads the tables from their files again, so a test sees what was written, not the cursor.
void reopen(StoreFixture& store)
{
    // Closing first drops any pending Insert or Edit on the cursors. A QVERIFY2 failure here only
    // returns from this helper, so the calling test keeps running and may report further failures.
    store.dm().closeAll();
    QString error;
    QVERIFY2(store.dm().openAll(&error), qPrintable(error));
}

// Selecting all first makes the typed text replace the box's content, so a box holding "1" retyped
// as "3" reads "3", not "13". A null box fails the test here instead of crashing.
void retype(QLineEdit* box, const QString& text)
{
    QVERIFY(box);
    box->selectAll();
    typeText(box, text);
}

// The ten fields come in the same order as the edit boxes in the profile tests, so the result
// compares directly with the typed list; index 5 is Tel.
QStringList profileValues(Table& profile)
{
    QStringList values;
    for (const char* field : {"Sangho", "SaNo", "Uptae", "Jongmok", "Name", "Tel", "Fax", "Post", "Juso1", "Juso2"})
        values << profile.field(field).asString();
    return values;
}
} // namespace

// Where a slot has a _data partner, QtTest runs it once per row added there and fetches the
// columns with QFETCH.
class TestSetupWindows : public QObject
{
    Q_OBJECT
private slots:
    void settingsShowTheDefaultsOfAFreshFolder();
    void settingsArePostedOnlyOnOk_data();
    void settingsArePostedOnlyOnOk();
    void nonNumericNumberBoxIsRefused_data();
    void nonNumericNumberBoxIsRefused();
    void profileIsCreatedOnFirstApplyThenEdited();
    void profileClosedWithoutApplyIsCancelled_data();
    void profileClosedWithoutApplyIsCancelled();
    void enterMovesThroughProfileBoxes();
    void passSectionIsStoredOnOk();
    void badPassSettingKeepsTheWindowOpenAndStoresNothing_data();
    void badPassSettingKeepsTheWindowOpenAndStoresNothing();
};

void TestSetupWindows::settingsShowTheDefaultsOfAFreshFolder()
{
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    TFrmSetup w(&f.store.dm());
    w.show();
    // Only showing the window already puts the single Setup row into Edit, before anything is
    // typed.
    QCOMPARE(f.store.dm().DbSetUp.state(), DataSet::State::Edit);
    QCOMPARE(w.findChild<QComboBox*>("cbReader")->currentText(), "KBTYPE");
    QCOMPARE(w.findChild<QComboBox*>("cbPort")->currentText(), "NONE");
    QCOMPARE(w.findChild<QLineEdit*>("edtReadStart")->text(), "1");
    QCOMPARE(w.findChild<QLineEdit*>("edtReadEnd")->text(), "5");
    QCOMPARE(w.findChild<QLineEdit*>("edtEventChk")->text(), "1");
    QCOMPARE(w.findChild<QLineEdit*>("edtBackupChk")->text(), "0");
    QCOMPARE(w.findChild<QLineEdit*>("edtBackupPath")->text(), AppPaths::programFile("Backup"));
    QVERIFY(!w.findChild<QCheckBox*>("chkVisitChk")->isChecked());
    w.close();
    // close() without OK leaves result() at Rejected, so finish gets false. It must return false
    // and still put the table back in Browse.
    QVERIFY(!TFrmSetup::finish(&f.store.dm(), w.result() == QDialog::Accepted, nullptr));
    QCOMPARE(f.store.dm().DbSetUp.state(), DataSet::State::Browse);
}

void TestSetupWindows::settingsArePostedOnlyOnOk_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("확인 posts") << true;
    QTest::newRow("frame close discards") << false;
}

void TestSetupWindows::settingsArePostedOnlyOnOk()
{
    QFETCH(bool, ok);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    const QString backup = QStringLiteral("/자료/백업");
    // The callback acts on the window while execute() blocks in its modal loop, and it decides the
    // outcome by either pressing OK or closing the frame.
    ModalWatch<TFrmSetup> watch([ok, &backup](TFrmSetup* w) {
        // The port list index 2 is expected to be stored as "COM3".
        w->findChild<QComboBox*>("cbPort")->setCurrentIndex(2);
        // The reader combo takes free text, so "RD-9" is stored even though it is not one of the
        // list entries.
        w->findChild<QComboBox*>("cbReader")->setEditText("RD-9");
        retype(w->findChild<QLineEdit*>("edtReadStart"), "3");
        retype(w->findChild<QLineEdit*>("edtReadEnd"), "8");
        // A negative integer is accepted for EventChk; the empty message list below shows that no
        // refusal came up.
        retype(w->findChild<QLineEdit*>("edtEventChk"), "-2");
        retype(w->findChild<QLineEdit*>("edtBackupChk"), "7");
        retype(w->findChild<QLineEdit*>("edtBackupPath"), backup);
        w->findChild<QCheckBox*>("chkVisitChk")->click();
        if (ok)
            w->findChild<QPushButton*>("btnOk")->click();
        else
            w->close();
    });
    // execute() returns true only on the OK path, where the values are also posted.
    QCOMPARE(TFrmSetup::execute(nullptr, &f.store.dm()), ok);
    QVERIFY(watch.ran());
    QVERIFY(f.dialogs.messages().isEmpty());
    Table& setup = f.store.dm().DbSetUp;
    // Both posting and discarding must leave the row in Browse, not in Edit.
    QCOMPARE(setup.state(), DataSet::State::Browse);

    reopen(f.store);
    setup.first();
    // Still exactly one Setup row, so OK edits the existing row rather than appending one.
    QCOMPARE(setup.recordCount(), 1);
    QCOMPARE(setup.field("Port").asString(), ok ? "COM3" : "NONE");
    QCOMPARE(setup.field("Reader").asString(), ok ? "RD-9" : "KBTYPE");
    // ReadStart and ReadEnd are read as floats, while EventChk and BackupChk are read as integers.
    // This matches the two kinds of refusal text in nonNumericNumberBoxIsRefused_data.
    QCOMPARE(setup.field("ReadStart").asFloat(), ok ? 3.0 : 1.0);
    QCOMPARE(setup.field("ReadEnd").asFloat(), ok ? 8.0 : 5.0);
    QCOMPARE(setup.field("EventChk").asInteger(), ok ? -2 : 1);
    QCOMPARE(setup.field("BackupChk").asInteger(), ok ? 7 : 0);
    QCOMPARE(setup.field("BackupPath").asString(), ok ? backup : AppPaths::programFile("Backup"));
    QCOMPARE(setup.field("VisitChk").asBoolean(), ok);
}

void TestSetupWindows::nonNumericNumberBoxIsRefused_data()
{
    // Each row gives the box to spoil, the field it feeds, the bad text and the exact refusal
    // text.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("number field") << "edtReadStart"
                                  << "ReadStart"
                                  << "abc"
                                  << "'abc'은(는) 올바른 숫자가 아닙니다.";
    // "5자리" starts with a digit but is still refused, so the whole text must parse, not only a
    // leading number.
    QTest::newRow("count of digits") << "edtReadEnd"
                                     << "ReadEnd"
                                     << "5자리"
                                     << "'5자리'은(는) 올바른 숫자가 아닙니다.";
    // "1.5" is a valid float but is refused for an integer field, with the integer message rather
    // than the number message.
    QTest::newRow("integer field") << "edtEventChk"
                                   << "EventChk"
                                   << "1.5"
                                   << "'1.5'은(는) 올바른 정수가 아닙니다.";
    QTest::newRow("backup interval") << "edtBackupChk"
                                     << "BackupChk"
                                     << "x"
                                     << "'x'은(는) 올바른 정수가 아닙니다.";
}

void TestSetupWindows::nonNumericNumberBoxIsRefused()
{
    QFETCH(QString, box);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, error);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    Table& setup = f.store.dm().DbSetUp;

    TFrmSetup w(&f.store.dm());
    w.show();
    auto* edit = w.findChild<QLineEdit*>(box);
    retype(edit, text);
    w.findChild<QPushButton*>("btnOk")->click();
    // Exactly one message is recorded, and OK neither closes the window, nor leaves Edit, nor
    // clears the bad text.
    QCOMPARE(f.dialogs.messages(), QStringList{error});
    QVERIFY(w.isVisible());
    QCOMPARE(setup.state(), DataSet::State::Edit);
    QCOMPARE(edit->text(), text);

    // Put right, the same window goes through.
    retype(edit, "9");
    w.findChild<QPushButton*>("btnOk")->click();
    // The count stays at one, so the corrected value produced no second message.
    QCOMPARE(f.dialogs.messages().size(), 1);
    // Because the window was opened with show(), an accepted OK sets result() without any exec
    // loop returning. finish(true) then posts the row.
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(TFrmSetup::finish(&f.store.dm(), true, nullptr));
    reopen(f.store);
    setup.first();
    // The value is read as a float for every field, so "9" in an integer field also compares as
    // 9.0.
    QCOMPARE(setup.field(field).asFloat(), 9.0);
}

void TestSetupWindows::profileIsCreatedOnFirstApplyThenEdited()
{
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    Table& profile = f.store.dm().DbUser;
    // A fresh folder has no profile row, so the first open puts DbUser into Insert rather than
    // Edit.
    QCOMPARE(profile.recordCount(), 0);
    const QStringList first = {"한빛독서실",  "123-45-67890", "서비스",  "독서실",      "홍길동",
                               "02-123-4567", "02-123-4568",  "123-456", "서울시 중구", "2층"};
    {
        TFrmUser w(&f.store.dm());
        w.show();
        QCOMPARE(profile.state(), DataSet::State::Insert);
        const QStringList boxes = {"edtSangho", "edtSaNo", "edtUptae", "edtJongmok", "edtName",
                                   "edtTel",    "edtFax",  "edtPost",  "edtJuso1",   "edtJuso2"};
        // The boxes and the first list share their index order with the fields in profileValues.
        for (int i = 0; i < boxes.size(); ++i)
            retype(w.findChild<QLineEdit*>(boxes[i]), first[i]);
        w.findChild<QPushButton*>("btnApply")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    reopen(f.store);
    QCOMPARE(profile.recordCount(), 1);
    profile.first();
    QCOMPARE(profileValues(profile), first);

    // Opened again: the same row, edited.
    ModalWatch<TFrmUser> watch([&profile](TFrmUser* w) {
        // A row now exists, so the second open edits it instead of inserting another row.
        QVERIFY(profile.state() == DataSet::State::Edit);
        QCOMPARE(w->findChild<QLineEdit*>("edtSangho")->text(), "한빛독서실");
        retype(w->findChild<QLineEdit*>("edtTel"), "031-999-0000");
        w->findChild<QPushButton*>("btnApply")->click();
    });
    QVERIFY(TFrmUser::execute(nullptr, &f.store.dm()));
    QVERIFY(watch.ran());
    QVERIFY(f.dialogs.messages().isEmpty());
    reopen(f.store);
    QCOMPARE(profile.recordCount(), 1);
    profile.first();
    QStringList second = first;
    // Index 5 is Tel, the only box that was retyped.
    second[5] = "031-999-0000";
    QCOMPARE(profileValues(profile), second);
}

void TestSetupWindows::profileClosedWithoutApplyIsCancelled_data()
{
    // Four rows: no profile row or one, closed by the frame or by Esc.
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("esc");
    QTest::newRow("no profile yet, frame close") << false << false;
    QTest::newRow("no profile yet, Esc") << false << true;
    QTest::newRow("profile, frame close") << true << false;
    QTest::newRow("profile, Esc") << true << true;
}

void TestSetupWindows::profileClosedWithoutApplyIsCancelled()
{
    QFETCH(bool, existing);
    QFETCH(bool, esc);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    Table& profile = f.store.dm().DbUser;
    // The existing row is posted straight through the Table, so no window is involved in creating
    // it.
    if (existing) {
        QVERIFY(profile.append());
        profile.field("Sangho").setAsString("한빛독서실");
        QVERIFY(profile.post());
    }
    {
        TFrmUser w(&f.store.dm());
        w.show();
        // This typed change must not reach the file on either way of closing the window.
        retype(w.findChild<QLineEdit*>("edtSangho"), "바뀐상호");
        if (esc)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.close();
        QVERIFY(!w.isVisible());
        // Both ways cancel the pending Insert or Edit, ending in Browse.
        QCOMPARE(profile.state(), DataSet::State::Browse);
    }
    reopen(f.store);
    // Without a profile the cancelled Insert leaves no row; with one, the stored name is
    // unchanged.
    QCOMPARE(profile.recordCount(), existing ? 1 : 0);
    if (existing) {
        profile.first();
        QCOMPARE(profile.field("Sangho").asString(), "한빛독서실");
    }
}

void TestSetupWindows::enterMovesThroughProfileBoxes()
{
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    TFrmUser w(&f.store.dm());
    w.show();
    // Key clicks go to QApplication::focusWidget(), which is set only once the window is active,
    // so the test waits for that. QTRY_COMPARE then polls until the requested focus has arrived.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QStringList order = {"edtSangho", "edtSaNo", "edtUptae", "edtJongmok", "edtName", "edtTel",
                               "edtFax",    "edtPost", "edtJuso1", "edtJuso2",   "btnApply"};
    w.findChild<QWidget*>(order.first())->setFocus();
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), order.first());
    for (int i = 1; i < order.size(); ++i) {
        // Each Return goes to whatever has focus at that moment, so a wrong order fails at the
        // first box that differs.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
    }
    // Enter brought the focus to "적용" without pressing it.
    QVERIFY(w.isVisible());
    // No row was posted, so Return on the last box only moved focus to Apply and did not press it.
    QCOMPARE(f.store.dm().DbUser.recordCount(), 0);

    w.findChild<QWidget*>("edtJuso2")->setFocus();
    // Up and Down move one box backwards and forwards in the same order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget()->objectName(), "edtJuso1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget()->objectName(), "edtJuso2");
}

namespace {
QTableWidget* kindGrid(QWidget* w)
{
    // The pass-kind grid has columns 0 name, 1 days, 2 visits and 3 price, in the same order as
    // the stored tab-separated text.
    return w->findChild<QTableWidget*>("grdPassKinds");
}

void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    // When the cell has no item, QVERIFY returns from this helper before the dereference.
    QVERIFY(grid->item(row, column));
    grid->item(row, column)->setText(text);
}

// Each row becomes its cell texts joined by '|', with an empty string for a missing item, for
// example "1개월|30|0|100000".
QStringList gridRows(QTableWidget* grid)
{
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << cells.join('|');
    }
    return rows;
}

// The helper reopens the tables before reading, and it leaves DbSetUp on its first row so the
// caller can read other fields straight after.
QString storedKinds(StoreFixture& store)
{
    reopen(store);
    Table& setup = store.dm().DbSetUp;
    setup.first();
    return setup.field("PassKinds").asString();
}
} // namespace

void TestSetupWindows::passSectionIsStoredOnOk()
{
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    {
        TFrmSetup w(&f.store.dm());
        w.show();
        // Passes are off on a fresh folder and nothing is sold yet.
        QVERIFY(!w.findChild<QCheckBox*>("chkPassOn")->isChecked());
        QCOMPARE(w.findChild<QComboBox*>("cbPassRefuse")->currentIndex(), 0);
        QCOMPARE(w.findChild<QLineEdit*>("edtPassGrace")->text(), "0");
        QCOMPARE(w.findChild<QLineEdit*>("edtPassWarnDays")->text(), "7");
        QCOMPARE(w.findChild<QLineEdit*>("edtPassWarnVisits")->text(), "3");
        QTableWidget* grid = kindGrid(&w);
        QCOMPARE(grid->rowCount(), 0);

        // A click toggles the box, so from the unchecked default it turns passes on.
        w.findChild<QCheckBox*>("chkPassOn")->click();
        w.findChild<QComboBox*>("cbPassRefuse")->setCurrentIndex(1);
        retype(w.findChild<QLineEdit*>("edtPassGrace"), "2");
        retype(w.findChild<QLineEdit*>("edtPassWarnDays"), "5");
        retype(w.findChild<QLineEdit*>("edtPassWarnVisits"), "1");
        // A new row opens its name for typing; Hangul goes in as typed.
        for (const QString& name : {QStringLiteral("1개월"), QStringLiteral("10회"), QStringLiteral("지울것")}) {
            // The test expects each new row's name cell to be current with a QLineEdit editor
            // already open; Return commits the typed name.
            w.findChild<QPushButton*>("btnKindAdd")->click();
            auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
            QVERIFY(editor);
            typeText(editor, name);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QCOMPARE(grid->rowCount(), 3);
        // The first row gets 30 days and the price "100,000", typed with a comma. The second gets
        // 10 visits and a price of 50000, which the open editor later replaces.
        setCell(grid, 0, 1, "30");
        setCell(grid, 0, 3, "100,000");
        setCell(grid, 1, 2, "10");
        setCell(grid, 1, 3, "50000");
        setCell(grid, 2, 1, "1");
        // Only the selected third row is removed, leaving two rows.
        grid->selectRow(2);
        w.findChild<QPushButton*>("btnKindDelete")->click();
        QCOMPARE(grid->rowCount(), 2);
        // A cell left in typing counts: the price of the visit pass is still open when "확인" is pressed.
        grid->setCurrentCell(1, 3);
        grid->editItem(grid->item(1, 3));
        auto* open = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        QVERIFY(open);
        // The text is set in the open editor and never committed, so OK has to take it from the
        // editor itself.
        open->setText("55000");
        w.findChild<QPushButton*>("btnOk")->click();
        // On failure the last recorded message is printed, to show what was refused.
        QVERIFY2(f.dialogs.messages().isEmpty(), qPrintable(f.dialogs.lastMessage()));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(TFrmSetup::finish(&f.store.dm(), true, nullptr));
    }
    QCOMPARE(PassKinds::parse(storedKinds(f.store)).size(), 2);
    Table& setup = f.store.dm().DbSetUp;
    // Rows are separated by '\n' and fields by '\t'. The comma is stripped from "100,000", empty
    // visit and day cells become 0, and the uncommitted 55000 is kept.
    QCOMPARE(setup.field("PassKinds").asString(), "1개월\t30\t0\t100000\n10회\t0\t10\t55000");
    QVERIFY(setup.field("PassOn").asBoolean());
    // Picking index 1 of the refuse combo is stored as true.
    QVERIFY(setup.field("PassRefuse").asBoolean());
    QCOMPARE(setup.field("PassGrace").asInteger(), 2);
    QCOMPARE(setup.field("PassWarnDays").asInteger(), 5);
    QCOMPARE(setup.field("PassWarnVisits").asInteger(), 1);

    // Opened again, the window shows what is stored.
    TFrmSetup again(&f.store.dm());
    again.show();
    QVERIFY(again.findChild<QCheckBox*>("chkPassOn")->isChecked());
    QCOMPARE(again.findChild<QComboBox*>("cbPassRefuse")->currentIndex(), 1);
    // Read back, the price shows as 100000, without the comma that was typed.
    QCOMPARE(gridRows(kindGrid(&again)), (QStringList{"1개월|30|0|100000", "10회|0|10|55000"}));
    again.close();
    // The return value is ignored here, since this only discards the edit started by show().
    TFrmSetup::finish(&f.store.dm(), false, nullptr);
}

void TestSetupWindows::badPassSettingKeepsTheWindowOpenAndStoresNothing_data()
{
    // Each row fills the second grid row (the first holds the preset "1개월" kind) and sets a grace
    // value, then gives the exact refusal text.
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("grace");
    QTest::addColumn<QString>("error");
    QTest::newRow("no name") << QStringList{" ", "30", "0", "1000"} << "0"
                             << "이용권 종류 2번째 줄: 이용권 이름을 입력하세요.";
    QTest::newRow("days not a number") << QStringList{"한달", "삼십", "0", "1000"} << "0"
                                       << "이용권 종류 2번째 줄: 일수 '삼십'은(는) 올바른 숫자가 아닙니다.";
    QTest::newRow("neither days nor visits") << QStringList{"무제한", "0", "0", "1000"} << "0"
                                             << "이용권 종류 2번째 줄: 기간이나 횟수 중 하나는 정해야 합니다.";
    QTest::newRow("negative price") << QStringList{"할인", "30", "0", "-5000"} << "0"
                                    << "이용권 종류 2번째 줄: 금액은 0에서 100,000,000원 사이로 입력하세요.";
    // 99999999999 does not fit a 32-bit int, yet it is refused with the range message rather than
    // as a non-number.
    QTest::newRow("absurd visits") << QStringList{"많이", "0", "99999999999", "1000"} << "0"
                                   << "이용권 종류 2번째 줄: 횟수는 0에서 9999 사이로 입력하세요.";
    // The name clashes with the preset first row, even though its other cells are valid.
    QTest::newRow("same name twice") << QStringList{"1개월", "31", "0", "1000"} << "0"
                                     << "이용권 종류 2번째 줄: 이용권 종류 '1개월'이(가) 두 번 있습니다.";
    // The grid row itself is valid, so the refusal comes from the grace box and names no grid
    // line.
    QTest::newRow("negative grace") << QStringList{"3개월", "90", "0", "1000"} << "-1"
                                    << "유예 일수는 0에서 365 사이로 입력하세요.";
}

void TestSetupWindows::badPassSettingKeepsTheWindowOpenAndStoresNothing()
{
    QFETCH(QStringList, row);
    QFETCH(QString, grace);
    QFETCH(QString, error);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    // The preset is written with SQL, bypassing the window. The UPDATE has no WHERE and sets every
    // Setup row, then reopen() makes the Table see it.
    const QString kept = PassKinds::format({{"1개월", 30, 0, 100000}});
    QVERIFY(f.store.dm().database.exec("UPDATE Setup SET PassKinds = :k", {{"k", kept}}));
    reopen(f.store);

    ModalWatch<TFrmSetup> watch([&](TFrmSetup* w) {
        QTableWidget* grid = kindGrid(w);
        QCOMPARE(grid->rowCount(), 1);
        w->findChild<QCheckBox*>("chkPassOn")->click();
        retype(w->findChild<QLineEdit*>("edtPassGrace"), grace);
        // The added row becomes row 1, and setCell fills all four of its columns from the data
        // row.
        w->findChild<QPushButton*>("btnKindAdd")->click();
        for (int c = 0; c < 4; ++c)
            setCell(grid, 1, c, row[c]);
        w->findChild<QPushButton*>("btnOk")->click();
        QCOMPARE(f.dialogs.messages(), QStringList{error});
        QVERIFY(w->isVisible());
        // Given up after the message: nothing of it reaches the row.
        w->close();
    });
    QVERIFY(!TFrmSetup::execute(nullptr, &f.store.dm()));
    QVERIFY(watch.ran());
    // Closing after the refusal added no second message.
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(storedKinds(f.store), kept);
    Table& setup = f.store.dm().DbSetUp;
    // PassOn and PassGrace keep their fresh-folder values, false and 0.
    QVERIFY(!setup.field("PassOn").asBoolean());
    QCOMPARE(setup.field("PassGrace").asInteger(), 0);
}

std::unique_ptr<QObject> makeSetupWindowsTest()
{
    // An outside runner receives the test object through this factory.
    return std::make_unique<TestSetupWindows>();
}

#include "TestSetupWindows.moc"
