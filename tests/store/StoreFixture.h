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

private:
    TempProgramDir m_dir;
    std::unique_ptr<TDm> m_dm;
    bool m_ready = false;
    QString m_error;
};

// Runs the start-up steps of the data store: folder, tables, upgrade. Returns the message or
// engine error on failure.
bool runStoreStartup(QString* error, bool* upgraded = nullptr);
