#include "CheckSound.h"

#include "CheckInDesk.h"
#include "SystemSettings.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtMath>

namespace {
struct Note
{
    double hz; // 0 is a pause
    int ms;
};

QByteArray render(const QList<Note>& notes)
{
    QByteArray out;
    for (const Note& n : notes) {
        const int count = CheckSound::SampleRate * n.ms / 1000;
        // A few milliseconds of fade at both ends, or the speaker clicks.
        const int fade = qMin(count / 4, CheckSound::SampleRate / 200);
        for (int i = 0; i < count; ++i) {
            double v = n.hz > 0 ? qSin(2.0 * M_PI * n.hz * i / CheckSound::SampleRate) : 0.0;
            if (i < fade) v *= double(i) / fade;
            if (count - i < fade) v *= double(count - i) / fade;
            const qint16 s = qint16(v * 0.35 * 32767);
            out.append(char(s & 0xff));
            out.append(char((s >> 8) & 0xff));
        }
    }
    return out;
}
} // namespace

bool CheckSound::enabledBySettings()
{
    return SystemSettings::checkSound();
}

QByteArray CheckSound::samples(Kind kind)
{
    if (kind == Kind::Recorded) return render({{880, 90}, {1320, 130}});
    return render({{220, 160}, {0, 60}, {220, 220}});
}

struct SpeakerSound::Impl
{
    QAudioSink* sink = nullptr;
    QBuffer buffer;
    QByteArray bytes;
};

SpeakerSound::SpeakerSound(QObject* parent) : QObject(parent), d(new Impl) {}

SpeakerSound::~SpeakerSound()
{
    if (d->sink) d->sink->stop();
    delete d->sink;
    delete d;
}

void SpeakerSound::play(Kind kind)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;
    QAudioFormat format;
    format.setSampleRate(SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return;
    // A new check cuts the sound of the previous one short.
    if (d->sink) {
        d->sink->stop();
        d->sink->deleteLater();
    }
    d->buffer.close();
    d->bytes = samples(kind);
    d->buffer.setBuffer(&d->bytes);
    d->buffer.open(QIODevice::ReadOnly);
    d->sink = new QAudioSink(device, format, this);
    d->sink->start(&d->buffer);
}

DeskSounds::DeskSounds(CheckInDesk* desk, CheckSound* sound, bool enabled, QObject* parent)
    : QObject(parent), m_sound(sound), m_enabled(enabled)
{
    connect(desk, &CheckInDesk::checked, this,
            [this](const VisitRecorder::Outcome& outcome) { play(CheckSound::kindFor(outcome)); });
    connect(desk, &CheckInDesk::unknownCard, this, [this] { play(CheckSound::Kind::Refused); });
}

void DeskSounds::play(CheckSound::Kind kind)
{
    if (m_enabled && m_sound) m_sound->play(kind);
}
