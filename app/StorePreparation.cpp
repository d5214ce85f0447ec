#include "StorePreparation.h"

#include "SchemaUpgrade.h"
#include "StoreEngine.h"
#include "TableCreator.h"

StorePreparation::StorePreparation(const QString& dataFolder, QObject* parent) : QObject(parent), m_folder(dataFolder)
{
}

void StorePreparation::run()
{
    emit stepChanged(StoreEngine::forLocation(m_folder)->preparingStep(), 0, 0);
    bool setupCreated = false;
    m_ok = TableCreator::run(m_folder, &setupCreated, &m_error);
    if (m_ok) {
        SchemaUpgrade::run(m_folder, setupCreated,
                           [this](const QString& step, int done, int total) { emit stepChanged(step, done, total); });
    }
    emit finished();
}
