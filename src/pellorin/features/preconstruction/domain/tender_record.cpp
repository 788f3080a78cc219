/*
 * Builds the tender value the page holds from a stored register row, and derives changed copies
 * from it. Status and bid gate texts go through two tables indexed by the enum values, so one
 * table serves labels, writing and reading back. Building a record fills gaps from the embedded
 * lead row and then corrects some fields by others already set, so the order of those assignments
 * matters. Later changes, list replacement and the estimator check return new values and leave
 * their input as it was. No state is kept between calls.
 */
#include "features/preconstruction/domain/tender_record.h"

#include "model/records/domain/tender_workflow.h"
#include "features/preconstruction/domain/calendar_days.h"

#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>

namespace pellorin::preconstruction {

namespace {

// One table row per enum value, found by casting the enum to an index. Reordering or inserting an
// enum value without the same change in its table would silently shift labels and stored texts.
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

// Blank text counts as none, so a column holding only spaces takes the same fallback as a missing
// one.
std::optional<QString> trimmedText(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// Times are held in local time because later code compares and writes calendar days taken from
// them.
std::optional<QDateTime> localTime(const std::optional<Instant> &stored) {
    if (!stored || !stored->isValid())
        return std::nullopt;
    return stored->toUtc().toLocalTime();
}

// A date-only column stands for local midnight of its day.
std::optional<QDateTime> localMidnightOf(const std::optional<QDate> &day) {
    if (!day || !day->isValid())
        return std::nullopt;
    // startOfDay gives the first moment that exists on the day, which is later than 00:00 where a
    // clock change skips midnight.
    return day->startOfDay();
}

// Halves round away from zero, so 62.5 becomes 63. NaN and infinity become none first, because
// lround has no defined result for them.
std::optional<int> rounded(const std::optional<double> &number) {
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return static_cast<int>(std::lround(*number));
}

QString programmeChoice(const std::optional<QString> &stored) {
    if (stored == QLatin1String("blank"))
        return QStringLiteral("Start blank");
    if (stored == QLatin1String("duplicate"))
        return QStringLiteral("Duplicate previous project");
    if (stored == QLatin1String("import"))
        return QStringLiteral("Import programme");
    // None and unrecognised texts both end here, since an empty optional equals none of the texts
    // above.
    return QStringLiteral("Use tender programme");
}

// For fields that always hold a value. Using it on an optional field, or takeOptional on a plain
// one, fails to compile because T cannot be deduced.
template<typename T>
void take(T &field, const std::optional<T> &change) {
    if (change)
        field = *change;
}

template<typename T>
void takeOptional(std::optional<T> &field, const std::optional<T> &change) {
    if (change)
        field = change;
}

} // namespace

QString tenderStatusLabel(TenderWorkStatus status) {
    return QString::fromUtf8(statusTexts.at(static_cast<size_t>(status)).label);
}

QString tenderStatusDatabaseValue(TenderWorkStatus status) {
    return QString::fromLatin1(statusTexts.at(static_cast<size_t>(status)).stored);
}

TenderWorkStatus tenderStatusFromDatabase(const std::optional<QString> &stored) {
    if (!stored)
        return TenderWorkStatus::approvedToContact;
    // Has no row of its own in the table, so it must be caught before the search; otherwise it
    // would fall through to approvedToContact.
    if (*stored == QLatin1String("withdrawn"))
        return TenderWorkStatus::lost;
    // decisionRequired shares its stored text with approvedToContact and is never read back.
    for (size_t i = 1; i < statusTexts.size(); ++i) {
        // The match is exact, including case. "received" matches at index 3, which casts to
        // TenderWorkStatus::received.
        if (*stored == QLatin1String(statusTexts.at(i).stored))
            return static_cast<TenderWorkStatus>(i);
    }
    return TenderWorkStatus::approvedToContact;
}

QString bidGateDatabaseValue(BidGateDecision decision) {
    return QString::fromLatin1(bidGateTexts.at(static_cast<size_t>(decision)).stored);
}

QString bidGateLabel(BidGateDecision decision) {
    // Decoded as UTF-8 because one label contains a middle dot, which Latin-1 decoding would
    // garble.
    return QString::fromUtf8(bidGateTexts.at(static_cast<size_t>(decision)).label);
}

BidGateDecision bidGateFromDatabase(const std::optional<QString> &stored) {
    // Without a stored text the condition fails at once. Index 0 needs no test because it is also
    // the fallback below.
    for (size_t i = 1; stored && i < bidGateTexts.size(); ++i) {
        if (*stored == QLatin1String(bidGateTexts.at(i).stored))
            return static_cast<BidGateDecision>(i);
    }
    return BidGateDecision::notRequested;
}

// The day is taken without converting to UTC: local midnight in a zone ahead of UTC would
// otherwise be written as the day before.
QString databaseDate(const QDateTime &value) { return value.date().toString(QStringLiteral("yyyy-MM-dd")); }

std::optional<QDateTime> effectiveReturnDate(const std::optional<QDateTime> &tenderReturnAt,
                                             const std::optional<QDateTime> &leadTenderDate, TenderWorkStatus status,
                                             const std::optional<QDateTime> &submittedAt) {
    const bool submittedLike = status == TenderWorkStatus::submitted || status == TenderWorkStatus::won;
    // Example: R on 12 May, submitted on 12 May and L on 5 May gives 5 May. Submitted on 13 May
    // instead, R stands. If any of the three dates is missing, the plain R-then-L choice below
    // applies.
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

TenderRecord TenderRecord::fromRegisterRow(const TenderRegisterRow &row, const QDateTime &now) {
    TenderRecord tender;
    tender.id = row.id;
    const auto opportunityId = trimmedText(row.opportunityId);
    // Keeps the lead id filled for a tender without a lead: a row with id "t7" gets "external-t7".
    tender.opportunityId = opportunityId ? *opportunityId : QStringLiteral("external-") + tender.id;
    // Only a missing name falls back to the lead's; an empty stored name is kept as it is.
    tender.name = row.name.value_or(row.lead.name.value_or(QStringLiteral("Untitled tender")));
    tender.client = row.clientName.value_or(QStringLiteral("Client not recorded"));
    // The flag decides, not the amount: a stored value of 0 stays 0 instead of being replaced by
    // the lead's value.
    tender.tenderValue = row.valueStored ? row.value : row.lead.value.value_or(0);
    tender.status = tenderStatusFromDatabase(trimmedText(row.status));
    tender.submittedAt = localTime(row.submittedAt);
    // Needs the status and submission time set just above, as both take part in choosing the date.
    tender.returnDate = effectiveReturnDate(localTime(row.returnAt), localMidnightOf(row.lead.tenderDate),
                                            tender.status, tender.submittedAt)
                            .value_or(calendarDaysLater(now, 28));
    tender.estimator = row.estimator;
    tender.approver = row.approverName;
    tender.bidDecision = bidGateFromDatabase(row.bidGateStatus);
    // An external tender's bid approval counts only with an approver named, so without one the
    // gate goes back to the start. Approver and decision must both be read before this.
    if (row.origin == QLatin1String("external") && tender.bidDecision == BidGateDecision::bid && !tender.approver)
        tender.bidDecision = BidGateDecision::notRequested;
    tender.followUpStatus = row.followUpStatus;
    tender.progress = row.progress.value_or(0);
    // A tender reopened for revision shows at least 0.9 progress unless it is submitted: 0.4 is
    // raised to 0.9, while 0.95 stays.
    if (tender.status != TenderWorkStatus::submitted && tender.followUpStatus &&
        tender.followUpStatus->startsWith(QLatin1String("Reopened for revision")) && tender.progress < 0.9)
        tender.progress = 0.9;
    tender.plannedProjectCreated = row.wonProjectId.has_value();
    tender.programmePrepared = row.programmePrepared;
    tender.labourModelPrepared = row.labourModelPrepared;
    tender.programmeSource = row.programmeSource;
    tender.projectProgrammeChoice = programmeChoice(row.awardProgrammeSource);
    tender.siteAddress = row.siteAddress ? row.siteAddress : row.lead.address;
    tender.clientContactName = row.clientContactName;
    tender.clientPhone = row.clientPhone;
    tender.clientEmail = row.clientEmail;
    tender.proposedStartDate = localMidnightOf(row.proposedStartDate ? row.proposedStartDate : row.lead.expectedStart);
    tender.proposedHandoverDate = localMidnightOf(row.proposedHandoverDate);
    tender.projectManager = row.proposedProjectManager;
    tender.isvCompleted = row.initialSiteVisitStatus == QLatin1String("completed");
    tender.workspaceId = row.workspaceId;
    tender.planningProjectId = trimmedText(row.planningProjectId);
    tender.masterProgrammeStatus = row.masterProgrammeStatus.value_or(QStringLiteral("excluded"));
    // A missing probability stays none, whereas a missing team member count further down becomes
    // 0.
    tender.masterProgrammeProbability = rounded(row.masterProgrammeProbability);
    tender.workstream = row.workstream ? row.workstream : row.lead.sector;
    tender.region = row.region ? row.region : row.lead.region;
    tender.tenderMargin = row.margin;
    tender.marginVisible = row.marginVisible;
    tender.teamAllocated = row.teamAllocated;
    tender.teamMemberCount = rounded(row.teamMemberCount).value_or(0);
    for (auto it = row.workflow.cbegin(); it != row.workflow.cend(); ++it) {
        // Entries with a blank key are dropped; other keys are kept exactly as stored, without
        // trimming.
        if (!it.key().trimmed().isEmpty())
            tender.workflowExceptions.insert(it.key(), it.value());
    }
    tender.lastFollowUpAt = localTime(row.lastFollowUpAt);
    tender.nextFollowUpAt = localTime(row.nextFollowUpAt);
    return tender;
}

// The map is rebuilt as JSON on each call so that the shared workflow code reads the step's
// status.
bool TenderRecord::moduleNotRequired(const QString &stepKey) const {
    QJsonObject map;
    for (auto it = workflowExceptions.begin(); it != workflowExceptions.end(); ++it)
        map.insert(it.key(), it.value());
    return workflowStatus(TenderWorkflow::fromJson(map), stepKey) == QLatin1String("na");
}

// Fields are copied one by one, so a field added to TenderChanges has no effect until it is taken
// here. Nothing is derived either: changing the status to submitted does not set submittedAt.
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
    // The whole map is replaced, not merged, so a caller changing one entry must start from the
    // tender's current map or lose the others.
    take(copy.workflowExceptions, changes.workflowExceptions);
    takeOptional(copy.followUpStatus, changes.followUpStatus);
    takeOptional(copy.lastFollowUpAt, changes.lastFollowUpAt);
    takeOptional(copy.nextFollowUpAt, changes.nextFollowUpAt);
    takeOptional(copy.submittedAt, changes.submittedAt);
    // The clear flags come after the takes, so that a value given in the same change cannot
    // restore the field.
    if (changes.clearEstimator)
        copy.estimator.reset();
    if (changes.clearProposedStartDate)
        copy.proposedStartDate.reset();
    if (changes.clearProposedHandoverDate)
        copy.proposedHandoverDate.reset();
    return copy;
}

// True from decisionRequired through internalReview, as long as no planned project exists.
bool isTenderingRecord(const TenderRecord &tender) {
    return !tender.plannedProjectCreated && tender.status != TenderWorkStatus::submitted &&
           tender.status != TenderWorkStatus::won && tender.status != TenderWorkStatus::lost;
}

bool isSubmittedRecord(const TenderRecord &tender) {
    return !tender.plannedProjectCreated &&
           (tender.status == TenderWorkStatus::submitted || tender.status == TenderWorkStatus::won);
}

// Anything not submitted maps to tenders, including lost tenders and those with a planned project,
// for which isTenderingRecord is false.
PreconstructionSection sectionForTender(const TenderRecord &tender) {
    return isSubmittedRecord(tender) ? PreconstructionSection::submitted : PreconstructionSection::tenders;
}

QList<TenderRecord> replaceTender(const QList<TenderRecord> &held, const TenderRecord &tender) {
    QList<TenderRecord> result = held;
    // Looping over the non-const copy detaches it from the shared list data, so the caller's list
    // keeps its old entry.
    for (auto &entry : result) {
        if (entry.id == tender.id)
            entry = tender;
    }
    return result;
}

TenderRecord withCheckedEstimator(const TenderRecord &tender, const QMap<QString, QString> &activeEstimators) {
    TenderRecord checked = tender;
    const QString memberId = tender.workflowExceptions.value(QStringLiteral("lead_estimator_member_id")).trimmed();
    // An id that is no longer active does not clear the estimator by itself; the stored name is
    // still checked below.
    if (!memberId.isEmpty() && activeEstimators.contains(memberId)) {
        // The current display name replaces the stored one, so a renamed member shows correctly,
        // and a tender with no stored name gets one.
        checked.estimator = activeEstimators.value(memberId);
        return checked;
    }
    if (checked.estimator) {
        const QString name = *checked.estimator;
        // Names must match exactly. An empty map therefore drops any stored name, so the active
        // estimators have to be loaded before this is called.
        const bool known = std::any_of(activeEstimators.cbegin(), activeEstimators.cend(),
                                       [&name](const QString &display) { return display == name; });
        if (!known)
            checked.estimator.reset();
    }
    return checked;
}

} // namespace pellorin::preconstruction
