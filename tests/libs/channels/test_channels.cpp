/*
 * Pins down the exact bytes StandardCodec writes and reads, and how calls travel between two
 * MethodChannels. The codec tests compare bytes in both directions, round-trip nested values, then
 * feed truncated, random and oversized input that may fail only with CodecError. The channel tests
 * join two messengers, so that a call made on one side runs the handler set on the other, and its
 * result or exception comes back to the caller. Most calls are driven to their end by await(); the
 * last test leaves one suspended to see when it resumes.
 */
#include "channels/method_channel.h"
#include "channels/standard_codec.h"

#include "async/wait_for.h"

#include <QCoroTask>
#include <QRandomGenerator>

#include "test_registry.h"

using namespace pellorin::channels;

namespace {

// fromHex() skips characters that are not hex digits, so a literal may hold spaces to set its
// parts off.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Runs a task to its end on the test's event loop.
template<typename T>
T await(QCoro::Task<T> task) {
    // A QCoro task can only be moved. An exception thrown in the coroutine comes out of this call,
    // which the error checks below depend on.
    return pellorin::async::waitForTask(std::move(task));
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot
// named without that ending, which then runs once per row.
class TestChannels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodesExactBytes_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("null") << QVariant() << hex("00");
        QTest::newRow("true") << QVariant(true) << hex("01");
        QTest::newRow("false") << QVariant(false) << hex("02");
        QTest::newRow("zero") << QVariant(0) << hex("0300000000");
        QTest::newRow("minus one") << QVariant(-1) << hex("03ffffffff");
        // The width follows the value, not the QVariant's type: a qint64 of 7 is written as a
        // four-byte integer.
        QTest::newRow("int64 that fits 32 bits") << QVariant(qint64(7)) << hex("0307000000");
        // One past the largest int32, so it takes type 04 and eight little-endian bytes, with no
        // padding before them.
        QTest::newRow("2^31") << QVariant(qint64(1) << 31) << hex("040000008000000000");
        QTest::newRow("2^40") << QVariant(qint64(1) << 40) << hex("040000000000010000");
        // The type byte is at offset 0, so seven zero bytes follow to start the double at offset
        // 8.
        QTest::newRow("1.5 aligned") << QVariant(1.5)
                                     << hex("06"
                                            "00000000000000"
                                            "000000000000f83f");
        QTest::newRow("empty string") << QVariant(QString("")) << hex("0700");
        // The size counts UTF-8 bytes, not characters: two characters, four bytes.
        QTest::newRow("non-ASCII string") << QVariant(QString::fromUtf8("£é")) << hex("0704c2a3c3a9");
        // Alignment counts from the start of the whole message, not of the element. The bytes 0c
        // 02 01 06 fill offsets 0 to 3, so four zero bytes bring the double to offset 8.
        QTest::newRow("list with aligned double") << QVariant(QVariantList{true, 1.5})
                                                  << hex("0c0201"
                                                         "06"
                                                         "00000000"
                                                         "000000000000f83f");
        // A key is written as a full value with its own type byte: 07 01 61 is the string "a".
        QTest::newRow("map") << QVariant(QVariantMap{{"a", QVariantList{1}}})
                             << hex("0d01"
                                    "070161"
                                    "0c01"
                                    "0301000000");
        QByteArray big(300, 'x');
        // 300 is 0x012c, too big for a one-byte size, so the marker fe comes first, then 2c 01.
        QTest::newRow("300-byte buffer") << QVariant(big) << hex("08fe2c01") + big;
        QByteArray huge(70000, 'y');
        // 70000 is 0x11170, past 16 bits, so the marker ff is followed by four size bytes.
        QTest::newRow("70000-byte buffer") << QVariant(huge) << hex("08ff70110100") + huge;
    }

    void encodesExactBytes() {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, bytes);
        QCOMPARE(StandardCodec::encode(value).toHex(), bytes.toHex());
        // Decodes the expected bytes rather than encode()'s output, so the same mistake on both
        // sides can't cancel out.
        QCOMPARE(StandardCodec::decode(bytes), value);
    }

    void decodesTypedLists_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("value");
        // Four-byte elements are aligned to 4: after the type and the count, two zero bytes lead
        // to offset 4.
        QTest::newRow("int32 list") << hex("0902"
                                           "0000"
                                           "01000000"
                                           "feffffff")
                                    << QVariant(QVariantList{1, -2});
        QTest::newRow("int64 list") << hex("0a01"
                                           "000000000000"
                                           "0500000000000000")
                                    << QVariant(QVariantList{qint64(5)});
        QTest::newRow("float64 list") << hex("0b01"
                                             "000000000000"
                                             "000000000000f83f")
                                      << QVariant(QVariantList{1.5});
    }

    void decodesTypedLists() {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, value);
        QCOMPARE(StandardCodec::decode(bytes), value);
    }

    void roundTripsNestedValues() {
        const QVariant value = QVariantMap{
            {"name", QString("Programme.pdf")},
            {"bytes", QByteArray("%PDF-1.7")},
            {"pages", QVariantList{1, qint64(1) << 40, 2.25, QVariant(), QVariantMap{{"x", false}}}},
        };
        QCOMPARE(StandardCodec::decode(StandardCodec::encode(value)), value);
    }

    // Every proper prefix must throw, the empty one included. The value mixes padding, a two-byte
    // size, text and eight-byte numbers, so cuts fall inside each of these.
    void rejectsEveryTruncation() {
        const QByteArray whole = StandardCodec::encode(
            QVariantMap{{"a", QVariantList{1, 2.5, QString("text"), QByteArray(300, 'z')}}, {"b", qint64(1) << 40}});
        for (qsizetype n = 0; n < whole.size(); ++n) {
            QVERIFY_THROWS_EXCEPTION(CodecError, StandardCodec::decode(whole.left(n)));
        }
    }

    void survivesRandomInput() {
        // Random bytes must decode or fail cleanly, never crash or read past the buffer.
        QRandomGenerator random(20261216);
        int decoded = 0;
        for (int round = 0; round < 20000; ++round) {
            // Lengths run from 1 to 39, as the upper bound is exclusive; the loop below fills
            // every byte.
            QByteArray bytes(int(random.bounded(1, 40)), Qt::Uninitialized);
            for (auto &b : bytes) {
                b = char(random.bounded(256));
            }
            bytes[0] = char(random.bounded(15)); // mostly valid type bytes, to reach deeper
            try {
                StandardCodec::decode(bytes);
                ++decoded;
            } catch (const CodecError &) { }
        }
        // Without this the test would also pass if decode() refused all input.
        QVERIFY(decoded > 0);
    }

    void rejectsHugeDeclaredSizes() {
        // Declares 0x7fffffff elements with none following. Only CodecError passes, so a failed
        // allocation for that count would fail the test.
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardCodec::decode(hex("0cffffffff7f")));
        // The same count of eight-byte elements needs 17179869176 bytes, which in 32-bit
        // arithmetic would wrap to -8 and slip under a length check.
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardCodec::decode(hex("0b ff ffffff7f")));
    }

    void methodCallsBothWays() {
        BinaryMessenger host, app;
        connectMessengers(host, app);
        MethodChannel hostPdf("com.quillmoor/pdf", &host);
        MethodChannel appPdf("com.quillmoor/pdf", &app);

        hostPdf.setMethodCallHandler([](MethodCall call) -> QCoro::Task<QVariant> {
            if (call.method == "printPdf") {
                co_return QVariantMap{{"pages", call.arguments.toMap().value("bytes").toByteArray().size()}};
            }
            if (call.method == "fail") {
                // Thrown inside a coroutine, this is stored in the task. The channel has to carry
                // code, message and details across, as the catch block below checks.
                throw MethodCallError("print-failed", "The printer is offline", QVariantMap{{"job", 3}});
            }
            throw MethodNotImplemented(call.method);
        });
        appPdf.setMethodCallHandler(
            [](MethodCall call) -> QCoro::Task<QVariant> { co_return QString("app got " + call.method); });

        QCOMPARE(await(appPdf.invokeMethod("printPdf", QVariantMap{{"bytes", QByteArray(5, 'p')}})),
                 QVariant(QVariantMap{{"pages", 5}}));
        QCOMPARE(await(hostPdf.invokeMethod("menu")), QVariant(QString("app got menu")));

        // Written out instead of using the throwing macro because the exception's fields are
        // checked too.
        try {
            await(appPdf.invokeMethod("fail"));
            QFAIL("an error reply must throw");
        } catch (const MethodCallError &e) {
            QCOMPARE(e.code, QString("print-failed"));
            QCOMPARE(e.message, QString("The printer is offline"));
            QCOMPARE(e.details, QVariant(QVariantMap{{"job", 3}}));
        }
        QVERIFY_THROWS_EXCEPTION(MethodNotImplemented, await(appPdf.invokeMethod("share")));

        // A channel nobody handles, and a side with no peer at all.
        MethodChannel desktop("com.quillmoor/desktop", &app);
        // Here the peer exists but has no handler under this name. The caller sees the same
        // exception as for an unknown method.
        QVERIFY_THROWS_EXCEPTION(MethodNotImplemented, await(desktop.invokeMethod("setMenu")));
        BinaryMessenger alone;
        MethodChannel lonely("com.quillmoor/pdf", &alone);
        QVERIFY_THROWS_EXCEPTION(MethodNotImplemented, await(lonely.invokeMethod("printPdf")));
    }

    void laterReplyResumesCaller() {
        BinaryMessenger host, app;
        connectMessengers(host, app);
        Reply held([](const QByteArray &) {});
        bool haveHeld = false;
        host.setMessageHandler("slow", [&](const QByteArray &, Reply reply) {
            held = reply;
            haveHeld = true;
        });
        bool done = false;
        QByteArray received;
        // Named, so that the captures the suspended call resumes into outlive the statement that
        // starts it.
        auto call = [&]() -> QCoro::Task<> {
            received = co_await app.send("slow", QByteArray("ping"));
            done = true;
        };
        // A QCoro task starts at once and runs to its first suspension, so the handler has already
        // been called when call() returns.
        auto task = call();
        QVERIFY(haveHeld);
        QVERIFY(!done);
        // Sending resumes the waiting coroutine before it returns, which is why done is checked
        // without running the event loop.
        held.send(QByteArray("pong"));
        QVERIFY(done);
        QCOMPARE(received, QByteArray("pong"));
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestChannels)
#include "test_channels.moc"
