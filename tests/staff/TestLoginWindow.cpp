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
const QString Master = QStringLiteral("마스터");
const QString Restricted = QStringLiteral("사용제한");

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
    void loginOutcomes_data();
    void loginOutcomes();
    void enterKeysMoveOnAndLogIn();
    void closingWithoutLoginLeavesTheFlagClear_data();
    void closingWithoutLoginLeavesTheFlagClear();
    void executeRunsModally_data();
    void executeRunsModally();
    void scrambledPasswordSurvivesStorage_data();
    void scrambledPasswordSurvivesStorage();
};

void TestLoginWindow::firstStartCreatesTheMasterAccount_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("initial");
    QTest::newRow("built-in initial password") << QString() << "1234";
    QTest::newRow("initial password from the settings file") << "4321"
                                                             << "4321";
}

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
    StaffWindowFixture::logIn("someone", Master);

    TFrmLogIn w;
    LoginControls c(w);
    QVERIFY(c.complete());
    w.show();
    QVERIFY(!LoginState::loggedIn());

    Table& accounts = f.store.dm().DbDamdang;
    QCOMPARE(accounts.recordCount(), 1);
    accounts.first();
    QCOMPARE(accounts.field("dName").asString(), Master);
    QCOMPARE(accounts.field("Level").asString(), Master);
    QCOMPARE(accounts.field("Passwd").asString(), StaffPassword::stored(initial));
    QCOMPARE(c.login->text(), "로 그 인(초기암호:" + initial + ")");
    QCOMPARE(c.name->count(), 1);
    QCOMPARE(c.name->currentText(), Master);

    typeText(c.password, initial);
    c.login->click();
    QVERIFY(LoginState::loggedIn());
    QCOMPARE(LoginState::staffName(), Master);
    QCOMPARE(LoginState::staffLevel(), Master);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());

    // The next start finds the account: nothing added, no password on the button.
    TFrmLogIn again;
    again.show();
    QCOMPARE(accounts.recordCount(), 1);
    QCOMPARE(again.findChild<QPushButton*>("btnLogin")->text(), "로그인");
    QVERIFY(f.dialogs.messages().isEmpty());
}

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
    QTest::newRow("name longer than the field is nobody's") << "abcdefghijklmnopqrstu"
                                                            << "x" << unknown << ""
                                                            << ""
                                                            << "x";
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
    QTest::newRow("full-width password") << "abcdefghijklmnopqrst"
                                         << "abcdefghijklmnopqrst"
                                         << ""
                                         << "abcdefghijklmnopqrst" << Master << "abcdefghijklmnopqrst";
}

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

    TFrmLogIn w;
    LoginControls c(w);
    w.show();
    QCOMPARE(c.name->count(), 4);
    QCOMPARE(c.name->currentText(), "Kim");
    c.name->setEditText(name);
    typeText(c.password, password);
    c.login->click();

    QCOMPARE(LoginState::loggedIn(), caption.isEmpty());
    QCOMPARE(w.isVisible(), !caption.isEmpty());
    if (caption.isEmpty()) {
        QCOMPARE(LoginState::staffName(), staffName);
        QCOMPARE(LoginState::staffLevel(), staffLevel);
    } else {
        QCOMPARE(c.login->text(), caption);
        QCOMPARE(LoginState::staffName(), QString());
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
    TFrmLogIn w;
    LoginControls c(w);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    QTest::keyClick(c.name, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), c.password);
    typeText(c.password, "pw0");
    QTest::keyClick(c.password, Qt::Key_Return);
    QCOMPARE(c.login->text(), "비밀번호가 틀립니다.");
    QTRY_COMPARE(QApplication::focusWidget(), c.password);
    QVERIFY(w.isVisible());

    // Trying again needs nothing but the right password.
    typeText(c.password, "pw1");
    QTest::keyClick(c.password, Qt::Key_Enter);
    QVERIFY(LoginState::loggedIn());
    QCOMPARE(LoginState::staffName(), "Kim");
    QVERIFY(!w.isVisible());
}

void TestLoginWindow::closingWithoutLoginLeavesTheFlagClear_data()
{
    QTest::addColumn<bool>("cancelButton");
    QTest::newRow("cancel button") << true;
    QTest::newRow("frame close") << false;
}

void TestLoginWindow::closingWithoutLoginLeavesTheFlagClear()
{
    QFETCH(bool, cancelButton);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    f.addAccount("Kim", Restricted, "pw1");
    StaffWindowFixture::logIn("Kim", Restricted);

    TFrmLogIn w;
    LoginControls c(w);
    w.show();
    typeText(c.password, "pw1");
    if (cancelButton)
        c.cancel->click();
    else
        w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(!LoginState::loggedIn());
}

void TestLoginWindow::executeRunsModally_data()
{
    QTest::addColumn<bool>("logIn");
    QTest::newRow("logged in") << true;
    QTest::newRow("cancelled") << false;
}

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
    QCOMPARE(TFrmLogIn::execute(nullptr), logIn);
    QVERIFY(watch.ran());
    QCOMPARE(LoginState::loggedIn(), logIn);
}

void TestLoginWindow::scrambledPasswordSurvivesStorage_data()
{
    QTest::addColumn<QString>("password");
    // Each scrambles to bytes above 0x7F; the last two fill the field with such bytes.
    QTest::newRow("four digits") << "1234";
    QTest::newRow("Hangul") << "비밀번호";
    QTest::newRow("twenty letters") << "abcdefghijklmnopqrst";
    QTest::newRow("ten syllables") << "가나다라마바사아자차";
}

void TestLoginWindow::scrambledPasswordSurvivesStorage()
{
    QFETCH(QString, password);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    const QString stored = StaffPassword::stored(password);
    const QByteArray bytes = stored.toLatin1();
    QVERIFY(std::any_of(bytes.begin(), bytes.end(), [](char b) { return quint8(b) > 0x7F; }));

    f.addAccount("Kim", Restricted, password);
    // Read back from the file, not from the cursor's copy.
    TDm& dm = f.store.dm();
    dm.closeAll();
    QString error;
    QVERIFY2(dm.openAll(&error), qPrintable(error));
    QVERIFY(dm.DbDamdang.locate("dName", "Kim", false));
    QCOMPARE(dm.DbDamdang.field("Passwd").asString().toLatin1().toHex(), bytes.toHex());

    TFrmLogIn w;
    LoginControls c(w);
    w.show();
    typeText(c.password, password);
    c.login->click();
    QVERIFY(LoginState::loggedIn());
}

std::unique_ptr<QObject> makeLoginWindowTest()
{
    return std::make_unique<TestLoginWindow>();
}

#include "TestLoginWindow.moc"
