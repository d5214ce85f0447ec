#pragma once

#include "TableDef.h"

// The seven tables of the data folder.
class Schema
{
public:
    static const TableDef& damdang();
    static const TableDef& gomast();
    static const TableDef& inOut();
    static const TableDef& zipcode();
    static const TableDef& emoticon();
    static const TableDef& user();
    static const TableDef& setup();
    // In creation order: Damdang, Gomast, InOut, Zipcode, Emoticon, User, Setup.
    static QList<const TableDef*> all();
    static const TableDef* byName(const QString& tableName);
};
