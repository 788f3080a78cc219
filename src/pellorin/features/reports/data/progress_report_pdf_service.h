#pragma once

#include "core/platform/file_download.h"
#include "features/reports/domain/progress_report_pack.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::pdfkit {
struct Document;
}

namespace pellorin::reports {

// The client-facing progress report: an A4 cover without header or footer, then the body sections
// under a running header and a numbered footer (the cover counts as page 1). Builds from the pack it
// is given and keeps nothing; failures reach the caller.
class ProgressReportPdfService {
public:
    // Loads the app's PDF fonts, then prepares the photos and writes the document on a worker thread.
    static QCoro::Task<QByteArray> buildProgressReportPdf(ProgressReportPack pack);
    // Builds, shows the review page, and answers the bytes whatever the user did there.
    static QCoro::Task<QByteArray> previewProgressReport(ProgressReportPack pack);
    // Builds and offers the bytes for saving through `choose` as `shareFileName(reportReference)`.
    static QCoro::Task<QByteArray> shareProgressReport(SaveLocationChooser choose, ProgressReportPack pack);

    // "pellorin-progress-report-" and the reference made safe for a file name, with ".pdf".
    static QString shareFileName(const QString &reportReference);
    // The document of a pack whose photos are already prepared (the fonts must be loaded).
    static pdfkit::Document document(const ProgressReportPack &pack);
};

namespace detail {
// A cell's text cut into printed rows of at most 280 characters, at the last space when one lies in
// the second half of the window, never inside a surrogate pair.
QStringList progressReportTextChunks(const QString &text);
// Runs of anything but ASCII letters, digits, ".", "_" and "-" become one "-"; "progress-report"
// when nothing is left.
QString progressReportSafeFilenamePart(const QString &text);
// The company, else the author, unless either is the product's own name; "Pellorin" at last.
QString progressReportIssuerName(const ProgressReportPack &pack);
// The site address without a leading repeat of the project name; none when nothing else is left.
std::optional<QString> progressReportHeadingSiteAddress(const Project &project);
// The photo cropped to the frame's shape (centred) and at most 1,024 pixels on its long side, as
// JPEG; none when the bytes are not an image.
std::optional<QByteArray> progressReportFramedPhoto(const QByteArray &bytes);
} // namespace detail

} // namespace pellorin::reports
