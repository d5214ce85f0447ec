#include "SendJob.h"

void showSendNotice(QWidget* parent, Dialogs::Kind kind, const QString& text, const QString& caption)
{
    switch (kind) {
    case Dialogs::Kind::Information:
        Dialogs::information(parent, text, caption);
        break;
    case Dialogs::Kind::Warning:
        Dialogs::warning(parent, text, caption);
        break;
    case Dialogs::Kind::Error:
        Dialogs::error(parent, text, caption);
        break;
    }
}

SendJob::SendJob(SendQuery* query, QObject* parent) : Job(Mode::Worker, parent)
{
    setQuestions(query);
}

Job::Outcome SendJob::run()
{
    Outcome outcome = Outcome::Refused;
    const SendRefusal refusal = prepare();
    if (!refusal.isEmpty())
        reportNotice(refusal.kind, refusal.text);
    else
        outcome = send();
    // Written on the worker, read on the job's thread after finished(): the end of the worker is
    // delivered after it, under the job's lock.
    deliver([this, outcome] { m_gatewayOutcome = outcome; });
    switch (outcome) {
    case Outcome::Completed:
        return Job::Outcome::Succeeded;
    case Outcome::Stopped:
        return Job::Outcome::Cancelled;
    case Outcome::Refused:
        return fail(refusal.text);
    case Outcome::Broken:
    case Outcome::NotStarted:
        break;
    }
    return fail(QString());
}
