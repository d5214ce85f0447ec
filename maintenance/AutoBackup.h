#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class LoginState;
class QWidget;
class TDm;

// The automatic backup at the main window's close: due when at least BackupChk days lie between
// today and BackupDate, either way round.
class AutoBackup
{
public:
    // BackupDate when it is a valid date text, else today.
    static QDate lastBackupDate(const QString& backupDate, const QDate& today);
    // Whole days between the two dates, without sign.
    static qint64 daysSince(const QDate& lastBackup, const QDate& today);
    static bool isDue(const QString& backupDate, int backupChk, const QDate& today);
    // BackupKeep as stored: how many automatic backups to keep, 0 for all; a row of an older
    // version has no value and keeps the default.
    static int keepCount(const QVariant& backupKeep);

    // The check itself, for the main window to call as it closes: nothing unless somebody is
    // logged in and the interval has passed; then BackupDate becomes today and is posted (so a
    // backup that fails is not tried again at every close) before the backup window runs.
    static void run(QWidget* parent, TDm* dm, const LoginState& login);
};
