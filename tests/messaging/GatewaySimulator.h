#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class Query;
class StoreFixture;
class TempProgramDir;

// A gateway simulator in a test's program folder: its scenario and outbox files named in the
// environment for the test's lifetime, its digest trusted in System.ini, and, when asked, the
// simulator copied in under the real library's name.
class GatewaySimulator
{
public:
    struct Names
    {
        QString simulator;         // the built simulator
        QString baseName;          // the real library's name without prefix and suffix
        QString digestKey;         // its digest's key in System.ini
        QByteArray environmentKey; // "SUREM" for SUREM_SIM_SCENARIO and SUREM_SIM_OUTBOX
    };

    GatewaySimulator(TempProgramDir& dir, Names names);
    ~GatewaySimulator();

    QString libraryPath() const;
    void installLibrary();
    // An account "demo" with password "pw" unless the text names its accounts.
    void writeScenario(const QString& text);
    QList<QJsonObject> outbox() const;

    static void setSystem(const QString& key, const QString& value);

private:
    QByteArray variable(const char* what) const;

    Names m_names;
    QString m_scenario;
    QString m_outbox;
};

// The mailing list of the members who allow mail, by number, in the data module's DmQuery, as the
// analysis window hands it to both message windows.
Query& openMailingList(StoreFixture& store);
