/*
 * Builds the Surem test fixture on GatewaySimulator, with base name "surem", digest key
 * "SuremSha256" and environment key "SUREM", and drives a TFrmSurem window through its named child
 * widgets. The constructor writes an empty scenario, so the simulator knows only the default demo
 * account, and installs the simulator library unless told not to. The helpers insert members into
 * Gomast, fill the window from the mailing list, log in, set the memo and send, each waiting on
 * isSending; column and checks read the recipient model back row by row. whenDownloadDialogShows
 * polls for a modal download dialog.
 */
#include "SuremFixture.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "SuremRecipientModel.h"
#include "TFrmDllDownLoad.h"
#include "TFrmSurem.h"
#include "TrustedLibrary.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

// m_simulator is declared after store, so store is already constructed when store.dir() is called
// here.
SuremFixture::SuremFixture(bool install)
    : m_simulator(store.dir(), {simulatorPath(), QStringLiteral("surem"), QStringLiteral("SuremSha256"), "SUREM"})
{
    setScenario(QString());
    if (install) installLibrary();
}

SuremFixture::~SuremFixture() = default;

QString SuremFixture::simulatorPath()
{
    return QStringLiteral(SUREM_SIMULATOR);
}

QString SuremFixture::simulatorDigest()
{
    return TrustedLibrary::sha256(simulatorPath());
}

void SuremFixture::setScenario(const QString& text)
{
    QString all = text;
    m_simulator.writeScenario(all);
}

QList<QJsonObject> SuremFixture::outbox() const
{
    return m_simulator.outbox();
}

QStringList SuremFixture::outboxNames() const
{
    QStringList names;
    for (const QJsonObject& m : outbox())
        names << m.value(QStringLiteral("name")).toString();
    return names;
}

void SuremFixture::addMember(const QString& gono, const QString& name, const QString& hp, const QString& birthday,
                             const QString& anniversary, const QString& dmyn)
{
    QSqlQuery q(store.dm().database.connection());
    // Only these six columns are filled; the header defaults dmyn to "허용", so a new member lands
    // on the mailing list unless told otherwise.
    q.prepare(QStringLiteral("INSERT INTO Gomast (Gono, gName, HP, YbirthDay, YMarryDay, Dmyn) VALUES (?,?,?,?,?,?)"));
    q.addBindValue(gono);
    q.addBindValue(name);
    q.addBindValue(hp);
    q.addBindValue(birthday);
    q.addBindValue(anniversary);
    q.addBindValue(dmyn);
    q.exec();
}

Query& SuremFixture::mailingList()
{
    return openMailingList(store);
}

std::unique_ptr<TFrmSurem> SuremFixture::openWindow()
{
    auto window = std::make_unique<TFrmSurem>(store.dm().database);
    window->LoadRecipients(mailingList(), nullptr);
    return window;
}

void SuremFixture::login(TFrmSurem& window, const QString& id, const QString& password)
{
    window.findChild<QLineEdit*>(QStringLiteral("edtUserId"))->setText(id);
    window.findChild<QLineEdit*>(QStringLiteral("edtPassword"))->setText(password);
    window.findChild<QPushButton*>(QStringLiteral("btnLogIn"))->click();
    // The login runs as a job; what it brings shows once it has finished.
    waitForSend(window);
}

void SuremFixture::setMemo(TFrmSurem& window, const QString& text)
{
    window.findChild<QPlainTextEdit*>(QStringLiteral("edtMessage"))->setPlainText(text);
}

void SuremFixture::send(TFrmSurem& window)
{
    window.findChild<QPushButton*>(QStringLiteral("btnSend"))->click();
    waitForSend(window);
}

bool SuremFixture::waitForSend(TFrmSurem& window)
{
    // Waits up to 60 seconds while processing events; returns false if the window is still sending
    // by then.
    return QTest::qWaitFor([&window] { return !window.isSending(); }, 60000);
}

QStringList SuremFixture::column(TFrmSurem& window, int column)
{
    QStringList out;
    SuremRecipientModel* model = window.recipients();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}

QList<bool> SuremFixture::checks(TFrmSurem& window)
{
    QList<bool> out;
    SuremRecipientModel* model = window.recipients();
    for (int r = 0; r < model->rowCount(); ++r)
        out << (model->index(r, SuremRecipientModel::ColCheck).data(Qt::CheckStateRole).toInt() == Qt::Checked);
    return out;
}

void whenDownloadDialogShows(std::function<void(TFrmDllDownLoad*)> action, int tries)
{
    // Each try waits 10 ms on the event loop, so the default 500 tries give the dialog about five
    // seconds to appear; after that the action is dropped silently.
    QTimer::singleShot(10, qApp, [action, tries] {
        if (auto* dialog = qobject_cast<TFrmDllDownLoad*>(QApplication::activeModalWidget()))
            action(dialog);
        else if (tries > 0)
            whenDownloadDialogShows(action, tries - 1);
    });
}
