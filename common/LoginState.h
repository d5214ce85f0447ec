#pragma once

#include <QString>

// Who is at the desk. The start-up owns the one of the program and hands it to those that log
// in and out (the login, the main window, the update and restore commands) and to those that
// read it (the main window, the staff window, the check-in desk, the automatic backup).
class LoginState
{
public:
    QString name() const { return m_name; }
    QString level() const { return m_level; }
    bool isLoggedIn() const { return m_loggedIn; }
    bool isRestricted() const { return m_level == restrictedLevel(); }

    // The name as typed at the login, not as stored.
    void logIn(const QString& name, const QString& level);
    // Nobody is logged in; the last name and level stay shown until the next login.
    void logOut() { m_loggedIn = false; }
    void reset();

    static QString masterLevel() { return QStringLiteral("마스터"); }
    static QString restrictedLevel() { return QStringLiteral("사용제한"); }

private:
    QString m_name;
    QString m_level;
    bool m_loggedIn = false;
};
