/*
 * Builds a dialog of toolbar, browser widget and status bar, with the view made by a factory from
 * a module loaded through ProgramModule. When the module cannot be had, a label with the reason
 * takes the browser's place and m_view stays null, so every action checks m_view first. The view's
 * handlers feed the status bar and window title and pass loadFinished on. The destructor clears
 * them before stopping the view.
 */
#include "TFrmDspWeb.h"

#include "ProgramModule.h"
#include "Skin.h"
#include "WebEngineSetup.h"

#include <QAction>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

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
    // Adds a text-only toolbar action and gives it the object name of its field.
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

    QString reason;
    WebEngineSetup::beforeFirstView();
    if (WebViewFactory* factory = ProgramModule::factory<WebViewFactory>(QStringLiteral("entrylogix_webview"), &reason)) {
        m_view = factory->create(this);
        WebBrowser1 = m_view->widget();
    } else {
        auto* missing =
            new QLabel(QStringLiteral("웹 화면을 열 수 없습니다. 프로그램을 다시 설치하세요.\n(%1)").arg(reason), this);
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        WebBrowser1 = missing;
    }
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
    // Close rejects the dialog, the same way the window's close button does.
    connect(btnClose, &QAction::triggered, this, &TFrmDspWeb::reject);

    // The engine has no single status text; the hovered link, else what is loading, stands in.
    if (m_view) {
        WebView::Handlers handlers;
        // A hovered link is remembered. While it is non-empty, the start and end of a load leave
        // the status text alone.
        handlers.linkHovered = [this](const QString& url) {
            m_hovered = url;
            setStatusText(url);
        };
        handlers.loadStarted = [this] {
            // With no hovered link, the status shows the address being loaded and is cleared when
            // loading ends.
            if (m_hovered.isEmpty()) setStatusText(m_view->url().toString());
        };
        handlers.loadFinished = [this](bool ok) {
            if (m_hovered.isEmpty()) setStatusText(QString());
            emit loadFinished(ok);
        };
        handlers.titleChanged = [this](const QString& title) { setWindowTitle(title); };
        // Releasing the printer when printing ends lets btnPrintClick start another print.
        handlers.printFinished = [this] { m_printer.reset(); };
        m_view->setHandlers(handlers);
    }

    Skin::apply(this);
}

TFrmDspWeb::~TFrmDspWeb()
{
    // The view outlives this window's own part by a moment; nothing it reports then reaches here.
    if (m_view) {
        m_view->setHandlers({});
        m_view->stop();
    }
}

void TFrmDspWeb::load(const WebRequest& request)
{
    // The status shows the requested address even when there is no view to load it.
    setStatusText(request.url.toString());
    if (m_view) m_view->load(request);
}

QUrl TFrmDspWeb::url() const
{
    return m_view ? m_view->url() : QUrl();
}

QString TFrmDspWeb::statusText() const
{
    // Returns whatever the status bar shows: a hovered link, a loading address or nothing.
    return StatusBar1->currentMessage();
}

void TFrmDspWeb::setStatusText(const QString& text)
{
    StatusBar1->showMessage(text);
}

void TFrmDspWeb::btnBackClick()
{
    // Nothing earlier is not an error worth showing.
    if (m_view && m_view->canGoBack()) m_view->back();
}

void TFrmDspWeb::btnStopClick()
{
    if (m_view) m_view->stop();
}

void TFrmDspWeb::btnRefreshClick()
{
    if (m_view) m_view->reload();
}

void TFrmDspWeb::btnPrintClick()
{
    // One print at a time; the engine prints in the background into this printer.
    if (m_printer || !m_view) return;
    // The printer stays local until the dialog is accepted. Cancelling discards it and leaves
    // m_printer empty, so a later click can try again.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    m_printer = std::move(printer);
    // m_printer has to stay alive until printFinished resets it, because the view prints into it
    // after this returns.
    m_view->print(m_printer.get());
}
