#pragma once

#include "DeskPrompts.h"

#include <functional>

class LoginState;
class QWidget;
class TDm;

// The check-in desk's questions, messages, notices and editors as the program's windows,
// owned by the main window.
class DeskWindowPrompts : public DeskPrompts
{
public:
    // afterModal runs when a window opened here has closed.
    DeskWindowPrompts(QWidget* window, TDm* dm, const LoginState* login, std::function<void()> afterModal);

    bool ask(const QString& question) override;
    bool askText(const QString& caption, const QString& prompt, QString* text) override;
    void tell(const QString& error) override;
    void showNotice(const VisitRecorder::Outcome& outcome) override;
    bool editCustomer() override;
    bool registerCustomer(const QString& gono, const QString& name) override;
    void bringToFront() override;
    bool commitTyping(QString* error) override;

private:
    QWidget* m_window;
    TDm* m_dm;
    const LoginState* m_login;
    std::function<void()> m_afterModal;
};
