#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the application object is
// made, so the splash's first text finds it ready instead of reading it then (six to eight
// milliseconds on a desk with a few dozen fonts). Made before the application object, and waited
// for before the first window: a text drawn while it still reads would read it all a second time.
// Where the system keeps no such configuration, it does nothing.
class FontWarmup
{
public:
    FontWarmup();
    ~FontWarmup() { wait(); }
    void wait();
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

private:
    std::thread m_thread;
};
