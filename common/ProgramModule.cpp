#include "ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPluginLoader>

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
    // Never unloaded, never freed: the module's code must outlive everything it made.
    static QHash<QString, QPluginLoader*> loaders;
    QPluginLoader*& loader = loaders[name];
    if (!loader) loader = new QPluginLoader(path(name));
    QObject* root = loader->instance();
    if (!root && error) *error = fileName(name) + QStringLiteral(": ") + loader->errorString();
    return root;
}
