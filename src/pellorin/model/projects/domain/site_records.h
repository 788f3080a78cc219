#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

// A visit to a project's site (a row of `site_visits`, written by other clients).
struct SiteVisit {
    QString jobId;
    std::optional<QDateTime> visitDate;
    std::optional<QString> notes;
    std::optional<QString> requirements;
    std::optional<QString> materialsNotes;
    std::optional<QString> labourNotes;
    std::optional<QString> risksIssues;
    QStringList photos;
    std::optional<QString> createdBy;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // `id` and `job_id` must be text (RowTypeError). Photos come from the first of `photo_urls`,
    // `photos` and `image_urls` that holds a value.
    static SiteVisit fromRow(const QJsonObject &row);
};

// A progress update of a project (a row of `project_progress_updates`).
struct ProgressUpdate {
    QString projectId;
    int progressPercentage = 0;
    std::optional<QString> summary;
    std::optional<QString> workCompleted;
    std::optional<QString> workInProgress;
    std::optional<QString> upcomingWork;
    std::optional<QString> issuesRisks;
    std::optional<QString> createdBy;
    std::optional<QDateTime> createdAt;

    // `id` and `project_id` must be text and `progress_percentage` a whole number (RowTypeError).
    static ProgressUpdate fromRow(const QJsonObject &row);
};

} // namespace pellorin
