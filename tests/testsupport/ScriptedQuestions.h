#pragma once

#include "Job.h"

#include <QStringList>
#include <QThread>

// Answers a job's questions with one fixed answer and keeps what was asked, and on which thread.
class ScriptedQuestions : public JobQuestions
{
public:
    explicit ScriptedQuestions(bool yes) : m_yes(yes) {}
    bool askContinue(const QString& question) override
    {
        asked << question;
        onThread = QThread::currentThread();
        return m_yes;
    }
    QStringList asked;
    QThread* onThread = nullptr;

private:
    bool m_yes;
};
