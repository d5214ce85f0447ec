/*
 * Serves one scripted HTTP answer per connection on 127.0.0.1. Each new connection copies the
 * current script and collects bytes until the blank line that ends a request head. It then records
 * that head, writes the script's head and hands the body pieces to sendFrom. sendFrom chains
 * single-shot timers, each writing one piece and scheduling the next, and disconnects after the
 * last piece unless hangAtEnd is set. Sockets are children of the server and delete themselves
 * once disconnected.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// Sends the pieces one by one from timers, so the client sees them arrive over time.
void sendFrom(QTcpSocket* socket, const HttpScript& script, int i)
{
    if (i == script.chunks.size()) {
        if (!script.hangAtEnd) socket->disconnectFromHost();
        return;
    }
    // The timer's context is the socket, so a piece still pending when the socket is deleted is
    // never sent. The script is captured by value so the timer does not depend on the caller's
    // copy.
    QTimer::singleShot(script.delayMs, socket, [socket, script, i] {
        socket->write(script.chunks.at(i));
        sendFrom(socket, script, i + 1);
    });
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

bool LoopbackHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost);
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto received = std::make_shared<QByteArray>();
        // Each connection keeps the script as it was when it connected, so a later setScript
        // changes only new connections.
        const HttpScript script = m_script;
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received, script] {
            // Once a full head has arrived the answer is already under way, so any further bytes
            // on this connection are ignored.
            if (received->contains("\r\n\r\n")) return; // already answering
            *received += socket->readAll();
            const qsizetype end = received->indexOf("\r\n\r\n");
            if (end < 0) return;
            m_requests.append(received->left(end));
            if (script.head.isEmpty()) return;
            // The extra "\r\n" supplies the blank line that ends the head. An empty head means the
            // request is recorded but never answered.
            socket->write(script.head + "\r\n");
            sendFrom(socket, script, 0);
        });
    }
}

HttpScript HttpScript::answer(const QByteArray& statusLine, const QByteArray& content, qint64 announced)
{
    HttpScript s;
    s.head = statusLine + "\r\nContent-Type: application/octet-stream\r\n";
    // A non-negative announced length is sent as Content-Length even when it differs from the
    // content. A negative one becomes Connection: close, so the body ends when the socket closes.
    s.head += announced >= 0 ? "Content-Length: " + QByteArray::number(announced) + "\r\n"
                             : QByteArray("Connection: close\r\n");
    if (!content.isEmpty()) s.chunks = {content};
    return s;
}

QByteArray HttpScript::body(int size)
{
    QByteArray out;
    // Counts "0,1,2,..." until the size is reached, then cuts; body(5) is "0,1,2". A size of 0
    // gives an empty array.
    for (int i = 0; out.size() < size; ++i)
        out += QByteArray::number(i) + ',';
    out.truncate(size);
    return out;
}
