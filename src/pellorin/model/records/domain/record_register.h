#pragma once

#include "core/theme/series_palette.h"
#include "core/theme/status_tones.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/record_sections.h"
#include "model/records/domain/register_status.h"

#include <QDate>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

namespace pellorin::records {

// Counts over a register's records: open (not closed), overdue, due within 7 days, and RFIs.
struct ActionMetrics {
    int open = 0;
    int overdue = 0;
    int dueSoon = 0;
    int rfis = 0;

    static ActionMetrics fromItems(const QList<ProjectActionItem> &records, const QDate &today = QDate::currentDate());
    // The same over the records one section holds, without copying them out first.
    static ActionMetrics forSection(const QList<ProjectActionItem> &records, const RecordSection &section,
                                    const QDate &today = QDate::currentDate());
};

// Register and document order: open before closed, then raised oldest first, then display reference
// in code-unit order. True when a goes before b.
bool actionPdfSortsBefore(const ProjectActionItem &a, const ProjectActionItem &b);

// The calendar day a record was raised on, as the register groups it: a date-only value is its own
// day; a full time is converted to local time first.
QDate recordRaisedDay(const ProjectActionItem &record);

// One day of the register list: the day and its records in document order.
struct ProjectRecordDateGroup {
    QDate date;
    QList<ProjectActionItem> records;
};
// The records grouped by the day they were raised, newest day first.
QList<ProjectRecordDateGroup> recordDateGroups(const QList<ProjectActionItem> &records);
// "Monday 05.01.2026".
QString recordDateHeading(const QDate &day);

// The statuses a register record may be given, in selector order.
const QStringList &registerStatuses();
// A stored record's status as the register reads it: closed for a snag the client signed off, else
// its own status text read by parseRegisterStatus.
RegisterStatus recordRegisterStatus(const ProjectActionItem &record);
// The status a register shows: "Closed" for a snag the client signed off; the record's own status,
// in the register's words, when it is one of the register statuses (see parseRegisterStatus);
// otherwise "Open".
QString actionDisplayStatus(const ProjectActionItem &record);
// Success for closed or no action required; danger for open (and any text that is no register
// status, shown as open); warning for the rest.
StatusTone actionStatusTone(const QString &status);
StatusTone ragTone(const QString &priority);
// Each programme risk allocation keeps its own hue; anything else reads as sky.
SeriesHue riskHue(const QString &allocation);
// Each known category (matched exactly) keeps its own hue; any other reads as the accent violet.
SeriesHue categoryHue(const QString &category);
// The icon symbol of a category (matched exactly).
QString categoryIcon(const QString &category);
// "No due date" (or "No weather date"), else the due date in `pattern`, after "Weather date " for
// weather records.
QString actionRecordDateText(const ProjectActionItem &record, const QString &pattern);

} // namespace pellorin::records
