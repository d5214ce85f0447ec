#pragma once

#include <QString>

// Who may do what in the staff accounts window. Each check returns the refusal to show, or an
// empty text when the command may go on. Names are compared exactly: the login keeps the name
// as typed, so a name typed in another letter case is not the stored one here.
class StaffAccounts
{
public:
    StaffAccounts(const QString& staffName, const QString& staffLevel);

    bool isMaster() const;

    QString refuseInsert() const;
    // levelLocked is set when the own row may be changed but not its level.
    QString refuseEdit(const QString& rowName, bool* levelLocked) const;
    QString refuseDelete(const QString& rowName) const;

    static QString masterOnlyMessage();
    static QString ownRowOnlyMessage();
    static QString loggedInRowMessage();
    static QString deleteQuestion();

private:
    QString m_name;
    QString m_level;
};
