/*
 * Works out figures, labels, lists and defaults for the delay register from the arguments alone;
 * nothing is kept between calls except constant lookup lists. Statuses arrive as free text and are
 * treated in two ways: the colour lookup compares the exact wording, while the communication
 * status is first normalised to one of four texts. The potential event functions lean on the
 * early-warning helpers to decide which records belong and whether they were issued. A new draft
 * takes the current moment as an argument, so the same inputs give the same draft.
 */
#include "features/project_events/domain/delay_register_rules.h"

#include "core/theme/delay_palette.h"
#include "core/values/en_gb_format.h"
#include "features/project_events/domain/delay_signal_queue.h"
#include "features/project_events/domain/early_warning_notices.h"
#include "features/project_events/domain/potential_event_correspondence.h"

#include <algorithm>

namespace pellorin::project_events {

DelayTotals DelayTotals::fromSources(const QList<DelayEotEvent> &events,
                                     const QList<LinkedCommercialEotItem> &linkedItems) {
    DelayTotals totals;
    for (const DelayEotEvent &event : events) {
        totals.daysClaimed += event.daysClaimed;
        totals.daysAgreed += event.daysAgreed;
        totals.potentialCost += event.potentialCost;
    }
    for (const LinkedCommercialEotItem &item : linkedItems) {
        // The three tests are separate, not a chain, because days and cost follow different
        // conditions. An item that is neither pending, approved nor rejected adds its movement but
        // no days.
        if (item.isPending()) {
            totals.daysClaimed += item.requestedDays;
        }
        // An approved item enters the claim with what was agreed, not what was asked: 10 days
        // requested and 6 agreed add 6 to both figures.
        if (item.isApproved()) {
            totals.daysClaimed += item.agreedDays;
            totals.daysAgreed += item.agreedDays;
        }
        if (!item.isRejected()) {
            totals.potentialCost += item.movement;
        }
    }
    return totals;
}

// Case and spaces count, so "agreed" gets the colour for other statuses. Of the four communication
// statuses, only "Acknowledged" and "Closed" are listed here. No text stands in two lists, so the
// order of the tests does not matter.
QRgb delayStatusColour(const QString &status) {
    static const QStringList agreed{QStringLiteral("Agreed"), QStringLiteral("Closed"),
                                    QStringLiteral("Accepted / agreed")};
    static const QStringList refused{QStringLiteral("Rejected"), QStringLiteral("Withdrawn")};
    static const QStringList inReview{QStringLiteral("Client review"), QStringLiteral("EOT submitted"),
                                      QStringLiteral("Submitted"), QStringLiteral("Acknowledged"),
                                      QStringLiteral("Under review")};
    static const QStringList awaiting{QStringLiteral("Notice issued"), QStringLiteral("Further information requested"),
                                      QStringLiteral("Partially accepted")};
    if (agreed.contains(status)) {
        return delaypalette::statusAgreed;
    }
    if (refused.contains(status)) {
        return delaypalette::statusRefused;
    }
    if (inReview.contains(status)) {
        return delaypalette::statusInReview;
    }
    if (awaiting.contains(status)) {
        return delaypalette::statusAwaiting;
    }
    return delaypalette::statusOther;
}

// Each text offered here normalises to itself. One added without a matching branch in
// normalisePotentialEventCommunicationStatus would come back as "Logged only".
QStringList potentialEventCommunicationStatuses() {
    return {QStringLiteral("Logged only"), QStringLiteral("Sent to client"), QStringLiteral("Acknowledged"),
            QStringLiteral("Closed")};
}

QString normalisePotentialEventCommunicationStatus(const QString &status) {
    // The words below must be written in lower case to match this key. " Issued " becomes "issued"
    // and so "Sent to client"; a blank status falls through to the last return.
    const QString key = status.trimmed().toLower();
    if (key == u"sent to client" || key == u"sent outside pellorin" || key == u"issued" || key == u"notice issued") {
        return QStringLiteral("Sent to client");
    }
    if (key == u"acknowledged") {
        return QStringLiteral("Acknowledged");
    }
    if (key == u"closed" || key == u"complete" || key == u"completed") {
        return QStringLiteral("Closed");
    }
    return QStringLiteral("Logged only");
}

std::optional<QString> replaceCommunicationStatus(const std::optional<QString> &details, const QString &status) {
    if (!details || details->trimmed().isEmpty()) {
        return details;
    }
    static const QString marker = QStringLiteral("Communication status:");
    // The marker is found anywhere in a line, and text before it on that line is kept.
    const qsizetype start = details->indexOf(marker, 0, Qt::CaseInsensitive);
    if (start < 0) {
        return details;
    }
    qsizetype end = start;
    // Stops before the line break, so the break itself survives, whether LF or CRLF. "Site
    // A\r\ncommunication status: issued\r\nEnd" with "Closed" becomes "Site A\r\nCommunication
    // status: Closed\r\nEnd". On a last line without a break the end of the text stops the loop.
    while (end < details->size() && details->at(end) != u'\n' && details->at(end) != u'\r') {
        ++end;
    }
    QString rewritten = *details;
    rewritten.replace(start, end - start, QStringLiteral("Communication status: ") + status);
    return rewritten;
}

std::optional<QDate> handoverAfter(const std::optional<QDate> &baseline, qint64 days) {
    if (!baseline || !baseline->isValid()) {
        return std::nullopt;
    }
    // Weekends count like other days: a Friday moved by 3 lands on the Monday.
    return baseline->addDays(days);
}

PotentialEventLists potentialEventLists(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> candidates;
    for (const ProjectActionItem &record : records) {
        if (isEarlyWarningCandidateActionItem(record)) {
            candidates << record;
        }
    }
    // Records raised at the same moment keep the order they came in.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.raisedAt > b.raisedAt; });
    PotentialEventLists lists;
    // The split comes after the sort and appends in order, so one sort leaves both lists newest
    // first.
    for (const ProjectActionItem &record : candidates) {
        if (isIssuedEarlyWarningNotice(record)) {
            lists.logged << record;
        } else {
            lists.pending << record;
        }
    }
    return lists;
}

QString potentialEventRecordLine(const ProjectActionItem &record) {
    QStringList parts{record.displayReference(), normalisePotentialEventCommunicationStatus(record.status),
                      formatDatePattern(record.raisedAt.calendarDate(), u"dd MMM yyyy")};
    // A blank recipient leaves the part out, so the line ends with the date and not with a bare
    // "To ".
    const QString recipient = earlyWarningRecipient(record).trimmed();
    if (!recipient.isEmpty()) {
        parts << QStringLiteral("To ") + recipient;
    }
    return parts.join(QStringLiteral(" | "));
}

qsizetype potentialEventAttachmentCount(const ProjectActionItem &record) {
    return potentialEventAttachments(record).size();
}

DelayEotEvent newDelayEventDraft(qsizetype eventCount, const Instant &now, const QTimeZone &zone) {
    // The day depends on the zone: 23:30 UTC is already the next day in a zone one hour ahead.
    const QDate today = now.toUtc().toTimeZone(zone).date();
    DelayEotEvent event;
    // The id is the moment in microseconds, so two drafts made with the same `now` share an id.
    // The reference comes from the count: 4 events give "PE-005".
    event.id = QStringLiteral("delay-") + QString::number(now.utcMicroseconds());
    event.reference = delayReferenceFromSignal(eventCount + 1);
    event.title = QString();
    event.affectedActivity = QString();
    event.responsibleParty = QStringLiteral("Client");
    event.riskAllocation = QStringLiteral("TBC / under review");
    event.status = QStringLiteral("Draft");
    event.eotStatus = QStringLiteral("Potential");
    event.contractType = QStringLiteral("Not set");
    event.submissionType = QStringLiteral("Extension of time application");
    event.timeUnit = QStringLiteral("Working days");
    event.eventDate = today;
    event.noticeDate = today;
    event.responseDueDate = today.addDays(7);
    event.nextReviewDate = today.addDays(7);
    return event;
}

int responsiveFieldColumns(int availableWidth, int minimumFieldWidth, int fieldCount) {
    // A minimum of zero or less would make the division meaningless, so all fields then count as
    // fitting.
    const int fitting = minimumFieldWidth > 0 ? availableWidth / minimumFieldWidth : fieldCount;
    // The inner max keeps the upper bound from falling below 1, which std::clamp requires, when
    // there are no fields. With a minimum of 220, a width of 700 fits 3 columns, cut to 2 for two
    // fields, and a width of 100 still gives 1.
    return std::clamp(fitting, 1, std::max(1, fieldCount));
}

int responsiveFieldWidth(int availableWidth, int columns, int gap) {
    const int n = std::max(1, columns);
    // Division rounds down so the row never overruns: 700 across 3 columns with gaps of 12 gives
    // 676 / 3 = 225, leaving one unit unused.
    return std::max(0, (availableWidth - (n - 1) * gap) / n);
}

QDate delayDateFieldFirstDay(const QDate &today) { return QDate(today.year() - 8, 1, 1); }

QDate delayDateFieldLastDay(const QDate &today) { return QDate(today.year() + 8, 1, 1); }

} // namespace pellorin::project_events
