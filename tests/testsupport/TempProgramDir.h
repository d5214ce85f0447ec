#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A throw-away program folder for one test: the program treats it as the executable's folder,
// and XDG_CONFIG_HOME points inside it so the engine's alias file is private too; so does
// XDG_DATA_HOME, should the program take the folder for an installed one.
// Restores all on destruction.
class TempProgramDir
{
public:
    TempProgramDir();
    ~TempProgramDir();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QString configHome() const { return m_dir.filePath(QStringLiteral(".config")); }
    QString dataHome() const { return m_dir.filePath(QStringLiteral(".local/share")); }
    // The default data folder, "Data" beside the program.
    QString dataDir() const { return m_dir.filePath(QStringLiteral("Data")); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfigHome;
    bool m_hadConfigHome = false;
    QByteArray m_oldDataHome;
    bool m_hadDataHome = false;
};
