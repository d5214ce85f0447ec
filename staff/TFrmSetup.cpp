#include "TFrmSetup.h"

#include "Dialogs.h"
#include "FieldBinding.h"
#include "OneRowTable.h"
#include "Skin.h"
#include "TDm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}
} // namespace

TFrmSetup::TFrmSetup(TDm* dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmSetup"));
    setWindowTitle(QStringLiteral("기초설정"));
    DataSource* ds = &m_dm->DsSetup;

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
    cbReader->setInsertPolicy(QComboBox::NoInsert);
    cbReader->addItems({QStringLiteral("JST1320"), QStringLiteral("KT2220"), QStringLiteral("ZP2000"),
                        QStringLiteral("WMR-100"), QStringLiteral("KBTYPE"), QStringLiteral("MST1222"),
                        QStringLiteral("NONE")});
    cbPort = new QComboBox(readerGroup);
    cbPort->setObjectName(QStringLiteral("cbPort"));
    cbPort->setEditable(true);
    cbPort->setInsertPolicy(QComboBox::NoInsert);
    cbPort->setMaxVisibleItems(10);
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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(readerGroup);
    layout->addWidget(otherGroup);
    layout->addLayout(bottom);

    setTabOrder(cbReader, cbPort);
    setTabOrder(cbPort, edtReadStart);
    setTabOrder(edtReadStart, edtReadEnd);
    setTabOrder(edtReadEnd, edtEventChk);
    setTabOrder(edtEventChk, edtBackupChk);
    setTabOrder(edtBackupChk, edtBackupKeep);
    setTabOrder(edtBackupKeep, edtBackupPath);
    setTabOrder(edtBackupPath, chkVisitChk);
    setTabOrder(chkVisitChk, btnOk);

    new FieldBinding(cbReader, ds, QStringLiteral("Reader"), this);
    new FieldBinding(cbPort, ds, QStringLiteral("Port"), this);
    new FieldBinding(edtReadStart, ds, QStringLiteral("ReadStart"), this);
    new FieldBinding(edtReadEnd, ds, QStringLiteral("ReadEnd"), this);
    new FieldBinding(edtEventChk, ds, QStringLiteral("EventChk"), this);
    new FieldBinding(edtBackupChk, ds, QStringLiteral("BackupChk"), this);
    new FieldBinding(edtBackupKeep, ds, QStringLiteral("BackupKeep"), this);
    new FieldBinding(edtBackupPath, ds, QStringLiteral("BackupPath"), this);
    new FieldBinding(chkVisitChk, ds, QStringLiteral("VisitChk"), this);

    connect(btnOk, &QPushButton::clicked, this, &TFrmSetup::btnOkClick);

    Skin::apply(this);
}

void TFrmSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QString error;
    if (!OneRowTable::beginEdit(m_dm->DbSetUp, &error)) Dialogs::error(this, error);
}

void TFrmSetup::btnOkClick()
{
    // A number box with text that is no number keeps the window open, the row in edit.
    for (FieldBinding* binding : findChildren<FieldBinding*>()) {
        QString error;
        if (!binding->commit(&error)) {
            Dialogs::error(this, error);
            if (binding->control()) binding->control()->setFocus();
            return;
        }
    }
    accept();
}

bool TFrmSetup::execute(QWidget* parent, TDm* dm)
{
    TFrmSetup window(dm, parent);
    return finish(dm, window.exec() == QDialog::Accepted, parent);
}

bool TFrmSetup::finish(TDm* dm, bool accepted, QWidget* parent)
{
    Table& setup = dm->DbSetUp;
    if (!accepted) {
        setup.cancel();
        return false;
    }
    if (setup.isEditing() && !setup.post()) {
        Dialogs::error(parent, setup.lastError());
        setup.cancel();
        return false;
    }
    return true;
}
