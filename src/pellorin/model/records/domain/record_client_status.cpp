/*
 * Turns a stored client answer into one enum value by looking it up in a fixed table of wordings.
 * The text is trimmed once, then compared with the wordings in turn, and the first match ends the
 * search; text that matches none becomes `unknown` rather than an error.
 */
#include "model/records/domain/record_client_status.h"

#include <QLatin1String>

#include <array>
#include <utility>

namespace pellorin::records {

namespace {

// Keep the size equal to the number of rows: a missing row would be filled with zero values, that
// is `pending` with an empty word, and blank text would then read as `pending`.
constexpr std::array<std::pair<RecordClientStatus, QLatin1String>, 14> recordClientStatusWords{{
    {RecordClientStatus::pending, QLatin1String("Pending")},
    {RecordClientStatus::approved, QLatin1String("Approved")},
    {RecordClientStatus::approvedWithComments, QLatin1String("Approved with comments")},
    {RecordClientStatus::partApproved, QLatin1String("Part approved")},
    {RecordClientStatus::agreed, QLatin1String("Agreed")},
    {RecordClientStatus::notAgreed, QLatin1String("Not agreed")},
    {RecordClientStatus::noted, QLatin1String("Noted")},
    {RecordClientStatus::rejected, QLatin1String("Rejected")},
    {RecordClientStatus::disputed, QLatin1String("Disputed")},
    {RecordClientStatus::moreInformationRequired, QLatin1String("More information required")},
    {RecordClientStatus::furtherActionRequired, QLatin1String("Further action required")},
    {RecordClientStatus::furtherAttentionRequired, QLatin1String("Further attention required")},
    {RecordClientStatus::furtherInformationRequired, QLatin1String("Further information required")},
    {RecordClientStatus::signedOff, QLatin1String("Signed off")},
}};

} // namespace

RecordClientStatus parseRecordClientStatus(QStringView text) {
    const QStringView trimmed = text.trimmed();
    for (const auto &[status, word] : recordClientStatusWords) {
        if (trimmed.compare(word, Qt::CaseInsensitive) == 0) {
            return status;
        }
    }
    return RecordClientStatus::unknown;
}

} // namespace pellorin::records
