#include "speech/speech_listener.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

namespace pellorin::speech {

namespace {

QAudioFormat speechFormat() {
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// The system's default microphone, read in 16 kHz mono chunks as they arrive.
class MicrophoneCapture : public AudioCapture {
public:
    explicit MicrophoneCapture(const QAudioDevice &device) : m_device(device) { }
    ~MicrophoneCapture() override { stop(); }

    bool start() override {
        m_source = new QAudioSource(m_device, speechFormat(), this);
        connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError) {
                Q_EMIT failed(QStringLiteral("the microphone stopped"));
            }
        });
        m_input = m_source->start();
        if (!m_input || m_source->error() != QAudio::NoError) {
            return false;
        }
        connect(m_input, &QIODevice::readyRead, this, [this] {
            const QByteArray chunk = m_input->readAll();
            if (!chunk.isEmpty()) {
                Q_EMIT samples(chunk);
            }
        });
        return true;
    }
    void stop() override {
        if (m_source) {
            m_source->disconnect(this);
            m_source->stop();
            m_source->deleteLater();
            m_source = nullptr;
            m_input = nullptr;
        }
    }

private:
    QAudioDevice m_device;
    QAudioSource *m_source = nullptr;
    QIODevice *m_input = nullptr;
};

} // namespace

bool hasMicrophone() { return !QMediaDevices::defaultAudioInput().isNull(); }

std::unique_ptr<AudioCapture> makeMicrophoneCapture() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull() || !device.isFormatSupported(speechFormat())) {
        return nullptr;
    }
    return std::make_unique<MicrophoneCapture>(device);
}

} // namespace pellorin::speech
