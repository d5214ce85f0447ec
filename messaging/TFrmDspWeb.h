#pragma once

#include <QDialog>

#include <memory>

class QAction;
class QPrinter;
class QStatusBar;
class QToolBar;
class QWebEngineHttpRequest;
class QWebEngineView;

// A small browser window for the messaging service's account pages: back, stop, reload, print
// and close over the page, and the page's status text below. The opener tells it what to load
// before showing it.
class TFrmDspWeb : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDspWeb(QWidget* parent = nullptr);
    ~TFrmDspWeb() override;

    QWebEngineView* browser() const { return WebBrowser1; }
    void load(const QWebEngineHttpRequest& request);
    QString statusText() const;

    void btnBackClick();
    void btnStopClick();
    void btnRefreshClick();
    void btnPrintClick();

private:
    void setStatusText(const QString& text);

    QToolBar* ToolBar1;
    QAction* btnBack;
    QAction* btnStop;
    QAction* btnRefresh;
    QAction* btnPrint;
    QAction* btnClose;
    QWebEngineView* WebBrowser1;
    QStatusBar* StatusBar1;
    std::unique_ptr<QPrinter> m_printer;
    QString m_hovered;
};
