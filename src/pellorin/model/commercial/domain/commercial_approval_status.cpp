/*
 * Works out what a statement line's status counts as from the contractor's text and the client's
 * answer. Raw text is normalised, matched against the known answers and mapped to a line status;
 * effectiveLineStatus chooses between the two sides, and isRejectedLine builds on its result.
 */
#include "model/commercial/domain/commercial_approval_status.h"

#include <QLatin1StringView>

#include <array>

namespace pellorin::commercial {

namespace {

constexpr std::array<QLatin1StringView, 6> clientAnswers{QLatin1StringView("Pending"),
                                                         QLatin1StringView("Approved"),
                                                         QLatin1StringView("Disputed"),
                                                         QLatin1StringView("Rejected"),
                                                         QLatin1StringView("Needs clarification"),
                                                         QLatin1StringView("Breakdown requested")};

} // namespace

QString normaliseApprovalStatus(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.compare(QLatin1String("agreed"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Approved") : trimmed;
}

QString clientResponseValue(const QString &text) {
    const QString normalised = normaliseApprovalStatus(text);
    for (const QLatin1StringView answer : clientAnswers) {
        // The match is case-sensitive: " AGREED " has already become "Approved" and is accepted,
        // while "approved" matches nothing and counts as "Pending".
        if (normalised == answer) {
            return normalised;
        }
    }
    return QStringLiteral("Pending");
}

QString statusFromClientResponse(const QString &text) {
    const QString answer = clientResponseValue(text);
    if (answer == QLatin1String("Needs clarification") || answer == QLatin1String("Breakdown requested")) {
        return QStringLiteral("Client review");
    }
    return answer;
}

QString effectiveLineStatus(const CommercialLine &line) {
    // A client answer that is present but unknown still outranks the contractor: "maybe" over a
    // contractor's "Approved" gives "Pending".
    return line.clientStatus.trimmed().isEmpty() ? line.status : statusFromClientResponse(line.clientStatus);
}

bool isRejectedLine(const CommercialLine &line) {
    // This is a substring test because the contractor's status is free text, so "Partly rejected"
    // counts as well.
    return effectiveLineStatus(line).contains(QLatin1String("rejected"), Qt::CaseInsensitive);
}

} // namespace pellorin::commercial
