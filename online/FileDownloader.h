#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class HttpDownload;
class NetworkFactory;

// Fetches one file over HTTP into memory, then saves it. Always from the network (no cache read
// or written), redirects not followed: a "302 Found" answer is a failure whose error text holds
// that status line. The transfer runs in the event loop, so the window keeps painting and
// abort() works at any moment, also against a server that never finishes.
// The transfer itself is the network module's, loaded with the first start(); without the
// module every start() fails at once, saying so, as a transfer without a network would.
class FileDownloader : public QObject
{
    Q_OBJECT
public:
    explicit FileDownloader(QObject* parent = nullptr);
    ~FileDownloader() override;

    // Bytes kept in memory at most; a larger body ends the transfer as a failure.
    void setMaximumSize(qint64 bytes);

    // Starts a GET; a transfer still running is aborted first. The result arrives with finished().
    void start(const QUrl& url);
    // Ends the running transfer as a failure; finished(false) is emitted before this returns.
    void abort();

    bool isRunning() const;
    bool succeeded() const;
    QString errorString() const;
    int statusCode() const;
    const QByteArray& data() const;

    // Writes the received bytes to fileName through a temporary file renamed over it, so the old
    // file stays whole unless the new one is complete. Refused unless the last transfer succeeded.
    bool saveTo(const QString& fileName, QString* error = nullptr) const;

    // The text of a start() without the network module; reason is the loader's.
    static QString missingModuleText(const QString& reason);

signals:
    void status(const QString& text);
    // Headers are in; expected is the announced length, 0 or less when none was given.
    void workBegin(qint64 expected);
    void workProgress(qint64 received);
    void workEnd();
    void finished(bool ok);

private:
    class Listener;
    bool load();

    std::unique_ptr<Listener> m_listener;
    std::unique_ptr<HttpDownload> m_download;
    qint64 m_maximumSize = qint64(512) << 20;
    QString m_missing; // why there is no transfer, once a start() found no module
};
