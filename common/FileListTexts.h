#pragma once

#include <QIdentityProxyModel>
#include <QPointer>
#include <QTimer>

class QFileDialog;

// Qt's own file dialog lists dates in the desk's system locale, sizes in "KiB" and calls a folder
// "Folder" whatever the translations say; this shows dates in the program's locale, sizes in
// bytes, KB, MB and GB, and "폴더", as the rest of the program does, and widens the size, type
// and date columns to their Korean texts. Native dialogs follow the desk instead and are left alone.
class FileListTexts : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit FileListTexts(QFileDialog* dialog);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Puts the texts under the dialog's file list.
    static void attach(QFileDialog* dialog);
    // "512 바이트", "1.5 KB", "24 KB", "3.2 MB".
    static QString sizeText(qint64 bytes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();

    QPointer<QFileDialog> m_dialog;
    QTimer m_fit;
};
