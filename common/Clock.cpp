/*
 * Gives the installed Clock's time when one is set, otherwise the system time, which the base
 * currentDateTime also returns.
 */
#include "Clock.h"

namespace {
Clock* g_clock = nullptr;
}

QDateTime Clock::now()
{
    if (g_clock)
        return g_clock->currentDateTime();
    return QDateTime::currentDateTime();
}

void Clock::setInstance(Clock* clock)
{
    g_clock = clock;
}

QDateTime Clock::currentDateTime() const
{
    return QDateTime::currentDateTime();
}
