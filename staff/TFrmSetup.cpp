/*
 * Edits the single setup row: reader, backup, visit and pass settings. Most boxes are
 * FieldBindings on DsSetup. The pass refusal choice and the pass kinds grid are handled by hand:
 * they are read from the DbSetUp fields when the window shows and written back on OK, the kinds as
 * PassKinds text. Each show starts an edit on the row through OneRowTable. OK commits every
 * binding, checks the pass thresholds and kinds, writes them, and accepts. The post happens after
 * the dialog has closed, in finish. finish cancels the edit on a rejection or on a failed post, so
 * after execute the row is never left in edit.
 */
#include "TFrmSetup.h"

#include "Dialogs.h"
#include "FieldBinding.h"
#include "OneRowTable.h"
#include "PassDesk.h"
#include "Skin.h"
#include "TDm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {
// The new label belongs to the group passed as parent.
QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}
} // namespace

TFrmSetup::TFrmSetup(TDm* dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmSetup"));
    setWindowTitle(QStringLiteral("기초설정"));
    // All the bindings below use DsSetup. PassRefuse and PassKinds have no binding; they go
    // through DbSetUp in loadPassSettings and takePassSettings.
    DataSource* ds = &m_dm->DsSetup;

    // The shared form of the numeric boxes: 60 pixels wide, right-aligned. They are plain line
    // edits, so text that is no number is only caught when btnOkClick commits the bindings.
    const auto numberBox = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setFixedWidth(60);
        e->setAlignment(Qt::AlignRight);
        return e;
    };

    auto* readerGroup = new QGroupBox(QStringLiteral(" 리더기 설정 "), this);
    readerGroup->setObjectName(QStringLiteral("grpReader"));
    cbReader = new QComboBox(readerGroup);
    cbReader->setObjectName(QStringLiteral("cbReader"));
    cbReader->setEditable(true);
    // With NoInsert, a reader name not in the list can be typed without being added to the list.
    cbReader->setInsertPolicy(QComboBox::NoInsert);
    cbReader->addItems({QStringLiteral("JST1320"), QStringLiteral("KT2220"), QStringLiteral("ZP2000"),
                        QStringLiteral("WMR-100"), QStringLiteral("KBTYPE"), QStringLiteral("MST1222"),
                        QStringLiteral("NONE")});
    cbPort = new QComboBox(readerGroup);
    cbPort->setObjectName(QStringLiteral("cbPort"));
    cbPort->setEditable(true);
    cbPort->setInsertPolicy(QComboBox::NoInsert);
    cbPort->setMaxVisibleItems(10);
    // The list holds COM1 to COM8 and then NONE. With nine items and a limit of 10 visible items,
    // the whole list shows without scrolling.
    for (int i = 1; i <= 8; ++i)
        cbPort->addItem(QStringLiteral("COM%1").arg(i));
    cbPort->addItem(QStringLiteral("NONE"));
    edtReadStart = numberBox(QStringLiteral("edtReadStart"));
    edtReadEnd = numberBox(QStringLiteral("edtReadEnd"));

    auto* readerGrid = new QGridLayout(readerGroup);
    readerGrid->addWidget(label(QStringLiteral("리더기 종류"), readerGroup), 0, 0);
    readerGrid->addWidget(cbReader, 0, 1);
    readerGrid->addWidget(label(QStringLiteral("리더기 포트"), readerGroup), 1, 0);
    readerGrid->addWidget(cbPort, 1, 1);
    auto* digits = new QHBoxLayout;
    digits->addWidget(edtReadStart);
    digits->addWidget(label(QStringLiteral("부터"), readerGroup));
    digits->addWidget(edtReadEnd);
    digits->addWidget(label(QStringLiteral("자리"), readerGroup));
    digits->addStretch();
    readerGrid->addWidget(label(QStringLiteral("유효자리"), readerGroup), 2, 0);
    readerGrid->addLayout(digits, 2, 1);
    readerGrid->setColumnStretch(1, 1);

    auto* otherGroup = new QGroupBox(QStringLiteral("기타 설정"), this);
    otherGroup->setObjectName(QStringLiteral("grpOther"));
    edtEventChk = numberBox(QStringLiteral("edtEventChk"));
    edtBackupChk = numberBox(QStringLiteral("edtBackupChk"));
    edtBackupKeep = numberBox(QStringLiteral("edtBackupKeep"));
    edtBackupKeep->setToolTip(
        QStringLiteral("가장 최근의 자동 백업을 이 개수만큼 남기고 오래된 것부터 지웁니다. 0이면 모두 남깁니다."));
    edtBackupPath = new QLineEdit(otherGroup);
    edtBackupPath->setObjectName(QStringLiteral("edtBackupPath"));
    edtBackupPath->setMinimumWidth(260);
    Skin::setHangulInput(edtBackupPath);
    chkVisitChk = new QCheckBox(QStringLiteral("중복방문허용"), otherGroup);
    chkVisitChk->setObjectName(QStringLiteral("chkVisitChk"));

    auto* otherGrid = new QGridLayout(otherGroup);
    const auto withUnit = [otherGroup](QLineEdit* box, const QString& unit) {
        auto* row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(label(unit, otherGroup));
        row->addStretch();
        return row;
    };
    otherGrid->addWidget(label(QStringLiteral("방문 표시 시간"), otherGroup), 0, 0);
    otherGrid->addLayout(withUnit(edtEventChk, QStringLiteral("초")), 0, 1);
    otherGrid->addWidget(label(QStringLiteral("자동 백업 주기"), otherGroup), 1, 0);
    otherGrid->addLayout(withUnit(edtBackupChk, QStringLiteral("일")), 1, 1);
    otherGrid->addWidget(label(QStringLiteral("자동 백업 보관"), otherGroup), 2, 0);
    otherGrid->addLayout(withUnit(edtBackupKeep, QStringLiteral("개 (0: 모두 보관)")), 2, 1);
    otherGrid->addWidget(label(QStringLiteral("백업경로"), otherGroup), 3, 0);
    otherGrid->addWidget(edtBackupPath, 3, 1);
    otherGrid->addWidget(chkVisitChk, 4, 1);
    otherGrid->setColumnStretch(1, 1);

    auto* passGroup = new QGroupBox(QStringLiteral(" 이용권 설정 "), this);
    passGroup->setObjectName(QStringLiteral("grpPass"));
    chkPassOn = new QCheckBox(QStringLiteral("이용권 사용 (출입할 때 이용권 확인)"), passGroup);
    chkPassOn->setObjectName(QStringLiteral("chkPassOn"));
    cbPassRefuse = new QComboBox(passGroup);
    cbPassRefuse->setObjectName(QStringLiteral("cbPassRefuse"));
    cbPassRefuse->addItems({QStringLiteral("경고하고 입장"), QStringLiteral("입장 거부")});
    edtPassGrace = numberBox(QStringLiteral("edtPassGrace"));
    edtPassWarnDays = numberBox(QStringLiteral("edtPassWarnDays"));
    edtPassWarnVisits = numberBox(QStringLiteral("edtPassWarnVisits"));
    // Four columns: name, days, count and amount. The grid is bound to no field, so its contents
    // reach the row only through takePassSettings.
    grdPassKinds = new QTableWidget(0, 4, passGroup);
    grdPassKinds->setObjectName(QStringLiteral("grdPassKinds"));
    grdPassKinds->setHorizontalHeaderLabels(
        {QStringLiteral("이름"), QStringLiteral("일수"), QStringLiteral("횟수"), QStringLiteral("금액")});
    grdPassKinds->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Columns 1 and 2 are 50 pixels wide and column 3, the amount, is 80. Column 0 stretches.
    for (int c = 1; c < 4; ++c)
        grdPassKinds->setColumnWidth(c, c == 3 ? 80 : 50);
    grdPassKinds->verticalHeader()->setDefaultSectionSize(22);
    grdPassKinds->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPassKinds->setToolTip(QStringLiteral("일수 0: 기간 없음, 횟수 0: 횟수 제한 없음. 칸을 두 번 눌러 고칩니다."));
    grdPassKinds->setMinimumSize(300, 150);
    btnKindAdd = new QPushButton(QStringLiteral("추가"), passGroup);
    btnKindAdd->setObjectName(QStringLiteral("btnKindAdd"));
    btnKindDelete = new QPushButton(QStringLiteral("삭제"), passGroup);
    btnKindDelete->setObjectName(QStringLiteral("btnKindDelete"));
    for (QPushButton* b : {btnKindAdd, btnKindDelete})
        b->setAutoDefault(false);

    auto* passGrid = new QGridLayout(passGroup);
    const auto passUnit = [passGroup](QLineEdit* box, const QString& unit) {
        auto* row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(label(unit, passGroup));
        row->addStretch();
        return row;
    };
    passGrid->addWidget(chkPassOn, 0, 0, 1, 2);
    passGrid->addWidget(label(QStringLiteral("이용권이 없으면"), passGroup), 1, 0);
    passGrid->addWidget(cbPassRefuse, 1, 1, Qt::AlignLeft);
    passGrid->addWidget(label(QStringLiteral("만료 후 유예"), passGroup), 2, 0);
    passGrid->addLayout(passUnit(edtPassGrace, QStringLiteral("일 (경고하고 입장)")), 2, 1);
    passGrid->addWidget(label(QStringLiteral("만료 경고"), passGroup), 3, 0);
    auto* warnRow = passUnit(edtPassWarnDays, QStringLiteral("일 또는"));
    // passUnit returns box, unit label, stretch. Inserting at positions 2 and 3 puts the visit box
    // and its label after "일 또는" and before the stretch, giving days, "일 또는", visits, "회 이하 남으면".
    warnRow->insertWidget(2, edtPassWarnVisits);
    warnRow->insertWidget(3, label(QStringLiteral("회 이하 남으면"), passGroup));
    passGrid->addLayout(warnRow, 3, 1);
    passGrid->addWidget(label(QStringLiteral("이용권 종류"), passGroup), 4, 0, Qt::AlignTop);
    passGrid->addWidget(grdPassKinds, 4, 1);
    auto* kindButtons = new QHBoxLayout;
    kindButtons->addWidget(btnKindAdd);
    kindButtons->addWidget(btnKindDelete);
    kindButtons->addStretch();
    passGrid->addLayout(kindButtons, 5, 1);
    passGrid->setColumnStretch(1, 1);
    // The kinds grid's row takes any spare height.
    passGrid->setRowStretch(4, 1);

    auto* note =
        new QLabel(QStringLiteral("[리더기 설정] 을 변경한 경우 \n 프로그램을  반드시   다시 시작하세요."), this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setStyleSheet(QStringLiteral("color: #d00000;"));

    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(btnOk);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(readerGroup);
    left->addWidget(otherGroup);
    left->addStretch();
    columns->addLayout(left);
    columns->addWidget(passGroup, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);

    setTabOrder(cbReader, cbPort);
    setTabOrder(cbPort, edtReadStart);
    setTabOrder(edtReadStart, edtReadEnd);
    setTabOrder(edtReadEnd, edtEventChk);
    setTabOrder(edtEventChk, edtBackupChk);
    setTabOrder(edtBackupChk, edtBackupKeep);
    setTabOrder(edtBackupKeep, edtBackupPath);
    setTabOrder(edtBackupPath, chkVisitChk);
    setTabOrder(chkVisitChk, chkPassOn);
    setTabOrder(chkPassOn, cbPassRefuse);
    setTabOrder(cbPassRefuse, edtPassGrace);
    setTabOrder(edtPassGrace, edtPassWarnDays);
    setTabOrder(edtPassWarnDays, edtPassWarnVisits);
    setTabOrder(edtPassWarnVisits, grdPassKinds);
    setTabOrder(grdPassKinds, btnKindAdd);
    setTabOrder(btnKindAdd, btnKindDelete);
    setTabOrder(btnKindDelete, btnOk);

    // Each binding is a child of the window, which is how btnOkClick finds them all with
    // findChildren.
    new FieldBinding(cbReader, ds, QStringLiteral("Reader"), this);
    new FieldBinding(cbPort, ds, QStringLiteral("Port"), this);
    new FieldBinding(edtReadStart, ds, QStringLiteral("ReadStart"), this);
    new FieldBinding(edtReadEnd, ds, QStringLiteral("ReadEnd"), this);
    new FieldBinding(edtEventChk, ds, QStringLiteral("EventChk"), this);
    new FieldBinding(edtBackupChk, ds, QStringLiteral("BackupChk"), this);
    new FieldBinding(edtBackupKeep, ds, QStringLiteral("BackupKeep"), this);
    new FieldBinding(edtBackupPath, ds, QStringLiteral("BackupPath"), this);
    new FieldBinding(chkVisitChk, ds, QStringLiteral("VisitChk"), this);
    new FieldBinding(chkPassOn, ds, QStringLiteral("PassOn"), this);
    new FieldBinding(edtPassGrace, ds, QStringLiteral("PassGrace"), this);
    new FieldBinding(edtPassWarnDays, ds, QStringLiteral("PassWarnDays"), this);
    new FieldBinding(edtPassWarnVisits, ds, QStringLiteral("PassWarnVisits"), this);

    connect(btnOk, &QPushButton::clicked, this, &TFrmSetup::btnOkClick);
    connect(btnKindAdd, &QPushButton::clicked, this, &TFrmSetup::btnKindAddClick);
    connect(btnKindDelete, &QPushButton::clicked, this, &TFrmSetup::btnKindDeleteClick);

    Skin::apply(this);
}

void TFrmSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QString error;
    // Every show starts the edit and reloads the pass settings. If beginEdit fails, the error is
    // shown but the window stays open.
    if (!OneRowTable::beginEdit(m_dm->DbSetUp, &error)) Dialogs::error(this, error);
    loadPassSettings();
}

void TFrmSetup::loadPassSettings()
{
    Table& setup = m_dm->DbSetUp;
    // PassRefuse true selects index 1 ("입장 거부") and false selects index 0 ("경고하고 입장").
    // takePassSettings maps the choice back the same way.
    cbPassRefuse->setCurrentIndex(setup.field(QStringLiteral("PassRefuse")).asBoolean() ? 1 : 0);
    // The stored PassKinds text is parsed and turned into display rows. A row with fewer than four
    // cells gets empty text for the rest through value(c).
    const QList<QStringList> rows =
        PassDesk::rowsOf(PassKinds::parse(setup.field(QStringLiteral("PassKinds")).asString()));
    // Clearing first means a reload on a later show replaces the grid's rows instead of adding to
    // them.
    grdPassKinds->setRowCount(0);
    for (const QStringList& cells : rows) {
        const int r = grdPassKinds->rowCount();
        grdPassKinds->insertRow(r);
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells.value(c));
            // Days, count and amount are right-aligned like the number boxes; the name stays
            // left-aligned.
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdPassKinds->setItem(r, c, item);
        }
    }
}

bool TFrmSetup::takePassSettings()
{
    Table& setup = m_dm->DbSetUp;
    // The thresholds are read back from the row, so they are the values the bindings have just
    // committed in btnOkClick. A non-empty result is the reason to refuse.
    QString error = PassDesk::invalidThresholds(setup.field(QStringLiteral("PassGrace")).asInteger(),
                                                setup.field(QStringLiteral("PassWarnDays")).asInteger(),
                                                setup.field(QStringLiteral("PassWarnVisits")).asInteger());
    if (!error.isEmpty()) {
        Dialogs::error(this, error);
        return false;
    }
    // A cell still being typed into counts as typed.
    if (QWidget* editor = grdPassKinds->indexWidget(grdPassKinds->currentIndex()))
        QMetaObject::invokeMethod(grdPassKinds, "commitData", Q_ARG(QWidget*, editor));
    QList<QStringList> rows;
    for (int r = 0; r < grdPassKinds->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << (grdPassKinds->item(r, c) ? grdPassKinds->item(r, c)->text() : QString());
        rows << cells;
    }
    QList<PassKind> kinds;
    // kindsFromRows judges the whole grid; any error refuses it all and sends the focus back to
    // the grid. Neither pass field has been written at this point.
    if (!PassDesk::kindsFromRows(rows, &kinds, &error)) {
        Dialogs::error(this, error);
        grdPassKinds->setFocus();
        return false;
    }
    // The || stops at the first failed write. On failure the dialog stays open and the row stays
    // in edit.
    if (!setup.field(QStringLiteral("PassRefuse")).setAsBoolean(cbPassRefuse->currentIndex() == 1) ||
        !setup.field(QStringLiteral("PassKinds")).setAsString(PassKinds::format(kinds))) {
        Dialogs::error(this, setup.lastError());
        return false;
    }
    return true;
}

void TFrmSetup::btnKindAddClick()
{
    const int r = grdPassKinds->rowCount();
    grdPassKinds->insertRow(r);
    for (int c = 0; c < 4; ++c) {
        // A new row starts with an empty name and 0 for days, count and amount, which the grid's
        // tooltip reads as no period and no limit. The name cell is opened for typing at once.
        auto* item = new QTableWidgetItem(c == 0 ? QString() : QStringLiteral("0"));
        if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdPassKinds->setItem(r, c, item);
    }
    grdPassKinds->setCurrentCell(r, 0);
    grdPassKinds->editItem(grdPassKinds->item(r, 0));
}

void TFrmSetup::btnKindDeleteClick()
{
    QList<int> rows;
    for (const QModelIndex& i : grdPassKinds->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty() && grdPassKinds->currentRow() >= 0) rows << grdPassKinds->currentRow();
    // Rows are removed from the highest index down, so each removal leaves the lower indices
    // valid. For example, selected rows 1 and 3 are removed as 3 and then 1. With no selection the
    // current row is removed; with neither, nothing happens.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows)
        grdPassKinds->removeRow(r);
}

void TFrmSetup::btnOkClick()
{
    // A number box with text that is no number keeps the window open, the row in edit.
    for (FieldBinding* binding : findChildren<FieldBinding*>()) {
        QString error;
        // The commits stop at the first failing binding. Bindings before it have already written
        // to the row, which stays in edit until finish posts or cancels it.
        if (!binding->commit(&error)) {
            Dialogs::error(this, error);
            // control() may be null; then only the message is shown.
            if (binding->control()) binding->control()->setFocus();
            return;
        }
    }
    // The pass settings are checked after the bindings, so the thresholds read from the row are
    // the values just typed.
    if (!takePassSettings()) return;
    accept();
}

bool TFrmSetup::execute(QWidget* parent, TDm* dm)
{
    TFrmSetup window(dm, parent);
    // exec's result decides whether finish posts or cancels. The window is already destroyed by
    // then, so finish shows its errors over the parent.
    return finish(dm, window.exec() == QDialog::Accepted, parent);
}

bool TFrmSetup::finish(TDm* dm, bool accepted, QWidget* parent)
{
    Table& setup = dm->DbSetUp;
    // A window closed in any way other than accept cancels the edit, and nothing is saved.
    if (!accepted) {
        setup.cancel();
        return false;
    }
    // Post runs only when the row is still in edit. A failed post is reported and then cancelled,
    // so the row is out of edit and the caller gets false for settings that were not saved.
    if (setup.isEditing() && !setup.post()) {
        Dialogs::error(parent, setup.lastError());
        setup.cancel();
        return false;
    }
    return true;
}
