#pragma once

#include "model/preconstruction/domain/preconstruction_reference.h"

#include <QString>
#include <QStringList>

namespace pellorin::preconstruction {

// The result of a lead's tender as the page records it against the lead: the outcome and its
// primary reason, kept on the page alone (nothing is stored).
enum class LeadOutcome { won, lost, withdrawn };

// The choices offered, in their order: "Won", "Lost", "Withdrawn"; the reasons start with
// "Relationship and technical approach".
QStringList leadOutcomeLabels();
QStringList leadOutcomeReasons();
QString leadOutcomeLabel(LeadOutcome outcome);

struct LeadOutcomeChoice {
    LeadOutcome outcome = LeadOutcome::won;
    QString reason;
};

// The text the learning section shows, e.g. "Lost · Price".
QString leadOutcomeText(const LeadOutcomeChoice &choice);
// The held lead's stage once the outcome is recorded: won, else lost (a withdrawal too).
OpportunityStage leadOutcomeStage(LeadOutcome outcome);

} // namespace pellorin::preconstruction
