#pragma once

#include "core/platform/file_download.h"
#include "core/ports/port.h"
#include "pdfkit/page_format.h"
#include "pdfkit/theme.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace pellorin {

// What the review page needs to show one document: its bytes, the issuer's page format and the two
// actions behind its buttons.
struct PdfPreviewRequest {
    QByteArray bytes;
    pdfkit::PageFormat format;
    QString name;
    std::function<QCoro::Task<bool>()> onPrint;
    std::function<QCoro::Task<>()> onDownload;
};

// Shows a preview and answers whether the document was printed; none when it could not be shown
// (the window it would open over is gone).
using PdfPreviewPresenter = std::function<QCoro::Task<std::optional<bool>>(PdfPreviewRequest)>;

// Where a PDF is saved (the composition root binds chooseNativePdfSaveLocation).
inline const Port<SaveLocationChooser> pdfSaveLocationPort = declarePort<SaveLocationChooser>("pdfSaveLocationPort");
// The platform's save dialog over the active window, in the documents folder, for PDF documents.
QCoro::Task<std::optional<QString>> chooseNativePdfSaveLocation(QString title, QString fileName);

// The one way every PDF of the app is shown, printed and saved.
class PdfOutput {
public:
    using Layout = std::function<QCoro::Task<QByteArray>(pdfkit::PageFormat)>;

    // Builds the document (at most 45 s), checks that it is a PDF and shows it in the review page of
    // the registered preview; without one it goes straight to the host's printing. True only when the
    // host printed it. Build, time-out and validation failures reach the caller.
    static QCoro::Task<bool> layoutPdf(Layout onLayout, pdfkit::PageFormat format = pdfkit::PageFormat::a4(),
                                       QString name = QStringLiteral("Pellorin report"));
    // Checks the bytes and saves them where the user chooses through `choose` ("Save PDF"). Answers
    // whether a file was written: false when the user cancelled.
    static QCoro::Task<bool> sharePdf(SaveLocationChooser choose, QByteArray bytes, QString fileName);
    // The same through the PDF save place of `context`'s provider container (pdfSaveLocationPort).
    static QCoro::Task<bool> sharePdf(const QObject *context, QByteArray bytes, QString fileName);
    // Prints through the host's PDF channel: true when printed, false when cancelled or unanswered.
    static QCoro::Task<bool> printThroughHost(QByteArray bytes, QString name);

    // Throws AppError unless the bytes begin with "%PDF-".
    static void validate(const QByteArray &bytes);
    // The name offered when saving: its last path segment, with ".pdf" unless it ends so already.
    static QString saveFileName(const QString &name);

    // The preview presenter of the scope around the pages, and where its "Download PDF" saves (none:
    // saving fails with UnboundPortError); a later registration replaces an earlier one, and
    // removing is ignored unless `owner` is still the registered one.
    static void registerPreview(const void *owner, PdfPreviewPresenter presenter,
                                SaveLocationChooser saveLocation = {});
    static void unregisterPreview(const void *owner);

    // The time limits of a build and of the host's printing; tests shorten them.
    struct Limits {
        std::chrono::milliseconds build{45000};
        std::chrono::milliseconds print{120000};
    };
    static void setLimits(Limits limits);
};

// Writes `bytes` to a place the user picks through `choose` in the dialog titled `title`, offering
// the last path segment of `fileName`. Writes only the chosen file, whole or not at all (never beside
// it). Answers whether a file was written; throws AppError when the chosen file cannot be written.
QCoro::Task<bool> saveFileForUser(SaveLocationChooser choose, QByteArray bytes, QString fileName, QString title);

// The font theme every PDF of the app is built with (Roboto regular and bold), loaded once; every
// call after the first answers the first load's outcome, failure included.
QCoro::Task<pdfkit::PdfTheme> pellorinPdfTheme();

} // namespace pellorin
