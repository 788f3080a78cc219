/*
 * Turns stored tender rows into summaries and puts them in priority order. sortedTenderSummaries
 * is the full path: each JSON row goes through PreconstructionTenderSummary::fromRow, which reads
 * its columns by position, borrows missing texts from the embedded lead and works out the
 * deadline, and the results are then sorted by keys computed beforehand. effectiveTenderDeadline
 * applies the same deadline rule to a raw row and its lead. withTenderMargins writes separately
 * read margins into the rows, so it has to run before fromRow for those margins to reach a
 * summary.
 */
#include "features/preconstruction/domain/tender_records.h"

#include "core/values/row_columns.h"
#include "features/preconstruction/domain/preconstruction_rows.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pellorin {

namespace {

const QLatin1String revisionPrefix("Reopened for revision");

// The prefix match lets further text follow the marker, and a missing follow-up status never
// counts. fromRow and isRevisionCycle share this test, so the progress floor and the flag agree.
bool inRevisionCycle(const QString &status, const std::optional<QString> &followUpStatus) {
    return status != QLatin1String("submitted") && followUpStatus && followUpStatus->startsWith(revisionPrefix);
}

} // namespace

// Each column falls back on its own, so an empty row still gives a complete event. The caller
// supplies now, which keeps the result independent of the clock.
PreconstructionTenderEvent PreconstructionTenderEvent::fromRow(const QJsonObject &row, const QDateTime &now) {
    return {precon::text(row.value(QLatin1String("event_type"))).value_or(QStringLiteral("update")),
            precon::text(row.value(QLatin1String("summary"))).value_or(QStringLiteral("Tender updated.")),
            precon::dateTime(row.value(QLatin1String("recorded_at"))).value_or(now)};
}

namespace {

// The deadline rule over the four values it reads. The lead's date is read only when it can
// matter: dates without a zone are local times, and each local conversion costs far more than
// reading the tender's own columns.
std::optional<QDateTime> deadlineOf(const QJsonValue &returnAtValue, const QJsonValue &statusValue,
                                    const QJsonValue &submittedAtValue, const QJsonValue &leadDateValue) {
    const auto returnAt = precon::dateTime(returnAtValue);
    // Without a return date of its own the tender takes the lead's date, whatever its status, and
    // has no deadline when that is missing too.
    if (!returnAt) {
        return precon::dateTime(leadDateValue);
    }
    const auto status = precon::text(statusValue);
    if (!status || (*status != QLatin1String("submitted") && *status != QLatin1String("won"))) {
        return returnAt;
    }
    const auto submittedAt = precon::dateTime(submittedAtValue);
    // The lead's date can replace only a return date that falls on the submission day. Return 12
    // May, submitted 12 May and lead 9 May give 9 May; had it been submitted on 11 May, the return
    // date of 12 May would stand.
    if (!submittedAt || !precon::sameCalendarDay(*returnAt, *submittedAt)) {
        return returnAt;
    }
    const auto leadDate = precon::dateTime(leadDateValue);
    if (leadDate && !precon::sameCalendarDay(*leadDate, *submittedAt)) {
        return leadDate;
    }
    return returnAt;
}

// The tender columns a summary reads, in the order of SummaryColumn.
enum class SummaryColumn {
    // The values index the list in tenderSummaryColumns, so a column must be added, removed or
    // moved in both places together. A mismatch would still compile and read the wrong column.
    Id,
    TenderName,
    ClientName,
    TenderValue,
    TenderReturnAt,
    SubmittedAt,
    Status,
    FollowUpStatus,
    Progress,
    LeadEstimatorName,
    BidGateStatus,
    Origin,
    ApproverName,
    Workstream,
    OutcomeAt,
    MasterProgrammeStatus,
    MasterProgrammeProbability,
    PlanningProjectId,
    Region,
    TenderMargin,
    OpportunityId,
    LastFollowUpAt,
    NextFollowUpAt,
    WonProjectId,
    // Holds an embedded object rather than a plain value: the source of the fallbacks in fromRow.
    Lead,
};

const rows::ColumnSet &tenderSummaryColumns() {
    static const rows::ColumnSet columns{"id",
                                         "tender_name",
                                         "client_name",
                                         "tender_value",
                                         "tender_return_at",
                                         "submitted_at",
                                         "status",
                                         "follow_up_status",
                                         "progress",
                                         "lead_estimator_name",
                                         "bid_gate_status",
                                         "origin",
                                         "approver_name",
                                         "workstream",
                                         "outcome_at",
                                         "master_programme_status",
                                         "master_programme_probability",
                                         "planning_project_id",
                                         "region",
                                         "tender_margin",
                                         "opportunity_id",
                                         "last_follow_up_at",
                                         "next_follow_up_at",
                                         "won_project_id",
                                         "intelligence_opportunities"};
    return columns;
}

} // namespace

std::optional<QDateTime> effectiveTenderDeadline(const QJsonObject &tenderRow, const QJsonObject &leadColumns) {
    return deadlineOf(tenderRow.value(QLatin1String("tender_return_at")), tenderRow.value(QLatin1String("status")),
                      tenderRow.value(QLatin1String("submitted_at")), leadColumns.value(QLatin1String("tender_date")));
}

PreconstructionTenderSummary PreconstructionTenderSummary::fromRow(const QJsonObject &row) {
    const rows::ColumnSet::Values v = tenderSummaryColumns().read(row);
    using enum SummaryColumn;
    const auto at = [&v](SummaryColumn column) -> const QJsonValue & { return v[qsizetype(column)]; };
    const auto read = [&at](SummaryColumn column) { return precon::text(at(column)); };
    const auto time = [&at](SummaryColumn column) { return precon::dateTime(at(column)); };
    // A lead that is null, absent or not an object becomes an empty object, so the fallbacks below
    // go on to their fixed texts.
    const QJsonObject lead = at(Lead).toObject();
    // Fallbacks are read only when needed: each read converts the stored text.
    const auto orLead = [&lead](std::optional<QString> own, const char *leadKey, const char *fallback) {
        if (own) {
            return std::move(*own);
        }
        return precon::text(lead.value(QLatin1String(leadKey))).value_or(QString::fromLatin1(fallback));
    };

    PreconstructionTenderSummary s;
    s.id = precon::idText(at(Id));
    s.name = orLead(read(TenderName), "canonical_name", "Untitled tender");
    s.client = read(ClientName).value_or(QStringLiteral("Client not recorded"));
    s.value = precon::number(at(TenderValue)).value_or(0);
    s.returnDate =
        deadlineOf(at(TenderReturnAt), at(Status), at(SubmittedAt), lead.value(QLatin1String("tender_date")));
    s.status = read(Status).value_or(QStringLiteral("approved_to_contact"));
    s.followUpStatus = read(FollowUpStatus);
    s.progress = precon::number(at(Progress)).value_or(0);
    // Runs after the status default above, so a row without a status counts as approved_to_contact
    // and can be in revision. The value is a floor: 0.4 becomes 0.9, while 0.95 stays.
    if (inRevisionCycle(s.status, s.followUpStatus) && s.progress < 0.9) {
        s.progress = 0.9;
    }
    s.estimator = read(LeadEstimatorName);
    s.bidGateStatus = read(BidGateStatus).value_or(QStringLiteral("not_requested"));
    // A bid decision on an external tender stands only with an approver's name; without one the
    // gate reads as not requested. A tender of another origin, or of none, keeps its bid.
    if (s.bidGateStatus == QLatin1String("bid") && read(Origin) == QLatin1String("external") && !read(ApproverName)) {
        s.bidGateStatus = QStringLiteral("not_requested");
    }
    s.workstream = orLead(read(Workstream), "sector", "Unclassified");
    s.outcomeAt = time(OutcomeAt);
    s.masterProgrammeStatus = read(MasterProgrammeStatus).value_or(QStringLiteral("excluded"));
    if (const auto probability = precon::number(at(MasterProgrammeProbability))) {
        // Rounds to the nearest whole number with halves away from zero, so 62.5 becomes 63. A row
        // without a probability leaves the field as the struct initialised it.
        s.masterProgrammeProbability = static_cast<int>(std::round(*probability));
    }
    s.planningProjectId = read(PlanningProjectId);
    s.region = orLead(read(Region), "region", "Unclassified");
    s.tenderMargin = precon::number(at(TenderMargin));
    s.opportunityId = read(OpportunityId);
    s.lastFollowUpAt = time(LastFollowUpAt);
    s.nextFollowUpAt = time(NextFollowUpAt);
    s.submittedAt = time(SubmittedAt);
    s.wonProjectId = read(WonProjectId);
    return s;
}

bool PreconstructionTenderSummary::isLive() const {
    if (status == QLatin1String("lost") || status == QLatin1String("withdrawn")) {
        return false;
    }
    // A won tender stays live until it is linked to a project, so an award still waiting for one
    // sorts with the open work.
    return !(isWon() && wonProjectId);
}

bool PreconstructionTenderSummary::isRevisionCycle() const { return inRevisionCycle(status, followUpStatus); }

// A negative result puts a first, a positive one b. The rules apply in turn: live before not live,
// dated before undated, the earlier date, then the name regardless of case. sortedTenderSummaries
// repeats this order on its own keys, so a change here belongs there as well.
int compareTenderPriority(const PreconstructionTenderSummary &a, const PreconstructionTenderSummary &b) {
    if (a.isLive() != b.isLive()) {
        return a.isLive() ? -1 : 1;
    }
    if (a.returnDate.has_value() != b.returnDate.has_value()) {
        return a.returnDate ? -1 : 1;
    }
    // By now both dates are present or both are missing, so testing a's alone makes it valid to
    // read b's.
    if (a.returnDate && *a.returnDate != *b.returnDate) {
        return *a.returnDate < *b.returnDate ? -1 : 1;
    }
    const int byName = a.name.toLower().compare(b.name.toLower());
    // QString::compare promises only a sign, so the result is reduced to -1, 0 or 1 like the
    // returns above.
    return byName < 0 ? -1 : (byName > 0 ? 1 : 0);
}

QJsonArray withTenderMargins(QJsonArray rows, const QJsonArray &marginRows) {
    QHash<QString, QJsonValue> margins;
    for (const QJsonValue &row : marginRows) {
        const QJsonObject o = row.toObject();
        // A tender_id that appears twice keeps its last margin, since inserting replaces the
        // earlier entry.
        margins.insert(precon::idText(o.value(QLatin1String("tender_id"))), o.value(QLatin1String("tender_margin")));
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        // A tender without a margin row is given an explicit null, which also overwrites a margin
        // the row already carried.
        row.insert(QStringLiteral("tender_margin"),
                   margins.value(precon::idText(row.value(QLatin1String("id"))), QJsonValue()));
        // The object above is a copy, so it has to be put back. The array itself was taken by
        // value, which leaves the caller's rows unchanged.
        rows.replace(i, row);
    }
    return rows;
}

QList<PreconstructionTenderSummary> sortedTenderSummaries(const QJsonArray &rows) {
    // The order of compareTenderPriority, with each tender's key worked out once.
    struct Keyed {
        bool notLive;
        bool undated;
        // Zero for an undated tender. It is never weighed against a real date, because the
        // comparison settles undated first.
        qint64 returnMs;
        QString lowerName;
        PreconstructionTenderSummary summary;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        PreconstructionTenderSummary s = PreconstructionTenderSummary::fromRow(row.toObject());
        const bool undated = !s.returnDate;
        const qint64 returnMs = undated ? 0 : s.returnDate->toMSecsSinceEpoch();
        // A braced list is evaluated left to right, so the keys are taken from s before the last
        // element moves it away. Moving it earlier could leave the name key empty.
        keyed.push_back({!s.isLive(), undated, returnMs, s.name.toLower(), std::move(s)});
    }
    // The sort is stable, so tenders equal in every key keep the order of the input rows.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.notLive != b.notLive) {
            return b.notLive;
        }
        if (a.undated != b.undated) {
            return b.undated;
        }
        if (a.returnMs != b.returnMs) {
            return a.returnMs < b.returnMs;
        }
        return a.lowerName.compare(b.lowerName) < 0;
    });
    QList<PreconstructionTenderSummary> summaries;
    summaries.reserve(qsizetype(keyed.size()));
    for (Keyed &k : keyed) {
        summaries.append(std::move(k.summary));
    }
    return summaries;
}

} // namespace pellorin
