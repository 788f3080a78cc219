/*
 * Checks PDF documents with Poppler and prints them through QPrinter as page images. Both calls
 * that handle() serves begin with inspect(); a print then sets up the printer from page 1, asks
 * the user on a later turn and replies, and drawPages() runs from a zero timer after that.
 * m_printing is set before the dialog and cleared on a cancel or at the end of drawPages(), and a
 * second print is refused in between.
 */
#include "host/pdf_printing.h"

#include "async/timeout.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <poppler-qt6.h>

#include <cmath>

namespace pellorin::host {

namespace {

const QString invalidPdfCode = QStringLiteral("INVALID_PDF");
const QString invalidPdfMessage = QStringLiteral("The PDF could not be opened.");

// Pages are drawn at the printer's resolution, but never finer than this (memory per page).
constexpr qreal maxPrintDpi = 300.0;

// A missing or wrongly typed argument gives an empty array, which inspect() rejects, so handle()
// answers it with INVALID_PDF just as it does a damaged file.
QByteArray bytesArgument(const QVariant &arguments) {
    if (arguments.typeId() != QMetaType::QVariantMap) {
        return {};
    }
    const QVariant bytes = arguments.toMap().value(QStringLiteral("bytes"));
    return bytes.typeId() == QMetaType::QByteArray ? bytes.toByteArray() : QByteArray();
}

channels::MethodCallError invalidPdf() { return channels::MethodCallError(invalidPdfCode, invalidPdfMessage); }

QVariantMap inspectionMap(const PdfPrinting::Inspection &inspection) {
    QVariantMap map;
    map.insert(QStringLiteral("pages"), inspection.pages);
    map.insert(QStringLiteral("width"), double(inspection.firstPage.width()));
    map.insert(QStringLiteral("height"), double(inspection.firstPage.height()));
    return map;
}

} // namespace

bool runPrintDialog(QPrinter &printer, QWidget *window) {
    QPrintDialog dialog(&printer, window);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintShowPageSize);
    if (window) {
        window->raise();
        window->activateWindow();
    }
    return dialog.exec() == QDialog::Accepted;
}

PdfPrinting::PdfPrinting(QWidget *window) : m_window(window), m_dialog(runPrintDialog) { }

// The timer's lambda in handle() holds its own share of this flag, so it can still read it after
// the object is gone.
PdfPrinting::~PdfPrinting() { *m_alive = false; }

std::optional<PdfPrinting::Inspection> PdfPrinting::inspect(const QByteArray &bytes) {
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    // A locked document still needs a password, and one without pages has no page 1 to measure;
    // both count as unusable.
    if (!document || document->isLocked() || document->numPages() < 1) {
        return std::nullopt;
    }
    const std::unique_ptr<Poppler::Page> first = document->page(0);
    if (!first) {
        return std::nullopt;
    }
    return Inspection{document->numPages(), first->pageSizeF()};
}

QCoro::Task<QVariant> PdfPrinting::handle(channels::MethodCall call) {
    const bool printingCall = call.method == QLatin1String("printPdf");
    if (!printingCall && call.method != QLatin1String("inspectPdf")) {
        throw channels::MethodNotImplemented(call.method);
    }
    // The document is checked first, so a bad one is reported as such even while a print runs.
    const QByteArray bytes = bytesArgument(call.arguments);
    const std::optional<Inspection> inspection = inspect(bytes);
    if (!inspection) {
        throw invalidPdf();
    }
    if (!printingCall) {
        co_return inspectionMap(*inspection);
    }
    if (m_printing) {
        throw channels::MethodCallError(
            QStringLiteral("PRINT_BUSY"),
            QStringLiteral("Close the existing print window before opening another report."));
    }
    // Paper of page 1's size, turned when page 1 is wider than tall (a square page prints portrait).
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    const QSizeF size = inspection->firstPage;
    const bool landscape = size.height() < size.width();
    // The paper is given upright and the orientation turns it: a first page of 842 x 595 points
    // becomes 595 x 842 paper with Landscape. The wide size together with Landscape would describe
    // the turn twice.
    const QSizeF portraitSize(std::min(size.width(), size.height()), std::max(size.width(), size.height()));
    printer->setPageSize(QPageSize(portraitSize, QPageSize::Point));
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    // Checked before m_printing is set, so this error leaves no busy state behind.
    if (!printer->isValid()) {
        throw channels::MethodCallError(
            QStringLiteral("PRINT_UNAVAILABLE"),
            QStringLiteral("The system could not prepare the print window. Try Download PDF."));
    }
    const QVariant name = call.arguments.toMap().value(QStringLiteral("name"));
    printer->setDocName(name.typeId() == QMetaType::QString ? name.toString() : QStringLiteral("Pellorin report"));

    // Set before the first suspension, because the event loop also turns while the dialog is open
    // and can bring in another printPdf call.
    m_printing = true;
    QPointer<QWidget> window = m_window;
    // The dialog opens on a later turn, after this call has been taken from the channel.
    co_await async::delay(std::chrono::milliseconds(0));
    // The window is held by a QPointer, so it is null here if it went away during the wait. With
    // no dialog function set, the print counts as cancelled.
    const bool accepted = m_dialog ? m_dialog(*printer, window) : false;
    if (!accepted) {
        m_printing = false;
        co_return false;
    }
    // Answered now that printing has started; the pages follow on the next turn. This is no QObject
    // to be the call's context: the shared flag stops the call once it is gone.
    QTimer::singleShot(0, [this, alive = m_alive, printer, bytes] { // clazy:exclude=connect-3arg-lambda
        if (*alive) {
            drawPages(printer, bytes);
        }
    });
    co_return true;
}

void PdfPrinting::drawPages(std::shared_ptr<QPrinter> printer, QByteArray bytes) {
    // Parsed again from the bytes, since the document that inspect() opened ended with that call.
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    QPainter painter;
    if (document && painter.begin(printer.get())) {
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
        // Read after the dialog, so the pages are fitted to the paper the printer was left with
        // there.
        const QRectF paper = printer->pageLayout().paintRectPixels(printer->resolution());
        const qreal dpi = std::min<qreal>(printer->resolution(), maxPrintDpi);
        for (int i = 0; i < document->numPages(); ++i) {
            const std::unique_ptr<Poppler::Page> page = document->page(i);
            if (!page) {
                continue;
            }
            // painter.begin() has already opened the first sheet.
            if (i > 0) {
                printer->newPage();
            }
            QImage image = page->renderToImage(dpi, dpi);
            // Turned when its orientation differs from the paper's, then shrunk to fit (never enlarged).
            const bool pageLandscape = image.width() > image.height();
            const bool paperLandscape = paper.width() > paper.height();
            if (pageLandscape != paperLandscape && image.width() != image.height()) {
                image = image.transformed(QTransform().rotate(90));
            }
            // Scales the image back to printer pixels. At a resolution of 1200, dpi is 300, so a
            // page of 595 x 842 points is rendered at about 2480 x 3510 pixels and drawn four
            // times as wide and high.
            QSizeF target = QSizeF(image.size()) * (printer->resolution() / dpi);
            if (target.width() > paper.width() || target.height() > paper.height()) {
                target.scale(paper.size(), Qt::KeepAspectRatio);
            }
            painter.drawImage(QRectF(QPointF(0, 0), target), image);
        }
        painter.end();
    }
    // Reached also when the document or the painter could not be opened, so later prints are not
    // refused as busy.
    m_printing = false;
}

} // namespace pellorin::host
