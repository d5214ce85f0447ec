#pragma once

// What the web views need before the application object exists: one shared GL context, and the
// browser's sandbox turned off where it cannot start at all. Chromium refuses to run its sandbox
// as root and ends the whole process instead, so a desk run as root (kiosk set-ups, CI) would lose
// the program on the first web page.
class WebEngineSetup
{
public:
    static void beforeApplication();
    // True when the sandbox was turned off for this process.
    static bool sandboxOff();
};
