#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Fetches one file over HTTP into memory, then saves it. Always from the network (no cache read
// or written), redirects not followed: a "302 Found" answer is a failure whose error text holds
// that status line. The transfer runs in the event loop, so the window keeps painting and
// abort() works at any moment, also against a server that never finishes.
class FileDownloader : public QObject
{
    Q_OBJECT
public:
    explicit FileDownloader(QObject* parent = nullptr);
    ~FileDownloader() override;

    // Bytes kept in memory at most; a larger body ends the transfer as a failure.
    void setMaximumSize(qint64 bytes) { m_maximumSize = bytes; }

    // Starts a GET; a transfer still running is aborted first. The result arrives with finished().
    void start(const QUrl& url);
    // Ends the running transfer as a failure; finished(false) is emitted before this returns.
    void abort();

    bool isRunning() const { return m_reply != nullptr; }
    bool succeeded() const { return m_succeeded; }
    QString errorString() const { return m_error; }
    int statusCode() const { return m_status; }
    const QByteArray& data() const { return m_data; }

    // Writes the received bytes to fileName through a temporary file renamed over it, so the old
    // file stays whole unless the new one is complete. Refused unless the last transfer succeeded.
    bool saveTo(const QString& fileName, QString* error = nullptr) const;

signals:
    void status(const QString& text);
    // Headers are in; expected is the announced length, 0 or less when none was given.
    void workBegin(qint64 expected);
    void workProgress(qint64 received);
    void workEnd();
    void finished(bool ok);

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void fail(const QString& error);
    void finish(bool ok, const QString& error);

    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_data;
    QString m_error;
    qint64 m_maximumSize = qint64(512) << 20;
    int m_status = 0;
    bool m_begun = false;
    bool m_succeeded = false;
};
