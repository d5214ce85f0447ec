#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QPrinter;
class QWidget;

// A page to load: a GET of the address, or a POST of the body with its headers.
struct WebRequest
{
    QUrl url;
    bool post = false;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// The browser control of the web view module. The program links no browser engine: the module,
// which does, is loaded when the first web window opens, so a desk that never shows a web page
// never maps the engine's libraries. Only plain types cross between the two.
class WebView
{
public:
    struct Handlers
    {
        std::function<void()> loadStarted;
        std::function<void(bool)> loadFinished;
        std::function<void(const QString&)> titleChanged;
        std::function<void(const QString&)> linkHovered;
        std::function<void()> printFinished;
    };

    virtual ~WebView() = default;
    // The control itself; its parent owns it (and so this view).
    virtual QWidget* widget() = 0;
    virtual void setHandlers(const Handlers& handlers) = 0;
    virtual void load(const WebRequest& request) = 0;
    virtual QUrl url() const = 0;
    virtual bool canGoBack() const = 0;
    virtual void back() = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    // Prints in the background into printer; printFinished follows.
    virtual void print(QPrinter* printer) = 0;
};

class WebViewFactory
{
public:
    virtual ~WebViewFactory() = default;
    virtual WebView* create(QWidget* parent) = 0;
};

#define WebViewFactory_iid "kr.co.entrylogix.WebViewFactory/1.0"
Q_DECLARE_INTERFACE(WebViewFactory, WebViewFactory_iid)
