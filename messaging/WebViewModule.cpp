/*
 * Names, finds and loads the web view module through ProgramModule, always under the one base name
 * kName.
 */
#include "WebViewModule.h"

#include "ProgramModule.h"
#include "WebView.h"

namespace {
const QString kName = QStringLiteral("entrylogix_webview");
}

QString WebViewModule::fileName()
{
    return ProgramModule::fileName(kName);
}

QString WebViewModule::path()
{
    return ProgramModule::path(kName);
}

WebViewFactory* WebViewModule::factory(QString* error)
{
    return ProgramModule::factory<WebViewFactory>(kName, error);
}
