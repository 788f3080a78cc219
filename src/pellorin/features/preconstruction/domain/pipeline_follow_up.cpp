/*
 * Stateless rules behind the follow-up dialogs: typed text is parsed into optionals, checked
 * values become the JSON a save writes, and journal records are filtered, ordered and worded.
 * Parsing and range checking are separate steps, so a likelihood that parses still has to pass
 * likelihoodInRange, and followUpFields checks neither. journalEvents keeps an event only if
 * journalEventLabel has words for it, so the labels also decide what is listed.
 */
#include "features/preconstruction/domain/pipeline_follow_up.h"

#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellorin::preconstruction::pipeline_follow_up {

namespace {

QString isoUtc(const QDateTime &moment) { return moment.toUTC().toString(Qt::ISODateWithMs); }

} // namespace

QString journalLineDetail(const LeadActionJournalEntry &entry) {
    QString text = formatDateTimePattern(entry.recordedAt.toLocalTime(), u"d MMM yyyy · HH:mm");
    const QString contact = entry.contactName.value_or(QString()).trimmed();
    if (!contact.isEmpty()) {
        text += QStringLiteral(" · Contact ") + contact;
    }
    // The optional can hold an invalid QDateTime, so both tests are needed. The date is taken
    // after the change to local time: 23:30 UTC shows the next day in a zone one hour ahead.
    if (entry.nextFollowUpAt && entry.nextFollowUpAt->isValid()) {
        text += QStringLiteral(" · Follow up ") + formatDateMedium(entry.nextFollowUpAt->toLocalTime().date());
    }
    return text;
}

std::optional<QTime> parseReturnTime(const QString &text) {
    // The text is matched untrimmed, so " 9:30" is refused, as is "9:5" for its single minute
    // digit.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    // "24:00" and "12:60" fit the pattern, so the ranges are checked here.
    if (hour > 23 || minute > 59) {
        return std::nullopt;
    }
    return QTime(hour, minute);
}

std::optional<int> parseLikelihood(const QString &text) {
    // A sign is accepted: "-5" parses to -5 and is left for likelihoodInRange to refuse, while
    // "12.5" gives none.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // Digits too many for an int pass the pattern but fail toInt; without ok they would read as 0,
    // a valid likelihood.
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool likelihoodInRange(int likelihood) { return likelihood >= 0 && likelihood <= 100; }

QJsonObject followUpFields(const QString &status, const QDateTime &returnMoment, const QDateTime &contacted,
                           const std::optional<QDateTime> &nextFollowUp, const std::optional<int> &likelihood) {
    QJsonObject fields;
    fields.insert(QStringLiteral("follow_up_status"), status.trimmed());
    fields.insert(QStringLiteral("tender_return_at"), isoUtc(returnMoment));
    fields.insert(QStringLiteral("last_follow_up_at"), isoUtc(contacted));
    // A missing follow-up or likelihood is written as null, not left out, so the object has the
    // same five keys each time.
    fields.insert(QStringLiteral("next_follow_up_at"), nextFollowUp ? QJsonValue(isoUtc(*nextFollowUp)) : QJsonValue());
    fields.insert(QStringLiteral("master_programme_probability"),
                  likelihood ? QJsonValue(*likelihood) : QJsonValue(QJsonValue::Null));
    return fields;
}

// Matching is exact and case-sensitive. Adding a type here also makes journalEvents keep it.
QString journalEventLabel(const QString &eventType) {
    if (eventType == QLatin1String("tender_submitted")) {
        return QStringLiteral("Tender submitted");
    }
    if (eventType == QLatin1String("submitted_tender_follow_up")) {
        return QStringLiteral("Client follow-up");
    }
    if (eventType == QLatin1String("tender_reopened_for_revision")) {
        return QStringLiteral("Revision requested");
    }
    if (eventType == QLatin1String("tender_won")) {
        return QStringLiteral("Secured outcome");
    }
    if (eventType == QLatin1String("tender_archived")) {
        return QStringLiteral("Outcome recorded");
    }
    return {};
}

QList<PreconstructionTenderEvent> journalEvents(QList<PreconstructionTenderEvent> events) {
    events.removeIf(
        [](const PreconstructionTenderEvent &event) { return journalEventLabel(event.eventType).isEmpty(); });
    // The sort is stable, so events recorded at the same moment keep the order they came in.
    std::stable_sort(events.begin(), events.end(),
                     [](const PreconstructionTenderEvent &a, const PreconstructionTenderEvent &b) {
                         return a.recordedAt > b.recordedAt;
                     });
    return events;
}

std::optional<LeadActionUpdate> leadActionUpdate(const QString &action, const std::optional<QDate> &nextFollowUp,
                                                 bool contacted, const QString &contactName) {
    const QString summary = action.trimmed();
    if (summary.isEmpty()) {
        return std::nullopt;
    }
    LeadActionUpdate update;
    update.summary = summary;
    update.nextFollowUp = nextFollowUp;
    update.contacted = contacted;
    const QString name = contactName.trimmed();
    // A blank name does not refuse the update: contacted stays true with contactName unset, so
    // neither can be inferred from the other.
    if (contacted && !name.isEmpty()) {
        update.contactName = name;
    }
    return update;
}

} // namespace pellorin::preconstruction::pipeline_follow_up
