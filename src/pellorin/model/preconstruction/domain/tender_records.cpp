#include "model/preconstruction/domain/tender_records.h"

#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "core/values/row_chunks.h"
#include "core/values/row_columns.h"
#include "model/preconstruction/domain/preconstruction_rows.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pellorin {

namespace {

const QLatin1String revisionPrefix("Reopened for revision");

bool inRevisionCycle(const QString &status, const std::optional<QString> &followUpStatus) {
    return status != QLatin1String("submitted") && followUpStatus && followUpStatus->startsWith(revisionPrefix);
}

// The order of the names lower-cased. Sorting compares each name many times, so ASCII names (where
// Qt's case-insensitive comparison gives the same order) are compared without lowered copies.
int compareLoweredNames(const QString &a, const QString &b) {
    if (QtPrivate::isAscii(a) && QtPrivate::isAscii(b)) {
        return a.compare(b, Qt::CaseInsensitive);
    }
    return a.compare(b, Qt::CaseInsensitive);
}

} // namespace

PreconstructionTenderEvent PreconstructionTenderEvent::fromRow(const QJsonObject &row, const QDateTime &now) {
    return {trimmedJsonText(row.value(QLatin1String("event_type"))).value_or(QStringLiteral("update")),
            trimmedJsonText(row.value(QLatin1String("summary"))).value_or(QStringLiteral("Tender updated.")),
            precon::dateTime(row.value(QLatin1String("recorded_at"))).value_or(now)};
}

namespace {

// The deadline rule over the four values it reads. The lead's date is read only when it can
// matter: dates without a zone are local times, and each local conversion costs far more than
// reading the tender's own columns.
std::optional<QDateTime> deadlineOf(const std::optional<QDateTime> &returnAt, const std::optional<QString> &status,
                                    const std::optional<QDateTime> &submittedAt, const QJsonValue &leadDateValue) {
    if (!returnAt) {
        return precon::dateTime(leadDateValue);
    }
    if (!status || (*status != QLatin1String("submitted") && *status != QLatin1String("won"))) {
        return returnAt;
    }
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
    return deadlineOf(precon::dateTime(tenderRow.value(QLatin1String("tender_return_at"))),
                      trimmedJsonText(tenderRow.value(QLatin1String("status"))),
                      precon::dateTime(tenderRow.value(QLatin1String("submitted_at"))),
                      leadColumns.value(QLatin1String("tender_date")));
}

PreconstructionTenderSummary PreconstructionTenderSummary::fromRow(const QJsonObject &row) {
    const rows::ColumnSet::Values v = tenderSummaryColumns().read(row);
    using enum SummaryColumn;
    const auto at = [&v](SummaryColumn column) -> const QJsonValue & { return v[qsizetype(column)]; };
    const auto read = [&at](SummaryColumn column) { return trimmedJsonText(at(column)); };
    const auto time = [&at](SummaryColumn column) { return precon::dateTime(at(column)); };
    const QJsonObject lead = at(Lead).toObject();
    // Fallbacks are read only when needed: each read converts the stored text.
    const auto orLead = [&lead](std::optional<QString> own, const char *leadKey, const char *fallback) {
        if (own) {
            return std::move(*own);
        }
        return trimmedJsonText(lead.value(QLatin1String(leadKey))).value_or(QString::fromLatin1(fallback));
    };

    PreconstructionTenderSummary s;
    s.id = jsonValueText(at(Id));
    s.name = orLead(read(TenderName), "canonical_name", "Untitled tender");
    s.client = read(ClientName).value_or(QStringLiteral("Client not recorded"));
    s.value = jsonReal(at(TenderValue), NumberText::plain).value_or(0);
    // Status and submission time are read once: the deadline rule needs them as well.
    const std::optional<QString> status = read(Status);
    s.submittedAt = time(SubmittedAt);
    s.returnDate = deadlineOf(time(TenderReturnAt), status, s.submittedAt, lead.value(QLatin1String("tender_date")));
    s.status = status.value_or(QStringLiteral("approved_to_contact"));
    s.followUpStatus = read(FollowUpStatus);
    s.progress = jsonReal(at(Progress), NumberText::plain).value_or(0);
    if (inRevisionCycle(s.status, s.followUpStatus) && s.progress < 0.9) {
        s.progress = 0.9;
    }
    s.estimator = read(LeadEstimatorName);
    s.bidGateStatus = read(BidGateStatus).value_or(QStringLiteral("not_requested"));
    if (s.bidGateStatus == QLatin1String("bid") && read(Origin) == QLatin1String("external") && !read(ApproverName)) {
        s.bidGateStatus = QStringLiteral("not_requested");
    }
    s.workstream = orLead(read(Workstream), "sector", "Unclassified");
    s.outcomeAt = time(OutcomeAt);
    s.masterProgrammeStatus = read(MasterProgrammeStatus).value_or(QStringLiteral("excluded"));
    if (const auto probability = jsonReal(at(MasterProgrammeProbability), NumberText::plain)) {
        s.masterProgrammeProbability = static_cast<int>(std::round(*probability));
    }
    s.planningProjectId = read(PlanningProjectId);
    s.region = orLead(read(Region), "region", "Unclassified");
    s.tenderMargin = jsonReal(at(TenderMargin), NumberText::plain);
    s.opportunityId = read(OpportunityId);
    s.lastFollowUpAt = time(LastFollowUpAt);
    s.nextFollowUpAt = time(NextFollowUpAt);
    s.wonProjectId = read(WonProjectId);
    return s;
}

bool PreconstructionTenderSummary::isLive() const {
    if (status == QLatin1String("lost") || status == QLatin1String("withdrawn")) {
        return false;
    }
    return !(isWon() && wonProjectId);
}

bool PreconstructionTenderSummary::isRevisionCycle() const { return inRevisionCycle(status, followUpStatus); }

int compareTenderPriority(const PreconstructionTenderSummary &a, const PreconstructionTenderSummary &b) {
    if (a.isLive() != b.isLive()) {
        return a.isLive() ? -1 : 1;
    }
    if (a.returnDate.has_value() != b.returnDate.has_value()) {
        return a.returnDate ? -1 : 1;
    }
    if (a.returnDate && *a.returnDate != *b.returnDate) {
        return *a.returnDate < *b.returnDate ? -1 : 1;
    }
    const int byName = compareLoweredNames(a.name, b.name);
    return byName < 0 ? -1 : (byName > 0 ? 1 : 0);
}

QJsonArray withTenderMargins(QJsonArray rows, const QJsonArray &marginRows) {
    QHash<QString, QJsonValue> margins;
    for (const QJsonValue &row : marginRows) {
        const QJsonObject o = row.toObject();
        margins.insert(jsonValueText(o.value(QLatin1String("tender_id"))), o.value(QLatin1String("tender_margin")));
    }
    const QString marginKey = QStringLiteral("tender_margin");
    const QString visibleKey = QStringLiteral("margin_visible");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        const auto margin = margins.constFind(jsonValueText(row.value(QLatin1String("id"))));
        // A missing column reads as no margin, so a row without one is left as it is: writing a
        // null into it would copy the whole row for nothing.
        if (margin == margins.cend() && !row.contains(marginKey)) {
            continue;
        }
        row.insert(marginKey, margin == margins.cend() ? QJsonValue() : *margin);
        // The margin read answered for this tender (even with a null margin): the member may see
        // and so send back its margin. A tender it did not answer for is never marked.
        if (margin != margins.cend()) {
            row.insert(visibleKey, true);
        } else {
            row.remove(visibleKey);
        }
        rows.replace(i, row);
    }
    return rows;
}

QList<PreconstructionTenderSummary> sortedTenderSummaries(const QJsonArray &rows) {
    // The order of compareTenderPriority, with each tender's key worked out once.
    struct Keyed {
        bool notLive;
        bool undated;
        qint64 returnMs;
        QString lowerName;
        PreconstructionTenderSummary summary;
    };
    // Reading a row is independent of every other row, so large lists are read in slices on the
    // worker pool; the sort below keeps the order exactly as a single pass would.
    std::vector<Keyed> keyed(size_t(rows.size()));
    const auto readSlice = [&rows, &keyed](qsizetype first, qsizetype last) {
        for (qsizetype i = first; i < last; ++i) {
            PreconstructionTenderSummary s = PreconstructionTenderSummary::fromRow(rows.at(i).toObject());
            const bool undated = !s.returnDate;
            const qint64 returnMs = undated ? 0 : s.returnDate->toMSecsSinceEpoch();
            keyed[size_t(i)] = {!s.isLive(), undated, returnMs, s.name.toLower(), std::move(s)};
        }
    };
    pellorin::rows::inParallelChunks(rows.size(), 256, readSlice);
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
