/*
 * Runs a modal window that sends text messages to a loaded recipient list through a dynamically
 * loaded service library. The constructor builds the widgets, loads the library and restores the
 * stored id, and execute fills the recipient model from a query, showing the window only if that
 * worked. Login, balance and send each run as a job through startSend, and updateButtons lets only
 * one run at a time; sending also needs a completed login and no earlier send that failed to
 * start. Progress and per-recipient results from the send job update the counters and the
 * recipient model, and closing saves the id once.
 */
#include "TFrmSurem.h"

#include "Clock.h"
#include "Dialogs.h"
#include "GatewayAccountJobs.h"
#include "LumwaveIni.h"
#include "MergedHeaderView.h"
#include "MessageWindowParts.h"
#include "PhraseLibraryBinder.h"
#include "ShellOpen.h"
#include "Skin.h"
#include "SmsText.h"
#include "SuremRecipientModel.h"
#include "SuremResultText.h"
#include "SystemSettings.h"
#include "TFrmDllDownLoad.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

using MessageWindowParts::button;
using MessageWindowParts::thousands;

// Taken from the login job's wording; openPage shows it when a page that needs the id is asked for
// while the id box is empty.
const QString kEnterId = SuremLoginJob::enterIdText();

// Pale until a login shows real figures. The second is the Windows colour value 8000FF, which
// is stored blue-green-red.
const QString kIdleFigure = QStringLiteral("QLineEdit { color: #E7E7E7; background: white; }");
// Only showBalance applies this, after a login or balance query; nothing in this window puts the
// pale style back afterwards.
const QString kLiveFigure = QStringLiteral("QLineEdit { color: #FF0080; background: white; }");

// Every balance figure starts in the pale style, so the box looks empty until showBalance fills it
// with real numbers.
QLineEdit* figureBox(const QString& name, QWidget* parent)
{
    QLineEdit* box = MessageWindowParts::figureBox(name, 100, parent);
    box->setStyleSheet(kIdleFigure);
    return box;
}

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace

// m_qrMessage is a query on the given database, parented to the window; buildLayout hands it to
// the phrase library binder.
TFrmSurem::TFrmSurem(Database& database, QWidget* parent) : SendDialog(parent), m_qrMessage(&database, this)
{
    setObjectName(QStringLiteral("FrmSurem"));
    setWindowTitle(caption());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_qrMessage.setObjectName(QStringLiteral("QrMessage"));
    m_recipients = new SuremRecipientModel(this);

    // buildLayout must run first: loadLibrary writes the status label and calls updateButtons, and
    // fillPalette fills AdvGrid1, all of which buildLayout creates.
    buildLayout();
    Skin::apply(this);
    loadLibrary();
    // The send table starts empty and is replaced only when a send job finishes, whatever its
    // outcome.
    MemTable.clear();
    fillPalette();
    // The stored id fills the box last; closing writes whatever the box holds at that point back
    // to the same store.
    edtUserId->setText(LumwaveIni().suremId());
}

TFrmSurem::~TFrmSurem()
{
    // A send still under way stops before the library it calls goes.
    abandonSend();
    // closing is guarded by m_closed, so if it already ran the id is not saved a second time.
    closing();
    delete m_phrases;
    m_phrases = nullptr;
    // The library is unloaded last, after the running send has been abandoned and the phrase
    // binder deleted.
    m_lib.unload();
    MemTable.clear();
}

void TFrmSurem::buildLayout()
{
    resize(940, 660);
    // Top panel: account, service buttons and the balance box.
    const MessageWindowParts::TopPanel t = MessageWindowParts::topPanel(this, 0);
    QVBoxLayout* outer = t.outer;
    QFrame* top = t.panel;
    QHBoxLayout* topRow = t.row;
    edtUserId = t.userId;
    edtPassword = t.password;
    // The password box holds at most ten characters.
    edtPassword->setMaxLength(10);

    btnLogIn = button(QStringLiteral("btnLogIn"), QStringLiteral("로그인"), top);
    btnCharge = button(QStringLiteral("btnCharge"), QStringLiteral("요금충전"), top);
    BtnReport = button(QStringLiteral("BtnReport"), QStringLiteral("전송결과"), top);
    btnYeyak = button(QStringLiteral("btnYeyak"), QStringLiteral("예약/기타"), top);
    btnQuit = button(QStringLiteral("btnQuit"), QStringLiteral("닫기"), top);
    // The five service buttons share one minimum height and sit left to right in this order; the
    // stretch after them pushes the balance buttons and box to the right edge.
    for (QPushButton* b : {btnLogIn, btnCharge, BtnReport, btnYeyak, btnQuit}) {
        b->setMinimumHeight(44);
        topRow->addWidget(b);
    }
    topRow->addStretch(1);
    auto* rightButtons = new QVBoxLayout;
    btnJanpay = button(QStringLiteral("btnJanpay"), QStringLiteral("잔액 조회"), top);
    btnReg = button(QStringLiteral("btnReg"), QStringLiteral("신규가입"), top);
    rightButtons->addWidget(btnJanpay);
    rightButtons->addWidget(btnReg);
    topRow->addLayout(rightButtons);

    auto* balance = new QFrame(top);
    balance->setObjectName(QStringLiteral("pnlBalance"));
    balance->setStyleSheet(QStringLiteral("#pnlBalance { background: white; border: 1px solid #a9b8ca; }"));
    auto* balanceGrid = new QGridLayout(balance);
    balanceGrid->setContentsMargins(8, 4, 8, 4);
    balanceGrid->addWidget(label(QStringLiteral("현재잔액 :"), balance), 0, 0);
    dsptotalprice = figureBox(QStringLiteral("dsptotalprice"), balance);
    balanceGrid->addWidget(dsptotalprice, 0, 1);
    balanceGrid->addWidget(label(QStringLiteral("가능건수 :"), balance), 1, 0);
    dspcallprice = figureBox(QStringLiteral("dspcallprice"), balance);
    balanceGrid->addWidget(dspcallprice, 1, 1);
    topRow->addWidget(balance);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // Left panel: counters, memo, sender, reservation, send.
    auto* left = new QFrame(this);
    left->setObjectName(QStringLiteral("pnlLeft"));
    // Fixed at 270 pixels, so only the right-hand layout, added with stretch 1, grows with the
    // window.
    left->setFixedWidth(270);
    auto* leftGrid = new QGridLayout(left);
    leftGrid->setContentsMargins(4, 4, 4, 4);
    int row = 0;
    auto* counters = new QHBoxLayout;
    counters->addWidget(label(QStringLiteral("전체"), left));
    dspTotal = new QLabel(QStringLiteral("0"), left);
    dspTotal->setObjectName(QStringLiteral("dspTotal"));
    dspTotal->setMinimumWidth(50);
    counters->addWidget(dspTotal);
    counters->addWidget(label(QStringLiteral("발송"), left));
    dspCurrent = new QLabel(QStringLiteral("0"), left);
    dspCurrent->setObjectName(QStringLiteral("dspCurrent"));
    dspCurrent->setMinimumWidth(50);
    counters->addWidget(dspCurrent);
    counters->addStretch(1);
    leftGrid->addLayout(counters, row++, 0, 1, 4);
    ProgressBar1 = new QProgressBar(left);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Range 0–100 only until a send starts; the send job's first progress report resets it to the
    // recipient total.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    leftGrid->addWidget(ProgressBar1, row++, 0, 1, 4);
    // edtMessageChange rewrites this as the current length over 80.
    dspLen = new QLabel(QStringLiteral("0/80"), left);
    dspLen->setObjectName(QStringLiteral("dspLen"));
    dspLen->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    leftGrid->addWidget(dspLen, row++, 0, 1, 4);
    edtMessage = new QPlainTextEdit(left);
    edtMessage->setObjectName(QStringLiteral("edtMessage"));
    Skin::setHangulInput(edtMessage);
    edtMessage->setMinimumHeight(150);
    leftGrid->addWidget(edtMessage, row++, 0, 1, 4);
    leftGrid->addWidget(label(QStringLiteral("상호"), left), row, 0);
    edtUserName = new QLineEdit(left);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtUserName->setReadOnly(true);
    leftGrid->addWidget(edtUserName, row++, 1, 1, 3);
    leftGrid->addWidget(label(QStringLiteral("번호"), left), row, 0);
    edtPhone1 = new QLineEdit(left);
    edtPhone2 = new QLineEdit(left);
    edtPhone3 = new QLineEdit(left);
    int part = 1;
    for (QLineEdit* e : {edtPhone1, edtPhone2, edtPhone3}) {
        e->setObjectName(QStringLiteral("edtPhone%1").arg(part));
        e->setReadOnly(true);
        leftGrid->addWidget(e, row, part++);
    }
    ++row;
    leftGrid->addWidget(label(QStringLiteral("발송 예약 일시"), left), row++, 0, 1, 4);
    edtDate = new QDateEdit(left);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtDate->setCalendarPopup(true);
    edtDate->setDate(Clock::today());
    leftGrid->addWidget(edtDate, row, 0, 1, 2);
    edtTime = new QLineEdit(left);
    edtTime->setObjectName(QStringLiteral("edtTime"));
    // The mask takes two digits, a colon and two digits; btnSendClick drops the colon and appends
    // seconds before handing the time on.
    edtTime->setInputMask(QStringLiteral("99:99"));
    leftGrid->addWidget(edtTime, row++, 2, 1, 2);
    btnSend = button(QStringLiteral("btnSend"), QStringLiteral("전송 요청"), left);
    btnSend->setMinimumHeight(40);
    // Off until a login completes; from then on updateButtons decides.
    btnSend->setEnabled(false);
    leftGrid->addWidget(btnSend, row++, 0, 1, 4);
    leftGrid->setRowStretch(row, 1);
    body->addWidget(left);

    // Right panel: the collapsible palette and phrase library above the recipient grid.
    auto* right = new QVBoxLayout;
    btnPanelBar = button(QStringLiteral("btnPanelBar"), barOpenText(), this);
    // Checked means the tab panel is shown; pnlSpecialToggle reads the check state after each
    // click.
    btnPanelBar->setCheckable(true);
    btnPanelBar->setChecked(true);
    right->addWidget(btnPanelBar);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Five rows of eleven columns, the shape of paletteTexts; column 0 is slightly wider than the
    // others.
    AdvGrid1 = new QTableWidget(5, 11, PageControl1);
    AdvGrid1->setObjectName(QStringLiteral("AdvGrid1"));
    AdvGrid1->horizontalHeader()->setVisible(false);
    AdvGrid1->verticalHeader()->setVisible(false);
    AdvGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The longer emoticons fit the narrow cells only in a smaller type.
    AdvGrid1->setStyleSheet(QStringLiteral("QTableWidget { font-size: 8pt; }"));
    AdvGrid1->setTextElideMode(Qt::ElideNone);
    AdvGrid1->setColumnWidth(0, 50);
    for (int c = 1; c < 11; ++c)
        AdvGrid1->setColumnWidth(c, 48);
    for (int r = 0; r < 5; ++r)
        AdvGrid1->setRowHeight(r, 26);
    // Five rows of 26 pixels plus 4 for the frame give a fixed height of 134 pixels.
    AdvGrid1->setFixedHeight(5 * 26 + 4);
    PageControl1->addTab(AdvGrid1, QStringLiteral("특수 문자"));
    auto* phrasePage = new QWidget(PageControl1);
    auto* phraseLayout = new QVBoxLayout(phrasePage);
    phraseLayout->setContentsMargins(2, 2, 2, 2);
    auto* phraseBar = new QHBoxLayout;
    CbEmoticon = new QComboBox(phrasePage);
    CbEmoticon->setObjectName(QStringLiteral("CbEmoticon"));
    CbEmoticon->setMinimumWidth(120);
    phraseBar->addWidget(CbEmoticon);
    btnSaveMessage = button(QStringLiteral("btnSaveMessage"), QStringLiteral("입력된 메세지 저장"), phrasePage);
    btnDeleteMessge = button(QStringLiteral("btnDeleteMessge"), QStringLiteral("선택된 메세지 삭제"), phrasePage);
    phraseBar->addWidget(btnSaveMessage);
    phraseBar->addWidget(btnDeleteMessge);
    phraseBar->addStretch(1);
    phraseLayout->addLayout(phraseBar);
    DBGrid = new QTableView(phrasePage);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    phraseLayout->addWidget(DBGrid);
    PageControl1->addTab(phrasePage, QStringLiteral(" 메세지 모음"));
    // 5 × 26 + 40 = 170 pixels: the palette grid's height plus room for the tab bar.
    PageControl1->setFixedHeight(5 * 26 + 40);
    right->addWidget(PageControl1);

    AdvGrid = new QTableView(this);
    AdvGrid->setObjectName(QStringLiteral("AdvGrid"));
    // MergedHeaderView, spanned below from ColHp1 to ColHp3, draws the three phone-number columns
    // under a single header section.
    auto* header = new MergedHeaderView(AdvGrid);
    AdvGrid->setHorizontalHeader(header);
    AdvGrid->setModel(m_recipients);
    header->setSpan(SuremRecipientModel::ColHp1, SuremRecipientModel::ColHp3);
    header->setDefaultAlignment(Qt::AlignCenter);
    AdvGrid->verticalHeader()->setVisible(false);
    AdvGrid->verticalHeader()->setDefaultSectionSize(22);
    // Indexed by column number, so it needs one entry for each of the model's ColumnCount columns.
    const int widths[] = {64, 40, 63, 40, 40, 40, 80, 80, 40};
    for (int c = 0; c < SuremRecipientModel::ColumnCount; ++c)
        AdvGrid->setColumnWidth(c, widths[c]);
    // With the custom policy a right-click emits customContextMenuRequested, which the lambda
    // below turns into PopupMenu at the cursor.
    AdvGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(AdvGrid, 1);
    body->addLayout(right, 1);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Each row binds an object name, a caption and a member handler; the loop makes one action per
    // row and connects its triggered signal to that handler.
    const struct
    {
        const char* name;
        QString text;
        void (TFrmSurem::*slot)();
    } items[] = {{"menuSelectAll", QStringLiteral("전체 선택"), &TFrmSurem::menuSelectAllClick},
                 {"menuClearAll", QStringLiteral("전체 해제"), &TFrmSurem::menuClearAllClick},
                 {"menuInvert", QStringLiteral("선택 반전"), &TFrmSurem::menuInvertClick},
                 {"menuSaveList", QStringLiteral("명단 저장"), &TFrmSurem::menuSaveListClick}};
    for (const auto& item : items) {
        QAction* a = PopupMenu->addAction(item.text);
        a->setObjectName(QLatin1String(item.name));
        connect(a, &QAction::triggered, this, item.slot);
    }

    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);
    pnlDll = new QLabel(statusBar);
    pnlDll->setObjectName(QStringLiteral("pnlDll"));
    pnlDll->setMinimumWidth(80);
    // The help-line number in the notice is read from system settings each time a window is built.
    pnlNotice = new QLabel(QStringLiteral("예약 취소 및 환불 문의 : 슈어엠 고객센터 %1")
                               .arg(SystemSettings::value(QStringLiteral("SuremTel"))),
                           statusBar);
    pnlNotice->setObjectName(QStringLiteral("pnlNotice"));
    statusBar->addWidget(pnlDll);
    statusBar->addWidget(pnlNotice, 1);
    outer->addWidget(statusBar);

    // The binder drives the combo box, the phrase grid, the save and delete buttons and the memo
    // against m_qrMessage, and maps the column atext to its grid caption; the destructor deletes
    // it.
    m_phrases = new PhraseLibraryBinder({CbEmoticon, DBGrid, btnSaveMessage, btnDeleteMessge, edtMessage}, m_qrMessage,
                                        {{QStringLiteral("atext"), QStringLiteral("메세지 내용")}});

    connect(btnLogIn, &QPushButton::clicked, this, &TFrmSurem::btnLogInClick);
    connect(btnJanpay, &QPushButton::clicked, this, &TFrmSurem::btnJanpayClick);
    connect(btnCharge, &QPushButton::clicked, this, &TFrmSurem::btnChargeClick);
    connect(BtnReport, &QPushButton::clicked, this, &TFrmSurem::BtnReportClick);
    connect(btnYeyak, &QPushButton::clicked, this, &TFrmSurem::btnYeyakClick);
    connect(btnReg, &QPushButton::clicked, this, &TFrmSurem::btnRegClick);
    connect(btnQuit, &QPushButton::clicked, this, &TFrmSurem::reject);
    connect(btnSend, &QPushButton::clicked, this, &TFrmSurem::btnSendClick);
    connect(btnPanelBar, &QPushButton::clicked, this, &TFrmSurem::pnlSpecialToggle);
    connect(edtMessage, &QPlainTextEdit::textChanged, this, &TFrmSurem::edtMessageChange);
    connect(AdvGrid1, &QTableWidget::cellClicked, this, &TFrmSurem::AdvGrid1ClickCell);
    connect(AdvGrid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(AdvGrid->viewport()->mapToGlobal(pos)); });
    // These six boxes get eventFilter's key handling: Enter in the password logs in, Enter and the
    // up and down arrows move focus elsewhere, and the reply boxes take only digits and hyphens.
    for (QWidget* w :
         {static_cast<QWidget*>(edtUserId), static_cast<QWidget*>(edtPassword), static_cast<QWidget*>(edtUserName),
          static_cast<QWidget*>(edtPhone1), static_cast<QWidget*>(edtPhone2), static_cast<QWidget*>(edtPhone3)})
        w->installEventFilter(this);
}

void TFrmSurem::loadLibrary()
{
    // The shared loader tries the library files for this service; whether it worked is read back
    // from m_lib afterwards.
    MessageWindowParts::loadLibrary(this, m_lib, TFrmDllDownLoad::suremFiles(), caption());
    const bool loaded = m_lib.isLoaded();
    pnlDll->setText(loaded ? QStringLiteral("DLL OK") : QStringLiteral("DLL 실패"));
    // Button states depend on whether the library loaded, so they are refreshed right after the
    // attempt.
    updateButtons();
}

// Five rows of eleven texts; the first four cells of the top row are captions that
// AdvGrid1ClickCell turns into placeholders instead of inserting as they stand.
QList<QStringList> TFrmSurem::paletteTexts()
{
    const QString grave = QStringLiteral("`");
    return {
        {QStringLiteral("성명"), QStringLiteral("생일"), QStringLiteral("기념"), QStringLiteral("예약"),
         QStringLiteral("『"), QStringLiteral("』"), QStringLiteral("※"), QStringLiteral("☆"), QStringLiteral("★"),
         QStringLiteral("→"), QStringLiteral("←")},
        {QStringLiteral("◁"), QStringLiteral("◀"), QStringLiteral("▷"), QStringLiteral("▶"), QStringLiteral("♡"),
         QStringLiteral("♥"), QStringLiteral("♧"), QStringLiteral("◈"), QStringLiteral("▣"), QStringLiteral("♨"),
         QStringLiteral("☏")},
        {QStringLiteral("☎"), QStringLiteral("☜"), QStringLiteral("☞"), QStringLiteral("↑"), QStringLiteral("↓"),
         QStringLiteral("↔"), QStringLiteral("ㅠ.ㅠ"), QStringLiteral("♡.♡"), QStringLiteral("⊙.⊙"),
         QStringLiteral("★.★"), QStringLiteral("@_@")},
        {QStringLiteral("Θ_Θ"), QStringLiteral("q.p"), QStringLiteral("☞_☜"), QStringLiteral("~o~"),
         QStringLiteral("(g_g)"), QStringLiteral("T.T"), QStringLiteral("^____^"), QStringLiteral("^_~♥"),
         QStringLiteral("*♥o♥*"), QStringLiteral("(o).(o)"), grave + QStringLiteral("_") + grave},
        {QStringLiteral("(*^▽^*)"), QStringLiteral("(^*^)kiss"), QStringLiteral("(( > < ))"), QStringLiteral("(-.-)Zz"),
         QStringLiteral("(!_!)"), QStringLiteral("@[_]~~"),
         QStringLiteral("＼(") + grave + QStringLiteral("0") + grave + QStringLiteral("ㆀ)"), QStringLiteral("@_O"),
         QStringLiteral("┏(") + grave + QStringLiteral(" ") + grave + QStringLiteral(")┛"), QStringLiteral("@)-)-"),
         QStringLiteral("(*^ㅡ^*)")},
    };
}

// Each text is centred and repeated as the tooltip, for cells too narrow to show a longer text
// whole.
void TFrmSurem::fillPalette()
{
    const QList<QStringList> texts = paletteTexts();
    for (int r = 0; r < texts.size(); ++r) {
        for (int c = 0; c < texts.at(r).size(); ++c) {
            auto* item = new QTableWidgetItem(texts.at(r).at(c));
            item->setTextAlignment(Qt::AlignCenter);
            item->setToolTip(texts.at(r).at(c));
            AdvGrid1->setItem(r, c, item);
        }
    }
}

// The window lives on the stack and goes when this returns; if the list cannot be read
// LoadRecipients has already reported it and the window is never shown.
void TFrmSurem::execute(QWidget* parent, Database& database, Query& recipients, QProgressBar* progress)
{
    TFrmSurem window(database, parent);
    if (window.LoadRecipients(recipients, progress)) window.exec();
}

// Runs its work only once however often it is called; the destructor calls it as well.
void TFrmSurem::closing()
{
    if (m_closed) return;
    m_closed = true;
    QString error;
    if (!LumwaveIni().setSuremId(edtUserId->text(), &error)) Dialogs::error(this, error);
}

bool TFrmSurem::LoadRecipients(Query& query, QProgressBar* progress)
{
    QVector<SuremRecipient> rows;
    QString error;
    // The maximum is raised to at least 1: an empty list reports 0 of 0, and a Qt progress bar
    // whose range is 0 to 0 shows as busy instead of done.
    const auto report = [progress](int position, int maximum) {
        if (!progress) return;
        progress->setMaximum(qMax(maximum, 1));
        progress->setValue(position);
    };
    if (!SuremRecipients::LoadRecipients(query, &rows, &error, report)) {
        Dialogs::error(this, error);
        return false;
    }
    // Counted before the move, because rows is moved into the model on the next line.
    const int n = int(rows.size());
    m_recipients->setRecipients(std::move(rows));
    dspTotal->setText(thousands(n));
    return true;
}

// The unit price is kept for sendFinished, which only gets a new balance; the possible count comes
// from the library and is handed to the next send job.
void TFrmSurem::showBalance(int balance, int unitPrice)
{
    m_unitPrice = unitPrice;
    m_possible = SuremLibrary::possibleCount(balance, unitPrice);
    dsptotalprice->setText(thousands(balance));
    dspcallprice->setText(thousands(m_possible));
    dsptotalprice->setStyleSheet(kLiveFigure);
    dspcallprice->setStyleSheet(kLiveFigure);
}

void TFrmSurem::btnLogInClick()
{
    // Login happens once per window: after a success m_loggedIn stays true and the button stays
    // disabled.
    if (!m_lib.isLoaded() || isSending() || m_loggedIn) return;
    // The service may take its time: the call runs as a job, so a close meanwhile is heard.
    auto* job = new SuremLoginJob(m_lib, edtUserId->text(), edtPassword->text());
    startSend(job, [this, job](SendJob::Outcome outcome) {
        if (outcome == SendJob::Outcome::Refused) {
            (edtUserId->text().isEmpty() ? edtUserId : edtPassword)->setFocus();
            return;
        }
        if (outcome != SendJob::Outcome::Completed) return;
        const SuremLibrary::Account& account = job->account();
        showBalance(account.balance, account.unitPrice);
        edtUserName->setText(account.senderName);
        edtPhone1->setText(account.reply1);
        edtPhone2->setText(account.reply2);
        edtPhone3->setText(account.reply3);
        m_loggedIn = true;
        updateButtons();
        // Reserved a little ahead, so the service still takes it when the user is done writing.
        const QDateTime now = Clock::now();
        edtDate->setDate(now.date());
        // 0.02 of a day is 1,728,000 ms, just under 29 minutes: a login at 14:00 fills 14:28, the
        // 14:28:48 result with seconds dropped.
        edtTime->setText(now.addMSecs(qint64(0.02 * 24 * 3600 * 1000)).time().toString(QStringLiteral("hh:mm")));
    });
}

void TFrmSurem::btnJanpayClick()
{
    // Unlike login, the balance can be asked for any time the library is loaded and no job runs,
    // logged in or not.
    if (isSending() || !m_lib.isLoaded()) return;
    auto* job = new SuremBalanceJob(m_lib, edtUserId->text());
    startSend(job, [this, job](SendJob::Outcome outcome) {
        // A refused query puts focus on the id box, the only input it takes.
        if (outcome == SendJob::Outcome::Refused) edtUserId->setFocus();
        if (outcome == SendJob::Outcome::Completed) showBalance(job->balance(), job->unitPrice());
    });
}

QString TFrmSurem::serviceUrl(const QString& path, const QString& id)
{
    QString base = SuremLibrary::webHost();
    if (!base.contains(QLatin1String("://"))) base.prepend(QStringLiteral("http://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString url = base + path;
    // The id is percent-encoded so spaces and reserved characters survive in the query, e.g. "a b"
    // becomes "a%20b"; a null id, the default, appends nothing.
    if (!id.isNull()) url += QString::fromLatin1(QUrl::toPercentEncoding(id));
    return url;
}

void TFrmSurem::openPage(const QString& path, bool needsId)
{
    // Pages that take an id end their path in "usercode=", which the encoded id completes, so they
    // refuse to open without one.
    if (needsId && edtUserId->text().isEmpty()) {
        Dialogs::information(this, kEnterId, caption());
        edtUserId->setFocus();
        return;
    }
    ShellOpen::open(needsId ? serviceUrl(path, edtUserId->text()) : serviceUrl(path));
}

void TFrmSurem::btnChargeClick()
{
    openPage(QStringLiteral("/client/meru/cash.asp?usercode="), true);
}

void TFrmSurem::BtnReportClick()
{
    openPage(QStringLiteral("/client/meru/result.asp?usercode="), true);
}

void TFrmSurem::btnYeyakClick()
{
    openPage(QStringLiteral("/"), false);
}

void TFrmSurem::btnRegClick()
{
    openPage(QStringLiteral("/client/meru/regist.asp"), false);
}

void TFrmSurem::edtMessageChange()
{
    // keepWithin is handed m_cutting; while it is set this handler does nothing, which keeps the
    // edits keepWithin makes from running the check again.
    if (m_cutting) return;
    int length = 0;
    const bool kept = MessageWindowParts::keepWithin(edtMessage, SuremSendTable::MessageLimit, &m_cutting, &length);
    // Shows the length keepWithin reports, against 80.
    dspLen->setText(QStringLiteral("%1/80").arg(length));
    // kept is false when the text did not fit within the limit; the user is told so.
    if (!kept) Dialogs::information(this, MessageWindowParts::fullText(), caption());
}

void TFrmSurem::appendToMessage(const QString& text)
{
    MessageWindowParts::appendWithin(edtMessage, text, SuremSendTable::MessageLimit);
}

void TFrmSurem::AdvGrid1ClickCell(int row, int column)
{
    // The first four top-row cells are captions, not symbols: the first three insert {{…}}
    // placeholder tokens and the fourth inserts a null string rather than its caption.
    if (row == 0 && column < 4) {
        static const QString placeholders[] = {QStringLiteral("{{성명}}"), QStringLiteral("{{생일}}"),
                                               QStringLiteral("{{기념}}"), QString()};
        appendToMessage(placeholders[column]);
        return;
    }
    // Every other cell inserts its own text; a cell without an item does nothing.
    if (const QTableWidgetItem* item = AdvGrid1->item(row, column)) appendToMessage(item->text());
}

// Each true pushes a wait cursor and each false pops one, so the calls must come in pairs to leave
// the cursor as it was.
void TFrmSurem::sendingChanged(bool sending)
{
    updateButtons();
    if (sending)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TFrmSurem::updateButtons()
{
    // One call into the library at a time: nothing else starts while a job runs.
    const bool idle = !isSending();
    const bool loaded = m_lib.isLoaded();
    // Login needs the library and no earlier login; balance needs only the library; send needs a
    // completed login and m_sendUsable, and all three need no job running.
    btnLogIn->setEnabled(idle && loaded && !m_loggedIn);
    btnJanpay->setEnabled(idle && loaded);
    btnSend->setEnabled(idle && m_loggedIn && m_sendUsable);
}

void TFrmSurem::btnSendClick()
{
    if (isSending() || !m_lib.isLoaded()) return;
    // "14:28" from the mask becomes "1428" and then "142800" as hours, minutes and seconds; the
    // date goes as "yyyyMMdd".
    QString time = edtTime->text();
    time.remove(QLatin1Char(':'));
    const SuremLibrary::SendHeader header = SuremLibrary::header(
        edtUserId->text(), edtUserName->text(), edtPhone1->text(), edtPhone2->text(), edtPhone3->text(),
        edtDate->date().toString(QStringLiteral("yyyyMMdd")), time + QStringLiteral("00"));
    // The job gets the model's recipients, the memo text and m_possible, and is parented to the
    // window.
    auto* job =
        new SuremSendJob(m_lib, header, m_recipients->recipients(), edtMessage->toPlainText(), m_possible, this);
    connect(job, &Job::progress, this, [this](qint64 done, qint64 total) {
        // A report with done 0 marks the connection: the counters and the bar's range are reset to
        // total, replacing the 0–100 range from buildLayout.
        if (done == 0) {
            // Connected: the messages are about to go.
            dspTotal->setText(QString::number(total));
            dspCurrent->setText(QStringLiteral("0"));
            ProgressBar1->setRange(0, int(total));
        }
        ProgressBar1->setValue(int(done));
    });
    // num is 1-based, so row num − 1 in the model is marked successful and unchecked; shown goes
    // into the sent counter.
    connect(job, &SuremSendJob::accepted, this, [this](int num, int shown) {
        dspCurrent->setText(QString::number(shown));
        m_recipients->setResult(num - 1, QStringLiteral("성공"));
        m_recipients->setChecked(num - 1, false);
    });
    // A failed row is always marked failed but is unchecked only when the job says so.
    connect(job, &SuremSendJob::failed, this, [this](int num, bool uncheck) {
        m_recipients->setResult(num - 1, QStringLiteral("실패"));
        if (uncheck) m_recipients->setChecked(num - 1, false);
    });
    startSend(job, [this, job](SendJob::Outcome outcome) {
        // The job's table is kept whatever the outcome, and readable through sendTable().
        MemTable = job->table();
        sendFinished(outcome, job->balance());
    });
}

void TFrmSurem::sendFinished(SendJob::Outcome outcome, int balance)
{
    // NotStarted turns sending off for the window's life; Broken and Refused change nothing here;
    // Completed shows the new balance with the unit price from the last login or query; Stopped
    // reports the stop and asks for the balance again.
    switch (outcome) {
    case SendJob::Outcome::NotStarted:
        m_sendUsable = false;
        updateButtons();
        break;
    case SendJob::Outcome::Broken:
    case SendJob::Outcome::Refused:
        break;
    case SendJob::Outcome::Completed:
        showBalance(balance, m_unitPrice);
        Dialogs::information(this, QStringLiteral("전송 요청 완료"), caption());
        break;
    case SendJob::Outcome::Stopped:
        Dialogs::information(this, QStringLiteral("전송 요청 중단됨"), caption());
        btnJanpayClick();
        break;
    }
}

bool TFrmSurem::askContinue(const QString& question)
{
    // The service refused a message: asked with the error icon.
    return Dialogs::question(this, question, caption(), Dialogs::Kind::Error);
}

void TFrmSurem::menuSelectAllClick()
{
    m_recipients->checkAll();
}

void TFrmSurem::menuClearAllClick()
{
    m_recipients->clearAll();
}

void TFrmSurem::menuInvertClick()
{
    m_recipients->invertAll();
}

void TFrmSurem::menuSaveListClick()
{
    // A cancelled dialog gives an empty name and nothing is written; a name without ".txt" gets it
    // appended, so "list" is saved as "list.txt".
    QString name = Dialogs::saveFileName(this, QStringLiteral("명단 저장"), QString(), QStringLiteral("*.txt"));
    if (name.isEmpty()) return;
    if (!name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) name += QStringLiteral(".txt");
    QFile file(name);
    // UTF-8 with its mark, so editors and spreadsheets read the Korean text right.
    const QByteArray content = "\xEF\xBB\xBF" + m_recipients->toText().toUtf8();
    // A failed open and a short write end in the same message, naming the file with native
    // separators and the file's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        Dialogs::error(this, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(name), file.errorString()));
}

void TFrmSurem::pnlSpecialToggle()
{
    // The click has already flipped the check state; the panel's visibility and the bar's caption
    // follow it.
    const bool open = btnPanelBar->isChecked();
    PageControl1->setVisible(open);
    btnPanelBar->setText(open ? barOpenText() : barClosedText());
}

bool TFrmSurem::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are handled here; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // In the password box Enter logs in and is consumed, and every other key passes, arrows
    // included, so typing works normally.
    if (watched == edtPassword) {
        if (enter) {
            btnLogInClick();
            return true;
        }
        return false;
    }
    // In the other five boxes Enter and Down move to the next control and Up to the previous one.
    if (enter) {
        focusNextChild();
        return true;
    }
    if (key->key() == Qt::Key_Up) {
        focusPreviousChild();
        return true;
    }
    if (key->key() == Qt::Key_Down) {
        focusNextChild();
        return true;
    }
    const bool replyBox = watched == edtPhone1 || watched == edtPhone2 || watched == edtPhone3;
    // Reply boxes keep Backspace, Tab and Backtab; any other key whose text is not exactly one
    // ASCII digit or hyphen is swallowed, including keys that type nothing such as Delete or the
    // side arrows.
    if (replyBox && key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
        const QString text = key->text();
        const bool allowed =
            text.size() == 1 && (text.at(0).isDigit() || text.at(0) == QLatin1Char('-')) && text.at(0).unicode() < 0x80;
        if (!allowed) return true;
    }
    return false;
}
