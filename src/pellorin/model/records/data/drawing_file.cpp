/*
 * Turns PDF bytes into page counts and PNG images with Poppler, and turns a picked file into a
 * name with a data URL. Each call loads its own Poppler document from the bytes, so nothing is
 * shared between calls. A picked PDF has its first page rendered on a worker thread while the
 * coroutine waits; other files are encoded directly. Failures are an empty optional up to
 * drawingFromFile(), which raises them as an AppError.
 */
#include "model/records/data/drawing_file.h"

#include "core/errors/app_error.h"
#include "core/theme/document_palette.h"
#include "model/records/domain/drawing_register.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QtConcurrent>

#include <poppler-qt6.h>

#include <algorithm>
#include <memory>

namespace pellorin {

std::optional<QByteArray> renderPdfFirstPagePng(const QByteArray &pdf) {
    return renderPdfPagePng(pdf, 0, defaultLongestSidePixels);
}

std::optional<int> pdfPageCount(const QByteArray &pdf) {
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document || document->isLocked()) {
        return std::nullopt;
    }
    return document->numPages();
}

std::optional<QByteArray> renderPdfPagePng(const QByteArray &pdf, int pageIndex, double longestSidePixels) {
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    // The index is checked after the lock test, so the page count is asked only of a document that
    // opened. An empty PDF fails here too, since index 0 is not below 0 pages.
    if (!document || document->isLocked() || pageIndex < 0 || pageIndex >= document->numPages()) {
        return std::nullopt;
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setPaperColor(QColor(docpalette::paper));
    const std::unique_ptr<Poppler::Page> page(document->page(pageIndex));
    if (!page) {
        return std::nullopt;
    }
    // 144 dpi, but never more than the given pixels on the longer side: a large sheet would
    // otherwise ask for an image of hundreds of megabytes.
    constexpr double finestDpi = 144.0;
    const QSizeF points = page->pageSizeF();
    const double longestSidePoints = std::max(points.width(), points.height());
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
    // the next step divides by this value.
    if (!(longestSidePoints > 0)) {
        return std::nullopt;
    }
    // A point is 1/72 inch. With 3200 pixels, a 2400 point side gives 3200 * 72 / 2400 = 96 dpi,
    // while sides up to 1600 points keep 144.
    const double dpi = std::min(finestDpi, longestSidePixels * 72.0 / longestSidePoints);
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
    return png;
}

QCoro::Task<PickedActionDrawing> drawingFromFile(QString name, QByteArray bytes) {
    if (!records::isPdfDrawingName(name)) {
        co_return PickedActionDrawing{name, records::imageFileDataUrl(name, bytes)};
    }
    QFuture<std::optional<QByteArray>> future = QtConcurrent::run(renderPdfFirstPagePng, bytes);
    const std::optional<QByteArray> png = co_await future;
    if (!png) {
        throw AppError(QStringLiteral("The PDF could not be read."));
    }
    co_return PickedActionDrawing{name,
                                  QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png->toBase64())};
}

} // namespace pellorin
