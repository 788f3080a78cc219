/*
 * Turns speech into text for a form field through a dialog that shows the words as they arrive.
 * VoiceInputButton saves the field's selection, awaits the dialog and then inserts the accepted
 * text there. The dialog drives a DeviceVoiceRecognition, and these share one VoiceService with a
 * single listener. The service's weak `active` pointer decides whose callbacks receive the
 * listener's signals, so starting one recogniser silences another. Code that resumes after a wait
 * first checks that its widget or its claim on the listener still exists.
 */
#include "shared/input/voice_input.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/errors/app_logging.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "speech/speech_listener.h"
#include "state/provider.h"
#include "state/provider_scope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVBoxLayout>

#include <string>

namespace pellorin {

// ---- text rules ----

QString capitaliseDictation(const QString &text) {
    // Looks for the first letter that has two cases and raises it, passing over digits,
    // punctuation and caseless scripts: "12 apples" becomes "12 Apples". Text without such a
    // letter comes back as it was, and a second run changes nothing.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isLetter() && c.toUpper() != c.toLower()) {
            QString result = text;
            result[i] = c.toUpper();
            return result;
        }
        // Letters outside the basic plane take two UTF-16 units, so the pair is joined to test its
        // case and both units are replaced together.
        if (c.isHighSurrogate() && i + 1 < text.size()) {
            const char32_t point = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (QChar::isLetter(point) && QChar::toUpper(point) != QChar::toLower(point)) {
                return text.left(i) + QString::fromUcs4(std::u32string(1, QChar::toUpper(point)).c_str(), 1) +
                       text.mid(i + 2);
            }
            // Steps over the second half of the pair, which is no character by itself.
            ++i;
        }
    }
    return text;
}

DictationInsertion insertDictation(const QString &fieldText, int selectionStart, int selectionEnd,
                                   const QString &dictated) {
    // Worked case: "see you" with the caret at 3 and "soon " dictated. The text before is "see"
    // and the text after " you", so a space is needed only in front; the result is "see Soon you"
    // with the caret at 8.
    const int length = int(fieldText.size());
    int start = selectionStart;
    int end = selectionEnd;
    // One bad end discards the whole selection and the words are appended, so nothing is replaced
    // by accident. The -1 defaults of FieldSelection rely on this.
    if (start < 0 || end < 0 || start > length || end > length) {
        start = end = length;
    }
    if (start > end) {
        std::swap(start, end);
    }
    const QString before = fieldText.left(start);
    const QString after = fieldText.mid(end);
    // A space is added only between the new words and a neighbour that is not whitespace, so the
    // start and end of the field gain none.
    const QString lead = !before.isEmpty() && !before.back().isSpace() ? QStringLiteral(" ") : QString();
    const QString trail = !after.isEmpty() && !after.front().isSpace() ? QStringLiteral(" ") : QString();
    // Trimmed first, so the dictation's own blanks do not double the spaces chosen above. The
    // first letter is raised even in the middle of a sentence.
    const QString inserted = lead + capitaliseDictation(dictated.trimmed()) + trail;
    // The caret lands behind the inserted words and their trailing space, if there is one.
    return {before + inserted + after, int(before.size() + inserted.size())};
}

// ---- the app's one speech service ----

struct DeviceVoiceRecognition::Callbacks {
    // Held through a shared pointer whose identity also serves as the claim on the listener: the
    // service compares pointers, not contents.
    OnError onError;
    OnListening onListening;
    OnResult onResult;
};

// Owns the listener that recognisers take turns using.
class VoiceService {
public:
    explicit VoiceService(SpeechServiceFactory factory) : factory(std::move(factory)) { }
    // The listener is also a child of the application object, which may have deleted it already;
    // the QPointer is then null and the delete does nothing.
    ~VoiceService() { delete listener.data(); }
    VoiceService(const VoiceService &) = delete;
    VoiceService &operator=(const VoiceService &) = delete;

    // Creates the listener and registers its callbacks once; both forward to whichever recogniser is
    // active at the time.
    speech::SpeechListener *voiceListener();

    SpeechServiceFactory factory;
    QPointer<speech::SpeechListener> listener;
    // Weak, so a recogniser that goes away stops receiving signals without the service keeping its
    // callbacks alive.
    std::weak_ptr<DeviceVoiceRecognition::Callbacks> active;
};

// The recogniser, the capture and the microphone test are passed as functions, so SpeechListener
// decides when to run them.
std::unique_ptr<speech::SpeechListener> makeDeviceSpeechService() {
    return std::make_unique<speech::SpeechListener>([] { return speech::makeSphinxRecogniser(); },
                                                    [] { return speech::makeMicrophoneCapture(); },
                                                    [] { return speech::hasMicrophone(); });
}

speech::SpeechListener *VoiceService::voiceListener() {
    // Also null again if the application object deleted the listener, in which case a new one is
    // made.
    if (listener) {
        return listener;
    }
    std::unique_ptr<speech::SpeechListener> made = factory ? factory() : nullptr;
    // No factory, or a factory that returns nothing, means no voice input. Nothing is stored, so
    // the next call tries again.
    if (!made) {
        return nullptr;
    }
    speech::SpeechListener *created = made.release();
    created->setParent(QCoreApplication::instance());
    listener = created;
    // The service owns the listener, so the listener's callbacks never outlive it.
    QObject::connect(created, &speech::SpeechListener::error, created,
                     [this](speech::SpeechErrorCode code, const QString &) {
                         // The lock is taken when the signal arrives and held during the call, so
                         // the callbacks survive even if handling the error drops their
                         // recogniser.
                         if (auto current = active.lock(); current && current->onError) {
                             current->onError(code);
                         }
                     });
    QObject::connect(created, &speech::SpeechListener::status, created, [this](const QString &status) {
        if (auto current = active.lock(); current && current->onListening) {
            // A status other than "listening" counts as not listening.
            current->onListening(status == QLatin1String("listening"));
        }
    });
    // The second argument is ignored, so each delivery of words is passed on in the same way.
    QObject::connect(created, &speech::SpeechListener::result, created, [this](const QString &words, bool) {
        if (auto current = active.lock(); current && current->onResult) {
            current->onResult(words);
        }
    });
    return created;
}

namespace {

// Kept alive so the listener made for one dialog is there for the next.
const state::Provider<std::shared_ptr<VoiceService>> voiceServiceProvider{
    [](state::Ref &ref) { return std::make_shared<VoiceService>(ref.watch(speechServiceFactoryPort)); },
    state::Lifetime::KeepAlive, QStringLiteral("voiceServiceProvider")};

} // namespace

std::shared_ptr<VoiceService> voiceServiceOf(state::ProviderContainer &container) {
    return container.read(voiceServiceProvider);
}

DeviceVoiceRecognition::DeviceVoiceRecognition(std::shared_ptr<VoiceService> service)
    : m_service(std::move(service)), m_callbacks(std::make_shared<Callbacks>()) { }

// Gives up the listener if this recogniser still holds it; otherwise it changes nothing.
DeviceVoiceRecognition::~DeviceVoiceRecognition() { cancel(); }

// m_callbacks is filled by the constructor, so an expired claim, which locks to null, does not
// match.
bool DeviceVoiceRecognition::isActive() const { return m_service && m_service->active.lock() == m_callbacks; }

// Claims the listener, waits until it is ready and then listens. The result is false without a
// service or listener, when the listener reports itself unavailable, or when the claim was lost
// during the wait. After the co_await only locals are used, because this object may be gone by
// then.
QCoro::Task<bool> DeviceVoiceRecognition::start(OnError onError, OnListening onListening, OnResult onResult) {
    // Held for the whole start: the recogniser may go while the model loads.
    const std::shared_ptr<VoiceService> service = m_service;
    if (!service) {
        co_return false;
    }
    // Takes over from another recogniser. The claim is cleared before cancel(), so signals sent
    // while cancelling do not reach the old owner. A restart by the same recogniser skips this.
    if (auto other = service->active.lock(); other && other != m_callbacks) {
        service->active.reset();
        if (service->listener) {
            service->listener->cancel();
        }
    }
    // The callbacks are replaced inside the same shared object, so its identity, and with it the
    // claim, stays the same across retries.
    service->active = m_callbacks;
    *m_callbacks = Callbacks{std::move(onError), std::move(onListening), std::move(onResult)};
    // The callbacks outlive this object if it goes while the model loads.
    const std::weak_ptr<Callbacks> mine = m_callbacks;
    // A QPointer, since the listener can be deleted while it initialises.
    QPointer<speech::SpeechListener> listener = service->voiceListener();
    bool available = false;
    if (listener) {
        QCoro::Task<bool> loading = listener->initialize();
        available = co_await std::move(loading);
    }
    const auto active = service->active.lock();
    // Catches a cancel(), a takeover or the end of this object during loading. The test for an
    // empty claim comes before the comparison because two expired pointers would both lock to null
    // and compare equal.
    if (!listener || !available || !active || active != mine.lock()) {
        co_return false;
    }
    speech::ListenOptions options;
    // Lets the dialog fill its box while the person is still speaking.
    options.partialResults = true;
    options.pauseFor = std::chrono::seconds(5);
    options.listenFor = std::chrono::seconds(60);
    listener->listen(options);
    // True means that listening was requested; the actual state is reported through onListening.
    co_return true;
}

// Leaves the claim in place, unlike cancel(), so words that the listener still delivers after
// stopping reach the callbacks.
void DeviceVoiceRecognition::stop() {
    if (isActive() && m_service->listener) {
        m_service->listener->stop();
    }
}

void DeviceVoiceRecognition::cancel() {
    // Without this test, an old recogniser being destroyed would cut off the one that replaced it.
    if (!isActive()) {
        return;
    }
    // Cleared first, so nothing the listener emits while cancelling comes back to the callbacks.
    m_service->active.reset();
    if (m_service->listener) {
        m_service->listener->cancel();
    }
}

// ---- the dialog ----

namespace detail {

QString voiceErrorText(speech::SpeechErrorCode code) {
    switch (code) {
    case speech::SpeechErrorCode::PermissionDenied:
        return QStringLiteral("Allow microphone and speech recognition access for Pellorin in your device settings, "
                              "then try again.");
    case speech::SpeechErrorCode::NoMatch:
        return QStringLiteral("No speech was detected. Tap Try again when you are ready.");
    // Listed by name instead of under a default, so compilers can warn when a new code is added
    // without a text. These share the general message below.
    case speech::SpeechErrorCode::NotAvailable:
    case speech::SpeechErrorCode::Busy:
    case speech::SpeechErrorCode::Audio: break;
    }
    return QStringLiteral("Dictation stopped. You can use the text below or try again.");
}

} // namespace detail

namespace {

// Runs on two flags and the text: m_starting, m_listening and m_text. Whatever changes one of them
// calls refresh() afterwards, which sets the widgets to match.
class VoiceInputDialog : public DialogFrame {
public:
    explicit VoiceInputDialog(QWidget *parent) : DialogFrame(parent, QStringLiteral("Voice input"), 440) {
        setObjectName(QStringLiteral("voiceInputDialog"));
        auto *statusRow = new QHBoxLayout;
        auto *badge = new QLabel;
        badge->setObjectName(QStringLiteral("voiceBadge"));
        const QPixmap mic = materialPixmap(u"mic", QColor(PellorinTheme::accent), 24, devicePixelRatioF());
        badge->setPixmap(mic);
        // An icon that could not be rendered leaves no empty badge in the row.
        badge->setVisible(!mic.isNull());
        statusRow->addWidget(badge);
        m_status = roleLabel(QString(), QStringLiteral("muted"));
        m_status->setObjectName(QStringLiteral("voiceStatus"));
        statusRow->addWidget(m_status, 1);
        content()->addLayout(statusRow);
        m_error = roleLabel(QString(), QStringLiteral("error"));
        m_error->setObjectName(QStringLiteral("voiceError"));
        content()->addWidget(m_error);
        m_box = new QPlainTextEdit;
        m_box->setObjectName(QStringLiteral("voiceText"));
        // Read-only, so the box and m_text, which recognised() returns, stay the same; the words
        // can still be selected and copied.
        m_box->setReadOnly(true);
        m_box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_box->setPlaceholderText(QStringLiteral("Your words will appear here."));
        m_box->setMinimumHeight(120);
        content()->addWidget(m_box);

        addRejectButton(QStringLiteral("Cancel"));
        m_stopOrRetry = addButton(PellorinButton::Kind::outlined, QStringLiteral("Stop"));
        m_stopOrRetry->setObjectName(QStringLiteral("voiceStopOrRetry"));
        m_use = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Use text"));
        m_use->setObjectName(QStringLiteral("voiceUseText"));
        // One button with two roles: it stops while listening and otherwise starts again. Clicks
        // during a start are ignored, so two starts do not overlap.
        connect(m_stopOrRetry, &QPushButton::clicked, this, [this] {
            if (m_listening && m_recognition) {
                m_recognition->stop();
                // Set at once, without waiting for the listener's status, so the button changes
                // with the click.
                m_listening = false;
                refresh();
            } else if (!m_starting) {
                async::detach(startListening(), this, lcApp);
            }
        });
        refresh();
    }

    QString recognised() const { return m_text; }

    // Runs for the first attempt and for retries. Earlier words stay in m_text until a new result
    // replaces them, so a retry that hears nothing still leaves the old text to use.
    QCoro::Task<> startListening() {
        m_starting = true;
        m_error->clear();
        refresh();
        QPointer<VoiceInputDialog> self(this);
        // Three outcomes: empty when starting threw, false when dictation is unavailable or the
        // claim was lost, true when listening was requested.
        std::optional<bool> started;
        try {
            DeviceVoiceRecognition::OnError onError = [self](speech::SpeechErrorCode code) {
                // A closed dialog waits for its deferred deletion, so late callbacks are dropped
                // by visibility as well as by the pointer.
                if (self && self->isVisible()) {
                    self->m_listening = false;
                    self->m_error->setText(detail::voiceErrorText(code));
                    self->refresh();
                }
            };
            DeviceVoiceRecognition::OnListening onListening = [self](bool listening) {
                if (self && self->isVisible()) {
                    self->m_listening = listening;
                    self->refresh();
                }
            };
            DeviceVoiceRecognition::OnResult onResult = [self](const QString &words) {
                if (self && self->isVisible()) {
                    self->m_text = capitaliseDictation(words);
                    self->m_box->setPlainText(self->m_text);
                    self->refresh();
                }
            };
            // Made once and reused, so a retry renews the same claim instead of looking like a
            // second recogniser.
            if (!m_recognition) {
                state::ProviderContainer *container = state::providerContainerOf(this);
                if (!container) {
                    throw UnboundPortError(speechServiceFactoryPort.name(),
                                           QStringLiteral("was read outside any provider container"));
                }
                m_recognition = std::make_shared<DeviceVoiceRecognition>(voiceServiceOf(*container));
            }
            QCoro::Task<bool> starting =
                m_recognition->start(std::move(onError), std::move(onListening), std::move(onResult));
            started = co_await std::move(starting);
        } catch (...) {
            // The detail goes to the log; the person sees a general text, chosen below because
            // `started` is still empty.
            qCWarning(lcApp) << "Starting dictation failed:" << failureMessage(std::current_exception());
        }
        // The dialog may have been destroyed while the listener was loading, so no member may be
        // touched before this test.
        if (!self) {
            co_return;
        }
        // A successful start leaves the error line alone, since onError may have filled it
        // already.
        if (!started) {
            m_error->setText(QString::fromLatin1(detail::voiceStartFailedText));
        } else if (!*started) {
            m_error->setText(QString::fromLatin1(detail::voiceUnavailableText));
        }
        m_starting = false;
        refresh();
    }

private:
    void refresh() {
        // Starting wins over listening, so a status that arrives before start() returns does not
        // change this line yet.
        m_status->setText(m_starting    ? QStringLiteral("Starting microphone\u2026")
                          : m_listening ? QStringLiteral("Listening\u2026")
                                        : QStringLiteral("Review your text before adding it."));
        m_error->setVisible(!m_error->text().isEmpty());
        setStyleRole(m_box, "listening", m_listening ? QStringLiteral("true") : QStringLiteral("false"));
        m_stopOrRetry->setText(m_listening ? QStringLiteral("Stop") : QStringLiteral("Try again"));
        // Hidden during loading, when a click would have no effect, but shown once listening is
        // reported.
        m_stopOrRetry->setVisible(m_listening || !m_starting);
        // Blank text cannot be accepted.
        m_use->setEnabled(!m_text.trimmed().isEmpty());
        // A failure line shown or gone changes the height the content needs.
        if (isVisible()) {
            fitToContent();
        }
    }

    // Made on the first start, from the container the dialog is shown in; shared with a start still
    // loading the model when the dialog goes.
    std::shared_ptr<DeviceVoiceRecognition> m_recognition;
    // True from construction, so the first refresh() already says the microphone is starting; the
    // caller must therefore call startListening() after opening.
    bool m_starting = true;
    bool m_listening = false;
    QString m_text;
    QLabel *m_status;
    QLabel *m_error;
    QPlainTextEdit *m_box;
    PellorinButton *m_stopOrRetry;
    PellorinButton *m_use;
};

// The defaults lie outside the text on purpose: insertDictation reads them as "append".
struct FieldSelection {
    int start = -1;
    int end = -1;
};

// The field's selection when it has the focus; none (the end of its text) otherwise.
FieldSelection selectionOf(QWidget *field) {
    if (!field || !field->hasFocus()) {
        return {};
    }
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        // QLineEdit reports -1 for both ends when nothing is selected, so the caret position is
        // used for that case.
        if (line->hasSelectedText()) {
            return {line->selectionStart(), line->selectionEnd()};
        }
        return {line->cursorPosition(), line->cursorPosition()};
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        // A text cursor without a selection gives its position for both ends, so no separate case
        // is needed.
        return {plain->textCursor().selectionStart(), plain->textCursor().selectionEnd()};
    }
    if (auto *rich = qobject_cast<QTextEdit *>(field)) {
        return {rich->textCursor().selectionStart(), rich->textCursor().selectionEnd()};
    }
    return {};
}

// Works on the field's current text with a selection that may be older. If the text has shrunk
// below it, insertDictation appends. Other kinds of widget are left unchanged.
void insertAt(QWidget *field, const QString &dictated, FieldSelection selection) {
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        const auto result = insertDictation(line->text(), selection.start, selection.end, dictated);
        line->setText(result.text);
        // Must follow setText(), which moves the caret to the end.
        line->setCursorPosition(result.caret);
        return;
    }
    // Generic because QPlainTextEdit and QTextEdit offer the same calls without a common base
    // class that declares them.
    auto place = [&](auto *editor) {
        const auto result = insertDictation(editor->toPlainText(), selection.start, selection.end, dictated);
        editor->setPlainText(result.text);
        // textCursor() returns a copy, so the new position takes effect only through
        // setTextCursor().
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(result.caret);
        editor->setTextCursor(cursor);
    };
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        place(plain);
    } else if (auto *rich = qobject_cast<QTextEdit *>(field)) {
        place(rich);
    }
}

} // namespace

// Reads the selection at the moment of the call, so a field without focus gets the words at its
// end.
void insertDictationInto(QWidget *field, const QString &dictated) { insertAt(field, dictated, selectionOf(field)); }

QCoro::Task<std::optional<QString>> showVoiceInputDialog(QWidget *context) {
    QPointer<VoiceInputDialog> dialog = new VoiceInputDialog(context);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    // Started after open(), because the callbacks ignore a dialog that is not visible. It is
    // detached so that the wait for the dialog's result can run beside it.
    async::detach(dialog->startListening(), QCoreApplication::instance(), lcApp);
    DialogResult finished(dialog);
    const int result = co_await finished;
    // Stays empty when the dialog is cancelled or destroyed, which sets both apart from accepted
    // text.
    std::optional<QString> text;
    if (dialog) {
        if (result == QDialog::Accepted) {
            text = dialog->recognised();
        }
        dialog->deleteLater(); // cancels its recogniser
    }
    co_return text;
}

VoiceInputButton::VoiceInputButton(QWidget *field, QWidget *parent) : QToolButton(parent), m_field(field) {
    setObjectName(QStringLiteral("voiceInputButton"));
    setStyleRole(this, "variant", QStringLiteral("icon"));
    setToolTip(QStringLiteral("Voice input"));
    setAccessibleName(toolTip());
    // The field keeps the focus, and with it the caret the words go to.
    setFocusPolicy(Qt::NoFocus);
    const QIcon icon = materialIcon(u"mic", PellorinTheme::of(this).onSurface, 20);
    // Without the icon, the button shows its name instead of a blank face.
    if (icon.isNull()) {
        setText(toolTip());
    } else {
        setIcon(icon);
    }
    connect(this, &QToolButton::clicked, this, [this] { async::detach(dictate(), this, lcApp); });
}

QCoro::Task<> VoiceInputButton::dictate() {
    // Further clicks are ignored while a dialog from this button is open.
    if (m_open) {
        co_return;
    }
    m_open = true;
    QPointer<VoiceInputButton> self(this);
    // Saved before the dialog opens and takes the focus; afterwards selectionOf would report none
    // and the words would go to the end.
    const FieldSelection selection = selectionOf(m_field);
    const std::optional<QString> text = co_await showVoiceInputDialog(this);
    // The button can be destroyed along with its screen during dictation, so members are off
    // limits until this check.
    if (!self) {
        co_return;
    }
    m_open = false;
    // Blank text is dropped here because inserting it would still remove the selected words and
    // add spaces.
    if (text && !text->trimmed().isEmpty() && m_field && isVisible()) {
        insertAt(m_field, *text, selection);
    }
}

} // namespace pellorin
