/*
 * Builds the pass tab of the customer window and the dialog that changes one sold pass. refresh
 * reads the settings row and the current customer's passes and change log through PassStore, then
 * fills the standing line, the kind list and both grids. kindChosen previews a sale in the form,
 * and the sell, change and delete handlers write through PassStore and then call refresh. m_passes
 * is shared state: row r of grdPasses is m_passes[r], and selectedPass relies on this, so the grid
 * must only be filled from m_passes and in its order. Changing and deleting need mayChange, which
 * means a login that is not restricted.
 */
#include "PassPage.h"

#include "Clock.h"
#include "DateBox.h"
#include "DateText.h"
#include "Dialogs.h"
#include "LoginState.h"
#include "PassDesk.h"
#include "SetupSnapshot.h"
#include "Skin.h"
#include "TDm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QString dayText(const QDate& d)
{
    return d.isValid() ? DateText::fromDate(d) : QString();
}

QString money(qint64 amount)
{
    // Korean locale grouping, so 1234567 shows as 1,234,567.
    return QLocale(QLocale::Korean).toString(amount);
}

QTableWidget* grid(const char* name, const QStringList& titles, QWidget* parent)
{
    // Every grid is read-only, selects whole rows one at a time and stretches its last column over
    // the width that is left.
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Each cell gets a new item that the grid owns. The column indexes listed in rightAligned are
// right-aligned, as used for counts and sums.
void setRow(QTableWidget* g, int row, const QStringList& cells, const QList<int>& rightAligned = {})
{
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (rightAligned.contains(c)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setItem(row, c, item);
    }
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

PassPage::PassPage(TDm* dm, const LoginState* login, QWidget* parent) : QWidget(parent), m_dm(dm), m_login(login)
{
    lblPassStanding = new QLabel(this);
    lblPassStanding->setObjectName(QStringLiteral("lblPassStanding"));
    QFont bold = lblPassStanding->font();
    bold.setBold(true);
    lblPassStanding->setFont(bold);
    lblPassOff = new QLabel(PassDesk::passesOffNote(), this);
    lblPassOff->setObjectName(QStringLiteral("lblPassOff"));
    lblPassOff->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto* sale = new QGroupBox(QStringLiteral(" 이용권 등록/연장 "), this);
    sale->setObjectName(QStringLiteral("grpPassSale"));
    cmbPassKind = new QComboBox(sale);
    cmbPassKind->setObjectName(QStringLiteral("cmbPassKind"));
    cmbPassKind->setMinimumWidth(140);
    edtPassStart = new DateBox(sale);
    edtPassStart->setObjectName(QStringLiteral("edtPassStart"));
    edtPassEnd = new DateBox(sale);
    edtPassEnd->setObjectName(QStringLiteral("edtPassEnd"));
    edtPassEnd->setToolTip(QStringLiteral("비워 두면 만료일 없이 횟수만 셉니다."));
    edtPassVisits = new QLineEdit(sale);
    edtPassVisits->setObjectName(QStringLiteral("edtPassVisits"));
    edtPassVisits->setToolTip(QStringLiteral("비워 두면 횟수 제한이 없습니다."));
    edtPassAmount = new QLineEdit(sale);
    edtPassAmount->setObjectName(QStringLiteral("edtPassAmount"));
    // Visits and amount are numbers, right-aligned like the grid's number columns.
    for (QLineEdit* e : {edtPassVisits, edtPassAmount})
        e->setAlignment(Qt::AlignRight);
    edtPassMemo = new QLineEdit(sale);
    edtPassMemo->setObjectName(QStringLiteral("edtPassMemo"));
    edtPassMemo->setMaxLength(100);
    Skin::setHangulInput(edtPassMemo);
    btnPassSell = new QPushButton(QStringLiteral("이용권 등록/연장"), sale);
    btnPassSell->setObjectName(QStringLiteral("btnPassSell"));
    btnPassSell->setAutoDefault(false);

    auto* g = new QGridLayout(sale);
    g->addWidget(caption(QStringLiteral("종류"), sale), 0, 0);
    g->addWidget(cmbPassKind, 0, 1);
    g->addWidget(caption(QStringLiteral("금액"), sale), 0, 2);
    g->addWidget(edtPassAmount, 0, 3);
    g->addWidget(caption(QStringLiteral("시작일"), sale), 1, 0);
    g->addWidget(edtPassStart, 1, 1);
    g->addWidget(caption(QStringLiteral("만료일"), sale), 1, 2);
    g->addWidget(edtPassEnd, 1, 3);
    g->addWidget(caption(QStringLiteral("횟수"), sale), 1, 4);
    g->addWidget(edtPassVisits, 1, 5);
    g->addWidget(caption(QStringLiteral("메모"), sale), 2, 0);
    g->addWidget(edtPassMemo, 2, 1, 1, 3);
    g->addWidget(btnPassSell, 2, 4, 1, 2);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 1);

    grdPasses = grid("grdPasses",
                     {QStringLiteral("종류"), QStringLiteral("시작일"), QStringLiteral("만료일"),
                      QStringLiteral("횟수"), QStringLiteral("잔여"), QStringLiteral("금액"), QStringLiteral("판매일"),
                      QStringLiteral("담당"), QStringLiteral("메모")},
                     this);
    // Dates and sums wide enough to read whole in the font of the desk.
    const QFontMetrics fm(grdPasses->font());
    // Each width comes from sample text in the grid's font plus 14 pixels: a date, a kind name and
    // a nine-digit sum with separators. The visits and visits-left columns get 44 and staff gets
    // 64.
    const int date = fm.horizontalAdvance(QStringLiteral("2000-00-00")) + 14;
    const int widths[] = {fm.horizontalAdvance(QStringLiteral("방학 특가 ")) + 14,  date, date, 44, 44,
                          fm.horizontalAdvance(QStringLiteral("000,000,000")) + 14, date, 64};
    // Only the first eight of the nine columns are sized; the memo column is last and stretches.
    for (int c = 0; c < 8; ++c)
        grdPasses->setColumnWidth(c, widths[c]);
    btnPassChange = new QPushButton(QStringLiteral("변경"), this);
    btnPassChange->setObjectName(QStringLiteral("btnPassChange"));
    btnPassDelete = new QPushButton(QStringLiteral("삭제"), this);
    btnPassDelete->setObjectName(QStringLiteral("btnPassDelete"));
    for (QPushButton* b : {btnPassChange, btnPassDelete}) {
        b->setAutoDefault(false);
        b->setToolTip(QStringLiteral("사용제한 권한으로는 판매한 이용권을 바꾸거나 지울 수 없습니다."));
    }
    grdPassLog =
        grid("grdPassLog",
             {QStringLiteral("일시"), QStringLiteral("구분"), QStringLiteral("담당"), QStringLiteral("내용")}, this);
    // The log's stamp column fits a date with seconds; the detail column is last and stretches.
    grdPassLog->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("2000-00-00 00:00:00")) + 14);
    grdPassLog->setColumnWidth(1, 40);
    grdPassLog->setColumnWidth(2, 60);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("현재 이용권:"), this));
    top->addWidget(lblPassStanding, 1);
    auto* historyBar = new QHBoxLayout;
    historyBar->addWidget(new QLabel(QStringLiteral("이용권 내역"), this));
    historyBar->addStretch();
    historyBar->addWidget(btnPassChange);
    historyBar->addWidget(btnPassDelete);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblPassOff);
    layout->addWidget(sale);
    layout->addLayout(historyBar);
    layout->addWidget(grdPasses, 3);
    layout->addWidget(new QLabel(QStringLiteral("변경 기록"), this));
    layout->addWidget(grdPassLog, 2);

    connect(cmbPassKind, &QComboBox::activated, this, &PassPage::kindChosen);
    connect(btnPassSell, &QPushButton::clicked, this, &PassPage::btnPassSellClick);
    connect(btnPassChange, &QPushButton::clicked, this, &PassPage::btnPassChangeClick);
    connect(btnPassDelete, &QPushButton::clicked, this, &PassPage::btnPassDeleteClick);
    // A double-click opens the change dialog only with permission. Without it the double-click
    // does nothing, just as the button is disabled.
    connect(grdPasses, &QTableWidget::cellDoubleClicked, this, [this] {
        if (mayChange()) btnPassChangeClick();
    });
}

bool PassPage::mayChange() const
{
    // No login counts as not allowed.
    return m_login && !m_login->isRestricted();
}

void PassPage::refresh()
{
    Table& customers = m_dm->DbGomast;
    // A customer counts as saved once the table is not inserting and has a row key; only then are
    // passes and the log read.
    const bool saved = customers.state() != DataSet::State::Insert && customers.rowKey().isValid();
    const QString gono = customers.field(QStringLiteral("Gono")).asString();
    SetupSnapshot settings;
    QList<PassLogEntry> log;
    QString error;
    m_passes.clear();
    // A failed read shows one error message, and the page is still filled from what was read.
    bool ok = SetupSnapshot::read(m_dm->database, &settings, &error);
    PassStore store(m_dm->database);
    if (ok && saved) ok = store.passesOf(gono, &m_passes, &error) && store.logOf(gono, &log, &error);
    if (!ok) Dialogs::error(this, error);

    PassPolicy policy = PassStore::policyOf(settings);
    // The note is visible exactly when the policy has passes off.
    lblPassOff->setVisible(!policy.enabled);
    // The page shows the standing also while the door does not check it.
    policy.enabled = true;
    if (!saved)
        lblPassStanding->setText(PassDesk::notSavedYet());
    else
        lblPassStanding->setText(PassDesk::standingLine(PassStore::rulesView(m_passes), Clock::today(), policy));

    // The chosen text is kept across the rebuild, and if that kind is gone the first item is
    // chosen. The desk-made entry is always added last, so the list is never empty.
    const QString chosen = cmbPassKind->currentText();
    m_kinds = PassKinds::parse(settings.passKinds);
    cmbPassKind->clear();
    for (const PassKind& k : m_kinds)
        cmbPassKind->addItem(k.name);
    cmbPassKind->addItem(PassDesk::deskMadeKind());
    const int again = cmbPassKind->findText(chosen);
    cmbPassKind->setCurrentIndex(again >= 0 ? again : 0);
    // Called directly because setting the index in code does not emit activated, which the combo
    // sends only for a user's choice.
    kindChosen();

    // Rows follow m_passes in order, which selectedPass depends on. The visit columns stay blank
    // for passes that do not count visits.
    grdPasses->setRowCount(0);
    for (const PassRecord& p : m_passes) {
        const int r = grdPasses->rowCount();
        grdPasses->insertRow(r);
        setRow(grdPasses, r,
               {p.kind, dayText(p.pass.start), dayText(p.pass.end),
                p.pass.countsVisits() ? QString::number(p.pass.visits) : QString(),
                p.pass.countsVisits() ? QString::number(p.pass.visitsLeft) : QString(), money(p.amount),
                dayText(p.saleDate), p.staff, p.memo},
               {3, 4, 5});
    }
    grdPassLog->setRowCount(0);
    // The newest first: the last change is what one looks for.
    for (int i = int(log.size()) - 1; i >= 0; --i) {
        const int r = grdPassLog->rowCount();
        grdPassLog->insertRow(r);
        setRow(grdPassLog, r, {log[i].stamp, log[i].action, log[i].staff, log[i].detail});
    }
    // The buttons follow the login's permission on every refresh.
    btnPassChange->setEnabled(mayChange());
    btnPassDelete->setEnabled(mayChange());
}

void PassPage::kindChosen()
{
    // A name not among the settings' kinds, the desk-made entry included, means a pass typed by
    // hand.
    const PassKind* kind = PassKinds::find(m_kinds, cmbPassKind->currentText());
    const bool deskMade = !kind;
    // For a listed kind, the dates and visits come from its rules and are read-only; the amount
    // stays editable either way.
    for (QLineEdit* e : {static_cast<QLineEdit*>(edtPassStart), static_cast<QLineEdit*>(edtPassEnd), edtPassVisits})
        e->setReadOnly(!deskMade);
    const QDate today = Clock::today();
    const QList<Pass> held = PassStore::rulesView(m_passes);
    if (kind) {
        // What the sale will make, shown before it is made.
        const Pass p = PassRules::fromKind(*kind, held, today);
        edtPassStart->setDateText(dayText(p.start));
        edtPassEnd->setDateText(dayText(p.end));
        edtPassVisits->setText(p.countsVisits() ? QString::number(p.visits) : QString());
        edtPassAmount->setText(QString::number(kind->price));
    } else {
        // A typed pass starts on PassRules' renewal date for the passes held; end, visits and
        // amount start blank.
        edtPassStart->setDateText(dayText(PassRules::renewalStart(held, today)));
        edtPassEnd->setDateText(QString());
        edtPassVisits->clear();
        edtPassAmount->clear();
    }
}

bool PassPage::memberKey(QVariant* key)
{
    Table& customers = m_dm->DbGomast;
    // The same saved test as refresh. An unsaved customer gets a note, and nothing is sold.
    if (customers.state() == DataSet::State::Insert || !customers.rowKey().isValid()) {
        Dialogs::information(this, PassDesk::notSavedYet());
        return false;
    }
    *key = customers.rowKey();
    return true;
}

void PassPage::btnPassSellClick()
{
    QVariant key;
    if (!memberKey(&key)) return;
    PassStore store(m_dm->database);
    QString error;
    const PassKind* kind = PassKinds::find(m_kinds, cmbPassKind->currentText());
    bool sold = false;
    // A listed kind sends only the amount and memo, and sellKind works out the rest; the dates and
    // visits shown are not read back.
    if (kind) {
        qint64 amount = 0;
        sold = PassDesk::amountOf(edtPassAmount->text(), &amount, &error) &&
               store.sellKind(key, kind->name, amount, edtPassMemo->text().trimmed(), m_login, Clock::now(), nullptr,
                              &error);
    } else {
        // A typed pass goes through passFromForm with visits left blank, so it starts with all its
        // visits left.
        PassDesk::Form form;
        form.kind = PassDesk::deskMadeKind();
        form.start = edtPassStart->dateText();
        form.end = edtPassEnd->dateText();
        form.visits = edtPassVisits->text();
        form.amount = edtPassAmount->text();
        form.memo = edtPassMemo->text();
        PassRecord pass;
        sold = PassDesk::passFromForm(form, &pass, &error) && store.sell(key, &pass, m_login, Clock::now(), &error);
    }
    if (!sold) {
        Dialogs::error(this, error);
        // A kind deleted meanwhile leaves the list; the rest stays as typed.
        if (kind) refresh();
        return;
    }
    // Only the memo is cleared after a sale; refresh resets the other fields through kindChosen.
    edtPassMemo->clear();
    refresh();
}

const PassRecord* PassPage::selectedPass() const
{
    const int r = grdPasses->currentRow();
    // currentRow can stay set after the selection is cleared, so the row must also be selected.
    // The pointer is into m_passes and is valid only until the next refresh.
    return r >= 0 && r < m_passes.size() && grdPasses->selectionModel()->isRowSelected(r) ? &m_passes[r] : nullptr;
}

void PassPage::btnPassChangeClick()
{
    const PassRecord* pass = selectedPass();
    if (!pass) {
        Dialogs::information(this, QStringLiteral("바꿀 이용권을 내역에서 고르세요."));
        return;
    }
    if (!mayChange()) {
        Dialogs::error(this, PassStore::notAllowed());
        return;
    }
    {
        // The block ends the dialog before refresh rebuilds m_passes, which pass points into.
        TFrmPassEdit edit(m_dm, m_login, *pass, this);
        edit.exec();
    }
    // Refreshed whether the dialog saved or was cancelled.
    refresh();
}

void PassPage::btnPassDeleteClick()
{
    const PassRecord* pass = selectedPass();
    if (!pass) {
        Dialogs::information(this, QStringLiteral("지울 이용권을 내역에서 고르세요."));
        return;
    }
    if (!mayChange()) {
        Dialogs::error(this, PassStore::notAllowed());
        return;
    }
    // The question shows the pass's details below the prompt.
    if (!Dialogs::question(this, QStringLiteral("이 이용권을 삭제하시겠습니까?\r\r") + PassStore::detailOf(*pass)))
        return;
    QString error;
    // The id is read before refresh rebuilds m_passes, and the page refreshes after a failure too.
    if (!PassStore(m_dm->database).remove(pass->pass.id, m_login, Clock::now(), &error)) Dialogs::error(this, error);
    refresh();
}

TFrmPassEdit::TFrmPassEdit(TDm* dm, const LoginState* login, const PassRecord& pass, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_login(login), m_pass(pass)
{
    setObjectName(QStringLiteral("FrmPassEdit"));
    setWindowTitle(QStringLiteral("이용권 변경"));
    setModal(true);
    // The fields start from formOf, so a pass that does not count visits opens with both visit
    // fields blank.
    const PassDesk::Form form = PassDesk::formOf(pass);
    edtStart = new DateBox(this);
    edtStart->setObjectName(QStringLiteral("edtStart"));
    edtStart->setDateText(form.start);
    edtEnd = new DateBox(this);
    edtEnd->setObjectName(QStringLiteral("edtEnd"));
    edtEnd->setDateText(form.end);
    const auto box = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edtVisits = box("edtVisits", form.visits);
    edtVisitsLeft = box("edtVisitsLeft", form.visitsLeft);
    edtAmount = box("edtAmount", form.amount);
    edtMemo = box("edtMemo", form.memo);
    edtMemo->setMaxLength(100);
    Skin::setHangulInput(edtMemo);
    auto* ok = new QPushButton(QStringLiteral("저장"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {ok, cancel})
        b->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    g->addWidget(caption(QStringLiteral("종류"), this), 0, 0);
    // The kind is shown as a label and cannot be changed here.
    g->addWidget(new QLabel(pass.kind, this), 0, 1);
    g->addWidget(caption(QStringLiteral("시작일"), this), 1, 0);
    g->addWidget(edtStart, 1, 1);
    g->addWidget(caption(QStringLiteral("만료일"), this), 2, 0);
    g->addWidget(edtEnd, 2, 1);
    g->addWidget(caption(QStringLiteral("횟수"), this), 3, 0);
    g->addWidget(edtVisits, 3, 1);
    g->addWidget(caption(QStringLiteral("잔여"), this), 4, 0);
    g->addWidget(edtVisitsLeft, 4, 1);
    g->addWidget(caption(QStringLiteral("금액"), this), 5, 0);
    g->addWidget(edtAmount, 5, 1);
    g->addWidget(caption(QStringLiteral("메모"), this), 6, 0);
    g->addWidget(edtMemo, 6, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    g->addLayout(buttons, 7, 0, 1, 2);

    connect(ok, &QPushButton::clicked, this, &TFrmPassEdit::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Skin::apply(this);
}

void TFrmPassEdit::btnOkClick()
{
    PassDesk::Form form;
    // The kind is carried over from the pass, so passFromForm keeps it instead of giving it the
    // desk-made name.
    form.kind = m_pass.kind;
    form.start = edtStart->dateText();
    form.end = edtEnd->dateText();
    form.visits = edtVisits->text();
    form.visitsLeft = edtVisitsLeft->text();
    form.amount = edtAmount->text();
    form.memo = edtMemo->text();
    // Working on a copy of the pass keeps its id and the other fields the form lacks.
    PassRecord changed = m_pass;
    QString error;
    if (!PassDesk::passFromForm(form, &changed, &error)) {
        Dialogs::error(this, error);
        return;
    }
    // Any other failure keeps the dialog open with the values as typed, so they can be corrected.
    if (!PassStore(m_dm->database).change(changed, m_login, Clock::now(), &error)) {
        Dialogs::error(this, error);
        // Gone meanwhile: nothing is left to change here.
        if (error == PassStore::passGone()) reject();
        return;
    }
    // The dialog closes as accepted only once the change is stored.
    accept();
}
