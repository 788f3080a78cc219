#pragma once

#include <QString>
#include <QStringView>

namespace pellorin::records {

// The note a contractor's journal entry leaves when a review link goes out, as its `status` text
// stores it.
enum class RecordLinkStamp {
    clientLinkIssued, // "Client link issued": a client review or sign-off link was sent
    tradeLinkIssued,  // "Trade link issued": a trade completion link was sent
    none,             // any other text, a longer one that merely holds a stamp's words included
};

// Reads a stored status: its exact words, whatever their case and the spaces around them.
RecordLinkStamp parseRecordLinkStamp(QStringView text);

// The words a new entry stores for `stamp`; empty for `none`.
QString recordLinkStampText(RecordLinkStamp stamp);

} // namespace pellorin::records
