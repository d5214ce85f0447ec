/*
 * Shows the start-up window and draws its step text and progress bar. The constructor loads the
 * picture beside the program or falls back to drawing its own, centres the window on the primary
 * screen, and starts a 300 ms single-shot delay; when that delay ends it starts a 60 ms tick that
 * moves a block along the bar. showStep sets the text and the done/total count, repaints only the
 * area from y 196 down, and emits stepShown.
 */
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
    // Everything is painted here, over the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fromFile = m_picture.load(AppPaths::programFile(QStringLiteral("pic/splash.jpg")));
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    m_step = preparingText();
    m_busyDelay.setSingleShot(true);
    m_busyDelay.setInterval(300);
    m_busyTick.setInterval(60);
    // The delay's timeout starts the tick; qOverload picks the argument-less start().
    connect(&m_busyDelay, &QTimer::timeout, &m_busyTick, qOverload<>(&QTimer::start));
    connect(&m_busyTick, &QTimer::timeout, this, [this] {
        ++m_busyPhase;
        // Only the bar needs repainting for each phase step.
        update(barRect());
    });
    m_busyDelay.start();
}

void TFrmSplash::showStep(const QString& step, int done, int total)
{
    // E.g. done 3 of total 4 gives "step... 75%"; qBound keeps a done above total at 100%.
    m_step = step + (total > 0 ? QStringLiteral("... %1%").arg(qBound(0, done * 100 / total, 100))
                               : QStringLiteral("..."));
    // A negative total counts as 0, so done is clamped to 0..total.
    m_done = qBound(0, done, qMax(total, 0));
    m_total = qMax(total, 0);
    if (m_total > 0) {
        m_busyDelay.stop();
        m_busyTick.stop();
    } else if (!m_busyTick.isActive() && !m_busyDelay.isActive()) {
        m_busyDelay.start();
    }
    update(stepArea());
    emit stepShown(m_step, percent());
}

int TFrmSplash::percent() const
{
    return m_total > 0 ? m_done * 100 / m_total : -1;
}

// Our own picture. A step shown later repaints only the band below it, and the painter draws
// no more of the picture than that: no copy of it is kept.
void TFrmSplash::drawPicture(QPainter& p)
{
    if (m_fromFile) {
        p.drawPixmap(rect(), m_picture);
        return;
    }
    p.save();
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
    p.restore();
}

void TFrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawPicture(p);
    // On a band of their own, so they read on any picture.
    const QRect band(0, 196, width(), 26);
    p.fillRect(band, QColor(0, 0, 0, 90));
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, m_step);
    const QRect bar = barRect();
    p.fillRect(bar, Qt::white);
    p.setPen(QColor(0x8d, 0xa2, 0xbd));
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    const QRect inside = bar.adjusted(1, 1, -1, -1);
    QRect chunk;
    if (m_total > 0) {
        chunk = QRect(inside.left(), inside.top(), inside.width() * m_done / m_total, inside.height());
    } else if (m_busyTick.isActive()) {
        const int block = inside.width() / 4;
        const int span = inside.width() + block;
        // The bar is 327 wide, so inside is 325, block is 81 and span is 406: the block enters
        // from the left edge, leaves at the right and wraps; intersected clips it to the bar.
        chunk = QRect(inside.left() - block + (m_busyPhase * 8) % span, inside.top(), block, inside.height())
                    .intersected(inside);
    }
    if (!chunk.isEmpty()) p.fillRect(chunk, QColor(0x4d, 0x7b, 0xb3));
}
