#include "WebViewModule.h"

#include "WebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

QString WebViewModule::fileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("entrylogix_webview.dll");
#else
    return QStringLiteral("entrylogix_webview.so");
#endif
}

QString WebViewModule::path()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName());
}

WebViewFactory* WebViewModule::factory(QString* error)
{
    // Never unloaded: the views it made live in its code until the program ends.
    static QPluginLoader* loader = nullptr;
    if (!loader) loader = new QPluginLoader(path());
    auto* made = qobject_cast<WebViewFactory*>(loader->instance());
    if (!made && error) *error = loader->errorString();
    return made;
}
