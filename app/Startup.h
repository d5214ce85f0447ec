#pragma once

#include <QString>
#include <functional>
#include <memory>

struct AppServices;
class TDm;
class TFrmMain;
class QThread;
class QWidget;

// The program's start: splash, clock synchronisation, data folder and tables, upgrade, title,
// data module, main window (behind the single-instance guard), login, then the event loop.
class Startup
{
public:
    struct Seams
    {
        std::function<void()> syncClock;       // default: the SNTP client
        std::function<void(QWidget*)> login;   // default: the login window
        QString instanceLockPath;              // default: the user's own lock
        std::function<AppServices()> services; // default: AppServices::standard()
    };

    Startup();
    explicit Startup(Seams seams);
    ~Startup();

    // Every step up to and including the login. Returns the main window, or nullptr when the
    // start ended early (exitCode then holds the process's exit code).
    TFrmMain* prepare(int* exitCode);
    // prepare(), then show the main window and run the event loop.
    int run();

    TDm* dm() const { return m_dm.get(); }
    TFrmMain* mainWindow() const { return m_main.get(); }
    // Waits for the background check of the table files; true when it has ended.
    bool waitForTableCheck(int ms);

private:
    void startTableCheck();
    bool recoverFolder(const QString& folder, int* exitCode);

    Seams m_seams;
    std::unique_ptr<TDm> m_dm;
    std::unique_ptr<TFrmMain> m_main;
    std::unique_ptr<QThread> m_tableCheck;
};
