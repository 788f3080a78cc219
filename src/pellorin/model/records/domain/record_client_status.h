#pragma once

#include <QStringView>

namespace pellorin::records {

// The client's answer to a register record, as its `client_status` text stores it.
enum class RecordClientStatus {
    pending,
    approved,
    approvedWithComments,
    partApproved,
    agreed,
    notAgreed,
    noted,
    rejected,
    disputed,
    moreInformationRequired,
    furtherActionRequired,
    furtherAttentionRequired,
    furtherInformationRequired,
    signedOff,
    unknown, // any other text
};

// Reads a stored answer: its exact words, whatever their case and the spaces around them ("Approved
// with comments", " noted "); any other text, a longer one that merely holds an answer's word
// included, is `unknown`.
RecordClientStatus parseRecordClientStatus(QStringView text);

} // namespace pellorin::records
