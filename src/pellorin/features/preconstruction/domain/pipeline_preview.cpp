/*
 * Builds the fixed demonstration leads and tenders from literals held in the code. One table of
 * lead rows feeds both the opportunity list and the register state, so the two agree on ids, start
 * dates and notes, and a changed row changes both. The tenders do not use that table; a local
 * helper fills the fields they share, and the submitted one gets its follow-up details afterwards.
 * Nothing here reads the clock or storage, so repeated calls give equal records.
 */
#include "features/preconstruction/domain/pipeline_preview.h"

namespace pellorin::preconstruction {

namespace {

// A row is filled by position, in the order of these fields. Several neighbours share the type
// const char *, so two swapped texts still compile and simply show up in the wrong place. The
// pointers refer to string literals, so a row owns no text.
struct PreviewLead {
    const char *id;
    const char *name;
    const char *client;
    const char *region;
    const char *projectType;
    double value;
    const char *sector;
    // Used in three places: the opportunity's summary, the last field of its metadata and its
    // status text in the register state.
    const char *note;
    // Read by previewLeadState() only, as are the contact, phone, email and owner below;
    // expectedStart goes into both results.
    QDate expectedTender;
    QDate expectedStart;
    const char *contact;
    const char *phone;
    const char *email;
    const char *owner;
};

// One shared moment, local midnight, for the leads' last verification and their status times. It
// is built during static initialisation, so the two lead builders must not be called from another
// file's static initialiser, which may run earlier.
const QDateTime previewVerified(QDate(2026, 9, 5), QTime(0, 0));

// Each demonstration lead carries the id of the sample dossier of its kind of work (offices, a
// retail fit out, a hotel).
const QList<PreviewLead> &previewLeadRows() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and both builders walk the same rows in the same order.
    static const QList<PreviewLead> rows{
        {"preview-leeds-office", "Broad Street offices refurbishment", "Isis College Estates", "Oxford",
         "Refurbishment", 1'250'000, "Commercial", "Tender enquiry expected next week", QDate(2026, 9, 19),
         QDate(2027, 1, 18), "Helen Marsh", "01865 000111", "helen.marsh@example.test", "Tom Avery"},
        {"preview-liverpool-rollout", "King Street store fit out", "Northern Arcade Retail", "Manchester", "Fit Out",
         780'000, "Retail", "Design information under review", QDate(2026, 10, 2), QDate(2027, 2, 8), "Raj Patel",
         "0161 000222", "raj.patel@example.test", "Nina Brooks"},
        {"preview-manchester-hotel", "Dockside hotel refurbishment", "Mersey Quay Hotels", "Liverpool", "Refurbishment",
         2'100'000, "Hospitality", "Client meeting arranged", QDate(2026, 10, 14), QDate(2027, 3, 1), "Claire Dunn",
         "0151 000333", "claire.dunn@example.test", "Tom Avery"},
    };
    return rows;
}

} // namespace

// Gives one opportunity per table row, in table order. Stage, reasons, cautions, fit and source
// are the same for all rows; the rest comes from the row.
QList<IntelligenceOpportunity> previewLeads() {
    QList<IntelligenceOpportunity> leads;
    for (const auto &row : previewLeadRows()) {
        IntelligenceOpportunity lead;
        lead.id = QString::fromUtf8(row.id);
        lead.canonicalName = QString::fromUtf8(row.name);
        lead.sector = QString::fromUtf8(row.sector);
        lead.projectType = QString::fromUtf8(row.projectType);
        lead.region = QString::fromUtf8(row.region);
        // The row has no street address, so the region stands in for it.
        lead.address = lead.region;
        lead.estimatedValue = row.value;
        lead.stage = OpportunityStage::pursuing;
        lead.expectedStart = QDateTime(row.expectedStart, QTime(0, 0));
        lead.summary = QString::fromUtf8(row.note);
        lead.selectionReasons = {QStringLiteral("Known client opportunity")};
        lead.cautions = {QStringLiteral("Formal tender information awaited")};
        // Filled by position; the six parts add up to 89.
        lead.fitBreakdown = FitBreakdown{20, 18, 18, 15, 10, 8};
        // The client reaches the opportunity only as this single relationship signal; its name as
        // plain text is in the metadata of previewLeadState().
        lead.relationshipSignals = {RelationshipSignal{QString::fromUtf8(row.client)}};
        lead.sourceLabel = QStringLiteral("Manually entered demonstration lead");
        lead.lastVerifiedAt = previewVerified;
        leads << lead;
    }
    return leads;
}

// Fills four maps that share one key, the row id, which is also the id previewLeads() gives the
// opportunity. Changing how the id is made in one builder alone would leave leads without their
// metadata, owner and status.
LeadRegisterState previewLeadState() {
    LeadRegisterState state;
    for (const auto &row : previewLeadRows()) {
        const QString id = QString::fromUtf8(row.id);
        // Filled by position: client, contact, phone, email, tender date, start date, note. Both
        // dates become local midnight.
        state.metadata.insert(id, LeadMetadata{QString::fromUtf8(row.client), QString::fromUtf8(row.contact),
                                               QString::fromUtf8(row.phone), QString::fromUtf8(row.email),
                                               QDateTime(row.expectedTender, QTime(0, 0)),
                                               QDateTime(row.expectedStart, QTime(0, 0)), QString::fromUtf8(row.note)});
        state.owners.insert(id, QString::fromUtf8(row.owner));
        state.status.insert(id, QString::fromUtf8(row.note));
        state.statusAt.insert(id, previewVerified);
    }
    return state;
}

QList<TenderRecord> previewTenders() {
    // Takes the fields the three tenders have in common and leaves the others at the record's
    // defaults.
    const auto tender = [](const char *id, const char *leadId, const char *name, const char *client,
                           const char *contact, const char *phone, const char *email, double value, QDate returnDay,
                           TenderWorkStatus status, BidGateDecision bid, double progress, const char *site,
                           QDate start) {
        TenderRecord t;
        t.id = QString::fromUtf8(id);
        t.opportunityId = QString::fromUtf8(leadId);
        t.name = QString::fromUtf8(name);
        t.client = QString::fromUtf8(client);
        t.clientContactName = QString::fromUtf8(contact);
        t.clientPhone = QString::fromUtf8(phone);
        t.clientEmail = QString::fromUtf8(email);
        t.tenderValue = value;
        // The return falls at noon local time on its day, while the start below is at midnight, so
        // 9 October 2026 becomes 9 October 12:00.
        t.returnDate = QDateTime(returnDay, QTime(12, 0));
        t.status = status;
        t.bidDecision = bid;
        t.progress = progress;
        t.siteAddress = QString::fromUtf8(site);
        t.proposedStartDate = QDateTime(start, QTime(0, 0));
        return t;
    };
    // Built ahead of the list because it needs a handover date and follow-up fields that the
    // helper does not take.
    TenderRecord submitted =
        tender("tender-preview-liverpool", "preview-tender-liverpool", "Bold Street store refits", "Demo Retail Group",
               "Morgan Demo", "0151 000444", "morgan.demo@example.test", 1'450'000, QDate(2026, 10, 21),
               TenderWorkStatus::submitted, BidGateDecision::bid, 0.84, "Liverpool city centre", QDate(2027, 2, 8));
    submitted.proposedHandoverDate = QDateTime(QDate(2027, 4, 2), QTime(0, 0));
    submitted.followUpStatus = QStringLiteral("Client reviewing submitted tender");
    // Kept in step with the submission time below: submitted at 09:30, followed up at 10:15 the
    // same day, with the next follow-up a week later.
    submitted.lastFollowUpAt = QDateTime(QDate(2026, 9, 5), QTime(10, 15));
    submitted.nextFollowUpAt = QDateTime(QDate(2026, 9, 12), QTime(0, 0));
    submitted.submittedAt = QDateTime(QDate(2026, 9, 5), QTime(9, 30));
    return {
        tender("tender-preview-leeds", "preview-tender-leeds", "Park Row office refurbishment",
               "Mock Office Investments", "Casey Mock", "0113 000555", "casey.mock@example.test", 1'800'000,
               QDate(2026, 10, 9), TenderWorkStatus::estimating, BidGateDecision::bid, 0.62, "Leeds city centre",
               QDate(2027, 1, 25)),
        submitted,
        tender("tender-preview-manchester", "preview-tender-manchester", "Piccadilly hotel conversion",
               "Sample Hotel Developments", "Alex Sample", "0161 000666", "alex.sample@example.test", 2'100'000,
               QDate(2026, 11, 6), TenderWorkStatus::decisionRequired, BidGateDecision::notRequested, 0.08,
               "Manchester city centre", QDate(2027, 1, 18)),
    };
}

} // namespace pellorin::preconstruction
