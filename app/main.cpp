#include "FontWarmup.h"
#include "KoreanUi.h"
#include "Startup.h"
#include "WebEngineSetup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The account pages of the message windows are web views.
    WebEngineSetup::beforeApplication();
    // Ready by the time the splash draws its first text.
    FontWarmup fonts;
    QApplication app(argc, argv);
    fonts.wait();
    KoreanUi::install(&app);
    return Startup().run();
}
