/*
 * Builds the condition dialog: a start and an end text box above apply and cancel buttons. It
 * holds no logic of its own. The caller fills or reads edtStart and edtEnd and checks the exec()
 * result, which apply turns into Accepted and cancel into Rejected.
 */
#include "TFrmFillter.h"

#include "Skin.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmFillter::TFrmFillter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFillter"));
    edtStart = new QLineEdit(this);
    edtStart->setObjectName(QStringLiteral("edtStart"));
    edtEnd = new QLineEdit(this);
    edtEnd->setObjectName(QStringLiteral("edtEnd"));
    // Names and addresses are typed in Korean.
    Skin::setHangulInput(edtStart);
    Skin::setHangulInput(edtEnd);
    btnOk = new QPushButton(QStringLiteral("적용"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // The default button, so Enter in either field applies.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    // Made without a parent; the addLayout call below gives it one.
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("시작 조건"), edtStart);
    form->addRow(QStringLiteral("종료 조건"), edtEnd);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    edtStart->setMinimumWidth(220);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Skin::apply(this);
}
