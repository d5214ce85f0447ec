#pragma once

#include "StoreFixture.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <functional>

// Members and visits written straight into the tables of a fresh data folder.
class AnalysisFixture
{
public:
    StoreFixture store;

    // Inserts a member; fields not given stay empty.
    void addMember(const QVariantMap& fields);
    void addVisit(const QString& gono, const QString& date, const QString& in = QStringLiteral("09:00:00"));
    // Inserts a pass of a member (dates as "yyyy-MM-dd", "" for no last day).
    void addPass(const QString& gono, const QString& kind, const QString& start, const QString& end, int visits,
                 int left, qint64 amount = 0, const QString& sale = QString(), const QString& staff = QString());
    // Runs a statement on the data folder (for checks and for breaking things on purpose).
    QVariant scalar(const QString& sql);
};

// Runs python3 with a script and arguments; returns its standard output, or fails the test.
bool runPython(const QString& script, const QStringList& args, QString* out);
// pdftotext -bbox of a PDF: every word with its box in points.
struct PdfWord
{
    int page;
    double xMin, yMin, xMax, yMax;
    QString text;
};
bool readPdfWords(const QString& pdf, QList<PdfWord>* words, double* pageHeight = nullptr);
// The words of one page joined in reading order.
QString pdfLine(const QList<PdfWord>& words, int page, double yMin, double yMax);

// Runs an action on the first visible top-level window of type W once a modal loop shows it.
// Gives up after about two seconds.
template <typename W> class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(W*)> action)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, action] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) {
                    m_timer.stop();
                    ++m_runs;
                    action(window);
                    return;
                }
            }
            if (++m_tries > 300) m_timer.stop();
        });
        m_timer.start(10);
    }
    bool ran() const { return m_runs > 0; }

private:
    QTimer m_timer;
    int m_tries = 0;
    int m_runs = 0;
};
