/*
 * Fills the program's own services: the two message windows, opened on the data module's database
 * and queries; the automatic backup's run; and the speaker as the desk's sound.
 */
#include "AppServices.h"

#include "AutoBackup.h"
#include "TDm.h"
#include "TFrmSurem.h"
#include "TFrmXroshot.h"

AppServices AppServices::standard()
{
    AppServices s;
    s.messages.surem = [](QWidget* parent, TDm& dm, QProgressBar* progress) {
        TFrmSurem::execute(parent, dm.database, dm.DmQuery, progress);
    };
    s.messages.xroshot = [](QWidget* parent, TDm& dm) { TFrmXroshot::execute(parent, dm.QrSMS, dm.DmQuery); };
    s.autoBackup = &AutoBackup::run;
    s.sound = std::make_shared<SpeakerSound>();
    return s;
}
