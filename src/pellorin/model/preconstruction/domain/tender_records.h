#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// One entry of a tender's event journal.
struct PreconstructionTenderEvent {
    QString eventType;
    QString summary;
    QDateTime recordedAt;

    // From an event row; a blank type reads "update", a blank summary "Tender updated." and `now`
    // stands in for a missing time.
    static PreconstructionTenderEvent fromRow(const QJsonObject &row, const QDateTime &now);

    bool operator==(const PreconstructionTenderEvent &) const = default;
};

// The read-only view of one tender that dashboards, reports and lists use.
struct PreconstructionTenderSummary {
    QString id;
    QString name;
    QString client;
    double value = 0;
    std::optional<QDateTime> returnDate;
    QString status;
    double progress = 0;
    std::optional<QString> estimator;
    QString bidGateStatus;
    QString workstream;
    std::optional<QDateTime> outcomeAt;
    QString masterProgrammeStatus;
    std::optional<int> masterProgrammeProbability;
    std::optional<QString> planningProjectId;
    QString region;
    std::optional<double> tenderMargin;
    std::optional<QString> opportunityId;
    std::optional<QString> followUpStatus;
    std::optional<QDateTime> lastFollowUpAt;
    std::optional<QDateTime> nextFollowUpAt;
    std::optional<QDateTime> submittedAt;
    std::optional<QString> wonProjectId;

    // From a tender row whose lead columns are embedded under "intelligence_opportunities" (an
    // absent lead reads as no lead columns).
    static PreconstructionTenderSummary fromRow(const QJsonObject &row);

    // Neither lost nor withdrawn, and not a won tender that already continues as a project.
    bool isLive() const;
    bool isWon() const { return status == QLatin1String("won"); }
    bool isLost() const { return status == QLatin1String("lost"); }
    bool isProvisional() const { return masterProgrammeStatus == QLatin1String("provisional"); }
    bool isRevisionCycle() const;

    bool operator==(const PreconstructionTenderSummary &) const = default;
};

// The deadline a tender is held to: its return time, else its lead's tender date; for a submitted
// or won tender whose return time was overwritten with its submission day, the lead's date.
std::optional<QDateTime> effectiveTenderDeadline(const QJsonObject &tenderRow, const QJsonObject &leadColumns);

// Live tenders first, then by return date (undated last), then by lower-cased name.
int compareTenderPriority(const PreconstructionTenderSummary &a, const PreconstructionTenderSummary &b);

// The tender rows with `tender_margin` taken from the margin rows ("tender_id", "tender_margin") by
// id; a tender without a margin row gets none. A tender the margin rows answered for (even with a
// null margin) is marked "margin_visible": true; the mark is what lets a page send its margin back.
QJsonArray withTenderMargins(QJsonArray rows, const QJsonArray &marginRows);

// The summaries of tender rows, in priority order.
QList<PreconstructionTenderSummary> sortedTenderSummaries(const QJsonArray &rows);

} // namespace pellorin
