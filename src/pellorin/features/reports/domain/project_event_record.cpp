/*
 * Turns a formal submission or a potential event into the content of a printable record: a
 * heading, a list of labelled facts and a list of titled sections. A submission is read from JSON
 * by ProjectFormalSubmissionRecord::fromJson and laid out by formalSubmissionRecordContent. A
 * potential event starts as an action item, whose free-text details are cut at known labels and
 * whose client journal supplies the recorder and the correspondence. Both paths end in addFact and
 * addSection, which drop blank values and the placeholders "Not recorded" and "Not set". The
 * formatting helpers rely on that: they return the placeholder for missing data, and the line
 * disappears without a test at the call.
 */
#include "features/reports/domain/project_event_record.h"

#include "core/values/date_forms.h"
#include "core/errors/app_error.h"
#include "core/values/en_gb_format.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "model/records/domain/project_action_item.h"
#include "features/reports/domain/report_dates.h"

#include <QJsonArray>

#include <cmath>

namespace pellorin::reports {

namespace project_event_record {

// Compares the whole trimmed text without regard to case, so " NOT SET " is dropped while "Not set
// by client" is kept.
bool meaningful(const QString &text) {
    const QString lowered = text.trimmed().toLower();
    return !lowered.isEmpty() && lowered != u"not recorded" && lowered != u"not set";
}

// Cuts out the text after the first occurrence of the label, ignoring case, up to the nearest stop
// label. A missing label gives an empty text, and without a stop the cut runs to the end. In
// "Subject: Crane Potential impact: 3 days" the label ends at 8 and the stop stands at 15, which
// leaves "Crane" after trimming.
QString betweenLabels(const QString &text, const QString &label, const QStringList &stopLabels) {
    const qsizetype found = text.indexOf(label, 0, Qt::CaseInsensitive);
    if (found < 0) {
        return QString();
    }
    const qsizetype start = found + label.size();
    qsizetype end = text.size();
    for (const QString &stop : stopLabels) {
        // The search begins behind the label, so a stop label that stands earlier in the text
        // cannot end the cut.
        const qsizetype at = text.indexOf(stop, start, Qt::CaseInsensitive);
        // Keeps the smallest position found, which makes the order of the stop list irrelevant.
        if (at >= 0 && at < end) {
            end = at;
        }
    }
    return text.mid(start, end - start).trimmed();
}

// Shows the time in the zone of the machine it runs on, so one instant can read differently on two
// machines. An invalid time gives the placeholder that addFact leaves out.
QString dateTime(const Instant &time) {
    if (!time.isValid()) {
        return QStringLiteral("Not recorded");
    }
    return formatDateTimePattern(time.toDateTime().toLocalTime(), u"dd MMM yyyy HH:mm");
}

// An absent date and an invalid one give the same placeholder, which drops a single-date fact but
// stays visible inside datePosition.
QString dateOnly(const std::optional<QDate> &date) {
    return date && date->isValid() ? formatDateMediumPadded(*date) : QStringLiteral("Not recorded");
}

QString potentialEventStatus(const QString &status) {
    const QString text = status.trimmed();
    if (text.isEmpty()) {
        return QStringLiteral("Logged only");
    }
    // The comparison is made in lower case, so the literal must stay lower case too. Any other
    // status is shown trimmed, with its own capitals.
    return text.toLower() == u"sent outside pellorin" ? QStringLiteral("Sent to client") : text;
}

} // namespace project_event_record

namespace {

using project_event_record::dateOnly;
using project_event_record::meaningful;

// A blank text gives none before any parsing, so an empty date field counts as missing.
std::optional<Instant> instantValue(const QJsonValue &value) {
    const QString text = jsonValueText(value).trimmed();
    return text.isEmpty() ? std::nullopt : Instant::parse(text);
}

// The calendar day of a stored date: a zoned time gives its local day, a plain date its own day.
std::optional<QDate> dayOf(const std::optional<Instant> &time) {
    if (!time || !time->isValid()) {
        return std::nullopt;
    }
    return reportCalendarDay(*time);
}

// A missing, blank or unreadable date ends as none, so one bad date does not stop the record from
// being read.
std::optional<QDate> dateValue(const QJsonValue &value) { return dayOf(instantValue(value)); }

// The camel-case member, or its snake-case spelling when the first is absent or null.
QJsonValue eitherKey(const QJsonObject &object, const QString &camel, const QString &snake) {
    const QJsonValue value = object.value(camel);
    // An empty text under the camel-case key still counts as given and is not replaced by the
    // snake-case one.
    return value.isUndefined() || value.isNull() ? object.value(snake) : value;
}

// Builds a line such as "Notice.pdf | uploaded 14 Mar 2025 09:30", or the name alone when the time
// is missing or invalid. The name is tested for emptiness as it is, so callers trim it first.
QString correspondenceLabel(const QString &fileName, const std::optional<Instant> &uploaded) {
    QString label = fileName.isEmpty() ? QStringLiteral("Correspondence.pdf") : fileName;
    if (uploaded && uploaded->isValid()) {
        label += QStringLiteral(" | uploaded ") + project_event_record::dateTime(*uploaded);
    }
    return label;
}

// Leaves out blank parts together with their slash, so a role without a name reads as the role
// alone. With nothing left it gives the placeholder, and the fact is dropped.
QString joined(const QStringList &parts) {
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty()) {
            kept << part.trimmed();
        }
    }
    return kept.isEmpty() ? QStringLiteral("Not recorded") : kept.join(QStringLiteral(" / "));
}

// Three zeros count as nothing recorded, because fromJson hands in 0 for a missing number. One
// value is enough to show all three: 10, 0 and 5 with the unit "days" read "10 / 0 / 5 days".
QString timePosition(qint64 claimed, qint64 assessed, qint64 agreed, const QString &unit) {
    if (claimed == 0 && assessed == 0 && agreed == 0) {
        return QStringLiteral("Not recorded");
    }
    // The unit is free text and goes in last, so a percent sign with a digit in it cannot be taken
    // for the place of a number.
    return QStringLiteral("%1 / %2 / %3 %4").arg(claimed).arg(assessed).arg(agreed).arg(unit);
}

// Follows the rule of timePosition: three zeros give the placeholder, and any other amount shows
// all three, zeros included.
QString moneyPosition(double claimed, double assessed, double agreed) {
    if (claimed == 0 && assessed == 0 && agreed == 0) {
        return QStringLiteral("Not recorded");
    }
    const QString gbp = QStringLiteral("GBP ");
    return formatMoney(claimed, 2, gbp) + QStringLiteral(" / ") + formatMoney(assessed, 2, gbp) +
           QStringLiteral(" / ") + formatMoney(agreed, 2, gbp);
}

// A gap keeps its place, since the position tells which date is which: with a programme date
// alone, "Not recorded" stands before and after it. That longer text is no placeholder to
// meaningful, so the fact is kept.
QString datePosition(const std::optional<QDate> &baseline, const std::optional<QDate> &programme,
                     const std::optional<QDate> &revised) {
    if (!baseline && !programme && !revised) {
        return QStringLiteral("Not recorded");
    }
    return dateOnly(baseline) + QStringLiteral(" / ") + dateOnly(programme) + QStringLiteral(" / ") + dateOnly(revised);
}

// Facts appear in the order of the calls, and a value that is not meaningful leaves no empty row
// behind.
void addFact(EventRecordContent &content, const char *label, const QString &value) {
    if (meaningful(value)) {
        content.facts.append({QString::fromUtf8(label), value.trimmed()});
    }
}

// The same filter as for facts, applied to the longer texts; line breaks inside the body are kept.
void addSection(EventRecordContent &content, const char *title, const QString &body) {
    if (meaningful(body)) {
        content.sections.append({QString::fromUtf8(title), body.trimmed()});
    }
}

// A missing key and an empty value both come out as blank text; hasValue is there for when the
// difference matters.
QString journalText(const QCborMap &entry, const char *key) {
    return jsonValueText(entry.value(QString::fromUtf8(key))).trimmed();
}

// True for a key that is present with an empty text, which journalText alone cannot show.
bool hasValue(const QCborMap &entry, const char *key) {
    const QCborValue value = entry.value(QString::fromUtf8(key));
    return !value.isUndefined() && !value.isNull();
}

// The labels that may follow a one-line value in the details text. A label added to that text
// belongs here too, or an empty field before it would take the new label's line as its value.
const QStringList &labelStops() {
    static const QStringList stops = {QStringLiteral("Communication purpose:"),
                                      QStringLiteral("Communication status:"),
                                      QStringLiteral("Subject:"),
                                      QStringLiteral("Description of matter / risk:"),
                                      QStringLiteral("This matter may affect:"),
                                      QStringLiteral("Potential impact:"),
                                      QStringLiteral("Proposed mitigation / action required:")};
    return stops;
}

// Takes the first line of the labelled text. Because betweenLabels trims before the line is cut, a
// value that starts on the line below its label is found as well. The stops matter for empty
// fields: in "Communication purpose:" followed by a line "Subject: Crane", the purpose comes out
// empty instead of as the subject line.
QString labelValue(const QString &text, const QString &label) {
    return project_event_record::betweenLabels(text, label, labelStops()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

// Reads a stored submission leniently: missing texts become blank or keep the default of the
// struct, and missing dates become none. A value for the attachments that is not a list is the
// case in which this function itself throws.
ProjectFormalSubmissionRecord ProjectFormalSubmissionRecord::fromJson(const QJsonObject &json) {
    ProjectFormalSubmissionRecord r;
    r.id = jsonValueText(json.value(u"id")).trimmed();
    // The fallback is the member's own initial value, so defaults are set in one place, the
    // struct.
    r.reference = trimmedJsonText(json.value(u"reference")).value_or(r.reference);
    r.submissionType = trimmedJsonText(json.value(u"submissionType")).value_or(r.submissionType);
    // Falls back to the submission type, not to a title default, so the type must have been read
    // before this line.
    r.title = trimmedJsonText(json.value(u"title")).value_or(r.submissionType);
    r.status = trimmedJsonText(json.value(u"status")).value_or(r.status);
    r.responsibleParty = jsonValueText(json.value(u"responsibleParty")).trimmed();
    r.riskAllocation = jsonValueText(json.value(u"riskAllocation")).trimmed();
    r.eotStatus = jsonValueText(json.value(u"eotStatus")).trimmed();
    r.contractType = trimmedJsonText(json.value(u"contractType")).value_or(r.contractType);
    r.timeUnit = trimmedJsonText(json.value(u"timeUnit")).value_or(r.timeUnit);
    r.cause = jsonValueText(json.value(u"cause")).trimmed();
    r.affectedActivity = jsonValueText(json.value(u"affectedActivity")).trimmed();
    r.programmeImpact = jsonValueText(json.value(u"programmeImpact")).trimmed();
    r.claimUpdate = jsonValueText(json.value(u"claimUpdate")).trimmed();
    r.evidenceSummary = jsonValueText(json.value(u"evidenceSummary")).trimmed();
    r.actionRequired = jsonValueText(json.value(u"actionRequired")).trimmed();
    r.contractClauseReference = jsonValueText(json.value(u"contractClauseReference")).trimmed();
    r.commercialNote = jsonValueText(json.value(u"commercialNote")).trimmed();
    r.letterRecipient = jsonValueText(json.value(u"letterRecipient")).trimmed();
    r.signatoryName = jsonValueText(json.value(u"signatoryName")).trimmed();
    r.signatoryRole = jsonValueText(json.value(u"signatoryRole")).trimmed();
    r.eventDate = dateValue(json.value(u"eventDate"));
    r.noticeDate = dateValue(json.value(u"noticeDate"));
    r.responseDueDate = dateValue(json.value(u"responseDueDate"));
    r.nextReviewDate = dateValue(json.value(u"nextReviewDate"));
    r.baselineHandoverDate = dateValue(json.value(u"baselineHandoverDate"));
    r.programmeHandoverDate = dateValue(json.value(u"programmeHandoverDate"));
    r.revisedHandoverDate = dateValue(json.value(u"revisedHandoverDate"));
    // The fallback of 0 is what timePosition and moneyPosition take as not recorded; a different
    // fallback here would make empty rows show up.
    r.daysClaimed = jsonWhole(json.value(u"daysClaimed"), 0, Fraction::rounded, NumberText::whole);
    r.daysAssessed = jsonWhole(json.value(u"daysAssessed"), 0, Fraction::rounded, NumberText::whole);
    r.daysAgreed = jsonWhole(json.value(u"daysAgreed"), 0, Fraction::rounded, NumberText::whole);
    r.potentialCost = jsonReal(json.value(u"potentialCost"), 0, NumberText::finite);
    r.assessedCost = jsonReal(json.value(u"assessedCost"), 0, NumberText::finite);
    r.agreedCost = jsonReal(json.value(u"agreedCost"), 0, NumberText::finite);

    const QJsonValue attachments = json.value(u"attachments");
    // Absent or null means that there are no attachments. Anything else that is not a list throws,
    // and the caller gets no record rather than one that silently lacks its correspondence.
    if (!attachments.isUndefined() && !attachments.isNull()) {
        if (!attachments.isArray()) {
            throw RowTypeError(QStringLiteral("The submission's attachments are not a list."));
        }
        // The array is held in a named constant for the length of the loop; it outlives the
        // iteration and is not detached by it.
        for (const auto elements = attachments.toArray(); const QJsonValue &element : elements) {
            // A single element of the wrong kind is skipped, unlike a wrong kind for the whole
            // list.
            if (!element.isObject()) {
                continue;
            }
            const QJsonObject attachment = element.toObject();
            r.attachments << correspondenceLabel(
                jsonValueText(eitherKey(attachment, QStringLiteral("fileName"), QStringLiteral("file_name"))).trimmed(),
                instantValue(eitherKey(attachment, QStringLiteral("uploadedAt"), QStringLiteral("uploaded_at"))));
        }
    }
    return r;
}

// Cuts the details by their labels, so wording here must match the labels in the stored text,
// apart from case. The one-line fields go through labelValue; the longer ones keep their line
// breaks. A text without any of the labels gives empty sections, and the record then falls back on
// the item's own fields where it has them.
PotentialEventSections potentialEventSections(const QString &details) {
    const QString text = details.trimmed();
    const QString affect = QStringLiteral("This matter may affect:");
    const QString impact = QStringLiteral("Potential impact:");
    const QString mitigation = QStringLiteral("Proposed mitigation / action required:");

    PotentialEventSections s;
    s.contractFramework = labelValue(text, QStringLiteral("Contract framework:"));
    s.communicationPurpose = labelValue(text, QStringLiteral("Communication purpose:"));
    s.subject = labelValue(text, QStringLiteral("Subject:"));
    // The mitigation label is a second stop for a text that has no impact part.
    const QString affected = project_event_record::betweenLabels(text, affect, {impact, mitigation});
    for (const QString &rawLine : affected.split(QLatin1Char('\n'))) {
        QString line = rawLine.trimmed();
        // Takes off one leading bullet so that all lines end up with the same one: "* Access", "-
        // Access" and "Access" each give "- Access". A line with nothing but a bullet is dropped.
        if (line.startsWith(QLatin1Char('-')) || line.startsWith(QLatin1Char('*'))) {
            line = line.mid(1).trimmed();
        }
        if (!line.isEmpty()) {
            s.affectedItems << QStringLiteral("- ") + line;
        }
    }
    // Lists all three later labels, so the description ends correctly when one or two of them are
    // missing.
    s.description = project_event_record::betweenLabels(text, QStringLiteral("Description of matter / risk:"),
                                                        {affect, impact, mitigation});
    s.impact = project_event_record::betweenLabels(text, impact, {mitigation});
    // Has no stop and runs to the end of the text, so anything written after the mitigation
    // becomes part of it.
    s.mitigation = project_event_record::betweenLabels(text, mitigation, {});
    return s;
}

// Lays the record out in reading order: the order of these calls is the order of the rows and
// sections. Heading fields are copied without the filter, while facts and sections pass through
// it.
EventRecordContent formalSubmissionRecordContent(const ProjectFormalSubmissionRecord &r) {
    EventRecordContent c;
    c.documentName = QString::fromUtf8(formalSubmissionRecordName);
    c.reference = r.reference;
    c.recordTitle = r.title;
    c.status = r.status;
    addFact(c, "Contract framework", r.contractType);
    addFact(c, "Submission type", r.submissionType);
    addFact(c, "Responsible party", r.responsibleParty);
    addFact(c, "Risk allocation", r.riskAllocation);
    addFact(c, "EOT position", r.eotStatus);
    addFact(c, "Event date", dateOnly(r.eventDate));
    addFact(c, "Submitted", dateOnly(r.noticeDate));
    addFact(c, "Response due", dateOnly(r.responseDueDate));
    addFact(c, "Next review", dateOnly(r.nextReviewDate));
    addFact(c, "Submitted to", r.letterRecipient);
    // A name and a role give "name / role", and either one alone stands without the slash.
    addFact(c, "Submitted by", joined({r.signatoryName, r.signatoryRole}));
    addFact(c, "Time claimed / assessed / agreed",
            timePosition(r.daysClaimed, r.daysAssessed, r.daysAgreed, r.timeUnit));
    addFact(c, "Amount claimed / assessed / agreed", moneyPosition(r.potentialCost, r.assessedCost, r.agreedCost));
    addFact(c, "Baseline / programme / revised handover",
            datePosition(r.baselineHandoverDate, r.programmeHandoverDate, r.revisedHandoverDate));

    addSection(c, "Contract clause / entitlement reference", r.contractClauseReference);
    addSection(c, "Event / factual background", r.cause);
    addSection(c, "Affected programme activity", r.affectedActivity);
    addSection(c, "Time / programme effect claimed", r.programmeImpact);
    addSection(c, "Current submission position", r.claimUpdate);
    addSection(c, "Evidence relied upon", r.evidenceSummary);
    addSection(c, "Response / decision requested", r.actionRequired);
    addSection(c, "Financial / commercial impact", r.commercialNote);
    // Without attachments a fixed text is handed over in place of the list; otherwise there is one
    // line per attachment, in stored order.
    addSection(c, "Source correspondence",
               r.attachments.isEmpty() ? QString::fromUtf8(noSourceCorrespondenceText) : r.attachments.join(u'\n'));
    return c;
}

// Joins three sources: labelled parts of the details, entries of the client journal and the item's
// own fields. The journal is read first, because several facts below depend on whether a meta
// entry was found.
EventRecordContent potentialEventRecordContent(const ProjectActionItem &item) {
    const PotentialEventSections parsed = potentialEventSections(item.details.value_or(QString()));

    std::optional<QCborMap> meta;
    QStringList correspondence;
    for (const QCborMap &entry : item.clientJournal) {
        const QString type = journalText(entry, "type");
        if (type == u"potential-event-meta") {
            // A later meta entry replaces an earlier one as a whole; their fields are not merged.
            meta = entry;
        } else if (type == u"project-event-correspondence") {
            // A blank upload time skips the parsing, and the label then shows the file name alone.
            // Entries of other types are passed over.
            const QString uploaded = journalText(entry, "uploaded_at");
            correspondence << correspondenceLabel(journalText(entry, "file_name"),
                                                  uploaded.isEmpty() ? std::nullopt : Instant::parse(uploaded));
        }
    }

    EventRecordContent c;
    c.documentName = QString::fromUtf8(potentialEventRecordName);
    c.reference = item.displayReference();
    // The subject in the details comes before the item's title, which serves when the details have
    // no subject line.
    c.recordTitle = parsed.subject.isEmpty() ? item.title.trimmed() : parsed.subject;
    c.status = project_event_record::potentialEventStatus(item.status);

    // The key decides, not its content: a meta entry whose "raised_by" is present but empty gives
    // a blank recorder, and the item's own raisedBy is used when the key is missing or null.
    const QString recordedBy = meta && hasValue(*meta, "raised_by") ? journalText(*meta, "raised_by")
                                                                    : item.raisedBy.value_or(QString()).trimmed();
    addFact(c, "Logged", project_event_record::dateTime(item.raisedAt));
    addFact(c, "Review / response due", dateOnly(dayOf(item.dueAt)));
    addFact(c, "Contract framework", parsed.contractFramework);
    addFact(c, "Communication purpose", parsed.communicationPurpose);
    // Without a meta entry the position and company are blank, joined leaves them out, and the
    // recorder's name stands alone.
    addFact(c, "Recorded by",
            joined({recordedBy, meta ? journalText(*meta, "position") : QString(),
                    meta ? journalText(*meta, "company") : QString()}));
    addFact(c, "Contact details", meta ? journalText(*meta, "contact_details") : QString());
    addFact(c, "Priority / risk", joined({item.priority, item.riskAllocation}));
    addFact(c, "Linked programme activity", item.linkedProgrammeActivity.value_or(QString()));
    addFact(c, "Client / contact", joined({item.ownerName.value_or(QString()), item.ownerCompany.value_or(QString())}));

    addSection(c, "Description of matter / risk", parsed.description);
    // An empty list joins to an empty text, so the section is left out when no affected items were
    // found.
    addSection(c, "This matter may affect", parsed.affectedItems.join(u'\n'));
    addSection(c, "Potential impact", parsed.impact);
    addSection(c, "Proposed mitigation / action", parsed.mitigation);
    addSection(c, "Evidence recorded", item.evidenceNote.value_or(QString()));
    addSection(c, "Source correspondence",
               correspondence.isEmpty() ? QString::fromUtf8(noSourceCorrespondenceText) : correspondence.join(u'\n'));
    return c;
}

} // namespace pellorin::reports
