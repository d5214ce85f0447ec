#include "DeskLocks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

namespace {
const char* const PresenceSuffix = ".desk";

QString folderFile(const QString& dataFolder, const char* name)
{
    return QDir(DeskLocks::lockFolder(dataFolder)).filePath(QString::fromLatin1(name));
}
} // namespace

DeskLocks::DeskLocks(const QString& dataFolder)
    : m_folder(dataFolder),
      m_write(folderFile(dataFolder, "write.lock")),
      m_maintenance(folderFile(dataFolder, "maintenance.lock"))
{
    // Desks of other users share the folder.
    m_write.setOpenToEveryone(true);
    m_maintenance.setOpenToEveryone(true);
    QDir().mkpath(lockFolder(dataFolder));
}

DeskLocks::~DeskLocks()
{
    detach();
}

QString DeskLocks::lockFolder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral(".desks"));
}

QString DeskLocks::maintenanceNotice()
{
    return QStringLiteral("다른 자리에서 자료를 복원하거나 정리하고 있습니다.\r끝나면 자료를 다시 열고 이어서 "
                          "기록합니다. 잠시 뒤 다시 하세요.");
}

QString DeskLocks::otherDesksQuestion(int others, const QString& doing)
{
    return QStringLiteral("다른 자리 %1곳이 이 자료를 쓰고 있습니다.\r%2 동안 그 자리에서는 체크를 기록하지 않고, "
                          "끝나면 자료를 다시 열어 이어서 기록합니다.\r\r계속 하시겠습니까?")
        .arg(others)
        .arg(doing);
}

QString DeskLocks::copyNotice()
{
    return QStringLiteral("다른 자리에서 자료를 백업하고 있어 기록하지 못했습니다.\r잠시 뒤 다시 하세요.");
}

bool DeskLocks::attach()
{
    if (attached()) return true;
    QDir().mkpath(lockFolder(m_folder));
    // Unique per desk and start; the host name only helps a person reading the folder.
    const QString name = QStringLiteral("%1-%2-%3%4")
                             .arg(QSysInfo::machineHostName().left(32))
                             .arg(QCoreApplication::applicationPid())
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(8))
                             .arg(QLatin1String(PresenceSuffix));
    auto presence = std::make_unique<FileLock>(QDir(lockFolder(m_folder)).filePath(name));
    if (!presence->tryLock(FileLock::Mode::Exclusive)) return false;
    m_presence = std::move(presence);
    return true;
}

void DeskLocks::detach()
{
    if (!m_presence) return;
    const QString path = m_presence->path();
    m_presence->unlock();
    m_presence.reset();
    QFile::remove(path);
}

bool DeskLocks::attached() const
{
    return m_presence && m_presence->isLocked();
}

int DeskLocks::otherDesks() const
{
    int count = 0;
    const QDir dir(lockFolder(m_folder));
    const QStringList names =
        dir.entryList({QLatin1Char('*') + QLatin1String(PresenceSuffix)}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (m_presence && m_presence->path() == path) continue;
        FileLock probe(path);
        if (probe.tryLock(FileLock::Mode::Exclusive)) {
            // Nobody holds it: its desk has ended.
            probe.unlock();
            QFile::remove(path);
        } else if (QFile::exists(path)) {
            ++count;
        }
    }
    return count;
}

bool DeskLocks::maintenanceElsewhere() const
{
    if (holdsMaintenance()) return false;
    FileLock probe(m_maintenance.path());
    if (probe.tryLock(FileLock::Mode::Shared)) return false;
    // A folder that cannot hold the lock file (read-only) has no maintenance either.
    return QFile::exists(m_maintenance.path());
}

bool DeskLocks::holdsMaintenance() const
{
    return m_maintenance.isLocked() && m_maintenance.mode() == FileLock::Mode::Exclusive;
}

bool DeskLocks::holdsCopy() const
{
    return m_write.isLocked() && m_write.mode() == FileLock::Mode::Exclusive;
}

bool DeskLocks::beginWrite(QString* error)
{
    // Our own backup or maintenance: the files are ours.
    if (holdsCopy() || holdsMaintenance()) return true;
    if (maintenanceElsewhere()) {
        if (error) *error = maintenanceNotice();
        return false;
    }
    if (!m_write.tryLock(FileLock::Mode::Shared)) {
        if (QFile::exists(m_write.path())) {
            if (error) *error = maintenanceElsewhere() ? maintenanceNotice() : copyNotice();
            return false;
        }
        // No lock file can be made (a read-only folder): nobody else can write there either.
        return true;
    }
    m_writing = true;
    return true;
}

void DeskLocks::endWrite()
{
    if (!m_writing) return;
    m_writing = false;
    m_write.unlock();
}

bool DeskLocks::beginCopy(int writesWaitMs, QString* error)
{
    if (holdsCopy()) return true;
    if (maintenanceElsewhere()) {
        if (error) *error = maintenanceNotice();
        return false;
    }
    if (!m_write.lock(FileLock::Mode::Exclusive, writesWaitMs)) {
        if (error)
            *error = QStringLiteral("다른 자리의 기록이 끝나지 않아 자료를 복사할 수 없습니다.\r잠시 뒤 다시 하세요.");
        return false;
    }
    return true;
}

bool DeskLocks::beginMaintenance(int writesWaitMs, int desksWaitMs, QString* error)
{
    if (holdsMaintenance()) return true;
    // Other desks look at the file for a moment at each tick; only a holder that stays is one.
    if (!m_maintenance.lock(FileLock::Mode::Exclusive, 500)) {
        if (error) *error = maintenanceNotice();
        return false;
    }
    if (!beginCopy(writesWaitMs, error)) {
        end();
        return false;
    }
    // The other desks close their tables at their next tick; a desk that keeps its files open
    // would go on reading what is replaced under it.
    QDeadlineTimer deadline(qMax(desksWaitMs, 0));
    int others = otherDesks();
    while (others > 0 && !deadline.hasExpired()) {
        QThread::msleep(50);
        others = otherDesks();
    }
    if (others > 0) {
        if (error)
            *error = QStringLiteral("다른 자리 %1곳이 자료를 닫지 않습니다.\r그 자리의 프로그램을 끝낸 뒤 다시 하세요.")
                         .arg(others);
        end();
        return false;
    }
    return true;
}

void DeskLocks::end()
{
    m_write.unlock();
    m_writing = false;
    m_maintenance.unlock();
}
