/*
 * Builds what goes with a client review link: its address, the storage path of its PDF, its label,
 * the issuer's name and the issue log entry listing the lines it covers. Every input, the date and
 * issue time included, comes from the caller, and results are returned without being stored. The
 * entry takes its label as a parameter, so the caller can give the share and the log the same
 * text, while it works out the issuer itself.
 */
#include "features/commercial/domain/commercial_review_link.h"

#include "model/commercial/domain/commercial_journal.h"
#include "model/commercial/domain/commercial_totals.h"
#include "model/records/domain/register_exports.h"

#include <QCryptographicHash>

namespace pellorin::commercial {

QString clientReviewLink(const QUrl &webAppAddress, const QString &projectId, const QString &token,
                         const std::optional<QString> &financialStatementId) {
    QList<std::pair<QString, QString>> query{{QStringLiteral("clientReview"), projectId},
                                             {QStringLiteral("token"), token}};
    // Only presence is tested here: an id that is present but blank still adds the parameter,
    // whereas the PDF path treats a blank id as the whole document.
    if (financialStatementId) {
        query.append({QStringLiteral("financialStatement"), *financialStatementId});
    }
    return registerexport::reviewLink(webAppAddress, query);
}

QString clientReviewPdfPath(const QString &projectId, const std::optional<QString> &financialStatementId) {
    const QString id = financialStatementId.value_or(QString()).trimmed();
    const QString name =
        id.isEmpty()
            ? QStringLiteral("combined")
            : QStringLiteral("statement-") +
                  QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex());
    return projectId + QStringLiteral("/client-review-pdf/") + name + QStringLiteral(".pdf");
}

QString clientReviewLinkLabel(const Project &project, const QDate &today) {
    return project.projectName + QStringLiteral(" - Financial Statement - ") +
           today.toString(QStringLiteral("dd-MM-yyyy"));
}

QString clientReviewLinkIssuer(const Project &project) {
    for (const std::optional<QString> &name : {project.quantitySurveyorName, project.projectManagerName}) {
        if (const std::optional<QString> confirmed = externalProjectTeamNullable(name)) {
            return confirmed->trimmed();
        }
    }
    return QStringLiteral("Contractor");
}

std::optional<CommercialIssueLogEntry> clientReviewIssueEntry(const Project &project, const CommercialDocument &view,
                                                              const QString &linkLabel, const QString &issuedAt) {
    CommercialIssueLogEntry entry;
    for (const CommercialLine &line : view.provisionalSums) {
        // Provisional sums must pass a reviewability test that variations are not put through, so
        // the two loops cannot be merged as they stand.
        if (isClientReviewableProvisionalSum(line) && shouldIncludeIssueItem(line)) {
            entry.items.append(issueLogItemFromLine(line, QStringLiteral("Provisional Sums")));
        }
    }
    for (const CommercialLine &line : view.variations) {
        if (shouldIncludeIssueItem(line)) {
            entry.items.append(issueLogItemFromLine(line, QStringLiteral("Variations")));
        }
    }
    if (entry.items.isEmpty()) {
        return std::nullopt;
    }
    // The issue time doubles as the entry's id, so ids are only as distinct as the times passed
    // in.
    entry.id = issuedAt;
    entry.issuedAt = issuedAt;
    entry.linkLabel = linkLabel;
    entry.issuedBy = clientReviewLinkIssuer(project);
    entry.issuedTo = project.clientName.value_or(QStringLiteral("Client"));
    return entry;
}

} // namespace pellorin::commercial
