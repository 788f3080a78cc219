#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/programme/domain/programme_date_adjustment.h"
#include "model/programme/domain/site_programme_rows.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::site {

// What the site app's programme update writes: the actual percentages and date changes into the
// programme state document, and the programme update record filed when the screen is left.

// The programme state text with the percentages (clamped to 0..100) and the date changes applied:
// each direct change moves its row and records its movement; one that moves its follow-on rows
// shifts each of them by its shift from where it stands and records a movement for it. A follow-on
// row with a direct change of its own in the same write is left to that change, as the screen
// leaves it. A movement whose id the document already holds was stored by an earlier attempt of
// the same save: it is neither moved nor recorded again. None (nothing to write) for missing or
// blank text, a document that is not an object or has no list of rows. Throws AppError for text that
// is not JSON and for a split bar whose ends would move differently.
std::optional<QString> programmeStateWithActuals(const std::optional<QString> &stateJson,
                                                 const QMap<QString, int> &percentages,
                                                 const QList<MobileProgrammeDateAdjustment> &adjustments);

// The visit's entries a save works from: copies, so a save can run on after the screen has gone.
struct ProgrammeUpdateInputs {
    Project project;
    QList<MobileProgrammeTask> tasks;
    QHash<QString, double> progress;
    QHash<QString, QStringList> photos;
    QStringList touched; // in the order first changed
    ProgrammeAdjustments direct;
    ProgrammeAdjustments linked;
    bool hasChanges = false;
};

// A row's current whole percentage (halves away from zero): its entry, else its stored actual.
int currentProgrammeValue(const MobileProgrammeTask &row, const QHash<QString, double> &progress);
// The touched rows' current values.
QMap<QString, int> touchedProgrammeValues(const ProgrammeUpdateInputs &inputs);
// Rows whose current value differs from the stored actual, in programme order.
QList<MobileProgrammeTask> changedProgrammeRows(const ProgrammeUpdateInputs &inputs);
// Every photo: rows in programme order, each row's in the order added.
QStringList programmeUpdatePhotos(const ProgrammeUpdateInputs &inputs);
// Whether leaving files a record: a changed row, a direct date change or a photo.
bool programmeUpdateFilesRecord(const ProgrammeUpdateInputs &inputs);

QStringList programmeUpdateSummaryLines(const ProgrammeUpdateInputs &inputs);
// "Photo k: Programme update - <row>", k over all photos in the order of the photo list.
QStringList programmeUpdatePhotoLines(const ProgrammeUpdateInputs &inputs);

// The site report a programme update links to: of the site reports in report order, the one created
// last among those raised on the save's day; else the one raised latest not after the save; else
// the first; none without reports.
std::optional<ProjectActionItem> programmeReportForProgrammeUpdate(const QDateTime &savedAt,
                                                                   const QList<ProjectActionItem> &records);

// The closed programme update record, its one client journal entry the snapshot of `snapshotRows`.
ProjectActionItem programmeUpdateRecord(const ProgrammeUpdateInputs &inputs, const QDateTime &savedAt,
                                        const std::optional<ProjectActionItem> &report,
                                        const QList<ProgrammeTask> &snapshotRows);

} // namespace pellorin::site
