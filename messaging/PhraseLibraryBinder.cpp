/*
 * Wires one message window's theme list, phrase grid, save and delete buttons and memo to a
 * PhraseLibrary that works over the window's Query. The constructor fills the theme list with no
 * theme chosen, puts a PhraseModel over the query into the grid as a read-only, single-row view,
 * and then connects each control to one handler. Each handler passes the current theme index to
 * the library and shows any failure in an error box over the memo's window. Text moves between the
 * memo and the library through SmsText: in wire form to save, back in box form to load or display.
 */
#include "PhraseLibraryBinder.h"

#include "DataSetModel.h"
#include "Dialogs.h"
#include "GridBinding.h"
#include "Query.h"
#include "SmsText.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The phrase grid's own column titles over the listing's bare field names.
class PhraseModel : public DataSetModel
{
public:
    // Hands DataSetModel the field names in the order of columns, so grid column i shows field
    // columns[i].field under columns[i].title.
    PhraseModel(DataSet* dataSet, const QList<PhraseLibraryBinder::Column>& columns, QObject* parent)
        : DataSetModel(dataSet, parent), m_columns(columns)
    {
        QStringList fields;
        for (const auto& c : columns)
            fields << c.field;
        setColumns(fields);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only horizontal display headers of known sections take the given titles; every other
        // header request falls through to DataSetModel.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
            return m_columns.at(section).title;
        return DataSetModel::headerData(section, orientation, role);
    }

    int columnCount(const QModelIndex& parent) const override
    {
        // The grid keeps its columns while the list is closed.
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Strings are turned back to box form before line feeds become spaces, so a stored
        // "A\r\nB" shows as "A B" rather than with two spaces.
        QVariant v = DataSetModel::data(index, role);
        // A phrase of several lines shows on one grid line.
        if (role == Qt::DisplayRole && v.typeId() == QMetaType::QString)
            return SmsText::fromWire(v.toString()).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return v;
    }

private:
    // The titles and the column count both come from this list.
    QList<PhraseLibraryBinder::Column> m_columns;
};

} // namespace

// The model and the grid binding are children of this object and are destroyed with it.
PhraseLibraryBinder::PhraseLibraryBinder(const Controls& controls, Query& query, const QList<Column>& columns,
                                         QObject* parent)
    : QObject(parent), m_controls(controls), m_library(query)
{
    QComboBox* themes = controls.themes;
    themes->clear();
    themes->addItems(PhraseLibrary::themes());
    themes->setPlaceholderText(QStringLiteral("선택"));
    // Index -1 leaves the placeholder showing with no theme chosen.
    themes->setCurrentIndex(-1);

    m_model = new PhraseModel(&query, columns, this);
    QTableView* grid = controls.grid;
    grid->setModel(m_model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setVisible(false);
    m_binding = new GridBinding(grid, m_model, this);

    // Connected only after the list is filled and reset, so clearing and filling it does not run
    // themeChanged.
    connect(themes, &QComboBox::currentIndexChanged, this, [this] { themeChanged(); });
    connect(controls.save, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(controls.remove, &QPushButton::clicked, this, [this] { removeClick(); });
    connect(grid, &QTableView::doubleClicked, this, [this] { gridDoubleClick(); });
}

PhraseLibraryBinder::~PhraseLibraryBinder()
{
    // Takes the model out of the grid before the model, a child of this object, is destroyed, so
    // the view is left holding no deleted model.
    if (m_controls.grid) m_controls.grid->setModel(nullptr);
}

int PhraseLibraryBinder::theme() const
{
    return m_controls.themes->currentIndex();
}

void PhraseLibraryBinder::themeChanged()
{
    QString error;
    // The list call reports failure through its return value; only then is the error text shown.
    if (!m_library.list(theme(), &error)) showError(error);
}

void PhraseLibraryBinder::saveClick()
{
    QString error;
    // The memo text goes in wire form. Only Failed uses the library's error text; NothingToSave
    // and NoTheme show the library's fixed messages as information, and Saved shows nothing.
    switch (m_library.save(theme(), SmsText::toWire(m_controls.memo->toPlainText()), &error)) {
    case PhraseLibrary::SaveResult::NothingToSave:
        Dialogs::information(m_controls.memo->window(), PhraseLibrary::nothingToSaveMessage());
        break;
    case PhraseLibrary::SaveResult::NoTheme:
        Dialogs::information(m_controls.memo->window(), PhraseLibrary::noThemeMessage());
        break;
    case PhraseLibrary::SaveResult::Failed:
        showError(error);
        break;
    case PhraseLibrary::SaveResult::Saved:
        break;
    }
}

void PhraseLibraryBinder::removeClick()
{
    QString error;
    // Removal works on the library's current phrase under the chosen theme; the error box appears
    // only when it returns false.
    if (!m_library.removeCurrent(theme(), &error)) showError(error);
}

void PhraseLibraryBinder::gridDoubleClick()
{
    QString text;
    // The memo is changed only when the library has a current phrase; its stored form is turned
    // back to box line feeds first.
    if (m_library.currentText(&text)) m_controls.memo->setPlainText(SmsText::fromWire(text));
}

void PhraseLibraryBinder::showError(const QString& text)
{
    // The box is captioned with the library's error caption.
    Dialogs::error(m_controls.memo->window(), text, PhraseLibrary::errorCaption());
}
