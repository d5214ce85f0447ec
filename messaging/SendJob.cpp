#include "SendJob.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

namespace {
// How long one turn of reports may hold the window before its other events get their turn.
constexpr int kFlushBudgetMs = 8;
} // namespace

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

SendJob::SendJob(SendQuery* query, QObject* parent) : QObject(parent), m_query(query) {}

SendJob::~SendJob()
{
    abandon();
}

void SendJob::start()
{
    if (m_running || m_thread) return;
    m_running = true;
    m_stop = false;
    m_thread = QThread::create([this] {
        const Outcome outcome = run();
        deliver([this, outcome] {
            m_thread->wait();
            delete m_thread;
            m_thread = nullptr;
            m_running = false;
            emit finished(outcome);
        });
    });
    m_thread->start();
}

void SendJob::stop()
{
    QMutexLocker locker(&m_mutex);
    m_stop = true;
    m_wake.wakeAll();
}

void SendJob::abandon()
{
    if (!m_thread) return;
    stop();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_running = false;
    QMutexLocker locker(&m_mutex);
    m_pending.clear();
    m_flushPosted = false;
}

void SendJob::deliver(std::function<void()> step)
{
    QMutexLocker locker(&m_mutex);
    m_pending.push_back(std::move(step));
    if (m_flushPosted) return;
    m_flushPosted = true;
    QMetaObject::invokeMethod(this, &SendJob::flush, Qt::QueuedConnection);
}

void SendJob::flush()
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
            if (budget.elapsed() >= kFlushBudgetMs) {
                // The rest waits for the next turn, behind the window's own events.
                QMetaObject::invokeMethod(this, &SendJob::flush, Qt::QueuedConnection);
                return;
            }
            step = std::move(m_pending.front());
            m_pending.pop_front();
        }
        step();
    }
}

bool SendJob::ask(const QString& question)
{
    {
        QMutexLocker locker(&m_mutex);
        m_answered = false;
    }
    deliver([this, question] {
        const bool yes = !m_stop && m_query && m_query->askContinue(question);
        QMutexLocker locker(&m_mutex);
        m_answer = yes;
        m_answered = true;
        m_wake.wakeAll();
    });
    QMutexLocker locker(&m_mutex);
    while (!m_answered && !m_stop)
        m_wake.wait(&m_mutex);
    return m_answered && m_answer && !m_stop;
}

bool SendJob::pause(int ms)
{
    const int wait = m_pauseHook ? m_pauseHook(ms) : ms;
    QDeadlineTimer deadline(qMax(0, wait));
    QMutexLocker locker(&m_mutex);
    while (!m_stop && !deadline.hasExpired())
        m_wake.wait(&m_mutex, deadline);
    return !m_stop;
}
