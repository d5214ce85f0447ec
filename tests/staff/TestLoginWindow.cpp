/*
 * Tests the staff login window TFrmLogIn against a fresh StaffWindowFixture each time: a test
 * seeds DbDamdang, shows the window, drives its name box, password box and buttons through
 * LoginControls, then checks the LoginState, the table rows, the login button's caption and the
 * messages ScriptedDialogs recorded. The cases run from the first start that creates the master
 * account, through an unreadable or lost table, the outcome table, keyboard use and closing, to
 * modal execution and old scrambled rows turned into hashes on their first login.
 * makeLoginWindowTest hands an instance to the runner in StaffWindowTest.cpp.
 */
#include "AppPaths.h"
#include "IniFile.h"
#include "LoginState.h"
#include "StaffPassword.h"
#include "StaffWindowTest.h"
#include "SystemSettings.h"
#include "TFrmLogIn.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Master serves both as a level and as the name of the account a first start creates; Restricted
// is only ever a level.
const QString Master = QStringLiteral("마스터");
const QString Restricted = QStringLiteral("사용제한");

// Finds the window's controls by object name; a name not found leaves a null pointer, which
// complete() reports, so a test that checks it fails before touching a missing control.
struct LoginControls
{
    explicit LoginControls(TFrmLogIn& w)
        : name(w.findChild<QComboBox*>("cbName")), password(w.findChild<QLineEdit*>("edtPassword")),
          login(w.findChild<QPushButton*>("btnLogin")), cancel(w.findChild<QPushButton*>("btnCancel"))
    {
    }
    bool complete() const { return name && password && login && cancel; }

    QComboBox* name;
    QLineEdit* password;
    QPushButton* login;
    QPushButton* cancel;
};
} // namespace

class TestLoginWindow : public QObject
{
    Q_OBJECT
private slots:
    void firstStartCreatesTheMasterAccount_data();
    void firstStartCreatesTheMasterAccount();
    void unreadableStaffTableAddsNoAccount();
    void failedCheckIsToldAndLogsNobodyIn();
    void loginOutcomes_data();
    void loginOutcomes();
    void enterKeysMoveOnAndLogIn();
    void closingWithoutLoginLeavesTheFlagClear_data();
    void closingWithoutLoginLeavesTheFlagClear();
    void executeRunsModally_data();
    void executeRunsModally();
    void scrambledPasswordLogsInOnceThenIsHashed_data();
    void scrambledPasswordLogsInOnceThenIsHashed();
    void hashIsSaltedAndRejectsOtherPasswords();
};

// An empty setting writes nothing to the settings file, so the window falls back on the built-in
// 1234; the other row writes 4321 and expects that instead.
void TestLoginWindow::firstStartCreatesTheMasterAccount_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("initial");
    QTest::newRow("built-in initial password") << QString() << "1234";
    QTest::newRow("initial password from the settings file") << "4321"
                                                             << "4321";
}

// With an empty account table, showing the window adds exactly one account, named and levelled
// Master, whose password is a hash of the initial password, and shows that password on the login
// button. Typing it logs in and accepts the dialog; a second window then finds the row and adds
// nothing.
void TestLoginWindow::firstStartCreatesTheMasterAccount()
{
    QFETCH(QString, setting);
    QFETCH(QString, initial);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    if (!setting.isEmpty()) {
        IniFile ini(AppPaths::programFile(SystemSettings::fileName()));
        ini.writeString("System", "InitialPassword", setting);
    }
    // A login earlier in the run: showing the window clears it.
    f.logIn("someone", Master);

    TFrmLogIn w(f.store.dm().DbDamdang, f.login);
    LoginControls c(w);
    QVERIFY(c.complete());
    // Showing is what triggers both the first-start check and the clearing of the earlier login.
    w.show();
    QVERIFY(!f.login.isLoggedIn());

    Table& accounts = f.store.dm().DbDamdang;
    QCOMPARE(accounts.recordCount(), 1);
    accounts.first();
    QCOMPARE(accounts.field("dName").asString(), Master);
    QCOMPARE(accounts.field("Level").asString(), Master);
    const QString storedPassword = accounts.field("Passwd").asString();
    QVERIFY(StaffPassword::isHash(storedPassword));
    // The hash must not hold the plain initial password: 4321 must not appear in it, for example.
    QVERIFY(!storedPassword.contains(initial));
    QCOMPARE(c.login->text(), "로 그 인(초기암호:" + initial + ")");
    QCOMPARE(c.name->count(), 1);
    QCOMPARE(c.name->currentText(), Master);

    typeText(c.password, initial);
    c.login->click();
    QVERIFY(f.login.isLoggedIn());
    QCOMPARE(f.login.name(), Master);
    QCOMPARE(f.login.level(), Master);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());

    // The next start finds the account: nothing added, no password on the button.
    TFrmLogIn again(f.store.dm().DbDamdang, f.login);
    again.show();
    QCOMPARE(accounts.recordCount(), 1);
    QCOMPARE(again.findChild<QPushButton*>("btnLogin")->text(), "로그인");
    // Neither window raised a message, so a first start is silent.
    QVERIFY(f.dialogs.messages().isEmpty());
}

// With the staff table hidden, counting its rows fails, so the window cannot tell an empty table
// from an unreachable one; it must show one message, add no master account and offer no initial
// password on the button.
void TestLoginWindow::unreadableStaffTableAddsNoAccount()
{
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    Table& accounts = f.store.dm().DbDamdang;
    Database& db = f.store.dm().database;
    QString error;
    QVERIFY2(hideTable(db, "Damdang", true, &error), qPrintable(error));
    int count = -1;
    QVERIFY(!accounts.countRecords(&count)); // the count really fails, as on a lost server

    TFrmLogIn w(f.store.dm().DbDamdang, f.login);
    LoginControls c(w);
    QVERIFY(c.complete());
    w.show();
    // Compared exactly, the \r\r breaks included, and as the only message.
    QCOMPARE(f.dialogs.messages(), QStringList{"직원 자료를 읽지 못했습니다.\r\r잠시 후 프로그램을 다시 실행하세요."});
    QCOMPARE(c.login->text(), "로그인"); // no initial password offered
    QVERIFY(!f.login.isLoggedIn());

    QVERIFY2(hideTable(db, "Damdang", false, &error), qPrintable(error));
    QVERIFY(accounts.countRecords(&count));
    // A count of 0 after restoring shows nothing was written while the table was unreadable.
    QCOMPARE(count, 0);
}

// The account table lost between showing the window and pressing the button (a dropped server,
// a locked file): the check fails, the user is told, and nobody is logged in, not even with the
// right password.
void TestLoginWindow::failedCheckIsToldAndLogsNobodyIn()
{
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    f.addAccount("Kim", Master, "pw1");
    TFrmLogIn w(f.store.dm().DbDamdang, f.login);
    LoginControls c(w);
    w.show();
    // The only account is preselected, and showing raised no message.
    QCOMPARE(c.name->currentText(), "Kim");
    QVERIFY(f.dialogs.messages().isEmpty());

    Database& db = f.store.dm().database;
    QString error;
    // Hidden only after show, once the name list is already filled, so the failure falls on the
    // password check.
    QVERIFY2(hideTable(db, "Damdang", true, &error), qPrintable(error));
    typeText(c.password, "pw1");
    c.login->click();
    QCOMPARE(f.dialogs.messages().size(), 1);
    // The single message must be of kind error.
    QCOMPARE(f.dialogs.shown().constFirst().kind, QStringLiteral("error"));
    QVERIFY(!f.login.isLoggedIn());
    QVERIFY(w.isVisible());

    // Back again, the same password logs in.
    QVERIFY2(hideTable(db, "Damdang", false, &error), qPrintable(error));
    // No new typing: the password typed before the failed check is still in the box, unlike after
    // a wrong password, which empties it.
    c.login->click();
    QVERIFY(f.login.isLoggedIn());
    QCOMPARE(f.login.name(), "Kim");
}

// Each row gives the name typed, the password typed, the expected login button caption, the name
// and level expected in LoginState, and what the password box holds afterwards: kept on success
// and on an unknown name, emptied on a wrong password.
void TestLoginWindow::loginOutcomes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("caption"); // empty when the login succeeds
    QTest::addColumn<QString>("staffName");
    QTest::addColumn<QString>("staffLevel");
    QTest::addColumn<QString>("passwordAfter");

    const QString wrong = QStringLiteral("비밀번호가 틀립니다.");
    const QString unknown = QStringLiteral("등록되지 않은 사용자");
    QTest::newRow("exact name") << "Kim"
                                << "pw1"
                                << ""
                                << "Kim" << Restricted << "pw1";
    // The account is found whatever the case, yet LoginState keeps the name as typed, kIM, not the
    // stored Kim.
    QTest::newRow("name in another case, kept as typed") << "kIM"
                                                         << "pw1"
                                                         << ""
                                                         << "kIM" << Restricted << "pw1";
    QTest::newRow("wrong password empties the box, keeps the name") << "Kim"
                                                                    << "pw2" << wrong << ""
                                                                    << ""
                                                                    << "";
    QTest::newRow("password is case-sensitive") << "Kim"
                                                << "PW1" << wrong << ""
                                                << ""
                                                << "";
    QTest::newRow("unknown name") << "Lee"
                                  << "pw1" << unknown << ""
                                  << ""
                                  << "pw1";
    // 21 letters, one more than the 20-letter account below, so the name must not be cut down to
    // match that account.
    QTest::newRow("name longer than the field is nobody's") << "abcdefghijklmnopqrstu"
                                                            << "x" << unknown << ""
                                                            << ""
                                                            << "x";
    // An account stored without password logs in with an empty box, and refuses anything else.
    QTest::newRow("account without password") << "Park"
                                              << ""
                                              << ""
                                              << "Park" << Restricted << "";
    QTest::newRow("account without password refuses a password") << "Park"
                                                                 << "a" << wrong << ""
                                                                 << ""
                                                                 << "";
    QTest::newRow("Hangul password") << "최민"
                                     << "비밀번호"
                                     << ""
                                     << "최민" << Master << "비밀번호";
    QTest::newRow("Hangul password, one syllable short") << "최민"
                                                         << "비밀번" << wrong << ""
                                                         << ""
                                                         << "";
    // Name and password both 20 letters long, filling the field, must still match exactly.
    QTest::newRow("full-width password") << "abcdefghijklmnopqrst"
                                         << "abcdefghijklmnopqrst"
                                         << ""
                                         << "abcdefghijklmnopqrst" << Master << "abcdefghijklmnopqrst";
}

// Four accounts are added in order, so the name list holds four entries with Kim first, and the
// row's name is typed over it. Success and a hidden window must go together, and the row count
// must stay 4 whatever the outcome, so no attempt adds or drops an account.
void TestLoginWindow::loginOutcomes()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, caption);
    QFETCH(QString, staffName);
    QFETCH(QString, staffLevel);
    QFETCH(QString, passwordAfter);

    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    f.addAccount("Kim", Restricted, "pw1");
    f.addAccount("Park", Restricted, "");
    f.addAccount("최민", Master, "비밀번호");
    f.addAccount("abcdefghijklmnopqrst", Master, "abcdefghijklmnopqrst");

    TFrmLogIn w(f.store.dm().DbDamdang, f.login);
    LoginControls c(w);
    w.show();
    QCOMPARE(c.name->count(), 4);
    QCOMPARE(c.name->currentText(), "Kim");
    c.name->setEditText(name);
    typeText(c.password, password);
    c.login->click();

    QCOMPARE(f.login.isLoggedIn(), caption.isEmpty());
    QCOMPARE(w.isVisible(), !caption.isEmpty());
    if (caption.isEmpty()) {
        QCOMPARE(f.login.name(), staffName);
        QCOMPARE(f.login.level(), staffLevel);
    } else {
        QCOMPARE(c.login->text(), caption);
        // A failed attempt leaves LoginState with no name.
        QCOMPARE(f.login.name(), QString());
    }
    QCOMPARE(c.name->currentText(), name);
    QCOMPARE(c.password->text(), passwordAfter);
    QCOMPARE(f.store.dm().DbDamdang.recordCount(), 4);
}

void TestLoginWindow::enterKeysMoveOnAndLogIn()
{
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    f.addAccount("Kim", Restricted, "pw1");
    TFrmLogIn w(f.store.dm().DbDamdang, f.login);
    LoginControls c(w);
    w.show();
    w.activateWindow();
    // Keys sent to the window only move focus once it is the active window.
    QVERIFY(QTest::qWaitForWindowActive(&w));

    QTest::keyClick(c.name, Qt::Key_Return);
    // QTRY_COMPARE retries, since focus may move only after queued events are processed.
    QTRY_COMPARE(QApplication::focusWidget(), c.password);
    typeText(c.password, "pw0");
    QTest::keyClick(c.password, Qt::Key_Return);
    // Return in the password box tries the login at once; the wrong password shows its caption and
    // keeps the window open.
    QCOMPARE(c.login->text(), "비밀번호가 틀립니다.");
    // Focus returns to the password box, which a wrong password also empties, so the next typing
    // is not appended to pw0.
    QTRY_COMPARE(QApplication::focusWidget(), c.password);
    QVERIFY(w.isVisible());

    // Trying again needs nothing but the right password.
    typeText(c.password, "pw1");
    // The keypad Enter key logs in as Return does.
    QTest::keyClick(c.password, Qt::Key_Enter);
    QVERIFY(f.login.isLoggedIn());
    QCOMPARE(f.login.name(), "Kim");
    QVERIFY(!w.isVisible());
}

void TestLoginWindow::closingWithoutLoginLeavesTheFlagClear_data()
{
    QTest::addColumn<bool>("cancelButton");
    QTest::newRow("cancel button") << true;
    QTest::newRow("frame close") << false;
}

// Whether closed by Cancel or by the frame, the dialog ends Rejected even with the right password
// typed.
void TestLoginWindow::closingWithoutLoginLeavesTheFlagClear()
{
    QFETCH(bool, cancelButton);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    f.addAccount("Kim", Restricted, "pw1");
    // Logged in beforehand, so a clear flag afterwards shows the window cleared it rather than
    // never set it.
    f.logIn("Kim", Restricted);

    TFrmLogIn w(f.store.dm().DbDamdang, f.login);
    LoginControls c(w);
    w.show();
    typeText(c.password, "pw1");
    if (cancelButton)
        c.cancel->click();
    else
        w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(!f.login.isLoggedIn());
}

void TestLoginWindow::executeRunsModally_data()
{
    QTest::addColumn<bool>("logIn");
    QTest::newRow("logged in") << true;
    QTest::newRow("cancelled") << false;
}

// execute blocks in a modal loop until the dialog closes, so the ModalWatch is set up first and
// its timer acts on the window from inside that loop; the return value is true only when someone
// logged in.
void TestLoginWindow::executeRunsModally()
{
    QFETCH(bool, logIn);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    f.addAccount("Kim", Restricted, "pw1");
    ModalWatch<TFrmLogIn> watch([logIn](TFrmLogIn* w) {
        LoginControls c(*w);
        typeText(c.password, "pw1");
        (logIn ? c.login : c.cancel)->click();
    });
    // No parent is given; the watch finds the window among the top-level widgets.
    QCOMPARE(TFrmLogIn::execute(nullptr, f.store.dm().DbDamdang, f.login), logIn);
    QVERIFY(watch.ran());
    QCOMPARE(f.login.isLoggedIn(), logIn);
}

void TestLoginWindow::scrambledPasswordLogsInOnceThenIsHashed_data()
{
    QTest::addColumn<QString>("password");
    // Each scrambles to bytes above 0x7F; the last two fill the old 20-byte field with such bytes.
    QTest::newRow("four digits") << "1234";
    QTest::newRow("Hangul") << "비밀번호";
    QTest::newRow("twenty letters") << "abcdefghijklmnopqrst";
    QTest::newRow("ten syllables") << "가나다라마바사아자차";
}

// A row written by an older version holds the scramble, which anyone can read back. It must
// still log in, a wrong password must leave it as it is, and the right one replaces it by a hash.
void TestLoginWindow::scrambledPasswordLogsInOnceThenIsHashed()
{
    QFETCH(QString, password);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    TDm& dm = f.store.dm();
    // StaffPassword::scrambled gives the old stored form; its Latin-1 bytes are the exact bytes
    // expected in the file.
    const QString scrambled = StaffPassword::scrambled(password);
    const QByteArray bytes = scrambled.toLatin1();
    // At least one byte above 0x7F, so the file round trip covers bytes outside ASCII.
    QVERIFY(std::any_of(bytes.begin(), bytes.end(), [](char b) { return quint8(b) > 0x7F; }));
    // Written by hand rather than through addAccount, which would store a hash instead.
    QVERIFY(dm.DbDamdang.append());
    dm.DbDamdang.field("dName").setAsString("Kim");
    dm.DbDamdang.field("Level").setAsString(Restricted);
    dm.DbDamdang.field("Passwd").setAsString(scrambled);
    QVERIFY2(dm.DbDamdang.post(), qPrintable(dm.DbDamdang.lastError()));

    // Read back from the file, not from the cursor's copy.
    const auto storedInFile = [&dm]() {
        // Closing and reopening all tables forces a fresh read; failures come back as marker text
        // so the comparison shows them.
        dm.closeAll();
        QString error;
        if (!dm.openAll(&error)) return QStringLiteral("open failed: ") + error;
        if (!dm.DbDamdang.locate("dName", "Kim", false)) return QStringLiteral("no row");
        return dm.DbDamdang.field("Passwd").asString();
    };
    // Compared as hex so that differing high bytes are readable in a failure.
    QCOMPARE(storedInFile().toLatin1().toHex(), bytes.toHex());

    {
        // Each window lives in its own block so it is gone before the file is read again.
        TFrmLogIn w(f.store.dm().DbDamdang, f.login);
        LoginControls c(w);
        w.show();
        c.name->setCurrentText("Kim");
        typeText(c.password, password + "x");
        c.login->click();
        QVERIFY(!f.login.isLoggedIn());
    }
    // A wrong password leaves the scrambled row byte for byte unchanged.
    QCOMPARE(storedInFile().toLatin1().toHex(), bytes.toHex());

    {
        TFrmLogIn w(f.store.dm().DbDamdang, f.login);
        LoginControls c(w);
        w.show();
        c.name->setCurrentText("Kim");
        typeText(c.password, password);
        c.login->click();
        QVERIFY(f.login.isLoggedIn());
    }
    // After the right password the row holds a hash, and that hash matches the same password.
    const QString hashed = storedInFile();
    QVERIFY2(StaffPassword::isHash(hashed), qPrintable(hashed));
    QVERIFY(StaffPassword::matches(hashed, password));

    // The hash logs in the next time too.
    f.login.reset();
    TFrmLogIn w(f.store.dm().DbDamdang, f.login);
    LoginControls c(w);
    w.show();
    c.name->setCurrentText("Kim");
    typeText(c.password, password);
    c.login->click();
    QVERIFY(f.login.isLoggedIn());
    // A second login with the hash rewrites nothing.
    QCOMPARE(storedInFile(), hashed);
}

// Two stored forms of the same password differ, showing a salt, yet each matches 1234; a near
// miss, an empty password and a hash cut short by four characters are all refused.
void TestLoginWindow::hashIsSaltedAndRejectsOtherPasswords()
{
    const QString a = StaffPassword::stored("1234");
    const QString b = StaffPassword::stored("1234");
    QVERIFY(StaffPassword::isHash(a));
    QVERIFY(a != b);
    QVERIFY(StaffPassword::matches(a, "1234"));
    QVERIFY(StaffPassword::matches(b, "1234"));
    QVERIFY(!StaffPassword::matches(a, "1235"));
    QVERIFY(!StaffPassword::matches(a, ""));
    // A damaged hash never logs anybody in.
    QVERIFY(!StaffPassword::matches(a.left(a.size() - 4), "1234"));
    // A string in the stored layout with a round count of 0 is refused even for an empty password.
    QVERIFY(!StaffPassword::matches(QStringLiteral("pbkdf2-sha256$0$AAAA$AAAA0000000000000000"), ""));
}

// Factory called by main in StaffWindowTest.cpp.
std::unique_ptr<QObject> makeLoginWindowTest()
{
    return std::make_unique<TestLoginWindow>();
}

#include "TestLoginWindow.moc"
