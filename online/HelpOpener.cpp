/*
 * Opens the help file when it exists in the data directory. Otherwise it asks whether to download
 * it, and runs the download window on yes.
 */
#include "HelpOpener.h"

#include "AppPaths.h"
#include "Dialogs.h"
#include "ShellOpen.h"
#include "TFrmHelpDown.h"

#include <QFileInfo>

QString HelpOpener::helpPath()
{
    return AppPaths::dataFile(TFrmHelpDown::fileName());
}

void HelpOpener::open(QWidget* parent)
{
    const QString path = helpPath();
    if (QFileInfo::exists(path))
        ShellOpen::open(path, AppPaths::dataDir());
    else if (Dialogs::question(parent, missingQuestion()))
        TFrmHelpDown::execute(parent);
}
