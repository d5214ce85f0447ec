#pragma once

#include "TableDef.h"

// The tables of the data folder.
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
    // Passes sold to members, and the record of every sale, change and deletion of one.
    static const TableDef& pass();
    static const TableDef& passLog();
    // In creation order: Damdang, Gomast, InOut, Zipcode, Emoticon, User, Setup, Pass, PassLog.
    static QList<const TableDef*> all();
    static const TableDef* byName(const QString& tableName);
    // A field of that name is a date text in our tables (lists name the fields as the tables do).
    static bool isDateField(const QString& fieldName);
    // A date column as conditions and sorting compare it: a blank date text reads as the empty
    // text, so an empty date box sorts and matches like an empty date. Both engines.
    static QString dateValueSql(const QString& column);
};
