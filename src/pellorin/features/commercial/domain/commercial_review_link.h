#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QString>
#include <QUrl>

#include <optional>

namespace pellorin::commercial {

// The live review link of a project's statement: the web app's root with `clientReview`, `token`
// and, when one financial statement is selected, `financialStatement`, in that order.
QString clientReviewLink(const QUrl &webAppAddress, const QString &projectId, const QString &token,
                         const std::optional<QString> &financialStatementId);

// Where the statement PDF a client downloads from the review link of `financialStatementId` is kept
// among the project's evidence files: "<project>/client-review-pdf/combined.pdf" for the whole
// document (none or a blank id), else "<project>/client-review-pdf/statement-<SHA-256 of the trimmed
// id as UTF-8, in hex>.pdf", so no text of the document shapes the path. The database finds it by the
// same rule from the link's `financialStatement` value.
QString clientReviewPdfPath(const QString &projectId, const std::optional<QString> &financialStatementId);

// "<project> - Financial Statement - dd-MM-yyyy": the share's subject and the issue log's label.
QString clientReviewLinkLabel(const Project &project, const QDate &today);

// Who issued a link: the confirmed quantity surveyor, else the confirmed project manager, else
// "Contractor". Never the creator's user id, which the links register would print to the client.
QString clientReviewLinkIssuer(const Project &project);

// The issue log entry of a link sent for `view` (the statement as shown): its reviewable provisional
// sums worth listing, then its variations worth listing. None when the link covers no line.
std::optional<CommercialIssueLogEntry> clientReviewIssueEntry(const Project &project, const CommercialDocument &view,
                                                              const QString &linkLabel, const QString &issuedAt);

} // namespace pellorin::commercial
