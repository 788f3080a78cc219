#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <Qt>

#include <optional>

namespace pellorin::records {

// Photos, drawings, sketches and plan snapshots travel inside records as image data URLs
// ("data:image/png;base64,..."). Decoding them is costly, so results are remembered by the data
// URL's own text (never by a hash alone: two images must never share an entry), within a memory
// budget where the least recently used go first. A text that failed keeps failing while it is
// remembered.

// Starts with "data:image/" (letter case counts).
bool isInlineImage(const QString &value);
// The bytes after the first comma, base64-decoded; none for anything that is not an inline image,
// has no data after its comma or is not valid base64.
std::optional<QByteArray> inlineImageBytes(const QString &dataUrl);
// The same, but only when the bytes decode as an image.
std::optional<QByteArray> safeInlineImageBytes(const QString &dataUrl);
// The image scaled down (never up) to fit the bounds and encoded as JPEG at the quality (kept within
// 1..100); none when it is not an inline image or does not decode.
std::optional<QByteArray> pdfReadyInlineImageBytes(const QString &dataUrl, int maxWidth = 1400, int maxHeight = 1400,
                                                   int jpegQuality = 82);

// Decodes image bytes with their stored orientation applied. Every picture of a drawing (picker,
// crop, previews) is decoded this way, so a plan point means the same place in all of them.
QImage decodeUprightImage(const QByteArray &bytes);

// How a plan crop is cut and encoded. The desktop's values are the defaults; the site app's
// snapshot passes its own.
struct PlanCropSettings {
    double windowFraction = 0.42;
    int minimumWidth = 180;
    int minimumHeight = 160;
    int maximumSide = 900;
    int jpegQuality = 82;
    Qt::TransformationMode resize = Qt::SmoothTransformation; // averaging
    bool linearResize = false;                                // one bilinear pass instead of `resize`
    QString key() const {
        return QString::number(windowFraction) + QLatin1Char('/') + QString::number(minimumWidth) + QLatin1Char('/') +
               QString::number(minimumHeight) + QLatin1Char('/') + QString::number(maximumSide) + QLatin1Char('/') +
               QString::number(jpegQuality) + QLatin1Char('/') + QString::number(int(resize)) +
               (linearResize ? QStringLiteral("/linear") : QString());
    }
};

// A plan crop made only to be shown: the drawing it is cut from and where. Its picture is copied out
// of the drawing when it is drawn (`planCropPicture`), never encoded as JPEG and decoded again.
struct PlanCropRef {
    QByteArray drawing; // the drawing's encoded bytes (shared, not copied)
    QPointF location;
    PlanCropSettings settings;
    QSize size; // the crop's size in pixels
};

// The neighbourhood of a point on a plan drawing, for a snag's plan inset.
struct SnagPlanInset {
    QByteArray imageBytes; // JPEG; empty for a crop made only to be shown (then `shownCrop` is set)
    QPointF marker;        // the point inside the crop, 0..1 from its top-left corner
    QString title;
    int number = 0;
    std::optional<PlanCropRef> shownCrop;
};

// A window of 42% of each side around `location` (0..1), at least 180 x 160 pixels or the whole
// side of a smaller image, kept inside the image, reduced to at most 900 pixels a side and encoded
// as JPEG at quality 82; none when the bytes do not decode. The drawing is decoded upright (its
// stored orientation applied), as every other picture of it is. Remembered by the SHA-256 of the
// image's content and the point to four decimals, within its own memory budget (least recently
// used first); a failure is remembered too. Each decoded drawing is kept in a small cache of its
// own, already reduced by the factor every window of it is reduced by, so many points on one drawing
// decode and reduce it once and each cut-out is copied out at its final size.
// The cut itself, without any cache: safe on a worker thread. None for a null image or a failed
// encoding.
std::optional<SnagPlanInset> cutPlanCrop(const QImage &image, const QPointF &location,
                                         const PlanCropSettings &settings);
std::optional<SnagPlanInset> snagPlanCrop(const QByteArray &imageBytes, const QPointF &location,
                                          const PlanCropSettings &settings = {});
// The same crop for showing only: its marker and size are known at once (the drawing is decoded, or
// found already decoded, so a drawing that does not decode gives none), its picture is copied out
// when drawn. Nothing is encoded.
std::optional<SnagPlanInset> snagPlanCropForShowing(const QByteArray &imageBytes, const QPointF &location,
                                                    const PlanCropSettings &settings = {});
// The picture of a crop made for showing: the pixels `snagPlanCrop` encodes. The drawing is decoded
// again only when it has left the cache of decoded drawings; null when it does not decode.
QImage planCropPicture(const PlanCropRef &crop);

namespace detail {
// The memory budget of each memo, and a way for tests to start from empty memos.
inline constexpr qint64 imageMemoBudgetBytes = 128LL * 1024 * 1024;
inline constexpr qint64 cropMemoBudgetBytes = 64LL * 1024 * 1024;
inline constexpr qint64 decodedDrawingBudgetBytes = 160LL * 1024 * 1024;
void clearImageMemos();
struct ImageMemoSizes {
    qsizetype bytes = 0;
    qsizetype valid = 0;
    qsizetype prepared = 0;
    qsizetype crops = 0;
    qsizetype drawings = 0;
};
ImageMemoSizes imageMemoSizes();
} // namespace detail

} // namespace pellorin::records
