#include "AppServices.h"

#include "AutoBackup.h"
#include "TFrmSurem.h"
#include "TFrmXroshot.h"

AppServices AppServices::standard()
{
    AppServices s;
    s.messages.surem = [](QWidget* parent, QProgressBar* progress) { TFrmSurem::execute(parent, progress); };
    s.messages.xroshot = [](QWidget* parent) { TFrmXroshot::execute(parent); };
    s.autoBackup = &AutoBackup::run;
    s.sound = std::make_shared<SpeakerSound>();
    return s;
}
