#pragma once

#include "ColumnTitles.h"
#include "GridPrintLayout.h"
#include "ListExporter.h"
#include "PassLists.h"
#include "TMyCollection.h"
#include "uQuerySQL.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class AnalysisModel;
class GridBinding;
class QAction;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class TDm;

// The analysis window ("분석"): the member list or the visits of a period in a grid, with
// conditions, sorting, hidden columns, sum and average, export, printing, and the members who
// allow mail handed on to the label and message windows.
class TFrmAnalyze : public QDialog
{
    Q_OBJECT
public:
    // The message windows live in another folder; the start-up hands in how they open, over the
    // data module whose DmQuery holds the mailing list. Without an opener their commands do nothing.
    using XroshotOpener = std::function<void(QWidget* parent, TDm& dm)>;
    using SuremOpener = std::function<void(QWidget* parent, TDm& dm, QProgressBar* progress)>;
    struct MessageOpeners
    {
        XroshotOpener xroshot;
        SuremOpener surem;
    };

    explicit TFrmAnalyze(TDm& dm, QWidget* parent = nullptr, MessageOpeners openers = {});
    ~TFrmAnalyze() override;

    // Shows the window modally over the main window and frees it when it closes.
    static void execute(QWidget* parent, TDm& dm, const MessageOpeners& openers);

    void setMessageOpeners(MessageOpeners openers) { m_openers = std::move(openers); }

    // The report kind chosen in ComboBox1, -1 for none.
    int reportKind() const { return m_kind; }
    const TMyCollection& conditions() const { return m_conditions; }
    QString sortField() const { return m_sortField; }
    QString sortDirection() const { return m_sortDirection; }
    AnalysisModel* model() const { return m_model; }
    // The print layout of the list as it stands, as BtnPrint would preview it.
    GridPrintLayout printLayout();
    // The list's title as printed: its kind, and the period or the month where it has one.
    QString listTitle() const;

    // Handlers, named after their controls.
    void FormActivate();
    void btnFindClick();
    void ComboBox1Change();
    void menuFilterClick();
    void menuFilterClearClick();
    void menuUpSortClick();
    void menuDownSortClick();
    void menuHideClick();
    void menuViewClick();
    void PopupMenuPopup();
    void menuSumClick();
    void btnSaveClick();
    void BtnPrintClick();
    void menuXroshotClick();
    void MenuSuremClick();
    void menuDmClick();
    // The visit charts of the period in the date boxes.
    void btnStatsClick();

    // A copy of the list to a file is under way; the window takes no input meanwhile.
    bool isExporting() const { return m_export != nullptr; }

    // Days without a visit for the quick list of lapsed members; asked when that list is chosen.
    int lapsedDays() const { return m_lapsedDays; }
    // What the pass lists ask for: the days ahead of the expiring list (the visits left come from
    // the settings, as the door warns with them) and the days back of the expired list.
    int expiringDays() const { return m_expiringDays; }
    int expiringVisits() const { return m_expiringVisits; }
    int expiredDays() const { return m_expiredDays; }
    // The sums of the sales list by kind and by staff.
    void menuPassSumsClick();

    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Search();
    bool RunReport();
    void RestoreGridLayout();
    void SaveGridLayout();
    bool RunMailingList(const QString& orderColumn);
    void refreshConditions();
    void sortBy(const QString& direction);
    // The grid's current column, -1 when there is none.
    int selectedColumn() const;
    QList<ListExporter::Column> visibleColumns() const;
    void showProgress(qint64 done, qint64 total);
    void hideProgress();
    void exportFinished();
    // While a copy runs, nothing but its progress takes the user's input.
    void setInputEnabled(bool enabled);
    uQuerySQL::QuickFilter quickFilter() const;
    PassLists::Kind passKind() const;
    PassLists::Params passParams() const;
    // Asks for a number of days; keeps *days when the answer is no such number.
    void askDays(const QString& caption, const QString& prompt, int* days);
    QString firstDay() const;
    QString lastDay() const;

    TDm& m_dm;
    TMyCollection m_conditions;
    ColumnTitles m_titles;
    QString m_sortField;
    QString m_sortDirection;
    int m_kind = -1;
    MessageOpeners m_openers;
    int m_lastColumn = -1;
    QString m_printTitle;
    bool m_closing = false;
    int m_lapsedDays = 30;
    int m_expiringDays = -1; // until asked: the settings' warning days
    int m_expiringVisits = 3;
    int m_expiredDays = 30;
    std::unique_ptr<ListExportJob> m_export;
    QList<QPointer<QWidget>> m_heldBack;

    QDateEdit* Edit1;
    QDateEdit* Edit2;
    QComboBox* ComboBox1;
    QLabel* dspcnt;
    QPushButton* btnFind;
    QPushButton* btnMessage;
    QPushButton* btnSave;
    QPushButton* BtnPrint;
    QPushButton* btnQuit;
    QPushButton* btnStats;
    QTableView* DBGrid;
    QMenu* PopupMenu;
    QAction* menuFilter;
    QAction* menuFilterClear;
    QAction* menuUpSort;
    QAction* menuDownSort;
    QAction* menuHide;
    QAction* menuView;
    QAction* menuXroshot;
    QAction* MenuSurem;
    QAction* menuDm;
    QAction* menuSum;
    QAction* menuPassSums;
    QFrame* pnProgress;
    QProgressBar* ProgressBar;
    QListWidget* ListBox1;
    QListWidget* ListBox2;
    AnalysisModel* m_model;
    GridBinding* m_binding;
};
