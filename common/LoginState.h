#pragma once

#include <QString>

// Who is at the desk: written only by the login, read by the main window, the staff window
// and the automatic backup.
class LoginState
{
public:
    static QString staffName();
    static QString staffLevel();
    static bool loggedIn();

    static void set(const QString& name, const QString& level);
    static void setLoggedIn(bool loggedIn);
    static void clear();

    static QString masterLevel() { return QStringLiteral("마스터"); }
    static QString restrictedLevel() { return QStringLiteral("사용제한"); }
};
