/*
 * Drives a SpeechListener with a scripted recogniser and capture, then checks WAV conversion on
 * hand-made samples, and last runs the real recogniser on synthesised speech. The listener tests
 * follow one order: make the listener from a fake, wait for initialize, attach the signal spies,
 * then listen. Words go in through the fake and come out as result, status and error signals,
 * which the spies collect.
 */
#include "async/wait_for.h"
#include "fake_speech.h"

#include "speech/speech_listener.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// Builds a WAV file in memory: a 44-byte header, then the samples in little-endian order,
// interleaved by channel. The bits argument changes only the header fields; the data is 16-bit
// whatever it says.
QByteArray wavFile(int rate, int channels, const QList<qint16> &samples, int bits = 16) {
    QByteArray data;
    for (qint16 s : samples) {
        char bytes[2];
        qToLittleEndian<qint16>(s, bytes);
        data.append(bytes, 2);
    }
    auto u32 = [](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        return QByteArray(b, 4);
    };
    auto u16 = [](quint16 v) {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        return QByteArray(b, 2);
    };
    // Tag 1 means plain PCM. For 8000 Hz stereo at 16 bits the derived fields are 32000 bytes per
    // second and 4 bytes per frame.
    QByteArray fmt = u16(1) + u16(quint16(channels)) + u32(quint32(rate)) + u32(quint32(rate * channels * bits / 8)) +
                     u16(quint16(channels * bits / 8)) + u16(quint16(bits));
    // The RIFF size counts what follows it: 4 for "WAVE", 8 + 16 for the format chunk, 8 for the
    // data header, and the data. Six samples are 12 bytes, so 48 is written.
    return "RIFF" + u32(quint32(4 + 8 + fmt.size() + 8 + data.size())) + "WAVE" + "fmt " + u32(quint32(fmt.size())) +
           fmt + "data" + u32(quint32(data.size())) + data;
}

QList<qint16> samplesOf(const QByteArray &pcm) {
    QList<qint16> out;
    // Testing i + 1 leaves out a lone trailing byte, so an odd-sized buffer is not read past its
    // end.
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
        out.append(qFromLittleEndian<qint16>(pcm.constData() + i));
    }
    return out;
}

class TestSpeech : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Partial words while listening, the final words on stop, and the status on the way.
    void listensAndFinishes() {
        FakeSpeech fake;
        auto listener = fake.makeListener();
        QVERIFY(async::waitForTask(listener->initialize()));
        QSignalSpy results(listener.get(), &speech::SpeechListener::result);
        QSignalSpy statuses(listener.get(), &speech::SpeechListener::status);
        QSignalSpy errors(listener.get(), &speech::SpeechListener::error);
        listener->listen();
        QVERIFY(listener->isListening());
        fake.say("check the");
        fake.say("check the lintel");
        fake.say("check the lintel"); // nothing new: no second report
        // The spies are compared with no event loop in between, so the final result and both
        // closing statuses must be emitted before stop returns.
        listener->stop();
        QVERIFY(!listener->isListening());
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.at(0), (QVariantList{"check the", false}));
        QCOMPARE(results.at(1), (QVariantList{"check the lintel", false}));
        QCOMPARE(results.at(2), (QVariantList{"check the lintel", true}));
        QStringList seen;
        for (const auto &s : statuses) {
            seen << s.first().toString();
        }
        QCOMPARE(seen, (QStringList{"listening", "notListening", "done"}));
        QVERIFY(errors.isEmpty());
    }

    // Listening ends by itself after the pause, or at the overall limit however much is said.
    void pauseAndLimitEndListening_data() {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("keepTalking");
        // Each row sets the rule not under test to 60 seconds, far beyond the five that
        // QTRY_VERIFY waits by default, so only the short one can end listening in time.
        QTest::newRow("pause") << 40 << 60000 << false;
        QTest::newRow("limit while talking") << 60000 << 80 << true;
    }
    void pauseAndLimitEndListening() {
        QFETCH(int, pauseMs);
        QFETCH(int, limitMs);
        QFETCH(bool, keepTalking);
        FakeSpeech fake;
        auto listener = fake.makeListener();
        QVERIFY(async::waitForTask(listener->initialize()));
        QSignalSpy results(listener.get(), &speech::SpeechListener::result);
        listener->listen({true, std::chrono::milliseconds(pauseMs), std::chrono::milliseconds(limitMs)});
        fake.say("level two");
        QTimer talk;
        int words = 0;
        // The counter makes every phrase new, because a repeated one would bring no further
        // partial result.
        QObject::connect(&talk, &QTimer::timeout, [&] { fake.say(QStringLiteral("level two %1").arg(++words)); });
        if (keepTalking) {
            talk.start(10);
        }
        QTRY_VERIFY(!listener->isListening());
        talk.stop();
        QVERIFY(!results.isEmpty());
        QCOMPARE(results.last().at(1).toBool(), true);
        // How many phrases fit in before the limit depends on timing, so only the start of the
        // final text is fixed.
        QVERIFY(results.last().at(0).toString().startsWith("level two"));
    }

    void nothingHeardIsNoMatch() {
        FakeSpeech fake;
        auto listener = fake.makeListener();
        QVERIFY(async::waitForTask(listener->initialize()));
        QSignalSpy errors(listener.get(), &speech::SpeechListener::error);
        QSignalSpy results(listener.get(), &speech::SpeechListener::result);
        // The 30 ms pause runs out even though no word ever arrives, and gives one error in place
        // of an empty final result.
        listener->listen({true, std::chrono::milliseconds(30), std::chrono::seconds(60)});
        QTRY_VERIFY(!listener->isListening());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().value<speech::SpeechErrorCode>(), speech::SpeechErrorCode::NoMatch);
        QVERIFY(results.isEmpty());
    }

    void cancelDropsTheUtterance() {
        FakeSpeech fake;
        auto listener = fake.makeListener();
        QVERIFY(async::waitForTask(listener->initialize()));
        QSignalSpy results(listener.get(), &speech::SpeechListener::result);
        listener->listen();
        fake.say("scaffold");
        listener->cancel();
        QVERIFY(!listener->isListening());
        fake.say("scaffold tower");
        listener->stop();
        QCOMPARE(results.size(), 1); // the partial before the cancel only
        // The count covers cancel and the later stop together: stopping a listener that is already
        // idle must not finish the recogniser again.
        QCOMPARE(fake.script->finished, 1);
    }

    // Separates what initialize detects from what only listen can. A missing model or an input
    // check that returns false makes initialize give false; an input that will not open passes
    // initialize and appears as an Audio error on listen.
    void unavailableWithoutModelOrInput() {
        FakeSpeech noModel;
        noModel.script->modelMissing = true;
        auto withoutModel = noModel.makeListener();
        QVERIFY(!async::waitForTask(withoutModel->initialize()));
        QSignalSpy errors(withoutModel.get(), &speech::SpeechListener::error);
        // Calling listen after a failed initialize is allowed: it reports the error at once and
        // leaves the listener idle.
        withoutModel->listen();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().value<speech::SpeechErrorCode>(), speech::SpeechErrorCode::NotAvailable);
        QVERIFY(!withoutModel->isListening());

        speech::SpeechListener withoutInput(
            [] { return std::make_unique<FakeRecogniser>(std::make_shared<FakeSpeechScript>()); }, {},
            [] { return false; });
        QVERIFY(!async::waitForTask(withoutInput.initialize()));

        FakeSpeech closedInput;
        closedInput.script->inputOpens = false;
        auto listener = closedInput.makeListener();
        QVERIFY(async::waitForTask(listener->initialize()));
        QSignalSpy inputErrors(listener.get(), &speech::SpeechListener::error);
        listener->listen();
        QVERIFY(!listener->isListening());
        QCOMPARE(inputErrors.size(), 1);
        QCOMPARE(inputErrors.first().first().value<speech::SpeechErrorCode>(), speech::SpeechErrorCode::Audio);
    }

    // An input that fails while listening ends the utterance with the code the capture gave.
    void inputFailureCarriesItsCode_data() {
        QTest::addColumn<bool>("denied");
        QTest::addColumn<speech::SpeechErrorCode>("code");
        QTest::newRow("failed") << false << speech::SpeechErrorCode::Audio;
        QTest::newRow("access refused") << true << speech::SpeechErrorCode::PermissionDenied;
    }
    void inputFailureCarriesItsCode() {
        QFETCH(bool, denied);
        QFETCH(speech::SpeechErrorCode, code);
        FakeSpeech fake;
        auto listener = fake.makeListener();
        QVERIFY(async::waitForTask(listener->initialize()));
        QSignalSpy errors(listener.get(), &speech::SpeechListener::error);
        listener->listen();
        // The inner pointer must be set by the time listen returns; it is checked here because the
        // next line dereferences it.
        QVERIFY(*fake.capture);
        (*fake.capture)->fail(denied);
        QVERIFY(!listener->isListening());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().value<speech::SpeechErrorCode>(), code);
        QCOMPARE(errors.first().at(1).toString(), QString("the input went away"));
    }

    void wavIsResampledTo16kMono() {
        // 8 kHz stereo: each frame is averaged, and every sample is followed by an interpolated one.
        const QByteArray stereo = wavFile(8000, 2, {100, 300, 1000, 1000, -400, -200});
        // The frames average to 200, 1000 and -300. Doubling the rate puts the midpoints 600 and
        // 350 between them; the last frame has no successor, so it is repeated.
        QCOMPARE(samplesOf(speech::wavBytesAs16kMono(stereo)), (QList<qint16>{200, 600, 1000, 350, -300, -300}));
        // 16 kHz mono passes unchanged.
        const QList<qint16> same{1, -2, 3, -4};
        QCOMPARE(samplesOf(speech::wavBytesAs16kMono(wavFile(16000, 1, same))), same);
        // Input that cannot be converted gives an empty array: a header declaring 8 bits, a RIFF
        // start with no usable chunks, and no bytes at all.
        QVERIFY(speech::wavBytesAs16kMono(wavFile(16000, 1, same, 8)).isEmpty());
        QVERIFY(speech::wavBytesAs16kMono("RIFF....WAVEjunk").isEmpty());
        QVERIFY(speech::wavBytesAs16kMono(QByteArray()).isEmpty());
    }

    // A sentence spoken by espeak-ng into a WAV file (22,050 Hz) is recognised by the installed model.
    void recognisesSpokenSentence_data() {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QStringList>("mainWords");
        QTest::newRow("greeting") << "hello world" << QStringList{"hello", "world"};
        QTest::newRow("counting") << "one two three four five" << QStringList{"three", "four", "five"};
    }
    // Runs the chain without a listener, from synthesiser to file to samples to recogniser. It
    // fails rather than skips when espeak-ng or the model is absent.
    void recognisesSpokenSentence() {
        QFETCH(QString, sentence);
        QFETCH(QStringList, mainWords);
        const QString espeak = QStandardPaths::findExecutable("espeak-ng");
        QVERIFY2(!espeak.isEmpty(), "espeak-ng is not installed (scripts/install-deps installs it)");
        auto recogniser = speech::makeSphinxRecogniser();
        QVERIFY2(recogniser, "the speech model is not installed (scripts/install-deps installs it)");
        QTemporaryDir folder;
        const QString wav = folder.filePath("sentence.wav");
        QCOMPARE(QProcess::execute(espeak, {"-v", "en-us", "-s", "140", "-w", wav, sentence}), 0);
        const QByteArray pcm = speech::readWavAs16kMono(wav);
        QVERIFY(!pcm.isEmpty());
        recogniser->begin();
        // This views the bytes in place, so pcm must stay alive and unchanged until the last feed.
        const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
        const qsizetype count = pcm.size() / 2;
        // A block of 1600 samples is a tenth of a second at 16 kHz. The last one may be shorter:
        // 4000 samples go in as 1600, 1600 and 800.
        for (qsizetype at = 0; at < count; at += 1600) {
            recogniser->feed(samples + at, std::min<qsizetype>(1600, count - at));
        }
        const QString words = recogniser->finish();
        for (const QString &word : mainWords) {
            // Splitting on spaces demands whole words. Only the main words are required, so "one"
            // and "two" may be misheard in the counting row.
            QVERIFY2(words.split(' ').contains(word), qPrintable(words));
        }
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestSpeech)
#include "test_speech.moc"
