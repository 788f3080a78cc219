#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace pellorin::site {

// The site app's photo mark-up: how tall its canvas is, where its toolbar stands, and how the
// flattened picture is stored.

// Width over height of the picture a source holds (its orientation tag not applied); 1.6 when it
// does not decode.
double markupImageAspectRatio(const QString &imageSource);
// The phone canvas: 560 for portrait pictures (below 0.82), 460 for near-square ones (below 1.15),
// else 340; held within min(240, 0.64 x screen height) and 0.64 x screen height.
double phoneMarkupCanvasHeight(double aspectRatio, double screenHeight);
// In the wide form the toolbar stands right of the canvas when the screen is wider than high and the
// body has at least 950 of width; otherwise under it.
inline constexpr int markupToolbarBesideMinimumWidth = 950;
inline constexpr int markupSideToolbarWidth = 280;
bool markupToolbarBeside(QSize screen, int bodyWidth);

// The stored picture of a mark-up: upright, the longer side at most 1024 (averaged), JPEG at
// quality 62, as a data address; none when the image is empty.
inline constexpr int markupStoredLongestSide = 1024;
inline constexpr int markupJpegQuality = 62;
QString markupJpegDataUrl(const QImage &flattened);
// The same from encoded bytes; bytes that do not decode come back as they are in a PNG data address.
QString mobilePhotoDataUrl(const QByteArray &encoded);

} // namespace pellorin::site
