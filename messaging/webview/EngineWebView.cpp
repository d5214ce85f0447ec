// The web view module: the one piece of the program that links Qt WebEngine, loaded when the
// first web window opens.
#include "WebView.h"

#include <QObject>
#include <QPrinter>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {
// Serves the WebView interface from a QWebEngineView: the view's signals are relayed to the
// callbacks in m_handlers, and each interface call goes straight to the matching view or history
// call.
class EngineWebView : public QWebEngineView, public WebView
{
public:
    // Each connection uses this view as its context, so it goes away with the view. Each lambda
    // reads m_handlers when the signal fires, so setHandlers() called after construction still
    // covers later events. A callback left empty just drops its event.
    explicit EngineWebView(QWidget* parent) : QWebEngineView(parent)
    {
        // linkHovered is a signal of the page, not of the view, so the sender is the page that
        // page() returns here at construction.
        connect(page(), &QWebEnginePage::linkHovered, this, [this](const QString& url) {
            if (m_handlers.linkHovered) m_handlers.linkHovered(url);
        });
        connect(this, &QWebEngineView::loadStarted, this, [this] {
            if (m_handlers.loadStarted) m_handlers.loadStarted();
        });
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (m_handlers.loadFinished) m_handlers.loadFinished(ok);
        });
        connect(this, &QWebEngineView::titleChanged, this, [this](const QString& title) {
            if (m_handlers.titleChanged) m_handlers.titleChanged(title);
        });
        connect(this, &QWebEngineView::printFinished, this, [this] {
            if (m_handlers.printFinished) m_handlers.printFinished();
        });
    }

    QWidget* widget() override { return this; }
    // Replaces all the callbacks at once; any callback missing from handlers stops being called.
    void setHandlers(const Handlers& handlers) override { m_handlers = handlers; }

    void load(const WebRequest& request) override
    {
        // The method follows request.post. With post set, the request is a POST and carries
        // request.body. Otherwise it is a GET and the body is not used.
        QWebEngineHttpRequest r(request.url, request.post ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
        for (const auto& [name, value] : request.headers)
            r.setHeader(name, value);
        if (request.post) r.setPostData(request.body);
        QWebEngineView::load(r);
    }

    QUrl url() const override { return QWebEngineView::url(); }
    bool canGoBack() const override { return history()->canGoBack(); }
    void back() override { QWebEngineView::back(); }
    void stop() override { QWebEngineView::stop(); }
    void reload() override { QWebEngineView::reload(); }
    void print(QPrinter* printer) override { QWebEngineView::print(printer); }

private:
    Handlers m_handlers;
};

// Plugin entry point. The IID in its metadata is WebViewFactory_iid, and create() makes one web
// view per call.
class EngineWebViewFactory : public QObject, public WebViewFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebViewFactory_iid)
    Q_INTERFACES(WebViewFactory)

public:
    // The view is parented to parent, so Qt deletes it along with parent. With a null parent, the
    // caller holds the only pointer to it.
    WebView* create(QWidget* parent) override { return new EngineWebView(parent); }
};
} // namespace

#include "EngineWebView.moc"
