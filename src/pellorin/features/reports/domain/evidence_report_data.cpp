/*
 * Turns stored commercial JSON, action records, delay logs, programme movements and weather days
 * into the texts and ordered rows of an evidence report. The commercial text is parsed once per
 * reader: one reader collects the evidence of the variation lines, the other walks the issue log.
 * The issue log reader first indexes the document's current lines by id, then lays their present
 * status and comments over what each issued item captured. The summary methods at the end print
 * those items as blocks. The functions keep no changing state between calls. Missing values follow
 * one convention: the block and line joiners give "-", while the " / " joiner and the evidence
 * list give an empty string that their callers test.
 */
#include "features/reports/domain/evidence_report_data.h"

#include "core/values/instant.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "model/commercial/domain/stored_commercial_document.h"

#include <QCborMap>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace pellorin::reports {

namespace evidence_report_data {
// The list is written out by hand in a fixed order, so a new key constant is not part of the
// result until it is added here.
QStringList allKeys() {
    return {QString::fromLatin1(projectParticulars), QString::fromLatin1(delayAttribution),
            QString::fromLatin1(programmeRecord),    QString::fromLatin1(programmeMovements),
            QString::fromLatin1(rfiSchedule),        QString::fromLatin1(actionTracker),
            QString::fromLatin1(variations),         QString::fromLatin1(eotAndEwn),
            QString::fromLatin1(progressOverview),   QString::fromLatin1(weatherRecord),
            QString::fromLatin1(siteEvidence),       QString::fromLatin1(projectRecords),
            QString::fromLatin1(issuedPdfs)};
}
} // namespace evidence_report_data

namespace evidence_report_data {

namespace {

// A key that is there and not null.
bool isSet(const QJsonObject &map, const char *key) {
    // An empty string, zero or false still counts as set, so firstSet given a "file_name" of ""
    // does not go on to "name".
    const QJsonValue value = map.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

// The value of the first key that is set, else the last key's (missing) value.
QJsonValue firstSet(const QJsonObject &map, const char *key, const char *fallbackKey) {
    return isSet(map, key) ? map.value(QLatin1String(key)) : map.value(QLatin1String(fallbackKey));
}

// Trims each part and drops the missing and blank ones before joining, so separators never double
// up: "A ", none, " " and "B" with " / " give "A / B". The result is empty when nothing is left,
// and join and joinText each decide what that means.
QString joinedParts(const QList<std::optional<QString>> &parts, const QString &separator) {
    QStringList kept;
    for (const std::optional<QString> &part : parts) {
        if (!part) {
            continue;
        }
        const QString trimmed = part->trimmed();
        if (!trimmed.isEmpty()) {
            kept << trimmed;
        }
    }
    return kept.join(separator);
}

// `prefix` and the text when the text is non-empty, else none.
std::optional<QString> labelled(const QString &prefix, const QString &text) {
    // There is no trim here. The readers in this namespace pass values that commercialText has
    // already trimmed, so a blank value arrives empty and takes its label away with it.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return prefix + text;
}

// The outer trim removes the space between the two when either is missing: section "3" without an
// item gives "3", not "3 ".
QString firstLine(const AdjudicationCommercialIssueItem &item) {
    return (item.section + QLatin1Char(' ') + item.item).trimmed();
}

// One block per item, parted by a blank line; "-" without items.
template<typename Block>
QString itemBlocks(const QList<AdjudicationCommercialIssueItem> &items, Block block) {
    if (items.isEmpty()) {
        return QStringLiteral("-");
    }
    QStringList blocks;
    for (const AdjudicationCommercialIssueItem &item : items) {
        // `block` returns the lines of one item and join drops the missing ones. An item whose
        // lines are all blank still gets a block, "-", so the number of blocks matches the number
        // of items.
        blocks << join(block(item));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

// Anything but an array reads as an empty one, so callers can loop without a type check and a
// wrongly typed list simply yields no rows.
QJsonArray listOf(const QJsonValue &value) { return value.isArray() ? value.toArray() : QJsonArray(); }

} // namespace

// The trim comes before the empty test, so a text of spaces takes the fallback just as a missing
// value does: "  " with the fallback "Pending" gives "Pending".
QString commercialText(const QJsonValue &value, const QString &fallback) {
    const QString text = jsonScalarText(value).trimmed();
    return text.isEmpty() ? fallback : text;
}

std::optional<QDateTime> commercialDate(const QJsonValue &value) {
    const QString text = jsonScalarText(value).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The optional can hold a date-time that is itself invalid. Both cases become none here, so
    // callers need only test the optional before they print or sort by it.
    std::optional<QDateTime> read = parseDateTime(text);
    if (!read || !read->isValid()) {
        return std::nullopt;
    }
    return read;
}

// The midnight test is made after the change to local time, so a value held as midnight UTC keeps
// its clock time wherever local time differs. Local midnight on 5 March 2024 prints "05.03.2024",
// and 14:30 prints "05.03.2024 14:30". Seconds are tested but not printed, so 00:00:30 prints with
// "00:00".
QString dateTime(const std::optional<QDateTime> &value) {
    if (!value || !value->isValid()) {
        return QStringLiteral("-");
    }
    const QDateTime local = value->toLocalTime();
    const QTime time = local.time();
    const bool midnight = time.hour() == 0 && time.minute() == 0 && time.second() == 0;
    return local.toString(midnight ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yyyy HH:mm"));
}

// The result is never empty, so a caller that wants to leave something out must test its parts
// beforehand, as variationEvidenceFromJson does with a journal comment.
QString join(const QList<std::optional<QString>> &parts) {
    const QString text = joinedParts(parts, QStringLiteral("\n"));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Unlike join, this gives an empty string when nothing is left. delayDaysByParty relies on that to
// put "Unallocated" in place of a party with no owner details.
QString joinText(const QList<std::optional<QString>> &parts) { return joinedParts(parts, QStringLiteral(" / ")); }

// Keeps the first of equal texts, in the order given. Texts are compared after trimming and with
// case, so "Quote.pdf" and "quote.pdf" both stay. An empty result means no evidence, which
// variationEvidenceFromJson uses to leave a line out.
QString evidenceList(const QStringList &texts) {
    QStringList kept;
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && !kept.contains(trimmed)) {
            kept << trimmed;
        }
    }
    return kept.join(QLatin1Char('\n'));
}

// Duplicates are kept and blank elements dropped; the order is that of the array.
QStringList stringList(const QJsonValue &value) {
    QStringList texts;
    for (const auto elements = listOf(value); const QJsonValue &element : elements) {
        const QString text = jsonScalarText(element).trimmed();
        if (!text.isEmpty()) {
            texts << text;
        }
    }
    return texts;
}

QStringList attachmentLabels(const QJsonValue &value) {
    QStringList labels;
    for (const auto elements = listOf(value); const QJsonValue &element : elements) {
        if (!element.isObject()) {
            continue;
        }
        const QJsonObject file = element.toObject();
        const QString name = commercialText(firstSet(file, "file_name", "name"), QStringLiteral("Uploaded evidence"));
        const std::optional<QDateTime> date = commercialDate(firstSet(file, "uploaded_at", "created_at"));
        labels << (date ? name + QStringLiteral(" (") + dateTime(date) + QLatin1Char(')') : name);
    }
    return labels;
}

// The evidence readers below are the one place in the reports that reads the commercial document's
// keys itself: the report lists what the statement model does not keep (a line's `reference`, an
// attachment's `name` and `created_at`) and prints every value as its scalar text, as it always has.
// The text is still read by the model's reader.
namespace {

// None when the model's reader gives no document; both callers turn that into an empty list.
std::optional<QJsonObject> evidenceDocumentMap(const std::optional<QString> &text) {
    const std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(text);
    return document ? std::optional<QJsonObject>(document->json()) : std::nullopt;
}

} // namespace

// Gives one record per variation line that has evidence of at least one kind, in document order. A
// line with a reference and description but no evidence is left out.
QList<AdjudicationVariationEvidence> variationEvidenceFromJson(const std::optional<QString> &text) {
    const std::optional<QJsonObject> document = evidenceDocumentMap(text);
    if (!document || !document->value(QLatin1String("variations")).isArray()) {
        return {};
    }
    QList<AdjudicationVariationEvidence> evidence;
    for (const auto elements = document->value(QLatin1String("variations")).toArray();
         const QJsonValue &element : elements) {
        if (!element.isObject()) {
            continue;
        }
        const QJsonObject line = element.toObject();
        const QStringList breakdown = attachmentLabels(line.value(QLatin1String("breakdown_attachments"))) +
                                      attachmentLabels(line.value(QLatin1String("external_breakdown_attachments")));
        const QStringList approval = attachmentLabels(line.value(QLatin1String("approval_evidence_attachments")));
        QStringList other;
        for (const QString &photo : stringList(line.value(QLatin1String("photo_urls")))) {
            // A "data:" address carries the photo's content in the text itself, so a fixed label
            // is listed instead of it. Since evidenceList drops repeats, several embedded photos
            // on one line of the document show as a single entry.
            other << (photo.startsWith(QLatin1String("data:"))
                          ? QStringLiteral("Embedded photo evidence")
                          : QStringLiteral("Photo / evidence reference: ") + photo);
        }
        for (const auto array = listOf(line.value(QLatin1String("communication_journal")));
             const QJsonValue &entry : array) {
            if (!entry.isObject()) {
                continue;
            }
            const QJsonObject journal = entry.toObject();
            const QString comment = commercialText(journal.value(QLatin1String("comment")));
            // This has to be tested before join is called: an entry with only a role and status
            // would otherwise be listed as evidence.
            if (comment.isEmpty()) {
                continue;
            }
            other << join({commercialText(journal.value(QLatin1String("role"))),
                           commercialText(journal.value(QLatin1String("status"))), comment});
        }
        AdjudicationVariationEvidence record;
        record.reference = isSet(line, "bq_ref") ? commercialText(line.value(QLatin1String("bq_ref")))
                                                 : commercialText(line.value(QLatin1String("reference")));
        record.description = commercialText(line.value(QLatin1String("description")));
        record.breakdownEvidence = evidenceList(breakdown);
        record.approvalEvidence = evidenceList(approval);
        record.otherEvidence = evidenceList(other);
        if (!record.breakdownEvidence.isEmpty() || !record.approvalEvidence.isEmpty() ||
            !record.otherEvidence.isEmpty()) {
            evidence << record;
        }
    }
    return evidence;
}

// Prefers the contractor's journal entries, one block each, oldest first. The line's own
// "comments" and "contractor_updated_at" are used only when the journal is missing, is not an
// array or has no contractor entry, so the two sources are never mixed.
QString commercialContractorSummary(const QJsonObject &line) {
    const QJsonValue journal = line.value(QLatin1String("communication_journal"));
    if (journal.isArray()) {
        QList<QJsonObject> entries;
        for (const auto array = journal.toArray(); const QJsonValue &entry : array) {
            if (entry.isObject() && commercialText(entry.toObject().value(QLatin1String("role"))).toLower() ==
                                        QLatin1String("contractor")) {
                entries << entry.toObject();
            }
        }
        // The created_at values are compared as text, so the order follows time where the stamps
        // share one sortable form. Entries without a stamp compare as empty and come first, and
        // equal stamps keep their journal order.
        std::stable_sort(entries.begin(), entries.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return commercialText(a.value(QLatin1String("created_at"))) <
                   commercialText(b.value(QLatin1String("created_at")));
        });
        if (!entries.isEmpty()) {
            QStringList blocks;
            for (const QJsonObject &entry : entries) {
                const std::optional<QDateTime> logged = commercialDate(entry.value(QLatin1String("created_at")));
                blocks << join(
                    {labelled(QStringLiteral("Contractor comment: "),
                              commercialText(entry.value(QLatin1String("comment")))),
                     logged ? std::optional<QString>(QStringLiteral("Logged: ") + dateTime(logged)) : std::nullopt});
            }
            return blocks.join(QLatin1Char('\n'));
        }
    }
    const std::optional<QDateTime> updated = commercialDate(line.value(QLatin1String("contractor_updated_at")));
    return join(
        {labelled(QStringLiteral("Contractor comment: "), commercialText(line.value(QLatin1String("comments")))),
         updated ? std::optional<QString>(QStringLiteral("Logged: ") + dateTime(updated)) : std::nullopt});
}

// Indexes the current state of the provisional sums and variations by line id, so that an issued
// item can find its line without searching both lists again.
QHash<qint64, AdjudicationCommercialLiveLine> commercialLiveLines(const QJsonObject &document) {
    QHash<qint64, AdjudicationCommercialLiveLine> lines;
    for (const char *listKey : {"provisional_sums", "variations"}) {
        for (const auto elements = listOf(document.value(QLatin1String(listKey)));
             const QJsonValue &element : elements) {
            if (!element.isObject()) {
                continue;
            }
            const QJsonObject line = element.toObject();
            const qint64 id = jsonWhole(line.value(QLatin1String("id")), 0, Fraction::truncated, NumberText::whole);
            // An id of 0 marks a line that cannot be looked up. commercialIssueLogFromJson treats
            // a line_id of 0 in the same way and reads it with the same arguments, so the two
            // readings must be changed together.
            if (id == 0) {
                continue;
            }
            AdjudicationCommercialLiveLine live;
            live.status = commercialText(line.value(QLatin1String("status")), QStringLiteral("Pending"));
            live.clientStatus = commercialText(line.value(QLatin1String("client_status")), QStringLiteral("Pending"));
            live.clientRespondedAt = commercialDate(line.value(QLatin1String("client_responded_at")));
            live.clientComment = commercialText(line.value(QLatin1String("client_comment")));
            live.contractorSummary = commercialContractorSummary(line);
            // Both lists share one set of ids, and insert replaces an earlier entry. If a
            // provisional sum and a variation both have id 7, the variation is kept because its
            // list is walked second.
            lines.insert(id, live);
        }
    }
    return lines;
}

QList<AdjudicationCommercialIssueEntry> commercialIssueLogFromJson(const std::optional<QString> &text) {
    const std::optional<QJsonObject> document = evidenceDocumentMap(text);
    if (!document || !document->value(QLatin1String("financial_issue_log")).isArray()) {
        return {};
    }
    // Built once, before the loop over links, because items of several links may refer to the same
    // line. It stays const, so the iterators taken from it below remain valid.
    const QHash<qint64, AdjudicationCommercialLiveLine> live = commercialLiveLines(*document);
    QList<AdjudicationCommercialIssueEntry> entries;
    for (const auto elements = document->value(QLatin1String("financial_issue_log")).toArray();
         const QJsonValue &element : elements) {
        if (!element.isObject()) {
            continue;
        }
        const QJsonObject link = element.toObject();
        AdjudicationCommercialIssueEntry entry;
        for (const auto itemValues = listOf(link.value(QLatin1String("items")));
             const QJsonValue &itemValue : itemValues) {
            if (!itemValue.isObject()) {
                continue;
            }
            const QJsonObject captured = itemValue.toObject();
            const qint64 lineId =
                jsonWhole(captured.value(QLatin1String("line_id")), 0, Fraction::truncated, NumberText::whole);
            const auto found = lineId == 0 ? live.constEnd() : live.constFind(lineId);
            const QString bqRef = commercialText(captured.value(QLatin1String("bq_ref")));
            AdjudicationCommercialIssueItem item;
            // The requested date is printed as its stored text, not through dateTime. With all
            // three parts missing the summary is "-", so itemSummary still prints a line for it.
            item.requestSummary = join({commercialText(captured.value(QLatin1String("requested_by"))),
                                        commercialText(captured.value(QLatin1String("requested_date"))),
                                        labelled(QStringLiteral("B/Q "), bqRef)});
            item.section = commercialText(captured.value(QLatin1String("section")));
            item.item = commercialText(captured.value(QLatin1String("item")));
            item.description = commercialText(captured.value(QLatin1String("description")));
            item.omit = commercialText(captured.value(QLatin1String("omit")));
            item.add = commercialText(captured.value(QLatin1String("add")));
            item.capturedStatus = commercialText(captured.value(QLatin1String("status")), QStringLiteral("Pending"));
            // The line's present state wins over the captured one, while the description, amounts
            // and captured status stay as they were issued. An item captured as "Pending" whose
            // line now reads "Approved" prints "Captured status: Pending" in one summary and
            // "Contractor status: Approved" in another.
            if (found != live.constEnd()) {
                item.contractorStatus = found->status;
                item.clientStatus = found->clientStatus;
                item.clientRespondedAt = found->clientRespondedAt;
                item.clientComment = found->clientComment;
                item.contractorSummary = found->contractorSummary;
            } else {
                // Without a matching line, the captured values are the only ones to show, so the
                // contractor status repeats the captured status.
                item.contractorStatus = item.capturedStatus;
                item.clientStatus =
                    commercialText(captured.value(QLatin1String("client_status")), QStringLiteral("Pending"));
                item.clientRespondedAt = commercialDate(captured.value(QLatin1String("client_responded_at")));
                item.contractorSummary = commercialText(captured.value(QLatin1String("contractor_comment")));
            }
            entry.items << item;
        }
        entry.linkLabel =
            commercialText(link.value(QLatin1String("link_label")), QStringLiteral("Commercial review link"));
        entry.issuedAt = commercialDate(link.value(QLatin1String("issued_at")));
        entry.issuedBy = commercialText(link.value(QLatin1String("issued_by")), QStringLiteral("Contractor"));
        entry.issuedTo = commercialText(link.value(QLatin1String("issued_to")), QStringLiteral("Client"));
        entries << entry;
    }
    // An undated link counts as issued on 1 January 1900, so it comes first.
    const QDateTime undated(QDate(1900, 1, 1), QTime(0, 0));
    // Issue dates are compared as moments in time, not as text. Links with the same date, and the
    // undated ones among themselves, keep their document order.
    std::stable_sort(entries.begin(), entries.end(),
                     [&undated](const AdjudicationCommercialIssueEntry &a, const AdjudicationCommercialIssueEntry &b) {
                         return a.issuedAt.value_or(undated) < b.issuedAt.value_or(undated);
                     });
    return entries;
}

// The first matching word decides, so the order of the tests is part of the rule. "Architect
// awaiting client" gives "Client", and "Delivery missed by contractor" gives "Contractor". Words
// are found anywhere in the reason, so "subcontractor" also counts as "Contractor". The trade is
// used only when no word matches.
QString movementResponsibility(const ProgrammeMovement &movement) {
    const QString reason = movement.reason.toLower();
    if (reason.contains(QLatin1String("client"))) {
        return QStringLiteral("Client");
    }
    if (reason.contains(QLatin1String("designer")) || reason.contains(QLatin1String("architect")) ||
        reason.contains(QLatin1String("design team"))) {
        return QStringLiteral("Client design team");
    }
    if (reason.contains(QLatin1String("contractor"))) {
        return QStringLiteral("Contractor");
    }
    if (reason.contains(QLatin1String("supplier")) || reason.contains(QLatin1String("delivery"))) {
        return QStringLiteral("Supplier / delivery");
    }
    const QString trade = movement.trade.trimmed();
    return trade.isEmpty() ? QStringLiteral("Unallocated") : trade;
}

// Only the first count is read: "3 days, then 4 days" gives 3 and "12D" gives 12. "2 weeks" gives
// none, as no other unit is converted.
std::optional<qint64> delayLogImpactDays(const std::optional<QString> &impact) {
    // The unit must end its word: "10 drawings" or "3 deliveries" are not days.
    static const QRegularExpression days(QStringLiteral(R"((\d+)\s*(?:days?|d)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!impact) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = days.match(*impact);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // The pattern accepts any number of digits, so a count too large for 64 bits fails here and
    // gives none instead of a wrong number.
    const qint64 number = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Adds up the days of three sources under one party name. A movement of 3 days with the reason
// "Client change" and a log of "2 days" against "Client" make one total of 5. Names must match
// exactly after trimming, case included, so "client" would be a separate party.
QList<PartyDelayDays> delayDaysByParty(const QList<ProjectActionItem> &records, const QList<DelayLog> &delayLogs,
                                       const QList<ProgrammeMovement> &movements) {
    QList<PartyDelayDays> totals;
    const auto add = [&totals](const QString &partyText, qint64 days) {
        const QString trimmed = partyText.trimmed();
        const QString party = trimmed.isEmpty() ? QStringLiteral("Unallocated") : trimmed;
        for (PartyDelayDays &total : totals) {
            if (total.party == party) {
                total.days += days;
                return;
            }
        }
        totals.append(PartyDelayDays{party, days});
    };
    for (const ProgrammeMovement &movement : movements) {
        // The start movement counts only when the finish did not move. Finish 0 and start 4 gives
        // 4 days, but finish -2 and start 5 gives -2, which the next test leaves out as no delay.
        const qint64 days = movement.finishDeltaDays != 0 ? movement.finishDeltaDays : movement.startDeltaDays;
        if (days >= 1) {
            add(movementResponsibility(movement), days);
        }
    }
    for (const ProjectActionItem &record : records) {
        if (record.delayDaysClaimed >= 1) {
            add(joinText({record.ownerCompany, record.ownerName, record.ownerType, record.riskAllocation}),
                record.delayDaysClaimed);
        }
    }
    for (const DelayLog &log : delayLogs) {
        const std::optional<qint64> days = delayLogImpactDays(log.impact);
        if (days && *days >= 1) {
            add(log.responsibleParty.value_or(QString()), *days);
        }
    }
    // Largest total first. Equal totals keep the order in which the parties were first met:
    // movements, then records, then delay logs.
    std::stable_sort(totals.begin(), totals.end(),
                     [](const PartyDelayDays &a, const PartyDelayDays &b) { return a.days > b.days; });
    return totals;
}

// The first match wins here too, so "Internal pre-check" is "Pre-handover", not "Internal". Text
// that matches nothing, blank text included, is "Handover".
QString normaliseSnagType(const QString &text) {
    const QString lowered = text.trimmed().toLower();
    if (lowered.contains(QLatin1String("defect"))) {
        return QStringLiteral("Defects");
    }
    if (lowered.contains(QLatin1String("pre"))) {
        return QStringLiteral("Pre-handover");
    }
    if (lowered.contains(QLatin1String("internal"))) {
        return QStringLiteral("Internal");
    }
    return QStringLiteral("Handover");
}

// Tries the metadata's list type, then its title, then the record's source. A stored list type is
// returned as written apart from the trim; only the title and the source are reduced to the four
// fixed names.
QString snagListType(const ProjectActionItem &record) {
    std::optional<QCborMap> meta;
    for (const QCborMap &entry : record.clientJournal) {
        if (entry.value(QStringLiteral("type")).toString() == QLatin1String("snag-meta")) {
            // The loop does not stop at the first match, so the last metadata entry in the journal
            // replaces any earlier one.
            meta = entry;
        }
    }
    if (meta) {
        const QString listType = meta->value(QStringLiteral("list_type")).toString().trimmed();
        if (!listType.isEmpty()) {
            return listType;
        }
        const QString listTitle = meta->value(QStringLiteral("list_title")).toString().trimmed();
        if (!listTitle.isEmpty()) {
            return normaliseSnagType(listTitle);
        }
    }
    return normaliseSnagType(record.source);
}

// Either the tag or the category makes a record a snag, and its list type can then rule it out.
// The type is lowered first because a stored one may be in any case: "INTERNAL" is left out like
// "Internal". The whole text must match, so "Defects" and "Handover" stay in.
bool isSnagItem(const ProjectActionItem &record) {
    if (!record.tags.contains(QLatin1String("snag-list")) && record.category.toLower() != QLatin1String("snag")) {
        return false;
    }
    const QString listType = snagListType(record).toLower();
    return listType != QLatin1String("pre-handover") && listType != QLatin1String("internal");
}

} // namespace evidence_report_data

// The omit and add lines are printed even without an amount, as a bare "Omit" or "Add", so these
// two lines stay in every block.
QString AdjudicationCommercialIssueEntry::itemSummary() const {
    return evidence_report_data::itemBlocks(items, [](const AdjudicationCommercialIssueItem &item) {
        return QList<std::optional<QString>>{
            evidence_report_data::firstLine(item),
            item.description,
            item.requestSummary,
            item.omit.isEmpty() ? QStringLiteral("Omit") : QStringLiteral("Omit ") + item.omit,
            item.add.isEmpty() ? QStringLiteral("Add") : QStringLiteral("Add ") + item.add,
            QStringLiteral("Captured status: ") + item.capturedStatus,
        };
    });
}

// The response date is tested before its label is added, because dateTime gives "-" for none and
// the block would then show "Responded: -".
QString AdjudicationCommercialIssueEntry::clientResponseSummary() const {
    return evidence_report_data::itemBlocks(items, [](const AdjudicationCommercialIssueItem &item) {
        return QList<std::optional<QString>>{
            evidence_report_data::firstLine(item),
            QStringLiteral("Client status: ") + item.clientStatus,
            item.clientRespondedAt ? std::optional<QString>(QStringLiteral("Responded: ") +
                                                            evidence_report_data::dateTime(item.clientRespondedAt))
                                   : std::nullopt,
            evidence_report_data::labelled(QStringLiteral("Client comment: "), item.clientComment),
        };
    });
}

// A summary taken from a current line is at least "-", so it always adds a line to the block. A
// captured contractor comment can be empty, and its line is then left out.
QString AdjudicationCommercialIssueEntry::contractorResponseSummary() const {
    return evidence_report_data::itemBlocks(items, [](const AdjudicationCommercialIssueItem &item) {
        return QList<std::optional<QString>>{
            evidence_report_data::firstLine(item),
            QStringLiteral("Contractor status: ") + item.contractorStatus,
            item.contractorSummary.isEmpty() ? std::nullopt : std::optional<QString>(item.contractorSummary),
        };
    });
}

// Keeps the days from project start to proposed hand-over, both ends included, in date order. A
// missing date leaves its side open, so a project with neither keeps every day. Several entries
// for one day all stay, in their given order.
QList<ProjectWeatherDay> projectEvidenceWeatherDays(const Project &project, const QList<ProjectWeatherDay> &days) {
    const std::optional<QDate> from = project.projectStartDate;
    const std::optional<QDate> to = project.proposedHandoverDate;
    QList<ProjectWeatherDay> window;
    for (const ProjectWeatherDay &day : days) {
        const QDate date = day.day();
        // The validity tests matter because an invalid QDate compares as earlier than any valid
        // one: an invalid hand-over date would otherwise shut out every dated day.
        if ((from && from->isValid() && date < *from) || (to && to->isValid() && date > *to)) {
            continue;
        }
        window << day;
    }
    std::stable_sort(window.begin(), window.end(),
                     [](const ProjectWeatherDay &a, const ProjectWeatherDay &b) { return a.day() < b.day(); });
    return window;
}

} // namespace pellorin::reports
