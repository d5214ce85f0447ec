#pragma once

#include <functional>
#include <utility>

// Told when a maintenance window's work on the data files starts (true) and ends (false), so the
// window's opener can hold what must wait for it: the desk keeps the cards read meanwhile and
// records them as soon as the work has ended.
using WorkWatcher = std::function<void(bool running)>;

// One run of such work: reports its start at once and its end at end() or when it goes.
class WorkSpan
{
public:
    explicit WorkSpan(WorkWatcher watcher) : m_watcher(std::move(watcher))
    {
        if (m_watcher) m_watcher(true);
    }
    ~WorkSpan() { end(); }
    WorkSpan(const WorkSpan&) = delete;
    WorkSpan& operator=(const WorkSpan&) = delete;

    void end()
    {
        if (!m_watcher) return;
        const WorkWatcher watcher = std::exchange(m_watcher, {});
        watcher(false);
    }

private:
    WorkWatcher m_watcher;
};
