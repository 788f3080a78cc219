/*
 * Works out what the lead register shows and searches, from leads and the page's maps keyed by
 * lead id. manualLeadFrom turns a stored row into a lead with its metadata and status; the lookups
 * then prefer recorded metadata and fall back to a dossier, either a preview one or one derived by
 * leadDossier. Those lookups feed leadTemperature and leadSearchText, which listedLeads filters by
 * before ordering by tender date. The journal functions lay journal entries over the page's older
 * history and dates. The state is only read, and the current time is passed in.
 */
#include "features/preconstruction/domain/lead_register.h"

#include "core/values/en_gb_format.h"
#include "features/preconstruction/domain/calendar_days.h"
#include "features/preconstruction/domain/tender_record.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellorin::preconstruction {

namespace {

QString dayText(const QDateTime &moment) { return formatDateTimePattern(moment.toLocalTime(), u"d MMM yyyy"); }

bool hasText(const std::optional<QString> &text) { return text && !text->trimmed().isEmpty(); }

// Whether metadata exists at all matters to callers: leadTenderReceiptDate stops at it even when
// it holds no date.
std::optional<LeadMetadata> metadataOf(const IntelligenceOpportunity &lead, const LeadRegisterState &state) {
    const auto it = state.metadata.constFind(lead.id);
    if (it == state.metadata.cend())
        return std::nullopt;
    return *it;
}

// The pointer refers into the preview collection itself; callers copy or read from it at once and
// do not keep it.
const OpportunityDossier *previewDossier(const QString &leadId) {
    const auto &dossiers = intelligencePreviewDossiers();
    const auto it = dossiers.constFind(leadId);
    return it == dossiers.cend() ? nullptr : &*it;
}

} // namespace

// The default texts replace only absent values; a text stored as empty is kept as it is.
ManualLead manualLeadFrom(const ManualLeadRow &row, const QDateTime &now) {
    ManualLead built;
    LeadMetadata &meta = built.metadata;
    meta.clientName = row.clientName.value_or(QStringLiteral("Client not recorded"));
    meta.contactName = row.contactName;
    meta.contactPhone = row.contactPhone;
    meta.contactEmail = row.contactEmail;
    // An invalid date is treated as absent, so the later fallbacks apply instead of a broken date
    // reaching the page.
    if (row.expectedTenderAt && row.expectedTenderAt->isValid())
        meta.expectedTenderDate = row.expectedTenderAt->toLocalTime();
    if (row.expectedStart && row.expectedStart->isValid())
        meta.expectedStartDate = row.expectedStart->startOfDay();
    meta.notes = row.notes;

    std::optional<QDateTime> updatedAt;
    if (row.updatedAt && row.updatedAt->isValid())
        updatedAt = row.updatedAt->toUtc().toLocalTime();
    IntelligenceOpportunity &lead = built.lead;
    lead.id = row.id;
    lead.canonicalName = row.name.value_or(QStringLiteral("Untitled lead"));
    lead.sector = row.sector.value_or(QStringLiteral("Unclassified"));
    lead.projectType = row.projectType.value_or(QStringLiteral("To be confirmed"));
    lead.region = row.region.value_or(QStringLiteral("Unclassified"));
    lead.address = row.address.value_or(QStringLiteral("Location to be confirmed"));
    lead.estimatedValue = row.estimatedValue.value_or(0);
    lead.stage = openLeadStageFromStored(row.stage);
    // Without a start date the lead is placed 180 days ahead. leadDossier then expects the tender
    // 84 days before that, so a row with no dates gets a tender 96 days from now, which
    // leadTemperature rates "Warm" when no contact or follow-up makes it "Hot".
    lead.expectedStart = meta.expectedStartDate.value_or(calendarDaysLater(now, 180));
    lead.summary =
        meta.notes.value_or(QStringLiteral("Client intelligence recorded in the forward opportunity register."));
    lead.selectionReasons = {QStringLiteral("Known client opportunity"),
                             QStringLiteral("Actionable contact route recorded")};
    lead.cautions = {QStringLiteral("Tender scope and return requirements are not confirmed until receipt")};
    lead.fitBreakdown = FitBreakdown{18, 15, 15, 12, 10, 5};
    lead.relationshipSignals = {RelationshipSignal{meta.clientName}};
    lead.sourceLabel = QStringLiteral("Manually recorded client lead");
    lead.lastVerifiedAt = updatedAt.value_or(now);

    // The next action is the status; the notes stand in only when it is absent. The status time is
    // set only together with a status, so a lead without one carries no stray date.
    built.status = row.nextAction;
    if (!built.status)
        built.status = meta.notes;
    if (built.status)
        built.statusAt = updatedAt.value_or(now);
    return built;
}

// Derives a dossier for a lead that has no prepared one. The client is the metadata's name, else
// the first relationship signal's organisation, else a fixed text, so it is filled even for a lead
// with neither.
OpportunityDossier leadDossier(const IntelligenceOpportunity &lead, const std::optional<LeadMetadata> &metadata) {
    QString client;
    if (metadata && !metadata->clientName.isEmpty())
        client = metadata->clientName;
    else if (!lead.relationshipSignals.isEmpty())
        client = lead.relationshipSignals.first().organisation;
    else
        client = QStringLiteral("Client to be confirmed");

    // A missing or blank contact name ends up empty here, which makes the contact below the
    // company itself, with the role "Company contact route".
    const QString contactName = metadata && metadata->contactName ? metadata->contactName->trimmed() : QString();
    QStringList routeParts;
    if (metadata) {
        // Blank parts are left out before joining, so a lead with only an email address gets no
        // leading separator.
        for (const auto &part : {metadata->contactPhone, metadata->contactEmail}) {
            if (hasText(part))
                routeParts << part->trimmed();
        }
    }
    const QString route = routeParts.join(QStringLiteral(" · "));

    IntelligenceContact contact;
    contact.name = contactName.isEmpty() ? client : contactName;
    contact.role = contactName.isEmpty() ? QStringLiteral("Company contact route") : QStringLiteral("Client contact");
    contact.organisation = client;
    contact.confidence = ContactConfidence::organisationRoute;
    contact.relationshipStrength = QStringLiteral("Existing client intelligence");
    contact.influence = QStringLiteral("Provides the route to confirm scope, timing and tender issue.");
    contact.nextAction = QStringLiteral("Maintain contact and record the tender when it arrives.");
    contact.routeEvidence = route.isEmpty() ? QStringLiteral("Organisation route recorded") : route;
    contact.lastVerified = lead.lastVerifiedAt.toLocalTime().date();

    // A recorded tender date wins; otherwise the tender is put twelve weeks before the start: a
    // start on 1 September gives 9 June.
    const QDate anticipated = metadata && metadata->expectedTenderDate
                                  ? metadata->expectedTenderDate->toLocalTime().date()
                                  : calendarDaysLater(lead.expectedStart, -84).date();

    OpportunityDossier dossier;
    dossier.primaryContact = contact;
    dossier.anticipatedTenderDate = anticipated;
    dossier.fitScore = lead.fitBreakdown.score();
    dossier.historicMargin = 0;
    dossier.contacts = {contact};
    dossier.timeline = {
        {lead.lastVerifiedAt.toLocalTime().date(), QStringLiteral("Lead added to the forward opportunity register"),
         hasText(metadata ? metadata->notes : std::nullopt)
             ? metadata->notes->trimmed()
             : QStringLiteral("Client intelligence recorded for monitoring."),
         true},
        {anticipated, QStringLiteral("Tender anticipated"),
         QStringLiteral("Forecast date only; this is not yet a live tender."), false},
    };
    dossier.procurementRoute = QStringLiteral("To be confirmed when tender documents arrive");
    dossier.client = client;
    dossier.architect = QStringLiteral("Not yet confirmed");
    dossier.costConsultant = QStringLiteral("Not yet confirmed");
    dossier.clientProjectManager = QStringLiteral("Not yet confirmed");
    dossier.deliveryOutlook = QStringLiteral("Delivery impact will be assessed as information develops.");
    dossier.keyRisk = QStringLiteral("Tender timing, scope and return requirements are not yet confirmed.");
    return dossier;
}

// A preview dossier wins over the metadata, which then has no influence on the result.
OpportunityDossier dossierForLead(const IntelligenceOpportunity &lead, const std::optional<LeadMetadata> &metadata) {
    if (const auto *preview = previewDossier(lead.id))
        return *preview;
    return leadDossier(lead, metadata);
}

// Trims the recorded name before testing it, so a client of blanks falls through to the dossier's
// client.
QString leadClient(const IntelligenceOpportunity &lead, const LeadRegisterState &state) {
    const auto meta = metadataOf(lead, state);
    if (meta && !meta->clientName.trimmed().isEmpty())
        return meta->clientName.trimmed();
    return dossierForLead(lead, meta).client;
}

// Metadata has the last word: if it exists without a tender date the result is none, even for a
// lead with a preview dossier. The forecast worked out from the start date is not returned here,
// so leadComesBefore can put leads without a recorded date last.
std::optional<QDateTime> leadTenderReceiptDate(const IntelligenceOpportunity &lead, const LeadRegisterState &state) {
    if (const auto meta = metadataOf(lead, state))
        return meta->expectedTenderDate;
    if (const auto *preview = previewDossier(lead.id))
        return QDateTime(preview->anticipatedTenderDate, QTime(0, 0));
    return std::nullopt;
}

// Unlike leadTenderReceiptDate this gives a date for each lead, falling back to the dossier's
// forecast at local midnight. leadTemperature relies on that, as it needs a day count.
QDateTime leadTenderDate(const IntelligenceOpportunity &lead, const LeadRegisterState &state) {
    if (const auto recorded = leadTenderReceiptDate(lead, state))
        return *recorded;
    return QDateTime(dossierForLead(lead, metadataOf(lead, state)).anticipatedTenderDate, QTime(0, 0));
}

QString leadCurrentStatus(const IntelligenceOpportunity &lead, const LeadRegisterState &state) {
    // The journal comes before the stored status. Its last element is taken as the newest without
    // sorting, so the lists in the state must be kept oldest first.
    const auto journal = state.journal.value(lead.id);
    if (!journal.isEmpty())
        return journal.last().summary + QStringLiteral("\nUpdated ") + dayText(journal.last().recordedAt);
    const auto status = state.status.constFind(lead.id);
    if (status == state.status.cend())
        return QStringLiteral("Not contacted · qualification required");
    const auto at = state.statusAt.constFind(lead.id);
    if (at == state.statusAt.cend())
        return *status;
    return *status + QStringLiteral("\nUpdated ") + dayText(*at);
}

// The tests run from strongest to weakest and the first match decides: a contact 30 days ago is
// "Hot" even if the tender is a year away. Both limits on the tender are inclusive, so 60 days is
// still "Hot" and 120 still "Warm".
QString leadTemperature(const IntelligenceOpportunity &lead, const LeadRegisterState &state, const QDateTime &now) {
    // Follow-ups and tenders are counted from local midnight, which keeps the hour of `now` out of
    // the count to dates that are themselves stored at midnight.
    const QDateTime today = localMidnight(now);
    if (const auto contact = state.lastContactAt.constFind(lead.id); contact != state.lastContactAt.cend()) {
        if (wholeDaysBetween(*contact, now) <= 30)
            return QStringLiteral("Hot");
    }
    if (const auto followUp = state.nextFollowUpAt.constFind(lead.id); followUp != state.nextFollowUpAt.cend()) {
        if (wholeDaysBetween(today, *followUp) <= 14)
            return QStringLiteral("Hot");
    }
    const int tenderDays = wholeDaysBetween(today, leadTenderDate(lead, state));
    if (tenderDays <= 60)
        return QStringLiteral("Hot");
    if (tenderDays <= 120)
        return QStringLiteral("Warm");
    // A recent verification lifts a distant lead to "Warm". The comparison is strict: verified
    // exactly at the 30-day mark is "Cold".
    if (lead.lastVerifiedAt > calendarDaysLater(now, -30))
        return QStringLiteral("Warm");
    return QStringLiteral("Cold");
}

// Holds the status and temperature as shown, so the text depends on the state and on `now` as well
// as the lead. Texts kept from an earlier call go out of date when any of these change.
QString leadSearchText(const IntelligenceOpportunity &lead, const LeadRegisterState &state, const QDateTime &now) {
    const auto meta = metadataOf(lead, state);
    QStringList parts{lead.canonicalName,
                      leadClient(lead, state),
                      state.owners.value(lead.id, QStringLiteral("Unassigned")),
                      lead.address,
                      lead.sector,
                      lead.projectType,
                      lead.region};
    if (meta) {
        for (const auto &part : {meta->contactName, meta->contactPhone, meta->contactEmail, meta->notes}) {
            if (part)
                parts << *part;
        }
    }
    parts << leadCurrentStatus(lead, state);
    if (const auto receipt = leadTenderReceiptDate(lead, state))
        parts << dayText(*receipt);
    if (meta && meta->expectedStartDate)
        parts << dayText(*meta->expectedStartDate);
    // Written as plain digits without an exponent or separators: 1250000 is found by "1250", not
    // by "1,250".
    parts << QString::number(lead.estimatedValue, 'f', 0) << leadTemperature(lead, state, now);
    return parts.join(QLatin1Char(' ')).toLower();
}

// Runs of blanks are one separator, and a search of blanks gives no pieces, which listedLeads
// takes as no filter. Lower case is needed because leadSearchText is lower case too.
QStringList searchPieces(const QString &search) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return search.trimmed().toLower().split(blanks, Qt::SkipEmptyParts);
}

// Dated leads come before undated ones, earlier dates first; equal dates and pairs without a date
// are ordered by name, ignoring case. With dates of 3 May, none and 1 May the order is 1 May, 3
// May, none.
bool leadComesBefore(const IntelligenceOpportunity &a, const IntelligenceOpportunity &b,
                     const LeadRegisterState &state) {
    const auto first = leadTenderReceiptDate(a, state);
    const auto second = leadTenderReceiptDate(b, state);
    if (first && second && *first != *second)
        return *first < *second;
    if (first.has_value() != second.has_value())
        return first.has_value();
    return a.canonicalName.toLower() < b.canonicalName.toLower();
}

// Prepares the texts once so that repeated searches need not rebuild them. They are keyed by lead
// id, so of two leads with the same id the later one's text remains.
QHash<QString, QString> leadSearchTexts(const QList<IntelligenceOpportunity> &leads, const LeadRegisterState &state,
                                        const QDateTime &now) {
    QHash<QString, QString> texts;
    texts.reserve(leads.size());
    for (const auto &lead : leads)
        texts.insert(lead.id, leadSearchText(lead, state, now));
    return texts;
}

// A lead stays when its text contains each piece, in any order and also inside words: "hot rol"
// finds a "Hot" lead with a rollout. `searchTexts` may be null or lack a lead; the text is then
// built on the spot.
QList<IntelligenceOpportunity> listedLeads(const QList<IntelligenceOpportunity> &visible, const QString &search,
                                           const LeadRegisterState &state, const QDateTime &now,
                                           const QHash<QString, QString> *searchTexts) {
    const QStringList pieces = searchPieces(search);
    QList<IntelligenceOpportunity> listed;
    for (const auto &lead : visible) {
        // Without a search no text is built at all, which spares the status, date and temperature
        // work for the whole list.
        if (pieces.isEmpty()) {
            listed << lead;
            continue;
        }
        // The default-made iterator only gives both branches one type. It must not be compared or
        // read, so the next line tests searchTexts first.
        const auto known = searchTexts ? searchTexts->constFind(lead.id) : QHash<QString, QString>::const_iterator();
        const QString text = searchTexts && known != searchTexts->cend() ? *known : leadSearchText(lead, state, now);
        if (std::all_of(pieces.cbegin(), pieces.cend(), [&text](const QString &piece) { return text.contains(piece); }))
            listed << lead;
    }
    // Leads that tie on both date and name keep the order they had in `visible`.
    std::stable_sort(listed.begin(), listed.end(),
                     [&state](const auto &a, const auto &b) { return leadComesBefore(a, b, state); });
    return listed;
}

QString leadOwnerOptionLabel(const WorkspaceMember &member, const SignedInUser &user) {
    QString email = member.invitedEmail.value_or(QString()).trimmed();
    // A member without an invited address who is the signed-in user gets that user's own address.
    // The check on user.id comes first because it may be absent.
    if (email.isEmpty() && user.id && member.userId == *user.id)
        email = user.email.value_or(QString()).trimmed();
    const QString name = member.displayName();
    // When the display name already is the address, it is not shown twice.
    if (!email.isEmpty() && email != name)
        return name + QStringLiteral(" · ") + email;
    return name;
}

// A name starting with "User " is replaced by the address part of the option label. The cut is
// made at the last separator, so one inside the name itself does no harm; with no address the name
// stays.
QString leadOwnerDisplayName(const WorkspaceMember &member, const SignedInUser &user) {
    const QString name = member.displayName();
    const QString label = leadOwnerOptionLabel(member, user);
    const QString separator = QStringLiteral(" · ");
    if (name.startsWith(QLatin1String("User ")) && label.contains(separator))
        return label.mid(label.lastIndexOf(separator) + separator.size());
    return name;
}

// Starts from copies of the given history and the state's dates, then overlays each lead that has
// journal entries. The history lines are replaced as a whole, but a date only when the journal
// supplies one.
LeadJournalView leadJournalView(const LeadRegisterState &state, const QMap<QString, QStringList> &history) {
    LeadJournalView view{history, state.lastContactAt, state.nextFollowUpAt};
    for (auto it = state.journal.cbegin(); it != state.journal.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        QStringList lines;
        std::optional<QDateTime> lastContact;
        std::optional<QDateTime> nextFollowUp;
        for (const LeadActionJournalEntry &entry : it.value()) {
            lines << (entry.contacted ? QStringLiteral("Contacted") : QStringLiteral("Status")) +
                         QStringLiteral(" · ") +
                         formatDateTimePattern(entry.recordedAt.toLocalTime(), u"d MMM yyyy · HH:mm") +
                         QStringLiteral(" · ") + entry.summary;
            // Later entries overwrite earlier ones by list position; the times are not compared,
            // so this too counts on oldest-first lists.
            if (entry.contacted)
                lastContact = entry.recordedAt;
            // An entry without a follow-up leaves the earlier one standing, whereas dossierJournal
            // looks at the newest entry alone.
            if (entry.nextFollowUpAt)
                nextFollowUp = entry.nextFollowUpAt;
        }
        view.history.insert(it.key(), lines);
        if (lastContact)
            view.lastContactAt.insert(it.key(), *lastContact);
        if (nextFollowUp)
            view.nextFollowUpAt.insert(it.key(), *nextFollowUp);
    }
    return view;
}

// Gives one lead's figures without building the view for all leads. It repeats the rules of
// leadJournalView, so a change to one has to be made in both or the two summaries will disagree.
LeadJournalSummary leadJournalSummary(const LeadRegisterState &state, const QMap<QString, QStringList> &history,
                                      const QString &leadId) {
    LeadJournalSummary summary;
    if (const auto lastContact = state.lastContactAt.constFind(leadId); lastContact != state.lastContactAt.cend())
        summary.lastContactAt = *lastContact;
    if (const auto followUp = state.nextFollowUpAt.constFind(leadId); followUp != state.nextFollowUpAt.cend())
        summary.nextFollowUpAt = *followUp;
    const auto entries = state.journal.constFind(leadId);
    if (entries == state.journal.cend() || entries->isEmpty()) {
        // With no journal entries the count comes from the older history lines, and the dates set
        // above from the state stand.
        summary.entries = history.value(leadId).size();
        return summary;
    }
    summary.entries = entries->size();
    std::optional<QDateTime> lastContact;
    std::optional<QDateTime> nextFollowUp;
    for (const LeadActionJournalEntry &entry : *entries) {
        if (entry.contacted)
            lastContact = entry.recordedAt;
        if (entry.nextFollowUpAt)
            nextFollowUp = entry.nextFollowUpAt;
    }
    // The journal's dates override the state's only when found: three status entries without a
    // contact leave the state's last contact in place.
    if (lastContact)
        summary.lastContactAt = lastContact;
    if (nextFollowUp)
        summary.nextFollowUpAt = nextFollowUp;
    return summary;
}

// The view has already merged journal and history, so plain lookups are enough. For a view made
// from the same state and history the result equals the other overload's, and an unknown lead
// gives 0 entries and no dates.
LeadJournalSummary leadJournalSummary(const LeadJournalView &view, const QString &leadId) {
    LeadJournalSummary summary;
    summary.entries = view.history.value(leadId).size();
    if (const auto lastContact = view.lastContactAt.constFind(leadId); lastContact != view.lastContactAt.cend())
        summary.lastContactAt = *lastContact;
    if (const auto followUp = view.nextFollowUpAt.constFind(leadId); followUp != view.nextFollowUpAt.cend())
        summary.nextFollowUpAt = *followUp;
    return summary;
}

} // namespace pellorin::preconstruction
