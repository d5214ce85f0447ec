/*
 * A frameless, fixed-size login dialog. On its first show it logs the current state out, calls
 * LoginCheck::ensureFirstAccount, and fills the name box from LoginCheck's names. The login button
 * passes the chosen name and the typed password to LoginCheck::check. An unknown name or a wrong
 * password is reported in the login button's caption, not in a message box. Only an Ok result
 * writes the login state and accepts the window. An event filter on the name and password boxes
 * makes Enter move from name to password and then press login. The background band and the border
 * are painted by hand.
 */
#include "TFrmLogIn.h"

#include "Dialogs.h"
#include "LoginCheck.h"
#include "LoginState.h"
#include "Skin.h"
#include "Table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFrmLogIn::TFrmLogIn(Table& accounts, LoginState& login, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_accounts(accounts), m_login(login)
{
    setObjectName(QStringLiteral("FrmLogIn"));
    setWindowTitle(QStringLiteral("로그인"));
    setFixedSize(400, 250);

    auto* title = new QLabel(QStringLiteral("출입 체크 프로그램"), this);
    title->setObjectName(QStringLiteral("lblTitle"));

    auto* lblName = new QLabel(QStringLiteral("사 용 자"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    auto* lblPassword = new QLabel(QStringLiteral("비밀번호"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));

    cbName = new QComboBox(this);
    cbName->setObjectName(QStringLiteral("cbName"));
    // Editable, so a name missing from the list can be typed. NoInsert keeps typed names out of
    // the list. currentText is what btnLoginClick checks.
    cbName->setEditable(true);
    cbName->setInsertPolicy(QComboBox::NoInsert);
    lblName->setBuddy(cbName);

    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(edtPassword);

    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button is auto-default, so Enter is left to eventFilter instead of pressing a
    // focused button.
    btnCancel->setAutoDefault(false);
    btnLogin = new QPushButton(LoginCheck::loginCaption(), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setAutoDefault(false);
    btnLogin->setMinimumWidth(190);

    auto* grid = new QGridLayout;
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(cbName, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnLogin);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 18, 28, 22);
    layout->addWidget(title);
    layout->addSpacing(36);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    setTabOrder(cbName, edtPassword);
    setTabOrder(edtPassword, btnLogin);
    setTabOrder(btnLogin, btnCancel);

    // The filter is installed on these two widgets only; Enter anywhere else takes QDialog's
    // normal path.
    cbName->installEventFilter(this);
    edtPassword->installEventFilter(this);
    connect(btnLogin, &QPushButton::clicked, this, &TFrmLogIn::btnLoginClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmLogIn::btnCancelClick);

    Skin::apply(this, QStringLiteral("QLabel#lblTitle { color: #ffffff; font-size: 16pt; font-weight: bold; "
                                     "background: transparent; }"));
}

bool TFrmLogIn::execute(QWidget* parent, Table& accounts, LoginState& login)
{
    TFrmLogIn window(accounts, login, parent);
    window.exec();
    // The result is read from the login state, not from exec, so any close that leaves the state
    // logged out counts as a failed login.
    return login.isLoggedIn();
}

void TFrmLogIn::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window is recentred on its screen's available area at every show. For example, on a
    // 1920x1040 area the area's centre is (959, 519) and the 400x250 window's centre is (199,
    // 124), so the window moves to (760, 395).
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    // m_shown limits FormShow to the first show, so a later show does not log out again or reload
    // the names.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmLogIn::FormShow()
{
    // Logging out first means that a cancel, or Esc, leaves no one logged in, so execute returns
    // false.
    m_login.logOut();
    LoginCheck login(m_accounts);
    bool created = false;
    QString error;
    // An error from ensureFirstAccount is shown, but the window still opens and the names are
    // still loaded. If created is set, the button gets the first-account caption.
    if (!login.ensureFirstAccount(&created, &error)) Dialogs::error(this, error);
    if (created) btnLogin->setText(LoginCheck::firstAccountCaption());
    cbName->clear();
    cbName->addItems(login.names());
    // The first name is selected so the user can go straight to the password. With no names the
    // box stays empty.
    if (cbName->count() > 0) cbName->setCurrentIndex(0);
    cbName->setFocus();
}

void TFrmLogIn::btnLoginClick()
{
    LoginCheck login(m_accounts);
    const QString name = cbName->currentText();
    QString level;
    QString error;
    // The level given to the login state comes from check's out-parameter, not from anything on
    // screen.
    switch (login.check(name, edtPassword->text(), &level, &error)) {
    case LoginCheck::Result::UnknownName:
        btnLogin->setText(LoginCheck::unknownNameCaption());
        return;
    case LoginCheck::Result::WrongPassword:
        // A wrong password clears the password box and puts the focus back there. An unknown name
        // leaves both boxes as they are.
        btnLogin->setText(LoginCheck::wrongPasswordCaption());
        edtPassword->clear();
        edtPassword->setFocus();
        return;
    case LoginCheck::Result::Failed:
        Dialogs::error(this, error);
        return;
    case LoginCheck::Result::Ok:
        break;
    }
    // The name as typed, not as stored.
    m_login.logIn(name, level);
    accept();
}

void TFrmLogIn::btnCancelClick()
{
    m_login.logOut();
    reject();
}

bool TFrmLogIn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true swallows the key, so the widget never sees the Enter. In the password box
        // the focus moves to the login button before the login runs, so after an unknown name the
        // focus stays on the button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == cbName) {
                edtPassword->setFocus();
                return true;
            }
            if (watched == edtPassword) {
                btnLogin->setFocus();
                btnLoginClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLogIn::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The background picture: a title band over a light panel, framed since there is no border.
    QPainter p(this);
    QLinearGradient band(0, 0, width(), 0);
    band.setColorAt(0, QColor(0x2c, 0x5a, 0x8c));
    band.setColorAt(1, QColor(0x4d, 0x7b, 0xb3));
    // The band is 62 pixels high and the body gradient starts right below it, so the two fills do
    // not overlap. The title label's transparent background lets the band show through.
    p.fillRect(QRect(0, 0, width(), 62), band);
    QLinearGradient body(0, 62, 0, height());
    body.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    body.setColorAt(1, QColor(0xdd, 0xe6, 0xf0));
    p.fillRect(QRect(0, 62, width(), height() - 62), body);
    p.setPen(QColor(0x2c, 0x5a, 0x8c));
    // adjusted(0, 0, -1, -1) keeps the one-pixel outline inside the widget; rect() itself would
    // put the right and bottom edges one pixel outside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
