#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace pellorin::records {

// A picture for a tile of the given size: decoded upright and already scaled while it is read (so
// a large JPEG never becomes a full-size bitmap), never scaled up, then cropped about its centre
// to cover the tile. A null image when the bytes do not decode.
QImage decodeCoverTile(const QByteArray &bytes, QSize tile);

// A whole picture decoded upright and scaled while it is read to fit inside `bounds` (never up).
// `fullSize`, when given, receives the upright size of the picture as stored. A null image when the
// bytes do not decode.
QImage decodeFittingInside(const QByteArray &bytes, QSize bounds, QSize *fullSize = nullptr);
// A picture to be drawn at `size` (device pixels) by a smoothing painter: decoded upright and
// halved while it is read (up to three times) only as far as it still covers `size`, so no detail
// is lost before the painter's own reduction; a null image when the bytes do not decode.
QImage decodeForDrawingAt(const QByteArray &bytes, QSize size);

// The upright size of an encoded picture, read from its header without decoding it; invalid when
// the bytes are not a picture the codecs know.
QSize uprightImageSize(const QByteArray &bytes);

} // namespace pellorin::records
