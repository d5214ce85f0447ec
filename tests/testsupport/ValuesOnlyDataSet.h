#pragma once

#include "DataSet.h"

// Another data set's rows handed out only as values (fetchRows), never as the engine's cells: a
// reader then takes its general path, the one a reading of cells must match byte for byte.
class ValuesOnlyDataSet : public DataSet
{
public:
    explicit ValuesOnlyDataSet(DataSet& source) : DataSet(source.database()), m_source(source)
    {
        m_fields = source.fields();
        setState(State::Browse);
    }

    bool first() override { return false; }
    bool next() override { return false; }
    bool prior() override { return false; }
    bool last() override { return false; }
    bool moveTo(int) override { return false; }
    int recordCount() override { return m_source.recordCount(); }
    bool fetchRows(int offset, int limit, QList<Row>* rows) override
    {
        if (m_source.fetchRows(offset, limit, rows)) return true;
        setError(m_source.lastError());
        return false;
    }

private:
    DataSet& m_source;
};
