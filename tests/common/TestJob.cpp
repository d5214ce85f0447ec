/*
 * Exercises the Job base class through three small subclasses: one counts on a worker thread and
 * asks a question half-way, one works in steps on the test's own thread, and one sleeps in a pause
 * until cancelled. Each test starts a job, waits on its finished signal through a QSignalSpy, then
 * checks the outcome, the order of progress reports and the thread that answered questions.
 * Questions go to a ScriptedQuestions set with setQuestions before start(); it gives the fixed
 * answer from its constructor, and the test reads back its asked and onThread.
 */
#include "Job.h"
#include "ScriptedQuestions.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Counts on a worker, asks once half-way, and stops when told no.
class CountingJob : public Job
{
public:
    explicit CountingJob(int upTo) : Job(Mode::Worker), m_upTo(upTo) {}
    QThread* ranOn = nullptr;

protected:
    Outcome run() override
    {
        ranOn = QThread::currentThread();
        for (int i = 1; i <= m_upTo; ++i) {
            // With m_upTo 200 the question comes at i == 100, after 99 reports; a no returns
            // before report 100, which is why the "no stops" row expects 99 reports.
            if (i == m_upTo / 2 && !ask(QStringLiteral("계속할까요?"))) return Outcome::Cancelled;
            reportProgress(i, m_upTo);
        }
        // A negative m_upTo skips the loop and fails; the tests here only pass 200.
        return m_upTo < 0 ? fail(QStringLiteral("실패")) : Outcome::Succeeded;
    }

private:
    int m_upTo;
};

// Works in steps on the job's thread; records what else ran between the steps.
class SteppedJob : public Job
{
public:
    SteppedJob(int steps, QStringList* log) : Job(Mode::Steps), m_steps(steps), m_log(log) {}

protected:
    Outcome step() override
    {
        *m_log << QStringLiteral("step");
        // The increment comes before the comparison, so the question is asked during the second
        // step; a no fails the job after "step" is logged twice, the count the refused job checks.
        if (++m_done == 2 && !ask(QStringLiteral("질문"))) return fail(QStringLiteral("아니오"));
        reportProgress(m_done, m_steps);
        // Running asks for another step, so with m_steps 4 the fourth call ends the job.
        return m_done == m_steps ? Outcome::Succeeded : Outcome::Running;
    }

private:
    int m_steps;
    int m_done = 0;
    QStringList* m_log;
};

class SleepingJob : public Job
{
public:
    SleepingJob() : Job(Mode::Worker) {}

protected:
    // A false pause result becomes Cancelled; the cancel test needs cancel() to end this 60-second
    // pause well inside its 5-second wait.
    Outcome run() override { return pause(60000) ? Outcome::Succeeded : Outcome::Cancelled; }
};

} // namespace

class TestJob : public QObject
{
    Q_OBJECT
private slots:
    void workerReportsInOrderAndAsksOnTheWindowThread_data();
    void workerReportsInOrderAndAsksOnTheWindowThread();
    void stepsLeaveTheEventLoopTurnsBetweenThem();
    void cancelEndsAPauseAtOnce();
};

void TestJob::workerReportsInOrderAndAsksOnTheWindowThread_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("reports");
    QTest::newRow("yes goes on") << true << int(Job::Outcome::Succeeded) << 200;
    QTest::newRow("no stops") << false << int(Job::Outcome::Cancelled) << 99;
}

void TestJob::workerReportsInOrderAndAsksOnTheWindowThread()
{
    QFETCH(bool, answer);
    ScriptedQuestions answers(answer);
    CountingJob job(200);
    job.setQuestions(&answers);
    QList<qint64> seen;
    connect(&job, &Job::progress, this, [&](qint64 done, qint64 total) {
        QCOMPARE(total, 200);
        seen << done;
    });
    QSignalSpy finished(&job, &Job::finished);
    job.start();
    QVERIFY(job.isRunning());
    QVERIFY(finished.wait(10000));

    // The job ran off the test thread, yet the question was answered on the test thread.
    QVERIFY(job.ranOn != QThread::currentThread());
    QCOMPARE(answers.asked, QStringList{QStringLiteral("계속할까요?")});
    QCOMPARE(answers.onThread, QThread::currentThread());
    QFETCH(int, outcome);
    QCOMPARE(int(job.outcome()), outcome);
    QFETCH(int, reports);
    QCOMPARE(seen.size(), reports);
    // Reports must come in order from 1 with no gaps or repeats.
    for (int i = 0; i < seen.size(); ++i)
        QCOMPARE(seen[i], i + 1);
    QVERIFY(!job.isRunning());
}

void TestJob::stepsLeaveTheEventLoopTurnsBetweenThem()
{
    QStringList log;
    ScriptedQuestions answers(true);
    SteppedJob job(4, &log);
    job.setQuestions(&answers);
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { log << QStringLiteral("tick"); });
    QSignalSpy finished(&job, &Job::finished);
    job.start();
    // Nothing runs inside start(): the first step waits for the event loop.
    QVERIFY(log.isEmpty());
    // A zero-interval timer fires on each turn of the event loop, so a "tick" lands in the log
    // whenever the loop gets control between steps.
    tick.start(0);
    QVERIFY(finished.wait(10000));
    tick.stop();

    QVERIFY(job.succeeded());
    QCOMPARE(log.count(QStringLiteral("step")), 4);
    // A timer of the desk got turns between the steps, not only before or after them.
    const int first = log.indexOf(QStringLiteral("step"));
    const int last = log.lastIndexOf(QStringLiteral("step"));
    // The slice runs from the first "step" up to, but not including, the last one, so a tick found
    // there ran between two steps.
    QVERIFY(log.mid(first, last - first).contains(QStringLiteral("tick")));
    QCOMPARE(answers.asked.size(), 1);

    // A no fails the job with its reason.
    log.clear();
    ScriptedQuestions no(false);
    SteppedJob refused(4, &log);
    refused.setQuestions(&no);
    QSignalSpy refusedEnd(&refused, &Job::finished);
    refused.start();
    QVERIFY(refusedEnd.wait(10000));
    QCOMPARE(int(refused.outcome()), int(Job::Outcome::Failed));
    QCOMPARE(refused.failure(), QStringLiteral("아니오"));
    QCOMPARE(log.count(QStringLiteral("step")), 2);
}

void TestJob::cancelEndsAPauseAtOnce()
{
    SleepingJob job;
    QSignalSpy finished(&job, &Job::finished);
    job.start();
    // The short wait lets the job reach its pause before cancel() is called.
    QTest::qWait(50);
    QVERIFY(job.isRunning());
    job.cancel();
    QVERIFY(finished.wait(5000));
    QCOMPARE(int(job.outcome()), int(Job::Outcome::Cancelled));
}

QTEST_MAIN(TestJob)
#include "TestJob.moc"
