/*
 * Turns picked files into pending drawings, one for an image and one for each page of a PDF, in
 * the order picked. It is all or nothing: the first file or page that fails is logged and the
 * whole result is an empty list. PDF work runs on worker threads but is awaited one step at a
 * time, which keeps the order and avoids rendering several pages at once.
 */
#include "features/preconstruction/data/tender_ga_intake.h"

#include "model/preconstruction/data/preconstruction_logging.h"
#include "model/records/data/drawing_file.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <optional>

namespace pellorin::preconstruction {

namespace tender_ga_intake {
namespace {

// One page as a plan, made on a worker: the page image and its PNG are let go before it returns.
std::optional<PendingGaDrawing> renderedPage(const QByteArray &pdf, const QString &fileName, int pageIndex) {
    const std::optional<QByteArray> png = renderPdfPagePng(pdf, pageIndex, gaLongestSidePixels);
    if (!png)
        return std::nullopt;
    return pdfPageGaDrawing(fileName, pageIndex + 1, *png);
}

} // namespace
} // namespace tender_ga_intake

using namespace tender_ga_intake;

// The list is taken by value so that it outlives the suspensions inside the loop. An empty result
// can also mean that nothing was picked.
QCoro::Task<QList<PendingGaDrawing>> gaDrawingsFromFiles(QList<PickedFile> files) {
    QList<PendingGaDrawing> drawings;
    for (const PickedFile &file : files) {
        if (!file.readable) {
            qCWarning(lcPreconstruction) << "GA drawing file not read:" << file.name;
            co_return QList<PendingGaDrawing>();
        }
        // A file that was read but has no content is skipped and does not fail the rest.
        if (file.bytes.isEmpty())
            continue;
        if (!isPdfGaDrawing(file.name)) {
            drawings << imageGaDrawing(file.name, file.bytes);
            continue;
        }
        QFuture<std::optional<int>> counting = QtConcurrent::run(pdfPageCount, file.bytes);
        const std::optional<int> pages = co_await counting;
        if (!pages || *pages <= 0) {
            qCWarning(lcPreconstruction) << "GA drawing PDF not read:" << file.name;
            co_return QList<PendingGaDrawing>();
        }
        // Rendering counts pages from 0, while the drawing and the log use 1 for the first page.
        for (int index = 0; index < *pages; ++index) {
            QFuture<std::optional<PendingGaDrawing>> rendering =
                QtConcurrent::run(renderedPage, file.bytes, file.name, index);
            std::optional<PendingGaDrawing> page = co_await rendering;
            if (!page) {
                qCWarning(lcPreconstruction) << "GA drawing page not rendered:" << file.name << index + 1;
                co_return QList<PendingGaDrawing>();
            }
            drawings << std::move(*page);
        }
    }
    co_return drawings;
}

QCoro::Task<QList<PickedFile>> pickGaDrawingFiles(QWidget *) {
    const QStringList extensions{"pdf", "png", "jpg", "jpeg", "webp"};
    co_return co_await pickFilesWithContents(QStringLiteral("Add plans"), QStringLiteral("Plans"), extensions);
}

} // namespace pellorin::preconstruction
