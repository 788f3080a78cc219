#pragma once

#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QList>
#include <QString>

// The rules of a site visit's meeting notes: which records go into the owner list and under whom,
// the category sections, and how a record's status reads. The PDF lays them out.
namespace pellorin::reports::site_visit_notes {

// A category section: its group name ("Action", "RFI", ..., "Site note") and heading ("Actions").
struct CategoryGroup {
    QString name;
    QString heading;
    QList<ProjectActionItem> records; // newest first
};
// The visit notes by category in the fixed group order; other categories join none; empty groups
// are left out.
QList<CategoryGroup> categoryGroups(const QList<ProjectActionItem> &visitNotes);

// Not automatic history, not a photo or drawing, and with a due date, or with an owner unless it is
// a site note.
bool isOwnerActionItem(const ProjectActionItem &record);
// The first of owner name, company and type that is not blank; "Unassigned" when all are.
QString ownerActionName(const ProjectActionItem &record);

struct OwnerGroup {
    QString owner;
    QList<ProjectActionItem> records; // by due date (none as 1 January 2099), then creation time
};
// The owner action items of the carried notes and of the visit notes not also carried, grouped by
// owner (compared lower-cased, "Unassigned" last).
QList<OwnerGroup> ownerGroups(const QList<ProjectActionItem> &carriedNotes, const QList<ProjectActionItem> &visitNotes);

// The details on one line, at most 120 characters (117 and "..." when longer).
QString shortActionNote(const ProjectActionItem &record);

enum class StatusTone { done, overdue, open };
QString statusLabel(const ProjectActionItem &record, const QDate &today = QDate::currentDate());
StatusTone statusTone(const ProjectActionItem &record, const QDate &today = QDate::currentDate());

// A record block's due text ("Due 10.05.2025", "Weather date 10.05.2025" for the category Weather;
// empty without a due date) and an action block's due line ("No due date", "No weather date", or
// "Weather date", a line break and the date).
QString recordDueText(const ProjectActionItem &record);
QString actionDueLine(const ProjectActionItem &record);

// The visit's title with a trailing " - 12/05/2025" turned into " 12/05/2025".
QString displayTitle(const ProjectActionItem &visit);
// "Week 3 - 12/05/2025", or the date alone without a week number.
QString headerTitle(const ProjectActionItem &visit);

} // namespace pellorin::reports::site_visit_notes
