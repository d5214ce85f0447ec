/*
 * Builds the profile window over the one user row. Each box is bound by a FieldBinding to a DsUser
 * field. The row is put in edit when the window is made and again each time it is shown. "적용"
 * commits every binding and posts the row. reject() cancels the row, and so does the destructor
 * when execute()'s window on the stack goes out of scope.
 */
#include "TFrmUser.h"

#include "Dialogs.h"
#include "FieldBinding.h"
#include "KeyNavigation.h"
#include "OneRowTable.h"
#include "Skin.h"
#include "TDm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmUser::TFrmUser(TDm* dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmUser"));
    setWindowTitle(QStringLiteral("사용자 정보"));
    DataSource* ds = &m_dm->DsUser;

    // Makes one bound box whose object name is "edt" plus the field, so "Sangho" gives edtSangho;
    // the binding is parented to the window and goes with it.
    const auto box = [this, ds](const QString& field, bool hangul) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edt") + field);
        if (hangul) Skin::setHangulInput(e);
        new FieldBinding(e, ds, field, this);
        return e;
    };
    edtSangho = box(QStringLiteral("Sangho"), true);
    edtSaNo = box(QStringLiteral("SaNo"), false);
    edtUptae = box(QStringLiteral("Uptae"), true);
    edtJongmok = box(QStringLiteral("Jongmok"), true);
    edtName = box(QStringLiteral("Name"), true);
    edtTel = box(QStringLiteral("Tel"), false);
    edtFax = box(QStringLiteral("Fax"), false);
    edtPost = box(QStringLiteral("Post"), false);
    edtJuso1 = box(QStringLiteral("Juso1"), false);
    edtJuso2 = box(QStringLiteral("Juso2"), false);
    edtPost->setFixedWidth(80);
    edtJuso1->setMinimumWidth(260);

    btnApply = new QPushButton(QStringLiteral("적용"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    // Off so that Enter pressed in a box does not click it through QDialog's default-button rule.
    btnApply->setAutoDefault(false);

    auto* grid = new QGridLayout;
    const QList<QPair<QString, QLineEdit*>> rows = {
        {QStringLiteral("상  호"), edtSangho}, {QStringLiteral("등록번호"), edtSaNo},
        {QStringLiteral("업  태"), edtUptae},  {QStringLiteral("종  목"), edtJongmok},
        {QStringLiteral("대  표"), edtName},   {QStringLiteral("전  화"), edtTel},
        {QStringLiteral("팩  스"), edtFax}};
    // The seven caption rows fill grid rows 0 to 6, so r ends at 7. The address takes row 7, with
    // the post code in column 1 and the first line in column 2, and its second line takes row 8
    // across both columns.
    int r = 0;
    for (const auto& [caption, edit] : rows) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        grid->addWidget(edit, r, 1, 1, 2);
        ++r;
    }
    grid->addWidget(new QLabel(QStringLiteral("주  소"), this), r, 0);
    grid->addWidget(edtPost, r, 1);
    grid->addWidget(edtJuso1, r, 2);
    grid->addWidget(edtJuso2, r + 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnApply);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    const QList<QWidget*> order = {edtSangho, edtSaNo, edtUptae, edtJongmok, edtName,
                                   edtTel,    edtFax,  edtPost,  edtJuso1,   edtJuso2};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    setTabOrder(edtJuso2, btnApply);
    new KeyNavigation(order, btnApply, this);

    connect(btnApply, &QPushButton::clicked, this, &TFrmUser::btnApplyClick);

    Skin::apply(this);
    beginEdit();
}

TFrmUser::~TFrmUser()
{
    // Runs however the window ends, including after a post or after reject() has already
    // cancelled.
    m_dm->DbUser.cancel();
}

bool TFrmUser::execute(QWidget* parent, TDm* dm)
{
    TFrmUser window(dm, parent);
    return window.exec() == QDialog::Accepted;
}

void TFrmUser::beginEdit()
{
    QString error;
    if (!OneRowTable::beginEdit(m_dm->DbUser, &error)) Dialogs::error(this, error);
}

void TFrmUser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    beginEdit();
}

void TFrmUser::btnApplyClick()
{
    Table& profile = m_dm->DbUser;
    QString error;
    // Bindings are committed first so the row holds the edited texts before it is posted; a box
    // that cannot be taken stops here with the row still in edit and the window open.
    if (!FieldBinding::commitAll(this, &error)) {
        Dialogs::error(this, error);
        return;
    }
    // A failed post shows the table's error and keeps the window open, so the user can correct and
    // press 적용 again.
    if (!profile.post()) {
        Dialogs::error(this, profile.lastError());
        return;
    }
    accept();
}

void TFrmUser::reject()
{
    // Closed without "적용": the pending row is dropped, so no half-made profile is left behind.
    m_dm->DbUser.cancel();
    QDialog::reject();
}
