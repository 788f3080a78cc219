/*
 * Supplies the outcome and reason choices, joins a chosen pair into one text and maps the outcome
 * to a lead stage; the offered labels come from leadOutcomeLabel, so list and text agree.
 */
#include "features/preconstruction/domain/lead_outcome.h"

namespace pellorin::preconstruction {

QStringList leadOutcomeLabels() {
    return {leadOutcomeLabel(LeadOutcome::won), leadOutcomeLabel(LeadOutcome::lost),
            leadOutcomeLabel(LeadOutcome::withdrawn)};
}

QStringList leadOutcomeReasons() {
    return {QStringLiteral("Relationship and technical approach"), QStringLiteral("Price"), QStringLiteral("Programme"),
            QStringLiteral("Capacity")};
}

QString leadOutcomeLabel(LeadOutcome outcome) {
    switch (outcome) {
    case LeadOutcome::won: return QStringLiteral("Won");
    case LeadOutcome::lost: return QStringLiteral("Lost");
    case LeadOutcome::withdrawn: return QStringLiteral("Withdrawn");
    }
    return {};
}

QString leadOutcomeText(const LeadOutcomeChoice &choice) {
    return leadOutcomeLabel(choice.outcome) + QStringLiteral(" · ") + choice.reason;
}

// Withdrawn and lost share a stage, so the stage alone cannot tell them apart; the text from
// leadOutcomeText still does.
OpportunityStage leadOutcomeStage(LeadOutcome outcome) {
    return outcome == LeadOutcome::won ? OpportunityStage::won : OpportunityStage::lost;
}

} // namespace pellorin::preconstruction
