/*
 * Routes every dialog through a Backend: a widget backend built on QMessageBox, QInputDialog and
 * QFileDialog by default, or the one installed with setBackend, which is not owned and which null
 * replaces with the widget backend again. Each public Dialogs function forwards its arguments
 * unchanged to the matching backend call, and the widget backend passes message, question and
 * prompt texts through displayText so every line ending becomes a newline. All file and folder
 * choices share runFileDialog, which attaches FileListTexts before the dialog is shown.
 */
#include "Dialogs.h"

#include "FileListTexts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// The first chosen file or folder, empty on Cancel. selectedFilter as in Dialogs::saveFileName().
QString runFileDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                      QFileDialog::AcceptMode accept, QFileDialog::FileMode mode, QString* selectedFilter = nullptr)
{
    // A local dialog run modally with exec, so it is gone when the function returns.
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    // A folder picker lists folders only.
    if (mode == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly);
    // An empty or absent filter text leaves the dialog's own first filter selected.
    if (selectedFilter && !selectedFilter->isEmpty()) dialog.selectNameFilter(*selectedFilter);
    FileListTexts::attach(&dialog);
    if (dialog.exec() != QDialog::Accepted) return QString();
    // The chosen filter is written back only on accept; on Cancel *selectedFilter keeps its value.
    if (selectedFilter) *selectedFilter = dialog.selectedNameFilter();
    // value(0) gives an empty text when nothing was selected.
    return dialog.selectedFiles().value(0);
}

class WidgetBackend : public Dialogs::Backend
{
public:
    void message(QWidget* parent, Dialogs::Kind kind, const QString& text, const QString& caption) override
    {
        // An empty caption falls back to the application's name as the title.
        const QString title = caption.isEmpty() ? QApplication::applicationName() : caption;
        const QString body = Dialogs::displayText(text);
        switch (kind) {
        case Dialogs::Kind::Information:
            QMessageBox::information(parent, title, body);
            break;
        case Dialogs::Kind::Warning:
            QMessageBox::warning(parent, title, body);
            break;
        case Dialogs::Kind::Error:
            QMessageBox::critical(parent, title, body);
            break;
        }
    }
    bool question(QWidget* parent, const QString& text, const QString& caption, Dialogs::Kind icon) override
    {
        const QString title = caption.isEmpty() ? QApplication::applicationName() : caption;
        // int(icon) indexes this table, so its entries must stay in the order of Kind's values.
        static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical,
                                                  QMessageBox::Question};
        QMessageBox box(icons[int(icon)], title, Dialogs::displayText(text), QMessageBox::Yes | QMessageBox::No,
                        parent);
        // Yes is the default button, so Enter confirms.
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }
    bool input(QWidget* parent, const QString& caption, const QString& prompt, QString* value) override
    {
        bool ok = false;
        // The box starts with *value, so value must not be null; *value changes only when the user
        // presses OK.
        const QString answer =
            QInputDialog::getText(parent, caption, Dialogs::displayText(prompt), QLineEdit::Normal, *value, &ok);
        if (ok) *value = answer;
        return ok;
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        return runFileDialog(parent, caption, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        return runFileDialog(parent, caption, dir, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    }
    QString saveFileNameAndType(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                QString* selectedFilter) override
    {
        return runFileDialog(parent, caption, dir, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile,
                             selectedFilter);
    }
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override
    {
        return runFileDialog(parent, caption, dir, QString(), QFileDialog::AcceptOpen, QFileDialog::Directory);
    }
};

// Set by setBackend and not owned; null means the widget backend.
Dialogs::Backend* g_backend = nullptr;

Dialogs::Backend& backend()
{
    // Built on the first call to backend() and kept for the program's life, even while another
    // backend is installed.
    static WidgetBackend widgets;
    return g_backend ? *g_backend : widgets;
}

} // namespace

void Dialogs::information(QWidget* parent, const QString& text, const QString& caption)
{
    backend().message(parent, Kind::Information, text, caption);
}

void Dialogs::warning(QWidget* parent, const QString& text, const QString& caption)
{
    backend().message(parent, Kind::Warning, text, caption);
}

void Dialogs::error(QWidget* parent, const QString& text, const QString& caption)
{
    backend().message(parent, Kind::Error, text, caption);
}

bool Dialogs::question(QWidget* parent, const QString& text, const QString& caption, Kind icon)
{
    return backend().question(parent, text, caption, icon);
}

bool Dialogs::input(QWidget* parent, const QString& caption, const QString& prompt, QString* value)
{
    return backend().input(parent, caption, prompt, value);
}

QString Dialogs::openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return backend().openFileName(parent, caption, dir, filter);
}

QString Dialogs::saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return backend().saveFileName(parent, caption, dir, filter);
}

QString Dialogs::saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                              QString* selectedFilter)
{
    return backend().saveFileNameAndType(parent, caption, dir, filter, selectedFilter);
}

QString Dialogs::existingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return backend().existingDirectory(parent, caption, dir);
}

void Dialogs::setBackend(Backend* b)
{
    g_backend = b;
}

QString Dialogs::displayText(const QString& text)
{
    QString s = text;
    // "\r\n" is replaced first so a pair becomes one newline; replacing '\r' first would leave
    // two.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}
