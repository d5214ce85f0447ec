#pragma once

#include "Clock.h"

// A clock that stands still until the test moves it. Installs itself for its lifetime.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime& start);
    ~FixedClock() override;

    void set(const QDateTime& moment) { m_now = moment; }
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    void advanceDays(qint64 days) { m_now = m_now.addDays(days); }

protected:
    QDateTime currentDateTime() const override { return m_now; }

private:
    QDateTime m_now;
};
