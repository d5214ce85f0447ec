/*
 * Decides whether and how to set the system clock from one SNTP exchange. synchronize checks the
 * server name and the network check, resolves the host through lookup, sends one client request
 * and waits on the same socket until a deadline for a matching reply. It then hands the current
 * time plus the computed offset to the clock setter. The network check, resolver and clock setter
 * are std::function members that the constructor points at the static real functions, and the
 * setters can replace them. lookup and the reply wait each have their own time-out, so a call can
 * take about twice m_timeoutMs.
 */
#include "SntpClient.h"

#include "Clock.h"

#include <QDeadlineTimer>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QtEndian>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#endif

namespace {
// The bare SNTP header with no extension fields: requests are built at this size, and shorter
// replies are refused before any stamp is read.
constexpr int PacketSize = 48;
// Seconds from 1900-01-01 (the NTP epoch) to 1970-01-01.
constexpr qint64 NtpToUnixSeconds = 2208988800LL;

// Seconds go in the top 32 bits, wrapped mod 2^32, and the part of a second in the low 32.
// Example: 1500 ms gives seconds 1 + 2208988800 and fraction (500 << 32) / 1000 = 2147483648,
// which is half of 2^32.
quint64 toNtp(qint64 unixMs)
{
    const quint64 seconds = quint64(unixMs / 1000 + NtpToUnixSeconds) & 0xFFFFFFFFULL;
    const quint64 fraction = (quint64(unixMs % 1000) << 32) / 1000;
    return (seconds << 32) | fraction;
}

qint64 fromNtp(quint64 ntp)
{
    qint64 seconds = qint64(ntp >> 32);
    // A clear top bit means the era that began in February 2036.
    if (!(seconds & 0x80000000LL)) seconds += 0x100000000LL;
    // A fraction is below 2^32 and 1000 is below 2^10, so the product fits in 64 bits. Example:
    // 2147483648 * 1000 >> 32 = 500 ms.
    const qint64 fractionMs = qint64(((ntp & 0xFFFFFFFFULL) * 1000) >> 32);
    return (seconds - NtpToUnixSeconds) * 1000 + fractionMs;
}

// Reads 8 bytes at offset; callers read only after validReply has checked the packet holds at
// least 48 bytes.
quint64 readStamp(const QByteArray& packet, int offset)
{
    return qFromBigEndian<quint64>(packet.constData() + offset);
}

qint64 nowMs()
{
    return Clock::now().toMSecsSinceEpoch();
}

// A reply counts only when it is a server's answer to this very request from a synchronised
// server; anything else (a stray packet, a kiss-of-death, a short datagram) is passed over.
bool validReply(const QByteArray& reply, const QByteArray& request)
{
    if (reply.size() < PacketSize) return false;
    const quint8 first = quint8(reply.at(0));
    const int leap = first >> 6;
    const int version = (first >> 3) & 7;
    const int mode = first & 7;
    const int stratum = quint8(reply.at(1));
    // Leap 3 means an unsynchronised server, mode 4 is a server answer, and stratum 0 is a
    // kiss-of-death.
    if (leap == 3 || version < 1 || version > 4 || mode != 4) return false;
    if (stratum < 1 || stratum > 15) return false;
    // The reply's originate stamp, bytes 24 to 31, must echo the transmit stamp this request put
    // at bytes 40 to 47.
    if (reply.mid(24, 8) != request.mid(40, 8)) return false;
    return readStamp(reply, 32) != 0 && readStamp(reply, 40) != 0;
}
} // namespace

SntpClient::SntpClient()
    : m_setClock(&SntpClient::setSystemClock), m_hasNetwork(&SntpClient::hasNetworkAddress),
      m_resolve(&SntpClient::resolveHost)
{
}

SntpClient::Result SntpClient::synchronize()
{
    // Surrounding whitespace is dropped, so a blank name counts as no server.
    const QString host = m_server.trimmed();
    if (host.isEmpty()) return Result::NoServer;
    if (!m_hasNetwork()) return Result::NoNetwork;

    const QHostAddress address = lookup(host);
    if (address.isNull()) return Result::NotResolved;

    QByteArray request(PacketSize, '\0');
    request[0] = char(0x23); // no leap warning, version 4, client
    const qint64 sentMs = nowMs();
    // Random low bits make the request's stamp one that only a real answer can echo.
    const quint64 sentStamp = toNtp(sentMs) | (QRandomGenerator::global()->generate() & 0x3FF);
    qToBigEndian(sentStamp, request.data() + 40);

    QUdpSocket socket;
    if (socket.writeDatagram(request, address, m_port) != PacketSize) return Result::SendFailed;

    // The reply wait starts fresh here; the lookup's time-out has already been spent separately.
    QDeadlineTimer deadline(m_timeoutMs);
    while (!deadline.hasExpired()) {
        // Waits only when nothing is queued; a failed or timed-out wait ends the loop and the call
        // returns NoAnswer.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(deadline.remainingTime()))) break;
        while (socket.hasPendingDatagrams()) {
            QHostAddress sender;
            quint16 senderPort = 0;
            // A negative pending size is clamped to an empty buffer.
            QByteArray reply(int(qMax<qint64>(socket.pendingDatagramSize(), 0)), '\0');
            const qint64 got = socket.readDatagram(reply.data(), reply.size(), &sender, &senderPort);
            if (got < 0) continue;
            reply.truncate(int(got));
            // TolerantConversion makes an IPv4-mapped IPv6 sender equal to the IPv4 address that
            // was asked.
            if (!sender.isEqual(address, QHostAddress::TolerantConversion) || senderPort != m_port) continue;
            if (!validReply(reply, request)) continue;

            const qint64 receivedMs = nowMs();
            const qint64 serverReceivedMs = fromNtp(readStamp(reply, 32));
            const qint64 serverSentMs = fromNtp(readStamp(reply, 40));
            // The standard clock offset ((T2 - T1) + (T3 - T4)) / 2. Example: sent at 1000, server
            // got it at 1600 and sent at 1610, received at 1210: (600 + 400) / 2 = 500 ms ahead.
            const qint64 offsetMs = ((serverReceivedMs - sentMs) + (serverSentMs - receivedMs)) / 2;
            // nowMs is read again, so time spent since the reply arrived is still counted.
            const QDateTime corrected = QDateTime::fromMSecsSinceEpoch(nowMs() + offsetMs, Qt::UTC);
            // The first valid reply decides the result; invalid datagrams only keep the wait
            // going.
            return m_setClock(corrected) ? Result::ClockSet : Result::ClockRefused;
        }
    }
    return Result::NoAnswer;
}

QHostAddress SntpClient::lookup(const QString& host) const
{
    QHostAddress literal;
    // A literal IPv4 or IPv6 address needs no thread.
    if (literal.setAddress(host)) return literal;

    // A blocked lookup (no name server) must not hold the start: wait for it only so long and
    // leave the thread to finish on its own. The state it writes is shared, never ours.
    struct Pending
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QHostAddress address;
    };
    // Shared ownership keeps the state alive for a thread that finishes after lookup has returned.
    auto pending = std::make_shared<Pending>();
    // The resolver and host are copied into the thread, so it never refers to this client, which
    // may already be gone.
    std::thread([pending, resolve = m_resolve, host]() {
        const QHostAddress address = resolve(host);
        std::lock_guard lock(pending->mutex);
        pending->address = address;
        pending->finished = true;
        pending->done.notify_all();
    }).detach();

    std::unique_lock lock(pending->mutex);
    // The predicate covers spurious wake-ups and a notify that came before the wait; on time-out
    // the null address becomes NotResolved.
    if (!pending->done.wait_for(lock, std::chrono::milliseconds(m_timeoutMs), [&] { return pending->finished; }))
        return QHostAddress();
    return pending->address;
}

bool SntpClient::hasNetworkAddress()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        // An interface that is down or loopback cannot reach a server.
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            // Link-local addresses do not count. Example: a computer whose only address is
            // self-assigned 169.254.x.x is reported as having no network.
            if (!ip.isLoopback() && !ip.isLinkLocal() && !ip.isNull()) return true;
        }
    }
    return false;
}

QHostAddress SntpClient::resolveHost(const QString& host)
{
    // Plain getaddrinfo: this runs on a thread that may outlive the caller, and even the end of
    // the program, so it touches nothing of Qt's shared state.
#ifdef Q_OS_WIN
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) return QHostAddress();
#endif
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &list) != 0 || !list) return QHostAddress();
    QHostAddress found;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        QHostAddress candidate(ai->ai_addr);
        if (candidate.isNull()) continue;
        // The first IPv4 entry wins, and without one the first usable entry. Example: IPv6 a, IPv4
        // b, IPv4 c gives b.
        if (found.isNull() || (candidate.protocol() == QAbstractSocket::IPv4Protocol &&
                               found.protocol() != QAbstractSocket::IPv4Protocol))
            found = candidate;
    }
    freeaddrinfo(list);
    return found;
}

bool SntpClient::setSystemClock(const QDateTime& utc)
{
    const qint64 ms = utc.toMSecsSinceEpoch();
#ifdef Q_OS_WIN
    const QDateTime u = utc.toUTC();
    SYSTEMTIME st{};
    st.wYear = WORD(u.date().year());
    st.wMonth = WORD(u.date().month());
    st.wDay = WORD(u.date().day());
    // Qt counts Sunday as 7, and % 7 turns it into 0; Monday to Saturday keep 1 to 6.
    st.wDayOfWeek = WORD(u.date().dayOfWeek() % 7);
    st.wHour = WORD(u.time().hour());
    st.wMinute = WORD(u.time().minute());
    st.wSecond = WORD(u.time().second());
    st.wMilliseconds = WORD(u.time().msec());
    Q_UNUSED(ms);
    return SetSystemTime(&st) != 0;
#else
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    // settimeofday is tried when clock_settime refuses; false from both becomes ClockRefused.
    if (clock_settime(CLOCK_REALTIME, &ts) == 0) return true;
    timeval tv{};
    tv.tv_sec = time_t(ms / 1000);
    tv.tv_usec = suseconds_t(ms % 1000) * 1000;
    return settimeofday(&tv, nullptr) == 0;
#endif
}
