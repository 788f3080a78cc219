#pragma once

#include "core/theme/series_palette.h"
#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <functional>

namespace pellorin::records {

// One section of a project's records register: its label (which also names it in routes, exports
// and review links and is compared exactly), title, one-line description, icon symbol, accent
// colour and the categories it stands for.
struct RecordSection {
    QString label;
    QString title;
    QString description;
    QString icon;
    SeriesHue hue = SeriesHue::Violet;
    QStringList categories; // empty for the full register

    // Whether the record belongs to the section. Drawings belong to none.
    bool matches(const ProjectActionItem &record) const;
    // The RFI and Action sections have the workflow filter chips.
    bool usesWorkflowFilters() const;
};

// The eleven sections in tab and lookup order, "All" (the full register) first.
const QList<RecordSection> &recordSections();
// The site notes register: the page's "All", holding diary entries, site notes, actions, RFIs and
// H&S records.
const RecordSection &siteNotesRegister();
// "All" gives the site notes register; another label the section of that exact label; anything
// else the full register (whose label is also "All").
const RecordSection &recordSectionForLabel(const QString &label);
// The tabs of the site notes: the register, then Daily Site Diary, Meeting Notes, RFIs, Actions, H&S.
const QList<RecordSection> &siteNotesRecordSections();

// The workflow filter values in chip order: "Open", "Overdue", "Due 7 days", "Closed", "All".
const QStringList &workflowFilters();

// The records the section holds, in their order.
QList<ProjectActionItem> itemsForSection(const QList<ProjectActionItem> &records, const RecordSection &section);
// Visits the records the section holds, in their order, without copying them.
void forEachInSection(const QList<ProjectActionItem> &records, const RecordSection &section,
                      const std::function<void(const ProjectActionItem &)> &visit);
// The records a register page shows for its section and workflow filter, in their order.
QList<ProjectActionItem> filteredItems(const QList<ProjectActionItem> &records, const QString &sectionLabel,
                                       const QString &workflowFilter, const QDate &today = QDate::currentDate());
// How many records each section holds: one count per section of `sections`, in that order.
QList<int> sectionCounts(const QList<ProjectActionItem> &records, const QList<RecordSection> &sections);

// The number of tab columns for the strip's width: 8 from 1480, 4 from 1040, 2 from 680, else 1.
int recordSectionTabColumns(double availableWidth);

} // namespace pellorin::records
