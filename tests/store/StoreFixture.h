#pragma once

#include "TDm.h"
#include "TempProgramDir.h"

#include <QString>
#include <memory>

// A program folder with its data folder made and the tables created, and a data module on it.
class StoreFixture
{
public:
    StoreFixture();
    ~StoreFixture();

    bool isReady() const { return m_ready; }
    const QString& error() const { return m_error; }
    TempProgramDir& dir() { return m_dir; }
    TDm& dm() { return *m_dm; }
    QString dataFile(const QString& name) const;

    // Appends a customer with these fields and returns its row identity.
    int addCustomer(const QString& gono, const QString& name);
    int addVisit(const QString& gono, const QString& date, const QString& in, const QString& out = QString());
    // How many visit rows carry this customer number; -1 when the table cannot be read.
    int visitCount(const QString& gono);
    // A check-in desk of its own process on this program folder (the desk process helper), reading
    // cards of these members in turn; the caller owns it. mode is a word the helper knows (empty: none).
    class QProcess* startDesk(const QString& helper, int desk, int cards, const QStringList& numbers, bool hold = false,
                              const QString& mode = QString());

private:
    TempProgramDir m_dir;
    std::unique_ptr<TDm> m_dm;
    bool m_ready = false;
    QString m_error;
};

// Appends count members with numbers and addresses in one transaction: a file of many pages.
bool addManyCustomers(Database& db, int count);
// Overwrites one 4 KB page in the middle of a table file, as a disk fault would; the file still
// opens. False when the file is too small to have a middle.
bool overwriteMiddlePage(const QString& path);

// Makes the engine refuse every update of a table's rows (where when holds, on OLD), as a row that
// another desk holds locked would: raise is the file engine's RAISE kind (ABORT, ROLLBACK, FAIL).
// event names another write to refuse instead ("INSERT", "DELETE").
bool refuseUpdates(Database& db, const QString& table, const QString& when, const QString& raise, QString* error,
                   const QString& event = QStringLiteral("UPDATE"));

// Moves a table out of sight so that every statement on it fails, as on a table that cannot be read
// (a lost server, a file another program holds); hidden false brings it back.
bool hideTable(Database& db, const QString& table, bool hidden, QString* error);

// Runs the start-up steps of the data store: folder, tables, upgrade. Returns the message or
// engine error on failure.
bool runStoreStartup(QString* error, bool* upgraded = nullptr);
