#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace pellorin {

class ProgrammeDefaultsStorage;

namespace pdfkit {
struct Document;
}

// The issued financial statement of one view of the commercial document (normally the view of the
// selected financial statement): headline figures, the funding package position, the allowances and
// change control registers, the submitted cost breakdowns, the variation evidence, the schedule of
// valuations and the account reconciliation, on landscape A4.
//
// The client copy (`forClientReview`) prints the omit and add as entered, only the priced provisional
// sums, and two fillable fields per line: "<section>_<id>_client_comment" (text) and
// "<section>_<id>_client_status" (a choice of the six client answers), the section being
// "provisionalSums" or "variations". `hideUnpricedProvisionalSums` leaves out the unpriced provisional
// sums from the register only; every figure still counts them.
struct CommercialStatementPdfRequest {
    bool forClientReview = false;
    ProgrammeTitleDefaults defaults; // only the logo is read
    Project project;
    CommercialDocument statement;
    bool hideUnpricedProvisionalSums = false;
    QDateTime now = QDateTime::currentDateTime();
};

namespace commercialstatementpdf {
// The document, for renderPdf on the calling thread. Throws PdfError for a logo that does not decode.
pdfkit::Document document(const CommercialStatementPdfRequest &request);
} // namespace commercialstatementpdf

// Loads the app's PDF fonts and builds the statement on the kit's worker. Throws PdfError.
QCoro::Task<QByteArray> buildCommercialStatementPdf(CommercialStatementPdfRequest request);

// "<project>-<label>-financial-statement.pdf", both parts file-safe.
QString commercialStatementPdfFileName(const Project &project, const QString &statementLabel);

// The client copy the site app shares: a deep copy of `document` (the caller's map never changes),
// issued breakdowns hidden unless `includeBreakdowns`, narrowed to `financialStatementId` (none: the
// whole document), with the workspace's title defaults read through `defaults` (none: the built-in
// ones). Throws CommercialFormatError for a document that does not keep the format, PdfError for a
// build failure, and the storage's own errors.
QCoro::Task<QByteArray> buildMobileClientFinancialStatementPdf(std::optional<QString> financialStatementId,
                                                               bool includeBreakdowns, Project project,
                                                               QJsonObject document,
                                                               std::shared_ptr<ProgrammeDefaultsStorage> defaults);

} // namespace pellorin
