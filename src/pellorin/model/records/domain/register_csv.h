#pragma once

#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QList>
#include <QString>

namespace pellorin {

// The register's export names and the project records register CSV file: 24 quoted columns, rows
// separated by CRLF with no line end after the last.
namespace registerexport {

// "project-records" for "All" and any label not listed; "rfis", "snag-list", ...
QString sectionSlug(const QString &sectionLabel);
// "RFI Register", "Snag List Report", ...; "Project Records Report" for a label not listed.
QString sectionPdfTitle(const QString &sectionLabel);
// "kings-road-project-records.csv".
QString csvFileName(const QString &projectName, const QString &sectionLabel);

// One quoted cell. A text cell that would start with "=", "+", "-", "@", a tab or a carriage
// return gets a leading apostrophe, so that a spreadsheet never runs what a reviewer typed as a
// formula; numbers and dates are written as they are.
QString textCell(const QString &value);
QString plainCell(const QString &value);

// The file's text for the records in their given order; days overdue counted to `today`.
QString projectRecordsCsv(const QList<ProjectActionItem> &records, const QDate &today);

} // namespace registerexport

} // namespace pellorin
