#pragma once

#include <QByteArray>
#include <QtPlugin>

// The desk's speaker, in the sound module. The program links no sound library: the module, which
// does, is loaded after the start, so the way to the login window maps none of it.
class SoundOutput
{
public:
    virtual ~SoundOutput() = default;
    // Finds the default audio output ahead of the first sound (the first time connects to the
    // sound server, some tens of milliseconds).
    virtual void findOutput() = 0;
    // Plays 16-bit mono samples at sampleRate through the default audio output, cutting short
    // what still plays; false when there is no output that can play them.
    virtual bool play(const QByteArray& samples, int sampleRate) = 0;
};

class SoundOutputFactory
{
public:
    virtual ~SoundOutputFactory() = default;
    // The caller owns it; it is used and freed on the thread that made it.
    virtual SoundOutput* create() = 0;
};

#define SoundOutputFactory_iid "kr.co.entrylogix.SoundOutputFactory/1.0"
Q_DECLARE_INTERFACE(SoundOutputFactory, SoundOutputFactory_iid)
