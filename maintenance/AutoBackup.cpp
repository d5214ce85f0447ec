/*
 * Decides whether the automatic backup is due and starts it. The last date comes from BackupDate,
 * and the day count between it and today is compared with BackupChk. run checks that someone is
 * logged in and that the settings row exists, writes and posts today as BackupDate, and only then
 * opens the backup window with the keep count.
 */
#include "AutoBackup.h"

#include "BackupRotation.h"
#include "Clock.h"
#include "DTCalc1.h"
#include "DateText.h"
#include "Dialogs.h"
#include "LoginState.h"
#include "TDm.h"
#include "TFrmAutoBackup.h"

QDate AutoBackup::lastBackupDate(const QString& backupDate, const QDate& today)
{
    QDate date;
    // Invalid text counts as today: 0 days, so the backup is due only if BackupChk is 0 or less.
    return DateText::isValid(backupDate, &date) ? date : today;
}

qint64 AutoBackup::daysSince(const QDate& lastBackup, const QDate& today)
{
    const DTCalc1 span(QDateTime(lastBackup, QTime(0, 0)), QDateTime(today, QTime(0, 0)));
    return span.unsignedDays();
}

bool AutoBackup::isDue(const QString& backupDate, int backupChk, const QDate& today)
{
    // With BackupChk 7 and a BackupDate 10 days back, 10 ≥ 7, so the backup is due.
    const qint64 days = daysSince(lastBackupDate(backupDate, today), today);
    // -1 stands for a span too long to count, which is certainly due.
    return days < 0 || days >= backupChk;
}

int AutoBackup::keepCount(const QVariant& backupKeep)
{
    if (!backupKeep.isValid() || backupKeep.isNull()) return BackupRotation::DefaultKeep;
    // A missing or null value takes the default, and a negative one becomes 0.
    return qMax(0, backupKeep.toInt());
}

void AutoBackup::run(QWidget* parent, TDm* dm, const LoginState& login)
{
    if (!login.isLoggedIn()) return;
    if (!dm || !dm->DbSetUp.isActive() || dm->DbSetUp.isEmpty()) return;
    Table& setup = dm->DbSetUp;
    const QDate today = Clock::today();
    if (!isDue(setup.field(QStringLiteral("BackupDate")).asString(),
               setup.field(QStringLiteral("BackupChk")).asInteger(), today))
        return;

    const int keep = keepCount(setup.field(QStringLiteral("BackupKeep")).value());
    // If the edit, the write or the post fails, the row is cancelled, the error is shown and no
    // backup runs.
    if (!setup.edit() || !setup.field(QStringLiteral("BackupDate")).setAsString(DateText::fromDate(today)) ||
        !setup.post()) {
        const QString error = setup.lastError();
        setup.cancel();
        Dialogs::error(parent, error);
        return;
    }
    TFrmAutoBackup::execute(parent, dm, keep);
}
