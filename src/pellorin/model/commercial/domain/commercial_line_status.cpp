/*
 * Maps stored status words to CommercialLineStatus and back through one table, and sorts the
 * statuses into approved, pending and open groups. Parsing and the word lists share that table, so
 * a word changed there changes in both.
 */
#include "model/commercial/domain/commercial_line_status.h"

#include <QLatin1String>

#include <array>
#include <utility>

namespace pellorin {

namespace {

// The size must match the rows: a missing row would leave a zeroed pair, `submitted` with an empty
// word, and blank text would then parse as submitted. `unknown` has no row, so it never appears in
// a word list.
constexpr std::array<std::pair<CommercialLineStatus, QLatin1String>, 11> lineStatusWords{{
    {CommercialLineStatus::submitted, QLatin1String("Submitted")},
    {CommercialLineStatus::pending, QLatin1String("Pending")},
    {CommercialLineStatus::clientReview, QLatin1String("Client review")},
    {CommercialLineStatus::approved, QLatin1String("Approved")},
    {CommercialLineStatus::partApproved, QLatin1String("Part approved")},
    {CommercialLineStatus::agreed, QLatin1String("Agreed")},
    {CommercialLineStatus::rejected, QLatin1String("Rejected")},
    {CommercialLineStatus::disputed, QLatin1String("Disputed")},
    {CommercialLineStatus::withdrawn, QLatin1String("Withdrawn")},
    {CommercialLineStatus::needsClarification, QLatin1String("Needs clarification")},
    {CommercialLineStatus::breakdownRequested, QLatin1String("Breakdown requested")},
}};

} // namespace

CommercialLineStatus parseCommercialLineStatus(QStringView text) {
    const QStringView trimmed = text.trimmed();
    for (const auto &[status, word] : lineStatusWords) {
        if (trimmed.compare(word, Qt::CaseInsensitive) == 0) {
            return status;
        }
    }
    return CommercialLineStatus::unknown;
}

bool countsAsApproved(CommercialLineStatus status) {
    return status == CommercialLineStatus::approved || status == CommercialLineStatus::partApproved ||
           status == CommercialLineStatus::agreed;
}

bool countsAsPending(CommercialLineStatus status) {
    return status == CommercialLineStatus::pending || status == CommercialLineStatus::clientReview ||
           status == CommercialLineStatus::disputed;
}

bool awaitsClientAnswer(CommercialLineStatus status) {
    // Builds on countsAsPending, so a status added there also becomes open here; the two extra
    // statuses stay out of the pending movement.
    return countsAsPending(status) || status == CommercialLineStatus::needsClarification ||
           status == CommercialLineStatus::breakdownRequested;
}

// Calls `holds` once per table row and returns the words in table order; the pointer must not be
// null.
QStringList commercialLineStatusWords(bool (*holds)(CommercialLineStatus)) {
    QStringList words;
    for (const auto &[status, word] : lineStatusWords) {
        if (holds(status)) {
            words.append(QString(word));
        }
    }
    return words;
}

} // namespace pellorin
