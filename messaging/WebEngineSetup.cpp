#include "WebEngineSetup.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#if QT_CONFIG(opengl)
// Qt's own setter of the context that views share, as its web engine and its application object
// use it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
#endif

void WebEngineSetup::beforeApplication()
{
#ifdef Q_OS_UNIX
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

void WebEngineSetup::beforeFirstView()
{
#if QT_CONFIG(opengl)
    if (QOpenGLContext::globalShareContext()) return;
    // What the application object would have made with the attribute set before it: a context in
    // the default format, kept to the end of the program.
    auto* shared = new QOpenGLContext;
    shared->setFormat(QSurfaceFormat::defaultFormat());
    shared->create();
    qt_gl_set_global_share_context(shared);
    // The views share it when the attribute is set. Qt warns that it belongs before the
    // application object: there it would have made the context above, nothing else.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
#endif
}

bool WebEngineSetup::sandboxOff()
{
    return qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == QLatin1String("1") ||
           qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}
