/*
 * Runs a modal window that binds to a messaging service through a dynamically loaded library and
 * sends text or voice messages to a mailing list in batches. The bind job opens a session and the
 * result relay is attached to this window; the send job checks the form, builds the batches and
 * hands them over through prepared. The service's per-batch reports arrive later in
 * resultReported, which looks each batch up in SendList, logs it and keeps success and failure
 * counts. Each action returns early while a job runs, and closing detaches the relay, unbinds a
 * bound session and saves the id and reply numbers.
 */
#include "TFrmXroshot.h"

#include "Clock.h"
#include "Dialogs.h"
#include "GatewayAccountJobs.h"
#include "LumwaveIni.h"
#include "MessageWindowParts.h"
#include "PhraseLibraryBinder.h"
#include "Skin.h"
#include "SmsText.h"
#include "TFrmDllDownLoad.h"
#include "TFrmDspWeb.h"
#include "XroshotAccountPage.h"
#include "XroshotCodes.h"
#include "XroshotRecipientModel.h"
#include "XroshotSchedule.h"
#include "XroshotSendJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using MessageWindowParts::button;
using MessageWindowParts::thousands;

// The limits come from the send job, so the counters and the trimming use the same figures as the
// job's own form check.
constexpr int kTextLimit = XroshotSendJob::TextLimit;
constexpr int kVoiceLimit = XroshotSendJob::VoiceLimit;

QLineEdit* lineEdit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Counter boxes are the shared figure box at width 80, with no style of their own.
QLineEdit* counterBox(const QString& name, QWidget* parent)
{
    return MessageWindowParts::figureBox(name, 80, parent);
}

QProgressBar* progressBar(const QString& name, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

QPlainTextEdit* memo(const QString& name, QWidget* parent)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    return m;
}

QComboBox* list(const QString& name, const QStringList& items, const QString& shown, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentText(shown);
    return c;
}

// "00" to "23", zero-padded so that "09" chosen in buildLayout and the schedule's proposed hour
// match an item.
QStringList hours()
{
    QStringList out;
    for (int h = 0; h < 24; ++h)
        out << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
    return out;
}

// Reservations can only be made on ten-minute marks.
QStringList minutes()
{
    return {QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"),
            QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("50")};
}

// Date boxes start on today and disabled; reserveClick enables them together with their check box.
QDateEdit* dateBox(const QString& name, QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setDate(Clock::today());
    d->setEnabled(false);
    return d;
}

} // namespace

// m_mailingList is kept by reference and only read when the list button is pressed, so the query
// must outlive the window.
TFrmXroshot::TFrmXroshot(Query& phrases, Query& mailingList, QWidget* parent)
    : SendDialog(parent), m_mailingList(mailingList)
{
    setObjectName(QStringLiteral("FrmXroshot"));
    setWindowTitle(caption());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_recipients = new XroshotRecipientModel(this);

    buildLayout(phrases);
    Skin::apply(this);
    // loadLibrary comes after buildLayout because it enables btnBind, which buildLayout creates.
    loadLibrary();
}

TFrmXroshot::~TFrmXroshot()
{
    // A send still under way stops before the library it calls goes; a bind that was under way
    // is still asked whether it bound.
    if (SendJob* job = sendJob()) job->abandon();
    closing();
    abandonSend();
    delete m_phrases;
    m_phrases = nullptr;
    // The library is unloaded last, after the job, the relay and the binder are dealt with.
    m_lib.unload();
}

// Returned with CR LF line breaks; buildLayout strips the CRs before showing it in a label.
QString TFrmXroshot::noticeText()
{
    return QStringLiteral("문자 전송 기능 관련 크로샷과의 제휴를 종료하고,\r\n"
                          "2009.05.01부터 슈어엠 서비스로 변경합니다.\r\n"
                          "크로샷 제휴 종료후에도  사용은 가능하지만,\r\n"
                          "사용에 따른 지원 업무는 중단됩니다.");
}

// Eleven rows of five; the last cell of the last row is a null string, so the palette holds 54
// texts.
QList<QStringList> TFrmXroshot::paletteTexts()
{
    const QString grave = QStringLiteral("`");
    return {
        {QStringLiteral("*^^*"), QStringLiteral("♡.♡"), QStringLiteral("@_@"), QStringLiteral("☞_☜"),
         QStringLiteral("ㅠ.ㅠ")},
        {QStringLiteral("↖(^-^)↗"), QStringLiteral("*♥o♥*"), QStringLiteral("Θ_Θ"), QStringLiteral("(( > < ))"),
         QStringLiteral("q.p")},
        {QStringLiteral("(*^ㅡ^*)"), QStringLiteral("(⌒.^)^ε^)"), QStringLiteral("~o~"), QStringLiteral("⊙.⊙"),
         QStringLiteral("T.T")},
        {QStringLiteral("^____^"), QStringLiteral("^_~♥"), QStringLiteral("(g_g)"), QStringLiteral("(o).(o)"),
         grave + QStringLiteral("_") + grave},
        {QStringLiteral("(*^▽^*)"), QStringLiteral("(^*^)kiss"), QStringLiteral("(-.-)Zz"), QStringLiteral("★.★"),
         QStringLiteral("(!_!)")},
        {QStringLiteral("@[_]~~"), QStringLiteral("＼(") + grave + QStringLiteral("0") + grave + QStringLiteral("ㆀ)"),
         QStringLiteral("@_O"), QStringLiteral("┏(") + grave + QStringLiteral(" ") + grave + QStringLiteral(")┛"),
         QStringLiteral("@)-)-")},
        {QStringLiteral("『"), QStringLiteral("』"), QStringLiteral("※"), QStringLiteral("☆"), QStringLiteral("★")},
        {QStringLiteral("→"), QStringLiteral("←"), QStringLiteral("↑"), QStringLiteral("↓"), QStringLiteral("↔")},
        {QStringLiteral("◁"), QStringLiteral("◀"), QStringLiteral("▷"), QStringLiteral("▶"), QStringLiteral("♡")},
        {QStringLiteral("♥"), QStringLiteral("♧"), QStringLiteral("◈"), QStringLiteral("▣"), QStringLiteral("♨")},
        {QStringLiteral("☏"), QStringLiteral("☎"), QStringLiteral("☜"), QStringLiteral("☞"), QString()},
    };
}

void TFrmXroshot::buildLayout(Query& phrases)
{
    resize(860, 640);
    // Top panel: account, buttons, counters and the notice.
    const MessageWindowParts::TopPanel t = MessageWindowParts::topPanel(this, 6);
    QVBoxLayout* outer = t.outer;
    QFrame* top = t.panel;
    QHBoxLayout* topRow = t.row;
    QGridLayout* account = t.account;
    edtUserId = t.userId;
    edtPassword = t.password;
    btnBind = button(QStringLiteral("btnBind"), QStringLiteral("크로샷 접속"), top);
    btnClose = button(QStringLiteral("btnClose"), QStringLiteral("닫기"), top);
    account->addWidget(btnBind, 0, 2);
    account->addWidget(btnClose, 1, 2);

    auto* pages = new QVBoxLayout;
    btnInfo = button(QStringLiteral("btnInfo"), QStringLiteral("정보 변경"), top);
    btnCharge = button(QStringLiteral("btnCharge"), QStringLiteral("요금 조회"), top);
    btnResult = button(QStringLiteral("btnResult"), QStringLiteral("결과 확인"), top);
    for (QPushButton* b : {btnInfo, btnCharge, btnResult})
        pages->addWidget(b);
    topRow->addLayout(pages);

    auto* counters = new QGridLayout;
    counters->addWidget(new QLabel(QStringLiteral("발송인원수"), top), 0, 0);
    dspSendCount = counterBox(QStringLiteral("dspSendCount"), top);
    counters->addWidget(dspSendCount, 0, 1);
    counters->addWidget(new QLabel(QStringLiteral("성공인원수"), top), 1, 0);
    dspSuccess = counterBox(QStringLiteral("dspSuccess"), top);
    counters->addWidget(dspSuccess, 1, 1);
    counters->addWidget(new QLabel(QStringLiteral("실패인원수"), top), 2, 0);
    dspFail = counterBox(QStringLiteral("dspFail"), top);
    counters->addWidget(dspFail, 2, 1);
    topRow->addLayout(counters);

    // Removing every CR leaves plain line feeds, which the label breaks lines on.
    lblNotice = new QLabel(noticeText().remove(QLatin1Char('\r')), top);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setStyleSheet(QStringLiteral("QLabel { color: #c00000; }"));
    topRow->addWidget(lblNotice, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1, 1);

    // "전송 명단".
    auto* tsList = new QWidget(PageControl1);
    tsList->setObjectName(QStringLiteral("tsList"));
    auto* listLayout = new QVBoxLayout(tsList);
    auto* listBar = new QHBoxLayout;
    btnSelectAll = button(QStringLiteral("btnSelectAll"), QStringLiteral("모두 선택"), tsList);
    btnClearAll = button(QStringLiteral("btnClearAll"), QStringLiteral("선택 해제"), tsList);
    btnReadList = button(QStringLiteral("btnReadList"), QStringLiteral("발송 명단 읽기"), tsList);
    listBar->addWidget(btnSelectAll);
    listBar->addWidget(btnClearAll);
    listBar->addWidget(btnReadList);
    pbList = progressBar(QStringLiteral("pbList"), tsList);
    listBar->addWidget(pbList, 1);
    listBar->addWidget(new QLabel(QStringLiteral("명단수"), tsList));
    edtListCount = counterBox(QStringLiteral("edtListCount"), tsList);
    // Empty until a list is read, rather than showing zero.
    edtListCount->setText(QString());
    listBar->addWidget(edtListCount);
    listLayout->addLayout(listBar);
    gridList = new QTableView(tsList);
    gridList->setObjectName(QStringLiteral("gridList"));
    gridList->setModel(m_recipients);
    gridList->verticalHeader()->setVisible(false);
    // Clicks select whole recipient rows.
    gridList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridList->setColumnWidth(XroshotRecipientModel::ColNo, 60);
    gridList->setColumnWidth(XroshotRecipientModel::ColCheck, 40);
    gridList->setColumnWidth(XroshotRecipientModel::ColName, 120);
    gridList->setColumnWidth(XroshotRecipientModel::ColMobile, 130);
    gridList->horizontalHeader()->setStretchLastSection(true);
    listLayout->addWidget(gridList, 1);
    PageControl1->addTab(tsList, QStringLiteral("전송 명단"));

    // "문자  메세지".
    auto* tsSms = new QWidget(PageControl1);
    tsSms->setObjectName(QStringLiteral("tsSms"));
    auto* smsLayout = new QHBoxLayout(tsSms);
    auto* smsLeft = new QGridLayout;
    edtSms = memo(QStringLiteral("edtSms"), tsSms);
    Skin::setHangulInput(edtSms);
    edtSms->setFixedWidth(200);
    edtSms->setMinimumHeight(150);
    int row = 0;
    smsLeft->addWidget(edtSms, row++, 0, 1, 4);
    dspSmsLen = new QLabel(QStringLiteral("0/80 Byte"), tsSms);
    dspSmsLen->setObjectName(QStringLiteral("dspSmsLen"));
    dspSmsLen->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    smsLeft->addWidget(dspSmsLen, row++, 0, 1, 4);
    btnSmsSend = button(QStringLiteral("btnSmsSend"), QStringLiteral("문자 전송"), tsSms);
    btnSmsSend->setEnabled(false);
    smsLeft->addWidget(btnSmsSend, row++, 0, 1, 4);
    pbSms = progressBar(QStringLiteral("pbSms"), tsSms);
    smsLeft->addWidget(pbSms, row++, 0, 1, 4);
    smsLeft->addWidget(new QLabel(QStringLiteral("문자제목"), tsSms), row, 0);
    edtSmsSubject = lineEdit(QStringLiteral("edtSmsSubject"), tsSms);
    Skin::setHangulInput(edtSmsSubject);
    smsLeft->addWidget(edtSmsSubject, row++, 1, 1, 3);
    smsLeft->addWidget(new QLabel(QStringLiteral("회신번호"), tsSms), row, 0);
    edtSmsReply = lineEdit(QStringLiteral("edtSmsReply"), tsSms);
    smsLeft->addWidget(edtSmsReply, row++, 1, 1, 3);
    chkSmsReserve = new QCheckBox(QStringLiteral("예약발송"), tsSms);
    chkSmsReserve->setObjectName(QStringLiteral("chkSmsReserve"));
    smsLeft->addWidget(chkSmsReserve, row++, 0, 1, 4);
    edtSmsDate = dateBox(QStringLiteral("edtSmsDate"), tsSms);
    smsLeft->addWidget(edtSmsDate, row, 0, 1, 2);
    cbSmsHour = list(QStringLiteral("cbSmsHour"), hours(), QStringLiteral("09"), tsSms);
    smsLeft->addWidget(cbSmsHour, row, 2);
    cbSmsMinute = list(QStringLiteral("cbSmsMinute"), minutes(), QStringLiteral("00"), tsSms);
    smsLeft->addWidget(cbSmsMinute, row++, 3);
    smsLeft->setRowStretch(row, 1);
    smsLayout->addLayout(smsLeft);

    // Eleven rows of five match paletteTexts; the fixed size is 5 × 72 + 4 = 364 by 11 × 24 + 4 =
    // 268 pixels.
    gridEmoticon = new QTableWidget(11, 5, tsSms);
    gridEmoticon->setObjectName(QStringLiteral("gridEmoticon"));
    gridEmoticon->horizontalHeader()->setVisible(false);
    gridEmoticon->verticalHeader()->setVisible(false);
    gridEmoticon->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridEmoticon->setSelectionMode(QAbstractItemView::SingleSelection);
    gridEmoticon->setTextElideMode(Qt::ElideNone);
    for (int c = 0; c < 5; ++c)
        gridEmoticon->setColumnWidth(c, 72);
    for (int r = 0; r < 11; ++r)
        gridEmoticon->setRowHeight(r, 24);
    gridEmoticon->setFixedSize(5 * 72 + 4, 11 * 24 + 4);
    smsLayout->addWidget(gridEmoticon, 0, Qt::AlignTop);

    gbTheme = new QGroupBox(QStringLiteral("테마별 이모티콘"), tsSms);
    gbTheme->setObjectName(QStringLiteral("gbTheme"));
    auto* themeLayout = new QGridLayout(gbTheme);
    cbTheme = new QComboBox(gbTheme);
    cbTheme->setObjectName(QStringLiteral("cbTheme"));
    themeLayout->addWidget(cbTheme, 0, 0, 1, 2);
    btnSavePhrase = button(QStringLiteral("btnSavePhrase"), QStringLiteral("발송 내용 저장"), gbTheme);
    btnDeletePhrase = button(QStringLiteral("btnDeletePhrase"), QStringLiteral("삭제"), gbTheme);
    themeLayout->addWidget(btnSavePhrase, 1, 0);
    themeLayout->addWidget(btnDeletePhrase, 1, 1);
    gridPhrase = new QTableView(gbTheme);
    gridPhrase->setObjectName(QStringLiteral("gridPhrase"));
    themeLayout->addWidget(gridPhrase, 2, 0, 1, 2);
    smsLayout->addWidget(gbTheme, 1);
    PageControl1->addTab(tsSms, QStringLiteral("문자  메세지"));

    // "음성 메세지".
    auto* tsVoice = new QWidget(PageControl1);
    tsVoice->setObjectName(QStringLiteral("tsVoice"));
    auto* voiceLayout = new QHBoxLayout(tsVoice);
    auto* voiceLeft = new QVBoxLayout;
    edtVoice = memo(QStringLiteral("edtVoice"), tsVoice);
    Skin::setHangulInput(edtVoice);
    edtVoice->setMinimumSize(300, 220);
    voiceLeft->addWidget(edtVoice, 1);
    dspVoiceLen = new QLabel(QStringLiteral("0/1,000 Byte"), tsVoice);
    dspVoiceLen->setObjectName(QStringLiteral("dspVoiceLen"));
    dspVoiceLen->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    voiceLeft->addWidget(dspVoiceLen);
    btnVoiceSend = button(QStringLiteral("btnVoiceSend"), QStringLiteral("음성 전송"), tsVoice);
    btnVoiceSend->setEnabled(false);
    voiceLeft->addWidget(btnVoiceSend);
    pbVoice = progressBar(QStringLiteral("pbVoice"), tsVoice);
    voiceLeft->addWidget(pbVoice);
    voiceLayout->addLayout(voiceLeft, 1);

    auto* voiceRight = new QGridLayout;
    row = 0;
    voiceRight->addWidget(new QLabel(QStringLiteral("메세지 제목"), tsVoice), row, 0);
    edtVoiceSubject = lineEdit(QStringLiteral("edtVoiceSubject"), tsVoice);
    Skin::setHangulInput(edtVoiceSubject);
    voiceRight->addWidget(edtVoiceSubject, row++, 1, 1, 3);
    voiceRight->addWidget(new QLabel(QStringLiteral("회신번호"), tsVoice), row, 0);
    edtVoiceReply = lineEdit(QStringLiteral("edtVoiceReply"), tsVoice);
    voiceRight->addWidget(edtVoiceReply, row++, 1, 1, 3);
    chkVoiceReserve = new QCheckBox(QStringLiteral("예약발송"), tsVoice);
    chkVoiceReserve->setObjectName(QStringLiteral("chkVoiceReserve"));
    voiceRight->addWidget(chkVoiceReserve, row++, 0, 1, 4);
    edtVoiceDate = dateBox(QStringLiteral("edtVoiceDate"), tsVoice);
    voiceRight->addWidget(edtVoiceDate, row, 0, 1, 2);
    cbVoiceHour = list(QStringLiteral("cbVoiceHour"), hours(), QStringLiteral("09"), tsVoice);
    voiceRight->addWidget(cbVoiceHour, row, 2);
    cbVoiceMinute = list(QStringLiteral("cbVoiceMinute"), minutes(), QStringLiteral("00"), tsVoice);
    voiceRight->addWidget(cbVoiceMinute, row++, 3);
    chkAnswer = new QCheckBox(QStringLiteral("답변 받기"), tsVoice);
    chkAnswer->setObjectName(QStringLiteral("chkAnswer"));
    voiceRight->addWidget(chkAnswer, row, 0, 1, 2);
    voiceRight->addWidget(new QLabel(QStringLiteral("응답갯수"), tsVoice), row, 2);
    cbAnswerCount =
        list(QStringLiteral("cbAnswerCount"),
             {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")},
             QString(), tsVoice);
    // Editable so it can show "0", which is not one of the items 1 to 5; it stays disabled until
    // chkAnswer is checked, and send reads this text whether or not answers are asked for.
    cbAnswerCount->setEditable(true);
    cbAnswerCount->setEditText(QStringLiteral("0"));
    cbAnswerCount->setEnabled(false);
    voiceRight->addWidget(cbAnswerCount, row++, 3);
    rgBase = new QGroupBox(QStringLiteral("기본 발송 정보"), tsVoice);
    rgBase->setObjectName(QStringLiteral("rgBase"));
    auto* baseLayout = new QHBoxLayout(rgBase);
    rbPhone = new QRadioButton(QStringLiteral("전화번호"), rgBase);
    rbPhone->setObjectName(QStringLiteral("rbPhone"));
    rbMobile = new QRadioButton(QStringLiteral("이동전화"), rgBase);
    rbMobile->setObjectName(QStringLiteral("rbMobile"));
    // Telephone is the default base number; FormActivate sets it again on every activation.
    rbPhone->setChecked(true);
    baseLayout->addWidget(rbPhone);
    baseLayout->addWidget(rbMobile);
    voiceRight->addWidget(rgBase, row++, 0, 1, 4);
    const QStringList help = {
        QStringLiteral("음성 메세지는 입력한 내용을 받는 분께 전화로 읽어 드립니다."),
        QStringLiteral("기본 발송 정보의 번호가 없는 분께는 다른 번호로 보냅니다."),
        QStringLiteral("답변 받기를 선택하면 받는 분이 누른 번호를 결과 확인에서 볼 수 있습니다."),
    };
    for (const QString& line : help) {
        auto* l = new QLabel(line, tsVoice);
        l->setWordWrap(true);
        voiceRight->addWidget(l, row++, 0, 1, 4);
    }
    voiceRight->setRowStretch(row, 1);
    voiceLayout->addLayout(voiceRight, 1);
    PageControl1->addTab(tsVoice, QStringLiteral("음성 메세지"));

    // The two logs.
    memoLog = memo(QStringLiteral("memoLog"), PageControl1);
    memoLog->setReadOnly(true);
    PageControl1->addTab(memoLog, QStringLiteral("전송결과(Message Log)"));
    memoFail = memo(QStringLiteral("memoFail"), PageControl1);
    memoFail->setReadOnly(true);
    PageControl1->addTab(memoFail, QStringLiteral("전송실패 명단"));

    // Reply numbers are digits only, pasted text included.
    const auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // One validator, owned by the window, serves both reply boxes.
    edtSmsReply->setValidator(digits);
    edtVoiceReply->setValidator(digits);

    // The binder drives the theme combo, phrase grid, save and delete buttons and the text memo
    // against the phrases query, with captions for num and atext; the destructor deletes it.
    m_phrases = new PhraseLibraryBinder(
        {cbTheme, gridPhrase, btnSavePhrase, btnDeletePhrase, edtSms}, phrases,
        {{QStringLiteral("num"), QStringLiteral("NO")}, {QStringLiteral("atext"), QStringLiteral("내용")}});
    gridPhrase->setColumnWidth(0, 40);

    connect(btnBind, &QPushButton::clicked, this, &TFrmXroshot::btnBindClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmXroshot::reject);
    connect(btnInfo, &QPushButton::clicked, this, &TFrmXroshot::btnInfoClick);
    connect(btnCharge, &QPushButton::clicked, this, &TFrmXroshot::btnChargeClick);
    connect(btnResult, &QPushButton::clicked, this, &TFrmXroshot::btnResultClick);
    connect(btnReadList, &QPushButton::clicked, this, &TFrmXroshot::btnReadListClick);
    connect(btnSelectAll, &QPushButton::clicked, this, &TFrmXroshot::btnSelectAllClick);
    connect(btnClearAll, &QPushButton::clicked, this, &TFrmXroshot::btnClearAllClick);
    connect(btnSmsSend, &QPushButton::clicked, this, &TFrmXroshot::btnSmsSendClick);
    connect(btnVoiceSend, &QPushButton::clicked, this, &TFrmXroshot::btnVoiceSendClick);
    connect(chkSmsReserve, &QCheckBox::clicked, this, &TFrmXroshot::chkSmsReserveClick);
    connect(chkVoiceReserve, &QCheckBox::clicked, this, &TFrmXroshot::chkVoiceReserveClick);
    connect(chkAnswer, &QCheckBox::clicked, this, &TFrmXroshot::chkAnswerClick);
    connect(edtSms, &QPlainTextEdit::textChanged, this, &TFrmXroshot::edtSmsChange);
    connect(edtVoice, &QPlainTextEdit::textChanged, this, &TFrmXroshot::edtVoiceChange);
    connect(gridEmoticon, &QTableWidget::cellClicked, this, &TFrmXroshot::gridEmoticonClickCell);
    // These six boxes get eventFilter's key handling for Enter, the up and down arrows and the
    // digit-only reply numbers.
    for (QWidget* w : {static_cast<QWidget*>(edtUserId), static_cast<QWidget*>(edtPassword),
                       static_cast<QWidget*>(edtSmsSubject), static_cast<QWidget*>(edtVoiceSubject),
                       static_cast<QWidget*>(edtSmsReply), static_cast<QWidget*>(edtVoiceReply)})
        w->installEventFilter(this);
}

void TFrmXroshot::loadLibrary()
{
    MessageWindowParts::loadLibrary(this, m_lib, TFrmDllDownLoad::xroshotFiles(), caption());
    // Binding leads to every send, so without the library the bind button stays off and no message
    // can be sent.
    btnBind->setEnabled(m_lib.isLoaded());
}

void TFrmXroshot::execute(QWidget* parent, Query& phrases, Query& mailingList)
{
    // Unlike the other message window, nothing is loaded before showing; the list is read when
    // btnReadList is pressed.
    TFrmXroshot window(phrases, mailingList, parent);
    window.exec();
}

bool TFrmXroshot::event(QEvent* event)
{
    // FormActivate runs before the base handling on every activation, including each return from a
    // message box or page shown over the window.
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(event);
}

// Every activation refills each palette cell with new items and resets the base choice to
// telephone; only the reading of stored values is guarded by m_iniRead.
void TFrmXroshot::FormActivate()
{
    const QList<QStringList> texts = paletteTexts();
    for (int r = 0; r < texts.size(); ++r) {
        for (int c = 0; c < texts.at(r).size(); ++c) {
            auto* item = new QTableWidgetItem(texts.at(r).at(c));
            item->setTextAlignment(Qt::AlignCenter);
            gridEmoticon->setItem(r, c, item);
        }
    }
    rbPhone->setChecked(true);
    // Only the first activation takes the stored id and reply numbers: reading them each time
    // wiped what the user typed whenever a message box closed over the window.
    if (m_iniRead) return;
    m_iniRead = true;
    const LumwaveIni ini;
    // Without a stored file the boxes keep what they hold, and since m_iniRead is already set,
    // later activations do not look again.
    if (!ini.exists()) return;
    const LumwaveIni::Xroshot stored = ini.xroshot();
    edtUserId->setText(stored.id);
    edtSmsReply->setText(stored.textReply);
    edtVoiceReply->setText(stored.voiceReply);
}

void TFrmXroshot::log(const QString& line)
{
    memoLog->appendPlainText(line);
}

void TFrmXroshot::btnBindClick()
{
    // Binding happens once per window: after a success m_bound stays true and this returns at
    // once.
    if (!m_lib.isLoaded() || m_bound || isSending()) return;
    memoLog->clear();
    btnSmsSend->setEnabled(false);
    btnVoiceSend->setEnabled(false);

    // The session is kept for the send jobs and for the unbind in closing.
    m_session = XroshotLibrary::session(edtUserId->text(), edtPassword->text());
    // Reports of the sends to come find this window from now on.
    XroshotResultRelay::attach(this, [this](const XroshotReport& report) { resultReported(report); });
    // Cleared by closing; resultReported drops any report that arrives after that.
    m_listening = true;

    // The service may take its time over the three calls: they run as a job, so a close
    // meanwhile is heard; the window shows what they brought as it comes.
    btnBind->setEnabled(false);
    // The relay's callback reaches the library through the job; reports then come to
    // resultReported through the attach above.
    auto* job = new XroshotBindJob(m_lib, m_session, &XroshotResultRelay::callback);
    // Kept so closing can ask a bind that was still under way whether it bound.
    m_bindJob = job;
    connect(job, &XroshotBindJob::logLine, this, &TFrmXroshot::log);
    startSend(job, [this, job](SendJob::Outcome outcome) {
        // Any outcome short of completion reopens the bind button for another try; the relay stays
        // attached.
        if (outcome != SendJob::Outcome::Completed) {
            btnBind->setEnabled(true);
            return;
        }
        btnBind->setText(QStringLiteral("접속 완료"));
        m_bound = true;
        // Both send buttons follow the bind job's verdict on whether sending is allowed.
        btnSmsSend->setEnabled(job->maySend());
        btnVoiceSend->setEnabled(job->maySend());
    });
}

void TFrmXroshot::btnReadListClick()
{
    QVector<XroshotRecipient> rows;
    QString error;
    const auto progress = [this](int position, int maximum) {
        // The maximum is raised to at least 1, so an empty list gives range 0–1 rather than the
        // busy look of a 0–0 bar.
        pbList->setMaximum(qMax(maximum, 1));
        pbList->setValue(position);
    };
    if (!XroshotRecipients::load(m_mailingList, &rows, &error, progress)) {
        Dialogs::error(this, error);
        return;
    }
    const int n = int(rows.size());
    m_recipients->setRecipients(std::move(rows));
    // Shows the number of rows read; a later send replaces it with the batch total from prepared.
    edtListCount->setText(thousands(n));
}

void TFrmXroshot::btnSelectAllClick()
{
    m_recipients->checkAll();
}

void TFrmXroshot::btnClearAllClick()
{
    m_recipients->clearAll();
}

void TFrmXroshot::btnSmsSendClick()
{
    send(XroshotLibrary::Kind::Text);
}

void TFrmXroshot::btnVoiceSendClick()
{
    send(XroshotLibrary::Kind::Voice);
}

void TFrmXroshot::send(XroshotLibrary::Kind kind)
{
    const bool text = kind == XroshotLibrary::Kind::Text;
    QPushButton* sendButton = text ? btnSmsSend : btnVoiceSend;
    if (isSending() || !m_bound || !sendButton->isEnabled()) return;
    // Only a text send starts the success count again at zero; both logs are cleared for every
    // send.
    if (text) m_success = 0;
    memoLog->clear();
    memoFail->clear();

    XroshotSendForm form;
    form.kind = kind;
    form.subject = text ? edtSmsSubject->text() : edtVoiceSubject->text();
    form.reply = text ? edtSmsReply->text() : edtVoiceReply->text();
    form.body = text ? edtSms->toPlainText() : edtVoice->toPlainText();
    form.reserved = text ? chkSmsReserve->isChecked() : chkVoiceReserve->isChecked();
    form.date = text ? edtSmsDate->text() : edtVoiceDate->text();
    form.hour = text ? cbSmsHour->currentText() : cbVoiceHour->currentText();
    form.minute = text ? cbSmsMinute->currentText() : cbVoiceMinute->currentText();
    // Answers are asked for only in a voice send; the answer count is copied either way.
    form.answer = !text && chkAnswer->isChecked();
    form.answerCount = cbAnswerCount->currentText();
    // Tells the batch builder which number to use first; per the help text, people without that
    // number are sent to the other.
    const XroshotBatches::Prefer prefer =
        rbMobile->isChecked() ? XroshotBatches::Prefer::Mobile : XroshotBatches::Prefer::Telephone;
    QProgressBar* progress = text ? pbSms : pbVoice;
    progress->setValue(0);

    // The job checks the form and builds the batches before it hands anything over; what it
    // refuses comes as its notice.
    auto* job = new XroshotSendJob(m_lib, m_session, form, Clock::now(), m_recipients->recipients(), prefer);
    job->setPauseHook(m_pauseHook);
    // prepared comes once the batches exist: SendList is kept so resultReported can look up each
    // batch, the list count shows the batch total, and the bar counts batches.
    connect(job, &XroshotSendJob::prepared, this, [this, job, progress] {
        SendList = job->batches();
        edtListCount->setText(thousands(SendList.total()));
        progress->setRange(0, SendList.batchCount());
        progress->setValue(0);
    });
    connect(job, &XroshotSendJob::logLine, this, &TFrmXroshot::log);
    // done is a batch count here, matching the range set when prepared arrived.
    connect(job, &Job::progress, progress, [progress](qint64 done) { progress->setValue(int(done)); });
    // Only a completed send disables its button, tells the user and switches to the log tab.
    startSend(job, [this, sendButton](SendJob::Outcome outcome) {
        if (outcome != SendJob::Outcome::Completed) return;
        sendButton->setEnabled(false);
        Dialogs::information(this, QStringLiteral("전송요청을 완료하였습니다...."), caption());
        PageControl1->setCurrentWidget(memoLog);
    });
}

void TFrmXroshot::sendingChanged(bool sending)
{
    // No second send while one is under way; afterwards each kind is as open as it was.
    if (sending) {
        // States are recorded when a job starts and restored when it ends, so a button that was
        // off stays off: with only text open, both are off during the send and only text reopens
        // afterwards.
        m_smsOpen = btnSmsSend->isEnabled();
        m_voiceOpen = btnVoiceSend->isEnabled();
    }
    btnSmsSend->setEnabled(!sending && m_smsOpen);
    btnVoiceSend->setEnabled(!sending && m_voiceOpen);
}

void TFrmXroshot::resultReported(const XroshotReport& report)
{
    // A report that was on its way when the window closed has nowhere to go.
    if (!m_listening) return;
    // report.batch picks a slot of SendList from the last prepared; its count is how many
    // recipients the report covers and its text goes to the failure list.
    const XroshotBatches::Slot& slot = SendList.slot(report.batch);
    log(QStringLiteral("전송결과 : ") + XroshotCodes::statusText(report.status));
    // Status 0 is success; every status is logged with the text XroshotCodes gives for it.
    if (report.status == 0) {
        // The batch number is padded to three digits, so batch 7 is logged as "007".
        log(QStringLiteral("  발송회차 = %1  부과요금 = %2")
                .arg(report.batch, 3, 10, QLatin1Char('0'))
                .arg(thousands(report.charge)));
        m_success += slot.count;
    } else {
        memoFail->appendPlainText(slot.text);
        m_failure += slot.count;
    }
    showCounts();
}

void TFrmXroshot::showCounts()
{
    // The sent figure is the sum of the other two: batches of 100, 100 and 50 with the 50 failing
    // show 250, 200 and 50.
    dspSendCount->setText(thousands(m_success + m_failure));
    dspSuccess->setText(thousands(m_success));
    dspFail->setText(thousands(m_failure));
}

void TFrmXroshot::reserveClick(QCheckBox* check, QDateEdit* date, QComboBox* hour, QComboBox* minute)
{
    // Date, hour and minute follow the check; turning it on sets today's date and the schedule's
    // proposed hour and leaves the minute as it was.
    const bool on = check->isChecked();
    date->setEnabled(on);
    hour->setEnabled(on);
    minute->setEnabled(on);
    if (!on) return;
    const QDateTime now = Clock::now();
    date->setDate(now.date());
    hour->setCurrentText(XroshotSchedule::proposedHour(now));
}

void TFrmXroshot::chkSmsReserveClick()
{
    reserveClick(chkSmsReserve, edtSmsDate, cbSmsHour, cbSmsMinute);
}

void TFrmXroshot::chkVoiceReserveClick()
{
    reserveClick(chkVoiceReserve, edtVoiceDate, cbVoiceHour, cbVoiceMinute);
}

void TFrmXroshot::chkAnswerClick()
{
    cbAnswerCount->setEnabled(chkAnswer->isChecked());
}

void TFrmXroshot::memoChange(QPlainTextEdit* memo, QLabel* counter, int limit, const QString& suffix)
{
    // One m_cutting flag serves both memos; while it is set either handler returns at once, so the
    // edits keepWithin makes do not run the check again.
    if (m_cutting) return;
    int length = 0;
    const bool kept = MessageWindowParts::keepWithin(memo, limit, &m_cutting, &length);
    // A text memo holding 45 bytes shows "45/80 Byte".
    counter->setText(QString::number(length) + suffix);
    if (!kept) Dialogs::information(this, MessageWindowParts::fullText(), caption());
}

void TFrmXroshot::edtSmsChange()
{
    memoChange(edtSms, dspSmsLen, kTextLimit, QStringLiteral("/80 Byte"));
}

void TFrmXroshot::edtVoiceChange()
{
    memoChange(edtVoice, dspVoiceLen, kVoiceLimit, QStringLiteral("/1,000 Byte"));
}

void TFrmXroshot::gridEmoticonClickCell(int row, int column)
{
    // Palette texts always go into the text memo, cut to the text limit; the voice memo never gets
    // them.
    if (const QTableWidgetItem* item = gridEmoticon->item(row, column))
        MessageWindowParts::appendWithin(edtSms, item->text(), kTextLimit);
}

void TFrmXroshot::openAccountPage(const QString& path)
{
    // Account pages need the id; with an empty box the user is told so and no page opens.
    if (edtUserId->text().isEmpty()) {
        Dialogs::information(this, QStringLiteral("아이디를 입력하세요"), caption());
        return;
    }
    // The page opens in a web window that is modal over this one, with the request built from the
    // path and id.
    TFrmDspWeb web(this);
    web.load(XroshotAccountPage::request(path, edtUserId->text()));
    web.exec();
}

void TFrmXroshot::btnInfoClick()
{
    openAccountPage(XroshotAccountPage::infoPath());
}

void TFrmXroshot::btnChargeClick()
{
    openAccountPage(XroshotAccountPage::chargePath());
}

void TFrmXroshot::btnResultClick()
{
    openAccountPage(XroshotAccountPage::resultPath());
}

bool TFrmXroshot::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool replyBox = watched == edtSmsReply || watched == edtVoiceReply;
    // Up and Down move focus from every filtered box except the id box, where they pass through to
    // the box.
    if (key->key() == Qt::Key_Up && watched != edtUserId) {
        focusPreviousChild();
        return true;
    }
    if (key->key() == Qt::Key_Down && watched != edtUserId) {
        focusNextChild();
        return true;
    }
    // Enter in the password binds when the library is loaded and no session is bound, and is
    // consumed either way; other keys pass.
    if (watched == edtPassword) {
        if (!enter) return false;
        if (m_lib.isLoaded() && !m_bound) btnBindClick();
        return true;
    }
    if (replyBox) {
        // Digits and Backspace only; movement and editing keys that type nothing stay usable.
        if (enter) return true;
        const QString typed = key->text();
        if (key->key() == Qt::Key_Backspace || typed.isEmpty()) return false;
        // Swallowed unless it is exactly one ASCII digit: "7" passes, while "a" or a full-width
        // digit does not.
        return !(typed.size() == 1 && typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9'));
    }
    // Enter in the id box and the two subject boxes moves to the next control.
    if (enter) {
        focusNextChild();
        return true;
    }
    return false;
}

void TFrmXroshot::closing()
{
    // Runs its work only once however often it is called; the destructor calls it as well.
    if (m_closed) return;
    m_closed = true;
    // Reports that come after this have nowhere to go.
    m_listening = false;
    XroshotResultRelay::detach(this);
    // A bind that was under way when the close came has finished by now, its outcome unseen.
    if (m_bound || (m_bindJob && m_bindJob->isBound())) {
        // Unbinds the session made in btnBindClick, and m_bound is cleared so it happens only
        // once.
        m_lib.unbind(m_session);
        m_bound = false;
    }
    QString error;
    // The id and both reply numbers are saved together; if they cannot be written the user is
    // shown why.
    if (!LumwaveIni().setXroshot({edtUserId->text(), edtSmsReply->text(), edtVoiceReply->text()}, &error))
        Dialogs::error(this, error);
}
