/*
 * Tests for the staff account list (TFrmDamdang) and its entry window (TFrmDamdangInput). They
 * cover which logged-in name and level may add, edit or delete which row, the delete confirmation,
 * password and length rules, saving the name and level, and every way of cancelling an entry. The
 * list window opens the entry window modally, and a ModalWatch callback records what it showed and
 * presses a button. Other tests put the DbDamdang row into Insert or Edit themselves and build the
 * entry window directly. Outcomes are checked through the table's state and row count, the
 * recorded dialog texts, and which password LoginCheck then accepts.
 */
#include "FieldBinding.h"
#include "LoginCheck.h"
#include "LoginState.h"
#include "StaffWindowTest.h"
#include "TFrmDamdang.h"
#include "TFrmDamdangInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
const QString Master = QStringLiteral("마스터");
const QString Restricted = QStringLiteral("사용제한");
// The texts are compared exactly, including the "\r\r" line breaks.
const QString MasterOnly = QStringLiteral("사용할 권한이 없습니다.\r\r마스터 권한 사용자만 허용되는 기능입니다.");
const QString OwnRowOnly = QStringLiteral("사용할 권한이 없습니다.\r\r본인의 정보만 수정이 가능합니다.");
const QString LoggedInRow = QStringLiteral("로그인중인 사용자는 삭제할수 없습니다.");
// The doubled space is part of the exact text the window must show.
const QString Mismatch = QStringLiteral("비밀번호가  일치 하지 않습니다.");

// What the entry window showed when it opened.
struct EntrySeen
{
    // Whether the level combo could be changed, which the tests expect only for a master.
    bool levelEnabled = false;
    QString name;
    // The DbDamdang state while the entry window was open: Insert for adding, Edit for editing.
    DataSet::State state = DataSet::State::Inactive;
};

// Three accounts, the usual desk.
void addDesk(StaffWindowFixture& f)
{
    // The arguments are name, level and password. The passwords "m", "k" and "l" are what later
    // login checks use.
    f.addAccount(Master, Master, "m");
    f.addAccount("Kim", Restricted, "k");
    f.addAccount("Lee", Restricted, "l");
}
} // namespace

class TestStaffAccountsWindow : public QObject
{
    Q_OBJECT
private slots:
    void commandRules_data();
    void commandRules();
    void masterDeletesAnotherAccount_data();
    void masterDeletesAnotherAccount();
    void entrySavesPasswords_data();
    void entrySavesPasswords();
    void entrySavesNameAndLevel_data();
    void entrySavesNameAndLevel();
    void closingTheEntryWindowCancelsTheRow_data();
    void closingTheEntryWindowCancelsTheRow();
};

void TestStaffAccountsWindow::commandRules_data()
{
    QTest::addColumn<QString>("staffName");
    QTest::addColumn<QString>("staffLevel");
    QTest::addColumn<QString>("selected");
    // The refusal column is empty when the command must go through and open the entry window.
    QTest::addColumn<QString>("command"); // a button's objectName, or a key of the window
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("levelEnabled");

    QTest::newRow("master adds") << Master << Master << "Kim"
                                 << "btnInsert"
                                 << "" << true;
    QTest::newRow("restricted may not add") << "Kim" << Restricted << "Kim"
                                            << "btnInsert" << MasterOnly << false;
    // A level that is neither master nor restricted is refused like a restricted one.
    QTest::newRow("unknown level may not add") << "Kim"
                                               << "직원"
                                               << "Kim"
                                               << "btnInsert" << MasterOnly << false;
    QTest::newRow("master edits another, level too") << Master << Master << "Kim"
                                                     << "btnEdit"
                                                     << "" << true;
    QTest::newRow("master edits own, level too") << Master << Master << Master << "btnEdit"
                                                 << "" << true;
    QTest::newRow("restricted edits own, not the level") << "Kim" << Restricted << "Kim"
                                                         << "btnEdit"
                                                         << "" << false;
    QTest::newRow("restricted may not edit another") << "Kim" << Restricted << "Lee"
                                                     << "btnEdit" << OwnRowOnly << false;
    // The login name "kim" does not own the stored row "Kim", so the own-row test is case
    // sensitive.
    QTest::newRow("own row means the name exactly as stored") << "kim" << Restricted << "Kim"
                                                              << "btnEdit" << OwnRowOnly << false;
    // Deleting the logged-in row is refused with the logged-in message even for a master, before
    // the level is looked at.
    QTest::newRow("master may not delete own") << Master << Master << Master << "btnDelete" << LoggedInRow << false;
    QTest::newRow("restricted may not delete own") << "Kim" << Restricted << "Kim"
                                                   << "btnDelete" << LoggedInRow << false;
    // Deleting another row as a restricted user gets the master-only message instead.
    QTest::newRow("restricted may not delete another") << "Kim" << Restricted << "Lee"
                                                       << "btnDelete" << MasterOnly << false;
    QTest::newRow("Insert key adds") << Master << Master << "Kim"
                                     << "Insert"
                                     << "" << true;
    QTest::newRow("Enter key edits") << "Kim" << Restricted << "Kim"
                                     << "Return"
                                     << "" << false;
    QTest::newRow("Delete key deletes") << Master << Master << Master << "Delete" << LoggedInRow << false;
}

void TestStaffAccountsWindow::commandRules()
{
    QFETCH(QString, staffName);
    QFETCH(QString, staffLevel);
    QFETCH(QString, selected);
    QFETCH(QString, command);
    QFETCH(QString, refusal);
    QFETCH(bool, levelEnabled);

    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    addDesk(f);
    // Logging in as the given name and level makes the window apply the rules for that user.
    f.logIn(staffName, staffLevel);
    Table& accounts = f.store.dm().DbDamdang;

    TFrmDamdang w(&f.store.dm(), f.login);
    w.show();
    // Selecting the row moves the DbDamdang cursor, which is the row the commands act on.
    QVERIFY(f.selectAccount(selected));
    EntrySeen seen;
    ModalWatch<TFrmDamdangInput> watch([&seen, &accounts](TFrmDamdangInput* entry) {
        seen.levelEnabled = entry->findChild<QComboBox*>("cbLevel")->isEnabled();
        seen.name = entry->findChild<QLineEdit*>("edtName")->text();
        seen.state = accounts.state();
        // Cancel is pressed so that no command changes data, which keeps the checks below the same
        // for every row.
        entry->findChild<QPushButton*>("btnCancel")->click();
    });
    if (command.startsWith("btn")) {
        auto* button = w.findChild<QPushButton*>(command);
        QVERIFY(button);
        button->click();
    } else {
        // A key missing from the map would yield Qt::Key(0), but every key row in the data is
        // listed.
        const QMap<QString, Qt::Key> keys = {
            {"Insert", Qt::Key_Insert}, {"Return", Qt::Key_Return}, {"Delete", Qt::Key_Delete}};
        QTest::keyClick(w.findChild<QTableView*>("DBGrid1"), keys.value(command));
    }

    const bool insert = command == "btnInsert" || command == "Insert";
    // A refusal shows exactly one message and never opens the entry window.
    if (!refusal.isEmpty()) {
        QCOMPARE(f.dialogs.messages(), QStringList{refusal});
        QVERIFY(!watch.ran());
    } else {
        QVERIFY(f.dialogs.messages().isEmpty());
        QVERIFY(watch.ran());
        QCOMPARE(seen.levelEnabled, levelEnabled);
        QCOMPARE(seen.state, insert ? DataSet::State::Insert : DataSet::State::Edit);
        // An insert opens with an empty name box, while an edit shows the selected row's name.
        QCOMPARE(seen.name, insert ? QString() : selected);
    }
    // No confirmation is asked, even for the refused deletes, so the refusal comes before the
    // question.
    QVERIFY(f.dialogs.questions().isEmpty());
    // Whether refused or cancelled, no row is added, changed into pending state or removed.
    QCOMPARE(accounts.state(), DataSet::State::Browse);
    QCOMPARE(accounts.recordCount(), 3);
}

void TestStaffAccountsWindow::masterDeletesAnotherAccount_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("confirmed") << true;
    QTest::newRow("declined") << false;
}

void TestStaffAccountsWindow::masterDeletesAnotherAccount()
{
    QFETCH(bool, yes);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    addDesk(f);
    f.logIn(Master, Master);
    TFrmDamdang w(&f.store.dm(), f.login);
    w.show();
    QVERIFY(f.selectAccount("Lee"));
    // The answer is queued before the click, since the question is asked within the click itself.
    f.dialogs.answerQuestion(yes);
    w.findChild<QPushButton*>("btnDelete")->click();

    QCOMPARE(f.dialogs.questions(), QStringList{"선택된 사용자가 삭제됩니다.\r\r사용자를 삭제할까요?"});
    QVERIFY(f.dialogs.messages().isEmpty());
    Table& accounts = f.store.dm().DbDamdang;
    // A confirmed delete removes Lee and leaves 2 rows; a declined one leaves all 3.
    QCOMPARE(accounts.recordCount(), yes ? 2 : 3);
    QCOMPARE(f.selectAccount("Lee"), !yes);
}

void TestStaffAccountsWindow::entrySavesPasswords_data()
{
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("loginPassword"); // what logs in afterwards

    // The length limit counts bytes, with one Hangul syllable taking two bytes, so ten syllables
    // fill the 20-byte limit.
    const QString tooLong =
        QStringLiteral("비밀번호가 너무 깁니다.\r\r영문·숫자 20자, 한글 10자까지 사용할 수 있습니다.");
    const QString twentyBytes = QString(10, QChar(u'가'));
    QTest::newRow("new account with a password") << true << "pw"
                                                 << "pw"
                                                 << ""
                                                 << "pw";
    // A new account with both boxes empty is saved with no password, so an empty password then
    // logs in.
    QTest::newRow("new account with both boxes empty has no password") << true << ""
                                                                       << ""
                                                                       << ""
                                                                       << "";
    // When editing, both boxes empty keep "old" rather than clearing it.
    QTest::newRow("both boxes empty keep the password") << false << ""
                                                        << ""
                                                        << ""
                                                        << "old";
    QTest::newRow("matching boxes set a new password") << false << "new1"
                                                       << "new1"
                                                       << ""
                                                       << "new1";
    // Typing into only one of the two boxes counts as a mismatch.
    QTest::newRow("only the confirmation typed") << false << ""
                                                 << "abc" << Mismatch << "old";
    QTest::newRow("only the password typed") << true << "abc"
                                             << "" << Mismatch << "";
    QTest::newRow("different texts") << false << "abc"
                                     << "abd" << Mismatch << "old";
    QTest::newRow("ten syllables fill the field") << false << twentyBytes << twentyBytes << "" << twentyBytes;
    // Eleven syllables are 22 bytes, over the 20-byte limit, so they are refused and "old" stays.
    QTest::newRow("eleven syllables are 22 bytes")
        << false << twentyBytes + "가" << twentyBytes + "가" << tooLong << "old";
    QTest::newRow("21 letters") << false << QString(21, 'a') << QString(21, 'a') << tooLong << "old";
}

void TestStaffAccountsWindow::entrySavesPasswords()
{
    QFETCH(bool, newRow);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, refusal);
    QFETCH(QString, loginPassword);

    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    f.addAccount("Kim", Restricted, "old");
    Table& accounts = f.store.dm().DbDamdang;
    // A new row logs in as Choi and an edited row as Kim; both must end with the Restricted level.
    const QString name = newRow ? QStringLiteral("Choi") : QStringLiteral("Kim");
    if (newRow)
        QVERIFY(accounts.append());
    else
        QVERIFY(f.selectAccount("Kim") && accounts.edit());
    // Remembered so that a refusal can be shown to leave the row pending, not cancelled.
    const DataSet::State pending = accounts.state();

    TFrmDamdangInput w(&f.store.dm(), nullptr, !newRow);
    w.show();
    if (newRow) {
        typeText(w.findChild<QLineEdit*>("edtName"), name);
        // Index 1 of the level list must give Restricted, which the level check at the end
        // expects.
        w.findChild<QComboBox*>("cbLevel")->setCurrentIndex(1);
    }
    typeText(w.findChild<QLineEdit*>("edtPassword"), password);
    typeText(w.findChild<QLineEdit*>("edtConfirm"), confirm);
    w.findChild<QPushButton*>("btnApply")->click();

    if (refusal.isEmpty()) {
        QVERIFY(f.dialogs.messages().isEmpty());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(accounts.state(), DataSet::State::Browse);
    } else {
        QCOMPARE(f.dialogs.messages(), QStringList{refusal});
        QVERIFY(w.isVisible());
        QCOMPARE(accounts.state(), pending);
        // Cancel after the refusal discards the pending row before the counts are checked.
        w.findChild<QPushButton*>("btnCancel")->click();
    }
    // The new Choi row counts only when it was saved.
    QCOMPARE(accounts.recordCount(), newRow && refusal.isEmpty() ? 2 : 1);
    // A refused new row was cancelled, so there is no account left to log into.
    if (newRow && !refusal.isEmpty()) return;
    QString level;
    // LoginCheck is built on the same table and also returns the stored level, which is then
    // compared.
    QCOMPARE(LoginCheck(accounts).check(name, loginPassword, &level), LoginCheck::Result::Ok);
    QCOMPARE(level, Restricted);
}

void TestStaffAccountsWindow::entrySavesNameAndLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::newRow("level picked from the list") << Master;
    QTest::newRow("level typed in") << "직원";
}

void TestStaffAccountsWindow::entrySavesNameAndLevel()
{
    QFETCH(QString, level);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    addDesk(f);
    f.logIn(Master, Master);
    Table& accounts = f.store.dm().DbDamdang;

    TFrmDamdang w(&f.store.dm(), f.login);
    w.show();
    QVERIFY(f.selectAccount("Kim"));
    // The callback renames Kim and sets the level, either by picking it from the list or by typing
    // it.
    ModalWatch<TFrmDamdangInput> watch([&level](TFrmDamdangInput* entry) {
        auto* name = entry->findChild<QLineEdit*>("edtName");
        name->selectAll();
        typeText(name, "김철수");
        auto* box = entry->findChild<QComboBox*>("cbLevel");
        // findText returns -1 for a level that is not in the list, such as "직원", which is then
        // typed into the editable combo.
        const int i = box->findText(level);
        if (i >= 0)
            box->setCurrentIndex(i);
        else
            box->setEditText(level);
        entry->findChild<QPushButton*>("btnApply")->click();
    });
    w.findChild<QPushButton*>("btnEdit")->click();
    QVERIFY(watch.ran());
    QVERIFY(f.dialogs.messages().isEmpty());

    // The old name is gone and the count stays 3, so the edit renamed the row in place.
    QVERIFY(!f.selectAccount("Kim"));
    QVERIFY(f.selectAccount("김철수"));
    QCOMPARE(accounts.field("Level").asString(), level);
    QCOMPARE(accounts.recordCount(), 3);
    QString stored;
    // Kim's password "k" still works, because the password boxes were left empty.
    QCOMPARE(LoginCheck(accounts).check("김철수", "k", &stored), LoginCheck::Result::Ok);
}

void TestStaffAccountsWindow::closingTheEntryWindowCancelsTheRow_data()
{
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("how");
    // Six rows: new or changed row, each closed by the Cancel button, the frame or Esc.
    for (bool isNew : {true, false}) {
        const char* kind = isNew ? "new row" : "changed row";
        QTest::addRow("%s, cancel button", kind) << isNew << "button";
        QTest::addRow("%s, frame close", kind) << isNew << "frame";
        QTest::addRow("%s, Esc", kind) << isNew << "esc";
    }
}

void TestStaffAccountsWindow::closingTheEntryWindowCancelsTheRow()
{
    QFETCH(bool, newRow);
    QFETCH(QString, how);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    f.addAccount("Kim", Restricted, "old");
    Table& accounts = f.store.dm().DbDamdang;
    if (newRow)
        QVERIFY(accounts.append());
    else
        QVERIFY(f.selectAccount("Kim") && accounts.edit());

    {
        TFrmDamdangInput w(&f.store.dm());
        w.show();
        auto* name = w.findChild<QLineEdit*>("edtName");
        name->selectAll();
        typeText(name, "Changed");
        typeText(w.findChild<QLineEdit*>("edtPassword"), "new");
        typeText(w.findChild<QLineEdit*>("edtConfirm"), "new");
        // The typed name is in the row by now, as after leaving the box.
        QVERIFY(FieldBinding::commitAll(&w));
        QCOMPARE(accounts.field("dName").asString(), "Changed");
        if (how == "button")
            w.findChild<QPushButton*>("btnCancel")->click();
        else if (how == "frame")
            w.close();
        else
            QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        // All three ways end Rejected, with the pending Insert or Edit cancelled.
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(accounts.state(), DataSet::State::Browse);
    }
    QVERIFY(f.dialogs.messages().isEmpty());
    // The appended row is gone and the edited row is back to Kim, whose password is still "old",
    // so the typed new password was dropped too.
    QCOMPARE(accounts.recordCount(), 1);
    QVERIFY(!f.selectAccount("Changed"));
    QVERIFY(f.selectAccount("Kim"));
    QCOMPARE(LoginCheck(accounts).check("Kim", "old", nullptr), LoginCheck::Result::Ok);
}

std::unique_ptr<QObject> makeStaffAccountsWindowTest()
{
    // An outside runner receives the test object through this factory.
    return std::make_unique<TestStaffAccountsWindow>();
}

#include "TestStaffAccountsWindow.moc"
