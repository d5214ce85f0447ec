#pragma once

#include <QString>
#include <QStringList>

class Table;

// The login against the account table: the first master account of an empty table, the names
// offered, and the check of a name and password. Messages go on the login button, so the
// caller shows the returned text there.
class LoginCheck
{
public:
    enum class Result
    {
        Ok,
        UnknownName,
        WrongPassword,
        Failed
    };

    explicit LoginCheck(Table& accounts);

    // Adds the account "마스터" with the initial password when the table is known to have no row.
    // created tells whether it did; false with error when the table could not be counted or
    // refused the row.
    bool ensureFirstAccount(bool* created, QString* error);
    // Every account name in table order.
    QStringList names();
    // Finds the account by name, ignoring letter case, and compares the scrambled password.
    // On Ok, level holds the account's level.
    Result check(const QString& name, const QString& password, QString* level, QString* error = nullptr);

    static QString firstAccountName() { return QStringLiteral("마스터"); }
    static QString loginCaption() { return QStringLiteral("로그인"); }
    static QString firstAccountCaption();
    static QString unknownNameCaption() { return QStringLiteral("등록되지 않은 사용자"); }
    static QString unreadableAccountsMessage()
    {
        return QStringLiteral("직원 자료를 읽지 못했습니다.\r\r잠시 후 프로그램을 다시 실행하세요.");
    }
    static QString wrongPasswordCaption() { return QStringLiteral("비밀번호가 틀립니다."); }

private:
    Table& m_accounts;
};
