#pragma once

#include "features/preconstruction/domain/tender_planning_steps.h"
#include "features/preconstruction/domain/tender_record.h"
#include "model/preconstruction/domain/tender_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the dashboard of a submitted tender shows: its journal of submission events, the client
// position's date lines and the records kept from tendering, each opening what it was made with.
namespace pellorin::preconstruction {

// "Tender submitted", "Client follow-up", "Revision requested", "Secured outcome", "Outcome
// recorded", or "Tender update" for any other type.
QString journalEventLabel(const QString &eventType);

// The events the journal keeps (the five types it labels), in the order given.
QList<PreconstructionTenderEvent> journalEvents(const QList<PreconstructionTenderEvent> &events);

// Whether the journal loads again for `next` after `previous`: another tender, or a changed
// follow-up status or date.
bool journalNeedsReload(const TenderRecord &previous, const TenderRecord &next);

// A time as the dashboard shows it: local, "d MMM yyyy · HH:mm".
QString submittedTimeText(const QDateTime &value);

// "<label> · <d MMM yyyy · HH:mm, or Not set>[ · <suffix>]".
QString submittedDateLine(const QString &label, const std::optional<QDateTime> &date, const QString &suffix = {});

// The header's line: client, value, deadline and the submission timing.
QString submittedHeaderLine(const TenderRecord &tender);

// "Margin not recorded", or the margin to one decimal place and "% proposed margin".
QString submittedMarginText(const TenderRecord &tender);

// One of the records kept from tendering; `action` is what its row opens.
struct SubmittedRecordRow {
    QString key;
    QString title;
    QString subtitle;
    QString icon;
    PlanningStepAction action = PlanningStepAction::projectInformation;
    bool operator==(const SubmittedRecordRow &) const = default;
};
// The nine rows, each keyed by the workflow step it stands for.
QList<SubmittedRecordRow> submittedRecordRows(const TenderRecord &tender);

} // namespace pellorin::preconstruction
