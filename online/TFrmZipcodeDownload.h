#pragma once

#include "TFrmFileDownload.h"

class TDm;

// Fetches the postal code table into the data folder. The program must start again afterwards.
class TFrmZipcodeDownload : public TFrmFileDownload
{
    Q_OBJECT
public:
    // dm: the data module that has the data folder open, or nullptr.
    explicit TFrmZipcodeDownload(TDm* dm, QWidget* parent = nullptr);

    // Shows the window modally. True: the main window must close now (always, so the program
    // starts again on the new table).
    static bool execute(QWidget* parent, TDm* dm);

protected:
    bool save(const QByteArray& content, QString* error) override;

private:
    TDm* m_dm;
};
