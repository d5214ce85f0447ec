/*
 * Ties one Database transaction to the object's lifetime: begun on construction, rolled back by
 * the destructor unless commit() succeeded, and rolled back at once when the commit itself fails.
 */
#include "ScopedTransaction.h"

#include "Database.h"

ScopedTransaction::ScopedTransaction(Database& db, QString* error) : m_db(db)
{
    m_active = m_db.begin(error);
}

ScopedTransaction::~ScopedTransaction()
{
    if (m_active)
        m_db.rollback();
}

bool ScopedTransaction::commit(QString* error)
{
    if (!m_active)
        return false;
    if (!m_db.commit(error)) {
        m_db.rollback();
        m_active = false;
        return false;
    }
    m_active = false;
    return true;
}
