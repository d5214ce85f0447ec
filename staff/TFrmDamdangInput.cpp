/*
 * Edits the current row of the account table, which the opening window has already put into insert
 * or edit. Name and level are bound to the row through FieldBinding on DsDamdang. The two password
 * boxes are not bound; their text goes with the table to AccountEntry::apply. Apply first commits
 * the bindings, then lets AccountEntry decide whether the row is posted, refused or fails, and
 * only a post closes the window. Cancel, Esc and the close box all pass through reject, which
 * cancels the table row, and the destructor calls cancel too.
 */
#include "TFrmDamdangInput.h"

#include "AccountEntry.h"
#include "Dialogs.h"
#include "FieldBinding.h"
#include "KeyNavigation.h"
#include "LoginState.h"
#include "Skin.h"
#include "TDm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDamdangInput::TFrmDamdangInput(TDm* dm, QWidget* parent, bool levelLocked) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmDamdangInput"));
    setWindowTitle(QStringLiteral("사용자 등록"));

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    cbLevel = new QComboBox(this);
    cbLevel->setObjectName(QStringLiteral("cbLevel"));
    // The box is editable, so a level can be typed, but NoInsert keeps typed text out of the list.
    // The two items come from LoginState.
    cbLevel->setEditable(true);
    cbLevel->setInsertPolicy(QComboBox::NoInsert);
    cbLevel->addItems({LoginState::masterLevel(), LoginState::restrictedLevel()});
    // When locked, the box cannot be changed, so the row keeps the level it already has.
    cbLevel->setEnabled(!levelLocked);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtConfirm = new QLineEdit(this);
    edtConfirm->setObjectName(QStringLiteral("edtConfirm"));
    edtConfirm->setEchoMode(QLineEdit::Password);

    btnApply = new QPushButton(QStringLiteral("적용"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("성명"), edtName);
    form->addRow(QStringLiteral("사용권한"), cbLevel);
    form->addRow(QStringLiteral("비밀번호"), edtPassword);
    form->addRow(QStringLiteral("확인"), edtConfirm);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    // Only name and level are bound. The passwords reach the row only through AccountEntry::apply.
    new FieldBinding(edtName, &m_dm->DsDamdang, QStringLiteral("dName"), this);
    new FieldBinding(cbLevel, &m_dm->DsDamdang, QStringLiteral("Level"), this);

    // The level box's arrows pick a level; the other boxes move with them.
    new KeyNavigation({edtName, cbLevel, edtPassword, edtConfirm}, btnApply, this);
    setTabOrder(edtName, cbLevel);
    setTabOrder(cbLevel, edtPassword);
    setTabOrder(edtPassword, edtConfirm);
    setTabOrder(edtConfirm, btnApply);
    setTabOrder(btnApply, btnCancel);

    connect(btnApply, &QPushButton::clicked, this, &TFrmDamdangInput::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmDamdangInput::btnCancelClick);

    Skin::apply(this);
}

// This runs after a post or a reject as well, so cancel is called here even when the row is no
// longer pending.
TFrmDamdangInput::~TFrmDamdangInput()
{
    // A window torn down without an answer leaves no pending row behind.
    cancelRow();
}

void TFrmDamdangInput::btnApplyClick()
{
    Table& accounts = m_dm->DbDamdang;
    QString message;
    // The bound fields are written to the row before the check, so AccountEntry sees the name and
    // level as typed. If a commit fails, the window stays open and the row stays pending.
    if (!FieldBinding::commitAll(this, &message)) {
        Dialogs::error(this, message);
        return;
    }
    // Refused is shown as a warning and Failed as an error. Both leave the window open and the row
    // pending for another try.
    switch (AccountEntry::apply(accounts, edtPassword->text(), edtConfirm->text(), &message)) {
    case AccountEntry::Outcome::Posted:
        accept();
        return;
    case AccountEntry::Outcome::Refused:
        Dialogs::warning(this, message);
        return;
    case AccountEntry::Outcome::Failed:
        Dialogs::error(this, message);
        return;
    }
}

void TFrmDamdangInput::btnCancelClick()
{
    reject();
}

void TFrmDamdangInput::reject()
{
    // The cancel comes before the close, so the table is out of insert or edit by the time the
    // opener's exec returns.
    cancelRow();
    QDialog::reject();
}

void TFrmDamdangInput::cancelRow()
{
    m_dm->DbDamdang.cancel();
}
