#pragma once

#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QString>

#include <optional>

namespace pellorin::site {

// How the site app names its PDFs and report packs, and how a screen title is shortened.

// Safe inside a file name: runs of \ / : * ? " < > | become "-", white space one space, hyphen runs
// " - ", no trailing dots or spaces; "Pellorin" when nothing is left.
QString clientFileNamePart(const QString &text);
// Lower case, runs of other than a-z and 0-9 one "-", no "-" at either end; "pellorin-report" when
// nothing is left.
QString sitePdfSlug(const QString &title);
// The same rule with another text for nothing left.
QString siteSlug(const QString &text, const QString &whenEmpty);
// A title ending in " - " and a date shows the date after one space: "Diary - 4/3/2026" reads
// "Diary 4/3/2026".
QString sitePdfDisplayTitle(const QString &title);
// "Week 7", or "Site Visit" for a visit without a week number.
QString siteVisitLabel(const ProjectActionItem &visit);
// "Mill Lane - Photo Log - Week 7 - 04-03-2026.pdf"; the date is the visit's raised day unless given.
QString clientReportFileName(const Project &project, const ProjectActionItem &visit, const QString &reportTitle,
                             const std::optional<QDate> &date = std::nullopt);
// "Mill Lane - Progress Report - 04-03-2026 - Week 7.zip".
QString clientZipFileName(const Project &project, const ProjectActionItem &visit);
// The meeting records report's file name: the project's slug and "-site-notes.pdf".
QString siteNotesPdfFileName(const Project &project);
// The reference a previewed PDF is logged under: the given one trimmed, else today as dd/MM/yyyy.
QString sitePdfLogReference(const std::optional<QString> &reference, const QDate &today = QDate::currentDate());

} // namespace pellorin::site
