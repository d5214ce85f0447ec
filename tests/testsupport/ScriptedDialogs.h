#pragma once

#include "Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

// Answers the program's dialogs from queues the test fills, and records every message shown.
// A question or input box with nothing queued is answered No/Cancel and counted as unexpected.
// Installs itself for its lifetime.
class ScriptedDialogs : public Dialogs::Backend
{
public:
    struct Shown
    {
        QString kind; // "information", "warning", "error", "question", "input", "open", "save", "dir"
        QString text;
        QString caption;
        QString icon; // of a question: "question", "information", "warning" or "error"
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answerQuestion(bool yes) { m_questions.enqueue(yes); }
    void answerInput(const QString& text, bool ok = true) { m_inputs.enqueue({text, ok}); }
    // A save dialog answered with a file type gets that type as the chosen one; without one, the
    // type preselected on entry (or the first) stays chosen, as when the user leaves it alone.
    void answerFileName(const QString& path, const QString& fileType = QString()) { m_files.enqueue({path, fileType}); }

    const QList<Shown>& shown() const { return m_shown; }
    // Texts of the message boxes (not questions) in order.
    QStringList messages() const;
    QStringList questions() const;
    QString lastMessage() const;
    int unexpected() const { return m_unexpected; }
    void clear();

    void message(QWidget* parent, Dialogs::Kind kind, const QString& text, const QString& caption) override;
    bool question(QWidget* parent, const QString& text, const QString& caption, Dialogs::Kind icon) override;
    bool input(QWidget* parent, const QString& caption, const QString& prompt, QString* value) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileNameAndType(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                QString* selectedFilter) override;
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;

private:
    QString nextFile(const QString& kind, const QString& caption, QString* fileType = nullptr);

    QQueue<bool> m_questions;
    QQueue<QPair<QString, bool>> m_inputs;
    QQueue<QPair<QString, QString>> m_files;
    QList<Shown> m_shown;
    int m_unexpected = 0;
};
