#pragma once

#include "XroshotLibrary.h"

#include <QObject>

#include <cstdint>
#include <functional>

// One batch's outcome as the gateway reports it.
struct XroshotReport
{
    int status = 0; // service status, 0 for success
    int batch = 0;  // the batch number given at submission
    int charge = 0;
};

// Carries the gateway's result reports to the window that listens. The library calls
// callback() on any thread, during a call, during a pause or long after; the report is handed
// over as a queued call on the listener's own thread. The listener is held under a lock that
// detach() also takes, so a report never reaches a listener that has gone.
class XroshotResultRelay
{
public:
    using Handler = std::function<void(const XroshotReport&)>;

    // The function registered with the gateway at binding. Always returns 1.
    static int32_t XROSHOT_CALL callback(int32_t, int32_t, int32_t, int32_t status, int32_t batch, int32_t,
                                         int32_t charge, int32_t);

    // From now on reports run handler on context's thread (one listener at a time; a new one
    // replaces the old).
    static void attach(QObject* context, Handler handler);
    // Stops reports to context; reports that come later are dropped. Call before context goes.
    static void detach(QObject* context);
    static bool isAttached(QObject* context);
};
