/*
 * Derives the tender planning checklist, its labels, and the changes that completing its modules
 * makes. planningRoute reduces a stored route row to a few flags, and planningChecklist combines
 * them with the tender to choose, order and number the steps. The update functions return a
 * changed tender copy together with the matching database columns and, on completion, an event
 * type and summary. Nothing is saved here: the caller receives values and the tender passed in is
 * left as it was. The copy and the columns describe the same change, so they have to be edited
 * together.
 */
#include "features/preconstruction/domain/tender_planning_steps.h"

#include "model/records/domain/tender_design_steps.h"

#include <QJsonValue>
#include <QUrl>
#include <QUrlQuery>

namespace pellorin::preconstruction {

namespace tender_planning_steps {
namespace {

// Tells whether the tender documents have arrived. A lost tender counts, since it had been
// received. Every status is named without a default, so a compiler that warns about unhandled
// enumerators will point here when one is added.
bool atLeastReceived(TenderWorkStatus status) {
    switch (status) {
    case TenderWorkStatus::received:
    case TenderWorkStatus::estimating:
    case TenderWorkStatus::internalReview:
    case TenderWorkStatus::submitted:
    case TenderWorkStatus::won:
    case TenderWorkStatus::lost: return true;
    case TenderWorkStatus::decisionRequired:
    case TenderWorkStatus::approvedToContact:
    case TenderWorkStatus::tenderRequested: break;
    }
    return false;
}

QString bidSubtitle(BidGateDecision decision) {
    switch (decision) {
    case BidGateDecision::awaitingApproval: return QStringLiteral("Director notified · no objection");
    case BidGateDecision::bid: return QStringLiteral("Bid approved");
    case BidGateDecision::noBid: return QStringLiteral("No bid");
    case BidGateDecision::notRequested: break;
    }
    return QStringLiteral("Director not yet notified");
}

// An absent text and one made only of spaces count alike, so neither can complete a step.
bool blank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

// Leaves the number, the status label and the not-required mark at their defaults;
// planningChecklist and optionalModule fill them in afterwards.
PlanningStep step(QString title, QString subtitle, QString icon, bool completed, PlanningStepAction action,
                  std::optional<QString> key) {
    PlanningStep made;
    made.title = std::move(title);
    made.subtitle = std::move(subtitle);
    made.icon = std::move(icon);
    made.completed = completed;
    made.action = action;
    made.key = std::move(key);
    return made;
}

// An optional module: not required when the workflow map says so, and then done whatever its test.
PlanningStep optionalModule(const TenderRecord &tender, PlanningStep made, const QString &moduleKey) {
    // A required module passes through unchanged, keeping the completion and subtitle its caller
    // worked out.
    if (!tender.moduleNotRequired(moduleKey))
        return made;
    made.notRequired = true;
    made.completed = true;
    made.subtitle = QStringLiteral("Not required");
    // The map's text for the module is its reason: "By client" gives "Not required · By client",
    // and a missing or blank one leaves "Not required" alone.
    const QString note = tender.workflowExceptions.value(moduleKey).trimmed();
    if (!note.isEmpty())
        made.subtitle += QStringLiteral(" · ") + note;
    return made;
}

// A missing date is an explicit JSON null, so the column is still present in the update and not
// left out of it.
QJsonValue dateColumn(const std::optional<QDateTime> &value) {
    return value ? QJsonValue(databaseDate(*value)) : QJsonValue(QJsonValue::Null);
}

} // namespace
} // namespace tender_planning_steps

using namespace tender_planning_steps;

// An explicit key keeps a step's identity when its title is reworded. Steps made without one, such
// as "Bid / no-bid", change key with their title.
QString PlanningStep::stepKey() const { return key ? *key : stepKeyFromTitle(title); }

// Each run of other characters becomes one underscore, at the ends as well: "Bid / no-bid" gives
// "bid_no_bid", and "Initial Site Visit (ISV)" gives "initial_site_visit_isv_". Accented letters
// count as other characters.
QString stepKeyFromTitle(const QString &title) {
    QString key;
    bool inRun = false;
    // The lower-cased text is held in a variable so that it lives as long as the loop reading it.
    for (const auto chars = title.toLower(); const QChar c : chars) {
        const bool kept =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (kept) {
            key += c;
            inRun = false;
        } else if (!inRun) {
            key += QLatin1Char('_');
            inRun = true;
        }
    }
    return key;
}

// Without a row the route keeps its default values, and the planning project id is whatever the
// default holds.
PlanningRoute planningRoute(const std::optional<PreconstructionRouteRow> &row) {
    PlanningRoute route;
    if (!row)
        return route;
    route.route = row->route;
    // Kept apart from designApplies because the two lead to different checklists: this one brings
    // in the register and award steps, the other only reserves a place for design steps.
    route.designAndBuild = row->route == ProcurementRoute::designBuild;
    route.designApplies = designApplies(row->route, row->contractorDesign);
    route.planningProjectId = row->planningProjectId;
    return route;
}

// No list and an empty list mean different things: the first says progress could not be read, the
// second that nothing is recorded yet.
QString designRegisterStatusLabel(const std::optional<QList<DesignRecord>> &records) {
    if (!records)
        return QStringLiteral("Progress unavailable");
    if (records->isEmpty())
        return QStringLiteral("To complete");
    qsizetype open = 0;
    for (const DesignRecord &record : *records) {
        // Three statuses count as open. Five records with one open, one in review and three in
        // other statuses read "2 open · 5 records".
        if (record.status == DesignRecordStatus::open || record.status == DesignRecordStatus::inReview ||
            record.status == DesignRecordStatus::revise)
            ++open;
    }
    return QString::number(open) + QStringLiteral(" open · ") + QString::number(records->size()) +
           QStringLiteral(" records");
}

// `tail` is joined on as it stands and must bring its own leading space. Only a count of 1 is
// singular, so 0 reads "0 team members".
QString teamMembersAllocated(int count, const QString &tail) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" team member") : QStringLiteral(" team members")) +
           tail;
}

QString advanceButtonLabel(TenderWorkStatus status) {
    return status == TenderWorkStatus::internalReview ? QStringLiteral("Submit tender")
                                                      : QStringLiteral("Move to next stage");
}

// Every status other than submitted and won maps to 2, the earliest ones and lost included.
int tenderHealthCheckStage(TenderWorkStatus status) {
    if (status == TenderWorkStatus::submitted)
        return 3;
    if (status == TenderWorkStatus::won)
        return 4;
    return 2;
}

// Builds all the common steps first, then arranges them by route, and numbers them last because a
// number depends on the final order. `designRecords` is read only on a design-and-build route, so
// its absence matters nowhere else.
PlanningChecklist planningChecklist(const TenderRecord &tender, const PlanningRoute &route,
                                    const std::optional<QList<DesignRecord>> &designRecords) {
    using A = PlanningStepAction;
    const bool documentsIn = atLeastReceived(tender.status);

    // The site address alone decides completion; the other details named in the subtitle are not
    // tested.
    PlanningStep information =
        step(QStringLiteral("Project information"),
             blank(tender.siteAddress) ? QStringLiteral("Complete client, address, proposed delivery manager and dates")
                                       : *tender.siteAddress,
             QStringLiteral("apartment"), !blank(tender.siteAddress), A::projectInformation,
             QStringLiteral("project_information"));
    // Never marked done, because it leads to a checklist of its own; the status label below says
    // what opening it does.
    PlanningStep health =
        step(QStringLiteral("Project Health Check"),
             QStringLiteral("Track milestones, responsibilities and linked completion through "
                            "tendering and delivery"),
             QStringLiteral("checklist"), false, A::healthCheck, QStringLiteral("project_health_check"));
    health.statusLabel = QStringLiteral("Open checklist");
    // Any decision other than notRequested completes the step, including a wait for approval and a
    // no-bid. Its key comes from the title.
    const PlanningStep bid =
        step(QStringLiteral("Bid / no-bid"), bidSubtitle(tender.bidDecision), QStringLiteral("rule_folder"),
             tender.bidDecision != BidGateDecision::notRequested, A::bidApproval, std::nullopt);
    const PlanningStep documents =
        step(QStringLiteral("Tender documents"),
             documentsIn ? QStringLiteral("Documents received and controlled")
                         : QStringLiteral("Request and record tender issue"),
             QStringLiteral("folder_copy"), documentsIn, A::tenderDocuments, QStringLiteral("tender_documents"));
    // The key given to optionalModule must be the one the workflow exceptions use, since that is
    // how a module is found to be not required. The same holds for the other optional modules
    // below.
    const PlanningStep team =
        optionalModule(tender,
                       step(QStringLiteral("Pre-construction team & mobile access"),
                            tender.teamAllocated ? teamMembersAllocated(tender.teamMemberCount,
                                                                        QStringLiteral(" allocated with mobile access"))
                                                 : QStringLiteral("Allocate the PM, QS, estimator or ISV attendee"),
                            QStringLiteral("group_add"), tender.teamAllocated, A::team, QStringLiteral("team")),
                       QStringLiteral("team"));
    const PlanningStep isv = optionalModule(
        tender,
        step(QStringLiteral("Initial Site Visit (ISV)"),
             tender.isvCompleted ? QStringLiteral("Open the desktop ISV register and branded reports")
                                 : QStringLiteral("Review mobile-captured ISV records and reports"),
             QStringLiteral("checklist"), tender.isvCompleted, A::initialSiteVisit, QStringLiteral("isv")),
        QStringLiteral("isv"));
    // Worked out once because it both completes the step and guards the read of the optional
    // estimator in the subtitle.
    const bool hasEstimator = !blank(tender.estimator);
    const PlanningStep estimating =
        step(QStringLiteral("Estimating"),
             hasEstimator ? QStringLiteral("Lead estimator · ") + *tender.estimator
                          : QStringLiteral("Assign the lead estimator"),
             QStringLiteral("calculate"), hasEstimator, A::estimating, QStringLiteral("estimating"));
    // Always counted as done, as is the master programme step, so neither holds the checklist
    // back.
    const PlanningStep procurement =
        step(QStringLiteral("Tender Procurement Schedule"),
             QStringLiteral("Record subcontractor enquiries and quotations for estimator review"),
             QStringLiteral("inventory_2"), true, A::procurement, QStringLiteral("tender_procurement_schedule"));
    const PlanningStep programme = optionalModule(
        tender,
        step(QStringLiteral("Programme of Works"),
             tender.programmePrepared ? QStringLiteral("Full Pellorin programme · branded PDF ready")
                                      : QStringLiteral("Build, duplicate or import the tender programme"),
             QStringLiteral("timeline"), tender.programmePrepared, A::programme, QStringLiteral("programme")),
        QStringLiteral("programme"));
    const PlanningStep labour = optionalModule(
        tender,
        step(QStringLiteral("Operations Labour Model"),
             tender.labourModelPrepared ? QStringLiteral("Weekly labour model · branded PDF ready")
                                        : QStringLiteral("Plan site management and operative requirements"),
             QStringLiteral("groups"), tender.labourModelPrepared, A::labourModel, QStringLiteral("labour_model")),
        QStringLiteral("labour_model"));
    const PlanningStep master =
        step(QStringLiteral("Pre-construction Master Programme"),
             QStringLiteral("Included here until the tender is submitted"), QStringLiteral("event_note"), true,
             A::masterProgramme, QStringLiteral("pre_construction_master_programme"));
    const PlanningStep submitted =
        step(QStringLiteral("Tender submitted"),
             QStringLiteral("Confirm the returned value, margin and client status to move this tender into the "
                            "submitted register"),
             QStringLiteral("send"), tender.status == TenderWorkStatus::submitted, A::submission,
             QStringLiteral("tender_submitted"));

    PlanningChecklist checklist;
    // Here the design work is one register step, seventh in the list after the site visit, and the
    // list ends with the award. designStepsAfter stays unset, so the fourteen steps are numbered 1
    // to 14 without a gap.
    if (route.designAndBuild) {
        PlanningStep designRegister =
            step(QStringLiteral("Design Management Register"),
                 QStringLiteral("Manage the brief, design stages, deliverables, decisions, changes and handover in "
                                "one register"),
                 QStringLiteral("architecture"), false, A::designRegister, QStringLiteral("design:team"));
        designRegister.statusLabel = designRegisterStatusLabel(designRecords);
        const PlanningStep award =
            step(QStringLiteral("Award / move to delivery"),
                 QStringLiteral("Record the secured outcome and carry this planning project into delivery"),
                 QStringLiteral("handshake"), tender.status == TenderWorkStatus::won, A::award, std::nullopt);
        checklist.steps = {information, health,      bid,       documents, team,   isv,       designRegister,
                           estimating,  procurement, programme, labour,    master, submitted, award};
    } else {
        checklist.steps = {information, health,      bid,       documents, team,   isv,
                           estimating,  procurement, programme, labour,    master, submitted};
        // The design steps are not in this list; their place is marked as following the first
        // three, between the bid decision and the tender documents.
        if (route.designApplies)
            checklist.designStepsAfter = 3;
    }
    // With the place marked at 3, the first three steps get 1 to 3, number 4 is skipped, the
    // tender documents get 5 and the last of the twelve gets 13. Without it the numbers run 1 to
    // 12.
    int number = 1;
    for (qsizetype index = 0; index < checklist.steps.size(); ++index) {
        // Tested before the step is numbered, so the gap falls in front of the step at that index.
        if (checklist.designStepsAfter && index == *checklist.designStepsAfter)
            ++number; // the design steps take this number
        checklist.steps[index].number = number++;
    }
    return checklist;
}

// Can also undo completion: the flag and column go back, but the event type and summary stay empty
// because only completion has an event.
TenderUpdate initialSiteVisitUpdate(const TenderRecord &tender, bool completed) {
    TenderChanges changes;
    changes.isvCompleted = completed;
    TenderUpdate update{copyWith(tender, changes),
                        QJsonObject{{"initial_site_visit_status", completed ? "completed" : "not_started"}}, QString(),
                        QString()};
    if (completed) {
        update.eventType = QStringLiteral("initial_site_visit_completed");
        update.summary = QStringLiteral("Initial Site Visit saved to the tender workspace.");
    }
    return update;
}

// Writes the same column and event type as a completed initialSiteVisitUpdate; only the summary
// shows that it was marked by hand.
TenderUpdate manualSiteVisitUpdate(const TenderRecord &tender) {
    TenderChanges changes;
    changes.isvCompleted = true;
    return {copyWith(tender, changes), QJsonObject{{"initial_site_visit_status", "completed"}},
            QStringLiteral("initial_site_visit_completed"),
            QStringLiteral("Initial Site Visit marked as completed manually.")};
}

// Follows the pattern of initialSiteVisitUpdate: the flag is written either way, the event only
// when the model is prepared.
TenderUpdate labourModelUpdate(const TenderRecord &tender, bool prepared) {
    TenderChanges changes;
    changes.labourModelPrepared = prepared;
    TenderUpdate update{copyWith(tender, changes), QJsonObject{{"labour_model_prepared", prepared}}, QString(),
                        QString()};
    if (prepared) {
        update.eventType = QStringLiteral("tender_labour_model_saved");
        update.summary = QStringLiteral("Tender Operations Labour Model saved.");
    }
    return update;
}

// The saved programme's dates become the tender's proposed dates. When it is not prepared, the
// only column written is the flag.
TenderUpdate programmeUpdate(const TenderRecord &tender, bool prepared, const PlanningDates &dates) {
    TenderChanges changes;
    changes.programmePrepared = prepared;
    changes.programmeSource = QStringLiteral("Pellorin Programme of Works");
    changes.proposedStartDate = dates.start;
    changes.proposedHandoverDate = dates.handover;
    // A date is cleared only by a prepared programme that lacks it; an unprepared one gives no
    // reason to erase a date the tender already has.
    changes.clearProposedStartDate = prepared && !dates.start;
    changes.clearProposedHandoverDate = prepared && !dates.handover;
    TenderUpdate update{copyWith(tender, changes), QJsonObject{{"programme_prepared", prepared}}, QString(), QString()};
    if (prepared) {
        update.columns.insert(QStringLiteral("tender_programme_source"), QStringLiteral("blank"));
        // Both date columns go in whenever the programme is prepared, as null where there is no
        // date, to match the clear flags set on the copy.
        update.columns.insert(QStringLiteral("proposed_start_date"), dateColumn(dates.start));
        update.columns.insert(QStringLiteral("proposed_handover_date"), dateColumn(dates.handover));
        update.eventType = QStringLiteral("tender_programme_saved");
        update.summary = QStringLiteral("Tender Programme of Works saved. Its selected Start on Site and final "
                                        "activity dates updated the proposed SOS and H/O.");
    }
    return update;
}

// Builds a path with a query, without a host. Ids are percent-encoded before they are joined in,
// so a "/" in the project id cannot add a path segment and an "&" in the tender id cannot start
// another parameter.
QString tenderProcurementAddress(const QString &projectId, const TenderRecord &tender) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("tender"), QString::fromUtf8(QUrl::toPercentEncoding(tender.id)));
    // Sent in UTC so the moment does not depend on the sender's time zone: 17:00 at one hour ahead
    // of UTC goes out as 16:00 with a "Z".
    query.addQueryItem(QStringLiteral("returnAt"), QString::fromUtf8(QUrl::toPercentEncoding(
                                                       tender.returnDate.toUTC().toString(Qt::ISODateWithMs))));
    return QStringLiteral("/projects/") + QString::fromUtf8(QUrl::toPercentEncoding(projectId)) +
           QStringLiteral("/procurement-schedule?") + query.toString(QUrl::FullyEncoded);
}

} // namespace pellorin::preconstruction
