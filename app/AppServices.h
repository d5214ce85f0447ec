#pragma once

#include "CheckSound.h"
#include "TFrmAnalyze.h"

#include <functional>
#include <memory>

class LoginState;
class QWidget;
class TDm;

// What the start-up hands to the main window: the windows of other folders that it opens on
// their behalf, and the automatic backup run when it closes. An empty member is not available.
struct AppServices
{
    TFrmAnalyze::MessageOpeners messages;
    std::function<void(QWidget* parent, TDm* dm, const LoginState& login)> autoBackup;
    // The desk's audible answer; none plays nothing.
    std::shared_ptr<CheckSound> sound;

    // The program's own services.
    static AppServices standard();
};
