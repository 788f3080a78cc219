#include "features/reports/domain/early_warning_notice.h"

#include "core/values/json_value_text.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellorin {

namespace {

constexpr auto ewnPricesLine = "the total of the Prices";
constexpr auto ewnCompletionLine = "the Completion Date";
constexpr auto ewnKeyDatesLine = "achievement of any Key Dates";
constexpr auto ewnQualityLine = "the quality or performance of the works";
constexpr auto ewnSequencingLine = "the sequencing, access, procurement, or delivery of the works";

QString ewnU8(const char *text) { return QString::fromUtf8(text); }

const QRegularExpression::PatternOptions ewnSectionOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

std::optional<QString> ewnNonBlank(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The last non-overlapping match's first group, trimmed; none for no match or a blank group.
std::optional<QString> ewnLastCapture(const QRegularExpression &pattern, const QString &text) {
    std::optional<QString> found;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        found = matches.next().captured(1);
    }
    return found ? ewnNonBlank(*found) : std::nullopt;
}

// The stretch between `from` and `to`, or from `from` to the end of the text when `to` is empty.
std::optional<QString> ewnSection(const QString &text, const char *from, const char *to) {
    const QString end = to ? QRegularExpression::escape(ewnU8(to)) : QStringLiteral("\\z");
    const QRegularExpression pattern(QRegularExpression::escape(ewnU8(from)) + QStringLiteral("\\s*(.*?)\\s*") + end,
                                     ewnSectionOptions);
    return ewnLastCapture(pattern, text);
}

// The rest of the label's line. Only spaces and tabs are skipped after the label, so a blank value
// never takes the next line's text.
std::optional<QString> ewnLineValue(const QString &text, const char *label) {
    const QRegularExpression pattern(QRegularExpression::escape(ewnU8(label)) + QStringLiteral("[ \\t]*([^\\r\\n]*)"),
                                     QRegularExpression::CaseInsensitiveOption);
    return ewnLastCapture(pattern, text);
}

QString ewnJournalText(const QCborMap &entry, const char *key) {
    return jsonValueText(entry.value(ewnU8(key))).trimmed();
}

QCborValue ewnOptionalText(const std::optional<QString> &text) {
    return text ? QCborValue(*text) : QCborValue(nullptr);
}

// The first value that is not blank, trimmed; empty when there is none.
QString ewnFirstNonBlank(std::initializer_list<std::optional<QString>> values) {
    for (const std::optional<QString> &value : values) {
        if (value && !value->trimmed().isEmpty()) {
            return value->trimmed();
        }
    }
    return QString();
}

QString ewnOrDefault(const QString &text, const QString &fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

namespace earlywarning {

QStringList frameworkChoices() {
    return {QStringLiteral("Not set"), QStringLiteral("NEC"), QStringLiteral("JCT"), QStringLiteral("Bespoke"),
            QStringLiteral("Other")};
}

QStringList purposeChoices() {
    return {QStringLiteral("NEC Early Warning"), QStringLiteral("JCT delay / potential Relevant Event notification"),
            QStringLiteral("Bespoke contractual notification"), QStringLiteral("General client risk notification"),
            QStringLiteral("Other")};
}

QStringList statusChoices() {
    return {QStringLiteral("Logged only"), QStringLiteral("Sent to client"), QStringLiteral("Acknowledged"),
            QStringLiteral("Closed")};
}

} // namespace earlywarning

QStringList EarlyWarningNotice::affectedItems() const {
    QStringList lines;
    if (affectsPrices) {
        lines << ewnU8(ewnPricesLine);
    }
    if (affectsCompletionDate) {
        lines << ewnU8(ewnCompletionLine);
    }
    if (affectsKeyDates) {
        lines << ewnU8(ewnKeyDatesLine);
    }
    if (affectsQuality) {
        lines << ewnU8(ewnQualityLine);
    }
    if (affectsSequencing) {
        lines << ewnU8(ewnSequencingLine);
    }
    return lines;
}

PotentialEventDetails PotentialEventDetails::parse(const std::optional<QString> &details, int depth) {
    using namespace earlywarning;
    const QString text = details.value_or(QString()).trimmed();
    PotentialEventDetails result;
    if (text.isEmpty() || !text.contains(ewnU8(descriptionLabel), Qt::CaseInsensitive)) {
        return result;
    }
    result.description = ewnSection(text, descriptionLabel, affectsLabel);
    if (depth < 2 && result.description && result.description->contains(ewnU8(descriptionLabel), Qt::CaseInsensitive)) {
        return parse(result.description, depth + 1);
    }
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    static const QRegularExpression leadingDash(QStringLiteral("^-\\s*"));
    const QString affected = ewnSection(text, affectsLabel, impactLabel).value_or(QString());
    for (const QString &piece : affected.split(lineBreaks)) {
        const QString line = piece.trimmed().remove(leadingDash).trimmed();
        if (!line.isEmpty()) {
            result.affectedItems << line;
        }
    }
    result.contractFramework = ewnLineValue(text, frameworkLabel);
    result.communicationPurpose = ewnLineValue(text, purposeLabel);
    result.subject = ewnLineValue(text, subjectLabel);
    result.impact = ewnSection(text, impactLabel, mitigationLabel);
    result.mitigation = ewnSection(text, mitigationLabel, nullptr);
    result.structured = true;
    return result;
}

PotentialEventAttachment PotentialEventAttachment::fromJournal(const QCborMap &entry, const Instant &now) {
    PotentialEventAttachment attachment;
    attachment.fileName = ewnOrDefault(ewnJournalText(entry, "file_name"), QStringLiteral("Correspondence.pdf"));
    attachment.storagePath = ewnJournalText(entry, "storage_path");
    const std::optional<Instant> uploaded = Instant::parse(ewnJournalText(entry, "uploaded_at"));
    attachment.uploadedAt = uploaded && uploaded->isValid() ? *uploaded : now;
    return attachment;
}

QCborMap PotentialEventAttachment::toJournal() const {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), ewnU8(earlywarning::correspondenceEntryType));
    entry.insert(QStringLiteral("file_name"), fileName);
    entry.insert(QStringLiteral("storage_path"), storagePath);
    entry.insert(QStringLiteral("uploaded_at"), uploadedAt.toIsoUtc());
    return entry;
}

namespace earlywarning {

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
        const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        highest = std::max<qint64>(highest, ok ? number : 0);
    }
    return QStringLiteral("PE-") + QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

QString registerDetails(const EarlyWarningNotice &notice, const QString &framework, const QString &purpose,
                        const QString &status) {
    QStringList affected;
    for (const QString &line : notice.affectedItems()) {
        affected << QStringLiteral("- ") + line;
    }
    const QStringList blocks{
        ewnU8(frameworkLabel) + QLatin1Char(' ') + framework,
        ewnU8(purposeLabel) + QLatin1Char(' ') + purpose,
        ewnU8(statusLabel) + QLatin1Char(' ') + status,
        ewnU8(subjectLabel) + QLatin1Char(' ') + notice.subject,
        ewnU8(descriptionLabel) + QLatin1Char('\n') + notice.description,
        ewnU8(affectsLabel) + QLatin1Char('\n') + affected.join(QLatin1Char('\n')),
        ewnU8(impactLabel) + QLatin1Char('\n') + notice.impact,
        ewnU8(mitigationLabel) + QLatin1Char('\n') + notice.mitigation,
    };
    return blocks.join(QStringLiteral("\n\n"));
}

QString tagValue(const QString &text) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString value = text.trimmed().toLower().replace(others, QStringLiteral("-"));
    if (value.startsWith(QLatin1Char('-'))) {
        value.remove(0, 1);
    }
    if (value.endsWith(QLatin1Char('-'))) {
        value.chop(1);
    }
    return value;
}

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
    if (!save.edited) {
        item.createdAt = save.now;
    }
    item.id = save.recordId;
    item.projectId = notice.project.id;
    item.workspaceId = notice.project.workspaceId;
    item.reference = notice.reference;
    item.category = ewnU8(category);
    item.source = ewnU8(source);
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
    if (notice.affectsCompletionDate || notice.affectsKeyDates) {
        item.linkedProgrammeActivity = ewnU8(programmeImpactActivity);
    } else {
        item.linkedProgrammeActivity.reset();
    }
    item.evidenceNote = ewnU8(evidenceNote);

    QList<QCborMap> journal;
    for (const QCborMap &entry : item.clientJournal) {
        const QString type = ewnJournalText(entry, "type");
        if (type != ewnU8(correspondenceEntryType) && type != ewnU8(metaEntryType)) {
            journal << entry;
        }
    }
    QCborMap meta;
    meta.insert(QStringLiteral("type"), ewnU8(metaEntryType));
    meta.insert(QStringLiteral("raised_by"), notice.raisedBy);
    meta.insert(QStringLiteral("position"), ewnOptionalText(notice.position));
    meta.insert(QStringLiteral("company"), notice.company);
    meta.insert(QStringLiteral("contact_details"), ewnOptionalText(notice.contactDetails));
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

QString subjectFor(const QString &projectName, const QString &brief) {
    QString subject = QStringLiteral("Potential Event - ") + projectName;
    if (!brief.trimmed().isEmpty()) {
        subject += QStringLiteral(" - ") + brief.trimmed();
    }
    return subject;
}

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
    return ewnU8(defaultStatus);
}

PotentialEventForm openingForm(const QList<ProjectActionItem> &records, const QString &companyName,
                               const std::optional<ProjectActionItem> &edited, const Project &project,
                               const QDateTime &now) {
    PotentialEventForm form;
    const PotentialEventDetails details =
        PotentialEventDetails::parse(edited ? edited->details : std::optional<QString>());
    std::optional<QCborMap> meta;
    if (edited) {
        for (const QCborMap &entry : edited->clientJournal) {
            const QString type = ewnJournalText(entry, "type");
            if (type == ewnU8(metaEntryType)) {
                meta = entry;
            } else if (type == ewnU8(correspondenceEntryType)) {
                const PotentialEventAttachment attachment = PotentialEventAttachment::fromJournal(entry);
                if (!attachment.storagePath.isEmpty()) {
                    form.attachments << attachment;
                }
            }
        }
        form.status = openingStatus(edited->status);
    }
    const auto metaText = [&meta](const char *key) -> std::optional<QString> {
        return meta ? std::optional<QString>(ewnJournalText(*meta, key)) : std::nullopt;
    };
    form.framework = details.contractFramework.value_or(ewnU8(defaultFramework));
    form.purpose = details.communicationPurpose.value_or(ewnU8(defaultPurpose));
    const QStringList &lines = details.affectedItems;
    if (!lines.isEmpty()) {
        form.affectsPrices = lines.contains(ewnU8(ewnPricesLine));
        form.affectsCompletionDate = lines.contains(ewnU8(ewnCompletionLine));
        form.affectsKeyDates = lines.contains(ewnU8(ewnKeyDatesLine));
        form.affectsSequencing = std::any_of(lines.begin(), lines.end(), [](const QString &line) {
            return line.contains(QStringLiteral("sequencing, access, procurement"));
        });
    }
    form.affectsQuality =
        lines.contains(ewnU8(ewnQualityLine)) || lines.contains(QStringLiteral("the quality of the works"));
    form.noticeDate = edited && edited->raisedAt.isValid() ? edited->raisedAt.toDateTime().toLocalTime() : now;

    const QString storedReference = edited ? edited->displayReference() : QString();
    const QString upper = storedReference.toUpper();
    form.reference =
        edited && (upper.startsWith(u"PE") || upper.startsWith(u"EW")) ? storedReference : nextReference(records);
    form.brief = edited ? edited->title : QString();
    form.subject = details.subject.value_or(subjectFor(project.projectName, form.brief));
    form.automaticSubject = form.subject;

    const std::optional<QString> surveyor = externalProjectTeamNullable(project.quantitySurveyorName);
    form.issuedTo = ewnFirstNonBlank({edited ? edited->ownerName : std::nullopt});
    form.recordedBy =
        ewnFirstNonBlank({metaText("raised_by"), edited ? edited->raisedBy : std::nullopt, surveyor, companyName});
    form.position = ewnFirstNonBlank({metaText("position"), QStringLiteral("Quantity Surveyor")});
    form.company = ewnFirstNonBlank({metaText("company"), companyName});
    form.contactDetails =
        ewnFirstNonBlank({metaText("contact_details"), externalProjectTeamNullable(project.quantitySurveyorEmail),
                          externalProjectTeamNullable(project.quantitySurveyorPhone)});
    form.description =
        ewnFirstNonBlank({details.description, edited && !details.structured ? edited->details : std::nullopt,
                          edited ? edited->evidenceNote : std::nullopt});
    std::optional<QString> delayDays;
    if (edited && edited->delayDaysClaimed > 0) {
        delayDays = QString::number(edited->delayDaysClaimed) + QStringLiteral(" delay days identified.");
    }
    form.impact =
        ewnFirstNonBlank({details.impact, edited ? edited->linkedProgrammeActivity : std::nullopt, delayDays});
    form.mitigation = ewnFirstNonBlank({details.mitigation, edited ? edited->clientComment : std::nullopt});
    return form;
}

std::optional<EarlyWarningNotice> formNotice(const PotentialEventForm &form, const Project &project,
                                             const QString &companyName) {
    if (form.brief.trimmed().isEmpty() || form.description.trimmed().isEmpty() || form.impact.trimmed().isEmpty() ||
        form.mitigation.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QString notRecorded = QStringLiteral("Not recorded.");
    EarlyWarningNotice notice;
    notice.project = project;
    notice.reference = ewnOrDefault(form.reference, QStringLiteral("PE-001"));
    notice.subject = ewnOrDefault(form.subject, subjectFor(project.projectName, form.brief));
    notice.noticeDate = form.noticeDate;
    notice.raisedBy = ewnOrDefault(form.recordedBy, ewnOrDefault(form.company, QStringLiteral("Pellorin")));
    notice.position = ewnNonBlank(form.position);
    notice.company = ewnOrDefault(form.company, companyName);
    notice.contactDetails = ewnNonBlank(form.contactDetails);
    notice.issuedTo = ewnOrDefault(form.issuedTo, QStringLiteral("Contract Administrator"));
    notice.brief = ewnOrDefault(form.brief, QStringLiteral("Potential event"));
    notice.description = ewnOrDefault(form.description, notRecorded);
    notice.impact = ewnOrDefault(form.impact, notRecorded);
    notice.mitigation = ewnOrDefault(form.mitigation, notRecorded);
    notice.affectsPrices = form.affectsPrices;
    notice.affectsCompletionDate = form.affectsCompletionDate;
    notice.affectsKeyDates = form.affectsKeyDates;
    notice.affectsQuality = form.affectsQuality;
    notice.affectsSequencing = form.affectsSequencing;
    return notice;
}

} // namespace earlywarning

} // namespace pellorin
