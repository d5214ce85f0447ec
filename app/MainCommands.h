#pragma once

#include <QObject>
#include <QString>

class QTableView;
class QToolButton;
class CardReader;
class TDm;
class TFrmMain;

// The main window's commands on customers and visits: the toolbar, the keys of the two grids
// and the card numbers that arrive from the serial reader or the keyboard.
class MainCommands : public QObject
{
    Q_OBJECT
public:
    MainCommands(TFrmMain* window, TDm* dm);

    // Opens the serial reader from the settings row; its error is shown and the program runs on.
    void openReader();
    void closeReader();
    CardReader* reader() const { return m_reader; }
    // While paused (the data files are being archived or replaced), cards from the reader are
    // dropped; a closed customer table drops them too.
    void setCardsPaused(bool paused) { m_paused = paused; }

    void newCustomer();
    void editCustomer();
    void deleteSelected();
    void findCustomer();
    void check();
    void analyze();

    // Characters from the serial reader.
    void serialReceived(const QString& characters);
    // One key typed into a grid; true when it was taken.
    bool gridKey(QTableView* grid, int key, const QString& text);

    // Registration with a given number (an unknown card) or with a generated one (new customer).
    void registerNumber(const QString& number);
    void registerGenerated(const QString& name);

private:
    QToolButton* button(const char* name) const;
    bool enabled(const char* name) const;
    QString cutNumber(const QString& buffer) const;
    bool lookUp(const QString& number);
    void handleNumber(const QString& number);
    void showEngineError(const QString& error);

    TFrmMain* m_window;
    TDm* m_dm;
    CardReader* m_reader;
    bool m_paused = false;
};
