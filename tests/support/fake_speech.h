#pragma once

// A speech listener without a microphone or a model: the test says what the recogniser has heard
// and pushes audio chunks through a capture it holds.

#include "speech/speech_listener.h"

#include <QPointer>

#include <memory>

namespace pellorin::testing {

struct FakeSpeechScript {
    QString heard;         // what the recogniser answers as the words so far
    bool speaking = false; // whether the last chunk held speech
    int begun = 0;         // utterances started
    int finished = 0;      // utterances ended
    bool modelMissing = false;
    bool inputOpens = true;
};

class FakeRecogniser : public speech::Recogniser {
public:
    explicit FakeRecogniser(std::shared_ptr<FakeSpeechScript> script) : m_script(std::move(script)) { }
    void begin() override { ++m_script->begun; }
    void feed(const qint16 *, qsizetype) override { }
    QString partial() override { return m_script->heard; }
    bool hearingSpeech() const override { return m_script->speaking; }
    QString finish() override {
        ++m_script->finished;
        return m_script->heard;
    }

private:
    std::shared_ptr<FakeSpeechScript> m_script;
};

class FakeCapture : public speech::AudioCapture {
public:
    explicit FakeCapture(std::shared_ptr<FakeSpeechScript> script) : m_script(std::move(script)) { }
    bool start() override { return m_script->inputOpens; }
    void stop() override { }
    // One chunk of (silent) audio: the recogniser is then asked what it heard.
    void push() { Q_EMIT samples(QByteArray(320, '\0')); }
    // The input fails while listening; `denied` when the system took away access to it.
    void fail(bool denied) { Q_EMIT failed(QStringLiteral("the input went away"), denied); }

private:
    std::shared_ptr<FakeSpeechScript> m_script;
};

// A listener over the fakes; `capture` follows the capture of the current utterance.
struct FakeSpeech {
    std::shared_ptr<FakeSpeechScript> script = std::make_shared<FakeSpeechScript>();
    std::shared_ptr<QPointer<FakeCapture>> capture = std::make_shared<QPointer<FakeCapture>>();

    std::unique_ptr<speech::SpeechListener> makeListener() const {
        auto script = this->script;
        auto capture = this->capture;
        return std::make_unique<speech::SpeechListener>(
            [script]() -> std::unique_ptr<speech::Recogniser> {
                if (script->modelMissing) {
                    return nullptr;
                }
                return std::make_unique<FakeRecogniser>(script);
            },
            [script, capture]() -> std::unique_ptr<speech::AudioCapture> {
                auto made = std::make_unique<FakeCapture>(script);
                *capture = made.get();
                return made;
            });
    }
    // Says `words` into the current utterance.
    void say(const QString &words) {
        script->heard = words;
        script->speaking = true;
        if (*capture) {
            (*capture)->push();
        }
        script->speaking = false;
    }
};

} // namespace pellorin::testing
