#pragma once

#include <QIdentityProxyModel>

class QFileDialog;

// Qt's own file dialog lists dates in the desk's system locale and calls a folder "Folder"
// whatever the translations say; this shows dates in the program's locale and "폴더", as the
// rest of the program does. Native dialogs follow the desk instead and are left alone.
class FileListTexts : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Puts the texts under the dialog's file list.
    static void attach(QFileDialog* dialog);
};
