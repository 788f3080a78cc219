#include "features/preconstruction/domain/tender_records.h"

#include "features/preconstruction/domain/preconstruction_rows.h"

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

} // namespace

PreconstructionTenderEvent PreconstructionTenderEvent::fromRow(const QJsonObject &row, const QDateTime &now) {
    return {precon::text(row.value(QLatin1String("event_type"))).value_or(QStringLiteral("update")),
            precon::text(row.value(QLatin1String("summary"))).value_or(QStringLiteral("Tender updated.")),
            precon::dateTime(row.value(QLatin1String("recorded_at"))).value_or(now)};
}

std::optional<QDateTime> effectiveTenderDeadline(const QJsonObject &tenderRow, const QJsonObject &leadColumns) {
    const auto returnAt = precon::dateTime(tenderRow.value(QLatin1String("tender_return_at")));
    const auto submittedAt = precon::dateTime(tenderRow.value(QLatin1String("submitted_at")));
    const auto leadDate = precon::dateTime(leadColumns.value(QLatin1String("tender_date")));
    const auto status = precon::text(tenderRow.value(QLatin1String("status")));
    if (status && (*status == QLatin1String("submitted") || *status == QLatin1String("won")) && returnAt &&
        submittedAt && leadDate && precon::sameCalendarDay(*returnAt, *submittedAt) &&
        !precon::sameCalendarDay(*leadDate, *submittedAt)) {
        return leadDate;
    }
    return returnAt ? returnAt : leadDate;
}

PreconstructionTenderSummary PreconstructionTenderSummary::fromRow(const QJsonObject &row) {
    const QJsonObject lead = row.value(QLatin1String("intelligence_opportunities")).toObject();
    const auto read = [&row](const char *key) { return precon::text(row.value(QLatin1String(key))); };
    const auto readLead = [&lead](const char *key) { return precon::text(lead.value(QLatin1String(key))); };
    const auto time = [&row](const char *key) { return precon::dateTime(row.value(QLatin1String(key))); };

    PreconstructionTenderSummary s;
    s.id = precon::idText(row.value(QLatin1String("id")));
    s.name = read("tender_name").value_or(readLead("canonical_name").value_or(QStringLiteral("Untitled tender")));
    s.client = read("client_name").value_or(QStringLiteral("Client not recorded"));
    s.value = precon::number(row.value(QLatin1String("tender_value"))).value_or(0);
    s.returnDate = effectiveTenderDeadline(row, lead);
    s.status = read("status").value_or(QStringLiteral("approved_to_contact"));
    s.followUpStatus = read("follow_up_status");
    s.progress = precon::number(row.value(QLatin1String("progress"))).value_or(0);
    if (inRevisionCycle(s.status, s.followUpStatus) && s.progress < 0.9) {
        s.progress = 0.9;
    }
    s.estimator = read("lead_estimator_name");
    s.bidGateStatus = read("bid_gate_status").value_or(QStringLiteral("not_requested"));
    if (read("origin") == QStringLiteral("external") && s.bidGateStatus == QLatin1String("bid") &&
        !read("approver_name")) {
        s.bidGateStatus = QStringLiteral("not_requested");
    }
    s.workstream = read("workstream").value_or(readLead("sector").value_or(QStringLiteral("Unclassified")));
    s.outcomeAt = time("outcome_at");
    s.masterProgrammeStatus = read("master_programme_status").value_or(QStringLiteral("excluded"));
    if (const auto probability = precon::number(row.value(QLatin1String("master_programme_probability")))) {
        s.masterProgrammeProbability = static_cast<int>(std::round(*probability));
    }
    s.planningProjectId = read("planning_project_id");
    s.region = read("region").value_or(readLead("region").value_or(QStringLiteral("Unclassified")));
    s.tenderMargin = precon::number(row.value(QLatin1String("tender_margin")));
    s.opportunityId = read("opportunity_id");
    s.lastFollowUpAt = time("last_follow_up_at");
    s.nextFollowUpAt = time("next_follow_up_at");
    s.submittedAt = time("submitted_at");
    s.wonProjectId = read("won_project_id");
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
    const int byName = a.name.toLower().compare(b.name.toLower());
    return byName < 0 ? -1 : (byName > 0 ? 1 : 0);
}

QJsonArray withTenderMargins(QJsonArray rows, const QJsonArray &marginRows) {
    QHash<QString, QJsonValue> margins;
    for (const QJsonValue &row : marginRows) {
        const QJsonObject o = row.toObject();
        margins.insert(precon::idText(o.value(QLatin1String("tender_id"))), o.value(QLatin1String("tender_margin")));
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        row.insert(QStringLiteral("tender_margin"),
                   margins.value(precon::idText(row.value(QLatin1String("id"))), QJsonValue()));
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
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        PreconstructionTenderSummary s = PreconstructionTenderSummary::fromRow(row.toObject());
        const bool undated = !s.returnDate;
        const qint64 returnMs = undated ? 0 : s.returnDate->toMSecsSinceEpoch();
        keyed.push_back({!s.isLive(), undated, returnMs, s.name.toLower(), std::move(s)});
    }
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
