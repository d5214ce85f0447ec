/*
 * Stands in for the Dialogs backend for as long as it lives: the constructor installs it and the
 * destructor removes it. Every request is first recorded in m_shown with a kind, text and caption.
 * It is then answered from its queue: m_questions, m_inputs or m_files. When the queue is empty
 * the request counts in m_unexpected and gets a negative answer (false or an empty string).
 * messages and questions filter the record by kind.
 */
#include "ScriptedDialogs.h"

ScriptedDialogs::ScriptedDialogs()
{
    Dialogs::setBackend(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    Dialogs::setBackend(nullptr);
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Shown& s : m_shown) {
        // Questions, inputs and file choices are left out; only plain messages are returned.
        if (s.kind == QLatin1String("information") || s.kind == QLatin1String("warning") ||
            s.kind == QLatin1String("error"))
            out << s.text;
    }
    return out;
}

QStringList ScriptedDialogs::questions() const
{
    QStringList out;
    for (const Shown& s : m_shown) {
        if (s.kind == QLatin1String("question")) out << s.text;
    }
    return out;
}

QString ScriptedDialogs::lastMessage() const
{
    const QStringList m = messages();
    return m.isEmpty() ? QString() : m.last();
}

void ScriptedDialogs::clear()
{
    m_questions.clear();
    m_inputs.clear();
    m_files.clear();
    m_shown.clear();
    // Resetting the unexpected count along with the queues lets a test start a fresh script.
    m_unexpected = 0;
}

void ScriptedDialogs::message(QWidget*, Dialogs::Kind kind, const QString& text, const QString& caption)
{
    // Indexed by int(kind), so the order must match the values of Dialogs::Kind.
    static const char* names[] = {"information", "warning", "error", "question"};
    m_shown.append({QLatin1String(names[int(kind)]), text, caption});
}

bool ScriptedDialogs::question(QWidget*, const QString& text, const QString& caption, Dialogs::Kind icon)
{
    static const char* icons[] = {"information", "warning", "error", "question"};
    m_shown.append({QStringLiteral("question"), text, caption, QLatin1String(icons[int(icon)])});
    if (m_questions.isEmpty()) {
        ++m_unexpected;
        return false;
    }
    return m_questions.dequeue();
}

bool ScriptedDialogs::input(QWidget*, const QString& caption, const QString& prompt, QString* value)
{
    m_shown.append({QStringLiteral("input"), prompt, caption});
    if (m_inputs.isEmpty()) {
        ++m_unexpected;
        return false;
    }
    const auto answer = m_inputs.dequeue();
    // An answer whose second is false acts as a cancel and leaves *value untouched.
    if (answer.second) *value = answer.first;
    return answer.second;
}

QString ScriptedDialogs::nextFile(const QString& kind, const QString& caption, QString* fileType)
{
    m_shown.append({kind, QString(), caption});
    if (m_files.isEmpty()) {
        ++m_unexpected;
        return QString();
    }
    const auto answer = m_files.dequeue();
    // The file type is only overwritten when the scripted answer gives one.
    if (fileType && !answer.second.isEmpty()) *fileType = answer.second;
    return answer.first;
}

QString ScriptedDialogs::openFileName(QWidget*, const QString& caption, const QString&, const QString&)
{
    return nextFile(QStringLiteral("open"), caption);
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString& caption, const QString&, const QString&)
{
    return nextFile(QStringLiteral("save"), caption);
}

QString ScriptedDialogs::saveFileNameAndType(QWidget*, const QString& caption, const QString&, const QString& filter,
                                             QString* selectedFilter)
{
    // An empty selected filter is first set to the first entry of the filter list, e.g. "Text
    // (*.txt);;All (*)" gives "Text (*.txt)", so a scripted answer without a type still leaves one
    // chosen.
    if (selectedFilter && selectedFilter->isEmpty()) *selectedFilter = filter.section(QStringLiteral(";;"), 0, 0);
    return nextFile(QStringLiteral("save"), caption, selectedFilter);
}

QString ScriptedDialogs::existingDirectory(QWidget*, const QString& caption, const QString&)
{
    return nextFile(QStringLiteral("dir"), caption);
}
