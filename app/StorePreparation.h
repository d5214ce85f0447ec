#pragma once

#include <QObject>
#include <QString>

// The start's work on the data that may take long: the tables made or checked, and the upgrade
// (on a big folder of an older version the first visit index takes half a minute). run() is
// called on a thread of its own; the signals reach the splash and the start on theirs.
class StorePreparation : public QObject
{
    Q_OBJECT
public:
    explicit StorePreparation(const QString& dataFolder, QObject* parent = nullptr);

    void run();

    bool succeeded() const { return m_ok; }
    const QString& error() const { return m_error; }

    static QString tablesStep() { return QStringLiteral("자료 파일을 확인하고 있습니다"); }
    static QString serverStep() { return QStringLiteral("데이터베이스 서버에 연결하고 있습니다"); }

signals:
    // total 0: the step cannot be measured.
    void stepChanged(const QString& step, int done, int total);
    void finished();

private:
    QString m_folder;
    bool m_ok = false;
    QString m_error;
};
