#pragma once

#include "TFrmFileDownload.h"

// Fetches the postal code table into the data folder. The program must start again afterwards.
class TFrmZipcodeDownload : public TFrmFileDownload
{
    Q_OBJECT
public:
    explicit TFrmZipcodeDownload(QWidget* parent = nullptr);

    // Shows the window modally. True: the main window must close now (always, so the program
    // starts again on the new table).
    static bool execute(QWidget* parent);

protected:
    bool save(const QByteArray& content, QString* error) override;
};
