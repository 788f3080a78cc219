/*
 * Converts link stamps to and from their wording through one shared table, so the text written for
 * a stamp reads back as that stamp.
 */
#include "model/records/domain/record_link_stamp.h"

#include <QLatin1String>

#include <array>
#include <utility>

namespace pellorin::records {

namespace {

constexpr std::array<std::pair<RecordLinkStamp, QLatin1String>, 2> recordLinkStampWords{{
    {RecordLinkStamp::clientLinkIssued, QLatin1String("Client link issued")},
    {RecordLinkStamp::tradeLinkIssued, QLatin1String("Trade link issued")},
}};

} // namespace

RecordLinkStamp parseRecordLinkStamp(QStringView text) {
    const QStringView trimmed = text.trimmed();
    for (const auto &[stamp, word] : recordLinkStampWords) {
        if (trimmed.compare(word, Qt::CaseInsensitive) == 0) {
            return stamp;
        }
    }
    return RecordLinkStamp::none;
}

// `none` has no row in the table, so it gives empty text, and empty text reads back as `none`.
QString recordLinkStampText(RecordLinkStamp stamp) {
    for (const auto &[known, word] : recordLinkStampWords) {
        if (known == stamp) {
            return word;
        }
    }
    return QString();
}

} // namespace pellorin::records
