#pragma once

#include "PassRules.h"

#include <QDate>
#include <QString>

class Database;

// The passes' part of a check, made inside the check's own transaction after the visit rows
// have had their say: the member's standing, and for a visit pass the one visit it takes. The
// visit is taken by a statement that never goes below zero and must change exactly one row; when
// another desk took the last one meanwhile (a server lets both read it), the passes are read
// again and the standing decided anew. With passes off nothing is read.
class PassCheck
{
public:
    PassCheck(Database& db, const PassPolicy& policy) : m_db(db), m_policy(policy) {}

    // The standing of the member with that number at a check on day; a visit pass has lost its
    // visit when the standing uses one. False with the engine's text when a statement failed.
    bool apply(const QString& gono, const QDate& day, bool entry, PassStanding* out, QString* error);

private:
    // The member's passes that end on from or later, or have no end; all of them with a null from.
    bool passesOf(const QString& gono, const QDate& from, QList<Pass>* out, QString* error);

    Database& m_db;
    PassPolicy m_policy;
};
