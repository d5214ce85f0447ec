/*
 * Puts program-style texts into a widget-based QFileDialog's list as an identity proxy over its
 * file system model: data() rewrites the display text of the size, type and date columns and
 * passes everything else through. Model signals and the dialog's show and resize events all
 * restart one zero-interval single-shot timer, so a burst of them ends in a single fitColumns() on
 * a later event loop turn.
 */
#include "FileListTexts.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace {
// The columns of QFileSystemModel.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;
} // namespace

FileListTexts::FileListTexts(QFileDialog* dialog) : QIdentityProxyModel(dialog), m_dialog(dialog)
{
    // Rows and their details arrive a few at a time from the dialog's file system thread: the
    // columns are fitted once they have settled.
    m_fit.setSingleShot(true);
    m_fit.setInterval(0);
    connect(&m_fit, &QTimer::timeout, this, &FileListTexts::fitColumns);
    const auto later = [this] { m_fit.start(); };
    connect(this, &QAbstractItemModel::rowsInserted, this, later);
    connect(this, &QAbstractItemModel::dataChanged, this, later);
    connect(this, &QAbstractItemModel::layoutChanged, this, later);
    connect(this, &QAbstractItemModel::modelReset, this, later);
    dialog->installEventFilter(this);
}

// Divides by 1024 until the value is under 1024 or the unit is TB, with one decimal below 10: 1536
// gives 1.5 KB, and 5,000,000,000 gives 4.66 after three divisions, shown as 4.7 GB.
QString FileListTexts::sizeText(qint64 bytes)
{
    const QLocale locale;
    if (bytes < 1024) return QStringLiteral("%1 바이트").arg(locale.toString(bytes));
    double value = bytes / 1024.0;
    const char* unit = "KB";
    for (const char* larger : {"MB", "GB", "TB"}) {
        if (value < 1024) break;
        value /= 1024;
        unit = larger;
    }
    return locale.toString(value, 'f', value < 10 ? 1 : 0) + QLatin1Char(' ') + QLatin1String(unit);
}

// Folders get an empty size and their own type text; a file's type falls through to the model's
// text.
QVariant FileListTexts::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files && role == Qt::DisplayRole) {
        const QModelIndex source = mapToSource(index);
        if (index.column() == kDateColumn) return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        if (index.column() == kTypeColumn && files->isDir(source)) return QStringLiteral("폴더");
        if (index.column() == kSizeColumn) return files->isDir(source) ? QString() : sizeText(files->size(source));
    }
    return QIdentityProxyModel::data(index, role);
}

bool FileListTexts::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialog && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) m_fit.start();
    return QIdentityProxyModel::eventFilter(watched, event);
}

void FileListTexts::fitColumns()
{
    if (!m_dialog) return;
    // Found by the object name Qt gives the list; a view showing another model means the proxy is
    // not in use, so nothing is resized.
    auto* view = m_dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || view->model() != this) return;
    QHeaderView* header = view->header();
    const QAbstractItemView* items = view; // the tree view's own override is not public
    // Only ever wider: a column the user widened stays so.
    for (const int column : {kSizeColumn, kTypeColumn, kDateColumn}) {
        const int wanted = qMax(items->sizeHintForColumn(column), header->sectionSizeHint(column));
        if (header->sectionSize(column) < wanted) header->resizeSection(column, wanted);
    }
}

void FileListTexts::attach(QFileDialog* dialog)
{
    // The dialog becomes the proxy's parent, so the proxy lives and dies with it.
    dialog->setProxyModel(new FileListTexts(dialog));
}
