#include "model/records/domain/inline_images.h"

#include "core/theme/document_palette.h"
#include "model/records/domain/bounded_memo.h"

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

qint64 textCost(const QString &text) { return qint64(text.size()) * 2 + 64; }

// What is known of one text buffer, remembered while the entry holds the buffer (so its address
// cannot be taken over by another text). Records share a photo's text between their copies, so the
// same picture nearly always comes back as the same buffer: found by its address, a drawing's text of
// megabytes is not hashed and compared again on every look-up.
struct HeldText {
    QString held;
    std::optional<QByteArray> bytes;
    std::optional<bool> valid; // whether the bytes decode as an image, once asked
};

// The picture every crop of one drawing (with one set of settings) is cut from. Every window of a
// drawing has the same size, so every cut-out is reduced by the same factor: the drawing is reduced
// once as a whole and the cut-outs are copied from it at their final size, instead of each window
// being reduced on its own.
struct CropSource {
    QImage image;      // the drawing upright, reduced by `scaleX` x `scaleY`
    QSize drawingSize; // the drawing's own upright size
    double scaleX = 1.0;
    double scaleY = 1.0;
    bool reduced() const { return image.size() != drawingSize; }
};

int roundAway(double value) { return int(std::lround(value)); }

// The window around a point, in the drawing's pixels, and the size the cut-out is reduced to.
struct CropWindow {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QSize target; // equal to the window's size when it is not reduced
    QPointF marker;
};

CropWindow cropWindow(QSize image, const QPointF &location, const PlanCropSettings &settings) {
    CropWindow window;
    const int width = image.width();
    const int height = image.height();
    window.width = std::min(std::max(roundAway(width * settings.windowFraction), settings.minimumWidth), width);
    window.height = std::min(std::max(roundAway(height * settings.windowFraction), settings.minimumHeight), height);
    window.left = std::clamp(roundAway(location.x() * width - window.width / 2.0), 0, width - window.width);
    window.top = std::clamp(roundAway(location.y() * height - window.height / 2.0), 0, height - window.height);
    const double scale =
        std::min({1.0, double(settings.maximumSide) / window.width, double(settings.maximumSide) / window.height});
    window.target =
        scale < 1.0 ? QSize(std::max(1, roundAway(window.width * scale)), std::max(1, roundAway(window.height * scale)))
                    : QSize(window.width, window.height);
    window.marker = QPointF(std::clamp((location.x() * width - window.left) / window.width, 0.0, 1.0),
                            std::clamp((location.y() * height - window.top) / window.height, 0.0, 1.0));
    return window;
}

CropSource cropSourceFor(const QImage &drawing, const PlanCropSettings &settings) {
    CropSource source{drawing, drawing.size()};
    if (drawing.isNull() || drawing.width() <= 0 || drawing.height() <= 0 || settings.linearResize) {
        return source;
    }
    // The window's size does not depend on the point; any point gives it.
    const CropWindow window = cropWindow(drawing.size(), QPointF(0.5, 0.5), settings);
    if (window.target == QSize(window.width, window.height)) {
        return source;
    }
    source.scaleX = double(window.target.width()) / window.width;
    source.scaleY = double(window.target.height()) / window.height;
    const QSize reduced(std::max(window.target.width(), roundAway(drawing.width() * source.scaleX)),
                        std::max(window.target.height(), roundAway(drawing.height() * source.scaleY)));
    source.image = drawing.scaled(reduced, Qt::IgnoreAspectRatio, settings.resize);
    return source;
}

struct ImageMemos {
    BoundedMemo<QString, std::optional<QByteArray>> bytes{detail::imageMemoBudgetBytes};
    BoundedMemo<QString, bool> valid{detail::imageMemoBudgetBytes};
    BoundedMemo<PreparedKey, std::optional<QByteArray>> prepared{detail::imageMemoBudgetBytes};
    BoundedMemo<CropKey, std::optional<SnagPlanInset>> crops{detail::cropMemoBudgetBytes};
    BoundedMemo<quintptr, HeldDigest> digests{detail::imageMemoBudgetBytes};
    BoundedMemo<quintptr, HeldText> texts{detail::imageMemoBudgetBytes};
    BoundedMemo<QByteArray, CropSource> drawings{detail::decodedDrawingBudgetBytes};
};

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
    writer.setQuality(std::clamp(quality, 1, 100));
    if (!writer.write(image) || out.isEmpty()) {
        return std::nullopt;
    }
    return out;
}

QByteArray contentDigest(const QByteArray &bytes) {
    ImageMemos &memo = memos();
    const auto address = quintptr(bytes.constData());
    if (const std::optional<HeldDigest> known = memo.digests.find(address);
        known && known->held.constData() == bytes.constData() && known->held.size() == bytes.size()) {
        return known->digest;
    }
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    memo.digests.insert(address, HeldDigest{bytes, digest}, bytes.size() + 96);
    return digest;
}

// Whether the bytes decode as an image. A reader that reduces while it decodes (JPEG) still reads
// the whole stream at an eighth of each side, which checks it as fully at a fraction of the cost.
bool decodesAsImage(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize size = reader.size();
        if (size.isValid() && size.width() >= 64 && size.height() >= 64) {
            reader.setScaledSize(size / 8);
        }
    }
    return !reader.read().isNull();
}

// A text whose buffer is its own (not a literal or raw data, whose memory it does not keep).
bool ownsBuffer(const QString &text) { return text.capacity() > 0; }

std::optional<HeldText> heldText(const QString &text) {
    if (!ownsBuffer(text)) {
        return std::nullopt;
    }
    std::optional<HeldText> known = memos().texts.find(quintptr(text.constData()));
    if (known && known->held.constData() == text.constData() && known->held.size() == text.size()) {
        return known;
    }
    return std::nullopt;
}

void holdText(HeldText entry) {
    if (!ownsBuffer(entry.held)) {
        return;
    }
    const quintptr address = quintptr(entry.held.constData());
    const qint64 cost = textCost(entry.held) + (entry.bytes ? entry.bytes->size() : 0);
    memos().texts.insert(address, std::move(entry), cost);
}

} // namespace

QImage decodeUprightImage(const QByteArray &bytes) { return decodeUpright(bytes); }

bool isInlineImage(const QString &value) { return value.startsWith(QLatin1String("data:image/")); }

std::optional<QByteArray> inlineImageBytes(const QString &dataUrl) {
    if (!isInlineImage(dataUrl)) {
        return std::nullopt;
    }
    if (const std::optional<HeldText> held = heldText(dataUrl)) {
        return held->bytes;
    }
    ImageMemos &memo = memos();
    if (auto known = memo.bytes.find(dataUrl)) {
        holdText(HeldText{dataUrl, *known, std::nullopt});
        return *known;
    }
    std::optional<QByteArray> result;
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    if (comma >= 0 && comma < dataUrl.size() - 1) {
        const auto decoded =
            QByteArray::fromBase64Encoding(dataUrl.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            result = *decoded;
        }
    }
    memo.bytes.insert(dataUrl, result, textCost(dataUrl) + (result ? result->size() : 0));
    holdText(HeldText{dataUrl, result, std::nullopt});
    return result;
}

std::optional<QByteArray> safeInlineImageBytes(const QString &dataUrl) {
    const std::optional<QByteArray> bytes = inlineImageBytes(dataUrl);
    if (!bytes || bytes->isEmpty()) {
        return std::nullopt;
    }
    ImageMemos &memo = memos();
    std::optional<HeldText> held = heldText(dataUrl);
    std::optional<bool> valid = held ? held->valid : std::nullopt;
    if (!valid) {
        valid = memo.valid.find(dataUrl);
        if (!valid) {
            valid = decodesAsImage(*bytes);
            memo.valid.insert(dataUrl, *valid, textCost(dataUrl));
        }
        if (held) {
            held->valid = valid;
            holdText(std::move(*held));
        }
    }
    return *valid ? bytes : std::nullopt;
}

std::optional<QByteArray> pdfReadyInlineImageBytes(const QString &dataUrl, int maxWidth, int maxHeight,
                                                   int jpegQuality) {
    if (!isInlineImage(dataUrl)) {
        return std::nullopt;
    }
    const PreparedKey key{dataUrl, maxWidth, maxHeight, jpegQuality};
    ImageMemos &memo = memos();
    if (auto known = memo.prepared.find(key)) {
        return *known;
    }
    std::optional<QByteArray> result;
    if (const std::optional<QByteArray> bytes = inlineImageBytes(dataUrl); bytes && !bytes->isEmpty()) {
        QImage image = decodeUpright(*bytes);
        if (!image.isNull() && image.width() > 0 && image.height() > 0 && maxWidth > 0 && maxHeight > 0) {
            const double scale = std::min({1.0, double(maxWidth) / image.width(), double(maxHeight) / image.height()});
            if (scale < 1.0) {
                image = image.scaled(std::max(1, roundAway(image.width() * scale)),
                                     std::max(1, roundAway(image.height() * scale)), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
            }
            result = encodeJpeg(image, jpegQuality);
        }
    }
    memo.prepared.insert(key, result, textCost(dataUrl) + (result ? result->size() : 0));
    return result;
}

namespace {

// The window's pixels at the crop's final size, cut from the whole drawing.
QImage cutWindow(const QImage &image, const CropWindow &window, const PlanCropSettings &settings) {
    QImage cut = image.copy(window.left, window.top, window.width, window.height);
    if (window.target != cut.size()) {
        if (settings.linearResize) {
            // One bilinear pass, as a painter draws it; QImage's smooth scaling averages areas instead.
            QImage resized(window.target, QImage::Format_RGB32);
            resized.fill(QColor::fromRgba(docpalette::paper));
            QPainter painter(&resized);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(QPoint(0, 0), window.target), cut);
            painter.end();
            cut = resized;
        } else {
            cut = cut.scaled(window.target, Qt::IgnoreAspectRatio, settings.resize);
        }
    }
    return cut;
}

std::optional<SnagPlanInset> encodedInset(const QImage &picture, const CropWindow &window,
                                          const PlanCropSettings &settings) {
    const std::optional<QByteArray> jpeg = encodeJpeg(picture, settings.jpegQuality);
    if (!jpeg) {
        return std::nullopt;
    }
    SnagPlanInset inset;
    inset.imageBytes = *jpeg;
    inset.marker = window.marker;
    return inset;
}

} // namespace

std::optional<SnagPlanInset> cutPlanCrop(const QImage &image, const QPointF &location,
                                         const PlanCropSettings &settings) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return std::nullopt;
    }
    const CropWindow window = cropWindow(image.size(), location, settings);
    return encodedInset(cutWindow(image, window, settings), window, settings);
}

namespace {

// A crop's picture cut from a drawing's crop source: the same window, marker and size as
// `cutPlanCrop` of the whole drawing gives, copied out of the drawing reduced once. Null when the
// drawing did not decode.
QImage pictureFromSource(const CropSource &source, const CropWindow &window, const PlanCropSettings &settings) {
    if (source.image.isNull() || source.image.width() <= 0 || source.image.height() <= 0) {
        return {};
    }
    if (!source.reduced()) {
        return cutWindow(source.image, window, settings);
    }
    const int left =
        std::clamp(roundAway(window.left * source.scaleX), 0, source.image.width() - window.target.width());
    const int top =
        std::clamp(roundAway(window.top * source.scaleY), 0, source.image.height() - window.target.height());
    return source.image.copy(QRect(QPoint(left, top), window.target));
}

// One source per drawing and settings: the drawing is decoded (and reduced) once for all its points.
CropSource cropSourceOf(const QByteArray &imageBytes, const QByteArray &digest, const PlanCropSettings &settings) {
    const QByteArray sourceKey = digest + settings.key().toUtf8();
    ImageMemos &memo = memos();
    if (std::optional<CropSource> known = memo.drawings.find(sourceKey)) {
        return *known;
    }
    CropSource source = cropSourceFor(decodeUpright(imageBytes), settings);
    memo.drawings.insert(sourceKey, source, source.image.sizeInBytes() + 64);
    return source;
}

} // namespace

std::optional<SnagPlanInset> snagPlanCrop(const QByteArray &imageBytes, const QPointF &location,
                                          const PlanCropSettings &settings) {
    const QByteArray digest = contentDigest(imageBytes);
    const CropKey key{digest, std::llround(location.x() * 10000), std::llround(location.y() * 10000), settings.key()};
    ImageMemos &memo = memos();
    if (auto known = memo.crops.find(key)) {
        return *known;
    }
    const CropSource source = cropSourceOf(imageBytes, digest, settings);
    const CropWindow window = cropWindow(source.drawingSize, location, settings);
    const QImage picture = pictureFromSource(source, window, settings);
    const std::optional<SnagPlanInset> result =
        picture.isNull() ? std::nullopt : encodedInset(picture, window, settings);
    memo.crops.insert(key, result, 160 + (result ? result->imageBytes.size() : 0));
    return result;
}

std::optional<SnagPlanInset> snagPlanCropForShowing(const QByteArray &imageBytes, const QPointF &location,
                                                    const PlanCropSettings &settings) {
    const CropSource source = cropSourceOf(imageBytes, contentDigest(imageBytes), settings);
    if (source.image.isNull() || source.drawingSize.isEmpty()) {
        return std::nullopt;
    }
    const CropWindow window = cropWindow(source.drawingSize, location, settings);
    SnagPlanInset inset;
    inset.marker = window.marker;
    inset.shownCrop = PlanCropRef{imageBytes, location, settings, window.target};
    return inset;
}

QImage planCropPicture(const PlanCropRef &crop) {
    const CropSource source = cropSourceOf(crop.drawing, contentDigest(crop.drawing), crop.settings);
    return pictureFromSource(source, cropWindow(source.drawingSize, crop.location, crop.settings), crop.settings);
}

namespace detail {

void clearImageMemos() {
    ImageMemos &memo = memos();
    memo.bytes.clear();
    memo.valid.clear();
    memo.prepared.clear();
    memo.crops.clear();
    memo.digests.clear();
    memo.texts.clear();
    memo.drawings.clear();
}

ImageMemoSizes imageMemoSizes() {
    ImageMemos &memo = memos();
    return ImageMemoSizes{memo.bytes.size(), memo.valid.size(), memo.prepared.size(), memo.crops.size(),
                          memo.drawings.size()};
}

} // namespace detail

} // namespace pellorin::records
