#include "TFrmSplash.h"

#include "AppPaths.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TFrmSplash::TFrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFrmSplash"));
    setFixedSize(375, 250);
    m_fromFile = m_picture.load(AppPaths::programFile(QStringLiteral("pic/splash.jpg")));
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

void TFrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_fromFile) {
        p.drawPixmap(rect(), m_picture);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x3a, 0x8f, 0xc8));
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(QPoint(300, 60), 30 + i * 28, 30 + i * 28);
    QFont title = font();
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 70, width(), 60), Qt::AlignCenter, QStringLiteral("출입 체크 프로그램"));
    QFont sub = font();
    sub.setPixelSize(14);
    p.setFont(sub);
    p.drawText(QRect(0, 140, width(), 30), Qt::AlignCenter, QStringLiteral("Entrylogix"));
    p.drawText(QRect(0, 200, width(), 30), Qt::AlignCenter, QStringLiteral("자료를 준비하고 있습니다..."));
}
