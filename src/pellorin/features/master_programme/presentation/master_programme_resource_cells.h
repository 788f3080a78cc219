#pragma once

#include "model/programme/data/master_programme_resource_repository.h"
#include "model/programme/domain/master_programme_row.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace pellorin::master_programme {

// The "SITE RESOURCES" column: the company's own free-text fields, a caption naming them, a
// summary of what each project has filled in, and the dialog that shows and edits every field.

// The column names joined with "  •  "; "No resource fields" without columns.
QString resourceHeaderCaption(const QList<MasterProgrammeResourceColumn> &columns);

// What a project's summary cell shows: how many fields it has filled in (a value that is not blank
// once trimmed), and the first two as "name: value".
struct ResourceSummary {
    int filled = 0;
    QString firstLine;  // "2 resource fields active", "No resources recorded"
    QString secondLine; // empty when nothing is filled
};
ResourceSummary resourceSummary(const MasterProgrammeResourceData &data, const QString &projectId);

// Saves one project's value of one column; a failure reaches the cell, which keeps the text.
using ResourceValueSave =
    std::function<QCoro::Task<>(MasterProgrammeResourceColumn column, MasterProgrammeProjectRow row, QString value)>;

// "Site resources": one value cell per column for the project, editable only for editors; each
// cell saves on its own and "Done" closes the dialog. Completes when it closes.
QCoro::Task<> showSiteResourcesDialog(QWidget *context, MasterProgrammeProjectRow row, MasterProgrammeResourceData data,
                                      bool canEdit, ResourceValueSave save);

} // namespace pellorin::master_programme
