#pragma once

#include "core/values/instant.h"
#include "features/project_events/domain/delay_eot_state.h"
#include "features/project_events/domain/linked_commercial_eot_items.h"
#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace pellorin::project_events {

// The register's pure rules: its position figures, status colours, the communication status of a
// potential event, the potential events tab's lists, a new submission's draft and the columns of a
// form. The page and its workspace draw what these answer.

// Days and money across the submissions and the linked commercial items. A submission counts
// whatever its status (a rejected one still adds its days and cost); a linked item adds days when
// pending (its requested days to the claim) or approved (its agreed days to both), and its movement
// to the cost unless it is rejected.
struct DelayTotals {
    qint64 daysClaimed = 0;
    qint64 daysAgreed = 0;
    double potentialCost = 0; // pounds

    static DelayTotals fromSources(const QList<DelayEotEvent> &events,
                                   const QList<LinkedCommercialEotItem> &linkedItems);
    bool operator==(const DelayTotals &) const = default;
};

// The colour of a submission or notice status, by its exact text: agreed and closed green, rejected
// and withdrawn red, submitted and in review blue, waiting on information amber, anything else violet.
QRgb delayStatusColour(const QString &status);

// The communication statuses a potential event is offered, in their order.
QStringList potentialEventCommunicationStatuses();
// Trimmed and lower-cased: the sent, acknowledged and closed words to their status; anything else
// "Logged only".
QString normalisePotentialEventCommunicationStatus(const QString &status);
// The details with their first "Communication status:" (any letter case) and the rest of its line
// replaced by the status line; details without such a line, or blank ones, stay as they are.
std::optional<QString> replaceCommunicationStatus(const std::optional<QString> &details, const QString &status);

// The baseline moved by whole calendar days (negative moves it earlier); none without a baseline.
std::optional<QDate> handoverAfter(const std::optional<QDate> &baseline, qint64 days);

// The potential events of the tab: early-warning candidates newest raised first, split into those
// still to be issued (pending) and those issued (logged).
struct PotentialEventLists {
    QList<ProjectActionItem> pending;
    QList<ProjectActionItem> logged;
};
PotentialEventLists potentialEventLists(const QList<ProjectActionItem> &records);
// Reference, communication status, raised day ("dd MMM yyyy") and "To " the recipient when there is
// one, joined with " | ".
QString potentialEventRecordLine(const ProjectActionItem &record);
// How many uploaded PDFs the record's journal holds (entries without a path left out).
qsizetype potentialEventAttachmentCount(const ProjectActionItem &record);

// The submission a new application starts from when the document holds `eventCount` events: the
// next "PE-" reference (so a reference freed by a deletion comes round again), today's day in
// `zone` for the event and notice, and seven calendar days on for the response and the next
// review, whatever the clocks do in between.
DelayEotEvent newDelayEventDraft(qsizetype eventCount, const Instant &now,
                                 const QTimeZone &zone = QTimeZone::systemTimeZone());

// Columns of a form row: as many minimum widths as fit, at least one, never more than the fields.
int responsiveFieldColumns(int availableWidth, int minimumFieldWidth, int fieldCount);
// The width of each of `columns` fields sharing `availableWidth` with `gap` between them.
int responsiveFieldWidth(int availableWidth, int columns, int gap);

// The first and last day the date fields offer: 1 January eight years before and after `today`'s year.
QDate delayDateFieldFirstDay(const QDate &today);
QDate delayDateFieldLastDay(const QDate &today);

} // namespace pellorin::project_events
