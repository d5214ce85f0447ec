#include "FontWarmup.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <dlfcn.h>
#endif

FontWarmup::FontWarmup()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Fontconfig comes with Qt's GUI library, already mapped: no link of our own, and nothing to do
    // where Qt does without it. Its initialisation may run on any thread, and once.
    using Init = int (*)();
    if (auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"))) m_thread = std::thread(init);
#endif
}

void FontWarmup::wait()
{
    if (m_thread.joinable()) m_thread.join();
}
