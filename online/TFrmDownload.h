#pragma once

#include "TFrmFileDownload.h"

// Fetches the update utility into AppPaths::dataDir(). It is started only by the update command,
// and only when the administrator trusts its digest.
class TFrmDownload : public TFrmFileDownload
{
    Q_OBJECT
public:
    explicit TFrmDownload(QWidget* parent = nullptr);

    static void execute(QWidget* parent);

protected:
    bool save(const QByteArray& content, QString* error) override;
};
