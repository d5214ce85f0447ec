/*
 * Builds the check and refusal tones as signed 16-bit samples, low byte first, and plays them
 * through a sound output loaded as a program module on first use. DeskSounds ties the desk's
 * signals to the sound: each handled check plays the kind chosen for its outcome, and each unknown
 * card plays the refusal tone. Loading waits until the window has been shown and a short delay has
 * passed, and each SpeakerSound tries it once.
 */
#include "CheckSound.h"

#include "CheckInDesk.h"
#include "SystemSettings.h"

#include "ProgramModule.h"
#include "SoundOutput.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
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
        // The fade is at most a quarter of the note and at most SampleRate/200 samples, which is 5
        // ms.
        const int count = CheckSound::SampleRate * n.ms / 1000;
        // A few milliseconds of fade at both ends, or the speaker clicks.
        const int fade = qMin(count / 4, CheckSound::SampleRate / 200);
        for (int i = 0; i < count; ++i) {
            double v = n.hz > 0 ? qSin(2.0 * M_PI * n.hz * i / CheckSound::SampleRate) : 0.0;
            if (i < fade) v *= double(i) / fade;
            if (count - i < fade) v *= double(count - i) / fade;
            // The sine stays within ±1, so scaling by 0.35 gives at most about 11468, well inside
            // qint16.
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
    // Recorded is a rising pair of short high tones; every other kind gets two low 220 Hz tones
    // with a 60 ms pause between them.
    if (kind == Kind::Recorded) return render({{880, 90}, {1320, 130}});
    return render({{220, 160}, {0, 60}, {220, 220}});
}

SpeakerSound::SpeakerSound(QObject* parent) : QObject(parent) {}

SpeakerSound::~SpeakerSound() = default;

bool SpeakerSound::prepare(QString* error)
{
    // Only the first call loads the module. After a failure the missing text is kept, and later
    // calls stay silent without retrying.
    if (!m_tried) {
        m_tried = true;
        if (auto* factory =
                ProgramModule::factory<SoundOutputFactory>(QStringLiteral("entrylogix_sound"), &m_missing)) {
            m_output.reset(factory->create());
            m_output->findOutput();
        }
    }
    if (!m_output && error) *error = m_missing;
    return bool(m_output);
}

void SpeakerSound::play(Kind kind)
{
    if (prepare()) m_output->play(samples(kind), SampleRate);
}

DeskSounds::DeskSounds(CheckInDesk* desk, CheckSound* sound, bool enabled, QObject* parent)
    : QObject(parent), m_sound(sound), m_enabled(enabled)
{
    connect(desk, &CheckInDesk::checked, this,
            [this](const VisitRecorder::Outcome& outcome) { play(CheckSound::kindFor(outcome)); });
    connect(desk, &CheckInDesk::unknownCard, this, [this] { play(CheckSound::Kind::Refused); });
    // A window that is still hidden is watched for its first Show; one that is already visible
    // allows preparing at once.
    if (auto* window = qobject_cast<QWidget*>(parent)) {
        m_shown = window->isVisible();
        if (!m_shown) window->installEventFilter(this);
    }
    prepareSoon();
}

void DeskSounds::setEnabled(bool enabled)
{
    m_enabled = enabled;
    prepareSoon();
}

bool DeskSounds::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        // Removing the filter makes it act on the first Show only.
        watched->removeEventFilter(this);
        m_shown = true;
        prepareSoon();
    }
    return false;
}

void DeskSounds::prepareSoon()
{
    // Loading the sound takes some tens of milliseconds: after the window has painted, while the
    // desk waits for its first card.
    if (!m_enabled || !m_shown || !m_sound || m_preparing) return;
    // m_preparing is never reset, so at most one timer is started. A desk made enabled later still
    // prepares if it has not yet.
    m_preparing = true;
    QTimer::singleShot(PrepareDelayMs, this, [this] { m_sound->prepare(); });
}

void DeskSounds::play(CheckSound::Kind kind)
{
    if (m_enabled && m_sound) m_sound->play(kind);
}
