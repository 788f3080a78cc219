// Images stored inline in records: reading data URLs, images prepared for documents, plan crops,
// and the memory-bounded memos behind them.

#include "model/records/domain/bounded_memo.h"
#include "model/records/domain/inline_images.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "test_registry.h"

namespace {
namespace inlineimagestest {

using namespace pellorin;
using namespace pellorin::records;

// Builds small pictures in memory, wraps them as data URLs or plan drawings, and checks what the
// record image functions make of them: decoding, validation, JPEG preparation for documents, and
// crops around a point. The two encoding helpers feed nearly every test, and results are decoded
// again so that sizes and colours can be compared instead of raw bytes. The image functions share
// process-wide memos, whose entry counts some tests read, so the memos are emptied before each
// test. The last test works on a memo of its own and needs no pictures.
QByteArray encodedImage(int width, int height, const char *format = "PNG", QColor colour = Qt::white) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The type goes into the label only and is not checked against the bytes, so a test can pass plain
// text off as a PNG.
QString imageDataUrl(const QByteArray &bytes, const char *type = "png") {
    return QStringLiteral("data:image/%1;base64,").arg(QLatin1String(type)) + QString::fromLatin1(bytes.toBase64());
}

// The mean red and green difference of two pictures of one size, sampled every seventh pixel.
double meanDifference(const QImage &shown, const QImage &expected) {
    // Both pictures must have the same size, because the loops run over `shown` and read the same
    // coordinates from `expected`. Callers compare the sizes first.
    qint64 difference = 0;
    for (int y = 0; y < shown.height(); y += 7) {
        for (int x = 0; x < shown.width(); x += 7) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            // Blue is left out because the gradient drawing holds it at a constant 128, so it
            // could not reveal a shifted window.
            difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b));
        }
    }
    // Adding 6 before dividing by 7 rounds up, which matches the loops: 675 rows are sampled at 0,
    // 7, ... 672, that is 97 rows, and (675 + 6) / 7 is 97.
    const qint64 samples = qint64((shown.height() + 6) / 7) * ((shown.width() + 6) / 7);
    return double(difference) / double(samples);
}

class TestInlineImages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so the entry counts checked
    // below start from zero.
    void init() { records::detail::clearImageMemos(); }

    void unreadableDataUrls_data() {
        QTest::addColumn<QString>("text");
        // The payload is valid base64, so the capital letters of the scheme are the only reason to
        // refuse this row.
        QTest::newRow("upper-case scheme") << "DATA:image/png;base64,AAAA";
        QTest::newRow("no comma") << "data:image/png;base64";
        // An empty payload counts as unreadable; it does not come back as an empty byte array.
        QTest::newRow("comma last") << "data:image/png;base64,";
        QTest::newRow("not base64") << "data:image/png;base64,@@@";
        QTest::newRow("not an image type") << "data:text/plain;base64,AAAA";
    }
    // The three readers must agree on refusal, whichever of them a caller picks.
    void unreadableDataUrls() {
        QFETCH(QString, text);
        QCOMPARE(inlineImageBytes(text), std::nullopt);
        QCOMPARE(safeInlineImageBytes(text), std::nullopt);
        QCOMPARE(pdfReadyInlineImageBytes(text), std::nullopt);
    }

    void decodesAndChecksImages() {
        const QByteArray png = encodedImage(4, 3);
        QCOMPARE(inlineImageBytes(imageDataUrl(png)), std::optional<QByteArray>(png));
        QCOMPARE(safeInlineImageBytes(imageDataUrl(png)), std::optional<QByteArray>(png));
        // Plain text under an image label separates the two readers: inlineImageBytes only undoes
        // the base64, while safeInlineImageBytes also requires a picture that can be read.
        const QString notAnImage = imageDataUrl("plain text");
        QCOMPARE(inlineImageBytes(notAnImage), std::optional<QByteArray>("plain text"));
        QCOMPARE(safeInlineImageBytes(notAnImage), std::nullopt);
        QCOMPARE(safeInlineImageBytes(notAnImage), std::nullopt);
        // One entry is the PNG and the other the refused text. Asking for the text twice added
        // nothing, so refusals are remembered as well.
        QCOMPARE(records::detail::imageMemoSizes().valid, 2);
    }

    void sameLengthDifferentContentNeverShare() {
        // Two data URLs of equal length: each must give its own bytes.
        const QString red = imageDataUrl(encodedImage(8, 8, "BMP", Qt::red), "bmp");
        // BMP size here depends on the dimensions and not on the colour, so both addresses come
        // out equally long. In PNG the two lengths could differ and the test would prove nothing.
        const QString blue = imageDataUrl(encodedImage(8, 8, "BMP", Qt::blue), "bmp");
        QCOMPARE(red.size(), blue.size());
        const QImage first = QImage::fromData(*safeInlineImageBytes(red));
        // Asked for while the red result is still remembered, so a memo that told addresses apart
        // by length alone would hand back red here.
        const QImage second = QImage::fromData(*safeInlineImageBytes(blue));
        QCOMPARE(first.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(second.pixelColor(0, 0), QColor(Qt::blue));
    }

    // The expected sizes follow one rule: scale by the smallest of 1, bound width / width and
    // bound height / height, round each side, and keep at least one pixel.
    void preparesForDocuments_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("bounds");
        QTest::addColumn<QSize>("prepared");
        QTest::newRow("never enlarged") << QSize(100, 50) << QSize(1400, 1400) << QSize(100, 50);
        QTest::newRow("wide") << QSize(2800, 1000) << QSize(1400, 1400) << QSize(1400, 500);
        // The width would allow a factor of 6 and the height only 1200 / 2000 = 0.6, so the height
        // decides and 300 becomes 180.
        QTest::newRow("tall against the height") << QSize(300, 2000) << QSize(1800, 1200) << QSize(180, 1200);
        // The factor is 100 / 5000 = 0.02, which would round the one-pixel height to 0; it is held
        // at 1, since a picture without height could not be encoded.
        QTest::newRow("at least one pixel") << QSize(5000, 1) << QSize(100, 100) << QSize(100, 1);
        QTest::newRow("photo at the defaults") << QSize(4000, 3000) << QSize(1400, 1400) << QSize(1400, 1050);
        QTest::newRow("within the defaults kept") << QSize(1000, 800) << QSize(1400, 1400) << QSize(1000, 800);
        QTest::newRow("thin strip keeps a side") << QSize(1, 20000) << QSize(1400, 1400) << QSize(1, 1400);
        // The factor is 0.5 and 3 * 0.5 = 1.5, which must give 2 and not 1.
        QTest::newRow("half rounds away from zero") << QSize(3, 2000) << QSize(1400, 1000) << QSize(2, 1000);
    }
    void preparesForDocuments() {
        QFETCH(QSize, source);
        QFETCH(QSize, bounds);
        QFETCH(QSize, prepared);
        // The quality of 500 is beyond the accepted range, so each row also shows that an
        // excessive value still yields a picture.
        const std::optional<QByteArray> bytes = pdfReadyInlineImageBytes(
            imageDataUrl(encodedImage(source.width(), source.height())), bounds.width(), bounds.height(), 500);
        QVERIFY(bytes);
        QVERIFY(bytes->startsWith("\xFF\xD8")); // JPEG whatever the source
        QCOMPARE(QImage::fromData(*bytes).size(), prepared);
    }

    // The quality is clamped to 1..100; a JPEG comes out upright; a failure is remembered.
    void preparationQualityOrientationAndFailures() {
        const QString url = imageDataUrl(encodedImage(60, 40, "PNG", Qt::darkGreen));
        // Only the quality varies between calls; address and bounds stay the same.
        const auto at = [&url](int quality) { return *pdfReadyInlineImageBytes(url, 1400, 1400, quality); };
        QCOMPARE(at(0), at(1));
        QCOMPARE(at(150), at(100));
        // The same address and bounds give different bytes here, so a remembered result must be
        // told apart by its quality too.
        QVERIFY(at(1) != at(100));

        // The left half is red and the right half blue, so a turn in either direction, or none,
        // can be told from the colours afterwards.
        QImage sideways(200, 100, QImage::Format_RGB32);
        sideways.fill(Qt::red);
        QPainter painter(&sideways);
        painter.fillRect(100, 0, 100, 100, Qt::blue);
        // Painting has to be finished before the image is saved, or drawing may still be in
        // progress on it.
        painter.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        sideways.save(&buffer, "JPEG", 95);
        // An orientation tag (6): turn 90 degrees clockwise to show.
        const QByteArray body = QByteArray("Exif\0\0", 6) + QByteArray::fromHex("4d4d002a000000080001"
                                                                                "011200030000000100060000"
                                                                                "00000000");
        QByteArray app1 = QByteArray::fromHex("ffe1");
        // A JPEG segment states its length high byte first and counts the two length bytes
        // themselves. The body is 6 + 26 = 32 bytes, so 34 is written, as 0x00 and 0x22.
        app1.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xff)).append(body);
        // The segment goes in directly after the two-byte start marker, where readers look for
        // Exif data; the rest of the JPEG follows unchanged.
        const QImage upright =
            QImage::fromData(*pdfReadyInlineImageBytes(imageDataUrl(jpeg.left(2) + app1 + jpeg.mid(2), "jpeg")));
        // A quarter turn swaps the sides, and a clockwise one brings the left edge to the top, so
        // red must end up above blue.
        QCOMPARE(upright.size(), QSize(100, 200));
        // JPEG is lossy, so the colour is only required to be strong, and both samples lie well
        // away from the border at y = 100.
        QVERIFY(qRed(upright.pixel(50, 20)) > 200);   // red on top
        QVERIFY(qBlue(upright.pixel(50, 180)) > 200); // blue below

        const QString web = QStringLiteral("https://example.com/photo.jpg");
        const QString broken = QStringLiteral("data:image/jpeg;base64,@@@@");
        QCOMPARE(pdfReadyInlineImageBytes(web), std::nullopt);
        // Counted after the web address was refused, so the comparison below concerns the broken
        // data URL alone.
        const qsizetype known = records::detail::imageMemoSizes().prepared;
        QCOMPARE(pdfReadyInlineImageBytes(broken), std::nullopt);
        QCOMPARE(records::detail::imageMemoSizes().prepared, known + 1); // the failure is remembered
        QCOMPARE(pdfReadyInlineImageBytes(broken), std::nullopt);
        QCOMPARE(records::detail::imageMemoSizes().prepared, known + 1);
    }

    // The window is 0.42 of each side of the drawing, at least 180 by 160, and no larger than the
    // drawing. A result wider than 900 is reduced to fit, and the marker is the point's place
    // within the window.
    void planCrops_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QPointF>("location");
        QTest::addColumn<QSize>("crop");
        QTest::addColumn<QPointF>("marker");
        QTest::newRow("centre") << QSize(2000, 1400) << QPointF(0.5, 0.5) << QSize(840, 588) << QPointF(0.5, 0.5);
        // The window is 1680 by 1260. The point is at x = 3800, but the window can start no
        // further right than 4000 - 1680 = 2320, so the marker is 1480 / 1680 = 0.8810. At the top
        // the window stops at 0, giving 300 / 1260 = 0.2381.
        QTest::newRow("pushed in and reduced")
            << QSize(4000, 3000) << QPointF(0.95, 0.1) << QSize(900, 675) << QPointF(0.8810, 0.2381);
        // 0.42 of this drawing would be only 126 by 84, so both sides are raised to the minimum.
        QTest::newRow("minimum window") << QSize(300, 200) << QPointF(0.5, 0.5) << QSize(180, 160) << QPointF(0.5, 0.5);
        QTest::newRow("small image whole") << QSize(150, 100) << QPointF(0, 0) << QSize(150, 100) << QPointF(0, 0);
        // The window ends at the drawing's edges, so it starts at x = 2000 - 840 = 1160 and the
        // marker falls on its far corner.
        QTest::newRow("corner") << QSize(2000, 1400) << QPointF(1, 1) << QSize(840, 588) << QPointF(1, 1);
    }
    void planCrops() {
        QFETCH(QSize, image);
        QFETCH(QPointF, location);
        QFETCH(QSize, crop);
        QFETCH(QPointF, marker);
        const std::optional<SnagPlanInset> inset = snagPlanCrop(encodedImage(image.width(), image.height()), location);
        QVERIFY(inset);
        QCOMPARE(QImage::fromData(inset->imageBytes).size(), crop);
        // The expected markers are written to four decimals, so an exact comparison would fail on
        // values such as 0.88095.
        QVERIFY(qAbs(inset->marker.x() - marker.x()) < 0.0001);
        QVERIFY(qAbs(inset->marker.y() - marker.y()) < 0.0001);
        // Cropping fills in the picture and marker only; number and title keep their empty values.
        QCOMPARE(inset->number, 0);
        QVERIFY(inset->title.isEmpty());
    }

    // A drawing too large for its windows to keep their size is reduced once and the cut-outs are
    // copied from it: each must show the same place as cutting the window from the whole drawing
    // and reducing it. A gradient drawing turns any misplaced window into a plain colour difference.
    void reducedDrawingsShowTheSamePlace_data() {
        QTest::addColumn<QPointF>("location");
        QTest::newRow("centre") << QPointF(0.5, 0.5);
        QTest::newRow("off centre") << QPointF(0.3, 0.7);
        // At the corners the window is held at the edges of the drawing, which exercises the
        // limits of the copy as well as its middle.
        QTest::newRow("top-left corner") << QPointF(0, 0);
        QTest::newRow("bottom-right corner") << QPointF(1, 1);
    }
    void reducedDrawingsShowTheSamePlace() {
        QFETCH(QPointF, location);
        QImage drawing(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < drawing.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(drawing.scanLine(y));
            for (int x = 0; x < drawing.width(); ++x) {
                // Red rises with x and green with y, so every direction of shift shows up. A
                // window misplaced by 64 pixels across would change red by about 64 * 255 / 4000 =
                // 4 levels.
                line[x] = qRgb(x * 255 / drawing.width(), y * 255 / drawing.height(), 128);
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // PNG is lossless, so snagPlanCrop decodes the very pixels that cutPlanCrop receives
        // directly, and differences come from the cropping.
        drawing.save(&buffer, "PNG", 100);
        const std::optional<SnagPlanInset> copied = snagPlanCrop(png, location);
        const std::optional<SnagPlanInset> cut = cutPlanCrop(drawing, location, {});
        QVERIFY(copied && cut);
        QCOMPARE(copied->marker, cut->marker);
        const QImage expected = QImage::fromData(cut->imageBytes);
        const QImage encoded = QImage::fromData(copied->imageBytes);
        QCOMPARE(encoded.size(), expected.size());
        // A small difference is allowed because the two routes reduce and encode separately, so
        // single pixels need not agree.
        QVERIFY2(meanDifference(encoded, expected) < 4, qPrintable(QString::number(meanDifference(encoded, expected))));

        // A crop made only to be shown is the same place, never encoded, and copied out again the same
        // once its drawing has left the cache.
        const std::optional<SnagPlanInset> shown = snagPlanCropForShowing(png, location);
        QVERIFY(shown && shown->shownCrop);
        // The reference in shownCrop takes the place of encoded bytes, so code that needs
        // imageBytes cannot use an inset made for showing.
        QVERIFY(shown->imageBytes.isEmpty());
        QCOMPARE(shown->marker, cut->marker);
        QCOMPARE(shown->shownCrop->size, expected.size());
        const QImage picture = planCropPicture(*shown->shownCrop);
        QCOMPARE(picture.size(), expected.size());
        QVERIFY2(meanDifference(picture, expected) < 4, qPrintable(QString::number(meanDifference(picture, expected))));
        // With the memos empty, the second picture has to be made from what the reference itself
        // carries, and it must match the first exactly.
        records::detail::clearImageMemos();
        QCOMPARE(planCropPicture(*shown->shownCrop), picture);
    }

    void shownCropsOfUnreadableDrawings() {
        QCOMPARE(snagPlanCropForShowing("not an image", QPointF(0.5, 0.5)), std::nullopt);
        QCOMPARE(snagPlanCropForShowing(QByteArray(), QPointF(0.5, 0.5)), std::nullopt);
        // A hand-made reference with a plausible size still gives a null image when its bytes
        // cannot be read, not a blank 10 by 10 one.
        QVERIFY(planCropPicture(PlanCropRef{"not an image", QPointF(0.5, 0.5), {}, QSize(10, 10)}).isNull());
    }

    // Crops are remembered by the drawing's content and the point to four decimals: the same
    // content in another buffer is a hit, a failure keeps its verdict, and each drawing is decoded
    // once whatever the number of points on it.
    void cropsRememberedByContentAndPoint() {
        const QByteArray plan = encodedImage(400, 300);
        QByteArray sameContent = plan;
        // Copies of a QByteArray share one buffer until one is changed. Detaching forces a
        // separate one, so a hit below cannot come from comparing addresses.
        sameContent.detach();
        QVERIFY(sameContent.constData() != plan.constData());
        const std::optional<SnagPlanInset> first = snagPlanCrop(plan, QPointF(0.5, 0.5));
        QVERIFY(first);
        // 0.50001 becomes 0.5000 at four decimals, so this asks for the same crop as before.
        const std::optional<SnagPlanInset> again = snagPlanCrop(sameContent, QPointF(0.50001, 0.5));
        QVERIFY(again);
        QCOMPARE(again->imageBytes, first->imageBytes);
        QCOMPARE(records::detail::imageMemoSizes().crops, 1);
        QVERIFY(snagPlanCrop(plan, QPointF(0.6, 0.5)));
        QCOMPARE(records::detail::imageMemoSizes().crops, 2);
        // Two crops now exist but a single drawing, because the second point reused the decoded
        // plan.
        QCOMPARE(records::detail::imageMemoSizes().drawings, 1);
        QCOMPARE(snagPlanCrop("not an image", QPointF(0.5, 0.5)), std::nullopt);
        QCOMPARE(snagPlanCrop("not an image", QPointF(0.5, 0.5)), std::nullopt);
        // The two refusals add one entry to the earlier two, so unreadable bytes are not decoded
        // again at each request.
        QCOMPARE(records::detail::imageMemoSizes().crops, 3);
    }

    void memoKeepsWithinItsBudget() {
        // The caller states the cost of each entry on insertion; the budget limits the sum of
        // these costs, not the number of entries.
        BoundedMemo<QString, int> memo(100);
        memo.insert(QStringLiteral("a"), 1, 40);
        memo.insert(QStringLiteral("b"), 2, 40);
        QCOMPARE(memo.find(QStringLiteral("a")), std::optional<int>(1)); // a is now the most recent
        // The sum would reach 120, over the budget of 100, so the least recently used entry is
        // dropped. The lookup just before made that b and not a, leaving 80.
        memo.insert(QStringLiteral("c"), 3, 40);                         // b goes
        QCOMPARE(memo.find(QStringLiteral("b")), std::nullopt);
        QCOMPARE(memo.find(QStringLiteral("a")), std::optional<int>(1));
        QCOMPARE(memo.totalCost(), 80);
        memo.insert(QStringLiteral("huge"), 4, 101); // larger than the budget: not kept, nothing evicted
        QCOMPARE(memo.find(QStringLiteral("huge")), std::nullopt);
        QCOMPARE(memo.size(), 2);
        // The old 40 is taken off before the new 10 is added: 80 - 40 + 10 = 50. Counting both
        // would shrink the usable budget with every replacement.
        memo.insert(QStringLiteral("a"), 5, 10); // replacing frees the old cost
        QCOMPARE(memo.totalCost(), 50);
        QCOMPARE(memo.find(QStringLiteral("a")), std::optional<int>(5));
    }
};

} // namespace inlineimagestest

using inlineimagestest::TestInlineImages;

} // namespace

// The using declaration above brings the class out of its inner namespace so that the macro can
// name it. Its Q_OBJECT sits in a source file, so the moc output has to be included here.
PELLORIN_TEST_MAIN(TestInlineImages)
#include "test_inline_images.moc"
