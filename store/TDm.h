#pragma once

#include "DataSource.h"
#include "Database.h"
#include "Query.h"
#include "Table.h"

#include <QObject>

class QTimer;

// The data module: the connection, the shared tables, queries and data sources, for the whole
// life of the process.
class TDm : public QObject
{
    Q_OBJECT
public:
    explicit TDm(QObject* parent = nullptr);
    ~TDm() override;

    // Opens the connection on the data folder and every table, in declaration order. openedAhead:
    // a connection that FileEngine::openAhead() opened to the folder, taken over (see Database).
    bool open(const QString& dataFolder, QString* error, const QString& openedAhead = QString());
    bool openAll(QString* error);
    void closeAll();
    bool openDatabase(QString* error);
    void closeDatabase();

    Database database;
    Table DbGomast;
    Table DbVisit;
    Table DbSetUp;
    Table DbDamdang;
    Table DbUser;
    Query QrAnalyze;
    Query QrTotal;
    Query QrSMS;
    Query DmQuery;
    DataSource DsGomast;
    DataSource DsVisit;
    DataSource DsSetup;
    DataSource DsDamdang;
    DataSource DsUser;
    DataSource DsAnalyze;
    DataSource DsTotal;
    DataSource DsSMS;

    static QString numericDisplayFormat() { return QStringLiteral("###,0;-###,0"); }

    // Looks whether another desk restores or rebuilds the data: then the tables close, and they
    // open again once it has ended. Runs at each tick of the desk (started by open()).
    void followOtherDesks();
    // The tables are closed because another desk restores or rebuilds the data.
    bool closedForMaintenance() const { return m_closedForMaintenance; }

signals:
    void maintenanceStarted();
    void maintenanceEnded();

private:
    QList<Table*> tables();
    QString m_folder;
    QTimer* m_deskTick = nullptr;
    bool m_closedForMaintenance = false;
};
