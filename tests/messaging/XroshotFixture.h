#pragma once

#include "GatewaySimulator.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class Query;
class TFrmXroshot;

// A program folder with the tables, the Xroshot gateway simulator installed under the real
// library's name and trusted in System.ini, its scenario and outbox files, and scripted dialogs.
class XroshotFixture
{
public:
    struct Member
    {
        QString name;
        QString tel;
        QString hp;
    };

    explicit XroshotFixture(bool installLibrary = true);
    ~XroshotFixture();

    StoreFixture store;
    ScriptedDialogs dialogs;
    // The pauses the sends of this fixture's windows asked for, in milliseconds; each is kept
    // to a millisecond.
    QList<int> pauses;

    bool isReady() const { return store.isReady(); }
    QString libraryPath() const { return m_simulator.libraryPath(); }
    static QString simulatorPath();
    void installLibrary() { m_simulator.installLibrary(); }
    static void setSystem(const QString& key, const QString& value) { GatewaySimulator::setSystem(key, value); }

    // Scenario of the simulator; an account "demo" with password "pw" and reports after 5 ms
    // unless given otherwise.
    void setScenario(const QString& text);
    // Every call the simulator recorded, and the submissions alone.
    QList<QJsonObject> outbox() const;
    QList<QJsonObject> submissions() const;
    // Recipient counts of the accepted submissions, in order.
    QList<int> acceptedCounts() const;

    // Members who allow mail, numbered from 0001 in the order given.
    void addMembers(const QList<Member>& members, const QString& dmyn = QStringLiteral("허용"));
    // count members named "회원" with mobile numbers 010-0000-0001 and up.
    void addMobileMembers(int count);
    // The mailing list of the members who allow mail, by number, in the data module's DmQuery.
    Query& mailingList();

    // A window whose pauses are recorded and kept short.
    std::unique_ptr<TFrmXroshot> openWindow();
    // A window bound as demo/pw with the mailing list read.
    std::unique_ptr<TFrmXroshot> readyWindow();

    static void bind(TFrmXroshot& window, const QString& id = QStringLiteral("demo"),
                     const QString& password = QStringLiteral("pw"));
    static void readList(TFrmXroshot& window);
    // Waits until the window's send has finished; false when it did not.
    static bool waitForSend(TFrmXroshot& window);
    // Fills the text tab (subject, reply number, memo), sends and waits for the send to finish.
    static void sendText(TFrmXroshot& window, const QString& memo = QStringLiteral("안녕하세요"));
    // Fills the voice tab, sends and waits.
    static void sendVoice(TFrmXroshot& window, const QString& memo = QStringLiteral("내일 뵙겠습니다"));
    static QStringList logLines(TFrmXroshot& window);
    static QString text(TFrmXroshot& window, const char* name);

private:
    QMutex m_pausesLock;
    GatewaySimulator m_simulator;
};
