#pragma once

#include "features/preconstruction/domain/tender_record.h"

#include <functional>

namespace pellorin::preconstruction {
// What a tender dashboard's controls do; the page fills it. A control whose action is empty is not shown.
struct TenderDashboardActions {
    std::function<void(const TenderRecord &)> editTender; // "Update tender controls"
    std::function<void(const TenderRecord &)> editPreconstructionInformation;
    std::function<void(const TenderRecord &)> archiveTender;        // "Remove from live tenders"
    std::function<void(const TenderRecord &)> convertWonTender;     // the won tender's hand-over
    std::function<void(const TenderRecord &)> advanceTender;        // the stage button
    std::function<void(const TenderRecord &)> openTenderSubmission; // "Tender submitted" step
    std::function<void(const TenderRecord &)> handleBidApproval;    // "Bid / no-bid" step
    std::function<void(const TenderRecord &)> returnToTendering;    // submitted dashboard
    std::function<void(const TenderRecord &)> updateFollowUp;       // submitted dashboard
};
} // namespace pellorin::preconstruction
