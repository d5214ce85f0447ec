/*
 * Makes this clock the current Clock instance while it lives.
 */
#include "FixedClock.h"

FixedClock::FixedClock(const QDateTime& start) : m_now(start)
{
    Clock::setInstance(this);
}

FixedClock::~FixedClock()
{
    Clock::setInstance(nullptr);
}
