/*
 * Builds the process-wide data module: one Database connection, five Tables each bound to a schema
 * definition, four Queries, and one DataSource for each table and for three of the queries. open()
 * opens the connection, then the tables, and only then starts the desk timer. At each tick,
 * followOtherDesks() closes every table and query and the connection while another desk holds
 * maintenance. Once that desk is done, it first finishes any restore left pending in the folder,
 * then reopens everything.
 */
#include "TDm.h"

#include "DeskLocks.h"
#include "FileEngine.h"
#include "RestoreJournal.h"
#include "Schema.h"

#include <QTimer>

TDm::TDm(QObject* parent)
    : QObject(parent),
      database(this),
      DbGomast(&database, Schema::gomast(), this),
      DbVisit(&database, Schema::inOut(), this),
      DbSetUp(&database, Schema::setup(), this),
      DbDamdang(&database, Schema::damdang(), this),
      DbUser(&database, Schema::user(), this),
      QrAnalyze(&database, this),
      QrTotal(&database, this),
      QrSMS(&database, this),
      DmQuery(&database, this),
      DsGomast(&DbGomast, this),
      DsVisit(&DbVisit, this),
      DsSetup(&DbSetUp, this),
      DsDamdang(&DbDamdang, this),
      DsUser(&DbUser, this),
      DsAnalyze(&QrAnalyze, this),
      DsTotal(&QrTotal, this),
      DsSMS(&QrSMS, this)
{
    DbGomast.setObjectName(QStringLiteral("DbGomast"));
    DbVisit.setObjectName(QStringLiteral("DbVisit"));
    DbSetUp.setObjectName(QStringLiteral("DbSetUp"));
    DbDamdang.setObjectName(QStringLiteral("DbDamdang"));
    DbUser.setObjectName(QStringLiteral("DbUser"));
    QrAnalyze.setObjectName(QStringLiteral("QrAnalyze"));
    QrTotal.setObjectName(QStringLiteral("QrTotal"));
    QrSMS.setObjectName(QStringLiteral("QrSMS"));
    DmQuery.setObjectName(QStringLiteral("DmQuery"));
    // Only these two of the four queries get the thousands-grouping format; QrTotal and QrSMS keep
    // their own.
    QrAnalyze.setNumericDisplayFormat(numericDisplayFormat());
    DmQuery.setNumericDisplayFormat(numericDisplayFormat());
    // The visits of the current customer, newest first.
    DbVisit.setIndexName(QStringLiteral("iGono_Gdate"));
    // Must follow setIndexName: setMasterSource takes the detail's link field from the first key
    // of the current order, and with the default order that key would be Num.
    DbVisit.setMasterSource(&DbGomast, QStringLiteral("Gono"));
    // Created stopped; only a successful open() starts it, so no tick runs before the folder is
    // known.
    m_deskTick = new QTimer(this);
    m_deskTick->setInterval(DeskLocks::TickMs);
    connect(m_deskTick, &QTimer::timeout, this, &TDm::followOtherDesks);
}

TDm::~TDm()
{
    // Tables and queries are closed before the connection they run their statements on.
    closeAll();
    closeDatabase();
}

QList<Table*> TDm::tables()
{
    return {&DbGomast, &DbVisit, &DbSetUp, &DbDamdang, &DbUser};
}

bool TDm::open(const QString& dataFolder, QString* error, const QString& openedAhead)
{
    m_folder = dataFolder;
    m_closedForMaintenance = false;
    // With the connection already open, the one opened ahead is not needed and is handed back to
    // FileEngine.
    if (database.isOpen())
        FileEngine::closeOpenedAhead(openedAhead);
    else if (!database.open(m_folder, error, openedAhead))
        return false;
    // If a table fails, the timer stays stopped, and the tables opened before it stay open.
    if (!openAll(error)) return false;
    m_deskTick->start();
    return true;
}

void TDm::followOtherDesks()
{
    DeskLocks* desks = database.desks();
    // When this desk holds maintenance or a copy itself, the files are its own work and nothing is
    // closed.
    if (!desks || desks->holdsMaintenance() || desks->holdsCopy()) return;
    if (desks->maintenanceElsewhere()) {
        // An open transaction or an already closed store is left alone; the next tick looks again.
        if (m_closedForMaintenance || !database.isOpen() || database.inTransaction()) return;
        // The files are about to be replaced: an open file would keep the old data (and refuse
        // every write once its file is gone).
        m_closedForMaintenance = true;
        closeAll();
        closeDatabase();
        emit maintenanceStarted();
        return;
    }
    // Reached only when no desk holds maintenance; if nothing was closed for it, there is nothing
    // to reopen.
    if (!m_closedForMaintenance) return;
    // A restore cut short on the other desk is finished before anything opens the tables.
    if (RestoreJournal::pending(m_folder)) {
        QString refusal;
        // Without the maintenance lock the tables stay closed, and the restore is tried again at a
        // later tick.
        if (!desks->beginMaintenance(DeskLocks::WritesWaitMs, DeskLocks::DesksWaitMs, &refusal)) return;
        QString report;
        const RestoreJournal::Recovery recovery = RestoreJournal::recover(m_folder, &report);
        desks->end();
        // On failure m_closedForMaintenance stays true, so every following tick takes this path
        // again.
        if (recovery == RestoreJournal::Recovery::Failed) {
            qWarning("%s", qPrintable(report));
            return;
        }
    }
    QString error;
    if (!openDatabase(&error) || !openAll(&error)) {
        // Tried again at the next tick.
        closeAll();
        closeDatabase();
        return;
    }
    m_closedForMaintenance = false;
    emit maintenanceEnded();
}

bool TDm::openDatabase(QString* error)
{
    if (database.isOpen())
        return true;
    return database.open(m_folder, error);
}

void TDm::closeDatabase()
{
    database.close();
}

bool TDm::openAll(QString* error)
{
    // Tables open in the order of tables(), and the first failure stops the loop with that table's
    // error. Queries are not opened here, although closeAll() closes them.
    if (!database.isOpen() && !openDatabase(error))
        return false;
    for (Table* t : tables()) {
        if (!t->open()) {
            *error = t->lastError();
            return false;
        }
    }
    return true;
}

void TDm::closeAll()
{
    for (Table* t : tables())
        t->close();
    for (Query* q : {&QrAnalyze, &QrTotal, &QrSMS, &DmQuery})
        q->close();
}
