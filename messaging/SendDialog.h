#pragma once

#include "SendJob.h"

#include <QDialog>

#include <functional>

// A message window that runs its library's calls through a SendJob: one at a time (a send, a
// login or a balance query), and closing the window while one is under way stops it first and
// closes once it has finished cleanly. The notices of every job are shown here, in boxes captioned
// with the window's title unless the job names its own; progress and results are the window's.
class SendDialog : public QDialog
{
    Q_OBJECT
public:
    bool isSending() const { return m_job != nullptr; }
    // The send under way, or nullptr.
    SendJob* sendJob() const { return m_job; }

    void done(int result) override;

protected:
    explicit SendDialog(QWidget* parent);

    // Takes job over and starts it; finished runs when it ends, unless the window is closing.
    void startSend(SendJob* job, std::function<void(SendJob::Outcome)> finished);
    // Shows a notice of a job; nothing once the window is closing, when it is of no use.
    void showNotice(Dialogs::Kind kind, const QString& text, const QString& caption);
    // Stops a send still under way and waits for it; a destructor calls it before the library goes.
    void abandonSend();
    // The window was asked to close during a send and waits for the send to stop.
    bool isClosing() const { return m_closeResult >= 0; }

    // Controls that must wait while a send runs.
    virtual void sendingChanged(bool sending) = 0;
    // Runs when the window closes, before it goes (also when a send held the close back).
    virtual void closing() {}

    void closeEvent(QCloseEvent* event) override;

private:
    SendJob* m_job = nullptr;
    int m_closeResult = -1;
};
