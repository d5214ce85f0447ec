#pragma once

#include "AppServices.h"
#include "WorkSpan.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class CheckInDesk;
class DataSetModel;
class MainCommands;
class GridBinding;
class LoginState;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableView;
class QToolButton;
class SingleInstance;
class StatusPanel;
class SwitchButton;
class TDm;

// The main window: toolbar, the customer grid with the current customer's details and visits,
// the status bar and the menus. It keeps itself in step with the login state each time it
// becomes active, and saves its grid layouts when it closes.
class DeskSounds;

class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // The data module and the login state are the start-up's; the window hands them on to the
    // windows it opens.
    TFrmMain(TDm* dm, LoginState& login, AppServices services = {}, QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The widgets: toolbar, grids with their models, details, menus, status bar and the look. Made
    // apart from the window, so the start can show the login window first and build them behind
    // it; done at the latest when the window is shown, activated or closed. Once only.
    void completeBuild();
    bool isBuilt() const { return m_built; }
    void setVisible(bool visible) override;

    // Keeps the single-instance guard until the window is destroyed.
    void holdInstanceGuard(std::unique_ptr<SingleInstance> guard);

    // What happens each time the window becomes active; also called after every modal window
    // opened from here closes.
    void activate();
    void refreshLoginState();

    bool entryMode() const;
    void setEntryMode(bool entry);
    // The characters typed into the grids since the last number.
    QString cardBuffer() const;

    QString iniPath() const;
    void saveGridLayouts();
    void restoreGridLayouts();

    TDm* dm() const { return m_dm; }
    LoginState& login() const { return m_login; }
    MainCommands* commands() const { return m_commands; }
    CheckInDesk* desk() const;
    // The widgets below are nullptr until completeBuild().
    QTableView* customerGrid() const { return m_grid1; }
    QTableView* visitGrid() const { return m_grid2; }
    QListWidget* monitorList() const { return m_monitor; }
    StatusPanel* statusPanel(int i) const;
    // Members inside now and today's visits, counted again after every check, at every
    // activation and every half minute (another desk may share the folder).
    QLabel* occupancyLabel() const { return dspOccupancy; }
    void refreshOccupancy();
    // The current member's pass beside the visit count ("잔여 5회", "이용권 없음"); nothing while
    // passes are off. Follows the current row, and is read again after every check and activation.
    QLabel* passStandingLabel() const { return dspPassStanding; }
    void refreshPassStanding();
    // The list of members inside now; its double-click makes that member current.
    void openInsideList();
    // The visit charts ("방문 통계").
    void openVisitStatistics();

    // Runs while the window closes, after the layouts are saved (the card reader closes its
    // port here) and before the automatic backup check.
    void addCloseStep(std::function<void()> step) { m_closeSteps.push_back(std::move(step)); }

    static QString versionText();

signals:
    void activated();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QWidget* host);
    void buildCentre(QWidget* host);
    void buildMenus();
    void buildStatusBar();
    QToolButton* toolButton(const char* name, const QString& caption, const QString& hint);
    void updateCaption();
    void openModal(const std::function<void()>& open);
    // After a window opened from here closes; windows still open above keep the main window waiting.
    void afterModal();
    void openMaintenance(const std::function<bool()>& open);
    // Given to the maintenance windows: the desk holds its cards while their work runs.
    WorkWatcher holdCards();
    void analyze();

    void menuSetupClick();
    void menuUserClick();
    void menuUserListClick();
    void menuLogOffClick();

    TDm* m_dm;
    LoginState& m_login;
    AppServices m_services;
    MainCommands* m_commands = nullptr;
    std::unique_ptr<SingleInstance> m_guard;
    bool m_closing = false;
    bool m_built = false;
    bool m_firstShow = true;
    std::vector<std::function<void()>> m_closeSteps;

    QToolButton* btnInsert = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnDelete = nullptr;
    QToolButton* btnFind = nullptr;
    SwitchButton* Switch = nullptr;
    QToolButton* btnSales = nullptr;
    QToolButton* btnAnalyze = nullptr;
    QToolButton* btnQuit = nullptr;
    QTableView* m_grid1 = nullptr;
    QTableView* m_grid2 = nullptr;
    DataSetModel* m_model1 = nullptr;
    DataSetModel* m_model2 = nullptr;
    QListWidget* m_monitor = nullptr;
    QWidget* m_bottom = nullptr;
    QWidget* m_toolbar = nullptr;
    QList<StatusPanel*> m_panels;
    QLabel* dspOccupancy = nullptr;
    QLabel* dspPassStanding = nullptr;
    bool m_passRefreshQueued = false;
    DeskSounds* m_sounds = nullptr;
    QAction* menuSetup = nullptr;
    QAction* menuRestore = nullptr;
    QAction* menuDataRebuild = nullptr;
    QString m_refusalShown;
};
