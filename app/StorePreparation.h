#pragma once

#include <QObject>
#include <QString>
#include <utility>

// The start's work before any window but the splash: the desk's settings read, the data folder
// found, a restore cut short finished or undone, the tables made or checked, and the upgrade (on
// a big folder of an older version the first visit index takes half a minute). None of it needs
// a window, so the program runs it on a thread of its own while the splash paints; the signals
// reach the splash and the start on theirs, and what is to be said is said there.
class StorePreparation : public QObject
{
    Q_OBJECT
public:
    explicit StorePreparation(QObject* parent = nullptr);
    ~StorePreparation() override;

    void run();

    bool succeeded() const { return m_ok; }
    const QString& error() const { return m_error; }
    // What a finished recovery has to tell before the start goes on; empty when there was none.
    const QString& recoveryReport() const { return m_recoveryReport; }
    // The data module's connection to a folder of files, opened here as the last step and handed to
    // this object's thread (empty on a server, or when it could not be opened: the data module's
    // own open then says why). Taken by the data module; one not taken is closed with this object.
    QString takeOpenedAhead() { return std::exchange(m_openedAhead, QString()); }

    static QString tablesStep() { return QStringLiteral("자료 파일을 확인하고 있습니다"); }
    static QString serverStep() { return QStringLiteral("데이터베이스 서버에 연결하고 있습니다"); }

signals:
    // total 0: the step cannot be measured.
    void stepChanged(const QString& step, int done, int total);
    void finished();

private:
    bool openFolder();

    bool m_ok = false;
    QString m_error;
    QString m_recoveryReport;
    QString m_openedAhead;
};
