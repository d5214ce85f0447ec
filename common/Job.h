#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>

class QThread;

// The questions a job asks the user on its way; the window that runs it answers them.
class JobQuestions
{
public:
    virtual ~JobQuestions() = default;
    // Yes to go on.
    virtual bool askContinue(const QString& question) = 0;
};

// Long work of the program (a backup, a restore, a yearly recomputation, a gateway login) with
// one contract: start, progress, questions through JobQuestions, a result, cancel. The window
// only shows what the job reports and answers its questions; it never spins an event loop of
// its own while the work runs.
//
// Work that may leave the window's thread runs in run() on a worker thread: everything it
// reports reaches the job's own thread in order, a few reports a turn, so the window keeps
// handling its events. Work bound to the job's thread (the desk's one connection) runs as
// steps instead: step() is called again from the event loop until it says it is done, and the
// clicks, cards and timers of the desk take their turns between the steps, never inside one.
class Job : public QObject
{
    Q_OBJECT
public:
    enum class Mode
    {
        Worker, // run() on a thread of its own
        Steps,  // step() on the job's thread, one turn of the event loop at a time
    };
    enum class Outcome
    {
        Running,
        Succeeded,
        Failed,    // failure() says why
        Cancelled, // cancelled before its end; what it opened was closed
    };

    ~Job() override;

    void setQuestions(JobQuestions* questions) { m_questions = questions; }
    void start();
    // Asks the work to stop at its next chance; pauses and questions end at once.
    void cancel();
    // Cancels and waits for the worker; what it still had to report is dropped.
    void abandon();

    bool isRunning() const { return m_running; }
    bool isCancelled() const { return m_cancel.load(); }
    Outcome outcome() const { return m_outcome; }
    bool succeeded() const { return m_outcome == Outcome::Succeeded; }
    const QString& failure() const { return m_failure; }

signals:
    void progress(qint64 done, qint64 total, const QString& step);
    // Something to show the user that does not end the job (kind as Dialogs::Kind).
    void notice(int kind, const QString& text, const QString& caption);
    // Reached the job's thread after the work has ended; outcome() and failure() are set.
    void finished();

protected:
    explicit Job(Mode mode, QObject* parent = nullptr);

    // Worker mode: the work itself, on the worker thread. Returns its outcome; a failure sets
    // failure text through fail().
    virtual Outcome run() { return Outcome::Succeeded; }
    // Steps mode: one bounded piece of the work. Returns Running to be called again, else the
    // outcome.
    virtual Outcome step() { return Outcome::Succeeded; }
    // On the job's thread after the work, before finished(): where a job closes what the work
    // opened or copies its results.
    virtual void completed() {}

    // Thread-safe from either mode.
    void reportProgress(qint64 done, qint64 total, const QString& step = QString());
    void reportNotice(int kind, const QString& text, const QString& caption = QString());
    Outcome fail(const QString& why);
    // Asks the user and waits for the answer; No once the job is cancelled.
    bool ask(const QString& question);
    // Runs a piece on the job's thread after everything reported before it (worker mode).
    void deliver(std::function<void()> step);
    // Worker mode: waits; false when the job was cancelled meanwhile.
    bool pause(int ms);

    using PauseHook = std::function<int(int ms)>;

public:
    // The pauses of a job pass through here: given the pause asked for it returns the time to
    // wait. Tests record the pauses and keep them short.
    void setPauseHook(PauseHook hook) { m_pauseHook = std::move(hook); }

private:
    void flush();
    void nextStep();
    void end(Outcome outcome);

    const Mode m_mode;
    JobQuestions* m_questions = nullptr;
    PauseHook m_pauseHook;
    QThread* m_thread = nullptr;
    bool m_running = false;
    std::atomic<bool> m_cancel{false};
    Outcome m_outcome = Outcome::Running;
    QString m_failure;

    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<std::function<void()>> m_pending;
    bool m_flushPosted = false;
    bool m_answered = false;
    bool m_answer = false;
};
