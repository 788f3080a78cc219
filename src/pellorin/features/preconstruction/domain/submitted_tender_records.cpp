/*
 * Turns a submitted tender and its stored events into the texts and rows of its dashboard. The
 * functions only compute from what they are given and keep no state. Times pass through one
 * formatter and money through pipelineMoney, so the header, the date lines and the first record
 * row read alike. The journal's filter is built on its labels, which ties those two functions
 * together.
 */
#include "features/preconstruction/domain/submitted_tender_records.h"

#include "features/preconstruction/domain/pipeline_money.h"
#include "features/preconstruction/domain/tender_row_text.h"

namespace pellorin::preconstruction {

// Converts to local time before formatting, so a time held in UTC shows at the reader's own hour.
// An invalid time gives an empty text.
QString submittedTimeText(const QDateTime &value) {
    return value.toLocalTime().toString(QStringLiteral("d MMM yyyy · HH:mm"));
}

// Matches the stored type exactly. The result is more than display text, since journalEvents()
// decides by it which events to keep.
QString journalEventLabel(const QString &eventType) {
    if (eventType == QLatin1String("tender_submitted"))
        return QStringLiteral("Tender submitted");
    if (eventType == QLatin1String("submitted_tender_follow_up"))
        return QStringLiteral("Client follow-up");
    if (eventType == QLatin1String("tender_reopened_for_revision"))
        return QStringLiteral("Revision requested");
    if (eventType == QLatin1String("tender_won"))
        return QStringLiteral("Secured outcome");
    if (eventType == QLatin1String("tender_archived"))
        return QStringLiteral("Outcome recorded");
    // journalEvents() compares with this very text to drop unknown types, so the two literals must
    // change together, and no known type may be given this label.
    return QStringLiteral("Tender update");
}

// A new event type enters the journal as soon as journalEventLabel() gives it a label of its own;
// there is no second list of types to extend.
QList<PreconstructionTenderEvent> journalEvents(const QList<PreconstructionTenderEvent> &events) {
    QList<PreconstructionTenderEvent> kept;
    for (const PreconstructionTenderEvent &event : events) {
        if (journalEventLabel(event.eventType) != QLatin1String("Tender update"))
            kept << event;
    }
    return kept;
}

// Compares only the id and the three follow-up fields. A change of value, margin or status alone
// does not load the journal again.
bool journalNeedsReload(const TenderRecord &previous, const TenderRecord &next) {
    return previous.id != next.id || previous.followUpStatus != next.followUpStatus ||
           previous.lastFollowUpAt != next.lastFollowUpAt || previous.nextFollowUpAt != next.nextFollowUpAt;
}

// For the label "Next follow-up" and local midnight on 12 September 2026 this gives "Next
// follow-up · 12 Sep 2026 · 00:00". Without a date but with the suffix "Call client" it gives
// "Next follow-up · Not set · Call client".
QString submittedDateLine(const QString &label, const std::optional<QDateTime> &date, const QString &suffix) {
    QString line = label + QStringLiteral(" · ") + (date ? submittedTimeText(*date) : QStringLiteral("Not set"));
    if (!suffix.isEmpty())
        line += QStringLiteral(" · ") + suffix;
    return line;
}

QString submittedHeaderLine(const TenderRecord &tender) {
    return tender.client + QStringLiteral(" · ") + pipelineMoney(tender.tenderValue) + QStringLiteral(" · Deadline ") +
           submittedTimeText(tender.returnDate) + QStringLiteral(" · ") + submittedTimingLine(tender);
}

// Tests whether a margin is held, not its size: 0 gives "0.0% proposed margin", and 12.34 gives
// "12.3% proposed margin".
QString submittedMarginText(const TenderRecord &tender) {
    if (!tender.tenderMargin)
        return QStringLiteral("Margin not recorded");
    return QString::number(*tender.tenderMargin, 'f', 1) + QStringLiteral("% proposed margin");
}

// Returns the same rows in the same order for any tender. Missing work changes a row's subtitle
// but never removes the row, so its action stays within reach.
QList<SubmittedRecordRow> submittedRecordRows(const TenderRecord &tender) {
    using A = PlanningStepAction;
    // An address of spaces alone counts as missing and gets the prompt instead. A real one is
    // shown as held, untrimmed.
    const bool hasAddress = tender.siteAddress && !tender.siteAddress->trimmed().isEmpty();
    QString isv = QStringLiteral("Review mobile-captured site visit records");
    // A completed visit is tested first, so it still reads as captured when the module is also
    // marked as not required.
    if (tender.isvCompleted)
        isv = QStringLiteral("ISV captured and retained with this tender");
    else if (tender.moduleNotRequired(QStringLiteral("isv")))
        isv = QStringLiteral("Not required");
    // Each row is filled by position as key, title, subtitle, icon and action. The team row
    // depends on the allocated flag, not on the count, so a flagged tender with no members reads
    // "0 team members allocated".
    return {
        {QStringLiteral("tender_submitted"), QStringLiteral("Submitted tender information"),
         pipelineMoney(tender.tenderValue) + QStringLiteral(" · ") + submittedMarginText(tender) +
             QStringLiteral(" · Deadline ") + submittedTimeText(tender.returnDate) + QStringLiteral(" · ") +
             submittedTimingLine(tender),
         QStringLiteral("outbox"), A::tenderControls},
        {QStringLiteral("project_information"), QStringLiteral("Project & client information"),
         hasAddress ? *tender.siteAddress
                    : QStringLiteral("Review project address, client contacts and proposed dates"),
         QStringLiteral("apartment"), A::projectInformation},
        {QStringLiteral("tender_documents"), QStringLiteral("Tender documents & reports"),
         QStringLiteral("Open controlled documents, evidence and issued reports"), QStringLiteral("folder_copy"),
         A::tenderDocuments},
        {QStringLiteral("team"), QStringLiteral("Pre-construction team & mobile access"),
         tender.teamAllocated ? QString::number(tender.teamMemberCount) + QStringLiteral(" team members allocated")
                              : QStringLiteral("Review estimator, PM, QS and mobile access"),
         QStringLiteral("group_add"), A::team},
        {QStringLiteral("tender_procurement_schedule"), QStringLiteral("Tender Procurement Schedule"),
         QStringLiteral("Review subcontractor enquiries and quotations carried through from Tendering"),
         QStringLiteral("inventory_2"), A::procurement},
        {QStringLiteral("isv"), QStringLiteral("Initial Site Visit (ISV)"), isv, QStringLiteral("checklist"),
         A::initialSiteVisit},
        {QStringLiteral("programme"), QStringLiteral("Programme of Works"),
         tender.programmePrepared ? QStringLiteral("Review the submitted tender programme and branded output")
                                  : QStringLiteral("Programme not yet prepared"),
         QStringLiteral("timeline"), A::programme},
        {QStringLiteral("labour_model"), QStringLiteral("Operations Labour Model"),
         tender.labourModelPrepared ? QStringLiteral("Review the programme-linked labour model and branded output")
                                    : QStringLiteral("Labour model not yet prepared"),
         QStringLiteral("groups"), A::labourModel},
        {QStringLiteral("pre_construction_master_programme"), QStringLiteral("Pre-construction Master Programme"),
         QStringLiteral("Removed from the tender programme on submission"), QStringLiteral("calendar_month"),
         A::masterProgramme},
    };
}

} // namespace pellorin::preconstruction
