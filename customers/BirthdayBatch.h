#pragma once

#include <QObject>
#include <QString>

class Table;
class TSolarLunar;

// The yearly recomputation of this year's birthday, anniversary and age on every customer row (the rule of
// EventDates::recompute), for the year of Clock::today().
//
// Rows are written in transactions of chunkSize() rows so a run over a large table pays one durable commit per
// chunk instead of one per row. A row that cannot be written ends the run there, and every row before it stays
// saved: the failing chunk is rolled back and written again row by row up to the failing row.
class BirthdayBatch : public QObject
{
    Q_OBJECT
public:
    // `customers` is the customer table of the data module (its cursor is left past the last row, as after a walk
    // through it); the converter is used with a conversion cache for the run.
    BirthdayBatch(Table& customers, TSolarLunar& converter, QObject* parent = nullptr);

    int chunkSize() const { return m_chunkSize; }
    void setChunkSize(int rows) { m_chunkSize = qMax(1, rows); }

    // False with the engine's message when a row cannot be read or written.
    bool run(QString* error = nullptr);

    // Of the last run: the rows found at its start, and the rows saved.
    int rowCount() const { return m_total; }
    int rowsDone() const { return m_done; }

signals:
    // After every saved chunk (and every row written singly): `done` rows of `total` are saved. `done` may pass
    // `total` when rows were added meanwhile. Also sent once with done 0 at the start when there are rows.
    void progress(int done, int total);

private:
    struct Pass;
    // Reads up to `limit` rows after pass.after and writes them; stops at the first row that fails.
    bool writeRows(Pass& pass, int limit, QString* error);

    Table& m_customers;
    TSolarLunar& m_converter;
    int m_chunkSize = 500;
    int m_total = 0;
    int m_done = 0;
};
