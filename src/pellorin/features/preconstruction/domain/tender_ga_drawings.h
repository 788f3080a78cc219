#pragma once

#include "core/values/instant.h"
#include "model/records/domain/project_action_item.h"

#include <QList>
#include <QString>

// A tender's general-arrangement plans: one per floor, picked as files (a PDF gives one plan per
// page), named in the team dialog and stored as drawing records of the planning project, where the
// mobile site visit uses them and where they stay once the tender is won.
namespace pellorin::preconstruction {

// The tag that marks a planning project's general-arrangement drawings.
inline constexpr char gaDrawingTag[] = "ga-drawing";

// A picked plan not yet saved; only its plan name is edited.
struct PendingGaDrawing {
    QString fileName; // as picked, extension included
    QString planName;
    QString dataUrl; // "data:<mime>;base64,<bytes>"

    bool operator==(const PendingGaDrawing &) const = default;
};

// ".png" image/png, ".webp" image/webp, anything else image/jpeg (by the lower-cased name).
QString tenderDrawingMime(const QString &fileName);
// The name without its last extension (a "." and one or more characters other than "." at the
// end), trimmed.
QString gaDrawingBaseName(const QString &fileName);
bool isPdfGaDrawing(const QString &fileName);
// Page 1 keeps the base name; page p (2 and up) is "<base> - page <p>".
QString gaPagePlanName(const QString &baseName, int page);
// A non-PDF file's bytes as one plan.
PendingGaDrawing imageGaDrawing(const QString &fileName, const QByteArray &bytes);
// One rendered PDF page (`page` from 1) as a plan.
PendingGaDrawing pdfPageGaDrawing(const QString &fileName, int page, const QByteArray &png);

// Whether any plan's name is blank once trimmed.
bool anyBlankPlanName(const QList<PendingGaDrawing> &drawings);
// The records among `items` tagged as general-arrangement drawings, in order.
QList<ProjectActionItem> gaDrawingRecords(const QList<ProjectActionItem> &items);
// "GA-" and the number, at least three digits.
QString gaDrawingReference(int number);

// The drawing record of plan `index` (from 0) of a save, after `existing` stored ones, all dated
// `now`.
ProjectActionItem gaDrawingRecord(const PendingGaDrawing &drawing, int index, int existing, const QString &projectId,
                                  const QString &workspaceId, const Instant &now);

} // namespace pellorin::preconstruction
