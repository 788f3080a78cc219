#pragma once

#include "core/session/access_records.h"
#include "features/preconstruction/domain/lead_register.h"
#include "features/preconstruction/domain/tender_record.h"
#include "model/preconstruction/domain/preconstruction_reference.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::preconstruction {

// Everything the pipeline page holds: its leads and tenders, the page's data of each lead, the
// workspace's members, what is selected and how the live load stands. Plain data: the page's
// controller owns it and changes it on the UI thread only.
struct IntelligencePageState {
    QList<IntelligenceOpportunity> opportunities;
    QList<TenderRecord> liveTenders;
    // Metadata, owners, statuses, contacts and follow-ups recorded here, and the lead journal as the
    // shared copy holds it (every map by lead id).
    LeadRegisterState leads;
    QMap<QString, QStringList> leadHistory;
    QMap<QString, OpportunityDecision> leadDecisions;
    QMap<QString, QString> leadOutcomes;
    QList<WorkspaceMember> workspaceMembers;
    QString leadSearch;

    std::optional<QString> selectedTenderId;
    PreconstructionSection section = PreconstructionSection::leads;
    // The workspace whose records the last successful live load brought in; never cleared.
    std::optional<QString> workspaceId;
    // The first live load is running and nothing is held yet.
    bool loading = false;
    // The "add" value of the address has been acted on.
    bool launchActionHandled = false;
    std::optional<QString> persistenceError;
    bool backgroundRefreshRunning = false;

    // The held tender that is open, if it is still held.
    const TenderRecord *selectedTender() const {
        if (!selectedTenderId)
            return nullptr;
        for (const TenderRecord &tender : liveTenders) {
            if (tender.id == *selectedTenderId)
                return &tender;
        }
        return nullptr;
    }
};

} // namespace pellorin::preconstruction
