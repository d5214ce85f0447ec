#pragma once

#include "LoginState.h"

#include <QString>
#include <functional>
#include <memory>

struct AppServices;
class TDm;
class TFrmMain;
class TFrmSplash;
class StorePreparation;
class QThread;
class QTimer;
class QWidget;

// The program's start: splash, data folder and tables, upgrade, title, data module, main window
// (behind the single-instance guard, with its card reader), login, then the event loop. The main
// window's widgets, the table check and the clock's synchronisation wait until the login window
// has been painted.
class Startup
{
public:
    struct Seams
    {
        std::function<void()> syncClock;                  // default: the SNTP client
        std::function<void(QWidget*, LoginState&)> login; // default: the login window
        QString instanceLockPath;                         // default: the user's own lock
        std::function<AppServices()> services;            // default: AppServices::standard()
    };

    Startup();
    explicit Startup(Seams seams);
    ~Startup();

    // Every step up to and including the login, all on this thread. Returns the main window, or
    // nullptr when the start ended early (exitCode then holds the process's exit code).
    TFrmMain* prepare(int* exitCode);
    // The program's own start: the same steps, but the work on the data folder and its tables
    // (the upgrade's first visit index of a big folder takes half a minute) runs on a thread of
    // its own while the splash paints, names the step and shows how far it is, and the event loop
    // keeps the window alive. Once the work is done, the rest follows in the event loop: the login
    // and the main window shown, or ended called with the exit code when the start ends early.
    // True (exitCode 0): every ending is told through ended.
    bool start(int* exitCode, std::function<void(int exitCode)> ended);
    // start(), then the event loop.
    int run();
    // The splash while the start shows it, else nullptr.
    TFrmSplash* splash() const { return m_splash.get(); }

    TDm* dm() const { return m_dm.get(); }
    // Who is at the desk: made here, handed to the login, the main window and what it opens.
    LoginState& login() { return m_login; }
    TFrmMain* mainWindow() const { return m_main.get(); }
    // True once the background check of the table files has been started.
    bool tableCheckStarted() const { return m_tableCheck != nullptr; }
    // Waits for the background check of the table files; true when it has ended.
    bool waitForTableCheck(int ms);
    // A check that stopped before the end of its round goes on after this long, while the
    // program runs, until the round is done.
    static constexpr int QuietCheckMs = 10 * 60 * 1000;

private:
    // What the preparation found said (its failure ends the start), then finishStart().
    TFrmMain* showPrepared(StorePreparation& job, int* exitCode);
    // After the tables are ready: title, data module (on the connection opened ahead, if any),
    // main window behind the guard, login.
    TFrmMain* finishStart(const QString& openedAhead, int* exitCode);
    void storeReady(StorePreparation* job, std::function<void(int)> ended);
    // What waits until the login window is on the screen; runs once per start.
    void behindLogin();
    void startTableCheck();
    void startClockSync();

    Seams m_seams;
    bool m_behindLoginDone = false;
    LoginState m_login;
    std::unique_ptr<TDm> m_dm;
    std::unique_ptr<TFrmMain> m_main;
    std::unique_ptr<QThread> m_tableCheck;
    std::unique_ptr<QThread> m_clockSync;
    std::unique_ptr<QTimer> m_checkLater;
    std::unique_ptr<TFrmSplash> m_splash;
    std::unique_ptr<StorePreparation> m_preparation;
    std::unique_ptr<QThread> m_preparationThread;
};
