/*
 * Shows the check-in desk's questions, messages, visit notices and customer editors as modal
 * windows over the main window. Every method runs the caller's afterModal once its window has
 * closed, so the main window can take back the focus and the typing. The customer editors and the
 * notice's display time reach the data module given at construction.
 */
#include "DeskWindowPrompts.h"

#include "CustomerEditor.h"
#include "Dialogs.h"
#include "FieldBinding.h"
#include "SetupSnapshot.h"
#include "TDm.h"
#include "TFrmVisit.h"

#include <QApplication>
#include <QWidget>

DeskWindowPrompts::DeskWindowPrompts(QWidget* window, TDm* dm, const LoginState* login,
                                     std::function<void()> afterModal)
    : m_window(window), m_dm(dm), m_login(login), m_afterModal(std::move(afterModal))
{
}

bool DeskWindowPrompts::ask(const QString& question)
{
    const bool yes = Dialogs::question(m_window, question);
    // Runs whatever the answer, so a refused question leaves the window as ready as an accepted
    // one.
    m_afterModal();
    return yes;
}

bool DeskWindowPrompts::askText(const QString& caption, const QString& prompt, QString* text)
{
    const bool ok = Dialogs::input(m_window, caption, prompt, text);
    m_afterModal();
    return ok;
}

void DeskWindowPrompts::tell(const QString& error)
{
    Dialogs::error(m_window, error);
    m_afterModal();
}

void DeskWindowPrompts::showNotice(const VisitRecorder::Outcome& outcome)
{
    TDm* dm = m_dm;
    // The display time as stored, read at every tick; a failed read keeps the last one.
    auto lastKnown = std::make_shared<int>(1);
    // The closure owns lastKnown through the shared pointer, so the value outlives this call for
    // as long as the notice holds the closure.
    const auto displaySeconds = [dm, lastKnown] {
        SetupSnapshot s;
        QString error;
        if (SetupSnapshot::read(dm->database, &s, &error)) *lastKnown = s.eventChk;
        return *lastKnown;
    };
    // Reads the stored time once before the notice opens, so its first tick already has the stored
    // value rather than the starting 1.
    displaySeconds();
    {
        // The inner braces destroy the notice before afterModal runs.
        TFrmVisit notice(outcome, displaySeconds, m_window);
        notice.exec();
    }
    m_afterModal();
}

bool DeskWindowPrompts::editCustomer()
{
    const bool posted = CustomerEditor::editCurrent(m_window, m_dm, m_login);
    m_afterModal();
    return posted;
}

bool DeskWindowPrompts::registerCustomer(const QString& gono, const QString& name)
{
    const bool posted = CustomerEditor::appendNew(m_window, m_dm, gono, name, m_login);
    m_afterModal();
    return posted;
}

void DeskWindowPrompts::bringToFront()
{
    // In front of other programs' windows, without staying on top; a window open over the
    // main window stays above it.
    m_window->raise();
    m_window->activateWindow();
    // A dialog already open is raised after the main window, so it is not left behind it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

bool DeskWindowPrompts::commitTyping(QString* error)
{
    return FieldBinding::commitAll(m_window, error);
}
