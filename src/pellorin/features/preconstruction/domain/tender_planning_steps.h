#pragma once

#include "model/records/domain/design_record.h"
#include "model/records/domain/preconstruction_route_row.h"
#include "features/preconstruction/domain/tender_editing.h"
#include "features/preconstruction/domain/tender_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A tender's planning checklist: the numbered steps its planning dashboard lists, each with its own
// done test, its optional "not required" state and the operation its row opens; and the saves that
// the planning operations make once the user is back from a planning project's page.
namespace pellorin::preconstruction {

// What a step's row opens.
enum class PlanningStepAction {
    projectInformation,
    healthCheck,
    bidApproval,
    tenderDocuments,
    team,
    initialSiteVisit,
    estimating,
    procurement,
    programme,
    labourModel,
    masterProgramme,
    submission,
    designRegister,
    award,
    tenderControls, // "Update tender controls" (the submitted tender's own row)
};

struct PlanningStep {
    int number = 1;
    std::optional<QString> statusLabel; // none: the row's own ("Not required", "Ready", "To complete")
    std::optional<QString> key;         // none: made from the title
    QString title;
    QString subtitle;
    QString icon;
    bool completed = false;
    bool notRequired = false;
    PlanningStepAction action = PlanningStepAction::projectInformation;

    // The key the step's stored status and note are kept under.
    QString stepKey() const;
    bool operator==(const PlanningStep &) const = default;
};

// A title lower-cased with every run outside a–z and 0–9 made one "_" ("Bid / no-bid" → bid_no_bid).
QString stepKeyFromTitle(const QString &title);

// The tender's procurement route as its route row gives it (no row: unconfirmed, no design).
struct PlanningRoute {
    ProcurementRoute route = ProcurementRoute::unconfirmed;
    bool designApplies = false;
    bool designAndBuild = false;
    std::optional<QString> planningProjectId;
};
PlanningRoute planningRoute(const std::optional<PreconstructionRouteRow> &row);

struct PlanningChecklist {
    QList<PlanningStep> steps;
    // Contractor design on another route: the tender's design steps follow this many steps and take
    // the number after them.
    std::optional<int> designStepsAfter;
};

// The checklist of `tender` on `route`; `designRecords` are the planning project's design records,
// none while they are not available (loading or failed).
PlanningChecklist planningChecklist(const TenderRecord &tender, const PlanningRoute &route,
                                    const std::optional<QList<DesignRecord>> &designRecords);

// The design register step's status: "Progress unavailable", "To complete", or "N open · M records".
QString designRegisterStatusLabel(const std::optional<QList<DesignRecord>> &records);

// "<n> team member(s) allocated<tail>".
QString teamMembersAllocated(int count, const QString &tail);

// The stage button: "Submit tender" at internal review, else "Move to next stage".
QString advanceButtonLabel(TenderWorkStatus status);

// The health check's first stage: 3 once submitted, 4 once won, else 2.
int tenderHealthCheckStage(TenderWorkStatus status);

// --- Saves after a planning project's page closed ---

// The ISV read back as `completed` (none: nothing to save for it).
TenderUpdate initialSiteVisitUpdate(const TenderRecord &tender, bool completed);
// The ISV marked complete by hand.
TenderUpdate manualSiteVisitUpdate(const TenderRecord &tender);
TenderUpdate labourModelUpdate(const TenderRecord &tender, bool prepared);
// `dates`: the planning project's start and hand-over when the programme was read back prepared.
struct PlanningDates {
    std::optional<QDateTime> start;
    std::optional<QDateTime> handover;
};
TenderUpdate programmeUpdate(const TenderRecord &tender, bool prepared, const PlanningDates &dates);

// The procurement schedule's address for the tender on its planning project.
QString tenderProcurementAddress(const QString &projectId, const TenderRecord &tender);

} // namespace pellorin::preconstruction
