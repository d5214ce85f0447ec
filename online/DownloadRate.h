#pragma once

#include <QDateTime>
#include <QString>

// Speed and remaining time of one transfer, for the download windows' status line
// ("128.00 KB/s; 남은 시간 :  0: 0:12"). Time comes from Clock::now().
class DownloadRate
{
public:
    // A transfer starts now; expected <= 0 when the server gives no length.
    void begin(qint64 expected);
    // Bytes received so far. The speed keeps its last value while no time has passed yet.
    void update(qint64 received);
    void end();

    double speed() const { return m_speed; } // KB/s
    qint64 expected() const { return m_expected; }
    // Whole seconds left, or -1 when unknown (no speed yet, no length given, more than announced).
    qint64 remainingSeconds() const;

    QString speedText() const;                     // "128.00 KB/s"
    QString timeText() const;                      // "남은 시간 :  0: 0:12", or empty when unknown
    QString line() const;                          // speedText() + "; " + timeText()
    static QString formatDuration(qint64 seconds); // "%2d:%2d:%2d" as hours, minutes, seconds

private:
    QDateTime m_start;
    qint64 m_expected = 0;
    qint64 m_received = 0;
    double m_speed = 0;
};
