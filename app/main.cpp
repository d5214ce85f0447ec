#include "Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The account pages of the message windows are web views.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return Startup().run();
}
