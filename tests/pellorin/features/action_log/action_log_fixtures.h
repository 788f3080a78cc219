/*
 * Builds the records, projects, times and JSON values that the action log tests start from, each
 * with defaults that a test overrides only where it matters. The metatype declarations let the
 * listed types serve as columns of data-driven tests. Tests that use londonTime need useLondonTime
 * to run first, because the times are made in the process's local zone.
 */
#pragma once

// Records, projects and dates the action log tests share.

#include "model/records/domain/design_record.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QTimeZone>

#include <ctime>
#include <optional>

Q_DECLARE_METATYPE(pellorin::DesignRecordStatus)
Q_DECLARE_METATYPE(pellorin::ProjectStatus)
Q_DECLARE_METATYPE(pellorin::ProgrammeTask)
Q_DECLARE_METATYPE(std::optional<double>)

namespace pellorin::actionlog_testing {

// The log's tests count calendar days in the United Kingdom's zone, clock changes included.
inline void useLondonTime() {
    // tzset() makes the C library take up the changed variable. After that londonTime(2026, 6, 1)
    // is noon in summer time, which is 11:00 UTC.
    qputenv("TZ", "Europe/London");
    tzset();
}

inline QDateTime londonTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

// A stored record: the given columns over the smallest readable row.
inline ProjectActionItem recordWith(const QJsonObject &columns) {
    QJsonObject row{{"id", "r-1"},
                    {"project_id", "p-1"},
                    {"title", "Confirm scaffold design"},
                    {"updated_at", "2026-06-01T09:30:00.123456Z"}};
    // insert() replaces a key that is already there, so {"title", "X"} changes the title and keeps
    // the id "r-1". A null value is stored as null and does not remove the column.
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        row.insert(it.key(), it.value());
    }
    return ProjectActionItem::fromJson(row);
}

inline Project projectWith(const QString &id, const QString &name, ProjectStatus status = ProjectStatus::active) {
    Project project;
    project.id = id;
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = name;
    project.status = status;
    project.projectManagerName = QStringLiteral("Pat Manager");
    project.quantitySurveyorName = QStringLiteral("Quinn Surveyor");
    return project;
}

// Malformed text, or text holding the other kind, gives an empty result here rather than an error.
inline QJsonObject jsonObject(const char *text) { return QJsonDocument::fromJson(text).object(); }
inline QJsonArray jsonArray(const char *text) { return QJsonDocument::fromJson(text).array(); }

} // namespace pellorin::actionlog_testing
