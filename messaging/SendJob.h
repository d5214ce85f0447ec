#pragma once

#include "Dialogs.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>

class QThread;
class QWidget;

// The questions a send must ask the user on its way; the window answers them.
class SendQuery
{
public:
    virtual ~SendQuery() = default;
    // Yes to go on.
    virtual bool askContinue(const QString& question) = 0;
};

// Why a send may not start, and how the window shows it; an empty text lets it start.
struct SendRefusal
{
    QString text;
    Dialogs::Kind kind = Dialogs::Kind::Information;

    bool isEmpty() const { return text.isEmpty(); }
};

// Shows what a send reports or why it was refused, in a box of the kind it names.
void showSendNotice(QWidget* parent, Dialogs::Kind kind, const QString& text, const QString& caption);

// One send through a gateway library. The gateway's calls and the pauses between them run on a
// worker thread, so the window keeps handling its events; everything the send reports reaches
// the job's own thread in the order it happened, a few at a time, so a long run of reports
// cannot hold the window up either. The window starts it, shows what it reports, answers its
// questions and may stop it: a stop ends pauses and questions at once and the send closes what
// it opened before it finishes.
class SendJob : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Completed,  // went to its end (single recipients or batches may have been refused)
        Stopped,    // stopped by the user or by a result; what was opened was closed
        Broken,     // the gateway broke off half-way; nothing more could be done
        NotStarted, // the gateway refused at the start; nothing was sent
        Refused,    // the send's own checks stopped it before the gateway was called; it said why
    };

    // The pauses of a send pass through here on the worker thread: given the pause asked for,
    // it returns the time to wait. Tests use it to record the pauses and keep them short.
    using PauseHook = std::function<int(int ms)>;

    ~SendJob() override;

    void setPauseHook(PauseHook hook) { m_pauseHook = std::move(hook); }
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    bool isStopping() const { return m_stop.load(); }
    // Stops the send and waits for its thread; what it still had to report is dropped.
    void abandon();

signals:
    // Something to show the user; an empty caption means the window's own.
    void notice(Dialogs::Kind kind, const QString& text, const QString& caption);
    void finished(SendJob::Outcome outcome);

protected:
    SendJob(SendQuery* query, QObject* parent);

    // The send itself, on the worker thread.
    virtual Outcome run() = 0;

    // Runs step on the job's thread, after everything delivered before it.
    void deliver(std::function<void()> step);
    // Asks the user through the query and waits for the answer; No when the job is stopped.
    bool ask(const QString& question);
    // Waits; false when the job was stopped meanwhile.
    bool pause(int ms);

private:
    void flush();

    SendQuery* m_query;
    PauseHook m_pauseHook;
    QThread* m_thread = nullptr;
    bool m_running = false;
    std::atomic<bool> m_stop{false};

    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<std::function<void()>> m_pending;
    bool m_flushPosted = false;
    bool m_answered = false;
    bool m_answer = false;
};
