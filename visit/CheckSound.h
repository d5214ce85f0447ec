#pragma once

#include "VisitRecorder.h"

#include <QByteArray>
#include <QList>
#include <QObject>

class CheckInDesk;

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

// Plays through the default audio output of Qt Multimedia. A computer without one stays
// silent; that is not an error.
class SpeakerSound : public QObject, public CheckSound
{
    Q_OBJECT
public:
    explicit SpeakerSound(QObject* parent = nullptr);
    ~SpeakerSound() override;
    void play(Kind kind) override;

private:
    struct Impl;
    Impl* d;
};

// Hooks a sound to the desk's outcomes; nothing is played while switched off.
class DeskSounds : public QObject
{
    Q_OBJECT
public:
    DeskSounds(CheckInDesk* desk, CheckSound* sound, bool enabled, QObject* parent = nullptr);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    void play(CheckSound::Kind kind);

    CheckSound* m_sound;
    bool m_enabled;
};
