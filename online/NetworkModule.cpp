#include "NetworkModule.h"

#include "NetworkFactory.h"
#include "ProgramModule.h"
#include "SystemSettings.h"

NetworkFactory* NetworkModule::factory(QString* error)
{
    return ProgramModule::factory<NetworkFactory>(name(), error);
}

void NetworkModule::synchronizeClock()
{
    // The server is read first: a desk without one never loads the module for it.
    if (SystemSettings::sntpServer().isEmpty()) return;
    if (NetworkFactory* network = factory()) synchronizeClock(network->clockSync());
}

bool NetworkModule::synchronizeClock(ClockSync* sync)
{
    const QString server = SystemSettings::sntpServer();
    if (server.isEmpty() || !sync) return false;
    sync->synchronize(server, ClockSync::DefaultPort);
    return true;
}
