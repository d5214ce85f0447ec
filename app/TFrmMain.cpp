/*
 * The main window of the check-in desk. The constructor already wires the command object, its
 * desk, sounds, the occupancy timer and an application-wide key filter, so cards are read before
 * any widget exists. completeBuild makes the toolbar, grids, detail panel, menus and status bar
 * once, on first show or on the first call that needs them. Until the Switch exists, the desk
 * holds the entry mode; after that the Switch holds it and drives the desk through toggled.
 * activate() refreshes the panels, grid layouts, login state, occupancy and pass line after
 * activation and after the menu dialogs. closeEvent runs its saves and close steps only once.
 */
#include "TFrmMain.h"

#include "AppPaths.h"
#include "CheckInDesk.h"
#include "CheckSound.h"
#include "Clock.h"
#include "DataFolder.h"
#include "DataSetModel.h"
#include "DeskLocks.h"
#include "FieldBinding.h"
#include "GridBinding.h"
#include "GridLayout.h"
#include "HelpOpener.h"
#include "LoginState.h"
#include "MainCommands.h"
#include "Occupancy.h"
#include "PassDesk.h"
#include "SellerInfo.h"
#include "SingleInstance.h"
#include "Skin.h"
#include "StatusPanel.h"
#include "SwitchButton.h"
#include "TDm.h"
#include "TFrmAbout.h"
#include "TFrmAnalyze.h"
#include "TFrmBackup.h"
#include "TFrmBirthDayCalcu.h"
#include "TFrmDamdang.h"
#include "TFrmDataRebuild.h"
#include "TFrmDownload.h"
#include "TFrmInside.h"
#include "TFrmLogIn.h"
#include "TFrmRestore.h"
#include "TFrmSetup.h"
#include "TFrmUser.h"
#include "TFrmVisitStats.h"
#include "TFrmZipcode.h"
#include "TFrmZipcodeDownload.h"
#include "UpdateOpener.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#ifndef ENTRYLOGIX_VERSION
// An empty version splits into one part, so versionText reports it as unknown.
#define ENTRYLOGIX_VERSION ""
#endif

namespace {
QString captionFor(bool entry)
{
    return entry ? QStringLiteral("출입 체크 프로그램 [입장 상태]") : QStringLiteral("출입 체크 프로그램 [퇴장 상태]");
}

// A label that reports clicks (the detail panel's "자택전화" and "최종방문").
class ClickLabel : public QLabel
{
public:
    ClickLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
        : QLabel(text, parent), m_onClick(std::move(onClick))
    {
    }

protected:
    // Any button press triggers the callback straight away, without waiting for the release.
    void mousePressEvent(QMouseEvent*) override
    {
        if (m_onClick) m_onClick();
    }

private:
    std::function<void()> m_onClick;
};
} // namespace

TFrmMain::TFrmMain(TDm* dm, LoginState& login, AppServices services, QWidget* parent)
    : QMainWindow(parent), m_dm(dm), m_login(login), m_services(std::move(services))
{
    setObjectName(QStringLiteral("FrmMain"));
    // Closing the window does not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(800, 600);
    // The title starts in entry mode, matching the desk's setEntryMode(true) below.
    setWindowTitle(captionFor(true));

    // The desk and its reader work from the start: a card read while the login window is up is
    // checked as at any other time. The widgets come with completeBuild().
    MainCommands::Views views;
    views.window = this;
    // At this point the views hold only the window; the grids and the monitor are passed later by
    // completeBuild.
    m_commands = new MainCommands(
        m_dm, &m_login, views, [this] { afterModal(); }, this);
    connect(m_commands, &MainCommands::closeRequested, this, &QWidget::close);
    // This goes through setEntryMode, which sends the toggle to the desk directly before the
    // Switch exists and through the Switch afterwards.
    connect(m_commands, &MainCommands::modeToggleRequested, this, [this] { setEntryMode(!entryMode()); });
    m_commands->desk()->setEntryMode(true);
    connect(m_commands->desk(), &CheckInDesk::checked, this, [this](const VisitRecorder::Outcome& outcome) {
        refreshOccupancy();
        refreshPassStanding();
        // A refusal said in the status bar is over once a check goes through again.
        if (outcome.recorded && !m_refusalShown.isEmpty() && statusBar()->currentMessage() == m_refusalShown)
            statusBar()->clearMessage();
    });
    // Checks refused while another desk holds the data: one line that stays in sight, not a box
    // for every card (each card has its own notice, which closes by itself).
    connect(m_commands->desk(), &CheckInDesk::refusedForNow, this, [this](const QString& reason) {
        // Carriage returns become spaces so the reason fits on one status line. The text is kept
        // so that a later recorded check clears only this message, not any other one shown since.
        m_refusalShown = QString(reason).replace(QLatin1Char('\r'), QLatin1Char(' '));
        statusBar()->showMessage(m_refusalShown);
    });
    // While another desk restores or rebuilds the data, the tables here are closed; say why.
    connect(m_dm, &TDm::maintenanceStarted, this, [this] {
        statusBar()->showMessage(DeskLocks::maintenanceNotice().replace(QLatin1Char('\r'), QLatin1Char(' ')));
    });
    // Clears whatever message is showing at the time, not just the maintenance notice.
    connect(m_dm, &TDm::maintenanceEnded, this, [this] { statusBar()->clearMessage(); });
    m_sounds = new DeskSounds(m_commands->desk(), m_services.sound.get(), CheckSound::enabledBySettings(), this);
    auto* occupancyTimer = new QTimer(this);
    occupancyTimer->setObjectName(QStringLiteral("tmrOccupancy"));
    connect(occupancyTimer, &QTimer::timeout, this, &TFrmMain::refreshOccupancy);
    // Every 30 seconds; refreshOccupancy does nothing until the widgets are built.
    occupancyTimer->start(30 * 1000);
    // A keyboard-type reader types wherever the focus is in this window.
    qApp->installEventFilter(this);
    m_commands->openReader();
    // The reader is closed by closeEvent, which runs the close steps in the order they were added.
    addCloseStep([this] { m_commands->closeReader(); });
}

void TFrmMain::completeBuild()
{
    // Runs once. setVisible, activate, the grid-layout methods and refreshLoginState all call it,
    // so the widgets exist whichever of them comes first.
    if (m_built) return;
    m_built = true;
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_toolbar = new QWidget(central);
    m_toolbar->setObjectName(QStringLiteral("pnlToolbar"));
    // The 57 pixels are counted against the middle row's fixed height in buildCentre.
    m_toolbar->setFixedHeight(57);
    buildToolbar(m_toolbar);
    outer->addWidget(m_toolbar);
    auto* body = new QWidget(central);
    buildCentre(body);
    outer->addWidget(body, 1);
    setCentralWidget(central);
    buildMenus();
    buildStatusBar();

    // Applied after every widget, menu and panel exists, so all of them are styled.
    Skin::apply(this);

    MainCommands::Views views;
    views.window = this;
    views.customers = m_grid1;
    views.visits = m_grid2;
    views.monitor = m_monitor;
    m_commands->setViews(views);
    // A mode set before the widgets were made.
    Switch->setChecked(m_commands->desk()->entryMode());
    connect(Switch, &QAbstractButton::toggled, m_commands->desk(), &CheckInDesk::setEntryMode);
    // Needed when the Switch already matched the mode, because then no toggled signal updates the
    // title.
    updateCaption();
    connect(btnInsert, &QToolButton::clicked, m_commands, &MainCommands::newCustomer);
    connect(btnEdit, &QToolButton::clicked, m_commands, &MainCommands::editCustomer);
    connect(btnDelete, &QToolButton::clicked, m_commands, &MainCommands::deleteSelected);
    connect(btnFind, &QToolButton::clicked, m_commands, &MainCommands::findCustomer);
    connect(btnSales, &QToolButton::clicked, m_commands, &MainCommands::check);
    connect(btnAnalyze, &QToolButton::clicked, this, &TFrmMain::analyze);
}

void TFrmMain::setVisible(bool visible)
{
    // Builds before the window is first shown, so the first show already has every widget.
    if (visible) completeBuild();
    QMainWindow::setVisible(visible);
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::holdInstanceGuard(std::unique_ptr<SingleInstance> guard)
{
    m_guard = std::move(guard);
}

QToolButton* TFrmMain::toolButton(const char* name, const QString& caption, const QString& hint)
{
    // The parent is m_toolbar, so completeBuild has to assign it before buildToolbar runs.
    auto* b = new QToolButton(m_toolbar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    // Clicks leave the keyboard focus on the grid that had it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(64, 45);
    QFont f = b->font();
    f.setPointSize(11);
    f.setBold(true);
    b->setFont(f);
    return b;
}

void TFrmMain::buildToolbar(QWidget* host)
{
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(6, 5, 6, 5);
    row->setSpacing(4);
    btnInsert =
        toolButton("btnInsert", QStringLiteral("신규"), QStringLiteral("고객을 신규로 등록합니다.\n단축키 : INSERT"));
    btnEdit = toolButton("btnEdit", QStringLiteral("수정"), QStringLiteral("선택한 고객 정보를 수정합니다."));
    btnDelete = toolButton("btnDelete", QStringLiteral("삭제"),
                           QStringLiteral("선택된 고객 또는 거래 자료를 삭제합니다.\n단축키 : DELETE "));
    btnFind = toolButton("btnFind", QStringLiteral("찾기"), QStringLiteral("고객을 찾습니다.\n단축키 : SPACE BAR"));
    Switch = new SwitchButton(host);
    Switch->setObjectName(QStringLiteral("Switch"));
    Switch->setToolTip(QStringLiteral("입장 / 퇴장 반전 스위치 \n단축키 : F5"));
    btnSales = toolButton("btnSales", QStringLiteral("체크"), QStringLiteral("입장/ 퇴장 처리\n단축키 : 엔터"));
    btnAnalyze = toolButton("btnAnalyze", QStringLiteral("분석"),
                            QStringLiteral("고객등록현황, 기간 입출 현황,  메세지 전송등"));
    btnQuit = toolButton("btnQuit", QStringLiteral("닫기"), QStringLiteral("화면을 닫습니다.\n단축키:ESC"));
    // The buttons appear left to right in this order.
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnInsert, btnEdit, btnDelete, btnFind, Switch, btnSales, btnAnalyze, btnQuit})
        row->addWidget(w);
    // The stretch pushes the occupancy count to the toolbar's right end.
    row->addStretch(1);
    dspOccupancy = new ClickLabel(
        QString(), [this] { openInsideList(); }, host);
    dspOccupancy->setObjectName(QStringLiteral("dspOccupancy"));
    dspOccupancy->setToolTip(QStringLiteral("누르면 입장 중인 고객 목록을 봅니다."));
    dspOccupancy->setCursor(Qt::PointingHandCursor);
    QFont big = dspOccupancy->font();
    big.setPointSize(13);
    big.setBold(true);
    dspOccupancy->setFont(big);
    row->addWidget(dspOccupancy);
    connect(Switch, &QAbstractButton::toggled, this, &TFrmMain::updateCaption);
    connect(btnQuit, &QToolButton::clicked, this, &QWidget::close);
}

void TFrmMain::buildCentre(QWidget* host)
{
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* middle = new QWidget(host);
    auto* mid = new QHBoxLayout(middle);
    mid->setContentsMargins(0, 0, 0, 0);
    m_grid1 = new QTableView(middle);
    m_grid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model1 = new DataSetModel(&m_dm->DbGomast, this);
    new GridBinding(m_grid1, m_model1, this);
    GridLayout::applyDefaultWidths(m_grid1);
    mid->addWidget(m_grid1, 1);

    auto* detail = new QWidget(middle);
    detail->setObjectName(QStringLiteral("pnlDetail"));
    detail->setFixedWidth(411);
    auto* form = new QGridLayout(detail);
    // Each box is bound to one DsGomast field. ClickFocus lets a box get focus only by a mouse
    // click, so keyboard focus does not move into it.
    const auto box = [&](const char* name, const QString& field, bool readOnly) {
        auto* e = new QLineEdit(detail);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        e->setFocusPolicy(Qt::ClickFocus);
        auto* b = new FieldBinding(e, &m_dm->DsGomast, field, e);
        b->setReadOnly(readOnly);
        return e;
    };
    int r = 0;
    // Clicking "자택전화" shows the monitor list beside the visit grid, and clicking "최종방문" hides it
    // again.
    form->addWidget(new ClickLabel(
                        QStringLiteral("자택전화"), [this] { m_monitor->setVisible(true); }, detail),
                    r, 0);
    form->addWidget(box("dspTel1", QStringLiteral("Tel1"), true), r++, 1);
    form->addWidget(new QLabel(QStringLiteral("이동전화"), detail), r, 0);
    form->addWidget(box("dspHP", QStringLiteral("HP"), true), r++, 1);
    form->addWidget(new ClickLabel(
                        QStringLiteral("최종방문"), [this] { m_monitor->setVisible(false); }, detail),
                    r, 0);
    form->addWidget(box("dspLastDate", QStringLiteral("LastDate"), true), r++, 1);
    form->addWidget(new QLabel(QStringLiteral("최초등록"), detail), r, 0);
    form->addWidget(box("dspFirstDate", QStringLiteral("FirstDate"), true), r++, 1);
    form->addWidget(new QLabel(QStringLiteral("방문횟수"), detail), r, 0);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(box("dspIncount", QStringLiteral("Incount"), true), 1);
    dspPassStanding = new QLabel(detail);
    dspPassStanding->setObjectName(QStringLiteral("dspPassStanding"));
    dspPassStanding->setToolTip(QStringLiteral("현재 고객의 이용권"));
    countRow->addWidget(dspPassStanding, 2);
    form->addLayout(countRow, r++, 1);
    // Moving through the grid changes the row many times in a row: read once it rests.
    connect(&m_dm->DsGomast, &DataSource::dataChanged, this, [this] {
        if (m_passRefreshQueued) return;
        m_passRefreshQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_passRefreshQueued = false;
            refreshPassStanding();
        });
    });
    form->addWidget(new QLabel(QStringLiteral("생년월일"), detail), r, 0);
    form->addWidget(box("dspBirthDay", QStringLiteral("BirthDay"), true), r++, 1);
    form->addWidget(new QLabel(QStringLiteral("주소"), detail), r, 0);
    form->addWidget(box("dspJuso1", QStringLiteral("Juso1"), true), r++, 1);
    // The only editable box in the panel, with Hangul input switched on.
    QLineEdit* juso2 = box("edtJuso2", QStringLiteral("Juso2"), false);
    Skin::setHangulInput(juso2);
    form->addWidget(juso2, r++, 1);
    form->addWidget(new QLabel(QStringLiteral("메모"), detail), r, 0, Qt::AlignTop);
    auto* memo = new QPlainTextEdit(detail);
    memo->setObjectName(QStringLiteral("dspMemo"));
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::ClickFocus);
    (new FieldBinding(memo, &m_dm->DsGomast, QStringLiteral("Memo"), memo))->setReadOnly(true);
    form->addWidget(memo, r++, 1);
    // r - 1 is the memo's row, so the memo takes the spare height.
    form->setRowStretch(r - 1, 1);
    mid->addWidget(detail);
    // The toolbar and the middle together keep 300 pixels; the visit panel below takes the rest.
    middle->setFixedHeight(300 - 57);
    form->setContentsMargins(6, 4, 6, 4);
    form->setVerticalSpacing(2);
    memo->setMinimumHeight(20);
    layout->addWidget(middle);

    m_bottom = new QWidget(host);
    m_bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(m_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    m_grid2 = new QTableView(m_bottom);
    m_grid2->setObjectName(QStringLiteral("DBGrid2"));
    m_model2 = new DataSetModel(&m_dm->DbVisit, this);
    new GridBinding(m_grid2, m_model2, this);
    GridLayout::applyDefaultWidths(m_grid2);
    bottom->addWidget(m_grid2, 1);
    m_monitor = new QListWidget(m_bottom);
    m_monitor->setObjectName(QStringLiteral("lstMonitor"));
    m_monitor->setFixedWidth(200);
    m_monitor->setStyleSheet(QStringLiteral("QListWidget { background: #1d2b3a; color: white; }"));
    m_monitor->setFocusPolicy(Qt::NoFocus);
    // Hidden until "자택전화" is clicked.
    m_monitor->setVisible(false);
    bottom->addWidget(m_monitor);
    layout->addWidget(m_bottom, 1);

    for (QTableView* g : {m_grid1, m_grid2}) {
        g->verticalHeader()->setDefaultSectionSize(22);
        g->verticalHeader()->setVisible(false);
        g->setAlternatingRowColors(true);
        // Card numbers typed into the grids arrive as digits.
        g->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhDigitsOnly);
    }
}

void TFrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QAction* blank = bar->addAction(QString());
    blank->setEnabled(false);
    const auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    QMenu* basics = bar->addMenu(QStringLiteral("기초항목"));
    basics->setObjectName(QStringLiteral("menuBasics"));
    menuSetup = item(basics, "menuSetup", QStringLiteral("기초 설정"));
    QAction* user = item(basics, "MenuUser", QStringLiteral("사업자 정보"));
    QAction* zipcode = item(basics, "menuZipcode", QStringLiteral("우편번호"));
    QAction* userList = item(basics, "menuUserList", QStringLiteral("사용자 등록"));
    QAction* logOff = item(basics, "menuLogOff", QStringLiteral("로그 오프"));
    QMenu* data = bar->addMenu(QStringLiteral("자료관리"));
    data->setObjectName(QStringLiteral("menuData"));
    QAction* backup = item(data, "menuBackup", QStringLiteral("자료 백업"));
    menuRestore = item(data, "menuRestore", QStringLiteral("자료 복구"));
    menuDataRebuild = item(data, "menuDataRebuild", QStringLiteral("자료 정리"));
    // The backup never ends the program, so activate follows.
    connect(backup, &QAction::triggered, this, [this] {
        openMaintenance([this] {
            TFrmBackup::execute(this, m_dm, holdCards());
            return false;
        });
    });
    // Restore replaces every table and rebuild packs them: not for restricted staff.
    connect(menuRestore, &QAction::triggered, this, [this] {
        // Checked here as well, in addition to the action being disabled by refreshLoginState.
        if (m_login.isRestricted()) return;
        // The restore reports whether the program must end; openMaintenance then closes the window
        // instead of reactivating it.
        openMaintenance([this] { return TFrmRestore::execute(this, m_dm, m_login, holdCards()); });
    });
    connect(menuDataRebuild, &QAction::triggered, this, [this] {
        if (m_login.isRestricted()) return;
        openMaintenance([this] {
            TFrmDataRebuild::execute(this, m_dm, holdCards());
            return false;
        });
    });
    QAction* eventDay = item(data, "menuEventDay", QStringLiteral("생일/기념일 정리"));
    QAction* stats = item(data, "menuVisitStats", QStringLiteral("방문 통계"));
    connect(stats, &QAction::triggered, this, &TFrmMain::openVisitStatistics);
    QMenu* help = bar->addMenu(QStringLiteral("도움말"));
    help->setObjectName(QStringLiteral("menuHelpMenu"));
    QAction* about = item(help, "menuAbout", QStringLiteral("About"));
    QAction* helpFile = item(help, "menuHelp", QStringLiteral("도움말"));
    QAction* update = item(help, "meuUpdate", QStringLiteral("프로그램 업데이트"));
    QAction* utilDown = item(help, "menuUtilDown", QStringLiteral("유틸리티 다운로드"));
    QAction* zipDown = item(help, "menuZipcodeDown", QStringLiteral("우편번호 다운로드"));
    connect(about, &QAction::triggered, this, [this] { openModal([this] { TFrmAbout::execute(this); }); });
    connect(helpFile, &QAction::triggered, this, [this] { openModal([this] { HelpOpener::open(this); }); });
    connect(utilDown, &QAction::triggered, this, [this] { openModal([this] { TFrmDownload::execute(this); }); });
    // The update utility replaces the program: it ends here in every case, without a backup.
    connect(update, &QAction::triggered, this, [this] {
        UpdateOpener::run(this, m_login);
        close();
    });
    // A new postal code table is read at the next start.
    connect(zipDown, &QAction::triggered, this, [this] {
        // The window closes after the download dialog, whatever its result.
        TFrmZipcodeDownload::execute(this, m_dm);
        close();
    });

    connect(menuSetup, &QAction::triggered, this, &TFrmMain::menuSetupClick);
    connect(user, &QAction::triggered, this, &TFrmMain::menuUserClick);
    connect(userList, &QAction::triggered, this, &TFrmMain::menuUserListClick);
    connect(logOff, &QAction::triggered, this, &TFrmMain::menuLogOffClick);
    connect(eventDay, &QAction::triggered, this,
            [this] { openModal([this] { TFrmBirthDayCalcu::execute(this, m_dm->DbGomast); }); });
    connect(zipcode, &QAction::triggered, this, [this] { openModal([this] { TFrmZipcode::execute(this, m_dm); }); });
}

void TFrmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // The last panel runs to the window's edge; on a narrow window it keeps room enough to show the
    // start of the data folder while the others give way. Panels 0, 2 and 4 are captions.
    const int widths[] = {50, 100, 50, 100, 50, 200, 200, 140};
    for (int i = 0; i < 8; ++i) {
        // Panel 7 keeps its width, panels 0, 2 and 4 are captions, and 1, 3, 5 and 6 may shrink.
        // For example, i = 6 is even but not below 6, so it shrinks.
        const StatusPanel::Give give =
            i == 7 ? StatusPanel::Keeps : (i % 2 == 0 && i < 6 ? StatusPanel::Caption : StatusPanel::Shrinks);
        auto* l = new StatusPanel(widths[i], give, bar);
        l->setObjectName(QStringLiteral("pnlStatus%1").arg(i));
        // Only panel 7 gets stretch 1, so it takes up the status bar's spare width.
        bar->addWidget(l, i == 7 ? 1 : 0);
        m_panels << l;
    }
    m_panels[0]->setText(QStringLiteral("사용자"));
    m_panels[2]->setText(QStringLiteral("권한"));
    m_panels[4]->setText(QStringLiteral("판매자"));
}

StatusPanel* TFrmMain::statusPanel(int i) const
{
    // QList::value returns a null pointer for an index outside 0–7.
    return m_panels.value(i);
}

QString TFrmMain::versionText()
{
    const QString v = QStringLiteral(ENTRYLOGIX_VERSION);
    const QStringList parts = v.split(QLatin1Char('.'));
    if (parts.size() != 4) return QStringLiteral("알수없음");
    return v;
}

QString TFrmMain::iniPath() const
{
    return AppPaths::deskIniFile();
}

void TFrmMain::saveGridLayouts()
{
    // The grids must exist before their widths are saved.
    completeBuild();
    GridLayout::save(m_grid1, iniPath(), QStringLiteral("GOMAST"));
    GridLayout::save(m_grid2, iniPath(), QStringLiteral("VISIT"));
}

void TFrmMain::restoreGridLayouts()
{
    completeBuild();
    GridLayout::restore(m_grid1, iniPath(), QStringLiteral("GOMAST"));
    GridLayout::restore(m_grid2, iniPath(), QStringLiteral("VISIT"));
    // Repaints the grids with the restored column layout.
    m_grid1->viewport()->update();
    m_grid2->viewport()->update();
}

bool TFrmMain::entryMode() const
{
    // Before the build, the desk is the only holder of the mode.
    return Switch ? Switch->isChecked() : m_commands->desk()->entryMode();
}

void TFrmMain::setEntryMode(bool entry)
{
    // The toggled signal then updates both the desk and the caption. If the state is unchanged, no
    // signal is sent and nothing needs to change.
    if (Switch) {
        Switch->setChecked(entry);
        return;
    }
    m_commands->desk()->setEntryMode(entry);
    updateCaption();
}

void TFrmMain::updateCaption()
{
    setWindowTitle(captionFor(entryMode()));
}

void TFrmMain::activate()
{
    // Activation does nothing once closing has begun.
    if (m_closing) return;
    completeBuild();
    if (!m_login.isLoggedIn()) {
        // Queued so that the caller of activate finishes first; the window then closes from the
        // event loop.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (!isMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
    restoreGridLayouts();
    const SellerInfo seller = SellerInfo::read();
    m_panels[5]->setText(seller.name + QStringLiteral(" Tel:") + seller.tel);
    m_panels[6]->setText(QStringLiteral("프로그램 버전 : ") + versionText());
    m_panels[7]->setText(QStringLiteral("데이터 경로 : ") + DataFolder::path());
    // A partly typed card number from before the activation is discarded.
    m_commands->desk()->clearTypedBuffer();
    // Text typed into the address line goes into the row before anything reloads it; it is
    // saved with the next move, as ever.
    FieldBinding::commitAll(this);
    // A row held by the customer editor keeps its place and its state.
    if (!m_dm->DbGomast.isEditing()) m_dm->DbGomast.setIndexFieldNames(QStringLiteral("Gono"));
    refreshLoginState();
    refreshOccupancy();
    refreshPassStanding();
    emit activated();
}

void TFrmMain::refreshLoginState()
{
    completeBuild();
    m_panels[1]->setText(m_login.name());
    m_panels[3]->setText(m_login.level());
    // Everything is enabled first, so logging off to a less restricted user turns the buttons back
    // on.
    for (QToolButton* b : {btnInsert, btnSales, btnDelete, btnAnalyze})
        b->setEnabled(true);
    const bool restricted = m_login.isRestricted();
    for (QAction* a : {menuSetup, menuRestore, menuDataRebuild})
        a->setEnabled(!restricted);
    if (restricted) {
        btnDelete->setEnabled(false);
        btnAnalyze->setEnabled(false);
    }
}

void TFrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only after the first show; the first activation is left to showEvent.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_firstShow) activate();
}

void TFrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        // Deferred so that the first activation runs after the show event has been fully handled.
        QTimer::singleShot(0, this, &TFrmMain::activate);
    }
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    // A second close, for example from a queued close or after maintenance, is accepted without
    // running the steps again.
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    // A detail box being typed into is saved first.
    FieldBinding::commitAll(this);
    // Finishes the customer row's pending edit before the window goes away.
    m_dm->DbGomast.checkBrowseMode();
    saveGridLayouts();
    for (const auto& step : m_closeSteps)
        step();
    // The backup runs only for a logged-in user and only when a backup service was supplied.
    if (m_login.isLoggedIn() && m_services.autoBackup) m_services.autoBackup(this, m_dm, m_login);
    event->accept();
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Keys in either grid go to gridKey. Other widgets of this window are handled only when they
    // are the focus widget, so a key passed on to their parents is not handled twice. A true
    // result consumes the key.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == m_grid1 || widget == m_grid2) {
            if (m_commands->gridKey(static_cast<QTableView*>(widget), key)) return true;
        } else if (widget->window() == this && widget == focusWidget()) {
            // Once per key: the focus widget sees it first, its parents only if it passes it on.
            if (m_commands->windowKey(widget, key)) return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QString TFrmMain::cardBuffer() const
{
    return m_commands->desk()->typedBuffer();
}

CheckInDesk* TFrmMain::desk() const
{
    return m_commands->desk();
}

void TFrmMain::afterModal()
{
    // Skipped while a modal dialog is still open, so the window does not refresh underneath it.
    if (!QApplication::activeModalWidget()) activate();
}

WorkWatcher TFrmMain::holdCards()
{
    // While the files are archived, replaced or packed the cards wait; they are recorded as soon
    // as the work ends, even with its window still open.
    QPointer<CheckInDesk> held = desk();
    // Through the QPointer, the watcher does nothing once the desk is gone. A true argument pauses
    // card recording, and false resumes it.
    return [held](bool running) {
        if (held) held->setPaused(running);
    };
}

void TFrmMain::openMaintenance(const std::function<bool()>& open)
{
    // The callback runs the dialog and reports whether the program must end.
    const bool mustEnd = open();
    if (mustEnd)
        close();
    else
        activate();
}

void TFrmMain::analyze()
{
    if (m_login.isRestricted()) return;
    // afterModal reactivates the window only if no other modal dialog is still open.
    TFrmAnalyze::execute(this, *m_dm, m_services.messages);
    afterModal();
}

void TFrmMain::openModal(const std::function<void()>& open)
{
    // The dialog runs to completion; the window then refreshes whatever it may have changed.
    open();
    activate();
}

void TFrmMain::menuSetupClick()
{
    openModal([this] { TFrmSetup::execute(this, m_dm); });
}

void TFrmMain::menuUserClick()
{
    openModal([this] { TFrmUser::execute(this, m_dm); });
}

void TFrmMain::menuUserListClick()
{
    openModal([this] { TFrmDamdang::execute(this, m_dm, m_login); });
}

void TFrmMain::menuLogOffClick()
{
    TFrmLogIn::execute(this, m_dm->DbDamdang, m_login);
    // The panels and permissions follow whoever logged in.
    refreshLoginState();
    activate();
}

void TFrmMain::refreshOccupancy()
{
    // Counted at the first activation; before that nobody sees it.
    if (!m_built) return;
    Occupancy::Counts counts;
    QString error;
    // A folder being restored or packed: the last count stays until the next refresh.
    if (!m_dm->database.isOpen() || !Occupancy(&m_dm->database).counts(Clock::today(), &counts, &error)) return;
    // Shows the counts for today.
    dspOccupancy->setText(Occupancy::countText(counts));
}

void TFrmMain::refreshPassStanding()
{
    if (!m_built) return;
    Table& customers = m_dm->DbGomast;
    QString line;
    QString error;
    // A folder being restored or packed, or no member: nothing to say.
    if (m_dm->database.isOpen() && customers.isActive() && !customers.isEmpty() &&
        !PassDesk::lineOf(m_dm->database, customers.field(QStringLiteral("Gono")).asString(), Clock::today(), &line,
                          &error))
        line.clear();
    dspPassStanding->setText(line);
    // The label is hidden when there is nothing to show.
    dspPassStanding->setVisible(!line.isEmpty());
}

void TFrmMain::openInsideList()
{
    if (!m_dm->database.isOpen()) return;
    openModal([this] {
        // Picking a customer in the list makes that customer current at the desk.
        TFrmInside::execute(this, &m_dm->database, [this](const QString& gono) { desk()->makeCurrent(gono); });
    });
}

void TFrmMain::openVisitStatistics()
{
    if (!m_dm->database.isOpen()) return;
    openModal([this] { TFrmVisitStats::execute(this, &m_dm->database); });
}
