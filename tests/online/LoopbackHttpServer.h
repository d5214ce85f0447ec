#pragma once

#include <QByteArrayList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

// What the server answers to every request.
struct HttpScript
{
    QByteArray head;        // status line and header lines, each ending in "\r\n"; empty: never answer
    QByteArrayList chunks;  // body pieces, sent one after the other
    int delayMs = 0;        // pause before each piece
    bool hangAtEnd = false; // keep the connection open after the last piece instead of closing it

    // An answer in one piece; announced < 0 sends no length and closes the connection at the end.
    static HttpScript answer(const QByteArray& statusLine, const QByteArray& content, qint64 announced);
    static HttpScript answer(const QByteArray& statusLine, const QByteArray& content)
    {
        return answer(statusLine, content, content.size());
    }
    // A recognisable body of the given size.
    static QByteArray body(int size);
};

// A tiny HTTP server on 127.0.0.1 for the download tests; runs in the test's event loop.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QObject* parent = nullptr);

    bool listen();
    QUrl url(const QString& path) const;
    void setScript(const HttpScript& script) { m_script = script; }
    // The request heads received so far, one per connection.
    const QByteArrayList& requests() const { return m_requests; }

private:
    void onNewConnection();

    QTcpServer m_server;
    HttpScript m_script;
    QByteArrayList m_requests;
};
