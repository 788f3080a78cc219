/*
 * Turns what is typed into the site note form into a record, and turns records back into the
 * texts, groups, chips and colours the site screens show. A draft goes through siteNoteRefusal
 * first and then siteNoteRecord, which trusts that check and does not repeat it. The category
 * string steers nearly everything: wording, owner, status, due date, tags and grouping. Most
 * comparisons on it are exact, but potential events and early warnings are recognised whatever
 * their case or outer spaces. The fixed lists are static and built on first use; no other state is
 * kept.
 */
#include "model/records/domain/site_notes.h"
#include "core/theme/site_palette.h"

#include "core/values/json_value_text.h"
#include "model/records/domain/record_annotations.h"
#include "model/records/domain/record_journal.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_references.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/rfi_client_link.h"
#include "model/records/domain/site_reports.h"

#include <QCborMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace pellorin::site {

namespace {

struct CategoryRow {
    const char *category; // nullptr: a potential event or early warning
    SiteCategoryStyle style;
};

// An empty label means the category's own text is shown, which siteCategoryStyle fills in. The row
// with no category stands for two names at once and is matched through isPotentialEventCategory.
const QList<CategoryRow> &categoryRows() {
    static const QList<CategoryRow> rows{
        {"Site note",
         {QStringLiteral("Site note"), siteRole::success, QStringLiteral("notes"), QStringLiteral("Short note title"),
          QStringLiteral("Say the site note in one sentence."), QStringLiteral("Owner / trade"),
          QStringLiteral("Action due by")}},
        {"Action",
         {QStringLiteral("Action"), siteRole::accent, QStringLiteral("task_alt"), QStringLiteral("Action required"),
          QStringLiteral("Say the action, location and what needs doing."), QStringLiteral("Owner / trade"),
          QStringLiteral("Action due by")}},
        {"RFI",
         {QStringLiteral("RFI"), siteRole::information, QStringLiteral("help"), QStringLiteral("Information needed"),
          QStringLiteral("Say the question and who needs to answer."), QStringLiteral("Responder"),
          QStringLiteral("Response required by")}},
        {"Variation",
         {QStringLiteral("Variation"), siteRole::variationKind, QStringLiteral("request_quote"),
          QStringLiteral("Variation summary"),
          QStringLiteral("Say what changed, who requested it and the instruction."), QStringLiteral("Requested by"),
          QStringLiteral("Approval required by")}},
        {nullptr,
         {QStringLiteral("Potential event"), siteRole::pending, QStringLiteral("notification_important"),
          QStringLiteral("Potential event summary"),
          QStringLiteral("Record the event or risk, potential impact and action taken."),
          QStringLiteral("Client / contract contact"), QStringLiteral("Review / response due")}},
        {"H&S",
         {QStringLiteral("H&S / incident"), siteRole::healthAndSafetyKind, QStringLiteral("health_and_safety"),
          QStringLiteral("H&S observation / incident / inspection"),
          QStringLiteral("Say if this is an observation, accident/injury or inspection score, plus action taken."),
          QStringLiteral("Assessor / incident reporter"), QStringLiteral("Close-out required by")}},
        {"Weather",
         {QStringLiteral("Weather impact"), siteRole::information, QStringLiteral("water_drop"),
          QStringLiteral("Affected works"),
          QStringLiteral("Say the weather condition, what work was affected and the impact."),
          QStringLiteral("Owner / trade"), QStringLiteral("Weather date")}},
        {"Photo evidence",
         {QString(), siteRole::accent, QStringLiteral("photo_camera"), QStringLiteral("Photo title"),
          QStringLiteral("Say what happened on site."), QStringLiteral("Owner / trade"),
          QStringLiteral("Action due by")}},
        {"Site survey",
         {QString(), siteRole::variationKind, QStringLiteral("straighten"), QStringLiteral("Survey item title"),
          QStringLiteral("Say what happened on site."), QStringLiteral("Owner / trade"),
          QStringLiteral("Action due by")}},
        {"Site survey drawing",
         {QString(), siteRole::variationKind, QStringLiteral("map"), QStringLiteral("Title"),
          QStringLiteral("Say what happened on site."), QStringLiteral("Owner / trade"),
          QStringLiteral("Action due by")}},
    };
    return rows;
}

QString loweredTrimmed(const QString &text) { return text.trimmed().toLower(); }

bool noteFieldBlank(const QString &text) { return text.trimmed().isEmpty(); }

} // namespace

// Named rows match by exact text, so "weather" in lower case gets the fallback style at the end,
// while " early warning " still finds the potential event row.
SiteCategoryStyle siteCategoryStyle(const QString &category) {
    for (const CategoryRow &row : categoryRows()) {
        const bool matches =
            row.category ? category == QLatin1String(row.category) : isPotentialEventCategory(category);
        if (matches) {
            // A copy, because the label may be filled in below and the table is shared by every
            // call.
            SiteCategoryStyle style = row.style;
            if (style.label.isEmpty()) {
                style.label = category;
            }
            return style;
        }
    }
    return {category,
            siteRole::accent,
            QStringLiteral("task_alt"),
            QStringLiteral("Title"),
            QStringLiteral("Say what happened on site."),
            QStringLiteral("Owner / trade"),
            QStringLiteral("Action due by")};
}

// Besides the choices of the form, this list sets which groups groupSiteRecords makes and in what
// order. A category missing here, such as "Weather", gets no group there.
const QStringList &siteNoteCategories() {
    static const QStringList categories{
        QStringLiteral("Site note"), QStringLiteral("Action"),          QStringLiteral("RFI"),
        QStringLiteral("Variation"), QStringLiteral("Potential event"), QStringLiteral("H&S")};
    return categories;
}

// siteNoteRecord asks this before storing a due date, so a date left in the draft of a "Site note"
// is ignored. The match is exact.
bool categoryNeedsDueDate(const QString &category) {
    static const QSet<QString> needing{QStringLiteral("Action"),
                                       QStringLiteral("RFI"),
                                       QStringLiteral("Variation"),
                                       QStringLiteral("Potential event"),
                                       QStringLiteral("Early warning"),
                                       QStringLiteral("Weather"),
                                       QStringLiteral("H&S")};
    return needing.contains(category);
}

// 604800 seconds are 7 × 24 × 60 × 60, one week ahead. Weather keeps now because its date is the
// day of the weather, not a deadline.
QDateTime initialDateForCategory(const QString &category, const QDateTime &now) {
    return category == QLatin1String("Weather") ? now : now.addSecs(604800);
}

// Ignores case and outer spaces. Both names must stay together here, since the style, the contract
// type check, the details and the tags all depend on this one answer.
bool isPotentialEventCategory(const QString &category) {
    const QString lowered = loweredTrimmed(category);
    return lowered == QLatin1String("potential event") || lowered == QLatin1String("early warning");
}

const QStringList &siteContractTypes() {
    static const QStringList types{QStringLiteral("NEC"), QStringLiteral("JCT"), QStringLiteral("Bespoke"),
                                   QStringLiteral("Other")};
    return types;
}

const QStringList &siteNotificationTypes() {
    static const QStringList types{QStringLiteral("General client risk notification"),
                                   QStringLiteral("NEC Early Warning"),
                                   QStringLiteral("JCT delay / potential Relevant Event"),
                                   QStringLiteral("Bespoke contractual notification"), QStringLiteral("Other")};
    return types;
}

const QStringList &siteCommunicationStatuses() {
    static const QStringList statuses{QStringLiteral("Logged only"), QStringLiteral("Sent to client"),
                                      QStringLiteral("Acknowledged"), QStringLiteral("Closed")};
    return statuses;
}

// " 85% " gives 85; "85.5", blank text and words give no score. The range is not checked here but
// in siteNoteRefusal.
std::optional<qint64> siteHealthSafetyScore(const QString &text) {
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char('%'));
    bool ok = false;
    const qint64 score = cleaned.toLongLong(&ok);
    return ok ? std::optional<qint64>(score) : std::nullopt;
}

// Whole numbers are tried first so that they are stored as integers: "1,250" becomes 1250 and
// "1250.50" the double 1250.5. Text that is no number, blank text included, becomes the integer 0.
QCborValue siteCostImpact(const QString &text) {
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(','));
    bool ok = false;
    const qint64 whole = cleaned.toLongLong(&ok);
    if (ok) {
        return QCborValue(whole);
    }
    const double number = cleaned.toDouble(&ok);
    if (ok && std::isfinite(number)) {
        return QCborValue(number);
    }
    return QCborValue(qint64(0));
}

// Reports the first problem only, in the order title, score, contract type. Only the title refusal
// sets the second value to true.
std::optional<SiteNoteRefusal> siteNoteRefusal(const SiteNoteDraft &draft) {
    if (noteFieldBlank(draft.title)) {
        return SiteNoteRefusal{QStringLiteral("Enter a title before saving the site note."), true};
    }
    const std::optional<qint64> score = siteHealthSafetyScore(draft.healthSafetyScore);
    // Both ends are allowed: 0 and 100 pass. Text without a readable score is not refused;
    // siteNoteRecord then leaves the score out of the journal.
    if (draft.category == QLatin1String("H&S") && score && (*score < 0 || *score > 100)) {
        return SiteNoteRefusal{QStringLiteral("H&S score must be between 0 and 100."), false};
    }
    // siteNoteRecord writes the contract type into the details and a tag, and would write an empty
    // one if this check were skipped.
    if (isPotentialEventCategory(draft.category) && !draft.contractType) {
        return SiteNoteRefusal{QStringLiteral("Choose the contract type first."), false};
    }
    return std::nullopt;
}

// Falls back only when the site manager is not set at all; a name that is set but empty is still
// returned.
std::optional<QString> siteLead(const Project &project) {
    return project.siteManagerName ? project.siteManagerName : project.projectManagerName;
}

// Expects a draft that siteNoteRefusal let through. The reference is worked out from the given
// records, so they have to be up to date, and the id comes from the microseconds of now, so two
// notes need different times.
ProjectActionItem siteNoteRecord(const Project &project, const QList<ProjectActionItem> &records,
                                 const QString &siteReportId, const SiteNoteDraft &draft, const Instant &now,
                                 const std::optional<QString> &statementId) {
    const QString &category = draft.category;
    const bool variation = category == QLatin1String("Variation");
    const bool potentialEvent = isPotentialEventCategory(category);
    // RFIs, variations and potential events wait on the client, so the client owns them. The typed
    // owner still goes into both the name and the company.
    const bool clientOwned = category == QLatin1String("RFI") || variation || potentialEvent;

    ProjectActionItem note;
    note.id = QStringLiteral("mobile-") + QString::number(now.utcMicroseconds());
    note.projectId = project.id;
    note.workspaceId = project.workspaceId;
    note.reference = records::nextSiteReference(records, category);
    note.source = QStringLiteral("Mobile site capture");
    note.category = category;
    note.title = draft.title.trimmed();
    // The form's three choices are put before the typed text as lines of their own, for example
    // "Contract framework: NEC", so they can be read wherever the details are shown. Blank typed
    // text adds no empty line.
    if (potentialEvent) {
        QStringList lines{QStringLiteral("Contract framework: ") + draft.contractType.value_or(QString()),
                          QStringLiteral("Communication purpose: ") + draft.notificationType,
                          QStringLiteral("Communication status: ") + draft.communicationStatus};
        if (!noteFieldBlank(draft.details)) {
            lines.append(draft.details.trimmed());
        }
        note.details = lines.join(QLatin1Char('\n'));
    } else {
        note.details = draft.details.trimmed();
    }
    note.ownerType = clientOwned ? QStringLiteral("Client") : QStringLiteral("Contractor");
    note.ownerName = draft.owner.trimmed();
    note.ownerCompany = draft.owner.trimmed();
    note.raisedBy = siteLead(project);
    note.raisedAt = now;
    note.createdAt = now;
    note.updatedAt = now;
    // Both conditions are needed: the category must take a due date and the draft must hold a
    // valid one. Otherwise dueAt stays unset, which isOwnerActionItem and the sort in
    // groupOwnerActions rely on.
    if (categoryNeedsDueDate(category) && draft.dueDate.isValid()) {
        note.dueAt = Instant::fromDateTime(draft.dueDate);
    }
    // The form's communication status becomes the record status of a potential event, so such a
    // note may start as "Logged only" or even "Closed".
    note.status = variation        ? QStringLiteral("Pending")
                  : potentialEvent ? draft.communicationStatus
                                   : QStringLiteral("Open");
    note.priority = draft.priority;
    note.riskAllocation =
        variation || potentialEvent ? QStringLiteral("Client risk") : QStringLiteral("TBC / under review");
    bool ok = false;
    // Whole days only: "3" claims 3, while "2.5" and blank text claim 0.
    const qint64 delay = draft.delayDays.trimmed().toLongLong(&ok);
    note.delayDaysClaimed = ok ? delay : 0;
    note.delayDaysAgreed = 0;
    note.costImpact = siteCostImpact(draft.costImpact);
    note.requiresClientResponse = category == QLatin1String("RFI");
    note.evidenceNote = draft.evidenceNote.trimmed();
    note.photoUrls = draft.photos;
    note.clientStatus = QStringLiteral("Pending");
    // The score and the reporter have no field of their own on the record, so they travel as a
    // typed journal entry. The score is left out when it cannot be read and the reporter when
    // blank, but the entry itself is always added.
    if (category == QLatin1String("H&S")) {
        QCborMap meta;
        meta.insert(QStringLiteral("type"), QStringLiteral("health-safety-meta"));
        if (const std::optional<qint64> score = siteHealthSafetyScore(draft.healthSafetyScore)) {
            meta.insert(QStringLiteral("score"), *score);
        }
        if (!noteFieldBlank(draft.owner)) {
            meta.insert(QStringLiteral("assessor_or_reporter"), draft.owner.trimmed());
        }
        note.clientJournal.append(meta);
    }
    // This assignment replaces the tag list, so it has to come before the appends below.
    note.tags = {QStringLiteral("mobile")};
    if (variation && statementId) {
        note.tags.append(QStringLiteral("financial-statement:") + *statementId);
    }
    if (potentialEvent) {
        note.tags.append(QStringLiteral("potential-contract-event"));
        // Tags carry the lower-case form, "contract-framework:nec", while the details keep "NEC"
        // as chosen.
        note.tags.append(QStringLiteral("contract-framework:") + draft.contractType.value_or(QString()).toLower());
        note.tags.append(QStringLiteral("communication-purpose:") + draft.notificationType.toLower());
    }
    note.tags.append(QStringLiteral("site-report:") + siteReportId);
    return note;
}

// Writes one line per journal entry, such as "Client response | Status: Approved | Comment: Agreed
// | By: Designer", in journal order. The response held in the record's own client fields follows,
// unless the journal already has it.
QString siteJournalText(const ProjectActionItem &record) {
    QStringList lines;
    // Adds "label value" only when the value has text, so a missing key leaves no empty part in
    // the line.
    const auto part = [](QStringList &parts, const char *label, const QCborMap &entry, const char *key) {
        const QString value = jsonValueText(entry.value(QLatin1String(key))).trimmed();
        if (!value.isEmpty()) {
            parts.append(QLatin1String(label) + value);
        }
    };
    for (const QCborMap &entry : record.clientJournal) {
        const QString type = loweredTrimmed(jsonValueText(entry.value(QStringLiteral("type"))));
        // These two types are bookkeeping, not responses, and would only add bare "Review update"
        // lines.
        if (type == QLatin1String("programme_snapshot") || type == QLatin1String("mobile-client-submission-reviewed")) {
            continue;
        }
        QString label = QStringLiteral("Review update");
        // Tested before the type, so a verbal sign-off keeps its own label even when the entry's
        // type is "client" or "contractor".
        if (jsonValueText(entry.value(QStringLiteral("response_method"))) == QLatin1String("verbal")) {
            label = QStringLiteral("Verbal client sign-off");
        } else if (type == QLatin1String("contractor")) {
            label = QStringLiteral("Contractor update");
        } else if (type == QLatin1String("client")) {
            label = QStringLiteral("Client response");
        }
        QStringList parts{label};
        part(parts, "Status: ", entry, "status");
        part(parts, "Comment: ", entry, "comment");
        part(parts, "By: ", entry, "responder");
        if (const std::optional<QString> logged = records::journalDate(entry.value(QStringLiteral("created_at")))) {
            parts.append(QStringLiteral("Logged: ") + *logged);
        }
        lines.append(parts.join(QStringLiteral(" | ")));
    }
    if (const std::optional<QString> comment = records::text(record.clientComment)) {
        // The same comment may sit both in the journal and in the record's client fields. An entry
        // of type "client" with an equal comment means it has been listed above; an entry of
        // another type with that comment does not count.
        const bool alreadyListed =
            std::any_of(record.clientJournal.cbegin(), record.clientJournal.cend(), [&](const QCborMap &entry) {
                return jsonValueText(entry.value(QStringLiteral("type"))) == QLatin1String("client") &&
                       jsonValueText(entry.value(QStringLiteral("comment"))).trimmed() == *comment;
            });
        if (!alreadyListed) {
            QStringList parts{QStringLiteral("Client response"), QStringLiteral("Status: ") + record.clientStatus,
                              QStringLiteral("Comment: ") + *comment};
            if (const std::optional<QString> responder = records::text(record.clientResponder)) {
                parts.append(QStringLiteral("By: ") + *responder);
            }
            if (record.clientRespondedAt) {
                // The stored moment is converted to the device's local time before it is
                // formatted, so the text differs between time zones.
                parts.append(QStringLiteral("Logged: ") + record.clientRespondedAt->toDateTime().toLocalTime().toString(
                                                              QStringLiteral("dd/MM/yy HH:mm")));
            }
            lines.append(parts.join(QStringLiteral(" | ")));
        }
    }
    return lines.isEmpty() ? QStringLiteral("No response history recorded.") : lines.join(QLatin1Char('\n'));
}

const QStringList &siteResponseStatuses() {
    static const QStringList statuses{QStringLiteral("Open"),     QStringLiteral("Response provided"),
                                      QStringLiteral("Approved"), QStringLiteral("Rejected"),
                                      QStringLiteral("Closed"),   QStringLiteral("No action required")};
    return statuses;
}

// A status outside the list cannot be preselected, so it starts at "Open". That is the case for a
// new variation, which siteNoteRecord saves as "Pending".
QString initialSiteResponseStatus(const ProjectActionItem &record) {
    return siteResponseStatuses().contains(record.status) ? record.status : QStringLiteral("Open");
}

// Tries the recorded responder, then the owner's name, then the owner's company. The trim
// afterwards makes sure that a result of spaces only also gives the default.
QString initialSiteResponder(const ProjectActionItem &record) {
    const std::optional<QString> who =
        records::fallback(record.clientResponder, records::fallback(record.ownerName, record.ownerCompany));
    const QString trimmed = who.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Client / Designer") : trimmed;
}

QString photosAddedMessage(int count, const QString &reference) {
    if (count == 1) {
        return QStringLiteral("Photo added to ") + reference + QLatin1Char('.');
    }
    return QString::number(count) + QStringLiteral(" photos added to ") + reference + QLatin1Char('.');
}

// Follows the order of siteNoteCategories and skips categories without records. Case is ignored
// when matching, and the group takes its name from the list, so "ACTION" lands under "Action".
// Within a group the newest comes first, and records created at the same moment keep their given
// order.
QList<RecordGroup> groupSiteRecords(const QList<ProjectActionItem> &records) {
    QList<RecordGroup> groups;
    for (const QString &category : siteNoteCategories()) {
        QList<ProjectActionItem> members;
        for (const ProjectActionItem &record : records) {
            if (record.category.toLower() == category.toLower() && !isAutomaticProgrammeHistory(record)) {
                members.append(record);
            }
        }
        if (members.isEmpty()) {
            continue;
        }
        std::stable_sort(members.begin(), members.end(), [](const ProjectActionItem &a, const ProjectActionItem &b) {
            return a.createdAt > b.createdAt;
        });
        groups.append({category, members});
    }
    return groups;
}

// The default adds an "s", as in "Actions" or "Variations". The cases above it are those where
// that would read wrongly or where two categories share one heading.
QString categoryReportHeading(const QString &category) {
    if (category == QLatin1String("Site note")) {
        return QStringLiteral("Site Notes");
    }
    if (category == QLatin1String("RFI")) {
        return QStringLiteral("RFIs");
    }
    if (category == QLatin1String("Potential event") || category == QLatin1String("Early warning")) {
        return QStringLiteral("Potential Events");
    }
    if (category == QLatin1String("H&S") || category == QLatin1String("Weather")) {
        return category;
    }
    return category + QLatin1Char('s');
}

// The tests run from strongest to weakest. Evidence and drawings are never actions, even with a
// due date; after that a due date alone is enough, even for a site note; without one, an owner is
// needed and site notes are left out.
bool isOwnerActionItem(const ProjectActionItem &record) {
    if (isAutomaticProgrammeHistory(record)) {
        return false;
    }
    const QString category = loweredTrimmed(record.category);
    if (category == QLatin1String("photo evidence") || category == QLatin1String("project drawing") ||
        category == QLatin1String("site survey drawing") || category == QLatin1String("snag drawing")) {
        return false;
    }
    if (record.dueAt) {
        return true;
    }
    // siteNoteRecord always sets an owner type, so its notes pass this part even when no owner was
    // typed.
    const bool owned = records::hasText(record.ownerName) || records::hasText(record.ownerCompany) ||
                       !noteFieldBlank(record.ownerType);
    return owned && category != QLatin1String("site note");
}

// The first of name, company and owner type that has text. The owner type is wrapped in an
// optional only so that the three fit one list. groupOwnerActions uses the result as the group's
// key.
QString ownerActionName(const ProjectActionItem &record) {
    for (const std::optional<QString> &candidate :
         {record.ownerName, record.ownerCompany, std::optional<QString>(record.ownerType)}) {
        if (const std::optional<QString> name = records::text(candidate)) {
            return *name;
        }
    }
    return QStringLiteral("Unassigned");
}

// Sorts first and groups afterwards, so each group's actions stay in due date order without
// another sort.
QList<RecordGroup> groupOwnerActions(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> actions;
    for (const ProjectActionItem &record : records) {
        if (isOwnerActionItem(record)) {
            actions.append(record);
        }
    }
    // Stands in for a missing due date, so undated actions come after those due before 2099.
    const QDate undated(2099, 1, 1);
    std::stable_sort(actions.begin(), actions.end(), [&](const ProjectActionItem &a, const ProjectActionItem &b) {
        const QDate left = a.dueAt ? a.dueAt->calendarDate() : undated;
        const QDate right = b.dueAt ? b.dueAt->calendarDate() : undated;
        if (left != right) {
            return left < right;
        }
        // Actions due on the same day, and undated ones among themselves, run from oldest to
        // newest.
        return a.createdAt < b.createdAt;
    });
    QList<RecordGroup> groups;
    for (const ProjectActionItem &record : actions) {
        const QString name = ownerActionName(record);
        // Names are compared exactly, so two spellings that differ in case form two groups, which
        // the sort below then places next to each other.
        auto found = std::find_if(groups.begin(), groups.end(), [&](const RecordGroup &g) { return g.first == name; });
        if (found == groups.end()) {
            groups.append({name, {record}});
        } else {
            found->second.append(record);
        }
    }
    const QString unassigned = QStringLiteral("Unassigned");
    std::stable_sort(groups.begin(), groups.end(), [&](const RecordGroup &a, const RecordGroup &b) {
        // True when exactly one side is "Unassigned"; the other side then goes first, which keeps
        // that group last whatever the alphabet says.
        if ((a.first == unassigned) != (b.first == unassigned)) {
            return b.first == unassigned;
        }
        return a.first.toLower() < b.first.toLower();
    });
    return groups;
}

// Trades win over owners: one usable "trade:" tag is enough for the owner chip to be left out.
// With neither, the list is empty.
QStringList siteRecordChips(const ProjectActionItem &record) {
    QStringList trades;
    for (const QString &tag : record.tags) {
        if (!tag.startsWith(QLatin1String("trade:"), Qt::CaseInsensitive)) {
            continue;
        }
        // "trade:" has six characters, so "Trade: Roofing" leaves "Roofing". The prefix is found
        // in any case, but repeats are dropped only when spelled the same.
        const QString trade = tag.mid(6).trimmed();
        if (!trade.isEmpty() && !trades.contains(trade)) {
            trades.append(trade);
        }
    }
    QStringList chips;
    for (const QString &trade : trades) {
        chips.append(QStringLiteral("Trade: ") + trade);
    }
    if (!chips.isEmpty()) {
        return chips;
    }
    QStringList owners;
    for (const std::optional<QString> &candidate : {record.ownerName, record.ownerCompany}) {
        const std::optional<QString> owner = records::text(candidate);
        // "TBC" in any case is a placeholder, not an owner. siteNoteRecord stores the same text as
        // name and company, and the repeat check shows it once.
        if (owner && owner->toLower() != QLatin1String("tbc") && !owners.contains(*owner)) {
            owners.append(*owner);
        }
    }
    if (!owners.isEmpty()) {
        // The label is the category's owner hint, so an RFI shows "Responder: Design team" where
        // an action shows "Owner / trade: Design team".
        chips.append(siteCategoryStyle(record.category).ownerHint + QStringLiteral(": ") +
                     owners.join(QStringLiteral(" · ")));
    }
    return chips;
}

// Overdue hides the real status. siteStatusChipColour makes the same test first, so give both the
// same day or the text and the colour may disagree.
QString siteStatusChipText(const ProjectActionItem &record, const QDate &today) {
    return record.isOverdue(today) ? QStringLiteral("Overdue") : record.status;
}

QRgb siteStatusChipColour(const ProjectActionItem &record, const QDate &today) {
    if (record.isOverdue(today)) {
        return siteRole::overdue;
    }
    // Reached only when the record is not overdue, so the overdue colour wins over the success
    // colour.
    if (record.isClosed() || isResolvedForCarryForward(record)) {
        return siteRole::success;
    }
    return siteRole::pending;
}

// Counts the list openRfiSubmissions returns instead of testing statuses here, so the rule for an
// open RFI stays in one place. rfiLinkButtonText shows a count such as "3 open".
int openRfiCount(const QList<ProjectActionItem> &records) { return int(openRfiSubmissions(records).size()); }

QString rfiLinkButtonText(int openCount) {
    return QStringLiteral("Send client RFI link · ") + QString::number(openCount) + QStringLiteral(" open");
}

} // namespace pellorin::site
