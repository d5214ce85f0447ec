/*
 * Sets up a ready data store for the store tests, and gives helpers that add rows, damage or hide
 * table files, make the engine refuse writes, and start desk processes. runStoreStartup runs the
 * start-up steps in a fixed order: test-server alias (when wanted), data folder, restore-journal
 * recovery, table creation, then schema upgrade. The constructor runs those steps and then opens a
 * TDm on the data folder. m_ready is true only if both succeed, and m_error holds the message
 * otherwise. When start-up fails, m_dm stays empty, so callers must check isReady() before using
 * dm() or the row helpers.
 */
#include "StoreFixture.h"

#include <QProcess>

#include "DataFolder.h"
#include "RestoreJournal.h"
#include "SchemaUpgrade.h"
#include "TableCreator.h"
#include "TestServer.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>

bool runStoreStartup(QString* error, bool* upgraded)
{
    if (TestServer::wanted() && !TestServer::useForAlias(error)) return false;
    if (!DataFolder::resolve(error)) return false;
    if (RestoreJournal::recover(DataFolder::path(), error) == RestoreJournal::Recovery::Failed) return false;
    // Clears anything recovery may have left in error when it did not fail, so a message returned
    // from here comes only from the steps below.
    error->clear();
    bool setupCreated = false;
    if (!TableCreator::run(DataFolder::path(), &setupCreated, error)) return false;
    // The upgrade is told whether the tables were just created; its own result is reported only
    // through the optional upgraded pointer.
    const bool altered = SchemaUpgrade::run(DataFolder::path(), setupCreated);
    if (upgraded) *upgraded = altered;
    return true;
}

StoreFixture::StoreFixture()
{
    // On failure m_dm is never created and m_ready stays false.
    if (!runStoreStartup(&m_error)) return;
    m_dm = std::make_unique<TDm>();
    m_ready = m_dm->open(DataFolder::path(), &m_error);
}

StoreFixture::~StoreFixture()
{
    // Releases the data module first; m_dm is declared after m_dir, so member order would also
    // destroy it before the folder.
    m_dm.reset();
}

QString StoreFixture::dataFile(const QString& name) const
{
    return DataFolder::filePath(name);
}

int StoreFixture::addCustomer(const QString& gono, const QString& name)
{
    Table& t = m_dm->DbGomast;
    // Goes through the data module's customer table, so its current row moves to the new customer.
    t.append();
    t.field("Gono").setAsString(gono);
    t.field("gName").setAsString(name);
    if (!t.post()) return -1;
    // Num is read after a successful post, so it is the identity the engine gave the row; -1 means
    // the post failed.
    return t.field("Num").asInteger();
}

int StoreFixture::addVisit(const QString& gono, const QString& date, const QString& in, const QString& out)
{
    // Straight into the table, whatever customer is current.
    QSqlQuery q(m_dm->database.connection());
    // GWeek is written as an empty string, and the rows bypass any master-detail link on the data
    // module.
    m_dm->database.prepare(q, "INSERT INTO InOut (Gono, GDate, INTime, OUTTime, GWeek) VALUES (?,?,?,?,'')");
    q.addBindValue(gono);
    q.addBindValue(date);
    q.addBindValue(in);
    q.addBindValue(out);
    if (!q.exec()) return -1;
    return m_dm->database.lastInsertId(q).toInt();
}

int StoreFixture::visitCount(const QString& gono)
{
    QSqlQuery q(m_dm->database.connection());
    m_dm->database.prepare(q, QStringLiteral("SELECT COUNT(*) FROM InOut WHERE Gono = ?"));
    q.addBindValue(gono);
    // -1 covers both a failed statement and an empty result.
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

bool addManyCustomers(Database& db, int count)
{
    if (!db.begin()) return false;
    for (int i = 0; i < count; ++i) {
        // Gono is zero-padded to six digits (i = 42 gives "000042") and each address carries i, so
        // rows differ. Everything runs in one transaction, which is rolled back at the first
        // failed insert.
        if (!db.exec(QStringLiteral("INSERT INTO Gomast (Gono, gName, Juso1) VALUES (:gono, '김민준', :juso)"),
                     {{QStringLiteral("gono"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                      {QStringLiteral("juso"), QStringLiteral("서울 강남구 역삼동 %1번지").arg(i)}})) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

bool overwriteMiddlePage(const QString& path)
{
    QFile file(path);
    // Needs at least 8 pages (32768 bytes). For a 40960-byte file, 40960 / 4096 / 2 = 5, so page 5
    // at offset 20480 is filled with one repeated byte. A size that is not a whole number of pages
    // is rounded down.
    if (file.size() < 8 * 4096 || !file.open(QIODevice::ReadWrite)) return false;
    return file.seek((file.size() / 4096 / 2) * 4096) && file.write(QByteArray(4096, char(0x5a))) == 4096;
}

bool hideTable(Database& db, const QString& table, bool hidden, QString* error)
{
    const QString away = table + QStringLiteral("_hidden");
    const QString from = hidden ? table : away;
    // hidden true renames Gomast to Gomast_hidden; hidden false renames Gomast_hidden back to
    // Gomast.
    const QString to = hidden ? away : table;
    if (db.isServer()) return db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to), {}, error);
    // Each table file is a schema of its own; the customer table is the main one.
    const QString schema = table == QLatin1String("Gomast") ? QStringLiteral("main") : table;
    // For example, hiding InOut runs ALTER TABLE InOut.InOut RENAME TO InOut_hidden.
    return db.exec(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(schema, from, to), {}, error);
}

bool refuseUpdates(Database& db, const QString& table, const QString& when, const QString& raise, QString* error,
                   const QString& event)
{
    // For example, table Gomast with the default event gives refuse_update_gomast.
    const QString name = QStringLiteral("refuse_") + event.toLower() + QLatin1Char('_') + table.toLower();
    if (!db.isServer()) {
        // Each table file holds its own triggers; the customer table is the main one.
        const QString schema = table == QLatin1String("Gomast") ? QStringLiteral("main") : table;
        // The six arguments fill %1 to %6 in order. An empty when drops the WHEN clause, so every
        // such write raises.
        return db.exec(QStringLiteral("CREATE TRIGGER %1.%2 BEFORE %6 ON %3 %4 BEGIN SELECT RAISE(%5, 'customer row is locked'); END")
                           .arg(schema, name, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, raise, event),
                       {}, error);
    }
    // The server needs a plpgsql function before the trigger. An empty when becomes true, so every
    // row is refused. The trigger is created only if the function was.
    return db.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF %2 THEN "
                                  "RAISE EXCEPTION 'customer row is locked'; END IF; RETURN NEW; END $$")
                       .arg(name, when.isEmpty() ? QStringLiteral("true") : when),
                   {}, error) &&
           db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %3 ON %2 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, table, event),
                   {}, error);
}

QProcess* StoreFixture::startDesk(const QString& helper, int desk, int cards, const QStringList& numbers, bool hold,
                                  const QString& mode)
{
    // Has no parent: the caller deletes it.
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the helper at the fixture's own configuration folder, and the offscreen platform lets
    // it run without a display.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.configHome());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    // Arguments go in a fixed order: folder, desk, cards, then the numbers joined by commas
    // ({"7","9"} gives "7,9"), followed by the optional "hold" and mode.
    QStringList args{m_dir.path(), QString::number(desk), QString::number(cards), numbers.join(QLatin1Char(','))};
    if (hold) args << QStringLiteral("hold");
    if (!mode.isEmpty()) args << mode;
    // Starting is asynchronous: the caller waits for the process itself.
    p->start(helper, args);
    return p;
}
