// The network module: the one piece of the program that links Qt Network, loaded with the first
// download or the clock's synchronisation.
#include "HttpDownloader.h"
#include "NetworkFactory.h"
#include "SntpClient.h"

namespace {
class SntpClockSync : public ClockSync
{
public:
    bool synchronize(const QString& server, quint16 port) override
    {
        // A client of its own per call: nothing is shared between threads.
        SntpClient client;
        client.setServer(server);
        client.setPort(port);
        return client.synchronize() == SntpClient::Result::ClockSet;
    }
};

// The module's root object. It holds no state a thread could race on, so whichever thread loaded
// the module, its calls work from any other.
class QtNetworkFactory : public QObject, public NetworkFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NetworkFactory_iid)
    Q_INTERFACES(NetworkFactory)

public:
    HttpDownload* createDownload(HttpDownloadListener* listener) override { return new HttpDownloader(listener); }
    ClockSync* clockSync() override { return &m_clock; }

private:
    SntpClockSync m_clock;
};
} // namespace

#include "NetworkModuleRoot.moc"
