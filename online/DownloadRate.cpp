/*
 * Measures one transfer's average speed since begin() and estimates the time left, then formats
 * both for the status line. begin() must come first, because update() measures elapsed time from
 * m_start. Each update() recomputes the mean from the total bytes and the elapsed time. end()
 * zeroes the speed, so remainingSeconds() becomes -1 and timeText() empty.
 */
#include "DownloadRate.h"

#include "Clock.h"

void DownloadRate::begin(qint64 expected)
{
    m_start = Clock::now();
    m_expected = expected > 0 ? expected : 0;
    m_received = 0;
    m_speed = 0;
}

void DownloadRate::update(qint64 received)
{
    m_received = received;
    const double seconds = double(m_start.msecsTo(Clock::now())) / 1000.0;
    if (seconds > 0) m_speed = double(received) / 1024.0 / seconds;
}

void DownloadRate::end()
{
    m_speed = 0;
}

qint64 DownloadRate::remainingSeconds() const
{
    if (m_speed <= 0 || m_expected <= 0 || m_received > m_expected) return -1;
    // The result is truncated to whole seconds. For example, 1,000,000 bytes left at 100 KB/s is
    // 976.5625 KB / 100, which gives 9.
    return qint64(double(m_expected - m_received) / 1024.0 / m_speed);
}

QString DownloadRate::speedText() const
{
    return QString::number(m_speed, 'f', 2) + QStringLiteral(" KB/s");
}

QString DownloadRate::timeText() const
{
    const qint64 remaining = remainingSeconds();
    if (remaining < 0) return QString();
    return QStringLiteral("남은 시간 : ") + formatDuration(remaining);
}

QString DownloadRate::line() const
{
    return speedText() + QStringLiteral("; ") + timeText();
}

QString DownloadRate::formatDuration(qint64 seconds)
{
    return QString::asprintf("%2d:%2d:%2d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}
