#pragma once

#include "VisitRecorder.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <memory>

class CheckInDesk;
class SoundOutput;

// The audible answer at the desk: one sound for a recorded check, another for a refusal, a
// failed write or a card that belongs to nobody. Playing is behind this interface so the desk's
// choice can be checked without a sound device.
class CheckSound
{
public:
    enum class Kind
    {
        Recorded,
        Refused
    };
    virtual ~CheckSound() = default;
    virtual void play(Kind kind) = 0;
    // Readies what playing needs ahead of the first sound, once; false with the reason when the
    // desk cannot play (it then stays silent).
    virtual bool prepare(QString* error = nullptr)
    {
        Q_UNUSED(error);
        return true;
    }

    static Kind kindFor(const VisitRecorder::Outcome& outcome)
    {
        return outcome.recorded ? Kind::Recorded : Kind::Refused;
    }
    // The setting "CheckSound" of System.ini: 1 plays, 0 keeps the desk silent.
    static bool enabledBySettings();

    // Our own two sounds: 16-bit mono samples at SampleRate. Recorded rises in two short notes,
    // Refused is two low buzzes.
    static constexpr int SampleRate = 22050;
    static QByteArray samples(Kind kind);
};

// Plays through the default audio output, by the sound module, which is loaded by prepare() or
// else at the first sound. A computer without the module or without an audio output stays
// silent; that is not an error.
class SpeakerSound : public QObject, public CheckSound
{
    Q_OBJECT
public:
    explicit SpeakerSound(QObject* parent = nullptr);
    ~SpeakerSound() override;
    // Loads the module now (once); false with the reason when it cannot be loaded.
    bool prepare(QString* error = nullptr) override;
    void play(Kind kind) override;

private:
    std::unique_ptr<SoundOutput> m_output;
    QString m_missing;
    bool m_tried = false;
};

// Hooks a sound to the desk's outcomes; nothing is played while switched off. The sound is
// prepared a moment after the window given as parent first shows: not on the way to the login, and
// (unless a card comes at once) not at the first card either.
class DeskSounds : public QObject
{
    Q_OBJECT
public:
    DeskSounds(CheckInDesk* desk, CheckSound* sound, bool enabled, QObject* parent = nullptr);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    static constexpr int PrepareDelayMs = 500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void play(CheckSound::Kind kind);
    void prepareSoon();

    CheckSound* m_sound;
    bool m_enabled;
    bool m_shown = false;
    bool m_preparing = false;
};
