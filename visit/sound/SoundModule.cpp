// The sound module: the one piece of the program that links Qt Multimedia, loaded after the start.
#include "SoundOutput.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace {
// Plays through the default audio output of Qt Multimedia.
class SinkOutput : public SoundOutput
{
public:
    ~SinkOutput() override
    {
        if (m_sink) m_sink->stop();
        delete m_sink;
    }

    void findOutput() override { QMediaDevices::defaultAudioOutput(); }

    bool play(const QByteArray& samples, int sampleRate) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return false;
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) return false;
        // A new sound cuts the previous one short.
        if (m_sink) {
            m_sink->stop();
            m_sink->deleteLater();
        }
        m_buffer.close();
        m_bytes = samples;
        m_buffer.setBuffer(&m_bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_sink = new QAudioSink(device, format);
        m_sink->start(&m_buffer);
        return true;
    }

private:
    QAudioSink* m_sink = nullptr;
    QBuffer m_buffer;
    QByteArray m_bytes;
};

class SinkOutputFactory : public QObject, public SoundOutputFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SoundOutputFactory_iid)
    Q_INTERFACES(SoundOutputFactory)

public:
    SoundOutput* create() override { return new SinkOutput; }
};
} // namespace

#include "SoundModule.moc"
