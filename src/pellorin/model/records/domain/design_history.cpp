/*
 * Turns one row of a design record's change history into text for display. A row is parsed into
 * its before and after objects, classed as added, updated or deleted, and then compared field by
 * field. The field table drives both the labels and the comparison, and the comparison works on
 * the displayed text, so a field counts as changed only when a reader would see a difference.
 */
#include "model/records/domain/design_history.h"

#include "core/values/date_forms.h"
#include "core/values/calendar.h"
#include "core/values/instant.h"
#include "core/values/json_value_text.h"
#include "model/records/domain/design_record.h"

#include <QLocale>

#include <array>

namespace pellorin {

namespace {

struct HistoryField {
    const char *key;
    const char *label;
};
// The order here is the order in which changed fields are reported. A key without a row is never
// reported as changed, and its label is the key itself.
constexpr std::array<HistoryField, 17> historyFields{{
    {"riba_stage", "RIBA stage"},
    {"responsibility_title", "Linked responsibility"},
    {"current_update", "Current update"},
    {"title", "Record title"},
    {"kind", "Register"},
    {"owner", "Responsible person"},
    {"package", "Package / discipline"},
    {"reference", "Document reference"},
    {"revision", "Revision"},
    {"due_date", "Due date"},
    {"status", "Status"},
    {"notes", "Notes"},
    {"evidence", "Evidence / external reference"},
    {"procurement_route", "Procurement route"},
    {"contractor_design", "Contractor design"},
    {"design_stage", "Design stage"},
    {"design_approach", "Design approach"},
}};

// Lets lookups on a missing, null or malformed side give undefined values instead of needing a
// check at each use.
QJsonObject objectOrEmpty(const QJsonValue &value) { return value.isObject() ? value.toObject() : QJsonObject(); }

} // namespace

DesignHistoryEntry DesignHistoryEntry::fromJson(const QJsonObject &row) {
    DesignHistoryEntry entry;
    entry.changedAt = row.value(QStringLiteral("changed_at")).toString();
    const QJsonValue by = row.value(QStringLiteral("changed_by"));
    if (by.isString()) {
        entry.changedBy = by.toString();
    }
    const QJsonValue previous = row.value(QStringLiteral("previous"));
    // Kept apart from the object itself because an empty `previous` would not tell a new record
    // from an update whose earlier state was an empty object.
    entry.hasPrevious = !previous.isUndefined() && !previous.isNull();
    entry.previous = objectOrEmpty(previous);
    entry.current = objectOrEmpty(row.value(QStringLiteral("current")));
    return entry;
}

DesignHistoryEntry::Change DesignHistoryEntry::change() const {
    // Tested first, since a deletion can carry a previous state too and would otherwise be classed
    // as an update. Only a JSON true counts, not the text "true".
    if (current.value(QStringLiteral("deleted")) == QJsonValue(true)) {
        return Change::deleted;
    }
    return hasPrevious ? Change::updated : Change::added;
}

QString DesignHistoryEntry::title() const {
    const QJsonValue value = current.value(QStringLiteral("title"));
    // Rows without a title are taken as changes to the project's settings.
    if (value.isUndefined() || value.isNull()) {
        return QStringLiteral("Project design settings");
    }
    return jsonValueText(value);
}

QString DesignHistoryEntry::timeText() const {
    const std::optional<QDateTime> time = parseDateTime(changedAt);
    if (!time) {
        return QStringLiteral("Date unavailable");
    }
    // The stored time is shown in the machine's time zone but with English month names, as in "31
    // Jan 2025 · 14:05".
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale.toString(time->toLocalTime(), QStringLiteral("d MMM yyyy \u00B7 HH:mm"));
}

std::optional<QString> DesignHistoryEntry::versionText() const {
    const QJsonValue value = current.value(QStringLiteral("version"));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return jsonValueText(value);
}

QStringList designHistoryFieldKeys() {
    QStringList keys;
    for (const HistoryField &field : historyFields) {
        keys.append(QLatin1String(field.key));
    }
    return keys;
}

QString designHistoryFieldLabel(const QString &key) {
    for (const HistoryField &field : historyFields) {
        if (key == QLatin1String(field.key)) {
            return QLatin1String(field.label);
        }
    }
    return key;
}

QString historyValue(const QString &key, const QJsonValue &value) {
    const QString text = jsonValueText(value);
    // Undefined, null and blank values share one text, so a field going from null to "" does not
    // show up as a change in changedDesignFields.
    if (value.isUndefined() || value.isNull() || text.trimmed().isEmpty()) {
        return QStringLiteral("Not set");
    }
    if (key == QLatin1String("riba_stage")) {
        const std::optional<DesignStage> stage = designstage::fromName(text);
        // A name the enum does not know is shown as stored, so a row with an unfamiliar value
        // stays readable. The status and kind branches follow the same rule.
        return stage && value.isString() ? designstage::label(*stage) : text;
    }
    if (key == QLatin1String("status")) {
        const std::optional<DesignRecordStatus> status = designstatus::fromName(text);
        return status && value.isString() ? designstatus::label(*status) : text;
    }
    if (key == QLatin1String("kind")) {
        const std::optional<DesignRecordKind> kind = designkind::fromName(text);
        return kind && value.isString() ? designkind::label(*kind) : text;
    }
    if (key == QLatin1String("due_date")) {
        // Text that does not parse as a date is shown unchanged.
        const std::optional<QDate> date = value.isString() ? parseDateOnly(text) : std::nullopt;
        return date ? formatDateMedium(*date) : text;
    }
    if (key == QLatin1String("procurement_route") && value.isString()) {
        if (text == QLatin1String("designBuild")) {
            return QStringLiteral("Design & Build");
        }
        if (text == QLatin1String("traditional")) {
            return QStringLiteral("Traditional");
        }
        if (text == QLatin1String("unconfirmed")) {
            return QStringLiteral("Not confirmed");
        }
        return text;
    }
    // Reached by any key not already answered above, so a true `contractor_design` reads "Yes".
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    return text;
}

QStringList changedDesignFields(const DesignHistoryEntry &entry) {
    QStringList fields;
    // Additions and deletions have no pair of states to compare, so they list the fields that hold
    // a value in `current`.
    const bool wholeRecord = entry.change() != DesignHistoryEntry::Change::updated;
    for (const HistoryField &field : historyFields) {
        const QString key = QLatin1String(field.key);
        const QJsonValue current = entry.current.value(key);
        if (wholeRecord) {
            if (!current.isUndefined() && !current.isNull() && !jsonValueText(current).isEmpty()) {
                // Compares what the reader would see: a status that changes from null to a named
                // one differs as "Not set" against its label and is listed.
                fields.append(key);
            }
        } else if (historyValue(key, entry.previous.value(key)) != historyValue(key, current)) {
            fields.append(key);
        }
    }
    return fields;
}

} // namespace pellorin
