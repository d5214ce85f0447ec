/*
 * Checks the web window used for account pages. It covers when the browser engine and its shared
 * GL context enter the process, the form body that goes out, where it is posted, which button
 * posts which page, and the toolbar actions. FormServer plays the HTTP host on loopback and
 * records every request. Tests point the fixture's "XroshotWebHost" setting at it, then read back
 * method, path, content type and body. main runs WebEngineSetup::beforeApplication before
 * QApplication exists. The engine test is declared first so it runs in a process that has opened
 * no web window.
 */
#include "TFrmDspWeb.h"
#include "TFrmXroshot.h"
#include "XroshotAccountPage.h"
#include "XroshotFixture.h"

#include "WebEngineSetup.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QOpenGLContext>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// A loopback HTTP server that keeps each request whole, body included, and answers with a small
// page that links to "/next".
class FormServer : public QObject
{
public:
    // One parsed request. body holds exactly Content-Length bytes following the blank line after
    // the headers.
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QByteArray contentType;
        QByteArray body;
    };

    // Each accepted socket is parented to the server so it goes when the server goes. It deletes
    // itself on disconnect and passes its bytes to read() on each readyRead.
    FormServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    QList<Request> posts() const
    {
        QList<Request> out;
        for (const Request& r : requests) {
            if (r.method == "POST") out << r;
        }
        return out;
    }

    // requests keeps every request in arrival order, GETs included. posts() filters this list down
    // to POSTs.
    QList<Request> requests;

private:
    // Bytes build up per socket until both the header end and the whole body have arrived; until
    // then read() returns and waits for the next readyRead. For example, a blank line found at
    // index 120 with Content-Length 44 needs 168 buffered bytes. Header names compare lowercased.
    // Only the first complete request is answered, so the loop body runs at most once per call.
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            Request r;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.path = first.value(1);
            qsizetype length = 0;
            for (const QByteArray& line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length") length = value.toLongLong();
                if (name == "content-type") r.contentType = value;
            }
            // end + 4 is the first body byte, just past the "\r\n\r\n".
            if (buffer.size() < end + 4 + length) return;
            r.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            requests << r;
            const QByteArray page =
                "<html><head><title>page</title></head><body><a href=\"/next\">next</a></body></html>";
            // "Connection: close" plus disconnectFromHost end the exchange, so the browser opens a
            // new connection for every later request.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(page.size()) + "\r\n\r\n" + page);
            socket->disconnectFromHost();
            return;
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace

class TestXroshotWeb : public QObject
{
    Q_OBJECT
private slots:
    // First: it needs a process that has not opened a web window yet.
    void browserEngineLoadsWithTheFirstWebWindow();
    void formBody_data();
    void formBody();
    void pageIsPostedToTheAccountHost();
    void accountButtonsPostTheirPage_data();
    void accountButtonsPostTheirPage();
    void toolbar();
};

// Each row gives partner code, id and domain and expects the exact bytes. An '&' or '=' in the id
// is percent-encoded and a space becomes '+', so the id stays one field. A Korean syllable goes
// out as its two CP949 bytes.
void TestXroshotWeb::formBody_data()
{
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("plain") << "51728460"
                           << "lumwave"
                           << "xroshot.com" << QByteArray("code=+51728460&userid=lumwave&domain=xroshot.com");
    // Typed text cannot add fields of its own.
    QTest::newRow("separators in the id")
        << "51728460"
        << "a&domain=evil b"
        << "xroshot.com" << QByteArray("code=+51728460&userid=a%26domain%3Devil+b&domain=xroshot.com");
    QTest::newRow("Korean in CP949") << "51728460"
                                     << "가"
                                     << "xroshot.com" << QByteArray("code=+51728460&userid=%B0%A1&domain=xroshot.com");
}

void TestXroshotWeb::formBody()
{
    QFETCH(QString, partner);
    QFETCH(QString, id);
    QFETCH(QString, domain);
    QFETCH(QByteArray, body);
    QCOMPARE(XroshotAccountPage::body(partner, id, domain), body);
}

namespace {
// Whether any of Qt WebEngine's libraries is mapped into this process.
bool browserEngineMapped()
{
    // Reads the Linux memory map of this process. A missing file stops the run with qFatal, since
    // the answer could not be trusted.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) qFatal("no /proc/self/maps");
    return maps.readAll().contains("libQt6WebEngine");
}
} // namespace

void TestXroshotWeb::browserEngineLoadsWithTheFirstWebWindow()
{
    // The messaging window is up and painted, and the engine is not there yet.
    XroshotFixture fx;
    auto w = fx.openWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(!browserEngineMapped());
    // Nor the GL context the views share: made at the start, it loaded the whole GL driver.
    QVERIFY(!QOpenGLContext::globalShareContext());
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));

    // Constructing TFrmDspWeb is what creates the global share context and sets
    // AA_ShareOpenGLContexts. The engine library shows up in the map once the window is shown.
    TFrmDspWeb web(w.get());
    QVERIFY(QOpenGLContext::globalShareContext());
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    QVERIFY(web.hasBrowser());
    web.show();
    QVERIFY(QTest::qWaitForWindowExposed(&web));
    QVERIFY(browserEngineMapped());
}

void TestXroshotWeb::pageIsPostedToTheAccountHost()
{
    XroshotFixture fx;
    FormServer server;
    QVERIFY(server.listen());
    // Host, partner code and domain are redirected through the fixture settings. The URL and the
    // body below are both built from them.
    fx.setSystem("XroshotWebHost", server.host());
    fx.setSystem("XroshotPartnerCode", "12345678");
    fx.setSystem("XroshotDomain", "example.kr");

    const WebRequest request = XroshotAccountPage::request(XroshotAccountPage::chargePath(), "demo");
    QCOMPARE(request.url.toString(), QStringLiteral("http://%1/vazozor/htm/charge/").arg(server.host()));
    QVERIFY(request.post);

    TFrmDspWeb web;
    // A new window opens at 851 by 675.
    QCOMPARE(web.size(), QSize(851, 675));
    QSignalSpy loaded(&web, &TFrmDspWeb::loadFinished);
    web.show();
    web.load(request);
    // Loading can be slow on first start, hence the 20 s ceiling. The first signal argument is the
    // success flag checked next.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
    QVERIFY(loaded.first().first().toBool());
    QCOMPARE(server.posts().size(), 1);
    const FormServer::Request got = server.posts().first();
    QCOMPARE(got.path, QByteArray("/vazozor/htm/charge/"));
    QCOMPARE(got.contentType, QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(got.body, QByteArray("code=+12345678&userid=demo&domain=example.kr"));
    // The title comes from the <title> of the page FormServer sends back.
    QCOMPARE(web.windowTitle(), QStringLiteral("page"));
}

// Each account button has its own path under /vazozor/htm/.
void TestXroshotWeb::accountButtonsPostTheirPage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("정보 변경") << "btnInfo" << QByteArray("/vazozor/htm/member/");
    QTest::newRow("요금 조회") << "btnCharge" << QByteArray("/vazozor/htm/charge/");
    QTest::newRow("결과 확인") << "btnResult" << QByteArray("/vazozor/htm/result/");
}

// The button opens a modal page window, so click() returns only when that window closes. The 20 ms
// watcher runs inside that modal loop and triggers btnClose once a POST has arrived. The 20 s
// single shot closes any modal left open, so a hang ends as a failed check. The expected body
// carries partner code and domain this test never sets, and no dialog message may appear.
void TestXroshotWeb::accountButtonsPostTheirPage()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, path);

    XroshotFixture fx;
    FormServer server;
    QVERIFY(server.listen());
    fx.setSystem("XroshotWebHost", server.host());
    auto w = fx.openWindow();
    w->findChild<QLineEdit*>("edtUserId")->setText("demo");

    // The page window is modal: close it once its page has been asked for.
    bool seenWindow = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* web = qobject_cast<TFrmDspWeb*>(QApplication::activeModalWidget());
        if (!web) return;
        seenWindow = true;
        if (!server.posts().isEmpty()) web->findChild<QAction*>("btnClose")->trigger();
    });
    watcher.start(20);
    QTimer::singleShot(20000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    w->findChild<QPushButton*>(button)->click();
    watcher.stop();

    QVERIFY(seenWindow);
    QCOMPARE(server.posts().size(), 1);
    QCOMPARE(server.posts().first().path, path);
    QCOMPARE(server.posts().first().body, QByteArray("code=+51728460&userid=demo&domain=xroshot.com"));
    QCOMPARE(fx.dialogs.messages(), QStringList());
}

// Load /first, then /next, and Back must return to /first. Refresh must reach the server again,
// seen as requests growing. Stop and Close follow, and Close must hide the window.
void TestXroshotWeb::toolbar()
{
    FormServer server;
    QVERIFY(server.listen());
    TFrmDspWeb web;
    QSignalSpy loaded(&web, &TFrmDspWeb::loadFinished);
    web.show();
    // Back with no earlier page does nothing.
    web.findChild<QAction*>("btnBack")->trigger();

    web.load({QUrl(QStringLiteral("http://%1/first").arg(server.host()))});
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
    web.load({QUrl(QStringLiteral("http://%1/next").arg(server.host()))});
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 20000);
    web.findChild<QAction*>("btnBack")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(web.url().path(), QStringLiteral("/first"), 20000);

    const qsizetype before = server.requests.size();
    web.findChild<QAction*>("btnRefresh")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(server.requests.size() > before, 20000);
    web.findChild<QAction*>("btnStop")->trigger();
    web.findChild<QAction*>("btnClose")->trigger();
    QVERIFY(!web.isVisible());
}

// main is written out, not QTEST_MAIN, so WebEngineSetup runs before QApplication is built.
// QTEST_SET_MAIN_SOURCE_PATH keeps QTest's source path as QTEST_MAIN would.
int main(int argc, char** argv)
{
    // Exactly as the program starts: the test sets no browser flag of its own.
    WebEngineSetup::beforeApplication();
    QApplication app(argc, argv);
    TestXroshotWeb test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestXroshotWeb.moc"
