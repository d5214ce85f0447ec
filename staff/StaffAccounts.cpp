/*
 * Each check compares the logged-in name and level kept at construction. A master may insert and
 * edit any row; anyone else may edit only their own row, with the level locked. Nobody may delete
 * the logged-in row.
 */
#include "StaffAccounts.h"

#include "LoginState.h"

StaffAccounts::StaffAccounts(const QString& staffName, const QString& staffLevel)
    : m_name(staffName), m_level(staffLevel)
{
}

bool StaffAccounts::isMaster() const
{
    return m_level == LoginState::masterLevel();
}

QString StaffAccounts::refuseInsert() const
{
    return isMaster() ? QString() : masterOnlyMessage();
}

QString StaffAccounts::refuseEdit(const QString& rowName, bool* levelLocked) const
{
    *levelLocked = false;
    if (isMaster()) return QString();
    // The comparison is exact and case-sensitive, so a row differing only in letter case is
    // another person's.
    if (rowName != m_name) return ownRowOnlyMessage();
    *levelLocked = true;
    return QString();
}

QString StaffAccounts::refuseDelete(const QString& rowName) const
{
    // Checked before the level: not even a master deletes the account in use.
    if (rowName == m_name) return loggedInRowMessage();
    return isMaster() ? QString() : masterOnlyMessage();
}

QString StaffAccounts::masterOnlyMessage()
{
    return QStringLiteral("사용할 권한이 없습니다.\r\r마스터 권한 사용자만 허용되는 기능입니다.");
}

QString StaffAccounts::ownRowOnlyMessage()
{
    return QStringLiteral("사용할 권한이 없습니다.\r\r본인의 정보만 수정이 가능합니다.");
}

QString StaffAccounts::loggedInRowMessage()
{
    return QStringLiteral("로그인중인 사용자는 삭제할수 없습니다.");
}

QString StaffAccounts::deleteQuestion()
{
    return QStringLiteral("선택된 사용자가 삭제됩니다.\r\r사용자를 삭제할까요?");
}
