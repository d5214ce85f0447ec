#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtPlugin>

// What the network module does for the program. The program links no Qt Network: the module,
// which does, is loaded when the first file is downloaded or the clock is synchronised, so the
// way to the login window maps none of it (nor Kerberos, libproxy and the others it brings).
// Only plain interfaces cross: a QObject class whose signals were emitted in the module would
// have a second copy of its meta-object there, and the program's connects would not find them.

// Told what one download does, on the thread that started it.
class HttpDownloadListener
{
public:
    virtual ~HttpDownloadListener() = default;
    virtual void status(const QString& text) = 0;
    virtual void workBegin(qint64 expected) = 0;
    virtual void workProgress(qint64 received) = 0;
    virtual void workEnd() = 0;
    virtual void finished(bool ok) = 0;
};

// One HTTP GET into memory at a time (see FileDownloader, which wraps it). It runs in the event
// loop of the thread that made it; the listener may abort() or start() again from its calls.
class HttpDownload
{
public:
    virtual ~HttpDownload() = default;
    virtual void setMaximumSize(qint64 bytes) = 0;
    virtual void start(const QUrl& url) = 0;
    virtual void abort() = 0;
    virtual bool isRunning() const = 0;
    virtual bool succeeded() const = 0;
    virtual QString errorString() const = 0;
    virtual int statusCode() const = 0;
    virtual const QByteArray& data() const = 0;
};

// Sets the computer's clock from an SNTP server. It blocks for at most about a second and needs
// no event loop, so any thread may call it; every failure only leaves the clock as it is.
class ClockSync
{
public:
    static constexpr quint16 DefaultPort = 123;
    virtual ~ClockSync() = default;
    // Whether the clock was set from the server's answer.
    virtual bool synchronize(const QString& server, quint16 port) = 0;
};

class NetworkFactory
{
public:
    virtual ~NetworkFactory() = default;
    // The caller owns it; it is used and freed on the thread that made it.
    virtual HttpDownload* createDownload(HttpDownloadListener* listener) = 0;
    // Lives as long as the module; safe to use from any thread.
    virtual ClockSync* clockSync() = 0;
};

#define NetworkFactory_iid "kr.co.entrylogix.NetworkFactory/1.0"
Q_DECLARE_INTERFACE(NetworkFactory, NetworkFactory_iid)
