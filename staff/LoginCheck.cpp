#include "LoginCheck.h"

#include "LoginState.h"
#include "PasswordScramble.h"
#include "StaffPassword.h"
#include "Table.h"

#include <QtGlobal>

LoginCheck::LoginCheck(Table& accounts) : m_accounts(accounts) {}

QString LoginCheck::firstAccountCaption()
{
    return QStringLiteral("로 그 인(초기암호:") + PasswordScramble::initialPassword() + QStringLiteral(")");
}

bool LoginCheck::ensureFirstAccount(bool* created, QString* error)
{
    *created = false;
    // Only a table known to be empty gets the account: a count that fails (a lost server, a
    // locked file) must never add a second master with the initial password.
    int count = 0;
    if (!m_accounts.countRecords(&count)) {
        qWarning("staff count failed: %s", qUtf8Printable(m_accounts.lastError()));
        if (error) *error = unreadableAccountsMessage();
        return false;
    }
    if (count > 0) return true;
    const bool ok =
        m_accounts.append() && m_accounts.field("dName").setAsString(firstAccountName()) &&
        m_accounts.field("Passwd").setAsString(StaffPassword::stored(PasswordScramble::initialPassword())) &&
        m_accounts.field("Level").setAsString(LoginState::masterLevel()) && m_accounts.post();
    if (!ok) {
        if (error) *error = m_accounts.lastError();
        m_accounts.cancel();
        return false;
    }
    *created = true;
    return true;
}

QStringList LoginCheck::names()
{
    QStringList list;
    for (m_accounts.first(); !m_accounts.eof(); m_accounts.next())
        list << m_accounts.field("dName").asString();
    return list;
}

LoginCheck::Result LoginCheck::check(const QString& name, const QString& password, QString* level, QString* error)
{
    m_accounts.setError(QString());
    if (!m_accounts.locate(QStringLiteral("dName"), name, true)) {
        if (m_accounts.lastError().isEmpty()) return Result::UnknownName;
        if (error) *error = m_accounts.lastError();
        return Result::Failed;
    }
    // The lookup compares within the field's width; a longer name is nobody's.
    if (m_accounts.field("dName").asString().compare(name, Qt::CaseInsensitive) != 0) return Result::UnknownName;
    const QString storedValue = m_accounts.field("Passwd").asString();
    if (!StaffPassword::matches(storedValue, password)) return Result::WrongPassword;
    if (level) *level = m_accounts.field("Level").asString();
    // An old scrambled password can be read back from a copy of the table; now that the typed
    // text is known to be right, keep a hash instead. A failed write leaves the old form for
    // the next login and does not stop this one.
    if (StaffPassword::needsRehash(storedValue)) {
        if (!(m_accounts.edit() && m_accounts.field("Passwd").setAsString(StaffPassword::stored(password)) &&
              m_accounts.post()))
            m_accounts.cancel();
    }
    return Result::Ok;
}
