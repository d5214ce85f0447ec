#pragma once

#include "Dialogs.h"
#include "TFrmDllDownLoad.h"

#include <QString>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The pieces both message windows are built from and behave alike in.
namespace MessageWindowParts {

// 1234567 as "1,234,567".
QString thousands(int value);
// A button that never takes Enter: Enter in the boxes is theirs.
QPushButton* button(const QString& name, const QString& text, QWidget* parent);

// A read-only figure, right-aligned, starting at "0", that the focus passes by.
QLineEdit* figureBox(const QString& name, int width, QWidget* parent);

// The window's outer layout and its top panel ("pnlTop") with a row for the panel's contents,
// which starts with the "아이디" and "비밀번호" boxes (edtUserId, edtPassword); *account is
// their grid, for the buttons that belong beside them.
struct TopPanel
{
    QVBoxLayout* outer;
    QFrame* panel;
    QHBoxLayout* row;
    QGridLayout* account;
    QLineEdit* userId;
    QLineEdit* password;
};
TopPanel topPanel(QWidget* window, int bottomMargin);

// Keeps a memo within limit bytes (CP949): *cutting guards the memo's own change signal while
// it is cut. Returns false when the memo had to be cut (the window then says so).
bool keepWithin(QPlainTextEdit* memo, int limit, bool* cutting, int* length);
// Appends text to the memo's end when the memo stays within limit bytes.
void appendWithin(QPlainTextEdit* memo, const QString& text, int limit);
// "더 이상 입력 할 수 없습니다."
QString fullText();

// Loads the trusted library, offering the download dialog for files when it is missing; says
// why a copy was refused. True when the library is loaded in the end.
template <typename Library>
bool loadLibrary(QWidget* window, Library& library, const QList<TFrmDllDownLoad::File>& files, const QString& caption);

} // namespace MessageWindowParts

template <typename Library>
bool MessageWindowParts::loadLibrary(QWidget* window, Library& library, const QList<TFrmDllDownLoad::File>& files,
                                     const QString& caption)
{
    QString message;
    if (!library.load(&message)) {
        if (!message.isEmpty()) Dialogs::warning(window, message, caption);
        if (TFrmDllDownLoad::execute(window, files) && !library.load(&message) && !message.isEmpty())
            Dialogs::warning(window, message, caption);
    }
    return library.isLoaded();
}
