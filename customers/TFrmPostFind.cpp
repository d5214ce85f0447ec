/*
 * Modal pick list over a query the caller has already filled. ZipcodeGrid::create builds the table
 * and its model over rows. A double-click or 선택 accepts and 취소 rejects, while Enter and Escape on
 * the grid are handled in eventFilter. After Accepted the caller reads the current row of the
 * query.
 */
#include "TFrmPostFind.h"

#include "GridBinding.h"
#include "Query.h"
#include "Skin.h"
#include "TitledDataSetModel.h"
#include "ZipcodeGrid.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

TFrmPostFind::TFrmPostFind(QWidget* parent, Query* rows) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPostFind"));
    setWindowTitle(QStringLiteral("우편번호 찾기(선택 후 엔터를 누르세요)"));
    // No buttons in the title bar: the choice is made with the two buttons or the keys.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    // create also hands back the model it makes, through m_model.
    DBGrid1 = ZipcodeGrid::create(this, rows, QStringLiteral("대량발송처"), &m_model);
    connect(DBGrid1, &QTableView::doubleClicked, this, &QDialog::accept);

    btnSelect = new QPushButton(QStringLiteral("선택"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button becomes the default on focus, so Enter is not taken as a button press.
    for (QPushButton* b : {btnSelect, btnCancel})
        b->setAutoDefault(false);
    connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(840, 360);

    Skin::apply(this);
    DBGrid1->setFocus();
}

void TFrmPostFind::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is centred on every show, and the grid takes the focus so arrow keys and Enter
    // act on the rows right away.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    DBGrid1->setFocus();
}

bool TFrmPostFind::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows Enter and Escape once they have closed the dialog.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
