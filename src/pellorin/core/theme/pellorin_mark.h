#pragma once

#include <QByteArray>
#include <QPixmap>

namespace pellorin {

// The Pellorin mark and name drawn at `width` (a 4:1 banner): the dark variant for light backgrounds,
// the light one otherwise. Gui only, so documents written off the view layer can draw it too.
QPixmap pellorinMark(int width, bool dark, qreal devicePixelRatio = 1.0);
// The report logo: the dark variant as PNG bytes, for documents printed on white. Drawn on the
// first call, which must come from the UI thread.
QByteArray pellorinReportLogoPng();

} // namespace pellorin
