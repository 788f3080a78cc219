#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSizeF>

#include <optional>

namespace pellorin {

// A PDF drawing pack as the drawings library reads it: its pages' sizes in points.
struct DrawingPackInfo {
    QList<QSizeF> pageSizes;
    int pageCount() const { return int(pageSizes.size()); }
};

// Opens the pack from its bytes; none when it cannot be opened, is locked or a page cannot be read.
// Each call opens its own document, so it is safe on a worker.
std::optional<DrawingPackInfo> readDrawingPack(const QByteArray &pdf);
// The chosen pages (0-based), one after another, each rendered antialiased on white paper at its
// page's resolution and encoded as PNG; none when any of them fails.
std::optional<QList<QByteArray>> renderDrawingPackPages(const QByteArray &pdf, const QList<int> &pages);

// The same on a worker thread, awaited on the calling loop.
QCoro::Task<std::optional<DrawingPackInfo>> readDrawingPackOnWorker(QByteArray pdf);
QCoro::Task<std::optional<QList<QByteArray>>> renderDrawingPackPagesOnWorker(QByteArray pdf, QList<int> pages);

} // namespace pellorin
