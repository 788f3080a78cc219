/*
 * Reads and writes a project's stored delay document. Reading goes from text to JSON to state to
 * events to attachments, with the detail readers turning odd values into fallbacks; a RowTypeError
 * from an event stops the whole read and is caught at the top, where the result is marked
 * unreadable. Writing goes back through CBOR maps, which keep keys in insertion order where a
 * QJsonObject would sort them. One `now` is handed down through a read, so the fallbacks that
 * depend on time agree with each other.
 */
#include "features/project_events/domain/delay_eot_state.h"

#include "core/errors/app_error.h"
#include "core/values/calendar.h"
#include "core/values/canonical_json.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"

#include <QCborArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace pellorin::project_events {

namespace detail {

namespace {

// Half away from zero; 0 for a value no 64-bit integer holds.
qint64 roundedWhole(double number) {
    // The limit sits just below the largest 64-bit integer, about 9.223e18, because llround has no
    // defined result for a value outside the range. Within it 2.5 gives 3 and -2.5 gives -3.
    if (!std::isfinite(number) || std::abs(number) >= 9.2e18) {
        return 0;
    }
    return qint64(std::llround(number));
}

} // namespace

QString string(const QJsonValue &value, const QString &fallback) { return trimmedJsonText(value).value_or(fallback); }

std::optional<QDate> readDate(const QJsonValue &value) {
    // Goes through the text form first, so a value without one gives no date, as does a text that
    // does not parse.
    const std::optional<QString> text = rows::textForm(value);
    if (!text) {
        return std::nullopt;
    }
    return parseDateOnly(text->trimmed());
}

QJsonValue dateJson(const std::optional<QDate> &date) {
    // An invalid QDate is written as null just like a missing one, so no empty date text reaches
    // the stored document.
    if (!date || !date->isValid()) {
        return QJsonValue(QJsonValue::Null);
    }
    return dateOnlyText(*date);
}

qint64 intValue(const QJsonValue &value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        // A whole number is read with toInteger to keep its exact 64-bit value: 9007199254740993
        // would come back as 9007199254740992 through a double. The rounded value is the fallback
        // when toInteger cannot give one.
        if (std::trunc(number) == number) {
            return value.toInteger(roundedWhole(number));
        }
        return roundedWhole(number);
    }
    const std::optional<QString> text = rows::textForm(value);
    if (!text) {
        return 0;
    }
    // "1,000" is a thousand, "2.5" two and a half, "12 working days" twelve.
    QString plain = *text;
    // Commas go first, so that the neighbours checked for a point below are those of the text
    // without separators.
    plain.remove(u',');
    QString kept;
    bool fraction = false;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        // isDigit also accepts digits of other scripts, which the number parsers below do not
        // read, so the test is narrowed to ASCII.
        if (c.isDigit() && c.unicode() < 128) {
            kept += c;
        } else if (c == u'-') {
            // A point counts only between two digits, so the full stop in "12 days." is dropped
            // and 12 remains. The index tests before it keep both neighbours inside the text.
            kept += c;
        } else if (c == u'.' && i > 0 && i + 1 < plain.size() && plain.at(i - 1).isDigit() &&
                   plain.at(i + 1).isDigit()) {
            kept += c;
            fraction = true;
        }
    }
    bool ok = false;
    // Without a fraction the text is parsed as an integer, which keeps large values exact. Text
    // that does not form a number, such as "3-5" or one with no digits, fails the parse and gives
    // 0.
    if (!fraction) {
        const qint64 whole = kept.toLongLong(&ok);
        return ok ? whole : 0;
    }
    // "2.5 days" is kept as "2.5" and rounds to 3; "1.2.3" does not parse and gives 0.
    const double number = kept.toDouble(&ok);
    return ok ? roundedWhole(number) : 0;
}

double doubleValue(const QJsonValue &value) {
    if (value.isDouble()) {
        return value.toDouble();
    }
    const std::optional<QString> text = rows::textForm(value);
    if (!text) {
        return 0;
    }
    // Currency signs, commas, spaces and letters fall away: "GBP 1,250.50" is kept as "1250.50"
    // and gives 1250.5.
    QString kept;
    for (const QChar c : *text) {
        if ((c.isDigit() && c.unicode() < 128) || c == u'.' || c == u'-') {
            kept += c;
        }
    }
    bool ok = false;
    const double number = kept.toDouble(&ok);
    // The finite test keeps infinity and NaN out of the amounts.
    return ok && std::isfinite(number) ? number : 0;
}

QString normaliseSubmissionStatus(const QJsonValue &value) {
    // Blank becomes "Draft" before the mapping. A status not listed below is returned unchanged,
    // so the present names pass through and reading a document twice gives the same result.
    const QString status = string(value, QStringLiteral("Draft"));
    if (status == u"Open" || status == u"Potential") {
        return QStringLiteral("Draft");
    }
    if (status == u"Notice issued" || status == u"EOT submitted") {
        return QStringLiteral("Submitted");
    }
    if (status == u"Client review") {
        return QStringLiteral("Under review");
    }
    // Three earlier names end in one status, so which of them was stored is lost at the next save.
    if (status == u"Agreed" || status == u"Approved" || status == u"Closed") {
        return QStringLiteral("Accepted / agreed");
    }
    if (status == u"Part Approved") {
        return QStringLiteral("Partially accepted");
    }
    return status;
}

} // namespace detail

namespace {

QCborValue cborDate(const std::optional<QDate> &date) {
    // Reuses the JSON form so that both share one rule for missing and invalid dates.
    const QJsonValue json = detail::dateJson(date);
    return json.isNull() ? QCborValue(QCborValue::Null) : QCborValue(json.toString());
}

} // namespace

ProjectEventAttachment ProjectEventAttachment::fromJson(const QJsonObject &json, const Instant &now) {
    ProjectEventAttachment attachment;
    attachment.fileName = detail::string(json.value(u"fileName"), QStringLiteral("Correspondence.pdf"));
    attachment.storagePath = detail::string(json.value(u"storagePath"));
    const QJsonValue uploaded = json.value(u"uploadedAt");
    std::optional<Instant> parsed;
    // A time that is not text is ignored rather than converted, and then `now` is used as for a
    // missing one.
    if (uploaded.isString()) {
        parsed = Instant::parse(uploaded.toString().trimmed());
    }
    attachment.uploadedAt = parsed.value_or(now);
    return attachment;
}

QCborMap ProjectEventAttachment::toJson() const {
    QCborMap json;
    json.insert(QStringLiteral("fileName"), fileName);
    json.insert(QStringLiteral("storagePath"), storagePath);
    // Written as text in UTC, the form that fromJson parses again.
    json.insert(QStringLiteral("uploadedAt"), uploadedAt.toIsoUtc());
    return json;
}

DelayEotEvent DelayEotEvent::fromJson(const QJsonObject &json, const Instant &now) {
    DelayEotEvent event;
    event.id = detail::string(json.value(u"id"), QStringLiteral("delay-") + QString::number(now.utcMicroseconds()));
    const QJsonValue assignee = json.value(u"meetingAssignee");
    // Unlike the other texts this one is not trimmed or given a fallback. Null and missing leave
    // it empty, and any other kind throws, so the value is not quietly lost at the next save.
    if (assignee.isString()) {
        event.meetingAssignee = assignee.toString();
    } else if (!assignee.isNull() && !assignee.isUndefined()) {
        throw RowTypeError(QStringLiteral("A delay event's meeting assignee is not text."));
    }
    // Reads a text by key, so a missing, null or blank value ends in the fallback given with it.
    // These fallbacks repeat the defaults of the struct's members and have to be changed together
    // with them.
    const auto text = [&json](const char *key, const QString &fallback = QString()) {
        return detail::string(json.value(QLatin1String(key)), fallback);
    };
    event.reference = text("reference", QStringLiteral("PE-001"));
    event.title = text("title", QStringLiteral("Delay event"));
    event.cause = text("cause");
    event.responsibleParty = text("responsibleParty", QStringLiteral("Client"));
    event.riskAllocation = text("riskAllocation", QStringLiteral("TBC / under review"));
    // Earlier status names are mapped on reading, so isOpen and the screens work with the present
    // ones.
    event.status = detail::normaliseSubmissionStatus(json.value(u"status"));
    event.eotStatus = text("eotStatus", QStringLiteral("Potential"));
    event.affectedActivity = text("affectedActivity", QStringLiteral("Programme activity"));
    event.programmeImpact = text("programmeImpact");
    event.claimUpdate = text("claimUpdate");
    event.evidenceSummary = text("evidenceSummary");
    event.actionRequired = text("actionRequired");
    event.contractClauseReference = text("contractClauseReference");
    event.commercialNote = text("commercialNote");
    event.letterRecipient = text("letterRecipient");
    event.signatoryName = text("signatoryName");
    event.signatoryRole = text("signatoryRole");
    event.baselineHandoverDate = detail::readDate(json.value(u"baselineHandoverDate"));
    event.programmeHandoverDate = detail::readDate(json.value(u"programmeHandoverDate"));
    event.revisedHandoverDate = detail::readDate(json.value(u"revisedHandoverDate"));
    event.eventDate = detail::readDate(json.value(u"eventDate"));
    event.noticeDate = detail::readDate(json.value(u"noticeDate"));
    event.responseDueDate = detail::readDate(json.value(u"responseDueDate"));
    event.nextReviewDate = detail::readDate(json.value(u"nextReviewDate"));
    event.daysClaimed = detail::intValue(json.value(u"daysClaimed"));
    event.daysAssessed = detail::intValue(json.value(u"daysAssessed"));
    event.daysAgreed = detail::intValue(json.value(u"daysAgreed"));
    event.potentialCost = detail::doubleValue(json.value(u"potentialCost"));
    event.assessedCost = detail::doubleValue(json.value(u"assessedCost"));
    event.agreedCost = detail::doubleValue(json.value(u"agreedCost"));
    event.contractType = text("contractType", QStringLiteral("Not set"));
    event.submissionType = text("submissionType", QStringLiteral("Extension of time application"));
    event.timeUnit = text("timeUnit", QStringLiteral("Working days"));
    const QJsonValue attachments = json.value(u"attachments");
    if (attachments.isArray()) {
        // The array is held in the loop's init statement so that it outlives the iteration, and as
        // const so that looping does not detach it. Elements that are not objects are skipped.
        for (const auto items = attachments.toArray(); const QJsonValue &item : items) {
            if (item.isObject()) {
                event.attachments << ProjectEventAttachment::fromJson(item.toObject(), now);
            }
        }
    } else if (!attachments.isNull() && !attachments.isUndefined()) {
        throw RowTypeError(QStringLiteral("A delay event's attachments are not a list."));
    }
    return event;
}

QCborMap DelayEotEvent::toJson() const {
    QCborMap json;
    // Appends a key not yet in the map, so the order of the calls below is the stored key order;
    // moving a line changes the written text.
    const auto put = [&json](const char *key, const QCborValue &value) {
        json.insert(QString::fromLatin1(key), value);
    };
    put("id", id);
    // Null is written for no assignee, so the key is present either way and an empty text stays
    // distinct from none.
    put("meetingAssignee", meetingAssignee ? QCborValue(*meetingAssignee) : QCborValue(QCborValue::Null));
    put("reference", reference);
    put("title", title);
    put("cause", cause);
    put("responsibleParty", responsibleParty);
    put("riskAllocation", riskAllocation);
    put("status", status);
    put("eotStatus", eotStatus);
    put("affectedActivity", affectedActivity);
    put("programmeImpact", programmeImpact);
    put("claimUpdate", claimUpdate);
    put("evidenceSummary", evidenceSummary);
    put("actionRequired", actionRequired);
    put("contractClauseReference", contractClauseReference);
    put("commercialNote", commercialNote);
    put("letterRecipient", letterRecipient);
    put("signatoryName", signatoryName);
    put("signatoryRole", signatoryRole);
    put("baselineHandoverDate", cborDate(baselineHandoverDate));
    put("programmeHandoverDate", cborDate(programmeHandoverDate));
    put("revisedHandoverDate", cborDate(revisedHandoverDate));
    put("eventDate", cborDate(eventDate));
    put("noticeDate", cborDate(noticeDate));
    put("responseDueDate", cborDate(responseDueDate));
    put("nextReviewDate", cborDate(nextReviewDate));
    // Day counts are built from qint64 and amounts from double, so CBOR keeps them as integer and
    // real. A JSON value would not keep that difference for an amount of 0.
    put("daysClaimed", QCborValue(daysClaimed));
    put("daysAssessed", QCborValue(daysAssessed));
    put("daysAgreed", QCborValue(daysAgreed));
    put("potentialCost", QCborValue(potentialCost));
    put("assessedCost", QCborValue(assessedCost));
    put("agreedCost", QCborValue(agreedCost));
    put("contractType", contractType);
    put("submissionType", submissionType);
    put("timeUnit", timeUnit);
    // An event without files writes an empty list, not null.
    QCborArray files;
    for (const ProjectEventAttachment &attachment : attachments) {
        files.append(attachment.toJson());
    }
    put("attachments", files);
    return json;
}

bool DelayEotEvent::isOpen() const {
    // Statuses not named here count as open, among them "Disputed" and "Partially accepted".
    // Reading turns "Closed" into "Accepted / agreed", so the test for "Closed" matters for events
    // whose status was set in memory.
    return status != u"Closed" && status != u"Accepted / agreed" && status != u"Rejected" && status != u"Withdrawn" &&
           status != u"Superseded";
}

bool DelayEotEvent::isResponseOverdue(const QDate &today) const {
    // The date is tested for presence before it is dereferenced. With a due date of 10 March the
    // result is false on the 10th and true from the 11th while the event stays open.
    return responseDueDate && isOpen() && *responseDueDate < today;
}

DelayEotState DelayEotState::fromJson(const QJsonObject &json, const Instant &now) {
    DelayEotState state;
    const QJsonValue events = json.value(u"events");
    if (events.isArray()) {
        // An exception from one event leaves this loop and the function, so a caller gets the full
        // list or none of it, not a document with an event silently dropped.
        for (const auto items = events.toArray(); const QJsonValue &item : items) {
            if (item.isObject()) {
                state.events << DelayEotEvent::fromJson(item.toObject(), now);
            }
        }
    }
    const QJsonValue keys = json.value(u"dismissedSignalKeys");
    if (keys.isArray()) {
        for (const auto array = keys.toArray(); const QJsonValue &key : array) {
            // An element without a text form is kept as the word "null" instead of being skipped,
            // so the list keeps its length and order.
            state.dismissedSignalKeys << rows::textForm(key).value_or(QStringLiteral("null"));
        }
    }
    return state;
}

QCborMap DelayEotState::toJson() const {
    QCborMap json;
    // Written first and as a constant; a change to the stored form has to be made here by hand.
    json.insert(QStringLiteral("version"), 1);
    QCborArray written;
    for (const DelayEotEvent &event : events) {
        written.append(event.toJson());
    }
    json.insert(QStringLiteral("events"), written);
    json.insert(QStringLiteral("dismissedSignalKeys"), QCborArray::fromStringList(dismissedSignalKeys));
    return json;
}

QString DelayEotState::toJsonText() const { return QString::fromUtf8(kindedJsonText(toJson())); }

DelayEotState DelayEotState::copyWith(std::optional<QList<DelayEotEvent>> newEvents,
                                      std::optional<QStringList> newDismissedSignalKeys) const {
    DelayEotState copy;
    // No value means keep the present list, while an empty list is a value and clears it. The
    // parameters are the function's own copies, so they can be moved from.
    copy.events = newEvents ? std::move(*newEvents) : events;
    copy.dismissedSignalKeys = newDismissedSignalKeys ? std::move(*newDismissedSignalKeys) : dismissedSignalKeys;
    return copy;
}

DelayEotStateReading readDelayEotState(const std::optional<QString> &text, const Instant &now) {
    DelayEotStateReading reading;
    // Missing or blank text returns with the default source, absent, and an empty state.
    if (!text || text->trimmed().isEmpty()) {
        return reading;
    }
    // Set before parsing, so each early return below reports unreadable without having to say so.
    reading.source = DelayEotStateSource::unreadable;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Valid JSON is not enough: "[]" parses but is not an object and stays unreadable, while "{}"
    // is read as a stored document without events.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return reading;
    }
    try {
        // The state is assigned only once the whole document has been read, so after a
        // RowTypeError it is still empty. Other exceptions are not caught here.
        reading.state = DelayEotState::fromJson(document.object(), now);
    } catch (const RowTypeError &) {
        return reading;
    }
    reading.source = DelayEotStateSource::stored;
    return reading;
}

QStringList delayEotSubmissionStatuses() {
    // The names that normaliseSubmissionStatus maps to are all in this list and must stay spelled
    // alike in both places, as must the closed ones in isOpen.
    return {QStringLiteral("Draft"),
            QStringLiteral("Submitted"),
            QStringLiteral("Acknowledged"),
            QStringLiteral("Further information requested"),
            QStringLiteral("Under review"),
            QStringLiteral("Partially accepted"),
            QStringLiteral("Accepted / agreed"),
            QStringLiteral("Rejected"),
            QStringLiteral("Disputed"),
            QStringLiteral("Withdrawn"),
            QStringLiteral("Superseded")};
}

} // namespace pellorin::project_events
