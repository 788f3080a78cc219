/*
 * Reads site visit and progress update rows into records, with one fromRow() for each table. The
 * required columns are checked as they are read, and a failed check throws, so a caller gets no
 * half-filled record. Visit photos are gathered by a helper that accepts several column names and
 * shapes.
 */
#include "model/projects/domain/site_records.h"

#include "core/errors/app_error.h"
#include "core/values/row_reader.h"

#include <QJsonArray>

#include <cmath>

namespace pellorin {

namespace {

constexpr const char *visitsTable = "site_visits";
constexpr const char *updatesTable = "project_progress_updates";

QStringList visitPhotos(const QJsonObject &row) {
    // The order is the precedence. The first column that is neither missing nor null decides, even
    // when it yields nothing: an empty `photo_urls` array hides a filled `photos`.
    for (const char *key : {"photo_urls", "photos", "image_urls"}) {
        const QJsonValue value = row.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull()) {
            continue;
        }
        // An array gives one entry per element and a non-blank string a single photo; a blank
        // string or another type leaves the list empty.
        QStringList photos;
        if (value.isArray()) {
            for (const auto entries = value.toArray(); const QJsonValue &entry : entries) {
                // An element without a text form becomes an empty string, so the list stays as
                // long as the array.
                photos.append(rows::textForm(entry).value_or(QString()));
            }
        } else if (value.isString() && !value.toString().trimmed().isEmpty()) {
            photos.append(value.toString().trimmed());
        }
        return photos;
    }
    return {};
}

} // namespace

SiteVisit SiteVisit::fromRow(const QJsonObject &row) {
    // Read for its check alone, since SiteVisit has no field for the id.
    rows::requiredText(row, "id", visitsTable);
    rows::optionalText(row, "workspace_id", visitsTable);
    SiteVisit visit;
    visit.jobId = rows::requiredText(row, "job_id", visitsTable);
    visit.visitDate = rows::lenientDateTime(row.value(QLatin1String("visit_date")));
    visit.notes = rows::optionalText(row, "notes", visitsTable);
    visit.requirements = rows::optionalText(row, "requirements", visitsTable);
    visit.materialsNotes = rows::optionalText(row, "materials_notes", visitsTable);
    visit.labourNotes = rows::optionalText(row, "labour_notes", visitsTable);
    visit.risksIssues = rows::optionalText(row, "risks_issues", visitsTable);
    visit.photos = visitPhotos(row);
    visit.createdBy = rows::optionalText(row, "created_by", visitsTable);
    visit.createdAt = rows::lenientDateTime(row.value(QLatin1String("created_at")));
    visit.updatedAt = rows::lenientDateTime(row.value(QLatin1String("updated_at")));
    return visit;
}

ProgressUpdate ProgressUpdate::fromRow(const QJsonObject &row) {
    rows::requiredText(row, "id", updatesTable);
    ProgressUpdate update;
    update.projectId = rows::requiredText(row, "project_id", updatesTable);
    const QJsonValue percentage = row.value(QLatin1String("progress_percentage"));
    const double number = percentage.toDouble();
    // 45 passes and 45.5 is refused. The limit of 1e9 keeps the cast to int within range; it does
    // not hold the number between 0 and 100.
    if (!percentage.isDouble() || number != std::trunc(number) || std::abs(number) > 1e9) {
        throw RowTypeError(QStringLiteral("project_progress_updates row: column progress_percentage must be a "
                                          "whole number"));
    }
    update.progressPercentage = static_cast<int>(number);
    update.summary = rows::optionalText(row, "summary", updatesTable);
    update.workCompleted = rows::optionalText(row, "work_completed", updatesTable);
    update.workInProgress = rows::optionalText(row, "work_in_progress", updatesTable);
    update.upcomingWork = rows::optionalText(row, "upcoming_work", updatesTable);
    update.issuesRisks = rows::optionalText(row, "issues_risks", updatesTable);
    update.createdBy = rows::optionalText(row, "created_by", updatesTable);
    update.createdAt = rows::lenientDateTime(row.value(QLatin1String("created_at")));
    return update;
}

} // namespace pellorin
