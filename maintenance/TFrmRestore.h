#pragma once

#include "ArchiveWindow.h"

// "자료복구": puts a backup archive back into the data folder, after a safety copy of the data as
// it is ("Auto_YYMMDD_hhmm.zip").
class TFrmRestore : public ArchiveWindow
{
    Q_OBJECT
public:
    explicit TFrmRestore(QWidget* parent = nullptr);

    // Shows the window modally. True when the restored data could not be opened: the logged-in
    // flag is cleared then, and the caller must end the program.
    static bool execute(QWidget* parent, WorkWatcher watcher = {});

    void btnRestoreClick();
    bool mustEndProgram() const { return m_endProgram; }

private:
    bool run(const QString& chosen);

    QPushButton* btnRestore;
    QPushButton* btnClose;
    bool m_endProgram = false;
};
