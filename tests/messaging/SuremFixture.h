#pragma once

#include "GatewaySimulator.h"
#include "ScriptedDialogs.h"
#include "ShellOpen.h"
#include "StoreFixture.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractButton;
class TFrmDllDownLoad;
class TFrmSurem;

// Records the pages handed to the browser instead of opening them. Installs itself.
class RecordingShell : public ShellOpen::Backend
{
public:
    RecordingShell() { ShellOpen::setBackend(this); }
    ~RecordingShell() override { ShellOpen::setBackend(nullptr); }
    bool open(const QString& target, const QString&) override
    {
        opened << target;
        return true;
    }
    bool start(const QString&, const QString&) override { return false; }

    QStringList opened;
};

// A program folder with the tables, the Surem simulator installed under the real library's name
// and trusted in System.ini, its scenario and outbox files, and scripted dialogs.
class SuremFixture
{
public:
    explicit SuremFixture(bool installLibrary = true);
    ~SuremFixture();

    StoreFixture store;
    ScriptedDialogs dialogs;
    RecordingShell shell;

    bool isReady() const { return store.isReady(); }
    QString libraryPath() const { return m_simulator.libraryPath(); }
    static QString simulatorPath();
    static QString simulatorDigest();
    void installLibrary() { m_simulator.installLibrary(); }
    static void setSystem(const QString& key, const QString& value) { GatewaySimulator::setSystem(key, value); }

    // Scenario of the simulator; an account "demo" with password "pw" unless accounts are given.
    void setScenario(const QString& text);
    QList<QJsonObject> outbox() const;
    QStringList outboxNames() const;

    void addMember(const QString& gono, const QString& name, const QString& hp, const QString& birthday = QString(),
                   const QString& anniversary = QString(), const QString& dmyn = QStringLiteral("허용"));
    // The mailing list of the members who allow mail, by number, in the data module's DmQuery.
    Query& mailingList();

    // A window filled from the mailing list.
    std::unique_ptr<TFrmSurem> openWindow();
    // Logs in as demo/pw.
    static void login(TFrmSurem& window, const QString& id = QStringLiteral("demo"),
                      const QString& password = QStringLiteral("pw"));
    static void setMemo(TFrmSurem& window, const QString& text);
    // Presses "전송 요청" and waits until the send has finished.
    static void send(TFrmSurem& window);
    // Waits until the window's send has finished; false when it did not.
    static bool waitForSend(TFrmSurem& window);
    // Grid column as texts, row by row.
    static QStringList column(TFrmSurem& window, int column);
    static QList<bool> checks(TFrmSurem& window);

private:
    GatewaySimulator m_simulator;
};

// Runs action on the next download dialog once it is shown modally (tests only wait for it).
void whenDownloadDialogShows(std::function<void(TFrmDllDownLoad*)> action, int tries = 500);
