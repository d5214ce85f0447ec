#pragma once

#include "ArchiveWindow.h"

class LoginState;

// "자료복구": puts a backup archive back into the data folder, after a safety copy of the data as
// it is ("Auto_YYMMDD_hhmm.zip"). The work is a RestoreJob; the window asks, picks the archive
// and shows how the job goes.
class TFrmRestore : public ArchiveWindow
{
    Q_OBJECT
public:
    // login: who is at the desk; logged out when the restored data cannot be opened.
    TFrmRestore(TDm* dm, LoginState& login, QWidget* parent = nullptr);

    // Shows the window modally. True when the restored data could not be opened: the login is
    // ended then, and the caller must end the program.
    static bool execute(QWidget* parent, TDm* dm, LoginState& login, WorkWatcher watcher = {});

    void btnRestoreClick();
    bool mustEndProgram() const { return m_endProgram; }

private:
    QPushButton* btnRestore;
    QPushButton* btnClose;
    LoginState& m_login;
    bool m_endProgram = false;
};
