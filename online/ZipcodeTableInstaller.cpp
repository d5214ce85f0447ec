#include "ZipcodeTableInstaller.h"

#include "Schema.h"
#include "StoreEngine.h"

QString ZipcodeTableInstaller::fileName()
{
    return Schema::zipcode().fileName;
}

bool ZipcodeTableInstaller::install(const QByteArray& content, const QString& dataFolder, QString* error, TDm* open)
{
    // Checked as a table file first; then the file replaces the old one, or its rows replace the
    // server's in one transaction. A bad download leaves the table as it was.
    return StoreEngine::forLocation(dataFolder)->installTable(open, dataFolder, Schema::zipcode(), content,
                                                              error);
}
