#pragma once

// What the web views need. Before the application object exists: the browser's sandbox turned
// off where it cannot start at all (Chromium refuses to run its sandbox as root and ends the whole
// process instead, so a desk run as root, kiosk set-ups and CI, would lose the program on the
// first web page). Before the first view: one GL context that the views share. It is made then,
// not with the application object: making it loads the system's whole GL driver, which on a desk
// that draws in software (Mesa's llvmpipe) took 180 ms of every start.
class WebEngineSetup
{
public:
    static void beforeApplication();
    static void beforeFirstView();
    // True when the sandbox was turned off for this process.
    static bool sandboxOff();
};
