/*
 * A guard that cannot be copied, so each begin is ended by one object only.
 */
#pragma once

class Database;
class QString;

// Writes that belong together: rolled back unless commit() succeeds.
class ScopedTransaction
{
public:
    explicit ScopedTransaction(Database& db, QString* error = nullptr);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit(QString* error = nullptr);

private:
    Database& m_db;
    // False when begin failed or after commit(); while false, commit() returns false and the
    // destructor leaves the database alone.
    bool m_active = false;
};
