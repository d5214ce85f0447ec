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

    // Transitional: the maintenance windows and the automatic backup still reach the state
    // through these. They act on the state the start-up shares (see shareWithStaticCallers), or
    // on a state of their own when none is shared. To be removed once those take the object.
    static QString staffName();
    static QString staffLevel();
    static bool loggedIn();
    static void set(const QString& name, const QString& level);
    static void setLoggedIn(bool loggedIn);
    static void clear();
    // The state the static functions act on; nullptr gives them their own again.
    static void shareWithStaticCallers(LoginState* state);
    static LoginState* sharedWithStaticCallers();

private:
    QString m_name;
    QString m_level;
    bool m_loggedIn = false;
};
