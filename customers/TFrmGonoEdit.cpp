/*
 * Asks for a new customer number for the current DbGomast row and hands it to GonoChange::change,
 * whose result decides whether the dialog closes or shows a message. On every show the read-only
 * old number is refilled from the row, the dialog is centred on the primary screen and the
 * new-number box takes the focus. Enter in that box only moves the focus to 변경 and does not act on
 * the text.
 */
#include "TFrmGonoEdit.h"

#include "Dialogs.h"
#include "GonoChange.h"
#include "Skin.h"
#include "TDm.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFrmGonoEdit::TFrmGonoEdit(TDm* dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmGonoEdit"));
    setWindowTitle(QStringLiteral("고객번호 변경"));
    setModal(true);

    edtOldGono = new QLineEdit(this);
    edtOldGono->setObjectName(QStringLiteral("edtOldGono"));
    edtOldGono->setReadOnly(true);
    // The old number is shown but skipped by Tab.
    edtOldGono->setFocusPolicy(Qt::ClickFocus);
    edtNewGono = new QLineEdit(this);
    edtNewGono->setObjectName(QStringLiteral("edtNewGono"));
    edtNewGono->installEventFilter(this);
    btnChange = new QPushButton(QStringLiteral("변경"), this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancel does not become the default button when it takes the focus.
    btnCancel->setAutoDefault(false);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("기존번호"), this), 0, 0);
    form->addWidget(edtOldGono, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("새번호"), this), 1, 0);
    form->addWidget(edtNewGono, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnChange);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(300);
    setTabOrder(edtNewGono, btnChange);
    setTabOrder(btnChange, btnCancel);

    connect(btnChange, &QPushButton::clicked, this, &TFrmGonoEdit::btnChangeClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmGonoEdit::btnCancelClick);
    Skin::apply(this);
}

void TFrmGonoEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edtOldGono->setText(m_dm->DbGomast.field(QStringLiteral("Gono")).asString());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    edtNewGono->setFocus();
}

bool TFrmGonoEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows Enter, so the line edit never sees it.
    if (watched == edtNewGono && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnChange->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmGonoEdit::btnChangeClick()
{
    QString error;
    // Only Changed closes the dialog. Empty, Duplicate and Failed show their message and return
    // the focus to the new-number box for another try.
    switch (GonoChange::change(*m_dm, edtNewGono->text(), &error)) {
    case GonoChange::Result::Changed:
        accept();
        return;
    case GonoChange::Result::Empty:
        Dialogs::warning(this, QStringLiteral("새번호를 입력하세요."));
        break;
    case GonoChange::Result::Duplicate:
        Dialogs::warning(this, QStringLiteral("이미 있는 번호입니다.\r\r다른 번호를 입력하세요"));
        break;
    case GonoChange::Result::Failed:
        Dialogs::error(this, error);
        break;
    }
    edtNewGono->setFocus();
}

void TFrmGonoEdit::btnCancelClick()
{
    reject();
}
