#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QString>

#include <functional>

// Sets the computer's clock from an SNTP time server, once, at start-up. Every failure (no
// network, no name server, no answer, no right to change the clock) is reported by the result
// only: the start goes on with the computer's own clock. Both the name lookup and the wait for
// the answer are bounded by the time-out, so a computer without a network is not held up.
// It blocks and needs no event loop: it runs on whichever thread calls it.
class SntpClient
{
public:
    enum class Result
    {
        ClockSet,
        NoServer,     // the server is empty: nothing is sent
        NoNetwork,    // no address but loopback: nothing is sent
        NotResolved,  // the name did not resolve in time
        SendFailed,   // the request could not be sent
        NoAnswer,     // no valid answer before the time-out
        ClockRefused, // the answer came, the clock could not be set
    };

    // Gets the new time (UTC) and returns whether the clock took it.
    using ClockSetter = std::function<bool(const QDateTime& utc)>;
    // Resolves a host name; a null address means it does not resolve. It may block: it runs
    // on a thread of its own that is left behind when it is late.
    using Resolver = std::function<QHostAddress(const QString& host)>;

    static constexpr quint16 DefaultPort = 123;
    static constexpr int DefaultTimeoutMs = 500;

    SntpClient();

    void setServer(const QString& host) { m_server = host; }
    void setPort(quint16 port) { m_port = port; }
    void setTimeout(int ms) { m_timeoutMs = ms; }
    void setClockSetter(ClockSetter setter) { m_setClock = std::move(setter); }
    void setNetworkCheck(std::function<bool()> check) { m_hasNetwork = std::move(check); }
    void setResolver(Resolver resolver) { m_resolve = std::move(resolver); }

    Result synchronize();

    // The real seams.
    static bool hasNetworkAddress();
    static bool setSystemClock(const QDateTime& utc);
    static QHostAddress resolveHost(const QString& host);

private:
    QHostAddress lookup(const QString& host) const;

    QString m_server;
    quint16 m_port = DefaultPort;
    int m_timeoutMs = DefaultTimeoutMs;
    ClockSetter m_setClock;
    std::function<bool()> m_hasNetwork;
    Resolver m_resolve;
};
