/*
 * Builds the widgets both message windows share, and keeps their memo within a byte limit. The
 * builders create widgets with a parent and return raw pointers, so the parent owns them. The memo
 * helpers measure text with SmsText::byteLength and trim it with SmsText::cut.
 */
#include "MessageWindowParts.h"

#include "SmsText.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace MessageWindowParts {

QString thousands(int value)
{
    // A fixed English locale gives comma grouping whatever the system locale is.
    return QLocale(QLocale::English).toString(value);
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Enter in the boxes is theirs; no button of the window takes it.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* figureBox(const QString& name, int width, QWidget* parent)
{
    // Display only: read-only, and left out of the focus chain.
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFixedWidth(width);
    return box;
}

TopPanel topPanel(QWidget* window, int bottomMargin)
{
    TopPanel t;
    t.outer = new QVBoxLayout(window);
    t.outer->setContentsMargins(6, 6, 6, bottomMargin);
    t.outer->setSpacing(6);
    t.panel = new QFrame(window);
    t.panel->setObjectName(QStringLiteral("pnlTop"));
    t.row = new QHBoxLayout(t.panel);
    t.row->setContentsMargins(4, 4, 4, 4);
    t.account = new QGridLayout;
    t.account->addWidget(new QLabel(QStringLiteral("아이디"), t.panel), 0, 0);
    t.userId = new QLineEdit(t.panel);
    t.userId->setObjectName(QStringLiteral("edtUserId"));
    t.userId->setFixedWidth(120);
    t.account->addWidget(t.userId, 0, 1);
    t.account->addWidget(new QLabel(QStringLiteral("비밀번호"), t.panel), 1, 0);
    t.password = new QLineEdit(t.panel);
    t.password->setObjectName(QStringLiteral("edtPassword"));
    t.password->setEchoMode(QLineEdit::Password);
    t.password->setFixedWidth(120);
    t.account->addWidget(t.password, 1, 1);
    t.row->addLayout(t.account);
    t.outer->addWidget(t.panel);
    return t;
}

// Example: limit 80 and a memo of 85 bytes: length is first 85, the memo is replaced by cut's
// result, length becomes that text's byte count, and false is returned.
bool keepWithin(QPlainTextEdit* memo, int limit, bool* cutting, int* length)
{
    const QString content = memo->toPlainText();
    *length = SmsText::byteLength(content);
    if (*length <= limit) return true;
    const QString kept = SmsText::cut(content, limit);
    *cutting = true;
    memo->setPlainText(kept);
    // Replacing the text puts the caret at the start, so it is moved back to the end, where typing
    // continues.
    memo->moveCursor(QTextCursor::End);
    *cutting = false;
    *length = SmsText::byteLength(kept);
    return false;
}

void appendWithin(QPlainTextEdit* memo, const QString& text, int limit)
{
    // All or nothing: text that would cross the limit is dropped whole, never partly inserted.
    if (text.isEmpty() || SmsText::byteLength(memo->toPlainText() + text) > limit) return;
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    memo->setTextCursor(cursor);
}

QString fullText()
{
    return QStringLiteral("더 이상 입력 할 수 없습니다.");
}

} // namespace MessageWindowParts
