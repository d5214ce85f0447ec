#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Database;
struct TableDef;

// Brings tables of older versions up to date, once, by the data version in "Entrylogix.ini".
class SchemaUpgrade
{
public:
    static constexpr int CurrentVersion = 110;
    // What a long step is doing, for the splash: its name and how far it is, done of total
    // (total 0 when it cannot be measured). Called on the thread that runs the step.
    using Progress = std::function<void(const QString& step, int done, int total)>;
    // Returns whether the upgrade statement ran (and succeeded), for tests.
    static bool run(const QString& dataFolder, bool setupCreated, const Progress& progress = {});
    // Settings columns of later versions (BackupKeep) on a settings file that lacks them; a
    // missing value reads as the setting's default.
    static bool addLaterColumns(const QString& setupFile, QString* error);
    // The value that rows already there get when a later column is added ("DEFAULT ..."), or empty.
    static QString laterColumnDefault(const QString& field);
    // The engine indexes that period lists need beside the tables' own ones: visits by date (with
    // both times, so the occupancy count and the visit charts read the index instead of the rows),
    // and members by their exact number for the join. Each is built once, when its file lacks it;
    // a desk starting meanwhile waits for the build and then finds it done. added tells whether
    // this call built any.
    static bool addSpeedIndexes(const QString& dataFolder, bool* added, QString* error, const Progress& progress = {});
    // The same for one table file at path, for a table made outside the data folder.
    static bool addSpeedIndexes(const QString& path, const TableDef& def, QString* error);
    // The statements that make the speed indexes of def's table file.
    static QStringList speedIndexSql(const TableDef& def);
    static QString visitIndexStep() { return QStringLiteral("방문 기록 색인을 만들고 있습니다"); }
    static QString memberIndexStep() { return QStringLiteral("고객 번호 색인을 만들고 있습니다"); }
    static const QString VisitDateIndex;
    static const QString MemberNumberIndex;
};
