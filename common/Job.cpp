/*
 * Runs the work either on a QThread made at start() or as nextStep() calls queued one per event
 * loop turn, and ends both through end(), which sets the outcome, calls completed() and emits
 * finished(). Everything meant for the job's thread goes through deliver() into m_pending under
 * m_mutex and is run in order there by flush(); m_wake wakes ask() and pause() on an answer or a
 * cancel.
 */
#include "Job.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

namespace {
// How long one turn of reports may hold the window before its other events get their turn.
constexpr int kFlushBudgetMs = 8;
} // namespace

Job::Job(Mode mode, QObject* parent) : QObject(parent), m_mode(mode) {}

Job::~Job()
{
    abandon();
}

void Job::start()
{
    // A start while running, or before a finished worker has been reaped, is ignored.
    if (m_running || m_thread) return;
    m_running = true;
    m_cancel = false;
    m_outcome = Outcome::Running;
    m_failure.clear();
    if (m_mode == Mode::Steps) {
        QMetaObject::invokeMethod(this, &Job::nextStep, Qt::QueuedConnection);
        return;
    }
    m_thread = QThread::create([this] {
        const Outcome outcome = run();
        // The end itself is delivered, so finished() follows every report run() made; the thread
        // is waited for, as it may still be returning, and deleted before end().
        deliver([this, outcome] {
            m_thread->wait();
            delete m_thread;
            m_thread = nullptr;
            end(outcome);
        });
    });
    m_thread->start();
}

void Job::nextStep()
{
    if (!m_running) return;
    Outcome outcome = m_cancel ? Outcome::Cancelled : step();
    // Cancel is checked both before a step and after it, so a cancel during a step ends the job at
    // once.
    if (outcome == Outcome::Running && m_cancel) outcome = Outcome::Cancelled;
    if (outcome == Outcome::Running) {
        QMetaObject::invokeMethod(this, &Job::nextStep, Qt::QueuedConnection);
        return;
    }
    // Reports of the last step go out before the end.
    deliver([this, outcome] { end(outcome); });
}

void Job::end(Outcome outcome)
{
    m_outcome = outcome;
    m_running = false;
    completed();
    emit finished();
}

void Job::cancel()
{
    // Set under the mutex so a waiter in ask() or pause() cannot check m_cancel and then miss the
    // wake.
    QMutexLocker locker(&m_mutex);
    m_cancel = true;
    m_wake.wakeAll();
}

void Job::abandon()
{
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_running = false;
    QMutexLocker locker(&m_mutex);
    // Dropping the pending pieces drops a waited-for worker's delivered end too, so it emits no
    // finished().
    m_pending.clear();
    m_flushPosted = false;
}

Job::Outcome Job::fail(const QString& why)
{
    QMutexLocker locker(&m_mutex);
    m_failure = why;
    return Outcome::Failed;
}

void Job::reportProgress(qint64 done, qint64 total, const QString& step)
{
    deliver([this, done, total, step] { emit progress(done, total, step); });
}

void Job::reportNotice(int kind, const QString& text, const QString& caption)
{
    deliver([this, kind, text, caption] { emit notice(kind, text, caption); });
}

void Job::deliver(std::function<void()> step)
{
    QMutexLocker locker(&m_mutex);
    m_pending.push_back(std::move(step));
    // Only one flush is posted at a time; it stays flagged until flush() finds the queue empty.
    if (m_flushPosted) return;
    m_flushPosted = true;
    QMetaObject::invokeMethod(this, &Job::flush, Qt::QueuedConnection);
}

void Job::flush()
{
    QElapsedTimer budget;
    budget.start();
    for (;;) {
        std::function<void()> step;
        {
            QMutexLocker locker(&m_mutex);
            if (m_pending.empty()) {
                m_flushPosted = false;
                return;
            }
            // The budget is checked between pieces, so one long piece still runs whole.
            if (budget.elapsed() >= kFlushBudgetMs) {
                // The rest waits for the next turn, behind the window's own events.
                QMetaObject::invokeMethod(this, &Job::flush, Qt::QueuedConnection);
                return;
            }
            step = std::move(m_pending.front());
            m_pending.pop_front();
        }
        // Run outside the lock, so a piece may itself call deliver().
        step();
    }
}

bool Job::ask(const QString& question)
{
    if (m_mode == Mode::Steps || QThread::currentThread() == thread()) {
        // On the job's thread the answer comes straight from the window (a modal box of Qt's).
        return !m_cancel && m_questions && m_questions->askContinue(question) && !m_cancel;
    }
    {
        QMutexLocker locker(&m_mutex);
        m_answered = false;
    }
    deliver([this, question] {
        const bool yes = !m_cancel && m_questions && m_questions->askContinue(question);
        QMutexLocker locker(&m_mutex);
        m_answer = yes;
        m_answered = true;
        m_wake.wakeAll();
    });
    QMutexLocker locker(&m_mutex);
    while (!m_answered && !m_cancel)
        m_wake.wait(&m_mutex);
    // A cancel while waiting makes the answer No even if Yes arrived.
    return m_answered && m_answer && !m_cancel;
}

bool Job::pause(int ms)
{
    const int wait = m_pauseHook ? m_pauseHook(ms) : ms;
    QDeadlineTimer deadline(qMax(0, wait));
    QMutexLocker locker(&m_mutex);
    while (!m_cancel && !deadline.hasExpired())
        m_wake.wait(&m_mutex, deadline);
    return !m_cancel;
}
