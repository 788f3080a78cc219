/*
 * Builds snag records from a SnagSpec, with the project and drawings they belong to. snag()
 * spreads the spec over the record's own fields and a MobileSnagMeta, which it stores as JSON in
 * the client journal. Project, snags and drawings share the ids p-snag and w-1, and a snag points
 * to a drawing when its drawingId equals the id given to snagDrawing().
 */
#pragma once

// Snags, drawings and photos for the snag list, editor and link tests.

#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/site_snag_record.h"

#include "site_record_fixtures.h"
#include "picture_data.h"

#include <QBuffer>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::snagfixtures {

// One plain colour per picture, so photos of different colours can be told apart by their data
// addresses.
inline QString snagPhoto(Qt::GlobalColor colour = Qt::red, QSize size = QSize(8, 8)) {
    return testing::imageDataUrl(testing::pictureBytes(size, colour));
}

inline Project snagProject() {
    Project project;
    project.id = QStringLiteral("p-snag");
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Oak Court");
    project.siteManagerName = QStringLiteral("Sam Site");
    project.projectManagerName = QStringLiteral("Pat Manager");
    project.quantitySurveyorName = QStringLiteral("Quinn Surveyor");
    project.status = ProjectStatus::active;
    return project;
}

// Every member has a default so that tests name only what they need.
struct SnagSpec {
    QString id{};
    QString listTitle = QStringLiteral("Handover snag list");
    QDate listDate = QDate(2026, 3, 3);
    QString status = QStringLiteral("Open");
    QString clientStatus = QStringLiteral("Pending");
    // Sets only the closing time; `status` stays as given, so a test of a closed snag sets both as
    // it needs.
    bool closed = false;
    QStringList completionPhotos{};
    std::optional<QDate> due{};
    std::optional<QString> drawingId{};
    std::optional<QPointF> location{};
    bool withSnapshot = false;
    // One red photo unless the test says otherwise; an empty list gives a snag without photos.
    QStringList photos{snagPhoto()};
    QString created = QStringLiteral("2026-03-03T09:00:00Z");
};

inline ProjectActionItem snag(const SnagSpec &spec) {
    ProjectActionItem item;
    item.id = spec.id;
    item.projectId = QStringLiteral("p-snag");
    item.workspaceId = QStringLiteral("w-1");
    // The last three characters of the id: "snag-012" gives SG-012, and a shorter id is used
    // whole. Ids with the same ending share a reference.
    item.reference = QStringLiteral("SG-") + spec.id.right(3);
    item.category = QStringLiteral("Snag");
    item.title = QStringLiteral("Snag ") + spec.id;
    item.ownerType = QStringLiteral("Contractor");
    item.ownerName = QStringLiteral("Decorator");
    item.ownerCompany = QStringLiteral("Decorator");
    item.status = spec.status;
    item.clientStatus = spec.clientStatus;
    item.photoUrls = spec.photos;
    item.tags = {QStringLiteral("mobile"), QStringLiteral("snag-list")};
    item.createdAt = *Instant::parse(spec.created);
    item.updatedAt = item.createdAt;
    // The day comes from listDate, which must be valid because the parse result is dereferenced
    // unchecked. The default gives 2026-03-03T10:00:00, without the Z that `created` carries.
    item.raisedAt = *Instant::parse(spec.listDate.toString(Qt::ISODate) + QStringLiteral("T10:00:00"));
    if (spec.closed) {
        // A fixed time, whatever `created` says; a snag created later than this would close before
        // it began.
        item.closedAt = *Instant::parse(QStringLiteral("2026-03-04T10:00:00Z"));
    }
    if (spec.due) {
        item.dueAt = *Instant::parse(spec.due->toString(Qt::ISODate) + QStringLiteral("T12:00:00"));
    }
    // The drawing id is kept both here and in the meta below, so the two agree.
    item.linkedCommercialReference = spec.drawingId;
    records::MobileSnagMeta meta;
    meta.listTitle = spec.listTitle;
    meta.listType = QStringLiteral("Handover");
    meta.listDate = spec.listDate;
    meta.drawingId = spec.drawingId;
    meta.location = spec.location;
    meta.completionPhotos = spec.completionPhotos;
    if (spec.withSnapshot) {
        // Blue, to differ from the default red photo; picture and marker are set together or not
        // at all.
        meta.planImage = snagPhoto(Qt::blue);
        meta.planMarker = QPointF(0.5, 0.5);
    }
    // Serialised last, once every meta field is set, since later changes to `meta` would not reach
    // the record.
    item.clientJournal = {meta.toJson()};
    return item;
}

// The reference is the same for every drawing, so several in one test differ by id and title. The
// creation time is two days before a default snag's.
inline ProjectActionItem snagDrawing(const QString &id, const QString &title = QStringLiteral("Ground floor")) {
    ProjectActionItem drawing;
    drawing.id = id;
    drawing.projectId = QStringLiteral("p-snag");
    drawing.workspaceId = QStringLiteral("w-1");
    drawing.reference = QStringLiteral("DRG-001");
    drawing.category = QStringLiteral("Snag drawing");
    drawing.title = title;
    drawing.tags = {QStringLiteral("mobile"), QStringLiteral("snag-drawing")};
    drawing.photoUrls = {snagPhoto(Qt::white, QSize(400, 300))};
    drawing.createdAt = *Instant::parse(QStringLiteral("2026-03-01T09:00:00Z"));
    drawing.updatedAt = drawing.createdAt;
    return drawing;
}

} // namespace pellorin::snagfixtures
