/*
 * Draws a pill-shaped two-state switch: the track's colour, the knob's side and the word all
 * follow the checked state. The button starts checked and never takes focus, so keys stay with
 * whatever widget had them. With the 96×40 hint the track is 92×28 with a radius of 14. The knob
 * is 22 across and sits at x 69 when checked or x 5 when not. The word gets a 56-wide box on the
 * side the knob does not cover.
 */
#include "SwitchButton.h"

#include <QPainter>

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize SwitchButton::sizeHint() const
{
    return QSize(96, 40);
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 6, -2, -6);
    const qreal radius = track.height() / 2;
    const QColor on(0x2e, 0x8b, 0x57);
    const QColor off(0xc0, 0x39, 0x2b);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : off);
    p.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 6;
    // The knob keeps a 3-pixel gap from the track's end, matching the 3-pixel inset from the top.
    const qreal x = isChecked() ? track.right() - knob - 3 : track.left() + 3;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // Both boxes share one width; only the left edge moves, so the word sits away from the knob.
    const QRectF textRect =
        isChecked() ? QRectF(track.left() + 8, track.top(), track.width() - knob - 14, track.height())
                    : QRectF(track.left() + knob + 6, track.top(), track.width() - knob - 14, track.height());
    p.drawText(textRect, Qt::AlignCenter, isChecked() ? QStringLiteral("입장") : QStringLiteral("퇴장"));
}
