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

} // namespace pellorin::records
