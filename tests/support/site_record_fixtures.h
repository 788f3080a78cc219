/*
 * Makes a project and records that belong to it through the shared ids p-1 and w-1. siteRecord()
 * fills the common fields, siteReportRecord() and tagged() adapt such a record, and recordIdsOf()
 * reduces a result to ids for comparison.
 */
#pragma once

// Projects and records for the site notes and reports tests.

#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QCborMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace pellorin::sitefixtures {

// The parse result is dereferenced unchecked, so `text` must be a date or time that
// Instant::parse() accepts.
inline Instant at(const QString &text) { return *Instant::parse(text); }

inline Project siteNotesProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Mill Lane");
    project.clientName = QStringLiteral("Harbour Homes");
    project.siteManagerName = QStringLiteral("Sam Site");
    project.projectManagerName = QStringLiteral("Pat Manager");
    return project;
}

// A record of the category raised on `raised` (a date) and created at `created` (a UTC time).
inline ProjectActionItem siteRecord(const QString &id, const QString &category = QStringLiteral("Action"),
                                    const QString &raised = QStringLiteral("2026-12-14"),
                                    const QString &created = QStringLiteral("2026-12-14T09:00:00Z")) {
    ProjectActionItem item;
    item.id = id;
    item.projectId = QStringLiteral("p-1");
    item.workspaceId = QStringLiteral("w-1");
    item.category = category;
    item.title = id;
    item.ownerType = QString();
    item.raisedAt = at(raised);
    item.createdAt = at(created);
    // Equal times stand for a record not changed since it was created.
    item.updatedAt = item.createdAt;
    return item;
}

// The reference is assigned only when one is given; otherwise the record keeps its default.
inline ProjectActionItem siteReportRecord(const QString &id, const QString &title, const QString &raised,
                                          const QString &created, const QString &reference = QString()) {
    ProjectActionItem report = siteRecord(id, QStringLiteral("Site meeting report"), raised, created);
    report.title = title;
    report.tags = {QStringLiteral("mobile"), QStringLiteral("site-report")};
    if (!reference.isEmpty()) {
        report.reference = reference;
    }
    return report;
}

// Works on a copy and appends: a report tagged "x" carries mobile, site-report and x, and the
// caller's record is unchanged.
inline ProjectActionItem tagged(ProjectActionItem item, const QStringList &tags) {
    item.tags += tags;
    return item;
}

// Keeps order and duplicates, so it can check sorting as well as filtering.
inline QStringList recordIdsOf(const QList<ProjectActionItem> &records) {
    QStringList ids;
    for (const ProjectActionItem &record : records) {
        ids << record.id;
    }
    return ids;
}

} // namespace pellorin::sitefixtures

// Has to stand outside the namespaces; it lets records travel in a QVariant, as in test data
// columns.
Q_DECLARE_METATYPE(pellorin::ProjectActionItem)
