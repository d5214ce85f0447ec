/*
 * Declares the help file download window, whose single fixed file name gives both the server path
 * and the saved file.
 */
#pragma once

#include "TFrmFileDownload.h"

// Fetches the help file into AppPaths::dataDir().
class TFrmHelpDown : public TFrmFileDownload
{
    Q_OBJECT
public:
    explicit TFrmHelpDown(QWidget* parent = nullptr);

    static void execute(QWidget* parent);
    static QString fileName() { return QStringLiteral("Entrylogix.chm"); }

protected:
    bool save(const QByteArray& content, QString* error) override;
};
