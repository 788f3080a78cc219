#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace pellorin {

// A plan drawing chosen from a file: its name as chosen and its image data URL.
struct PickedActionDrawing {
    QString name;
    QString dataUrl;
};

// The first page of a PDF rendered at 144 dots per inch on white paper and encoded as PNG; none
// when the PDF cannot be opened, is locked, has no pages or does not render. Opens its own
// document, so it is safe on a worker thread.
std::optional<QByteArray> renderPdfFirstPagePng(const QByteArray &pdf);
// The same for the page at `pageIndex` (from 0); none for a page the PDF does not have. The
// resolution drops below 144 dpi only where the page's longer side would pass `longestSidePixels`.
inline constexpr double defaultLongestSidePixels = 3200;
std::optional<QByteArray> renderPdfPagePng(const QByteArray &pdf, int pageIndex,
                                           double longestSidePixels = defaultLongestSidePixels);
// How many pages the PDF has; none when it cannot be opened or is locked. Safe on a worker thread.
std::optional<int> pdfPageCount(const QByteArray &pdf);

// A chosen file as a drawing: a PDF's first page as a PNG data URL (rendered on a worker), any other
// file as a data URL of its bytes unchanged. Throws an AppError when a PDF cannot be rendered.
QCoro::Task<PickedActionDrawing> drawingFromFile(QString name, QByteArray bytes);

} // namespace pellorin
