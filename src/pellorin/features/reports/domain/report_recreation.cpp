/*
 * Finds the current data from which a logged report can be built again. reportRecreation branches
 * on the entry's type, then searches the records or submissions it was given; the kind stays none
 * until a source is found. recreatesFromSubmissions stands apart so that a caller can ask whether
 * submissions are needed before loading them, and the same test picks the branch here.
 */
#include "features/reports/domain/report_recreation.h"

#include "features/reports/domain/desktop_photo_log.h"

namespace pellorin::reports::report_recreation {

namespace {

// Category or tag is enough, but the whole trimmed text must match: the category "Site survey
// drawing" does not count as "site survey".
bool namedAs(const ProjectActionItem &record, const char *category, const char *tag) {
    if (record.category.trimmed().compare(QLatin1String(category), Qt::CaseInsensitive) == 0) {
        return true;
    }
    for (const QString &each : record.tags) {
        if (each.trimmed().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

bool recreatesFromSubmissions(const ReportExportLogEntry &entry) {
    return entry.reportType == QLatin1String("Formal Submission Record");
}

ReportRecreation reportRecreation(const ReportExportLogEntry &entry, const QList<ProjectActionItem> &records,
                                  const QList<ProjectFormalSubmissionRecord> &submissions) {
    ReportRecreation recreation;
    const QString &type = entry.reportType;
    if (type == QLatin1String("Potential Event Record")) {
        // The search stops at the first match, so when records share a reference, their order in
        // the list decides which is used.
        for (const ProjectActionItem &record : records) {
            if (record.displayReference() == entry.reference) {
                recreation.kind = RecreationKind::potentialEvent;
                recreation.record = record;
                break;
            }
        }
    } else if (recreatesFromSubmissions(entry)) {
        for (const ProjectFormalSubmissionRecord &submission : submissions) {
            if (submission.reference == entry.reference) {
                recreation.kind = RecreationKind::formalSubmission;
                recreation.submission = submission;
                break;
            }
        }
    } else if (type.startsWith(QLatin1String("Site Survey"))) {
        for (const ProjectActionItem &record : records) {
            // The survey test comes first, so a record that fits both descriptions is listed as a
            // survey and not repeated among the drawings.
            if (namedAs(record, "site survey", "site-survey")) {
                recreation.surveys << record;
            } else if (namedAs(record, "site survey drawing", "site-survey-drawing")) {
                recreation.drawings << record;
            }
        }
        // Drawings alone do not make a survey report, so the kind depends on the surveys.
        if (!recreation.surveys.isEmpty()) {
            recreation.kind = RecreationKind::siteSurvey;
        }
    } else if (type == QLatin1String("Photo Log Report")) {
        recreation.photoRecords = desktop_photo_log::recordsOf(desktop_photo_log::entries(records));
        if (!recreation.photoRecords.isEmpty()) {
            recreation.kind = RecreationKind::photoLog;
        }
    }
    // Drawings may have been collected without any survey. Returning a fresh value drops them, so
    // a result of kind none carries no data.
    if (recreation.kind == RecreationKind::none) {
        return ReportRecreation{};
    }
    return recreation;
}

} // namespace pellorin::reports::report_recreation
