/*
 * Shows the Zipcode table in a grid and lets the user add, change, delete and look up rows, with
 * buttons or keys on the grid. The constructor opens a private Table on the shared database, plus
 * the DataSource that the entry window binds its boxes to. ZipcodeGrid builds the grid and makes
 * this dialog its event filter, so eventFilter turns keys into the button handlers. Add and edit
 * put the table into insert or edit state, then runEntry shows TFrmZipcodeInput and posts the row
 * on OK or cancels it otherwise. The destructor closes the table.
 */
#include "TFrmZipcode.h"

#include "DataSource.h"
#include "Dialogs.h"
#include "FieldBinding.h"
#include "GridBinding.h"
#include "Schema.h"
#include "Skin.h"
#include "TDm.h"
#include "TFrmZipcodeInput.h"
#include "TitledDataSetModel.h"
#include "ZipcodeGrid.h"
#include "ZipcodeDirectory.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

TFrmZipcode::TFrmZipcode(TDm* dm, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmZipcode"));
    setWindowTitle(QStringLiteral("우편번호 "));
    setModal(true);

    m_table = new Table(&dm->database, Schema::zipcode(), this);
    m_table->setObjectName(QStringLiteral("Table1"));
    m_source = new DataSource(m_table, this);
    // A table that fails to open is reported, but the dialog is still built and shown.
    if (!m_table->open()) Dialogs::error(this, m_table->lastError());

    btnAdd = new QPushButton(QStringLiteral("추가"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new QPushButton(QStringLiteral("수정"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new QPushButton(QStringLiteral("삭제"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnFind = new QPushButton(QStringLiteral("검색"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnFind, btnClose}) {
        // The list keeps the focus, so its keys work after a click.
        b->setFocusPolicy(Qt::NoFocus);
        // With no auto-default button, Enter pressed on the grid reaches eventFilter and opens the
        // edit window instead of clicking a button.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    bar->addWidget(picture);

    // Besides building the grid, this makes the dialog the grid's event filter and stores the
    // model in m_model; "대량" becomes the title of the last column.
    DBGrid1 = ZipcodeGrid::create(this, m_table, QStringLiteral("대량"), &m_model);

    connect(btnAdd, &QPushButton::clicked, this, &TFrmZipcode::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TFrmZipcode::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmZipcode::btnDeleteClick);
    connect(btnFind, &QPushButton::clicked, this, &TFrmZipcode::btnFindClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmZipcode::btnCloseClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGrid1, 1);
    resize(840, 480);

    Skin::apply(this);
    // Focus starts on the grid so its keys work at once.
    DBGrid1->setFocus();
}

TFrmZipcode::~TFrmZipcode()
{
    m_table->close();
}

void TFrmZipcode::execute(QWidget* parent, TDm* dm)
{
    // The window lives on the stack: exec blocks until it closes, and leaving the scope runs the
    // destructor, which closes the table.
    TFrmZipcode window(dm, parent);
    window.exec();
}

void TFrmZipcode::runEntry()
{
    bool accepted = false;
    {
        TFrmZipcodeInput entry(m_source, this);
        accepted = entry.exec() == QDialog::Accepted;
        QString error;
        // post runs only if commitAll succeeded. commitAll's own message wins; when it left none,
        // as when commit succeeds but post fails, the table's last error is shown.
        if (accepted && !(FieldBinding::commitAll(&entry, &error) && m_table->post())) {
            Dialogs::error(this, error.isEmpty() ? m_table->lastError() : error);
            accepted = false;
        }
    }
    // Cancel, or a failed commit or post, takes the table out of insert or edit state so no
    // half-made row stays pending.
    if (!accepted) m_table->cancel();
    DBGrid1->setFocus();
}

void TFrmZipcode::btnAddClick()
{
    // When append fails, the entry window is never shown.
    if (!m_table->append()) {
        Dialogs::error(this, m_table->lastError());
        return;
    }
    runEntry();
}

void TFrmZipcode::btnEditClick()
{
    // An empty table has no row to edit, so the click, or Enter on the grid, does nothing.
    if (m_table->isEmpty()) return;
    if (!m_table->edit()) {
        Dialogs::error(this, m_table->lastError());
        return;
    }
    runEntry();
}

void TFrmZipcode::btnDeleteClick()
{
    if (m_table->isEmpty()) return;
    // Only a yes answer removes the current row.
    if (!Dialogs::question(this, QStringLiteral("선택된 우편번호가 삭제됩니다.\r\r우편번호를 삭제할까요?"))) return;
    if (!m_table->remove()) Dialogs::error(this, m_table->lastError());
}

void TFrmZipcode::btnFindClick()
{
    QString town;
    if (!Dialogs::input(this, QStringLiteral("우편번호 찾기"), QStringLiteral("읍면동을 입력하세요"), &town)) return;
    QString error;
    // A false result with no message, as when moving to the last row fails, shows nothing.
    if (!ZipcodeDirectory::seekNearest(*m_table, town, &error) && !error.isEmpty()) Dialogs::error(this, error);
}

void TFrmZipcode::btnCloseClick()
{
    reject();
}

bool TFrmZipcode::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the grid are handled. Returning true consumes the key, so the grid does
    // not also act on it.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnEditClick();
            return true;
        case Qt::Key_Escape:
            btnCloseClick();
            return true;
        case Qt::Key_Space:
            btnFindClick();
            return true;
        case Qt::Key_Insert:
            btnAddClick();
            return true;
        case Qt::Key_Delete:
            btnDeleteClick();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
