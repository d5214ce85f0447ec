#pragma once

#include <QObject>
#include <QString>

// The program's own modules: libraries beside the program that link a heavy part of Qt (the browser,
// the charts, the sound) and are loaded when first needed, so a start maps none of it. Each is
// loaded once and stays loaded: what it made lives in its code until the program ends.
class ProgramModule
{
public:
    // The file of the module `name` (entrylogix_charts.so, entrylogix_charts.dll on Windows).
    static QString fileName(const QString& name);
    // Where the program looks for it: its own folder.
    static QString path(const QString& name);
    // The module's root object, loading the module on first use; null with the reason when it
    // cannot be loaded (a broken installation). Any thread may call it; the root always belongs
    // to the application's thread.
    static QObject* instance(const QString& name, QString* error);

    // The module's factory of type Factory (a declared interface).
    template <class Factory> static Factory* factory(const QString& name, QString* error)
    {
        QObject* root = instance(name, error);
        auto* made = qobject_cast<Factory*>(root);
        if (root && !made && error) *error = QStringLiteral("%1: wrong module").arg(fileName(name));
        return made;
    }
};
