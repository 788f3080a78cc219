#include "features/dashboard/domain/pipeline_rows.h"

#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"
#include "core/values/money_forms.h"
#include "features/dashboard/domain/dashboard_page_rules.h"
#include "features/dashboard/domain/project_portfolio.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace pellorin::dashboardpipeline {

namespace {

QString dayText(const QDateTime &moment) { return formatDateMedium(dashboardpage::localDay(moment)); }

QString daysText(qint64 days) {
    return QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

QString groupMoney(double amount) { return amount == 0 ? QStringLiteral("Not set") : formatMoneyGbp(amount); }

QString isoUtc(const QDateTime &moment) { return moment.toUTC().toString(Qt::ISODateWithMs); }

} // namespace

TimingText submissionTiming(const PreconstructionTenderSummary &tender, const QDate &today) {
    if (dashboardportfolio::isSubmittedOrWon(tender)) {
        if (!tender.submittedAt || !tender.returnDate) {
            return {QStringLiteral("Actual submission date not recorded"), DashboardAccent::onTime};
        }
        const QDate submitted = dashboardpage::localDay(*tender.submittedAt);
        const qint64 d = submitted.daysTo(dashboardpage::localDay(*tender.returnDate));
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
    const qint64 d = dashboardpage::returnDayOffset(*tender.returnDate, today);
    if (d < 0) {
        return {daysText(-d) + QStringLiteral(" overdue"), DashboardAccent::overdue};
    }
    if (d > 0) {
        return {QStringLiteral("Due in ") + daysText(d),
                d <= 7 ? DashboardAccent::dueSoon : DashboardAccent::notYetDue};
    }
    return {QStringLiteral("Due today"), DashboardAccent::dueSoon};
}

QString tenderStageLabel(const QString &status) {
    QStringList parts = status.split(QLatin1Char('_'));
    for (QString &part : parts) {
        if (!part.isEmpty()) {
            part[0] = part[0].toUpper();
        }
    }
    return parts.join(QLatin1Char(' '));
}

DashboardAccent stagePillAccent(const QString &status) {
    return status == QLatin1String("submitted") ? DashboardAccent::tenderSubmitted : DashboardAccent::tendering;
}

DashboardAccent tenderAccent(const PreconstructionTenderSummary &tender) {
    return dashboardportfolio::isSubmittedOrWon(tender) ? DashboardAccent::tenderSubmitted : DashboardAccent::tendering;
}

QString returnStackLabel(const PreconstructionTenderSummary &tender) {
    if (tender.isRevisionCycle()) {
        return QStringLiteral("Tender resubmission");
    }
    return dashboardportfolio::isSubmittedOrWon(tender) ? QStringLiteral("Tender deadline")
                                                        : QStringLiteral("Tender return");
}

QString returnDateText(const std::optional<QDateTime> &returnDate) {
    if (!returnDate || !returnDate->isValid()) {
        return QStringLiteral("Not set");
    }
    return formatDateTimePattern(returnDate->toLocalTime(), u"d MMM yyyy · HH:mm");
}

double readinessFraction(double readiness) { return std::isfinite(readiness) ? std::clamp(readiness, 0.0, 1.0) : 0.0; }

QString readinessText(double readiness) {
    return QString::number(qint64(std::round(readinessFraction(readiness) * 100))) + QLatin1Char('%');
}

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

QString marginText(const std::optional<double> &margin) {
    return QStringLiteral("Proposed margin · ") +
           (margin ? formatDecimal(*margin, 1, false) + QLatin1Char('%') : QStringLiteral("Not set"));
}

QString followUpStatusText(const PreconstructionTenderSummary &tender) {
    const QString status = tender.followUpStatus.value_or(QString()).trimmed();
    return status.isEmpty() ? QStringLiteral("Status update required") : status;
}

QString nextFollowUpText(const std::optional<QDateTime> &next, const QString &none) {
    return QStringLiteral("Next follow-up · ") + (next && next->isValid() ? dayText(*next) : none);
}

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
    const qsizetype count = leads.size();
    return QString::number(count) + QStringLiteral(" actionable opportunit") +
           (count == 1 ? QStringLiteral("y") : QStringLiteral("ies")) + QStringLiteral(" | ") + groupMoney(total);
}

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

QString contactLine(const std::optional<QString> &contactName) {
    const QString name = contactName.value_or(QString()).trimmed();
    return name.isEmpty() ? QString() : QStringLiteral("Contact · ") + name;
}

QString journalLineDetail(const LeadActionJournalEntry &entry) {
    QString text = formatDateTimePattern(entry.recordedAt.toLocalTime(), u"d MMM yyyy · HH:mm");
    const QString contact = entry.contactName.value_or(QString()).trimmed();
    if (!contact.isEmpty()) {
        text += QStringLiteral(" · Contact ") + contact;
    }
    if (entry.nextFollowUpAt && entry.nextFollowUpAt->isValid()) {
        text += QStringLiteral(" · Follow up ") + dayText(*entry.nextFollowUpAt);
    }
    return text;
}

std::optional<QTime> parseReturnTime(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    if (hour > 23 || minute > 59) {
        return std::nullopt;
    }
    return QTime(hour, minute);
}

std::optional<int> parseLikelihood(const QString &text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool likelihoodInRange(int likelihood) { return likelihood >= 0 && likelihood <= 100; }

QJsonObject followUpFields(const QString &status, const QDateTime &returnMoment, const QDateTime &contacted,
                           const std::optional<QDateTime> &nextFollowUp, const std::optional<int> &likelihood) {
    QJsonObject fields;
    fields.insert(QStringLiteral("follow_up_status"), status.trimmed());
    fields.insert(QStringLiteral("tender_return_at"), isoUtc(returnMoment));
    fields.insert(QStringLiteral("last_follow_up_at"), isoUtc(contacted));
    fields.insert(QStringLiteral("next_follow_up_at"), nextFollowUp ? QJsonValue(isoUtc(*nextFollowUp)) : QJsonValue());
    fields.insert(QStringLiteral("master_programme_probability"),
                  likelihood ? QJsonValue(*likelihood) : QJsonValue(QJsonValue::Null));
    return fields;
}

QString journalEventLabel(const QString &eventType) {
    if (eventType == QLatin1String("tender_submitted")) {
        return QStringLiteral("Tender submitted");
    }
    if (eventType == QLatin1String("submitted_tender_follow_up")) {
        return QStringLiteral("Client follow-up");
    }
    if (eventType == QLatin1String("tender_reopened_for_revision")) {
        return QStringLiteral("Revision requested");
    }
    if (eventType == QLatin1String("tender_won")) {
        return QStringLiteral("Secured outcome");
    }
    if (eventType == QLatin1String("tender_archived")) {
        return QStringLiteral("Outcome recorded");
    }
    return {};
}

QList<PreconstructionTenderEvent> journalEvents(QList<PreconstructionTenderEvent> events) {
    events.removeIf(
        [](const PreconstructionTenderEvent &event) { return journalEventLabel(event.eventType).isEmpty(); });
    std::stable_sort(events.begin(), events.end(),
                     [](const PreconstructionTenderEvent &a, const PreconstructionTenderEvent &b) {
                         return a.recordedAt > b.recordedAt;
                     });
    return events;
}

std::optional<LeadActionUpdate> leadActionUpdate(const QString &action, const std::optional<QDate> &nextFollowUp,
                                                 bool contacted, const QString &contactName) {
    const QString summary = action.trimmed();
    if (summary.isEmpty()) {
        return std::nullopt;
    }
    LeadActionUpdate update;
    update.summary = summary;
    update.nextFollowUp = nextFollowUp;
    update.contacted = contacted;
    const QString name = contactName.trimmed();
    if (contacted && !name.isEmpty()) {
        update.contactName = name;
    }
    return update;
}

} // namespace pellorin::dashboardpipeline
