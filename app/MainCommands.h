#pragma once

#include "KeyBurst.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class CardReader;
class CheckInDesk;
class DeskWindowPrompts;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QTableView;
class QWidget;
class LoginState;
class TDm;

// The main window's input turned into the check-in desk's calls: toolbar commands, the keys of
// the two grids, the serial reader's bytes, and a keyboard-type reader's burst wherever the
// focus is in the window.
class MainCommands : public QObject
{
    Q_OBJECT
public:
    struct Views
    {
        QWidget* window = nullptr;
        QTableView* customers = nullptr;
        QTableView* visits = nullptr;
        QListWidget* monitor = nullptr;
    };

    // afterModal runs when a window opened from here has closed.
    MainCommands(TDm* dm, const LoginState* login, const Views& views, std::function<void()> afterModal,
                 QObject* parent = nullptr);
    ~MainCommands() override;

    // The grids and the monitor list, once the window has built them.
    void setViews(const Views& views) { m_views = views; }

    CheckInDesk* desk() const { return m_desk; }
    CardReader* reader() const { return m_reader; }

    // Opens the serial reader from the settings row; its error is shown and the program runs on.
    void openReader();
    void closeReader();

    void newCustomer();
    void editCustomer();
    void deleteSelected();
    void findCustomer();
    void check();

    // One key typed into a grid; true when it was taken.
    bool gridKey(QTableView* grid, const QKeyEvent* key);
    // A key for another widget of the window; true when it ends a reader's burst, which is
    // then taken back out of that widget and handed to the desk.
    bool windowKey(QWidget* target, const QKeyEvent* key);

signals:
    void closeRequested();
    void modeToggleRequested();

private:
    void undoBurst(QWidget* target);

    TDm* m_dm;
    Views m_views;
    std::function<void()> m_afterModal;
    std::unique_ptr<DeskWindowPrompts> m_prompts;
    CheckInDesk* m_desk;
    CardReader* m_reader;
    KeyBurst m_burst;
    QElapsedTimer m_keyClock;
    QPointer<QLineEdit> m_burstEdit;
    QString m_burstText;
    int m_burstCursor = 0;
    bool m_burstModified = false;
};
