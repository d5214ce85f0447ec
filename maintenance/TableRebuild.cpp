#include "TableRebuild.h"

#include "StoreEngine.h"
#include "TDm.h"

#include <QEventLoop>
#include <QThread>

#include <memory>

QString TableRebuild::damagedMessage(const QString& fileName, const QString& detail)
{
    return StoreEngine::packDamagedMessage(fileName, detail);
}

QString TableRebuild::failedMessage(const QString& fileName, const QString& detail)
{
    return StoreEngine::packFailedMessage(fileName, detail);
}

QStringList TableRebuild::workList(const QString& dataFolder)
{
    if (dataFolder.isEmpty()) return {};
    return StoreEngine::forLocation(dataFolder)->rebuildList(dataFolder);
}

bool TableRebuild::packTable(const QString& path, QString* error, bool* damaged)
{
    return StoreEngine::packTableFile(path, error, damaged);
}

bool TableRebuild::packOne(const QString& path, QString* error, bool* damaged)
{
    if (!m_keepEventsMoving) return packTable(path, error, damaged);
    bool ok = false;
    QString text;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] { ok = packTable(path, &text, damaged); }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    if (!ok && error) *error = text;
    return ok;
}

bool TableRebuild::run(const QString& dataFolder, QString* error)
{
    if (dataFolder.isEmpty()) return true;
    const std::unique_ptr<StoreEngine> engine = StoreEngine::forLocation(dataFolder);
    return engine->rebuild(
        m_dm, dataFolder, [this](const QString& item, QString* text, bool* damaged) { return packOne(item, text, damaged); },
        m_handler, error);
}
