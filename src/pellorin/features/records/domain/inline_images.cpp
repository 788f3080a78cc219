/*
 * Decodes images held as data URLs, prepares JPEG copies for PDFs and cuts plan crops around a
 * snag's point, remembering results to skip repeated work. Text goes through inlineImageBytes
 * first, and the validated and PDF-ready variants build on it. snagPlanCrop works from bytes and
 * keys by their digest, keeping both the decoded drawing and the finished crop, so snags on one
 * drawing can share a decode. Failures are remembered as well as successes. These functions share
 * one set of memos, which clearImageMemos empties.
 */
#include "features/records/domain/inline_images.h"

#include "features/records/domain/bounded_memo.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageWriter>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pellorin::records {

namespace {

struct PreparedKey {
    QString source;
    int maxWidth = 0;
    int maxHeight = 0;
    int quality = 0;
    friend bool operator==(const PreparedKey &, const PreparedKey &) = default;
};
// Equal keys must hash alike, so a field belongs here only if operator== compares it too. Leaving
// one out would merely cause more collisions.
size_t qHash(const PreparedKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.source, key.maxWidth, key.maxHeight, key.quality);
}

struct CropKey {
    QByteArray digest; // SHA-256 of the drawing's bytes
    qint64 x = 0;      // the point in ten-thousandths
    qint64 y = 0;
    QString settings;
    friend bool operator==(const CropKey &, const CropKey &) = default;
};
size_t qHash(const CropKey &key, size_t seed = 0) { return qHashMulti(seed, key.digest, key.x, key.y, key.settings); }

// The digest of a buffer, remembered while the entry holds the buffer, so its address cannot be
// taken over by another buffer. Inline images hand out the same buffer for the same text, so a
// drawing is hashed once however many snags sit on it.
struct HeldDigest {
    QByteArray held;
    QByteArray digest;
};

// The memory a text key is charged for: two bytes per UTF-16 unit plus a flat allowance, so 1000
// characters cost 2064.
qint64 textCost(const QString &text) { return qint64(text.size()) * 2 + 64; }

// Where the stored value is itself optional, a lookup has two layers: an empty outer one means not
// tried yet, an empty inner one means tried and failed. Callers return the inner value as it is,
// so a broken image is not decoded again while its entry lasts.
struct ImageMemos {
    BoundedMemo<QString, std::optional<QByteArray>> bytes{detail::imageMemoBudgetBytes};
    BoundedMemo<QString, bool> valid{detail::imageMemoBudgetBytes};
    BoundedMemo<PreparedKey, std::optional<QByteArray>> prepared{detail::imageMemoBudgetBytes};
    BoundedMemo<CropKey, std::optional<SnagPlanInset>> crops{detail::cropMemoBudgetBytes};
    BoundedMemo<quintptr, HeldDigest> digests{detail::imageMemoBudgetBytes};
    BoundedMemo<QByteArray, QImage> drawings{detail::decodedDrawingBudgetBytes};
};

// Built on first use; the language guarantees a single initialisation even when several threads
// arrive together.
ImageMemos &memos() {
    static ImageMemos instance;
    return instance;
}

QImage decodeUpright(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

std::optional<QByteArray> encodeJpeg(const QImage &image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Out-of-range qualities are pulled in rather than refused: 0 becomes 1 and 150 becomes 100.
    writer.setQuality(std::clamp(quality, 1, 100));
    if (!writer.write(image) || out.isEmpty()) {
        return std::nullopt;
    }
    return out;
}

QByteArray contentDigest(const QByteArray &bytes) {
    ImageMemos &memo = memos();
    const auto address = quintptr(bytes.constData());
    // The size is compared as well as the address, because two byte arrays can start at the same
    // place and differ in length.
    if (const std::optional<HeldDigest> known = memo.digests.find(address);
        known && known->held.constData() == bytes.constData() && known->held.size() == bytes.size()) {
        return known->digest;
    }
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // The entry keeps the whole buffer alive, so it is charged for the buffer and not just for the
    // digest.
    memo.digests.insert(address, HeldDigest{bytes, digest}, bytes.size() + 96);
    return digest;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundAway(double value) { return int(std::lround(value)); }

} // namespace

QImage decodeUprightImage(const QByteArray &bytes) { return decodeUpright(bytes); }

bool isInlineImage(const QString &value) { return value.startsWith(QLatin1String("data:image/")); }

std::optional<QByteArray> inlineImageBytes(const QString &dataUrl) {
    if (!isInlineImage(dataUrl)) {
        return std::nullopt;
    }
    ImageMemos &memo = memos();
    if (auto known = memo.bytes.find(dataUrl)) {
        return *known;
    }
    std::optional<QByteArray> result;
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    // The header between the prefix and the comma is not examined: whatever follows the comma is
    // read as Base64. A text with no comma, or with nothing after it, gives none, and one illegal
    // character rejects the whole text.
    if (comma >= 0 && comma < dataUrl.size() - 1) {
        const auto decoded =
            QByteArray::fromBase64Encoding(dataUrl.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            result = *decoded;
        }
    }
    memo.bytes.insert(dataUrl, result, textCost(dataUrl) + (result ? result->size() : 0));
    return result;
}

// Returns the bytes only if they really decode as a picture. The trial decode is costly, so its
// verdict is remembered per text while the decoded picture itself is dropped.
std::optional<QByteArray> safeInlineImageBytes(const QString &dataUrl) {
    const std::optional<QByteArray> bytes = inlineImageBytes(dataUrl);
    if (!bytes || bytes->isEmpty()) {
        return std::nullopt;
    }
    ImageMemos &memo = memos();
    std::optional<bool> valid = memo.valid.find(dataUrl);
    if (!valid) {
        valid = !QImage::fromData(*bytes).isNull();
        memo.valid.insert(dataUrl, *valid, textCost(dataUrl));
    }
    return *valid ? bytes : std::nullopt;
}

std::optional<QByteArray> pdfReadyInlineImageBytes(const QString &dataUrl, int maxWidth, int maxHeight,
                                                   int jpegQuality) {
    if (!isInlineImage(dataUrl)) {
        return std::nullopt;
    }
    // The limits and quality are part of the key, so one picture prepared at two sizes makes two
    // entries.
    const PreparedKey key{dataUrl, maxWidth, maxHeight, jpegQuality};
    ImageMemos &memo = memos();
    if (auto known = memo.prepared.find(key)) {
        return *known;
    }
    std::optional<QByteArray> result;
    if (const std::optional<QByteArray> bytes = inlineImageBytes(dataUrl); bytes && !bytes->isEmpty()) {
        QImage image = decodeUpright(*bytes);
        if (!image.isNull() && image.width() > 0 && image.height() > 0 && maxWidth > 0 && maxHeight > 0) {
            // The tighter side decides, and the 1.0 prevents enlarging. A 4000x3000 picture within
            // 1600x1600 gets min(1, 0.4, 0.533) = 0.4 and becomes 1600x1200. The floor of 1 below
            // keeps a very thin picture from rounding to zero height or width.
            const double scale = std::min({1.0, double(maxWidth) / image.width(), double(maxHeight) / image.height()});
            if (scale < 1.0) {
                image = image.scaled(std::max(1, roundAway(image.width() * scale)),
                                     std::max(1, roundAway(image.height() * scale)), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
            }
            // Pictures that already fit are encoded again too, so a successful result is always an
            // upright JPEG.
            result = encodeJpeg(image, jpegQuality);
        }
    }
    memo.prepared.insert(key, result, textCost(dataUrl) + (result ? result->size() : 0));
    return result;
}

// The location is given as fractions of the drawing's width and height. None comes back for a null
// image or when the JPEG cannot be written.
std::optional<SnagPlanInset> cutPlanCrop(const QImage &image, const QPointF &location,
                                         const PlanCropSettings &settings) {
    const double x = location.x();
    const double y = location.y();
    const int width = image.width();
    const int height = image.height();
    if (image.isNull() || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // The cap to the drawing comes last, so it wins over the minimum: a fraction of 0.2 with a
    // minimum of 300 gives 300 on a 1000-pixel drawing but 250 on a 250-pixel one. It also keeps
    // the upper bound of the clamps below from going negative.
    const int cropWidth = std::min(std::max(roundAway(width * settings.windowFraction), settings.minimumWidth), width);
    const int cropHeight =
        std::min(std::max(roundAway(height * settings.windowFraction), settings.minimumHeight), height);
    // Near an edge the window slides inwards instead of shrinking. With width 1000, window 300 and
    // x 0.05, the left edge would be 50 - 150 = -100 and becomes 0.
    const int left = std::clamp(roundAway(x * width - cropWidth / 2.0), 0, width - cropWidth);
    const int top = std::clamp(roundAway(y * height - cropHeight / 2.0), 0, height - cropHeight);
    QImage cut = image.copy(left, top, cropWidth, cropHeight);
    const double scale =
        std::min({1.0, double(settings.maximumSide) / cropWidth, double(settings.maximumSide) / cropHeight});
    if (scale < 1.0) {
        const QSize target(std::max(1, roundAway(cropWidth * scale)), std::max(1, roundAway(cropHeight * scale)));
        if (settings.linearResize) {
            // One bilinear pass, as a painter draws it; QImage's smooth scaling averages areas instead.
            QImage resized(target, QImage::Format_RGB32);
            // JPEG has no transparency, so see-through parts of the drawing are laid over white.
            resized.fill(Qt::white);
            QPainter painter(&resized);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(QPoint(0, 0), target), cut);
            painter.end();
            cut = resized;
        } else {
            cut = cut.scaled(target, Qt::IgnoreAspectRatio, settings.resize);
        }
    }
    const std::optional<QByteArray> jpeg = encodeJpeg(cut, settings.jpegQuality);
    if (!jpeg) {
        return std::nullopt;
    }
    SnagPlanInset inset;
    inset.imageBytes = *jpeg;
    // The marker is a fraction of the window, so the resize above does not affect it. In the
    // example at the left edge it is 50 / 300, about 0.167, rather than the centre. The clamp
    // holds points outside the drawing to the border.
    inset.marker = QPointF(std::clamp((x * width - left) / cropWidth, 0.0, 1.0),
                           std::clamp((y * height - top) / cropHeight, 0.0, 1.0));
    return inset;
}

std::optional<SnagPlanInset> snagPlanCrop(const QByteArray &imageBytes, const QPointF &location,
                                          const PlanCropSettings &settings) {
    const QByteArray digest = contentDigest(imageBytes);
    // Points that round to the same ten-thousandth share a crop: 0.12341 and 0.12344 both become
    // 1234. settings.key() has to differ whenever a setting changes the result, or one caller
    // would receive another's crop.
    const CropKey key{digest, std::llround(location.x() * 10000), std::llround(location.y() * 10000), settings.key()};
    ImageMemos &memo = memos();
    if (auto known = memo.crops.find(key)) {
        return *known;
    }
    std::optional<SnagPlanInset> result;
    std::optional<QImage> image = memo.drawings.find(digest);
    if (!image) {
        image = decodeUpright(imageBytes);
        // A drawing that fails to decode is stored as a null image, for which cutPlanCrop returns
        // none.
        memo.drawings.insert(digest, *image, image->sizeInBytes() + 64);
    }
    result = cutPlanCrop(*image, location, settings);
    memo.crops.insert(key, result, 160 + (result ? result->imageBytes.size() : 0));
    return result;
}

namespace detail {

void clearImageMemos() {
    ImageMemos &memo = memos();
    memo.bytes.clear();
    memo.valid.clear();
    memo.prepared.clear();
    memo.crops.clear();
    memo.digests.clear();
    memo.drawings.clear();
}

// Counts entries, not bytes; the digests memo is not among those reported.
ImageMemoSizes imageMemoSizes() {
    ImageMemos &memo = memos();
    return ImageMemoSizes{memo.bytes.size(), memo.valid.size(), memo.prepared.size(), memo.crops.size(),
                          memo.drawings.size()};
}

} // namespace detail

} // namespace pellorin::records
