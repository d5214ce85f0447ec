#include "FileListTexts.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>

namespace {
// The columns of QFileSystemModel.
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;
} // namespace

QVariant FileListTexts::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files && role == Qt::DisplayRole) {
        const QModelIndex source = mapToSource(index);
        if (index.column() == kDateColumn) return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        if (index.column() == kTypeColumn && files->isDir(source)) return QStringLiteral("폴더");
    }
    return QIdentityProxyModel::data(index, role);
}

void FileListTexts::attach(QFileDialog* dialog)
{
    dialog->setProxyModel(new FileListTexts(dialog));
}
