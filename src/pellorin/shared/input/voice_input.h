#pragma once

#include "core/ports/port.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

namespace speech {
class SpeechListener;
enum class SpeechErrorCode;
} // namespace speech
namespace state {
class ProviderContainer;
}

// `text` with its first letter that has an upper-case form in upper case ("3rd floor" -> "3Rd floor").
QString capitaliseDictation(const QString &text);

// A dictated text placed into a field's text: the selection [selectionStart, selectionEnd) is replaced
// (the end of the text for both when either is invalid); one space is added before it when the text
// before does not end in white space, one after it when the text after does not begin with it.
struct DictationInsertion {
    QString text;
    int caret = 0;
};
DictationInsertion insertDictation(const QString &fieldText, int selectionStart, int selectionEnd,
                                   const QString &dictated);

// How the app's speech service is made on first use: the composition root binds the microphone and
// the installed model (makeDeviceSpeechService); tests bind a fake.
using SpeechServiceFactory = std::function<std::unique_ptr<speech::SpeechListener>()>;
inline const Port<SpeechServiceFactory> speechServiceFactoryPort =
    declarePort<SpeechServiceFactory>("speechServiceFactoryPort");
std::unique_ptr<speech::SpeechListener> makeDeviceSpeechService();

// The app's one speech service: the listener made by the container's speechServiceFactoryPort, and
// the recogniser it serves.
class VoiceService;
std::shared_ptr<VoiceService> voiceServiceOf(state::ProviderContainer &container);

// One dictation's hold on the app's speech service. Only one recogniser is active in the app: a new
// one that starts cancels the one before, which hears nothing more.
class DeviceVoiceRecognition {
public:
    using OnError = std::function<void(speech::SpeechErrorCode code)>;
    using OnListening = std::function<void(bool listening)>;
    using OnResult = std::function<void(const QString &words)>;

    explicit DeviceVoiceRecognition(std::shared_ptr<VoiceService> service);
    ~DeviceVoiceRecognition();
    DeviceVoiceRecognition(const DeviceVoiceRecognition &) = delete;
    DeviceVoiceRecognition &operator=(const DeviceVoiceRecognition &) = delete;

    // True when listening has begun; false when the service is unavailable or another recogniser
    // took over meanwhile (the service's first start loads the speech model). May throw.
    QCoro::Task<bool> start(OnError onError, OnListening onListening, OnResult onResult);
    // Finishes listening (the last words still arrive), if this one is active.
    void stop();
    // If this one is active: it stops being active and the listening is dropped.
    void cancel();
    bool isActive() const;

    struct Callbacks;

private:
    std::shared_ptr<VoiceService> m_service;
    std::shared_ptr<Callbacks> m_callbacks;
};

// The microphone button beside a text field (QLineEdit, QPlainTextEdit or QTextEdit): it opens the
// voice dialog and puts the dictated text in at the caret.
class VoiceInputButton : public QToolButton {
    Q_OBJECT

public:
    explicit VoiceInputButton(QWidget *field, QWidget *parent = nullptr);
    QWidget *field() const { return m_field; }

private:
    QCoro::Task<> dictate();
    QPointer<QWidget> m_field;
    bool m_open = false;
};

// The voice dialog: listens, shows the words, and closes with them on "Use text"; none otherwise.
QCoro::Task<std::optional<QString>> showVoiceInputDialog(QWidget *context);

// Puts dictated text into a text field at its caret or selection, as the button does.
void insertDictationInto(QWidget *field, const QString &dictated);

namespace detail {
// The dialog's error text for an error of the speech service.
QString voiceErrorText(speech::SpeechErrorCode code);
inline constexpr auto voiceUnavailableText = "Speech recognition is unavailable. Check microphone and speech "
                                             "permissions in your device settings. You can also use keyboard "
                                             "dictation.";
inline constexpr auto voiceStartFailedText =
    "Could not start dictation. Check your microphone and speech permissions, then try again.";
} // namespace detail

} // namespace pellorin
