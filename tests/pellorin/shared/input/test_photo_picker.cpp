/*
 * Drives the photo picker and its encoder against a fake photo library, with no real library
 * dialog. Encoder tests build image bytes in memory, encode them and decode the resulting data
 * address again, so sizes and colours are read from what would really be stored. Picker tests fill
 * the fake source, which is bound into a container attached to a plain widget, and then look at
 * the returned addresses and the message over that widget. The fake can also fail or hold a
 * request open, and a held request finishes only after its signal is emitted.
 */
#include "async/wait_for.h"
#include "shared/input/site_photo_picker.h"
#include "state/container.h"
#include "state/provider_scope.h"
#include "shared/kit/transient_message.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtTest>
#include <utility>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Writes the image through a buffer over the local byte array, so no file is needed. The one flat
// colour is enough because callers check only sizes or whether the bytes can be read.
QByteArray encodedImage(QSize size, const char *format = "PNG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A JPEG whose pixels lie on their side (red left half, blue right half) with an orientation tag
// saying "turn 90 degrees clockwise to show".
QByteArray sidewaysJpeg() {
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 100, 100, Qt::red);
    painter.fillRect(100, 0, 100, 100, Qt::blue);
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // High quality keeps the two colours close to pure, which the colour limits in
    // sidewaysPhotoComesOutUpright rely on.
    image.save(&buffer, "JPEG", 95);
    // APP1 "Exif": big-endian TIFF header, one IFD entry 0x0112 (orientation) SHORT 1 = 6.
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"
                                                "0001"
                                                "011200030000000100060000"
                                                "00000000");
    // The explicit length 6 keeps both zero bytes after the name; without it the text would end at
    // the first zero.
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1 = QByteArray::fromHex("ffe1");
    // The segment length counts its own two bytes but not the marker. Here that is 6 + 26 + 2 =
    // 34, written high byte first as 00 22.
    const int length = int(body.size()) + 2;
    app1.append(char(length >> 8)).append(char(length & 0xff)).append(body);
    // A JPEG starts with a two-byte start marker, so the new segment goes straight after it and
    // before everything the image writer produced.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Gives a null image for a wrong prefix or unreadable data. Its size matches none of the expected
// sizes, so the calling test fails on its size check.
QImage decodeAddress(const QString &address) {
    const QString prefix = QStringLiteral("data:image/jpeg;base64,");
    if (!address.startsWith(prefix)) {
        return {};
    }
    QByteArray bytes = QByteArray::fromBase64(address.mid(prefix.size()).toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false); // the stored form must need no turning
    return reader.read();
}

// The photo library: answers `photos`, or fails, or waits until let go.
class FakePhotoSource : public QObject, public SitePhotoSource {
    Q_OBJECT

public:
    QList<PickedPhoto> photos;
    bool fail = false;
    bool wait = false;
    int opened = 0;
    QList<bool> multiple;

    QCoro::Task<QList<PickedPhoto>> pickFromLibrary(QWidget *, bool allowMultiple) override {
        // Counted before the wait, so a test can see how often the library was opened while a
        // request is still held.
        ++opened;
        multiple.append(allowMultiple);
        if (wait) {
            co_await qCoro(this, &FakePhotoSource::letGo);
        }
        if (fail) {
            throw std::runtime_error("photo access denied");
        }
        // The const view makes this a copy, so the list set by the test stays in place for a later
        // call.
        co_return std::as_const(photos);
    }

Q_SIGNALS:
    void letGo();
};

class TestPhotoPicker : public QObject {
    Q_OBJECT

    std::shared_ptr<FakePhotoSource> m_source;
    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<QWidget> m_screen;

    // No message reads as an empty string, so tests can compare with QString() to say that nothing
    // was shown.
    QString messageShown() const {
        auto *message = TransientMessage::current(m_screen.get());
        return message ? message->text() : QString();
    }

private Q_SLOTS:
    void init() {
        m_source = std::make_shared<FakePhotoSource>();
        m_container = std::make_unique<state::ProviderContainer>();
        // Bound under the interface type, while m_source keeps the concrete type so that tests can
        // steer the fake after binding.
        bindPort(*m_container, sitePhotoSourcePort, std::shared_ptr<SitePhotoSource>(m_source));
        m_screen = std::make_unique<QWidget>();
        state::attachProviderContainer(m_screen.get(), m_container.get());
        m_screen->resize(600, 400);
        m_screen->show();
    }
    void cleanup() {
        // The screen was handed a raw pointer to the container, so it has to go first.
        m_screen.reset();
        m_container.reset();
    }

    void encodedSize_data() {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("stored");
        // The longer side is brought down to 1024 and the other follows in proportion: 4000 x 3000
        // shrinks by 0.256 to 1024 x 768. Photos already within the limit are not enlarged.
        QTest::newRow("landscape") << QSize(4000, 3000) << QSize(1024, 768);
        QTest::newRow("portrait") << QSize(3000, 4000) << QSize(768, 1024);
        QTest::newRow("square at the limit") << QSize(1024, 1024) << QSize(1024, 1024);
        QTest::newRow("square above") << QSize(2048, 2048) << QSize(1024, 1024);
        // The short side would be 9.99 and must round to 10, not be cut to 9.
        QTest::newRow("one pixel over") << QSize(1025, 10) << QSize(1024, 10);
        QTest::newRow("small") << QSize(640, 480) << QSize(640, 480);
    }
    void encodedSize() {
        QFETCH(QSize, original);
        QFETCH(QSize, stored);
        const QImage image = decodeAddress(detail::encodeEvidencePhoto(encodedImage(original)));
        QCOMPARE(image.size(), stored);
    }

    void sidewaysPhotoComesOutUpright() {
        const QImage image = decodeAddress(detail::encodeEvidencePhoto(sidewaysJpeg()));
        // A quarter turn swaps the sides, and turning clockwise brings the red left half to the
        // top. The samples at heights 40 and 160 lie well away from the colour border at 100.
        QCOMPARE(image.size(), QSize(100, 200));
        const QColor top = image.pixelColor(50, 40);
        const QColor bottom = image.pixelColor(50, 160);
        // JPEG is lossy, so the colours are checked against limits and not for equality.
        QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
        QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
    }

    void undecodableBytesAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("not a photo at all");
        // Forty bytes still hold the PNG signature and the header with the size, but no complete
        // pixel data, so reading the size alone would not reveal the damage.
        QTest::newRow("truncated PNG") << encodedImage(QSize(64, 64)).left(40);
    }
    void undecodableBytesAreRefused() {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(UnsupportedPhotoError, detail::encodeEvidencePhoto(bytes));
    }

    // Every readable photo is kept in order; the others are left out with one message.
    void unreadablePhotosAreLeftOut() {
        // Only the first and last entries can be read. Their different sizes, 1024 x 768 after
        // shrinking and 300 x 500 unchanged, prove that the order was kept.
        m_source->photos = {
            PickedPhoto{"first.png", encodedImage(QSize(1600, 1200))},
            PickedPhoto{"corrupt.jpg", QByteArray("garbage")},
            PickedPhoto{"empty.jpg", QByteArray()},
            PickedPhoto{"/no/such/folder/photo.jpg", std::nullopt},
            PickedPhoto{"last.jpg", encodedImage(QSize(300, 500), "JPEG")},
        };
        const QStringList addresses = async::waitForTask(pickSitePhotoDataUrls(m_screen.get()));
        QCOMPARE(addresses.size(), 2);
        QCOMPARE(decodeAddress(addresses.at(0)).size(), QSize(1024, 768));
        QCOMPARE(decodeAddress(addresses.at(1)).size(), QSize(300, 500));
        QCOMPARE(messageShown(),
                 QStringLiteral("Some photos could not be read. The other selected photos have been kept."));
        // The call above names no second argument, so this also pins the default: several photos
        // may be chosen.
        QCOMPARE(m_source->multiple, QList<bool>{true});
    }

    // A photo with zero bytes is dropped without a message, unlike one whose bytes are damaged.
    void emptyPhotoIsSkippedQuietly() {
        m_source->photos = {PickedPhoto{"empty.jpg", QByteArray()}, PickedPhoto{"a.png", encodedImage(QSize(20, 20))}};
        QCOMPARE(async::waitForTask(pickSitePhotoDataUrls(m_screen.get())).size(), 1);
        QCOMPARE(messageShown(), QString());
    }

    void backingOutAndFailures_data() {
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("message");
        // Backing out is an empty answer without an error; init has made a new source whose list
        // is still empty.
        QTest::newRow("backed out") << false << QString();
        QTest::newRow("library refused")
            << true
            << "Could not open the camera or photo library. Check photo and camera access for Pellorin in your device "
               "settings.";
    }
    void backingOutAndFailures() {
        QFETCH(bool, fail);
        QFETCH(QString, message);
        m_source->fail = fail;
        QVERIFY(async::waitForTask(pickSitePhotoDataUrls(m_screen.get(), false)).isEmpty());
        QCOMPARE(messageShown(), message);
        QCOMPARE(m_source->multiple, QList<bool>{false});
        // The open mark must be cleared after an exception too, or later picks would be turned
        // away.
        QVERIFY(!detail::sitePhotoPickerOpen());
    }

    void onePickerAtATime() {
        m_source->wait = true;
        m_source->photos = {PickedPhoto{"a.png", encodedImage(QSize(20, 20))}};
        // The task runs up to the fake's wait as soon as it is called, so the picker already
        // counts as open on the next line.
        auto first = pickSitePhotos(m_screen.get(), true);
        QVERIFY(detail::sitePhotoPickerOpen());
        // The second request ends at once with an empty list and never reaches the library,
        // although the first is still held.
        const QList<PickedPhoto> second = async::waitForTask(pickSitePhotos(m_screen.get(), true));
        QVERIFY(second.isEmpty());
        QCOMPARE(m_source->opened, 1);
        // Must come before waiting for the first task, which cannot finish while the fake holds
        // it.
        Q_EMIT m_source->letGo();
        QCOMPARE(async::waitForTask(std::move(first)).size(), 1);
        QVERIFY(!detail::sitePhotoPickerOpen());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPhotoPicker)
#include "test_photo_picker.moc"
