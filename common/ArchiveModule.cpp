/*
 * Reaches the archive module through ProgramModule by its name and turns a loading failure into
 * the user's reinstall text.
 */
#include "ArchiveModule.h"

#include "ArchiveFactory.h"
#include "ProgramModule.h"

ArchiveFactory* ArchiveModule::factory(QString* error)
{
    return ProgramModule::factory<ArchiveFactory>(name(), error);
}

ArchiveFactory* ArchiveModule::zip(QString* error)
{
    QString reason;
    ArchiveFactory* made = factory(&reason);
    // error is set only when loading failed and the caller passed a pointer; the loader's reason
    // is kept in parentheses.
    if (!made && error) *error = missingZipText(reason);
    return made;
}

QString ArchiveModule::missingZipText(const QString& reason)
{
    return QStringLiteral("압축 부분을 불러오지 못했습니다. 프로그램을 다시 설치하세요. (%1)").arg(reason);
}

QString ArchiveModule::missingExcelText(const QString& reason)
{
    return QStringLiteral("엑셀 저장 부분을 불러오지 못했습니다. 프로그램을 다시 설치하세요. (%1)").arg(reason);
}
