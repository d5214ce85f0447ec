#pragma once

#include <QString>

class ClockSync;
class NetworkFactory;

// The program's way to the network module (entrylogix_network beside the program).
class NetworkModule
{
public:
    static QString name() { return QStringLiteral("entrylogix_network"); }
    // Loads the module on first use, from any thread; null with the reason when it is not there.
    static NetworkFactory* factory(QString* error = nullptr);

    // Sets the clock from the time server of the settings ("SntpServer"), once, at the start.
    // Without a server nothing is loaded; without the module nothing happens. Any thread.
    static void synchronizeClock();
    // The same through sync (a test's); false when nothing was asked of it.
    static bool synchronizeClock(ClockSync* sync);
};
