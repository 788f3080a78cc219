/*
 * Reads page sizes from a PDF drawing pack and renders chosen pages to PNG through Poppler. Both
 * synchronous functions open their own document through openPack(), and the two coroutines run
 * them on a worker and await the result. Reading and rendering are all or nothing: one bad page
 * empties the whole optional.
 */
#include "model/records/data/drawing_pack.h"
#include "core/theme/site_palette.h"

#include "model/records/domain/site_drawings.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QtConcurrent>

#include <poppler-qt6.h>

#include <memory>

namespace pellorin {
namespace {

// A null pointer stands for both unreadable and locked packs, so callers need one test. Render
// hints and paper colour belong to the document and must be set before a page is rendered.
std::unique_ptr<Poppler::Document> openPack(const QByteArray &pdf) {
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document || document->isLocked()) {
        return nullptr;
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setPaperColor(siteColour(siteRole::documentPaper));
    return document;
}

} // namespace

std::optional<DrawingPackInfo> readDrawingPack(const QByteArray &pdf) {
    const std::unique_ptr<Poppler::Document> document = openPack(pdf);
    if (!document || document->numPages() <= 0) {
        return std::nullopt;
    }
    DrawingPackInfo info;
    for (int index = 0; index < document->numPages(); ++index) {
        const std::unique_ptr<Poppler::Page> page(document->page(index));
        // Skipping a bad page would shift the later entries, and a position in pageSizes would no
        // longer be the page index.
        if (!page) {
            return std::nullopt;
        }
        const QSizeF size = page->pageSizeF();
        // The negated form also refuses NaN sizes.
        if (!(size.width() > 0) || !(size.height() > 0)) {
            return std::nullopt;
        }
        info.pageSizes.append(size);
    }
    return info;
}

std::optional<QList<QByteArray>> renderDrawingPackPages(const QByteArray &pdf, const QList<int> &pages) {
    const std::unique_ptr<Poppler::Document> document = openPack(pdf);
    if (!document) {
        return std::nullopt;
    }
    QList<QByteArray> rendered;
    // Results follow the order of the request, and a repeated index is rendered again. For pages
    // {2, 0, 2} the list holds three images; an empty request gives an empty list, not an empty
    // optional.
    for (const int index : pages) {
        if (index < 0 || index >= document->numPages()) {
            return std::nullopt;
        }
        const std::unique_ptr<Poppler::Page> page(document->page(index));
        if (!page) {
            return std::nullopt;
        }
        const double dpi = site::drawingPageDpi(page->pageSizeF());
        const QImage image = page->renderToImage(dpi, dpi);
        if (image.isNull()) {
            return std::nullopt;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            return std::nullopt;
        }
        rendered.append(png);
    }
    return rendered;
}

QCoro::Task<std::optional<DrawingPackInfo>> readDrawingPackOnWorker(QByteArray pdf) {
    // QtConcurrent::run keeps its own copy of the argument, so the worker does not depend on this
    // coroutine's frame.
    QFuture<std::optional<DrawingPackInfo>> future = QtConcurrent::run(readDrawingPack, pdf);
    co_return co_await future;
}

QCoro::Task<std::optional<QList<QByteArray>>> renderDrawingPackPagesOnWorker(QByteArray pdf, QList<int> pages) {
    QFuture<std::optional<QList<QByteArray>>> future = QtConcurrent::run(renderDrawingPackPages, pdf, pages);
    co_return co_await future;
}

} // namespace pellorin
