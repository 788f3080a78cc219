// The forms of awaited statement the house rule allows (docs/layout.md), run under the compiler
// the tree is built with. The awaited coroutines suspend before they read what they were given, so
// a temporary freed too early or freed twice shows as a wrong text or a count of live parts that is
// not zero afterwards.
#include "async/timeout.h"
#include "async/wait_for.h"

#include <QCoroTask>

#include <functional>
#include <optional>

#include "test_registry.h"

using namespace pellorin::async;
using namespace std::chrono_literals;

namespace {

// Above zero after a run means a part was never destroyed; below zero means one was destroyed
// twice.
int liveParts = 0;

// An object that needs destroying, counted: made minus destroyed.
struct Part {
    QString text;
    explicit Part(QString value) : text(std::move(value)) { ++liveParts; }
    // Copying and moving each make another object whose destructor will run, so both count up. A
    // part that was moved from still counts until it dies. Assignment makes no object and leaves
    // the count alone.
    Part(const Part &other) : text(other.text) { ++liveParts; }
    Part(Part &&other) noexcept : text(std::move(other.text)) { ++liveParts; }
    Part &operator=(const Part &) = default;
    Part &operator=(Part &&) noexcept = default;
    ~Part() { --liveParts; }
};

Part makePart(const QString &text) { return Part(text + QStringLiteral(" part")); }

// The parameter is kept in this coroutine's own frame, so it survives the suspension whatever
// becomes of the caller's object.
QCoro::Task<QString> readPartByValue(Part part) {
    co_await delay(1ms);
    co_return part.text;
}

// Only the reference is kept here. The part must stay alive in the awaiting coroutine until the
// whole awaited expression ends, or the read after the delay finds a dead object.
QCoro::Task<QString> readPartByReference(const Part &part) {
    co_await delay(1ms);
    co_return part.text;
}

QCoro::Task<QString> readTextByReference(const QString &text) {
    co_await delay(1ms);
    co_return text;
}

// The function object is held by value together with what it captured, so a captured Part is
// copied and counted as well.
QCoro::Task<QString> readThroughFunction(std::function<QString()> read) {
    co_await delay(1ms);
    co_return read();
}

QCoro::Task<QString> readParts(const QList<Part> &parts) {
    co_await delay(1ms);
    QStringList texts;
    for (const Part &part : parts) {
        texts << part.text;
    }
    co_return texts.join(QLatin1Char('+'));
}

QCoro::Task<bool> answerYes() {
    co_await delay(1ms);
    co_return true;
}

// Temporaries made by calls inside the awaited expression: allowed.
QCoro::Task<QString> constructedByValue() { co_return co_await readPartByValue(Part(QStringLiteral("by value"))); }

QCoro::Task<QString> constructedByReference() {
    co_return co_await readPartByReference(Part(QString::fromLatin1("by reference")));
}

QCoro::Task<QString> returnedByCall() { co_return co_await readPartByReference(makePart(QStringLiteral("returned"))); }

QCoro::Task<QString> textFromCalls() {
    const std::optional<QString> missing;
    // The optional is empty, so the text is "fallback" followed by "2". The joined string is a
    // temporary that must last through the delay.
    co_return co_await readTextByReference(missing.value_or(QStringLiteral("fallback")) + QString::number(2));
}

// What the rule sends to a statement of its own first.
QCoro::Task<QString> lambdaNamedFirst() {
    const auto read = [part = Part(QStringLiteral("captured"))] { return part.text; };
    // The call converts the closure to a std::function with a Part of its own, while the named
    // closure keeps the first one until this coroutine ends.
    co_return co_await readThroughFunction(read);
}

QCoro::Task<QString> bracedListNamedFirst() {
    // The two parts in the braces die at the end of this statement, before anything suspends; the
    // list goes on with its own copies.
    const QList<Part> parts{Part(QStringLiteral("a")), Part(QStringLiteral("b"))};
    co_return co_await readParts(parts);
}

QCoro::Task<QString> choiceNamedFirst() {
    // True when the test has reset the counter and nothing is left alive, which gives "wide". A
    // part left over would choose "narrow" and fail the comparison.
    const bool wide = liveParts == 0;
    const Part chosen = wide ? Part(QStringLiteral("wide")) : Part(QStringLiteral("narrow"));
    co_return co_await readPartByReference(chosen);
}

QCoro::Task<QString> conditionAwaitedFirst() {
    const bool first = co_await answerYes();
    // Awaited whatever the first answer was, unlike an await placed to the right of &&.
    const bool second = co_await answerYes();
    const Part verdict(first && second ? QStringLiteral("both") : QStringLiteral("not both"));
    // A named const object is copied into the parameter, so two parts are alive during the delay
    // and both must be gone afterwards.
    co_return co_await readPartByValue(verdict);
}

using AwaitForm = QCoro::Task<QString> (*)();

} // namespace

// The macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(AwaitForm)

class TestAwaitForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void allowedFormKeepsTemporariesUntilRead_data() {
        QTest::addColumn<AwaitForm>("form");
        QTest::addColumn<QString>("expected");
        // The conversion makes the streamed value a function pointer, the type the column was
        // declared with.
        QTest::newRow("object made by value") << AwaitForm(constructedByValue) << QStringLiteral("by value");
        QTest::newRow("object made, by const reference")
            << AwaitForm(constructedByReference) << QStringLiteral("by reference");
        QTest::newRow("object returned by a call") << AwaitForm(returnedByCall) << QStringLiteral("returned part");
        QTest::newRow("text from calls") << AwaitForm(textFromCalls) << QStringLiteral("fallback2");
        QTest::newRow("lambda named first") << AwaitForm(lambdaNamedFirst) << QStringLiteral("captured");
        QTest::newRow("braced list named first") << AwaitForm(bracedListNamedFirst) << QStringLiteral("a+b");
        QTest::newRow("choice named first") << AwaitForm(choiceNamedFirst) << QStringLiteral("wide");
        QTest::newRow("condition awaited first") << AwaitForm(conditionAwaitedFirst) << QStringLiteral("both");
    }

    void allowedFormKeepsTemporariesUntilRead() {
        QFETCH(AwaitForm, form);
        QFETCH(QString, expected);
        // Reset before the form is called, because choiceNamedFirst reads the counter while it
        // runs.
        liveParts = 0;
        QCOMPARE(waitForTask(form()), expected);
        // The coroutines have ended and their frames are gone by now, so every part made must have
        // been destroyed.
        QCOMPARE(liveParts, 0);
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestAwaitForms)
#include "test_await_forms.moc"
