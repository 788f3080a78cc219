/*
 * Maps the variation lines of a commercial document to variation register records and adds up
 * their totals. Both public functions take their lines from `reportableLines` and convert them
 * with `logOf`, so the list and the totals cover the same variations. Contract sums come from the
 * statement summary instead, while extension days are read straight from the line because the log
 * is not used to carry them.
 */
#include "model/commercial/domain/commercial_variation_logs.h"

#include "core/values/json_value_text.h"
#include "model/commercial/domain/commercial_line_status.h"
#include "model/commercial/domain/commercial_money.h"
#include "model/commercial/domain/commercial_statement_summary.h"

namespace pellorin {

namespace {

// Tests only for empty text, so callers trim first; otherwise a text of spaces would count as a
// value.
std::optional<QString> unlessBlank(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// An item number or a status alone does not make a line reportable. Add and omit are tested
// separately, so a line with 100 in each is kept although its net is 0.
bool isReportableVariation(const QJsonObject &line) {
    for (const char *key : {"description", "requested_by", "requested_date", "bq_ref", "client_responded_at"}) {
        if (!jsonScalarText(line.value(QLatin1String(key))).trimmed().isEmpty()) {
            return true;
        }
    }
    return commercial::moneyValue(line.value(QLatin1String("add"))) != 0 ||
           commercial::moneyValue(line.value(QLatin1String("omit"))) != 0;
}

VariationApprovalStatus approvalStatusOf(const QJsonObject &line) {
    // The undecided statuses are listed rather than caught by a default label, so a compiler that
    // checks switches can point out an enumerator added later. They all leave the switch and
    // become pending, an unknown status included.
    switch (parseCommercialLineStatus(commercial::lineStatus(line))) {
    case CommercialLineStatus::partApproved: return VariationApprovalStatus::partApproved;
    case CommercialLineStatus::approved:
    case CommercialLineStatus::agreed: return VariationApprovalStatus::approved;
    case CommercialLineStatus::rejected: return VariationApprovalStatus::rejected;
    case CommercialLineStatus::withdrawn: return VariationApprovalStatus::withdrawn;
    case CommercialLineStatus::submitted:
    case CommercialLineStatus::pending:
    case CommercialLineStatus::clientReview:
    case CommercialLineStatus::disputed:
    case CommercialLineStatus::needsClarification:
    case CommercialLineStatus::breakdownRequested:
    case CommercialLineStatus::unknown: break;
    }
    return VariationApprovalStatus::pending;
}

// Part approval counts as approval, both for the values and dates in `logOf` and for the approved
// totals.
bool countsAsApproved(VariationApprovalStatus status) {
    return status == VariationApprovalStatus::approved || status == VariationApprovalStatus::partApproved;
}

VariationLog logOf(const QString &projectId, const QJsonObject &line) {
    VariationLog log;
    log.projectId = projectId;
    const QString description = jsonScalarText(line.value(QLatin1String("description"))).trimmed();
    const QString item = jsonScalarText(line.value(QLatin1String("item"))).trimmed();
    // Without a description, item "12" gives the title "Variation 12"; without either it is just
    // "Variation".
    log.title = !description.isEmpty() ? description
                : !item.isEmpty()      ? QStringLiteral("Variation ") + item
                                       : QStringLiteral("Variation");
    log.reference = unlessBlank(item);
    log.description = unlessBlank(description);
    const QJsonValue bqRef = line.value(QLatin1String("bq_ref"));
    // A blank but present `bq_ref` is stored as empty text, whereas a blank item or description
    // becomes none.
    if (!bqRef.isNull() && !bqRef.isUndefined()) {
        log.sourceReference = jsonScalarText(bqRef).trimmed();
    }
    log.approvalStatus = approvalStatusOf(line);
    const bool approved = countsAsApproved(log.approvalStatus);
    log.submittedDate = commercial::entryDate(line.value(QLatin1String("requested_date")));
    log.submittedAddValue = commercial::moneyValue(line.value(QLatin1String("add")));
    log.submittedOmitValue = commercial::moneyValue(line.value(QLatin1String("omit")));
    // The line has a single add and omit, so an approved log repeats the submitted amounts in
    // full, also when it is part approved. With add 800 and omit 300, a pending log has those
    // submitted and 0 approved.
    log.approvedAddValue = approved ? log.submittedAddValue : 0;
    log.approvedOmitValue = approved ? log.submittedOmitValue : 0;
    const auto responded = commercial::entryDate(line.value(QLatin1String("client_responded_at")));
    // A response date is an approval date only when the answer approved the line; a rejected line
    // keeps both fields unset.
    if (approved) {
        log.approvalDate = responded;
        log.approvalReceivedAt = responded;
    }
    // The signature takes precedence over the responder's name, and "Client" stands in when both
    // are blank.
    QString by = jsonScalarText(line.value(QLatin1String("client_signature"))).trimmed();
    if (by.isEmpty()) {
        by = jsonScalarText(line.value(QLatin1String("client_responder"))).trimmed();
    }
    log.approvedBy = by.isEmpty() ? QStringLiteral("Client") : by;
    if (responded) {
        log.approvalMethod = QStringLiteral("Financial Statement");
    }
    const QString clientComment = jsonScalarText(line.value(QLatin1String("client_comment"))).trimmed();
    // The client's comment is evidence only on an approved line, but it joins the general comments
    // below for any status.
    if (approved) {
        log.approvalEvidenceNote = unlessBlank(clientComment);
    }
    QStringList comments;
    if (const QString own = jsonScalarText(line.value(QLatin1String("comments"))).trimmed(); !own.isEmpty()) {
        comments.append(own);
    }
    if (!clientComment.isEmpty()) {
        comments.append(QStringLiteral("Client: ") + clientComment);
    }
    // Own text comes first, for example "Measured on site", then "Client: Agreed" on the next
    // line; with neither, the field is none.
    log.comments = unlessBlank(comments.join(QLatin1Char('\n')));
    return log;
}

QList<QJsonObject> reportableLines(const std::optional<QJsonObject> &document) {
    QList<QJsonObject> out;
    if (!document) {
        return out;
    }
    for (const QJsonObject &line : commercial::linesOf(*document, QStringLiteral("variations"))) {
        if (isReportableVariation(line)) {
            out.append(line);
        }
    }
    return out;
}

// The older key is read only when the newer one is missing or null. A newer value of 0 therefore
// wins over an older value of 5.
double eotDays(const QJsonObject &line, const char *key, const char *legacy) {
    const QJsonValue value = line.value(QLatin1String(key));
    return commercial::moneyValue(value.isNull() || value.isUndefined() ? line.value(QLatin1String(legacy)) : value);
}

} // namespace

QList<VariationLog> commercialVariationLogs(const Project &project, const std::optional<QJsonObject> &document) {
    QList<VariationLog> logs;
    for (const QJsonObject &line : reportableLines(document)) {
        logs.append(logOf(project.id, line));
    }
    return logs;
}

std::optional<VariationFinancialSummary>
commercialVariationFinancialSummary(const Project &project, const std::optional<QJsonObject> &document) {
    // None tells the caller there is no document; a document without variations still yields a
    // summary, with zero line totals.
    if (!document) {
        return std::nullopt;
    }
    const CommercialStatementSummary statement = CommercialStatementSummary::fromProjectAndJson(project, document);
    VariationFinancialSummary summary;
    summary.startingContractSum = statement.contractSum;
    for (const QJsonObject &line : reportableLines(document)) {
        const VariationLog log = logOf(project.id, line);
        // Submitted totals take in every reportable line, so rejected and withdrawn ones count
        // here but in neither the approved nor the pending figures.
        summary.submittedAddTotal += log.submittedAddValue;
        summary.submittedOmitTotal += log.submittedOmitValue;
        if (countsAsApproved(log.approvalStatus)) {
            summary.approvedAddTotal += log.approvedAddValue;
            summary.approvedOmitTotal += log.approvedOmitValue;
        }
        if (log.approvalStatus == VariationApprovalStatus::pending) {
            summary.pendingNetTotal += log.submittedNetValue();
        }
        // Days are added whatever the approval status of the line.
        summary.eotClaimedTotal += eotDays(line, "eot_requested_days", "eot_requested");
        summary.eotApprovedTotal += eotDays(line, "eot_agreed_days", "eot_agreed");
    }
    // Uses the statement's own approved movement, not the approved add and omit totals gathered in
    // the loop.
    summary.revisedContractSum = statement.contractSum + statement.approvedMovement;
    return summary;
}

} // namespace pellorin
