#pragma once

#include "Job.h"

#include <QObject>
#include <QString>

#include <memory>

class SolarLunarCache;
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
    ~BirthdayBatch() override;

    int chunkSize() const { return m_chunkSize; }
    void setChunkSize(int rows) { m_chunkSize = qMax(1, rows); }

    // False with the engine's message when a row cannot be read or written.
    bool run(QString* error = nullptr);

    // The same run a piece at a time: begin(), then writeChunk() until it leaves *more false or fails,
    // then finish() (also after a failure, or to stop early: the chunks written stay saved).
    bool begin(QString* error);
    bool writeChunk(bool* more, QString* error);
    void finish();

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
    // The run under way.
    std::unique_ptr<Pass> m_pass;
    std::unique_ptr<SolarLunarCache> m_cache;
    SolarLunarCache* m_savedCache = nullptr;
    bool m_ownTransactions = true;
};

// The yearly recomputation as a job. It writes through the desk's one connection, so it runs in
// steps on the window's thread, a chunk a step; progress is (rows saved, rows). Cancelled, it
// stops after the chunk under way, and the chunks written stay saved.
class BirthdayJob : public Job
{
    Q_OBJECT
public:
    // customers and converter must outlive the job.
    BirthdayJob(Table& customers, TSolarLunar& converter, QObject* parent = nullptr);
    ~BirthdayJob() override;

    BirthdayBatch& batch() { return m_batch; }

protected:
    Outcome step() override;
    void completed() override;

private:
    BirthdayBatch m_batch;
    bool m_begun = false;
};
