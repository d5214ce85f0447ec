#include "TFrmDspWeb.h"

#include "Skin.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

TFrmDspWeb::TFrmDspWeb(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDspWeb"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(851, 675);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [this](const char* name, const QString& text) {
        QAction* a = ToolBar1->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    btnBack = action("btnBack", QStringLiteral("뒤로"));
    btnStop = action("btnStop", QStringLiteral("중지"));
    btnRefresh = action("btnRefresh", QStringLiteral("새로고침"));
    btnPrint = action("btnPrint", QStringLiteral("출력"));
    btnClose = action("btnClose", QStringLiteral("닫기"));
    layout->addWidget(ToolBar1);

    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    layout->addWidget(WebBrowser1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    connect(btnBack, &QAction::triggered, this, &TFrmDspWeb::btnBackClick);
    connect(btnStop, &QAction::triggered, this, &TFrmDspWeb::btnStopClick);
    connect(btnRefresh, &QAction::triggered, this, &TFrmDspWeb::btnRefreshClick);
    connect(btnPrint, &QAction::triggered, this, &TFrmDspWeb::btnPrintClick);
    connect(btnClose, &QAction::triggered, this, &TFrmDspWeb::reject);

    // The engine has no single status text; the hovered link, else what is loading, stands in.
    connect(WebBrowser1->page(), &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        m_hovered = url;
        setStatusText(url);
    });
    connect(WebBrowser1, &QWebEngineView::loadStarted, this, [this] {
        if (m_hovered.isEmpty()) setStatusText(WebBrowser1->url().toString());
    });
    connect(WebBrowser1, &QWebEngineView::loadFinished, this, [this] {
        if (m_hovered.isEmpty()) setStatusText(QString());
    });
    connect(WebBrowser1, &QWebEngineView::titleChanged, this, &QWidget::setWindowTitle);
    connect(WebBrowser1, &QWebEngineView::printFinished, this, [this] { m_printer.reset(); });

    Skin::apply(this);
}

TFrmDspWeb::~TFrmDspWeb()
{
    WebBrowser1->stop();
}

void TFrmDspWeb::load(const QWebEngineHttpRequest& request)
{
    setStatusText(request.url().toString());
    WebBrowser1->load(request);
}

QString TFrmDspWeb::statusText() const
{
    return StatusBar1->currentMessage();
}

void TFrmDspWeb::setStatusText(const QString& text)
{
    StatusBar1->showMessage(text);
}

void TFrmDspWeb::btnBackClick()
{
    // Nothing earlier is not an error worth showing.
    if (WebBrowser1->history()->canGoBack()) WebBrowser1->back();
}

void TFrmDspWeb::btnStopClick()
{
    WebBrowser1->stop();
}

void TFrmDspWeb::btnRefreshClick()
{
    WebBrowser1->reload();
}

void TFrmDspWeb::btnPrintClick()
{
    // One print at a time; the engine prints in the background into this printer.
    if (m_printer) return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    m_printer = std::move(printer);
    WebBrowser1->print(m_printer.get());
}
