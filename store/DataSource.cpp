/*
 * Passes a data set's signals on to the controls that show it: afterScroll, dataModified and
 * fieldChanged all become dataChanged, and stateChanged passes through unchanged.
 */
#include "DataSource.h"

#include "DataSet.h"

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet* dataSet)
{
    // The old set is disconnected first, so it no longer drives these signals; passing null just
    // detaches.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (!dataSet)
        return;
    connect(dataSet, &DataSet::afterScroll, this, &DataSource::dataChanged);
    connect(dataSet, &DataSet::dataModified, this, &DataSource::dataChanged);
    connect(dataSet, &DataSet::fieldChanged, this, &DataSource::dataChanged);
    connect(dataSet, &DataSet::stateChanged, this, &DataSource::stateChanged);
}
