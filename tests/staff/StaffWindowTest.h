#pragma once

#include "LoginState.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// What every window test here starts from: a fresh program folder with its tables and data
// module, scripted dialogs, and nobody logged in.
class StaffWindowFixture
{
public:
    StaffWindowFixture();

    StoreFixture store;
    ScriptedDialogs dialogs;

    // Adds an account straight into the table.
    void addAccount(const QString& name, const QString& level, const QString& password);
    // Makes the account table's current row the one with this name.
    bool selectAccount(const QString& name);
    // Logs in by the login state alone, as the login window would leave it.
    void logIn(const QString& name, const QString& level) { login.logIn(name, level); }

    // Who is at the desk: what the start-up hands to the windows; nobody at first.
    LoginState login;
};

// Types text into a widget key by key; unlike QTest::keyClicks it takes Hangul too.
void typeText(QWidget* widget, const QString& text);

// Runs an action on the first visible top-level window of type W, once a modal loop shows it.
// Stops looking when it goes out of scope or after about two seconds, so a window that never
// opens leaves nothing behind for the next test.
template <typename W> class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(W*)> action)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, action] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) {
                    m_timer.stop();
                    ++m_runs;
                    action(window);
                    return;
                }
            }
            if (++m_tries > 200) m_timer.stop();
        });
        m_timer.start(10);
    }

    bool ran() const { return m_runs > 0; }

private:
    QTimer m_timer;
    int m_tries = 0;
    int m_runs = 0;
};

std::unique_ptr<QObject> makeLoginWindowTest();
std::unique_ptr<QObject> makeStaffAccountsWindowTest();
std::unique_ptr<QObject> makeSetupWindowsTest();
