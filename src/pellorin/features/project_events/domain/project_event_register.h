#pragma once

#include "model/projects/domain/project.h"

#include <QDate>
#include <QString>

#include <optional>

namespace pellorin::project_events {

// The texts of the delay log's PDFs that are worked out rather than written.

// "dd.MM.yyyy"; "Not set" for none.
QString eventRegisterDate(const std::optional<QDate> &date);

// The project week of a day counted in calendar days from the project's start: the start day and
// the six after it are "Week 1"; the seven days before it "Week -1" (there is no week 0); "Not set"
// without a start date.
QString delayProjectWeekLabel(const std::optional<QDate> &projectStart, const QDate &date);

// The value after the last occurrence of `label` (any letter case) that is followed by a value: the
// text up to the end of its line, found after any white space, line breaks included; trimmed, empty
// for none.
QString noticeMetadataLine(const QString &text, const QString &label);

// The register's log reference: "PER-" and the export time as "ddMMyyyy-HHmm".
QString projectEventRegisterReference(const QDateTime &exportTime);
// "<project slug>-project-event-register.pdf".
QString projectEventRegisterFileName(const Project &project);
// "<project slug>-<reference slug>-formal-submission-record.pdf".
QString formalSubmissionRecordFileName(const Project &project, const QString &reference);
// "<project slug>-<reference slug>-potential-event-record.pdf".
QString potentialEventRecordFileName(const Project &project, const QString &reference);

} // namespace pellorin::project_events
