#pragma once

#include "features/preconstruction/domain/tender_ga_drawings.h"
#include "shared/kit/file_contents_picker.h"

#include <QCoroTask>
#include <QList>

class QWidget;

namespace pellorin::preconstruction {

// A PDF plan's pages are rendered at 144 dpi whatever the sheet, up to A0 (whose longer side is
// 6741 pixels there); only a larger sheet is rendered finer than that cap allows.
inline constexpr double gaLongestSidePixels = 6800;

// The picked files as plans, in order: an empty file is skipped; a PDF gives one plan per page,
// each rendered on a worker, encoded as PNG and turned into its data URL before the next page is
// started, so that one page image is held at a time; any other file is one plan of its bytes. When
// a PDF cannot be read or a page cannot be rendered the pick gives nothing at all.
QCoro::Task<QList<PendingGaDrawing>> gaDrawingsFromFiles(QList<PickedFile> files);

// The platform's picker for plan files (PDF, PNG, JPEG, WebP), several at once, with their bytes.
QCoro::Task<QList<PickedFile>> pickGaDrawingFiles(QWidget *parent);

} // namespace pellorin::preconstruction
