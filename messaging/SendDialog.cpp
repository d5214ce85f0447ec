/*
 * Runs one SendJob at a time for the window, held in m_job. A close request while a job runs
 * records the result in m_closeResult, stops the job and returns; the job's finished handler later
 * completes the close with that result. An m_closeResult of -1 means no close is pending.
 */
#include "SendDialog.h"

#include <QCloseEvent>

SendDialog::SendDialog(QWidget* parent) : QDialog(parent) {}

void SendDialog::startSend(SendJob* job, std::function<void(SendJob::Outcome)> finished)
{
    m_job = job;
    // The job becomes the dialog's child, so it goes with the dialog if still alive.
    job->setParent(this);
    connect(job, &Job::notice, this, [this](int kind, const QString& text, const QString& caption) {
        showNotice(Dialogs::Kind(kind), text, caption);
    });
    // The outcome is read before deleteLater, and m_job is cleared before done(result) so that
    // done closes the window instead of trying to stop the job again.
    connect(job, &Job::finished, this, [this, job, finished] {
        const SendJob::Outcome outcome = job->gatewayOutcome();
        job->deleteLater();
        m_job = nullptr;
        sendingChanged(false);
        if (isClosing()) {
            const int result = m_closeResult;
            m_closeResult = -1;
            done(result);
            return;
        }
        if (finished) finished(outcome);
    });
    sendingChanged(true);
    job->start();
}

void SendDialog::abandonSend()
{
    delete m_job;
    m_job = nullptr;
}

void SendDialog::done(int result)
{
    if (m_job) {
        // Only the first close request's result is kept; later requests just ask the job to stop
        // again.
        if (!isClosing()) m_closeResult = result;
        m_job->stop();
        return;
    }
    closing();
    QDialog::done(result);
}

void SendDialog::closeEvent(QCloseEvent* event)
{
    if (m_job) {
        // The close is refused for now; the window closes later through done once the job ends.
        event->ignore();
        done(QDialog::Rejected);
        return;
    }
    QDialog::closeEvent(event);
}

void SendDialog::showNotice(Dialogs::Kind kind, const QString& text, const QString& caption)
{
    if (!isClosing()) showSendNotice(this, kind, text, caption.isEmpty() ? windowTitle() : caption);
}
