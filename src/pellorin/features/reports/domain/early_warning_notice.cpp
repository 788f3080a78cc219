/*
 * Carries a potential contract event between the form, the notice and the stored register record.
 * openingForm fills a form from an existing record or from defaults, formNotice checks it and
 * makes a notice, and registerItem writes that notice into a ProjectActionItem. The record's
 * details are one labelled text: registerDetails writes it and PotentialEventDetails::parse reads
 * it back, so labels, block order and line wordings must stay in step on both sides. Data with no
 * label there, such as position, contact details and attachments, travels in typed client journal
 * entries.
 */
#include "features/reports/domain/early_warning_notice.h"

#include "core/values/json_value_text.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellorin::reports {

namespace early_warning_notice {
namespace {

// These wordings are stored in the details text and compared with it when a record is reopened.
// Changing one means records saved with the earlier wording no longer tick the matching box,
// unless openingForm accepts that wording too.
constexpr auto pricesLine = "the total of the Prices";
constexpr auto completionLine = "the Completion Date";
constexpr auto keyDatesLine = "achievement of any Key Dates";
constexpr auto qualityLine = "the quality or performance of the works";
constexpr auto sequencingLine = "the sequencing, access, procurement, or delivery of the works";

QString utf8Text(const char *text) { return QString::fromUtf8(text); }

// The dot must match line breaks here, because descriptions, impacts and mitigations can run over
// several lines.
const QRegularExpression::PatternOptions sectionOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

std::optional<QString> nonBlank(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The last non-overlapping match's first group, trimmed; none for no match or a blank group.
std::optional<QString> lastCapture(const QRegularExpression &pattern, const QString &text) {
    // A later match replaces an earlier one even when the later one is blank, so a blank last
    // value gives none rather than the value before it.
    std::optional<QString> found;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        found = matches.next().captured(1);
    }
    return found ? nonBlank(*found) : std::nullopt;
}

// The stretch between `from` and `to`, or from `from` to the end of the text when `to` is empty.
std::optional<QString> section(const QString &text, const char *from, const char *to) {
    // Both labels are escaped, so any punctuation in them is matched literally. The lazy group
    // stops at the first `to` after `from`; when `to` is a label that does not follow, nothing
    // matches and the section reads as none.
    const QString end = to ? QRegularExpression::escape(utf8Text(to)) : QStringLiteral("\\z");
    const QRegularExpression pattern(QRegularExpression::escape(utf8Text(from)) + QStringLiteral("\\s*(.*?)\\s*") + end,
                                     sectionOptions);
    return lastCapture(pattern, text);
}

// The rest of the label's line. Only spaces and tabs are skipped after the label, so a blank value
// never takes the next line's text.
std::optional<QString> lineValue(const QString &text, const char *label) {
    const QRegularExpression pattern(QRegularExpression::escape(utf8Text(label)) +
                                         QStringLiteral("[ \\t]*([^\\r\\n]*)"),
                                     QRegularExpression::CaseInsensitiveOption);
    return lastCapture(pattern, text);
}

QString journalText(const QCborMap &entry, const char *key) {
    return jsonValueText(entry.value(utf8Text(key))).trimmed();
}

// A missing text is written as an explicit null, so the key is present in the entry either way.
QCborValue optionalText(const std::optional<QString> &text) { return text ? QCborValue(*text) : QCborValue(nullptr); }

// The first value that is not blank, trimmed; empty when there is none.
QString firstNonBlank(std::initializer_list<std::optional<QString>> values) {
    for (const std::optional<QString> &value : values) {
        if (value && !value->trimmed().isEmpty()) {
            return value->trimmed();
        }
    }
    return QString();
}

// The fallback is returned as given, without trimming or a blank check, which lets calls be nested
// to form a chain of fallbacks.
QString orDefault(const QString &text, const QString &fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace
} // namespace early_warning_notice

namespace early_warning_notice {

QStringList frameworkChoices() {
    return {QStringLiteral("Not set"), QStringLiteral("NEC"), QStringLiteral("JCT"), QStringLiteral("Bespoke"),
            QStringLiteral("Other")};
}

QStringList purposeChoices() {
    return {QStringLiteral("NEC Early Warning"), QStringLiteral("JCT delay / potential Relevant Event notification"),
            QStringLiteral("Bespoke contractual notification"), QStringLiteral("General client risk notification"),
            QStringLiteral("Other")};
}

// "Sent to client", "Acknowledged" and "Closed" are spelled out again in openingStatus, so a
// change here needs the same change there.
QStringList statusChoices() {
    return {QStringLiteral("Logged only"), QStringLiteral("Sent to client"), QStringLiteral("Acknowledged"),
            QStringLiteral("Closed")};
}

} // namespace early_warning_notice

// The order is fixed by the checks, not by the user's choices, and registerDetails lists the lines
// in this same order.
QStringList EarlyWarningNotice::affectedItems() const {
    QStringList lines;
    if (affectsPrices) {
        lines << early_warning_notice::utf8Text(early_warning_notice::pricesLine);
    }
    if (affectsCompletionDate) {
        lines << early_warning_notice::utf8Text(early_warning_notice::completionLine);
    }
    if (affectsKeyDates) {
        lines << early_warning_notice::utf8Text(early_warning_notice::keyDatesLine);
    }
    if (affectsQuality) {
        lines << early_warning_notice::utf8Text(early_warning_notice::qualityLine);
    }
    if (affectsSequencing) {
        lines << early_warning_notice::utf8Text(early_warning_notice::sequencingLine);
    }
    return lines;
}

// Text that lacks the description label gives an empty result with `structured` left unset.
// openingForm relies on that to tell free text, which it shows whole as the description, from text
// laid out by registerDetails.
PotentialEventDetails PotentialEventDetails::parse(const std::optional<QString> &details, int depth) {
    using namespace early_warning_notice;
    const QString text = details.value_or(QString()).trimmed();
    PotentialEventDetails result;
    if (text.isEmpty() || !text.contains(early_warning_notice::utf8Text(descriptionLabel), Qt::CaseInsensitive)) {
        return result;
    }
    result.description = early_warning_notice::section(text, descriptionLabel, affectsLabel);
    if (depth < 2 && result.description &&
        result.description->contains(early_warning_notice::utf8Text(descriptionLabel), Qt::CaseInsensitive)) {
        return parse(result.description, depth + 1);
    }
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    static const QRegularExpression leadingDash(QStringLiteral("^-\\s*"));
    const QString affected = early_warning_notice::section(text, affectsLabel, impactLabel).value_or(QString());
    for (const QString &piece : affected.split(lineBreaks)) {
        // Undoes the list marks registerDetails adds: "- the Completion Date" becomes "the
        // Completion Date", the form openingForm compares with. Without this the exact comparisons
        // would fail.
        const QString line = piece.trimmed().remove(leadingDash).trimmed();
        if (!line.isEmpty()) {
            result.affectedItems << line;
        }
    }
    result.contractFramework = early_warning_notice::lineValue(text, frameworkLabel);
    result.communicationPurpose = early_warning_notice::lineValue(text, purposeLabel);
    result.subject = early_warning_notice::lineValue(text, subjectLabel);
    // The impact is found only if the mitigation label follows it. Mitigation has no label after
    // it, so it runs to the end of the text, line breaks included.
    result.impact = early_warning_notice::section(text, impactLabel, mitigationLabel);
    result.mitigation = early_warning_notice::section(text, mitigationLabel, nullptr);
    result.structured = true;
    return result;
}

PotentialEventAttachment PotentialEventAttachment::fromJournal(const QCborMap &entry, const Instant &now) {
    PotentialEventAttachment attachment;
    attachment.fileName = early_warning_notice::orDefault(early_warning_notice::journalText(entry, "file_name"),
                                                          QStringLiteral("Correspondence.pdf"));
    attachment.storagePath = early_warning_notice::journalText(entry, "storage_path");
    const std::optional<Instant> uploaded = Instant::parse(early_warning_notice::journalText(entry, "uploaded_at"));
    attachment.uploadedAt = uploaded && uploaded->isValid() ? *uploaded : now;
    return attachment;
}

// The keys must match those fromJournal reads. The type is how registerItem and openingForm
// recognise the entry among the others in the journal.
QCborMap PotentialEventAttachment::toJournal() const {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), early_warning_notice::utf8Text(early_warning_notice::correspondenceEntryType));
    entry.insert(QStringLiteral("file_name"), fileName);
    entry.insert(QStringLiteral("storage_path"), storagePath);
    entry.insert(QStringLiteral("uploaded_at"), uploadedAt.toIsoUtc());
    return entry;
}

namespace early_warning_notice {

// PE and EW references share one number series, and the result carries the PE prefix in either
// case. With "PE-007" and "EW-12" on record the highest is 12 and the result is "PE-013"; with no
// numbered reference it is "PE-001". References with another prefix are ignored.
QString nextReference(const QList<ProjectActionItem> &records) {
    static const QRegularExpression numbered(QStringLiteral("(?:PE|EW)-?(\\d+)"));
    qint64 highest = 0;
    for (const ProjectActionItem &record : records) {
        const QString reference = record.displayReference().toUpper();
        if (!reference.startsWith(u"PE") && !reference.startsWith(u"EW")) {
            continue;
        }
        const QRegularExpressionMatch match = numbered.match(reference);
        bool ok = false;
        // Digits too large for an int fail to convert and count as 0, so such a reference does not
        // affect the next number.
        const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        highest = std::max<qint64>(highest, ok ? number : 0);
    }
    // Three digits is a minimum width, not a limit: after 999 comes "PE-1000". The sum is done in
    // 64 bits, so adding one to the largest int does not overflow.
    return QStringLiteral("PE-") + QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

// Takes framework, purpose and status apart from the notice, which does not hold them.
QString registerDetails(const EarlyWarningNotice &notice, const QString &framework, const QString &purpose,
                        const QString &status) {
    QStringList affected;
    for (const QString &line : notice.affectedItems()) {
        affected << QStringLiteral("- ") + line;
    }
    // The order of blocks is part of the format. parse reads the description up to the affects
    // label, the affected lines up to the impact label and the impact up to the mitigation label,
    // so moving a block would lose or mix sections. The status line is not read back by parse;
    // openingForm takes the status from the record itself.
    const QStringList blocks{
        early_warning_notice::utf8Text(frameworkLabel) + QLatin1Char(' ') + framework,
        early_warning_notice::utf8Text(purposeLabel) + QLatin1Char(' ') + purpose,
        early_warning_notice::utf8Text(statusLabel) + QLatin1Char(' ') + status,
        early_warning_notice::utf8Text(subjectLabel) + QLatin1Char(' ') + notice.subject,
        early_warning_notice::utf8Text(descriptionLabel) + QLatin1Char('\n') + notice.description,
        early_warning_notice::utf8Text(affectsLabel) + QLatin1Char('\n') + affected.join(QLatin1Char('\n')),
        early_warning_notice::utf8Text(impactLabel) + QLatin1Char('\n') + notice.impact,
        early_warning_notice::utf8Text(mitigationLabel) + QLatin1Char('\n') + notice.mitigation,
    };
    return blocks.join(QStringLiteral("\n\n"));
}

// Makes a lower-case tag part with hyphens between words: "NEC Early Warning" gives
// "nec-early-warning", and "JCT delay / potential Relevant Event notification" gives
// "jct-delay-potential-relevant-event-notification". Letters outside a to z count as separators.
QString tagValue(const QString &text) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString value = text.trimmed().toLower().replace(others, QStringLiteral("-"));
    // A whole run of other characters has already become one hyphen, so taking off a single one at
    // each end is enough. Text with no letters or digits ends up empty.
    if (value.startsWith(QLatin1Char('-'))) {
        value.remove(0, 1);
    }
    if (value.endsWith(QLatin1Char('-'))) {
        value.chop(1);
    }
    return value;
}

// Adds to the earlier tags and removes none. A tag is appended only when its exact text is absent,
// so saving again with the same framework and purpose leaves the list as it was.
QStringList mergeTags(const std::optional<QStringList> &previous, const QString &framework, const QString &purpose) {
    QStringList tags = previous.value_or(QStringList());
    for (const QString &tag :
         {QStringLiteral("potential-contract-event"), QStringLiteral("contract-framework:") + tagValue(framework),
          QStringLiteral("communication-purpose:") + tagValue(purpose)}) {
        if (!tags.contains(tag)) {
            tags << tag;
        }
    }
    return tags;
}

ProjectActionItem registerItem(const EarlyWarningNotice &notice, const PotentialEventSave &save) {
    // An edit keeps every column this record format does not own: the client's answer, the closing
    // time, the links and the delay and cost figures other screens recorded.
    ProjectActionItem item = save.edited ? save.edited->editedCopy() : ProjectActionItem();
    // The creation time is set for a new record only; an edit keeps its own, and just the update
    // time below moves to `now`.
    if (!save.edited) {
        item.createdAt = save.now;
    }
    item.id = save.recordId;
    item.projectId = notice.project.id;
    item.workspaceId = notice.project.workspaceId;
    item.reference = notice.reference;
    item.category = early_warning_notice::utf8Text(category);
    item.source = early_warning_notice::utf8Text(source);
    item.title = notice.brief;
    item.details = registerDetails(notice, save.framework, save.purpose, save.status);
    item.status = save.status;
    item.priority = QStringLiteral("Amber");
    item.riskAllocation = QStringLiteral("Shared / mitigation required");
    item.ownerType = QStringLiteral("Client");
    item.ownerName = notice.issuedTo;
    item.ownerCompany = notice.project.clientName;
    item.raisedBy = notice.raisedBy;
    item.raisedAt = Instant::fromDateTime(notice.noticeDate);
    item.dueAt = item.raisedAt;
    // The column follows the two date flags on each save, so an edit that clears both also clears
    // a linked activity recorded earlier.
    if (notice.affectsCompletionDate || notice.affectsKeyDates) {
        item.linkedProgrammeActivity = early_warning_notice::utf8Text(programmeImpactActivity);
    } else {
        item.linkedProgrammeActivity.reset();
    }
    item.evidenceNote = early_warning_notice::utf8Text(evidenceNote);

    // Entries of other types, such as client responses, are kept in their order. The
    // correspondence and meta entries are left out here and written anew below, so the journal
    // does not gather copies with each save. It follows that `save.attachments` must hold the full
    // list, stored ones included: one that is missing from it disappears from the record.
    QList<QCborMap> journal;
    for (const QCborMap &entry : item.clientJournal) {
        const QString type = early_warning_notice::journalText(entry, "type");
        if (type != early_warning_notice::utf8Text(correspondenceEntryType) &&
            type != early_warning_notice::utf8Text(metaEntryType)) {
            journal << entry;
        }
    }
    // Holds the details of the person raising the event, which the labelled text has no place for.
    // openingForm reads these keys back and prefers them to the record's own columns.
    QCborMap meta;
    meta.insert(QStringLiteral("type"), early_warning_notice::utf8Text(metaEntryType));
    meta.insert(QStringLiteral("raised_by"), notice.raisedBy);
    meta.insert(QStringLiteral("position"), early_warning_notice::optionalText(notice.position));
    meta.insert(QStringLiteral("company"), notice.company);
    meta.insert(QStringLiteral("contact_details"), early_warning_notice::optionalText(notice.contactDetails));
    meta.insert(QStringLiteral("recorded_at"), save.now.toIsoUtc());
    journal << meta;
    for (const PotentialEventAttachment &attachment : save.attachments) {
        journal << attachment.toJournal();
    }
    item.clientJournal = journal;
    item.tags = mergeTags(save.edited ? std::optional<QStringList>(save.edited->tags) : std::nullopt, save.framework,
                          save.purpose);
    item.updatedAt = save.now;
    return item;
}

// A project "Riverside" with the brief " roof leak " gives "Potential Event - Riverside - roof
// leak". A blank brief adds nothing, so no loose dash is left at the end.
QString subjectFor(const QString &projectName, const QString &brief) {
    QString subject = QStringLiteral("Potential Event - ") + projectName;
    if (!brief.trimmed().isEmpty()) {
        subject += QStringLiteral(" - ") + brief.trimmed();
    }
    return subject;
}

// Maps the stored status to one the form offers, ignoring case and outer spaces: "completed" opens
// as "Closed". Any status not listed here, a blank one included, opens as the default.
QString openingStatus(const QString &recordStatus) {
    const QString status = recordStatus.trimmed().toLower();
    if (status == u"sent outside pellorin" || status == u"sent to client") {
        return QStringLiteral("Sent to client");
    }
    if (status == u"acknowledged") {
        return QStringLiteral("Acknowledged");
    }
    if (status == u"closed" || status == u"complete" || status == u"completed") {
        return QStringLiteral("Closed");
    }
    return early_warning_notice::utf8Text(defaultStatus);
}

// With no edited record this gives a new form with the next reference. For an edit, most texts
// come from the first source that is not blank: the parsed details or the meta entry, then the
// record's columns, then the project or company.
PotentialEventForm openingForm(const QList<ProjectActionItem> &records, const QString &companyName,
                               const std::optional<ProjectActionItem> &edited, const Project &project,
                               const QDateTime &now) {
    PotentialEventForm form;
    const PotentialEventDetails details =
        PotentialEventDetails::parse(edited ? edited->details : std::optional<QString>());
    std::optional<QCborMap> meta;
    if (edited) {
        for (const QCborMap &entry : edited->clientJournal) {
            const QString type = early_warning_notice::journalText(entry, "type");
            if (type == early_warning_notice::utf8Text(metaEntryType)) {
                // Should the journal hold several meta entries, the last one wins.
                meta = entry;
            } else if (type == early_warning_notice::utf8Text(correspondenceEntryType)) {
                const PotentialEventAttachment attachment = PotentialEventAttachment::fromJournal(entry);
                if (!attachment.storagePath.isEmpty()) {
                    form.attachments << attachment;
                }
            }
        }
        form.status = openingStatus(edited->status);
    }
    // A key absent from the meta entry gives text rather than none; firstNonBlank skips blank
    // text, so the next source is still tried. The lambda refers to `meta`, so it is used only
    // after the loop above has set it.
    const auto metaText = [&meta](const char *key) -> std::optional<QString> {
        return meta ? std::optional<QString>(early_warning_notice::journalText(*meta, key)) : std::nullopt;
    };
    form.framework = details.contractFramework.value_or(early_warning_notice::utf8Text(defaultFramework));
    form.purpose = details.communicationPurpose.value_or(early_warning_notice::utf8Text(defaultPurpose));
    const QStringList &lines = details.affectedItems;
    // With no affected lines, for a new event or free-text details, these four flags keep the
    // values the form starts with. Once there is at least one line, each flag is set from the
    // list, to false as well as to true.
    if (!lines.isEmpty()) {
        form.affectsPrices = lines.contains(early_warning_notice::utf8Text(early_warning_notice::pricesLine));
        form.affectsCompletionDate =
            lines.contains(early_warning_notice::utf8Text(early_warning_notice::completionLine));
        form.affectsKeyDates = lines.contains(early_warning_notice::utf8Text(early_warning_notice::keyDatesLine));
        // Matched on a fragment, so a line with other words around it still ticks the box, while
        // the three above need the exact wording.
        form.affectsSequencing = std::any_of(lines.begin(), lines.end(), [](const QString &line) {
            return line.contains(QStringLiteral("sequencing, access, procurement"));
        });
    }
    // Two wordings are accepted, with and without "or performance". This flag is set even when the
    // list is empty, and is then false.
    form.affectsQuality = lines.contains(early_warning_notice::utf8Text(early_warning_notice::qualityLine)) ||
                          lines.contains(QStringLiteral("the quality of the works"));
    // The stored instant is turned into local time for the form; registerItem turns it back into
    // an instant on saving.
    form.noticeDate = edited && edited->raisedAt.isValid() ? edited->raisedAt.toDateTime().toLocalTime() : now;

    const QString storedReference = edited ? edited->displayReference() : QString();
    const QString upper = storedReference.toUpper();
    // A record being edited keeps its reference if it starts with PE or EW, in any case and as
    // stored. With another prefix, such as "RFI-004", it is offered the next number of the PE
    // series.
    form.reference =
        edited && (upper.startsWith(u"PE") || upper.startsWith(u"EW")) ? storedReference : nextReference(records);
    form.brief = edited ? edited->title : QString();
    form.subject = details.subject.value_or(subjectFor(project.projectName, form.brief));
    // Remembers the subject the form opened with, whether it was built from project and brief or
    // read from stored details, so a later change can be told apart from it.
    form.automaticSubject = form.subject;

    const std::optional<QString> surveyor = externalProjectTeamNullable(project.quantitySurveyorName);
    // May stay empty, as for each new event; formNotice then puts "Contract Administrator" in its
    // place.
    form.issuedTo = early_warning_notice::firstNonBlank({edited ? edited->ownerName : std::nullopt});
    form.recordedBy = early_warning_notice::firstNonBlank(
        {metaText("raised_by"), edited ? edited->raisedBy : std::nullopt, surveyor, companyName});
    form.position = early_warning_notice::firstNonBlank({metaText("position"), QStringLiteral("Quantity Surveyor")});
    form.company = early_warning_notice::firstNonBlank({metaText("company"), companyName});
    form.contactDetails = early_warning_notice::firstNonBlank(
        {metaText("contact_details"), externalProjectTeamNullable(project.quantitySurveyorEmail),
         externalProjectTeamNullable(project.quantitySurveyorPhone)});
    // Details that were not structured are shown whole as the description. Structured ones are
    // not, since that would put every label and section into this one field; the evidence note is
    // the last resort.
    form.description = early_warning_notice::firstNonBlank(
        {details.description, edited && !details.structured ? edited->details : std::nullopt,
         edited ? edited->evidenceNote : std::nullopt});
    std::optional<QString> delayDays;
    // Only a positive claim gives a sentence: 12 gives "12 delay days identified." It is used when
    // neither the details nor the linked activity offers an impact.
    if (edited && edited->delayDaysClaimed > 0) {
        delayDays = QString::number(edited->delayDaysClaimed) + QStringLiteral(" delay days identified.");
    }
    form.impact = early_warning_notice::firstNonBlank(
        {details.impact, edited ? edited->linkedProgrammeActivity : std::nullopt, delayDays});
    form.mitigation =
        early_warning_notice::firstNonBlank({details.mitigation, edited ? edited->clientComment : std::nullopt});
    return form;
}

std::optional<EarlyWarningNotice> formNotice(const PotentialEventForm &form, const Project &project,
                                             const QString &companyName) {
    // Brief, description, impact and mitigation are required. If one is blank there is no notice,
    // so callers must check the result before saving.
    if (form.brief.trimmed().isEmpty() || form.description.trimmed().isEmpty() || form.impact.trimmed().isEmpty() ||
        form.mitigation.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QString notRecorded = QStringLiteral("Not recorded.");
    EarlyWarningNotice notice;
    notice.project = project;
    notice.reference = early_warning_notice::orDefault(form.reference, QStringLiteral("PE-001"));
    notice.subject = early_warning_notice::orDefault(form.subject, subjectFor(project.projectName, form.brief));
    notice.noticeDate = form.noticeDate;
    // Falls back in two steps: the recorder's name, then the company typed in the form, then
    // "Pellorin".
    notice.raisedBy = early_warning_notice::orDefault(
        form.recordedBy, early_warning_notice::orDefault(form.company, QStringLiteral("Pellorin")));
    // A blank position or contact detail becomes none here, and registerItem then stores it as
    // null rather than as an empty text.
    notice.position = early_warning_notice::nonBlank(form.position);
    // The company name passed in is taken as it is, so the notice's company can be empty when both
    // are.
    notice.company = early_warning_notice::orDefault(form.company, companyName);
    notice.contactDetails = early_warning_notice::nonBlank(form.contactDetails);
    notice.issuedTo = early_warning_notice::orDefault(form.issuedTo, QStringLiteral("Contract Administrator"));
    notice.brief = early_warning_notice::orDefault(form.brief, QStringLiteral("Potential event"));
    notice.description = early_warning_notice::orDefault(form.description, notRecorded);
    notice.impact = early_warning_notice::orDefault(form.impact, notRecorded);
    notice.mitigation = early_warning_notice::orDefault(form.mitigation, notRecorded);
    notice.affectsPrices = form.affectsPrices;
    notice.affectsCompletionDate = form.affectsCompletionDate;
    notice.affectsKeyDates = form.affectsKeyDates;
    notice.affectsQuality = form.affectsQuality;
    notice.affectsSequencing = form.affectsSequencing;
    return notice;
}

} // namespace early_warning_notice

} // namespace pellorin::reports
