/*
 * Shows the staff account list in a grid over the account table and runs the insert, edit and
 * delete commands on its current row. Each command first asks a StaffAccounts object, built from
 * the logged-in name and level, whether it may go ahead. An empty string means yes; any other text
 * is a refusal, shown as a warning. Insert and edit then put the table into append or edit and
 * open TFrmDamdangInput modally on that row, which posts or cancels it. Delete asks for
 * confirmation and removes the row here. Insert, Delete, Enter and Esc pressed in the window go
 * through keyPressEvent to the same handlers.
 */
#include "TFrmDamdang.h"

#include "DataSetModel.h"
#include "Dialogs.h"
#include "GridBinding.h"
#include "LoginState.h"
#include "Skin.h"
#include "StaffAccounts.h"
#include "TDm.h"
#include "TFrmDamdangInput.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// m_login is a reference, so the LoginState passed in must outlive the window.
TFrmDamdang::TFrmDamdang(TDm* dm, const LoginState& login, QWidget* parent) : QDialog(parent), m_dm(dm), m_login(login)
{
    setObjectName(QStringLiteral("FrmDamdang"));
    setWindowTitle(QStringLiteral("사용자 관리"));
    resize(420, 360);

    // Every toolbar button is built the same way. setAutoDefault(false) keeps Enter from pressing
    // a button, which leaves Enter to keyPressEvent. An empty tip leaves the button without a
    // tooltip, as with the edit button.
    const auto button = [this](const QString& name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        // The window's own keys do the work; the list keeps the focus.
        b->setFocusPolicy(Qt::NoFocus);
        if (!tip.isEmpty()) b->setToolTip(tip);
        return b;
    };
    btnInsert = button(QStringLiteral("btnInsert"), QStringLiteral("신규"),
                       QStringLiteral("회원을 신규로 등록합니다.\n단축키 : INSERT"));
    btnEdit = button(QStringLiteral("btnEdit"), QStringLiteral("수정"), QString());
    btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("삭제"),
                       QStringLiteral("회원을 자료를 삭제합니다.\n단축키 : DELETE "));
    btnClose =
        button(QStringLiteral("btnClose"), QStringLiteral("닫기"), QStringLiteral("화면을 닫습니다.\n단축키:ESC"));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new DataSetModel(&m_dm->DbDamdang, this);
    m_model->setColumns({QStringLiteral("dName"), QStringLiteral("Level")});
    new GridBinding(DBGrid1, m_model, this);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Column 0 is the name, at 200 pixels; Level stretches over the rest.
    DBGrid1->setColumnWidth(0, 200);

    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(btnInsert);
    toolbar->addWidget(btnEdit);
    toolbar->addWidget(btnDelete);
    toolbar->addStretch();
    toolbar->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(DBGrid1);

    connect(btnInsert, &QPushButton::clicked, this, &TFrmDamdang::btnInsertClick);
    connect(btnEdit, &QPushButton::clicked, this, &TFrmDamdang::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmDamdang::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmDamdang::btnCloseClick);

    Skin::apply(this);
}

// The window lives on the stack and is destroyed when exec returns.
void TFrmDamdang::execute(QWidget* parent, TDm* dm, const LoginState& login)
{
    TFrmDamdang window(dm, login, parent);
    window.exec();
}

// A new StaffAccounts is built for each command, so every click reads the login's current name and
// level.
StaffAccounts TFrmDamdang::rules() const
{
    return StaffAccounts(m_login.name(), m_login.level());
}

void TFrmDamdang::btnInsertClick()
{
    // A refusal returns before the table is touched.
    const QString refusal = rules().refuseInsert();
    if (!refusal.isEmpty()) {
        Dialogs::warning(this, refusal);
        return;
    }
    Table& accounts = m_dm->DbDamdang;
    // On failure no entry window opens. For a new row the level box stays enabled.
    if (!accounts.append()) {
        Dialogs::error(this, accounts.lastError());
        return;
    }
    showEntry(false);
}

void TFrmDamdang::btnEditClick()
{
    Table& accounts = m_dm->DbDamdang;
    // With no rows there is nothing to edit, so the command does nothing and shows no message.
    if (accounts.isEmpty()) return;
    bool levelLocked = false;
    // refuseEdit gets the current row's name and can set levelLocked, which disables the level box
    // in the entry window. The value is only used when no refusal comes back.
    const QString refusal = rules().refuseEdit(accounts.field("dName").asString(), &levelLocked);
    if (!refusal.isEmpty()) {
        Dialogs::warning(this, refusal);
        return;
    }
    if (!accounts.edit()) {
        Dialogs::error(this, accounts.lastError());
        return;
    }
    showEntry(levelLocked);
}

void TFrmDamdang::btnDeleteClick()
{
    Table& accounts = m_dm->DbDamdang;
    if (accounts.isEmpty()) return;
    const QString refusal = rules().refuseDelete(accounts.field("dName").asString());
    if (!refusal.isEmpty()) {
        Dialogs::warning(this, refusal);
        return;
    }
    // Deleting needs both the rules' consent and a yes to the question. A no leaves the row in
    // place and shows nothing.
    if (!Dialogs::question(this, StaffAccounts::deleteQuestion())) return;
    if (!accounts.remove()) Dialogs::error(this, accounts.lastError());
}

void TFrmDamdang::btnCloseClick()
{
    // Closing is an accept, including Esc through keyPressEvent; execute does not read the result.
    accept();
}

void TFrmDamdang::showEntry(bool levelLocked)
{
    TFrmDamdangInput entry(m_dm, this, levelLocked);
    entry.exec();
}

void TFrmDamdang::keyPressEvent(QKeyEvent* event)
{
    // Only keys with no modifier or the keypad modifier are taken, so the keypad Enter counts.
    // With Shift, Ctrl or Alt held, the key falls through to QDialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Insert:
            btnInsertClick();
            return;
        case Qt::Key_Delete:
            btnDeleteClick();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnEditClick();
            return;
        case Qt::Key_Escape:
            btnCloseClick();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}
