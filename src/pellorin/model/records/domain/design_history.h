#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

// One row of a project's design history (table project_design_history), as the revision history
// shows it. A missing or null `previous` or `current` reads as an empty object.
struct DesignHistoryEntry {
    enum class Change { added, updated, deleted };

    QString changedAt;
    std::optional<QString> changedBy;
    bool hasPrevious = false;
    QJsonObject previous;
    QJsonObject current;

    static DesignHistoryEntry fromJson(const QJsonObject &row);
    // Deleted when `current` says so, even when the row has a `previous`; else added without one.
    Change change() const;
    // The record's title, or "Project design settings" for a change of the project's settings.
    QString title() const;
    // `changed_at` in local time as "d MMM yyyy · HH:mm", or "Date unavailable".
    QString timeText() const;
    // The `version` of `current` as text, or none when it is absent or null.
    std::optional<QString> versionText() const;
};

// The fields a history card lists, in display order, and their labels.
QStringList designHistoryFieldKeys();
QString designHistoryFieldLabel(const QString &key);

// How a history card shows one field's value: "Not set" for missing, null or blank values; labels for
// stages, statuses, kinds and routes; "d MMM yyyy" for due dates; "Yes"/"No" for flags; else the
// value as stored.
QString historyValue(const QString &key, const QJsonValue &value);

// The fields an entry lists: for an added or deleted record those `current` fills in; for an update
// those whose shown value changed.
QStringList changedDesignFields(const DesignHistoryEntry &entry);

} // namespace pellorin
