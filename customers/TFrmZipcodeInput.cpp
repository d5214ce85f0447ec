/*
 * Modal form of eight line edits, each bound through FieldBinding to one field of the current row
 * of the given DataSource. The dialog writes nothing itself: OK only accepts, and the caller
 * commits the bindings and posts or cancels. box builds each edit and can switch it to Hangul
 * input. The tab chain and EntryKeys walk the boxes in form order and end on the apply button.
 * Focus goes to the first box each time the window is shown.
 */
#include "TFrmZipcodeInput.h"

#include "EntryKeys.h"
#include "FieldBinding.h"
#include "Skin.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmZipcodeInput::TFrmZipcodeInput(DataSource* source, QWidget* parent) : QDialog(parent), m_source(source)
{
    setObjectName(QStringLiteral("FrmZipcodeInput"));
    setWindowTitle(QStringLiteral("우편번호 수정"));
    setModal(true);

    // Bunji and Zipcode are the only boxes without Hangul input.
    edtSido = box("edtSido", QStringLiteral("Sido"), true);
    edtGugun = box("edtGugun", QStringLiteral("Gugun"), true);
    edtDong = box("edtDong", QStringLiteral("Dong"), true);
    edtRi = box("edtRi", QStringLiteral("Ri"), true);
    edtBunji = box("edtBunji", QStringLiteral("Bunji"), false);
    edtIland = box("edtIland", QStringLiteral("iland"), true);
    edtAbulk = box("edtAbulk", QStringLiteral("abulk"), true);
    edtZipcode = box("edtZipcode", QStringLiteral("Zipcode"), false);
    btnOk = new QPushButton(QStringLiteral("적용"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Accepting only ends exec; the values reach the fields when the caller commits the bindings.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("시 도"), edtSido);
    form->addRow(QStringLiteral("시군구"), edtGugun);
    form->addRow(QStringLiteral("읍면동"), edtDong);
    form->addRow(QStringLiteral("리"), edtRi);
    form->addRow(QStringLiteral("번지"), edtBunji);
    form->addRow(QStringLiteral("도서"), edtIland);
    form->addRow(QStringLiteral("대량"), edtAbulk);
    form->addRow(QStringLiteral("우편번호"), edtZipcode);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The same order feeds both the Tab chain and the Enter handling below.
    const QList<QWidget*> order{edtSido, edtGugun, edtDong, edtRi, edtBunji, edtIland, edtAbulk, edtZipcode};
    // Starting at 1 links each box to the one before it: Sido to Gugun, and so on through Abulk to
    // Zipcode.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    setTabOrder(edtZipcode, btnOk);
    setTabOrder(btnOk, btnCancel);
    // Enter in the last box goes on to "적용", where Enter applies.
    auto* keys = new EntryKeys(this);
    keys->setOrder(order + QList<QWidget*>{btnOk});
    // The width is fixed, while the height follows the form's own size hint.
    resize(380, sizeHint().height());

    Skin::apply(this);
}

QLineEdit* TFrmZipcodeInput::box(const char* name, const QString& field, bool hangul)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    if (hangul) Skin::setHangulInput(e);
    // The binding is not kept here; the caller reaches the bindings later through
    // FieldBinding::commitAll on this dialog.
    new FieldBinding(e, m_source, field);
    return e;
}

void TFrmZipcodeInput::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set after the base class has shown the window, so every showing starts at Sido.
    edtSido->setFocus();
}
