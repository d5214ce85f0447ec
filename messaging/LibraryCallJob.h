#pragma once

#include "SendJob.h"

#include <functional>

// One blocking call into a gateway library that is not a send (a login, a balance query), run
// like a send on the job's worker thread: the window keeps handling its events meanwhile, and a
// close asked for during the call waits for it and then closes, instead of waiting unseen in the
// queue behind a frozen window. The call writes what it gets into state of its own; the window
// reads that when the job has finished.
class LibraryCallJob : public SendJob
{
public:
    explicit LibraryCallJob(std::function<void()> call, QObject* parent = nullptr)
        : SendJob(nullptr, parent), m_call(std::move(call))
    {
    }
    ~LibraryCallJob() override
    {
        // The worker runs m_call; it must be gone before m_call is.
        abandon();
    }

protected:
    Outcome run() override
    {
        m_call();
        return Outcome::Completed;
    }

private:
    std::function<void()> m_call;
};
