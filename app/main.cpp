#include "KoreanUi.h"
#include "Startup.h"
#include "WebEngineSetup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The account pages of the message windows are web views.
    WebEngineSetup::beforeApplication();
    QApplication app(argc, argv);
    KoreanUi::install(&app);
    return Startup().run();
}
