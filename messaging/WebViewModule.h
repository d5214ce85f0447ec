#pragma once

#include <QString>

class WebViewFactory;

// Finds and loads the web view module from the program's own folder, once. The module's file
// name is the one thing that differs between systems.
class WebViewModule
{
public:
    static QString fileName();
    static QString path();
    // The module's factory, loading the module on first use; null with the reason when it cannot
    // be loaded (a broken installation).
    static WebViewFactory* factory(QString* error);
};
