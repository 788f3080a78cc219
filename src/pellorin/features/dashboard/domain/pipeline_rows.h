#pragma once

#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/tender_records.h"
#include "core/theme/dashboard_palette.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// The texts of the dashboard's tender and lead rows and of their follow-up dialogs. Day counts are
// differences of local calendar dates; "today" is handed in.
namespace pellorin::dashboard {

struct TimingText {
    QString text;
    DashboardAccent accent = DashboardAccent::notYetDue;
};

// How early or late a submitted (or won) tender went in; how long a tender being priced has left.
TimingText submissionTiming(const PreconstructionTenderSummary &tender, const QDate &today);
// "approved_to_contact" gives "Approved To Contact".
QString tenderStageLabel(const QString &status);
// Submitted for "submitted", tendering for every other status.
DashboardAccent stagePillAccent(const QString &status);
// Submitted for a submitted or won tender, tendering otherwise.
DashboardAccent tenderAccent(const PreconstructionTenderSummary &tender);
// "Tender resubmission", "Tender deadline" or "Tender return".
QString returnStackLabel(const PreconstructionTenderSummary &tender);
// The local return moment as "d MMM yyyy · HH:mm", or "Not set".
QString returnDateText(const std::optional<QDateTime> &returnDate);
// The readiness limited to 0..1, and as a whole percentage ("100%").
double readinessFraction(double readiness);
QString readinessText(double readiness);
// The likelihood limited to 0..100; none when not set.
std::optional<int> likelihoodPercent(const std::optional<int> &likelihood);
QString likelihoodText(const std::optional<int> &likelihood);
// "Proposed margin · 12.3%", or "Proposed margin · Not set".
QString proposedMarginText(const std::optional<double> &margin);
// The follow-up block of a submitted tender row.
QString followUpStatusText(const PreconstructionTenderSummary &tender);
QString nextFollowUpText(const std::optional<QDateTime> &next, const QString &none);
// "3 tenders | GBP 1,000.00" ("Not set" when the values sum to zero).
QString tenderGroupLine(const QList<PreconstructionTenderSummary> &tenders);
// "1 actionable opportunity | ..."
QString leadGroupLine(const QList<PotentialLeadSummary> &leads);
// Where a row leads; the id is percent-encoded.
QString tenderRoute(const QString &tenderId);
QString leadRoute(const QString &leadId);

// Lead rows.
QString expectedTenderText(const PotentialLeadSummary &lead); // "Expected 5 Mar 2026" / "Tender date not known"
QString leadValueText(const PotentialLeadSummary &lead);      // "Value to confirm" at zero or less
QString leadOwnerText(const PotentialLeadSummary &lead);      // "Unassigned"
QString latestFollowUpSummary(const PotentialLeadSummary &lead);
// "Contact · Jo" when the trimmed name has text, else empty.
QString contactLine(const std::optional<QString> &contactName);

} // namespace pellorin::dashboard
