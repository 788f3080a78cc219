#include "speech/speech_listener.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QPointer>
#include <QtConcurrent>

namespace pellorin::speech {

SpeechListener::SpeechListener(RecogniserFactory recogniser, CaptureFactory capture,
                               std::function<bool()> inputAvailable, QObject *parent)
    : QObject(parent), m_makeRecogniser(std::move(recogniser)), m_makeCapture(std::move(capture)),
      m_inputAvailable(std::move(inputAvailable)) {
    m_pause.setSingleShot(true);
    m_limit.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &SpeechListener::finishUtterance);
    connect(&m_limit, &QTimer::timeout, this, &SpeechListener::finishUtterance);
}

SpeechListener::~SpeechListener() { endCapture(); }

QCoro::Task<bool> SpeechListener::initialize() {
    if (m_inputAvailable && !m_inputAvailable()) {
        co_return false;
    }
    if (m_recogniser || !m_makeRecogniser) {
        co_return m_recogniser != nullptr;
    }
    QPointer<SpeechListener> self(this);
    if (m_loading) {
        const bool available = co_await qCoro(this, &SpeechListener::initialised);
        co_return available;
    }
    m_loading = true;
    // The loaded recogniser comes back through a holder: it is handed over, never copied.
    auto loaded = std::make_shared<std::unique_ptr<Recogniser>>();
    QFuture<void> loading = QtConcurrent::run([make = m_makeRecogniser, loaded] { *loaded = make(); });
    co_await loading;
    if (!self) {
        co_return false;
    }
    m_loading = false;
    m_recogniser = std::move(*loaded);
    const bool available = m_recogniser != nullptr;
    Q_EMIT initialised(available);
    co_return available;
}

void SpeechListener::listen(ListenOptions options) {
    if (!m_recogniser) {
        Q_EMIT error(SpeechErrorCode::NotAvailable, QString());
        return;
    }
    if (m_capture) {
        Q_EMIT error(SpeechErrorCode::Busy, QString());
        return;
    }
    std::unique_ptr<AudioCapture> capture = m_makeCapture ? m_makeCapture() : nullptr;
    if (!capture) {
        Q_EMIT error(SpeechErrorCode::Audio, QStringLiteral("no audio input"));
        return;
    }
    m_options = options;
    m_lastPartial.clear();
    m_recogniser->begin();
    m_capture = std::move(capture);
    connect(m_capture.get(), &AudioCapture::samples, this, &SpeechListener::onSamples);
    connect(m_capture.get(), &AudioCapture::failed, this, [this](const QString &message, bool denied) {
        endCapture();
        Q_EMIT status(QStringLiteral("notListening"));
        Q_EMIT error(denied ? SpeechErrorCode::PermissionDenied : SpeechErrorCode::Audio, message);
    });
    if (!m_capture->start()) {
        endCapture();
        Q_EMIT error(SpeechErrorCode::Audio, QStringLiteral("the audio input could not be opened"));
        return;
    }
    m_pause.start(m_options.pauseFor);
    m_limit.start(m_options.listenFor);
    Q_EMIT status(QStringLiteral("listening"));
}

void SpeechListener::stop() {
    if (m_capture) {
        finishUtterance();
    }
}

void SpeechListener::cancel() {
    if (!m_capture) {
        return;
    }
    endCapture();
    m_recogniser->finish();
    Q_EMIT status(QStringLiteral("notListening"));
}

void SpeechListener::onSamples(const QByteArray &pcm) {
    if (!m_capture) {
        return;
    }
    m_recogniser->feed(reinterpret_cast<const qint16 *>(pcm.constData()), pcm.size() / qsizetype(sizeof(qint16)));
    const bool speaking = m_recogniser->hearingSpeech();
    if (!m_options.partialResults) {
        if (speaking) {
            m_pause.start(m_options.pauseFor);
        }
        return;
    }
    const QString words = m_recogniser->partial();
    if (speaking || words != m_lastPartial) {
        m_pause.start(m_options.pauseFor); // a pause counts from the last thing heard
    }
    if (words != m_lastPartial) {
        m_lastPartial = words;
        Q_EMIT result(words, false);
    }
}

void SpeechListener::finishUtterance() {
    if (!m_capture) {
        return;
    }
    endCapture();
    const QString words = m_recogniser->finish().trimmed();
    Q_EMIT status(QStringLiteral("notListening"));
    if (words.isEmpty()) {
        Q_EMIT error(SpeechErrorCode::NoMatch, QString());
    } else {
        Q_EMIT result(words, true);
    }
    Q_EMIT status(QStringLiteral("done"));
}

void SpeechListener::endCapture() {
    m_pause.stop();
    m_limit.stop();
    if (auto capture = std::move(m_capture)) {
        capture->disconnect(this);
        capture->stop();
    }
}

} // namespace pellorin::speech
