/*
 * Holds one process-wide listener, a context object and its handler, behind a mutex. callback()
 * turns a gateway report into an XroshotReport and queues the handler onto the context's thread.
 * attach(), detach() and isAttached() change or query that same listener under the same lock.
 */
#include "XroshotResultRelay.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

namespace {
struct Listener
{
    QMutex lock;
    QObject* context = nullptr;
    XroshotResultRelay::Handler handler;
};

Listener& listener()
{
    static Listener l;
    return l;
}
} // namespace

int32_t XROSHOT_CALL XroshotResultRelay::callback(int32_t, int32_t, int32_t, int32_t status, int32_t batch, int32_t,
                                                  int32_t charge, int32_t)
{
    Listener& l = listener();
    QMutexLocker locker(&l.lock);
    if (l.context) {
        // Only status, batch and charge are kept; the other five arguments are ignored. The
        // handler is copied into the queued call, so a later attach() or detach() does not change
        // a report that is already posted.
        const XroshotReport report{status, batch, charge};
        // Posted while the lock keeps the context alive; Qt drops the call if the context is
        // destroyed before it runs.
        QMetaObject::invokeMethod(
            l.context, [handler = l.handler, report] { handler(report); }, Qt::QueuedConnection);
    }
    return 1;
}

void XroshotResultRelay::attach(QObject* context, Handler handler)
{
    Listener& l = listener();
    QMutexLocker locker(&l.lock);
    l.context = context;
    l.handler = std::move(handler);
}

void XroshotResultRelay::detach(QObject* context)
{
    Listener& l = listener();
    QMutexLocker locker(&l.lock);
    // A detach from a listener that has already been replaced leaves the new listener in place.
    if (l.context != context) return;
    l.context = nullptr;
    l.handler = nullptr;
}

bool XroshotResultRelay::isAttached(QObject* context)
{
    Listener& l = listener();
    QMutexLocker locker(&l.lock);
    // The null check keeps isAttached(nullptr) false when no listener is set, even though both
    // pointers would then be null.
    return context && l.context == context;
}
