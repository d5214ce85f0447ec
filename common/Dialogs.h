#pragma once

#include <QString>

class QWidget;

// Every message box, question, input box and file dialog of the program goes through here,
// so that tests can answer them from a script instead of blocking on a modal window.
class Dialogs
{
public:
    // The icon of a message or a question.
    enum class Kind
    {
        Information,
        Warning,
        Error,
        Question
    };

    class Backend
    {
    public:
        virtual ~Backend() = default;
        virtual void message(QWidget* parent, Kind kind, const QString& text, const QString& caption) = 0;
        virtual bool question(QWidget* parent, const QString& text, const QString& caption, Kind icon) = 0;
        virtual bool input(QWidget* parent, const QString& caption, const QString& prompt, QString* value) = 0;
        virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter) = 0;
        virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter) = 0;
        // The save dialog that also reports the file type chosen in it. selectedFilter holds the
        // type to preselect on entry (empty: the first) and the chosen one on return.
        virtual QString saveFileNameAndType(QWidget* parent, const QString& caption, const QString& dir,
                                            const QString& filter, QString* /*selectedFilter*/)
        {
            return saveFileName(parent, caption, dir, filter);
        }
        virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
    };

    static void information(QWidget* parent, const QString& text, const QString& caption = QString());
    static void warning(QWidget* parent, const QString& text, const QString& caption = QString());
    static void error(QWidget* parent, const QString& text, const QString& caption = QString());
    // Yes/No question; true for Yes. Some questions carry another icon than the question mark.
    static bool question(QWidget* parent, const QString& text, const QString& caption = QString(),
                         Kind icon = Kind::Question);
    // Input box; value holds the default on entry and the answer on OK. False on Cancel.
    static bool input(QWidget* parent, const QString& caption, const QString& prompt, QString* value);
    static QString openFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                const QString& filter = QString());
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                const QString& filter = QString());
    // As above, and the file type chosen in the dialog in selectedFilter.
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                QString* selectedFilter);
    static QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir = QString());

    // Installs a replacement (not owned); nullptr goes back to the real dialogs.
    static void setBackend(Backend* backend);

    // "\r" in the program's messages stands for a line break.
    static QString displayText(const QString& text);
};
