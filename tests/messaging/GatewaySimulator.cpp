/*
 * Sets up a gateway simulator for a test. The constructor derives the scenario and outbox paths in
 * the test's program folder from the base name, publishes them through environment variables built
 * from the environment key, and trusts the simulator's digest in System.ini; the destructor
 * removes the variables again. writeScenario fills the scenario file, outbox reads back what the
 * simulator wrote as one JSON object per line, and installLibrary copies the simulator over the
 * real library's platform file name. openMailingList fills the data module's shared DmQuery with
 * the members whose Dmyn is "허용".
 */
#include "GatewaySimulator.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "Query.h"
#include "StoreFixture.h"
#include "TDm.h"
#include "TempProgramDir.h"
#include "TrustedLibrary.h"

#include <QFile>
#include <QJsonDocument>

GatewaySimulator::GatewaySimulator(TempProgramDir& dir, Names names) : m_names(std::move(names))
{
    // For base name "surem" the files are surem-scenario.txt and surem-outbox.jsonl.
    const QString prefix = m_names.baseName + QLatin1Char('-');
    m_scenario = dir.filePath(prefix + QStringLiteral("scenario.txt"));
    m_outbox = dir.filePath(prefix + QStringLiteral("outbox.jsonl"));
    // With environmentKey "SUREM" these set SUREM_SIM_SCENARIO and SUREM_SIM_OUTBOX.
    qputenv(variable("SCENARIO").constData(), m_scenario.toLocal8Bit());
    qputenv(variable("OUTBOX").constData(), m_outbox.toLocal8Bit());
    setSystem(m_names.digestKey, TrustedLibrary::sha256(m_names.simulator));
}

GatewaySimulator::~GatewaySimulator()
{
    qunsetenv(variable("SCENARIO").constData());
    qunsetenv(variable("OUTBOX").constData());
}

QByteArray GatewaySimulator::variable(const char* what) const
{
    return m_names.environmentKey + "_SIM_" + what;
}

QString GatewaySimulator::libraryPath() const
{
    return AppPaths::programFile(TrustedLibrary::platformFileName(m_names.baseName));
}

void GatewaySimulator::installLibrary()
{
    // The old file is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(libraryPath());
    QFile::copy(m_names.simulator, libraryPath());
}

void GatewaySimulator::writeScenario(const QString& text)
{
    QString all = text;
    // This is a plain substring test, so any mention of "[accounts]" suppresses the default demo
    // account.
    if (!all.contains(QLatin1String("[accounts]"))) all.prepend(QStringLiteral("[accounts]\ndemo = pw\n"));
    QFile f(m_scenario);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(all.toUtf8());
}

QList<QJsonObject> GatewaySimulator::outbox() const
{
    QList<QJsonObject> out;
    QFile f(m_outbox);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Blank lines, such as the one after the final newline, are skipped; a line that is not a
        // JSON object yields an empty object.
        if (!line.trimmed().isEmpty()) out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

void GatewaySimulator::setSystem(const QString& key, const QString& value)
{
    IniFile(AppPaths::programFile(QStringLiteral("System.ini"))).writeString(QStringLiteral("System"), key, value);
}

Query& openMailingList(StoreFixture& store)
{
    Query& q = store.dm().DmQuery;
    q.setSql(QStringLiteral("SELECT Gono, gName, Zipcode, Juso1, Juso2, Tel1, Hp, Email, yBirthday, ymarryday, Dmyn "
                            "FROM Gomast WHERE dmyn = :allow ORDER BY Gono"));
    q.setParam(QStringLiteral("allow"), QStringLiteral("허용"));
    q.open();
    return q;
}
