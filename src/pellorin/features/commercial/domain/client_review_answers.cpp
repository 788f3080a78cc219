/*
 * Holds the rules for a client's answers to statement lines: which responses exist, which lines
 * are shown, and what a submission records. chooseClientResponse sets an answer on a line, and
 * applyClientReviewSubmission later normalises the answers and stamps the lines that count as
 * answered. Both derive `status` from the client's response, so the two fields move together.
 */
#include "features/commercial/domain/client_review_answers.h"

#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_journal.h"
#include "model/commercial/domain/commercial_totals.h"

#include <QSet>

namespace pellorin::commercial {

namespace {

void submitLines(QList<CommercialLine> &lines, const QList<CommercialLine> &reviewed, bool provisional,
                 const QString &now, const QString &responder, const QString &signature) {
    // `reviewed` supplies only ids; the answers are read from `lines`, so they must already be in
    // the document. Ids are gathered before any line changes, as both lists may belong to the same
    // document.
    QSet<qint64> ids;
    for (const CommercialLine &line : reviewed) {
        ids.insert(line.id);
    }
    for (CommercialLine &line : lines) {
        if (!ids.contains(line.id)) {
            continue;
        }
        const QString response = clientResponseValue(line.clientStatus);
        line.clientStatus = response;
        line.status = statusFromClientResponse(response);
        const bool shown = !provisional || isClientReviewableProvisionalSum(line);
        // A comment alone is an answer: "Pending" with a comment is stamped, "Pending" with a
        // blank one is not. Skipped lines have still had their response and status normalised
        // above.
        const bool answered = !line.clientComment.trimmed().isEmpty() || response != QLatin1String("Pending");
        if (!shown || !answered) {
            continue;
        }
        line.clientResponder = responder;
        line.clientSignature = signature;
        line.clientRespondedAt = now;
        appendClientResponseEntry(line, now, responder, signature);
    }
}

} // namespace

const QStringList &clientResponseValues() {
    static const QStringList values{QStringLiteral("Pending"),
                                    QStringLiteral("Approved"),
                                    QStringLiteral("Disputed"),
                                    QStringLiteral("Rejected"),
                                    QStringLiteral("Needs clarification"),
                                    QStringLiteral("Breakdown requested")};
    return values;
}

// Returns copies, so changing them leaves the statement untouched.
QList<CommercialLine> reviewedProvisionalSums(const CommercialDocument &statement) {
    QList<CommercialLine> shown;
    for (const CommercialLine &line : statement.provisionalSums) {
        if (isClientReviewableProvisionalSum(line)) {
            shown.append(line);
        }
    }
    return shown;
}

void chooseClientResponse(CommercialLine &line, const QString &response) {
    // Only blank text is replaced here; other text is stored as given and normalised on
    // submission.
    const QString value = response.trimmed().isEmpty() ? QStringLiteral("Pending") : response;
    line.clientStatus = value;
    line.status = statusFromClientResponse(value);
}

void applyClientReviewSubmission(CommercialDocument &document, const CommercialDocument &statement, const QString &now,
                                 const QString &responder, const QString &signature) {
    // Each section is matched separately, so provisional sum 7 and variation 7 are not confused.
    // The flag limits stamping to reviewable provisional sums; variations always count as shown.
    submitLines(document.provisionalSums, statement.provisionalSums, true, now, responder, signature);
    submitLines(document.variations, statement.variations, false, now, responder, signature);
}

} // namespace pellorin::commercial
