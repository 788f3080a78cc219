/*
 * Turns tender and lead summaries into the short texts, accents and routes of the pipeline rows.
 * The functions keep no state and do not depend on an order of calls; missing or blank values
 * mostly become a fixed wording, so a row has something to show. Dates are compared and shown as
 * local calendar days, and money in the group lines goes through one shared helper.
 */
#include "features/dashboard/domain/pipeline_rows.h"

#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"
#include "core/values/money_forms.h"
#include "features/dashboard/domain/dashboard_page_rules.h"
#include "features/dashboard/domain/project_portfolio.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace pellorin::dashboard {

namespace {

// Uses the same `localDay` as the day counts in `submissionTiming`, so the date shown and the
// number of days beside it agree.
QString dayText(const QDateTime &moment) { return formatDateMedium(localDay(moment)); }

// Expects a count without sign: callers negate late or overdue days first, as the words after it
// carry the direction.
QString daysText(qint64 days) {
    return QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

// Only an exact zero reads "Not set"; a negative amount is still written as money.
QString groupMoney(double amount) { return amount == 0 ? QStringLiteral("Not set") : formatMoneyGbp(amount); }

} // namespace

// A tender that is submitted or won is judged by its submission day against the return date, any
// other by today against the return date.
TimingText submissionTiming(const PreconstructionTenderSummary &tender, const QDate &today) {
    if (isSubmittedOrWon(tender)) {
        if (!tender.submittedAt || !tender.returnDate) {
            return {QStringLiteral("Actual submission date not recorded"), DashboardAccent::onTime};
        }
        const QDate submitted = localDay(*tender.submittedAt);
        // Positive when submitted before the return day: submitted on 3 March for 5 March gives 2,
        // "2 days early". Hours do not count, so any time on the return day itself is "on time".
        const qint64 d = submitted.daysTo(localDay(*tender.returnDate));
        const QString lead = QStringLiteral("Submitted ") + dayText(*tender.submittedAt) + QStringLiteral(" · ");
        if (d > 0) {
            return {lead + daysText(d) + QStringLiteral(" early"), DashboardAccent::onTime};
        }
        if (d < 0) {
            return {lead + daysText(-d) + QStringLiteral(" late"), DashboardAccent::overdue};
        }
        return {lead + QStringLiteral("on time"), DashboardAccent::onTime};
    }
    if (!tender.returnDate) {
        return {QStringLiteral("Return date needed"), DashboardAccent::notYetDue};
    }
    // Negative once the return day has passed: -3 reads "3 days overdue".
    const qint64 d = returnDayOffset(*tender.returnDate, today);
    if (d < 0) {
        return {daysText(-d) + QStringLiteral(" overdue"), DashboardAccent::overdue};
    }
    if (d > 0) {
        // Day 7 is still `dueSoon`; day 8 is the first `notYetDue`.
        return {QStringLiteral("Due in ") + daysText(d),
                d <= 7 ? DashboardAccent::dueSoon : DashboardAccent::notYetDue};
    }
    return {QStringLiteral("Due today"), DashboardAccent::dueSoon};
}

// "under_review" becomes "Under Review". Only first letters change, and the empty part between two
// underscores is kept, which the test below guards against indexing.
QString tenderStageLabel(const QString &status) {
    QStringList parts = status.split(QLatin1Char('_'));
    for (QString &part : parts) {
        if (!part.isEmpty()) {
            part[0] = part[0].toUpper();
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Tests the status text alone, exactly as written, whereas `tenderAccent` also covers won tenders
// through `isSubmittedOrWon`.
DashboardAccent stagePillAccent(const QString &status) {
    return status == QLatin1String("submitted") ? DashboardAccent::tenderSubmitted : DashboardAccent::tendering;
}

DashboardAccent tenderAccent(const PreconstructionTenderSummary &tender) {
    return isSubmittedOrWon(tender) ? DashboardAccent::tenderSubmitted : DashboardAccent::tendering;
}

QString returnStackLabel(const PreconstructionTenderSummary &tender) {
    // Tested first, so a tender in a revision cycle reads as a resubmission even when it is
    // submitted or won.
    if (tender.isRevisionCycle()) {
        return QStringLiteral("Tender resubmission");
    }
    return isSubmittedOrWon(tender) ? QStringLiteral("Tender deadline") : QStringLiteral("Tender return");
}

QString returnDateText(const std::optional<QDateTime> &returnDate) {
    if (!returnDate || !returnDate->isValid()) {
        return QStringLiteral("Not set");
    }
    return formatDateTimePattern(returnDate->toLocalTime(), u"d MMM yyyy · HH:mm");
}

// The finite test must come first: clamping leaves a NaN as it is, and `readinessText` would then
// convert it to an integer, which is undefined. Infinity also gives 0, not 1.
double readinessFraction(double readiness) { return std::isfinite(readiness) ? std::clamp(readiness, 0.0, 1.0) : 0.0; }

// Rounds to the nearest whole percent: 0.426 reads "43%", and 1.2 is clamped to "100%".
QString readinessText(double readiness) {
    return QString::number(qint64(std::round(readinessFraction(readiness) * 100))) + QLatin1Char('%');
}

// None stays apart from 0, so `likelihoodText` can write "0%" for a stated zero and "Not set" for
// a missing value. 130 becomes 100.
std::optional<int> likelihoodPercent(const std::optional<int> &likelihood) {
    if (!likelihood) {
        return std::nullopt;
    }
    return std::clamp(*likelihood, 0, 100);
}

QString likelihoodText(const std::optional<int> &likelihood) {
    const std::optional<int> percent = likelihoodPercent(likelihood);
    return percent ? QString::number(*percent) + QLatin1Char('%') : QStringLiteral("Not set");
}

// The margin is already a percentage and is not multiplied here, unlike the readiness, which is a
// fraction.
QString proposedMarginText(const std::optional<double> &margin) {
    return QStringLiteral("Proposed margin · ") +
           (margin ? formatDecimal(*margin, 1, false) + QLatin1Char('%') : QStringLiteral("Not set"));
}

QString followUpStatusText(const PreconstructionTenderSummary &tender) {
    const QString status = tender.followUpStatus.value_or(QString()).trimmed();
    return status.isEmpty() ? QStringLiteral("Status update required") : status;
}

// `none` is the caller's wording for a date that is missing or invalid.
QString nextFollowUpText(const std::optional<QDateTime> &next, const QString &none) {
    return QStringLiteral("Next follow-up · ") + (next && next->isValid() ? dayText(*next) : none);
}

// Tenders without a value add 0, so a group in which no tender has one ends in "Not set" instead
// of a zero amount.
QString tenderGroupLine(const QList<PreconstructionTenderSummary> &tenders) {
    double total = 0;
    for (const PreconstructionTenderSummary &tender : tenders) {
        total += tender.value;
    }
    const qsizetype count = tenders.size();
    return QString::number(count) + (count == 1 ? QStringLiteral(" tender") : QStringLiteral(" tenders")) +
           QStringLiteral(" | ") + groupMoney(total);
}

QString leadGroupLine(const QList<PotentialLeadSummary> &leads) {
    double total = 0;
    for (const PotentialLeadSummary &lead : leads) {
        total += lead.value;
    }
    // One lead reads "1 actionable opportunity"; any other count, zero included, takes "ies".
    const qsizetype count = leads.size();
    return QString::number(count) + QStringLiteral(" actionable opportunit") +
           (count == 1 ? QStringLiteral("y") : QStringLiteral("ies")) + QStringLiteral(" | ") + groupMoney(total);
}

// The id is percent-encoded so that characters such as "&" or "#" cannot end the query value
// early. The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
QString tenderRoute(const QString &tenderId) {
    return QStringLiteral("/pre-construction?tender=") + QString::fromLatin1(QUrl::toPercentEncoding(tenderId));
}

QString leadRoute(const QString &leadId) {
    return QStringLiteral("/pre-construction?section=leads&lead=") +
           QString::fromLatin1(QUrl::toPercentEncoding(leadId));
}

QString expectedTenderText(const PotentialLeadSummary &lead) {
    if (!lead.expectedTenderDate || !lead.expectedTenderDate->isValid()) {
        return QStringLiteral("Tender date not known");
    }
    return QStringLiteral("Expected ") + dayText(*lead.expectedTenderDate);
}

// Zero and negative values are caught here, so the "Not set" of `groupMoney` never appears for a
// single lead.
QString leadValueText(const PotentialLeadSummary &lead) {
    return lead.value <= 0 ? QStringLiteral("Value to confirm") : groupMoney(lead.value);
}

QString leadOwnerText(const PotentialLeadSummary &lead) {
    const QString owner = lead.ownerName.value_or(QString()).trimmed();
    return owner.isEmpty() ? QStringLiteral("Unassigned") : owner;
}

QString latestFollowUpSummary(const PotentialLeadSummary &lead) {
    return lead.latestActionSummary ? *lead.latestActionSummary
                                    : QStringLiteral("Not contacted · qualification required");
}

// Gives an empty text, not a placeholder, when the name is missing or blank.
QString contactLine(const std::optional<QString> &contactName) {
    const QString name = contactName.value_or(QString()).trimmed();
    return name.isEmpty() ? QString() : QStringLiteral("Contact · ") + name;
}

} // namespace pellorin::dashboard
