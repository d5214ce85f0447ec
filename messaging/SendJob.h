#pragma once

#include "Dialogs.h"
#include "Job.h"

#include <QString>

class QWidget;

// The questions a send asks the user on its way; the window answers them.
using SendQuery = JobQuestions;

// Why a send may not start, and how the window shows it; an empty text lets it start.
struct SendRefusal
{
    QString text;
    Dialogs::Kind kind = Dialogs::Kind::Information;

    bool isEmpty() const { return text.isEmpty(); }
};

// Shows what a send reports or why it was refused, in a box of the kind it names.
void showSendNotice(QWidget* parent, Dialogs::Kind kind, const QString& text, const QString& caption);

// Work with a gateway library (a send, a login, a balance query) as a job on a worker thread.
// Every gateway job has the same course: its own checks first (prepare(), on the worker, so
// building ten thousand messages takes none of the window's time), then the gateway's calls.
// A refusal of the checks or of the gateway reaches the window as a notice, progress as the job's
// progress, and the gateway's own outcome as gatewayOutcome() once the job has finished. Stopping
// ends pauses and questions at once and the job closes what it opened before it finishes.
class SendJob : public Job
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Completed,  // went to its end (single recipients or batches may have been refused)
        Stopped,    // stopped by the user or by a result; what was opened was closed
        Broken,     // the gateway broke off half-way; nothing more could be done
        NotStarted, // the gateway refused at the start; nothing was sent
        Refused,    // the job's own checks stopped it before the gateway was called; it said why
    };

    // The pauses of a send pass through here on the worker thread (see setPauseHook()).
    using PauseHook = Job::PauseHook;

    void stop() { cancel(); }
    bool isStopping() const { return isCancelled(); }
    // Once finished: how the gateway work ended.
    Outcome gatewayOutcome() const { return m_gatewayOutcome; }

protected:
    explicit SendJob(SendQuery* query, QObject* parent = nullptr);

    // The job's own checks, on the worker before any gateway call; a refusal is shown as a notice
    // and ends the job as Refused.
    virtual SendRefusal prepare() { return {}; }
    // The gateway work, on the worker thread.
    virtual Outcome send() = 0;

    void reportNotice(Dialogs::Kind kind, const QString& text, const QString& caption = QString())
    {
        Job::reportNotice(int(kind), text, caption);
    }

private:
    Job::Outcome run() final;

    Outcome m_gatewayOutcome = Outcome::NotStarted;
};
