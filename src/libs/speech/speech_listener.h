#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace pellorin::speech {

// Turns 16 kHz mono 16-bit audio into words, one utterance at a time.
class Recogniser {
public:
    virtual ~Recogniser() = default;
    virtual void begin() = 0;
    virtual void feed(const qint16 *samples, qsizetype count) = 0;
    // The words heard so far in this utterance.
    virtual QString partial() = 0;
    // Whether the audio fed last held speech.
    virtual bool hearingSpeech() const = 0;
    // Ends the utterance and answers its words.
    virtual QString finish() = 0;
};

// Where audio comes from: 16 kHz mono signed 16-bit samples, in chunks.
class AudioCapture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Starts capturing; false when there is no input (no device, or it could not be opened).
    virtual bool start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void samples(const QByteArray &pcm);
    // The input went away or failed (its own words); `denied` when the system refused access to it.
    void failed(const QString &message, bool denied = false);
};

// Why listening ended without words, or could not begin.
enum class SpeechErrorCode {
    NoMatch,          // the utterance ended with nothing recognised
    NotAvailable,     // there is no recogniser (no model, or not loaded)
    Busy,             // an utterance is already being heard
    Audio,            // the audio input could not be opened, or it failed while listening
    PermissionDenied, // the system refused access to the audio input
};

struct ListenOptions {
    bool partialResults = true;
    // Listening ends after this long without speech, and after `listenFor` in all.
    std::chrono::milliseconds pauseFor{5000};
    std::chrono::milliseconds listenFor{60000};
};

// The speech-to-text service: listens to one utterance at a time, reports words as they are
// recognised and its status ("listening", "notListening", "done"). Errors carry a code that callers
// act on and, for logs, the input's own words when it gave any.
class SpeechListener : public QObject {
    Q_OBJECT

public:
    using RecogniserFactory = std::function<std::unique_ptr<Recogniser>()>;
    using CaptureFactory = std::function<std::unique_ptr<AudioCapture>()>;

    // `inputAvailable`, when given, tells whether the system has an audio input at all.
    SpeechListener(RecogniserFactory recogniser, CaptureFactory capture, std::function<bool()> inputAvailable = {},
                   QObject *parent = nullptr);
    ~SpeechListener() override;

    // Loads the recogniser once, on a worker thread (a model takes a moment to load); false when
    // there is no model or no audio input. Calls made while it loads wait for the same load.
    QCoro::Task<bool> initialize();
    bool isAvailable() const { return m_recogniser != nullptr; }
    bool isListening() const { return m_capture != nullptr; }

    void listen(ListenOptions options = {});
    // Finishes listening: the final words still arrive.
    void stop();
    // Drops the utterance: nothing more arrives for it.
    void cancel();

Q_SIGNALS:
    void initialised(bool available);
    void result(const QString &words, bool final);
    void error(pellorin::speech::SpeechErrorCode code, const QString &detail);
    void status(const QString &status);

private:
    void onSamples(const QByteArray &pcm);
    void finishUtterance();
    void endCapture();

    RecogniserFactory m_makeRecogniser;
    CaptureFactory m_makeCapture;
    std::function<bool()> m_inputAvailable;
    std::unique_ptr<Recogniser> m_recogniser;
    bool m_loading = false;
    std::unique_ptr<AudioCapture> m_capture;
    ListenOptions m_options;
    QString m_lastPartial;
    QTimer m_pause;
    QTimer m_limit;
};

// The recogniser over the installed model; null when the model is missing or cannot be loaded.
std::unique_ptr<Recogniser> makeSphinxRecogniser(const QString &modelDir = {});
// The default microphone at 16 kHz mono; null when the system has no audio input.
std::unique_ptr<AudioCapture> makeMicrophoneCapture();
bool hasMicrophone();

// The samples of a WAV file (16-bit PCM, any rate and channel count) as 16 kHz mono; empty when the
// file is not such a WAV file.
QByteArray readWavAs16kMono(const QString &path);
QByteArray wavBytesAs16kMono(const QByteArray &wav);

} // namespace pellorin::speech
