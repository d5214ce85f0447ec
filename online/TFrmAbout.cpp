/*
 * Builds the about dialog: a gradient frame holding a bold title, a grid of seller links and
 * details, and a grid of this computer's facts. The constructor only creates and lays out the
 * labels, all empty. refresh() fills them from SellerInfo and SystemInfo, and it runs on every
 * show and on every activation, so edited settings appear without reopening the window. The dialog
 * filters the frame's events and turns a left-button release on it into accept(). execute() runs
 * one modal instance on the stack.
 */
#include "TFrmAbout.h"

#include "SellerInfo.h"
#include "Skin.h"
#include "SystemInfo.h"
#include "TmUrlLabel.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// Left-column caption; bold is applied to a copy of the label's own font, so its size and family
// stay as they were.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Value label with an object name so it can be found by name; its text can be selected with the
// mouse but not edited.
QLabel* display(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Navy is set for both the resting and the hover colour, so these links keep one colour under the
// mouse.
TmUrlLabel* link(const char* name, QWidget* parent)
{
    auto* l = new TmUrlLabel(parent);
    l->setObjectName(QLatin1String(name));
    const QColor navy(0, 0, 128);
    l->setColor(navy);
    l->setActiveColor(navy);
    return l;
}

} // namespace

TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmAbout"));
    setWindowTitle(QStringLiteral("프로그램 정보"));
    resize(460, 330);

    auto* outer = new QVBoxLayout(this);
    // Zero margins let the frame's gradient cover the whole dialog.
    outer->setContentsMargins(0, 0, 0, 0);
    Image1 = new QFrame(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The '#Image1' selector limits the gradient to the frame; child labels get the sheet but do
    // not match it.
    Image1->setStyleSheet(QStringLiteral("#Image1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                         "stop:0 #ffffff, stop:0.55 #e3ecf6, stop:1 #b9cde4); }"));
    // The dialog sees the frame's events first, so eventFilter can close the window on a click.
    Image1->installEventFilter(this);
    outer->addWidget(Image1);

    auto* body = new QVBoxLayout(Image1);
    body->setContentsMargins(24, 20, 24, 20);
    auto* title = new QLabel(QStringLiteral("출입 체크 프로그램"), Image1);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont tf = title->font();
    tf.setBold(true);
    // One and a half times the inherited size, for example 9 pt becomes 13.5 pt.
    tf.setPointSizeF(tf.pointSizeF() * 1.5);
    title->setFont(tf);
    body->addWidget(title);
    body->addSpacing(8);

    auto* seller = new QGridLayout;
    // Column 1 takes the spare width, and the captions keep their natural width.
    seller->setColumnStretch(1, 1);
    lblHome = link("lblHome", Image1);
    lblEmail = link("lblEmail", Image1);
    dspSeller = display("dspSeller", Image1);
    dspTel = display("dspTel", Image1);
    seller->addWidget(caption(QStringLiteral("HomePage :"), Image1), 0, 0);
    seller->addWidget(lblHome, 0, 1);
    seller->addWidget(caption(QStringLiteral("Email   :"), Image1), 1, 0);
    seller->addWidget(lblEmail, 1, 1);
    seller->addWidget(caption(QStringLiteral("판 매 처 :"), Image1), 2, 0);
    seller->addWidget(dspSeller, 2, 1);
    seller->addWidget(caption(QStringLiteral("전화 번호:"), Image1), 3, 0);
    seller->addWidget(dspTel, 3, 1);
    body->addLayout(seller);
    body->addSpacing(12);

    auto* notice = new QLabel(QStringLiteral("이 프로그램은 아래 사용자가 사용중입니다."), Image1);
    notice->setObjectName(QStringLiteral("lblNotice"));
    body->addWidget(notice);
    body->addSpacing(4);

    auto* user = new QGridLayout;
    user->setColumnStretch(1, 1);
    dspOs = display("dspOs", Image1);
    // osLine() joins the name and the version text, which can be long, so this value may wrap onto
    // several lines.
    dspOs->setWordWrap(true);
    dspUser = display("dspUser", Image1);
    dspCompany = display("dspCompany", Image1);
    dspMemory = display("dspMemory", Image1);
    // AlignTop keeps this caption beside the first line of a wrapped operating system value.
    user->addWidget(caption(QStringLiteral("운영체제:"), Image1), 0, 0, Qt::AlignTop);
    user->addWidget(dspOs, 0, 1);
    user->addWidget(caption(QStringLiteral("사 용 자:"), Image1), 1, 0);
    user->addWidget(dspUser, 1, 1);
    user->addWidget(caption(QStringLiteral("회  사:"), Image1), 2, 0);
    user->addWidget(dspCompany, 2, 1);
    user->addWidget(caption(QStringLiteral("메모리:"), Image1), 3, 0);
    user->addWidget(dspMemory, 3, 1);
    body->addLayout(user);
    // The stretch pushes every row to the top of the frame.
    body->addStretch(1);

    Skin::apply(this);
}

void TFrmAbout::execute(QWidget* parent)
{
    // exec() blocks until the dialog closes, and the window is destroyed when this function
    // returns.
    TFrmAbout window(parent);
    window.exec();
}

void TFrmAbout::refresh()
{
    const SystemInfo facts = SystemInfo::gather();
    dspOs->setText(facts.osLine());
    dspUser->setText(facts.owner);
    dspCompany->setText(facts.organisation);
    dspMemory->setText(facts.memoryLine());

    const SellerInfo s = SellerInfo::read();
    lblHome->setText(s.home);
    // The caption is set first, so setUrl only stores the click target unless the home text
    // happens to equal the label's object name.
    lblHome->setUrl(s.home);
    lblEmail->setText(s.email);
    // The caption shows the bare address, but a click opens the address as a mailto URL, which
    // goes to the mail client.
    lblEmail->setUrl(QStringLiteral("Mailto:") + s.email);
    dspSeller->setText(s.name);
    dspTel->setText(s.tel);
}

void TFrmAbout::showEvent(QShowEvent* event)
{
    // The labels are filled before the base handler runs, so they are filled when the window
    // appears.
    refresh();
    QDialog::showEvent(event);
}

void TFrmAbout::changeEvent(QEvent* event)
{
    // ActivationChange arrives both when the window gains focus and when it loses it;
    // isActiveWindow() limits the reread to gaining focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) refresh();
    QDialog::changeEvent(event);
}

bool TFrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the frame closes the dialog; returning true consumes the
    // event.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
