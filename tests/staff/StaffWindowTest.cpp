/*
 * Holds the shared pieces behind the staff window tests: the fixture writes accounts straight into
 * the data module's DbDamdang table, typeText sends one key event per character, and main runs the
 * three window test classes in one QApplication.
 */
#include "StaffWindowTest.h"

#include "LoginState.h"
#include "StaffPassword.h"

#include <QTest>

#include <vector>

StaffWindowFixture::StaffWindowFixture() = default;

void StaffWindowFixture::addAccount(const QString& name, const QString& level, const QString& password)
{
    Table& t = store.dm().DbDamdang;
    QVERIFY(t.append());
    t.field("dName").setAsString(name);
    t.field("Level").setAsString(level);
    // An empty password leaves Passwd unset, giving an account without password; any other is
    // written in the form StaffPassword::stored returns.
    if (!password.isEmpty()) t.field("Passwd").setAsString(StaffPassword::stored(password));
    QVERIFY2(t.post(), qPrintable(t.lastError()));
}

bool StaffWindowFixture::selectAccount(const QString& name)
{
    return store.dm().DbDamdang.locate(QStringLiteral("dName"), name, false);
}

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // Only ASCII letters and digits get a key code; any other character, Hangul included, goes
        // as Qt::Key_unknown carrying the character as its text.
        const Qt::Key key =
            c.unicode() < 0x80 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A first argument that names a test class runs that class alone.
    std::vector<char*> args(argv, argv + argc);
    QByteArray only;
    int failed = 0;
    std::vector<std::unique_ptr<QObject>> tests;
    for (auto make : {makeLoginWindowTest, makeStaffAccountsWindowTest, makeSetupWindowsTest})
        tests.push_back(make());
    if (args.size() > 1) {
        for (const auto& test : tests) {
            if (qstrcmp(test->metaObject()->className(), args[1]) == 0) only = args[1];
        }
        // The matched class name is dropped so QTest::qExec does not take it as a test function or
        // option.
        if (!only.isEmpty()) args.erase(args.begin() + 1);
    }
    for (const auto& test : tests) {
        if (!only.isEmpty() && only != test->metaObject()->className()) continue;
        failed += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    // The exit code is the sum of failures over the classes run, so 0 means every test passed.
    return failed;
}
