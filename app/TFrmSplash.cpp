#include "TFrmSplash.h"

#include "AppPaths.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

TFrmSplash::TFrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFrmSplash"));
    setFixedSize(375, 250);
    m_fromFile = m_picture.load(AppPaths::programFile(QStringLiteral("pic/splash.jpg")));
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());

    // On a band of their own, so they read on any picture.
    lblStep = new QLabel(preparingText(), this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    lblStep->setGeometry(0, 196, width(), 26);
    lblStep->setAlignment(Qt::AlignCenter);
    lblStep->setAutoFillBackground(true);
    QPalette band = lblStep->palette();
    band.setColor(QPalette::Window, QColor(0, 0, 0, 90));
    band.setColor(QPalette::WindowText, Qt::white);
    lblStep->setPalette(band);
    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setGeometry(24, 226, width() - 48, 14);
    barProgress->setRange(0, 0);
    barProgress->setTextVisible(false);
}

void TFrmSplash::showStep(const QString& step, int done, int total)
{
    lblStep->setText(
        step + (total > 0 ? QStringLiteral("... %1%").arg(qBound(0, done * 100 / total, 100)) : QStringLiteral("...")));
    if (total > 0) {
        barProgress->setRange(0, total);
        barProgress->setValue(qBound(0, done, total));
    } else {
        barProgress->setRange(0, 0);
    }
    emit stepShown(lblStep->text(), percent());
}

QString TFrmSplash::stepText() const
{
    return lblStep->text();
}

int TFrmSplash::percent() const
{
    const int total = barProgress->maximum() - barProgress->minimum();
    return total > 0 ? (barProgress->value() - barProgress->minimum()) * 100 / total : -1;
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
}
