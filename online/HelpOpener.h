#pragma once

#include <QString>

class QWidget;

// The help command: opens the help file from AppPaths::dataDir(), or offers its download.
class HelpOpener
{
public:
    static void open(QWidget* parent);

    static QString helpPath();
    static QString missingQuestion() { return QStringLiteral("도움말 파일이 없습니다. \r다운로드 할까요?"); }
};
