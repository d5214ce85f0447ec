#pragma once

#include "FileLock.h"

#include <QString>

#include <memory>

// How desks sharing one data folder see each other: operating-system locks on small files in the
// folder's hidden ".desks" folder, so a desk that crashes never leaves anything taken.
// - Each desk holds its own presence file while its tables are open: the others count it.
// - Every write holds "write.lock" shared; a backup, restore or rebuild holds it exclusive, so
//   it never copies or replaces a file in the middle of another desk's commit.
// - A restore or rebuild also holds "maintenance.lock": the other desks see it at their next
//   write and at each tick, refuse checks, close their tables and open them again afterwards.
class DeskLocks
{
public:
    explicit DeskLocks(const QString& dataFolder);
    ~DeskLocks();

    const QString& dataFolder() const { return m_folder; }
    static QString lockFolder(const QString& dataFolder);

    // This desk's presence, while its tables are open.
    bool attach();
    void detach();
    bool attached() const;
    // Other desks with their tables open on this folder. Presence files left by ended desks go.
    int otherDesks() const;

    // Before and after each write transaction. False while another desk copies or maintains the
    // data; *error then says so.
    bool beginWrite(QString* error);
    void endWrite();

    // True while another desk restores or rebuilds the data.
    bool maintenanceElsewhere() const;
    bool holdsMaintenance() const;
    bool holdsCopy() const;

    // A restore or rebuild: no other desk may write or keep its tables open meanwhile. Waits for
    // writes under way (writesWaitMs) and for the other desks to close their tables (desksWaitMs).
    bool beginMaintenance(int writesWaitMs, int desksWaitMs, QString* error);
    // A backup: the files stay still, the other desks keep their tables open.
    bool beginCopy(int writesWaitMs, QString* error);
    void end();

    static constexpr int WritesWaitMs = 10000;
    // The other desks look at each tick; a few of them.
    static constexpr int DesksWaitMs = 5000;
    static constexpr int TickMs = 1000;

    static QString maintenanceNotice();
    // Asked before a restore or rebuild while other desks have the data open; doing is "복구하는"...
    static QString otherDesksQuestion(int others, const QString& doing);
    static QString copyNotice();

private:
    QString m_folder;
    FileLock m_write;
    FileLock m_maintenance;
    std::unique_ptr<FileLock> m_presence;
    bool m_writing = false;
};
