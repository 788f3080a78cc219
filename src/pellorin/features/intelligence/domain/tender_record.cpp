/*
 * Builds tender records from stored JSON rows and holds the rules for reading, changing and
 * sorting them. TenderRecord::fromRow reads a row together with the lead embedded in it, filling
 * gaps from the lead or from fixed defaults. Two constant tables translate statuses and bid
 * decisions between enum, label and stored text. Later edits go through copyWith, which returns a
 * changed copy that replaceTender can put back into a list. The functions keep no state between
 * calls, and the current time is passed in.
 */
#include "features/intelligence/domain/tender_record.h"

#include "core/values/json_value_text.h"
#include "features/design/domain/tender_workflow.h"
#include "features/intelligence/domain/calendar_days.h"
#include "features/preconstruction/domain/preconstruction_rows.h"

#include <QJsonArray>

#include <algorithm>
#include <array>
#include <cmath>

namespace pellorin::intelligence {

namespace {

// One row per enum value, found by casting the enum to an index. A new or moved enum value needs
// the same change in its table, or labels and stored texts shift without any compile error.
struct StatusText {
    const char *label;
    const char *stored;
};

// In the order of TenderWorkStatus.
constexpr std::array<StatusText, 9> statusTexts{{
    {"Qualified opportunity", "approved_to_contact"},
    {"Approved to contact", "approved_to_contact"},
    {"Tender requested", "tender_requested"},
    {"Tender received", "received"},
    {"Estimating", "estimating"},
    {"Internal review", "internal_review"},
    {"Submitted", "submitted"},
    {"Won", "won"},
    {"Lost", "lost"},
}};

// In the order of BidGateDecision.
constexpr std::array<StatusText, 4> bidGateTexts{{
    {"Director not yet notified", "not_requested"},
    {"Director notified · no objection", "awaiting_approval"},
    {"Bid approved", "bid"},
    {"No bid", "no_bid"},
}};

// The lead may arrive as an object or as an array, of which the first entry counts. Anything else
// gives an empty object, so each later lookup in it finds nothing and the fallbacks apply.
QJsonObject embeddedLead(const QJsonValue &value) {
    if (value.isObject())
        return value.toObject();
    if (value.isArray() && !value.toArray().isEmpty())
        return value.toArray().first().toObject();
    return {};
}

// Only a JSON boolean counts: the text "true" or the number 1 reads as false.
bool isTrue(const QJsonValue &value) { return value.isBool() && value.toBool(); }

// Rounds halves away from zero, so 62.5 becomes 63. NaN and infinity are turned away first because
// lround has no defined result for them.
std::optional<int> roundedNumber(const QJsonValue &value) {
    const auto number = precon::number(value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return static_cast<int>(std::lround(*number));
}

// A missing or unknown stored value gives the tender programme choice.
QString programmeChoice(const std::optional<QString> &stored) {
    if (stored == QLatin1String("blank"))
        return QStringLiteral("Start blank");
    if (stored == QLatin1String("duplicate"))
        return QStringLiteral("Duplicate previous project");
    if (stored == QLatin1String("import"))
        return QStringLiteral("Import programme");
    return QStringLiteral("Use tender programme");
}

// An empty change means "leave as it is", so a caller sets only what it wants changed.
template<typename T>
void take(T &field, const std::optional<T> &change) {
    if (change)
        field = *change;
}

// For fields that are optional themselves. An empty change keeps the old value here too, so this
// can set a field but never clear it.
template<typename T>
void takeOptional(std::optional<T> &field, const std::optional<T> &change) {
    if (change)
        field = change;
}

} // namespace

// Labels are decoded as UTF-8 because the table texts may hold characters beyond ASCII, as the bid
// gate's "·" does. An index outside the table makes at() throw.
QString tenderStatusLabel(TenderWorkStatus status) {
    return QString::fromUtf8(statusTexts.at(static_cast<size_t>(status)).label);
}

QString tenderStatusDatabaseValue(TenderWorkStatus status) {
    return QString::fromLatin1(statusTexts.at(static_cast<size_t>(status)).stored);
}

TenderWorkStatus tenderStatusFromDatabase(const std::optional<QString> &stored) {
    if (!stored)
        return TenderWorkStatus::approvedToContact;
    // Withdrawn has no enum value of its own and reads as lost. The mapping is one-way: written
    // back, such a tender is stored as "lost".
    if (*stored == QLatin1String("withdrawn"))
        return TenderWorkStatus::lost;
    // decisionRequired shares its stored text with approvedToContact and is never read back.
    for (size_t i = 1; i < statusTexts.size(); ++i) {
        if (*stored == QLatin1String(statusTexts.at(i).stored))
            return static_cast<TenderWorkStatus>(i);
    }
    return TenderWorkStatus::approvedToContact;
}

QString bidGateDatabaseValue(BidGateDecision decision) {
    return QString::fromLatin1(bidGateTexts.at(static_cast<size_t>(decision)).stored);
}

QString bidGateLabel(BidGateDecision decision) {
    return QString::fromUtf8(bidGateTexts.at(static_cast<size_t>(decision)).label);
}

// The search starts at 1 because entry 0, notRequested, is also the answer for missing or unknown
// text.
BidGateDecision bidGateFromDatabase(const std::optional<QString> &stored) {
    for (size_t i = 1; stored && i < bidGateTexts.size(); ++i) {
        if (*stored == QLatin1String(bidGateTexts.at(i).stored))
            return static_cast<BidGateDecision>(i);
    }
    return BidGateDecision::notRequested;
}

// Converting to local time here means that date() on the result gives the user's calendar day.
std::optional<QDateTime> localDateTime(const QJsonValue &stored) {
    const auto parsed = precon::dateTime(stored);
    if (!parsed)
        return std::nullopt;
    return parsed->toLocalTime();
}

// Takes the day in the value's own time zone without converting. A value held as 23:30 UTC on 5
// May is written as 5 May, even where the local day is already 6 May.
QString databaseDate(const QDateTime &value) { return value.date().toString(QStringLiteral("yyyy-MM-dd")); }

QMap<QString, QString> workflowExceptionsFrom(const QJsonValue &stored) {
    QMap<QString, QString> map;
    if (!stored.isObject())
        return map;
    const QJsonObject object = stored.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Blank keys are dropped, but the others are stored untrimmed, so a key with surrounding
        // spaces is not found under its trimmed form.
        if (it.key().trimmed().isEmpty())
            continue;
        map.insert(it.key(), jsonValueText(it.value()));
    }
    return map;
}

// Picks between the tender's own return date and the lead's. The tender's date normally wins, and
// the result is empty only when both are missing.
std::optional<QDateTime> effectiveReturnDate(const std::optional<QDateTime> &tenderReturnAt,
                                             const std::optional<QDateTime> &leadTenderDate, TenderWorkStatus status,
                                             const std::optional<QDateTime> &submittedAt) {
    const bool submittedLike = status == TenderWorkStatus::submitted || status == TenderWorkStatus::won;
    // A return date on the day of submission gives way to a lead date on another day. With return
    // and submission both on 12 March and the lead's date on 20 March, the answer is 20 March; had
    // the lead also said 12 March, the tender's date would stand. Whole local days are compared,
    // so the time of day plays no part.
    if (submittedLike && tenderReturnAt && leadTenderDate && submittedAt) {
        const QDate submittedDay = submittedAt->toLocalTime().date();
        if (tenderReturnAt->toLocalTime().date() == submittedDay &&
            leadTenderDate->toLocalTime().date() != submittedDay)
            return leadTenderDate;
    }
    if (tenderReturnAt)
        return tenderReturnAt;
    return leadTenderDate;
}

// The order matters in places: the return date needs status and submittedAt, the bid decision
// check needs the approver, and the progress floor needs status and follow-up text.
TenderRecord TenderRecord::fromRow(const QJsonObject &row, const QDateTime &now) {
    const QJsonObject lead = embeddedLead(row.value(QStringLiteral("intelligence_opportunities")));
    const auto text = [&row](const char *column) { return trimmedJsonText(row.value(QLatin1String(column))); };
    const auto leadText = [&lead](const char *column) { return trimmedJsonText(lead.value(QLatin1String(column))); };

    TenderRecord tender;
    tender.id = jsonScalarText(row.value(QStringLiteral("id")));
    const auto opportunityId = text("opportunity_id");
    // Without a linked opportunity the id is made from the tender's own, so row 42 gets
    // "external-42".
    tender.opportunityId = opportunityId ? *opportunityId : QStringLiteral("external-") + tender.id;
    tender.name = text("tender_name").value_or(leadText("canonical_name").value_or(QStringLiteral("Untitled tender")));
    tender.client = text("client_name").value_or(QStringLiteral("Client not recorded"));
    // The lead's estimate is used only when the row yields no number, and 0 when neither does.
    tender.tenderValue = precon::number(row.value(QStringLiteral("tender_value")))
                             .value_or(precon::number(lead.value(QStringLiteral("estimated_value"))).value_or(0));
    tender.status = tenderStatusFromDatabase(text("status"));
    tender.submittedAt = localDateTime(row.value(QStringLiteral("submitted_at")));
    // returnDate is not optional, so a tender with neither date gets one counted from `now`.
    tender.returnDate =
        effectiveReturnDate(localDateTime(row.value(QStringLiteral("tender_return_at"))),
                            localDateTime(lead.value(QStringLiteral("tender_date"))), tender.status, tender.submittedAt)
            .value_or(calendarDaysLater(now, 28));
    tender.estimator = text("lead_estimator_name");
    tender.approver = text("approver_name");
    tender.bidDecision = bidGateFromDatabase(text("bid_gate_status"));
    // An external tender counts as approved to bid only with a named approver; otherwise its
    // decision falls back to not requested.
    if (text("origin") == QLatin1String("external") && tender.bidDecision == BidGateDecision::bid && !tender.approver)
        tender.bidDecision = BidGateDecision::notRequested;
    tender.followUpStatus = text("follow_up_status");
    tender.progress = precon::number(row.value(QStringLiteral("progress"))).value_or(0);
    // Reopened tenders show at least 0.9 progress until submitted again: a stored 0.4 becomes 0.9,
    // while 0.95 stays. The match is on the start of the text, so changing that wording where it
    // is written would switch this off.
    if (tender.status != TenderWorkStatus::submitted && tender.followUpStatus &&
        tender.followUpStatus->startsWith(QLatin1String("Reopened for revision")) && tender.progress < 0.9)
        tender.progress = 0.9;
    tender.plannedProjectCreated = text("won_project_id").has_value();
    tender.programmePrepared = isTrue(row.value(QStringLiteral("programme_prepared")));
    tender.labourModelPrepared = isTrue(row.value(QStringLiteral("labour_model_prepared")));
    tender.programmeSource = text("tender_programme_source");
    tender.projectProgrammeChoice = programmeChoice(text("award_programme_source"));
    tender.siteAddress = text("site_address");
    if (!tender.siteAddress)
        tender.siteAddress = leadText("address");
    tender.clientContactName = text("client_contact_name");
    tender.clientPhone = text("client_phone");
    tender.clientEmail = text("client_email");
    tender.proposedStartDate = localDateTime(row.value(QStringLiteral("proposed_start_date")));
    if (!tender.proposedStartDate)
        tender.proposedStartDate = localDateTime(lead.value(QStringLiteral("expected_start")));
    tender.proposedHandoverDate = localDateTime(row.value(QStringLiteral("proposed_handover_date")));
    tender.projectManager = text("proposed_project_manager");
    tender.isvCompleted = text("initial_site_visit_status") == QLatin1String("completed");
    tender.workspaceId = text("workspace_id");
    tender.planningProjectId = text("planning_project_id");
    tender.masterProgrammeStatus = text("master_programme_status").value_or(QStringLiteral("excluded"));
    // Stays empty when no number is stored, unlike the team count below, which becomes 0.
    tender.masterProgrammeProbability = roundedNumber(row.value(QStringLiteral("master_programme_probability")));
    tender.workstream = text("workstream");
    if (!tender.workstream)
        tender.workstream = leadText("sector");
    tender.region = text("region");
    if (!tender.region)
        tender.region = leadText("region");
    tender.tenderMargin = precon::number(row.value(QStringLiteral("tender_margin")));
    tender.marginVisible = isTrue(row.value(QStringLiteral("margin_visible")));
    tender.teamAllocated = isTrue(row.value(QStringLiteral("team_allocated")));
    tender.teamMemberCount = roundedNumber(row.value(QStringLiteral("team_member_count"))).value_or(0);
    tender.workflowExceptions = workflowExceptionsFrom(row.value(QStringLiteral("workflow_exceptions")));
    tender.lastFollowUpAt = localDateTime(row.value(QStringLiteral("last_follow_up_at")));
    tender.nextFollowUpAt = localDateTime(row.value(QStringLiteral("next_follow_up_at")));
    return tender;
}

// The exceptions are held as a text map, so they are rebuilt as a JSON object for the shared
// workflow rules to judge the step.
bool TenderRecord::moduleNotRequired(const QString &stepKey) const {
    QJsonObject map;
    for (auto it = workflowExceptions.begin(); it != workflowExceptions.end(); ++it)
        map.insert(it.key(), it.value());
    return workflowStatus(TenderWorkflow::fromJson(map), stepKey) == QLatin1String("na");
}

// Fields with no counterpart among the changes, such as id, name and client, carry over untouched.
TenderRecord copyWith(const TenderRecord &tender, const TenderChanges &changes) {
    TenderRecord copy = tender;
    take(copy.tenderValue, changes.tenderValue);
    take(copy.returnDate, changes.returnDate);
    takeOptional(copy.estimator, changes.estimator);
    take(copy.status, changes.status);
    take(copy.bidDecision, changes.bidDecision);
    take(copy.progress, changes.progress);
    takeOptional(copy.approver, changes.approver);
    take(copy.plannedProjectCreated, changes.plannedProjectCreated);
    take(copy.programmePrepared, changes.programmePrepared);
    take(copy.labourModelPrepared, changes.labourModelPrepared);
    takeOptional(copy.programmeSource, changes.programmeSource);
    take(copy.projectProgrammeChoice, changes.projectProgrammeChoice);
    takeOptional(copy.siteAddress, changes.siteAddress);
    takeOptional(copy.clientContactName, changes.clientContactName);
    takeOptional(copy.clientPhone, changes.clientPhone);
    takeOptional(copy.clientEmail, changes.clientEmail);
    takeOptional(copy.proposedStartDate, changes.proposedStartDate);
    takeOptional(copy.proposedHandoverDate, changes.proposedHandoverDate);
    takeOptional(copy.projectManager, changes.projectManager);
    take(copy.isvCompleted, changes.isvCompleted);
    takeOptional(copy.planningProjectId, changes.planningProjectId);
    takeOptional(copy.masterProgrammeProbability, changes.masterProgrammeProbability);
    takeOptional(copy.workstream, changes.workstream);
    takeOptional(copy.region, changes.region);
    takeOptional(copy.tenderMargin, changes.tenderMargin);
    take(copy.teamAllocated, changes.teamAllocated);
    take(copy.teamMemberCount, changes.teamMemberCount);
    // Replaces the whole map rather than merging, so the caller must include the entries it wants
    // kept.
    take(copy.workflowExceptions, changes.workflowExceptions);
    takeOptional(copy.followUpStatus, changes.followUpStatus);
    takeOptional(copy.lastFollowUpAt, changes.lastFollowUpAt);
    takeOptional(copy.nextFollowUpAt, changes.nextFollowUpAt);
    takeOptional(copy.submittedAt, changes.submittedAt);
    // An empty change cannot clear a field, so these three have flags. They run last and therefore
    // win over a new value given in the same changes.
    if (changes.clearEstimator)
        copy.estimator.reset();
    if (changes.clearProposedStartDate)
        copy.proposedStartDate.reset();
    if (changes.clearProposedHandoverDate)
        copy.proposedHandoverDate.reset();
    return copy;
}

// Not the opposite of isSubmittedRecord: a lost tender, or one whose planned project exists, is
// neither.
bool isTenderingRecord(const TenderRecord &tender) {
    return !tender.plannedProjectCreated && tender.status != TenderWorkStatus::submitted &&
           tender.status != TenderWorkStatus::won && tender.status != TenderWorkStatus::lost;
}

bool isSubmittedRecord(const TenderRecord &tender) {
    return !tender.plannedProjectCreated &&
           (tender.status == TenderWorkStatus::submitted || tender.status == TenderWorkStatus::won);
}

// Whatever is not submitted lands under tenders, including lost tenders and won ones that already
// have a project.
PreconstructionSection sectionForTender(const TenderRecord &tender) {
    return isSubmittedRecord(tender) ? PreconstructionSection::submitted : PreconstructionSection::tenders;
}

// Keeps the order and replaces every entry with the same id. When none matches, the list comes
// back unchanged; the tender is not appended.
QList<TenderRecord> replaceTender(const QList<TenderRecord> &held, const TenderRecord &tender) {
    QList<TenderRecord> result = held;
    for (auto &entry : result) {
        if (entry.id == tender.id)
            entry = tender;
    }
    return result;
}

// Checks the estimator against the active ones, given as member id to display name. With an empty
// map, any estimator is cleared.
TenderRecord withCheckedEstimator(const TenderRecord &tender, const QMap<QString, QString> &activeEstimators) {
    TenderRecord checked = tender;
    const QString memberId = tender.workflowExceptions.value(QStringLiteral("lead_estimator_member_id")).trimmed();
    // The member id takes precedence over the stored name, so a renamed member shows the current
    // name. An id that is not active falls through to the name check.
    if (!memberId.isEmpty() && activeEstimators.contains(memberId)) {
        checked.estimator = activeEstimators.value(memberId);
        return checked;
    }
    if (checked.estimator) {
        const QString name = *checked.estimator;
        // The name must match exactly, including case; otherwise the estimator is cleared in the
        // returned copy only.
        const bool known = std::any_of(activeEstimators.cbegin(), activeEstimators.cend(),
                                       [&name](const QString &display) { return display == name; });
        if (!known)
            checked.estimator.reset();
    }
    return checked;
}

} // namespace pellorin::intelligence
