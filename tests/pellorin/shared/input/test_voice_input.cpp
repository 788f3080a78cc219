/*
 * Tests dictation from the text rules up to the microphone button. Pure functions are checked
 * first, for the capital letter and for placing words at the caret; after them come the
 * recogniser, the dialog and the button, fed by a fake speech service. Words given to the fake
 * travel through the bound service factory to the active listener and then to a callback or the
 * dialog's text. A dialog's result is a task that finishes only once the dialog is closed, so
 * tests keep the task, work the dialog and collect the result last.
 */
#include "async/wait_for.h"
#include "fake_speech.h"

#include "shared/input/voice_input.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "test_registry.h"
#include "condition_wait.h"

using pellorin::testing::waitFor;

using namespace pellorin;

namespace {

// Each test gets a new fake, container and screen from init. Tests steer the fake through
// m_speech, while the code under test reaches it through the factory bound in the container.
class TestVoiceInput : public QObject {
    Q_OBJECT

    testing::FakeSpeech m_speech;
    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<QWidget> m_screen;

    // The voice dialog over the screen once it shows, or null.
    QDialog *voiceDialog(int which = 0) {
        QList<QDialog *> dialogs;
        if (!waitFor(
                [&] {
                    dialogs = m_screen->findChildren<QDialog *>("voiceInputDialog");
                    // The size is checked first, because the dialog asked for may not exist yet on
                    // an early round.
                    return dialogs.size() > which && dialogs.at(which)->isVisible();
                },
                "the voice dialog to show")) {
            return nullptr;
        }
        return dialogs.at(which);
    }
    static QString statusOf(QDialog *dialog) { return dialog->findChild<QLabel *>("voiceStatus")->text(); }
    static QString errorOf(QDialog *dialog) {
        auto *error = dialog->findChild<QLabel *>("voiceError");
        // A hidden label counts as no error, whatever text it still holds. Visibility depends on
        // the parents too, so this works only while the dialog itself is showing.
        return error->isVisible() ? error->text() : QString();
    }
    static QString wordsOf(QDialog *dialog) { return dialog->findChild<QPlainTextEdit *>("voiceText")->toPlainText(); }

private Q_SLOTS:
    void init() {
        // Must come before the binding below, which captures a copy of m_speech. Replacing it
        // later would leave the factory attached to the old fake.
        m_speech = testing::FakeSpeech();
        m_container = std::make_unique<state::ProviderContainer>();
        bindPort(*m_container, speechServiceFactoryPort,
                 SpeechServiceFactory([speech = m_speech] { return speech.makeListener(); }));
        m_screen = std::make_unique<QWidget>();
        state::attachProviderContainer(m_screen.get(), m_container.get());
        m_screen->resize(900, 640);
        m_screen->show();
    }
    void cleanup() {
        // The screen refers to the container by raw pointer and so is destroyed first.
        m_screen.reset();
        m_container.reset();
    }

    void capitalise_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower case") << "hello there"
                                    << "Hello there";
        // The first letter is raised, not the first character: the digit is passed over and the r
        // changes. Text without any letter, as in the next row, stays as it is.
        QTest::newRow("after digits") << "3rd floor"
                                      << "3Rd floor";
        QTest::newRow("digits and punctuation") << "12.5, 3 - 4"
                                                << "12.5, 3 - 4";
        // The rule covers letters outside ASCII as well.
        QTest::newRow("accented") << "\u00E9lan"
                                  << "\u00C9lan";
        QTest::newRow("already capital") << "Brick"
                                         << "Brick";
        QTest::newRow("empty") << ""
                               << "";
    }
    void capitalise() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(capitaliseDictation(text), expected);
    }

    // A selection from start to end is replaced, and equal values mean a plain caret. A space is
    // added on a side only where the words would otherwise touch existing text. The expected caret
    // is the place after everything that was inserted, including an added space.
    void insertion_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("dictated");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");
        QTest::newRow("empty field") << "" << 0 << 0 << "pour the slab"
                                     << "Pour the slab" << 13;
        // Both sides need a space here. The X ends at 5 and the added space after it moves the
        // caret to 6.
        QTest::newRow("caret inside a word") << "abcdef" << 3 << 3 << "x"
                                             << "abc X def" << 6;
        // The space before the caret is reused and one is added after the word: 4 + 3 + 1 = 8.
        QTest::newRow("caret after a space") << "abc def" << 4 << 4 << "new"
                                             << "abc New def" << 8;
        // Here the space is added in front and the one already behind is reused. The caret stops
        // before it, at 3 + 1 + 3 = 7.
        QTest::newRow("caret before a space") << "abc def" << 3 << 3 << "new"
                                              << "abc New def" << 7;
        QTest::newRow("selection replaced") << "replace this word" << 8 << 12 << "that"
                                            << "replace That word" << 12;
        // Outer spaces are removed before insertion, so the caret lands at 7, the length of the
        // trimmed text.
        QTest::newRow("digits trimmed, unchanged") << "" << 0 << 0 << "  12.5, 3 "
                                                   << "12.5, 3" << 7;
        QTest::newRow("invalid selection: the end") << "Note" << -1 << 2 << "more"
                                                    << "Note More" << 9;
        // An end beyond the text makes the whole selection invalid. Cutting it to 2 to 4 instead
        // would replace two letters and give "No More".
        QTest::newRow("selection past the text: the end") << "Note" << 2 << 40 << "more"
                                                          << "Note More" << 9;
    }
    void insertion() {
        QFETCH(QString, field);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, dictated);
        QFETCH(QString, result);
        QFETCH(int, caret);
        const DictationInsertion inserted = insertDictation(field, start, end, dictated);
        QCOMPARE(inserted.text, result);
        QCOMPARE(inserted.caret, caret);
    }

    void insertsIntoFields() {
        auto *line = new QLineEdit("Check lintel", m_screen.get());
        auto *notes = new QPlainTextEdit("Delivered", m_screen.get());
        line->show();
        notes->show();
        m_screen->activateWindow();
        // A field can take the focus only in an active window, and activation is up to the window
        // system, so it has to be waited for.
        QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
        line->setFocus();
        QTRY_VERIFY(line->hasFocus());
        // The second number is a length, not an end: six characters from position 6.
        line->setSelection(6, 6); // "lintel" selected
        insertDictationInto(line, "beam");
        QCOMPARE(line->text(), QStringLiteral("Check Beam"));
        QCOMPARE(line->cursorPosition(), 10);
        // Without the focus the words go at the end.
        insertDictationInto(notes, "on time");
        // The editor's own caret is still at the start of its text, so using it would have put the
        // words in front. The new position is 9 + 1 + 7 = 17.
        QCOMPARE(notes->toPlainText(), QStringLiteral("Delivered On time"));
        QCOMPARE(notes->textCursor().position(), 17);
    }

    // A newer recogniser takes over: the older hears nothing more.
    void oneDictationAtATime() {
        // Both recognisers get the same service, which is how starting the second can end the
        // first.
        const std::shared_ptr<VoiceService> service = voiceServiceOf(*m_container);
        DeviceVoiceRecognition first(service);
        DeviceVoiceRecognition second(service);
        QStringList heardFirst;
        QStringList heardSecond;
        // The third callback receives the heard words; the two left empty are not needed here.
        QVERIFY(async::waitForTask(first.start({}, {}, [&](const QString &w) { heardFirst << w; })));
        m_speech.say("one");
        QVERIFY(async::waitForTask(second.start({}, {}, [&](const QString &w) { heardSecond << w; })));
        // Starting the second was enough to make the first inactive, with no call to stop or
        // cancel it.
        QVERIFY(!first.isActive());
        QVERIFY(second.isActive());
        m_speech.say("two");
        first.stop(); // not active: does not end the second's listening
        m_speech.say("three");
        QCOMPARE(heardFirst, QStringList{"one"});
        QCOMPARE(heardSecond, (QStringList{"two", "three"}));
        second.cancel();
        QVERIFY(!second.isActive());
    }

    // A missing model makes start answer false and not throw. The dialog still opens and explains
    // the problem in its error label.
    void unavailableServiceIsReported() {
        // Changed through the script pointer, so the copy of the fake inside the factory sees it
        // too.
        m_speech.script->modelMissing = true;
        DeviceVoiceRecognition recognition(voiceServiceOf(*m_container));
        QVERIFY(!async::waitForTask(recognition.start({}, {}, {})));
        // The task is kept and not awaited here, because it ends only when the dialog closes and
        // the test still has to close it.
        auto result = showVoiceInputDialog(m_screen.get());
        QDialog *dialog = voiceDialog();
        QVERIFY(dialog);
        QTRY_COMPARE(errorOf(dialog), QString::fromLatin1(detail::voiceUnavailableText));
        QCOMPARE(statusOf(dialog), QStringLiteral("Review your text before adding it."));
        // With no words there is nothing to hand over, so the button stays disabled.
        QVERIFY(!dialog->findChild<QPushButton *>("voiceUseText")->isEnabled());
        dialog->reject();
        // A dismissed dialog gives no value, which callers can tell apart from a text.
        QCOMPARE(async::waitForTask(std::move(result)), std::nullopt);
    }

    void dialogListensAndUsesText() {
        auto result = showVoiceInputDialog(m_screen.get());
        QDialog *dialog = voiceDialog();
        QVERIFY(dialog);
        QTRY_COMPARE(statusOf(dialog), QStringLiteral("Listening\u2026"));
        auto *use = dialog->findChild<QPushButton *>("voiceUseText");
        QVERIFY(!use->isEnabled());
        m_speech.say("pour the");
        // The fake repeats the whole phrase so far, so new words replace the earlier ones.
        // Appending would show "pour the" twice.
        m_speech.say("pour the slab");
        QCOMPARE(wordsOf(dialog), QStringLiteral("Pour the slab"));
        // One button serves both purposes and changes its caption from Stop to Try again, so the
        // same pointer is used throughout.
        auto *stop = dialog->findChild<QPushButton *>("voiceStopOrRetry");
        QCOMPARE(stop->text().trimmed(), QStringLiteral("Stop"));
        stop->click();
        QCOMPARE(statusOf(dialog), QStringLiteral("Review your text before adding it."));
        QCOMPARE(stop->text().trimmed(), QStringLiteral("Try again"));
        use->click();
        // The result is the text as shown in the dialog, already with its capital letter.
        QCOMPARE(async::waitForTask(std::move(result)), std::optional<QString>("Pour the slab"));
    }

    // Only a denied permission and silence have their own advice. The other three codes share one
    // general text that points to the words already heard.
    void serviceErrorsAreExplained_data() {
        QTest::addColumn<speech::SpeechErrorCode>("code");
        QTest::addColumn<QString>("shown");
        const QString allow = "Allow microphone and speech recognition access for "
                              "Pellorin in your device settings, then try again.";
        const QString stopped = "Dictation stopped. You can use the text below or try again.";
        QTest::newRow("permission") << speech::SpeechErrorCode::PermissionDenied << allow;
        QTest::newRow("no match") << speech::SpeechErrorCode::NoMatch
                                  << "No speech was detected. Tap Try again when you are ready.";
        QTest::newRow("audio") << speech::SpeechErrorCode::Audio << stopped;
        QTest::newRow("busy") << speech::SpeechErrorCode::Busy << stopped;
        QTest::newRow("not available") << speech::SpeechErrorCode::NotAvailable << stopped;
    }
    void serviceErrorsAreExplained() {
        QFETCH(speech::SpeechErrorCode, code);
        QFETCH(QString, shown);
        QCOMPARE(detail::voiceErrorText(code), shown);
    }

    // Nothing heard before the pause: the dialog says so and offers another go, which listens again.
    void noSpeechThenTryAgain() {
        auto result = showVoiceInputDialog(m_screen.get());
        QDialog *dialog = voiceDialog();
        QVERIFY(dialog);
        QTRY_COMPARE(statusOf(dialog), QStringLiteral("Listening\u2026"));
        auto *retry = dialog->findChild<QPushButton *>("voiceStopOrRetry");
        // Stopping with no words is reported like silence; with words, as in
        // dialogListensAndUsesText, it leads to the review text.
        retry->click(); // "Stop" with nothing heard
        QCOMPARE(errorOf(dialog), QStringLiteral("No speech was detected. Tap Try again when you are ready."));
        QCOMPARE(retry->text().trimmed(), QStringLiteral("Try again"));
        retry->click();
        QTRY_COMPARE(statusOf(dialog), QStringLiteral("Listening\u2026"));
        // The old error must disappear when listening starts again.
        QCOMPARE(errorOf(dialog), QString());
        // Counts one start for opening the dialog and one for the retry.
        QCOMPARE(m_speech.script->begun, 2);
        dialog->reject();
        QCOMPARE(async::waitForTask(std::move(result)), std::nullopt);
    }

    void newerDialogTakesOver() {
        auto older = showVoiceInputDialog(m_screen.get());
        QDialog *first = voiceDialog(0);
        QVERIFY(first);
        QTRY_COMPARE(statusOf(first), QStringLiteral("Listening\u2026"));
        // Heard before the second dialog exists, so these words belong to the older one and must
        // stay there unchanged.
        m_speech.say("first words");
        auto newer = showVoiceInputDialog(m_screen.get());
        QDialog *second = voiceDialog(1);
        QVERIFY(second);
        QTRY_COMPARE(statusOf(second), QStringLiteral("Listening\u2026"));
        m_speech.say("second words");
        // The older dialog keeps its words but gets none of the new ones.
        QCOMPARE(wordsOf(first), QStringLiteral("First words"));
        QCOMPARE(wordsOf(second), QStringLiteral("Second words"));
        first->reject();
        QCOMPARE(async::waitForTask(std::move(older)), std::nullopt);
        m_speech.say("second words again"); // closing the older dialog did not stop the newer one
        QCOMPARE(wordsOf(second), QStringLiteral("Second words again"));
        second->reject();
        // Awaited although the value is not used, so the dialog's task is finished before cleanup
        // destroys the screen.
        async::waitForTask(std::move(newer));
    }

    void buttonPutsWordsInTheField_data() {
        QTest::addColumn<bool>("use");
        QTest::addColumn<QString>("expected");
        QTest::newRow("use text") << true << "Check Scaffold tags";
        QTest::newRow("cancel") << false << "Check";
    }
    // The button puts the words into its field only after Use text. Cancelling leaves the field
    // untouched, even though words were heard.
    void buttonPutsWordsInTheField() {
        QFETCH(bool, use);
        QFETCH(QString, expected);
        auto *field = new QLineEdit("Check", m_screen.get());
        auto *button = new VoiceInputButton(field, m_screen.get());
        field->show();
        button->show();
        QCOMPARE(button->toolTip(), QStringLiteral("Voice input"));
        button->click();
        QDialog *dialog = voiceDialog();
        QVERIFY(dialog);
        QTRY_COMPARE(statusOf(dialog), QStringLiteral("Listening\u2026"));
        m_speech.say("scaffold tags");
        if (use) {
            dialog->findChild<QPushButton *>("voiceUseText")->click();
        } else {
            dialog->reject();
        }
        // A hidden dialog would still be found, so this waits until it has really been deleted
        // before the field is read.
        QTRY_VERIFY(!m_screen->findChild<QDialog *>("voiceInputDialog"));
        QCOMPARE(field->text(), expected);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestVoiceInput)
#include "test_voice_input.moc"
