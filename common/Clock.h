#pragma once

#include <QDateTime>

// The one source of "now" for the program's logic; tests install a clock they can set.
class Clock
{
public:
    virtual ~Clock() = default;

    static QDateTime now();
    static QDate today() { return now().date(); }
    static QTime time() { return now().time(); }

    // Installs a replacement (not owned); nullptr goes back to the system clock.
    static void setInstance(Clock* clock);

protected:
    virtual QDateTime currentDateTime() const;
};
