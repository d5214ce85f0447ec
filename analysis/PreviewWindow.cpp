#include "PreviewWindow.h"

#include <QPrintPreviewDialog>
#include <QScreen>

void PreviewWindow::prepare(QPrintPreviewDialog* preview)
{
    // The whole screen also where no window manager maximizes (a kiosk's bare X server).
    if (QScreen* screen = preview->parentWidget() ? preview->parentWidget()->screen() : preview->screen())
        preview->setGeometry(screen->availableGeometry());
    preview->setWindowState(Qt::WindowMaximized);
}
