#include "ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPluginLoader>
#include <QThread>

QString ProgramModule::fileName(const QString& name)
{
#ifdef Q_OS_WIN
    return name + QStringLiteral(".dll");
#else
    return name + QStringLiteral(".so");
#endif
}

QString ProgramModule::path(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName(name));
}

QObject* ProgramModule::instance(const QString& name, QString* error)
{
    // Any thread may ask (the clock is synchronised off the GUI thread): one at a time.
    static QMutex lock;
    QMutexLocker locked(&lock);
    // Never unloaded, never freed: the module's code must outlive everything it made.
    static QHash<QString, QPluginLoader*> loaders;
    QPluginLoader*& loader = loaders[name];
    if (!loader) loader = new QPluginLoader(path(name));
    QObject* root = loader->instance();
    if (!root && error) *error = fileName(name) + QStringLiteral(": ") + loader->errorString();
    // A root made on a passing thread would belong to a thread that ends; the module's objects
    // belong with the program's own.
    const QCoreApplication* app = QCoreApplication::instance();
    if (root && app && root->thread() == QThread::currentThread() && root->thread() != app->thread())
        root->moveToThread(app->thread());
    return root;
}
