#pragma once

#include "PhraseLibrary.h"

#include <QList>
#include <QObject>
#include <QPointer>

class DataSetModel;
class GridBinding;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// Ties the phrase library to one message window's own controls and query: the theme list, the
// read-only phrase grid, the save and delete buttons and the message memo. The memo's own change
// handling (its byte counter) runs after a phrase is copied in, so it cuts a phrase too long
// for the message.
class PhraseLibraryBinder : public QObject
{
    Q_OBJECT
public:
    struct Column
    {
        QString field; // as the listing names it: "num" or "atext"
        QString title;
    };

    struct Controls
    {
        QComboBox* themes = nullptr;
        QTableView* grid = nullptr;
        QPushButton* save = nullptr;
        QPushButton* remove = nullptr;
        QPlainTextEdit* memo = nullptr;
    };

    PhraseLibraryBinder(const Controls& controls, Query& query, const QList<Column>& columns,
                        QObject* parent = nullptr);
    ~PhraseLibraryBinder() override;

    PhraseLibrary& library() { return m_library; }
    DataSetModel* model() const { return m_model; }
    // The theme list's index, -1 while "선택" is shown.
    int theme() const;

    // The window's handlers.
    void themeChanged();
    void saveClick();
    void removeClick();
    void gridDoubleClick();

private:
    void showError(const QString& text);

    Controls m_controls;
    PhraseLibrary m_library;
    DataSetModel* m_model;
    GridBinding* m_binding;
};
