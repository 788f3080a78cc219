// The settings page's rules: legacy names, fallbacks, the prompt key, when the form refills, and
// how a picked logo is made fit for storing.

#include "features/settings/domain/logo_encoding.h"
#include "features/settings/domain/settings_rules.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::settings;
using settings::FillMarker;

// Checks the text and form-filling rules with small tables, and the logo encoder with images made
// on the spot. noise() draws an image, encoded() turns it into file bytes, and the tests pass
// those bytes to encodeLogoForStorage and decode the result to see its format, size and
// transparency. The noise has a fixed seed, so the images are the same on each run. FillMarker is
// registered with Qt's type system because a table column holds it.
Q_DECLARE_METATYPE(FillMarker)

namespace {

// Noise does not compress, so it makes large files from modest sizes.
QImage noise(int width, int height, bool transparent) {
    QImage image(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The fixed seed keeps the pixels, and with them the file sizes compared with the byte limits,
    // the same from run to run.
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        // The cast fits because both formats used here store a pixel as one 32-bit QRgb.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 value = random.generate();
            // With transparency the left half is fully clear and the right half fully opaque: at
            // width 2048, columns 0 to 1023 get alpha 0. Otherwise the top byte is forced to 0xff,
            // so that random bits never end up as alpha.
            line[x] = transparent
                          ? qRgba(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff, x < width / 2 ? 0 : 255)
                          : (value | 0xff000000u);
        }
    }
    return image;
}

// A quality of -1 leaves the choice to the image format's default. The buffer writes straight into
// the returned array.
QByteArray encoded(const QImage &image, const char *format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

} // namespace

class TestSettingsDomain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A name counts as a placeholder only when, after trimming, it equals one in full and in the
    // same letter case. Other names come back trimmed.
    void legacyCompanyNames_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("placeholder of the app") << "Pellorin"
                                                << "";
        QTest::newRow("placeholder padded") << "  Pellorin \n"
                                            << "";
        QTest::newRow("old demo company") << "Ostrey Projects"
                                          << "";
        QTest::newRow("other letter case is a real name") << "pellorin"
                                                          << "pellorin";
        // Containing the placeholder is not enough; the whole name has to match.
        QTest::newRow("longer name containing it") << "Pellorin Builders"
                                                   << "Pellorin Builders";
        QTest::newRow("real name trimmed") << "  Acme Build Ltd "
                                           << "Acme Build Ltd";
        QTest::newRow("empty") << ""
                               << "";
    }
    void legacyCompanyNames() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(settings::cleanLegacyCompanyName(stored), shown);
    }

    // Text that is empty or only white space gives way to the fallback.
    void blankFieldsTakeFallbacks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blank company") << ""
                                       << "Pellorin"
                                       << "Pellorin";
        QTest::newRow("spaces only title") << "   \t"
                                           << "Programme of Works"
                                           << "Programme of Works";
        QTest::newRow("blank first contact") << ""
                                             << "Project Manager"
                                             << "Project Manager";
        QTest::newRow("blank second contact") << "\n"
                                              << "Site Manager"
                                              << "Site Manager";
        // Once something is left after trimming, the fallback plays no part.
        QTest::newRow("typed text trimmed") << "  Contracts Lead "
                                            << "Project Manager"
                                            << "Contracts Lead";
    }
    void blankFieldsTakeFallbacks() {
        QFETCH(QString, typed);
        QFETCH(QString, fallback);
        QFETCH(QString, stored);
        QCOMPARE(settings::clean(typed, fallback), stored);
    }

    // The key ends in the workspace id, so dismissing the prompt in one workspace leaves it in
    // place for another.
    void teamPromptKeyIsPerWorkspace() {
        QCOMPARE(settings::teamPromptKey("ws-1"), QString("pellorin.workspace.teamPromptDismissed.v1.ws-1"));
        QVERIFY(settings::teamPromptKey("a") != settings::teamPromptKey("b"));
    }

    // Typed text blocks a refill. Without it, the form fills when nothing has been filled yet or
    // when the defaults carry a new number.
    void fillRule_data() {
        QTest::addColumn<FillMarker>("marker");
        QTest::addColumn<quint64>("current");
        QTest::addColumn<bool>("fills");
        QTest::newRow("first defaults") << FillMarker{} << quint64(1) << true;
        // The marker already holds number 1 and the current number is 1, so there is nothing new
        // to fill in.
        QTest::newRow("same defaults again") << FillMarker{true, false, 1} << quint64(1) << false;
        QTest::newRow("fresh defaults, untouched form") << FillMarker{true, false, 1} << quint64(2) << true;
        QTest::newRow("fresh defaults, typed text kept") << FillMarker{true, true, 1} << quint64(2) << false;
        // Nothing has been filled and no number is recorded, yet the typed text still wins.
        QTest::newRow("typed before anything arrived") << FillMarker{false, true, std::nullopt} << quint64(1) << false;
    }
    void fillRule() {
        QFETCH(FillMarker, marker);
        QFETCH(quint64, current);
        QFETCH(bool, fills);
        QCOMPARE(settings::shouldFill(marker, current), fills);
    }

    void logoEncoding_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QByteArray>("format"); // expected format of the stored bytes
        QTest::addColumn<QSize>("size");        // expected pixel size
        QTest::addColumn<bool>("unchanged");    // the user's own bytes kept
        const QImage photo = noise(3000, 1500, false);
        const QImage transparent = noise(2048, 1024, true);
        const QImage small = noise(200, 100, false);
        // The longer side comes down from 3000 to 1024, and the shorter follows in proportion:
        // 1500 * 1024 / 3000 = 512.
        QTest::newRow("large JPEG") << encoded(photo, "jpeg", 95) << true << QByteArray("jpeg") << QSize(1024, 512)
                                    << false;
        QTest::newRow("large opaque PNG becomes JPEG")
            << encoded(photo, "png") << true << QByteArray("jpeg") << QSize(1024, 512) << false;
        // The empty QSize is invalid, which skips the exact size check: noise stored as PNG may
        // have to shrink further to meet the byte limit.
        QTest::newRow("large transparent PNG stays PNG")
            << encoded(transparent, "png") << true << QByteArray("png") << QSize() << false;
        // Here the height is the longer side: 2000 becomes 1024, and 500 * 1024 / 2000 = 256.
        QTest::newRow("tall image keeps aspect")
            << encoded(noise(500, 2000, false), "jpeg", 90) << true << QByteArray("jpeg") << QSize(256, 1024) << false;
        // Already within both limits and in an accepted format, so the bytes must come back
        // identical, not encoded again.
        QTest::newRow("small PNG kept as it is")
            << encoded(small, "png") << true << QByteArray("png") << QSize(200, 100) << true;
        QTest::newRow("small JPEG kept as it is")
            << encoded(small, "jpeg", 80) << true << QByteArray("jpeg") << QSize(200, 100) << true;
        // Small enough in pixels, but BMP is not kept, so the image is encoded again at the same
        // size.
        QTest::newRow("small BMP converted")
            << encoded(small, "bmp") << true << QByteArray("jpeg") << QSize(200, 100) << false;
        // Bytes that cannot be read as an image give no result, and so does empty input.
        QTest::newRow("garbage bytes") << QByteArray("this is not an image at all") << false << QByteArray() << QSize()
                                       << false;
        QTest::newRow("empty") << QByteArray() << false << QByteArray() << QSize() << false;
    }
    void logoEncoding() {
        QFETCH(QByteArray, input);
        QFETCH(bool, readable);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(bool, unchanged);
        const std::optional<QByteArray> stored = encodeLogoForStorage(input);
        QCOMPARE(stored.has_value(), readable);
        // An unreadable input has no stored bytes to examine further.
        if (!stored) {
            return;
        }
        QVERIFY(stored->size() <= maxLogoBytes);
        QCOMPARE(*stored == input, unchanged);
        // QBuffer takes a pointer to a non-const array. It is opened for reading only, so the
        // stored bytes do not change.
        QBuffer buffer(const_cast<QByteArray *>(&*stored));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The buffer has no file name, so the format is found from the bytes themselves.
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QVERIFY(!image.isNull());
        QVERIFY(std::max(image.width(), image.height()) <= maxLogoSide);
        if (size.isValid()) {
            QCOMPARE(image.size(), size);
        }
        // The row is picked by its name: only "large transparent PNG stays PNG" contains this
        // word. Renaming that row would silently turn these checks off.
        if (QByteArray(QTest::currentDataTag()).contains("transparent")) {
            // Transparency survives.
            QVERIFY(image.hasAlphaChannel());
            // The top left corner lies in the half that noise() makes fully clear.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        }
    }

    // Noise that does not fit in the byte limit at full size is made smaller until it does.
    void tightByteLimitShrinks() {
        const QByteArray input = encoded(noise(1000, 1000, true), "png");
        const qint64 limit = 200 * 1024;
        // Makes sure the input really exceeds the limit of 204800 bytes; otherwise the test would
        // prove nothing.
        QVERIFY(input.size() > limit);
        // The side limit of 1024 is above the image's 1000, so only the byte limit can force it to
        // shrink.
        const auto stored = encodeLogoForStorage(input, limit, 1024);
        QVERIFY(stored);
        QVERIFY(stored->size() <= limit);
        const QImage image = QImage::fromData(*stored);
        QVERIFY(image.width() < 1000);
        // The input is square, so equal sides show that the shrinking kept the proportions.
        QCOMPARE(image.width(), image.height());
    }
};

PELLORIN_TEST_MAIN(TestSettingsDomain)
#include "test_settings_domain.moc"
