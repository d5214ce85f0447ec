#pragma once

#include "WebView.h"

#include <QDialog>

#include <memory>

class QAction;
class QPrinter;
class QStatusBar;
class QToolBar;

// A small browser window for the messaging service's account pages: back, stop, reload, print
// and close over the page, and the page's status text below. The opener tells it what to load
// before showing it. The browser control comes from the web view module, loaded on first use.
class TFrmDspWeb : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDspWeb(QWidget* parent = nullptr);
    ~TFrmDspWeb() override;

    // False when the web view module could not be loaded; the window then says why instead.
    bool hasBrowser() const { return m_view != nullptr; }
    void load(const WebRequest& request);
    QUrl url() const;
    QString statusText() const;

    void btnBackClick();
    void btnStopClick();
    void btnRefreshClick();
    void btnPrintClick();

signals:
    void loadFinished(bool ok);

private:
    void setStatusText(const QString& text);

    QToolBar* ToolBar1;
    QAction* btnBack;
    QAction* btnStop;
    QAction* btnRefresh;
    QAction* btnPrint;
    QAction* btnClose;
    WebView* m_view = nullptr; // owned by its widget, WebBrowser1, a child of this window
    QWidget* WebBrowser1;
    QStatusBar* StatusBar1;
    std::unique_ptr<QPrinter> m_printer;
    QString m_hovered;
};
