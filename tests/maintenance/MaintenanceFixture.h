#pragma once

#include "FixedClock.h"
#include "LoginState.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"

#include <QApplication>
#include <QJsonObject>
#include <QMap>
#include <QTest>
#include <QTimer>
#include <QVariantList>
#include <QWidget>

#include <functional>

// Name (subfolders as "name/" and "name/inner") to content: everything below a folder, so a
// stray temporary folder shows up as well as a changed byte.
using FolderSnapshot = QMap<QString, QByteArray>;
FolderSnapshot snapshotFolder(const QString& dir);

// Every row of every table, in row order, read through the connection.
using TableDump = QMap<QString, QList<QVariantList>>;
TableDump dumpTables(Database& db);

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& content);

// An archive as Python's zipfile sees it: {"bad": first bad entry or null, "entries": [{name,
// date: [y, m, d, h, min, s], method, sha}]}. Empty with *error set when python3 is missing
// (error "skip") or fails.
QJsonObject readWithPython(const QString& archive, QString* error);
// Info-ZIP's "unzip -t": true when it finds no error; output in *output. Sets *missing when the
// tool is not installed.
bool testWithUnzip(const QString& archive, QString* output, bool* missing);

// A program folder with tables, a data module, a clock at 2024-03-15 09:30:00, scripted dialogs,
// a private trash (XDG_DATA_HOME) and somebody logged in.
class MaintenanceFixture
{
public:
    MaintenanceFixture();
    ~MaintenanceFixture();

    static QDateTime start() { return QDateTime(QDate(2024, 3, 15), QTime(9, 30, 0)); }

    FixedClock clock{start()};
    StoreFixture store;
    ScriptedDialogs dialogs;
    // Who is at the desk, handed to the windows and the automatic backup.
    LoginState login;

    TDm& dm() { return store.dm(); }
    QString dataDir() { return store.dir().dataDir(); }
    QString programDir() { return store.dir().path(); }
    QString backupDir() { return store.dir().filePath(QStringLiteral("Backup")); }
    QString trashFiles() { return store.dir().filePath(QStringLiteral("share/Trash/files")); }

    // A few members with Hangul names, their visits, a pass for every other one and a staff account.
    bool addSampleData(int customers, int visitsEach);
    bool setSetup(const QString& field, const QVariant& value);

private:
    QByteArray m_oldDataHome;
    bool m_hadDataHome = false;
};

// Waits for the run that a click started in a maintenance window to end (its job works on a
// worker; the window shows its outcome when it has ended). False when it is still busy.
template <typename W> bool finishRun(W* window)
{
    return QTest::qWaitFor([window] { return !window->isBusy(); }, 60000);
}

// Runs an action once a visible top-level window of type W shows up (a modal exec() is running);
// gives up after about five seconds.
template <typename W> class WindowWatch
{
public:
    explicit WindowWatch(std::function<void(W*)> action)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, action] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) {
                    m_timer.stop();
                    m_seen = true;
                    action(window);
                    return;
                }
            }
            if (++m_tries > 500) m_timer.stop();
        });
        m_timer.start(10);
    }
    bool seen() const { return m_seen; }

private:
    QTimer m_timer;
    int m_tries = 0;
    bool m_seen = false;
};
