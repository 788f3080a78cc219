#pragma once

#include "model/records/domain/project_action_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// Small shared rules over records: notes for single photos kept inside the evidence note as
// "Photo N: ..." sections (N is the photo's 1-based position), the contractor's status update
// from site, which records show as site notes, and whether a snag can go to the client.

// The note of one photo (empty text when it has none). With `fallbackToWholeText`, a note without
// any photo labels serves as the note of every photo.
QString photoNoteForIndex(const std::optional<QString> &evidenceNote, qint64 photoNumber,
                          bool fallbackToWholeText = false);
// The evidence note with that photo's note set (a new photo's line goes last), or removed when the
// text is blank.
QString setPhotoNoteForIndex(const std::optional<QString> &evidenceNote, qint64 photoNumber, const QString &text);
// The evidence note without that photo's note; later photos keep their numbers.
QString removePhotoNoteForIndex(const std::optional<QString> &evidenceNote, qint64 photoNumber);

// The record with the contractor's site update: the status as given, the closed date kept or set
// for a closing status and cleared otherwise, and a "contractor" journal entry appended.
ProjectActionItem recordSiteActionResponse(const QString &comment, const ProjectActionItem &record,
                                           const Instant &respondedAt, const std::optional<QString> &responder,
                                           const QString &status);

// Records the site app made from programme updates.
bool isAutomaticProgrammeHistory(const ProjectActionItem &record);
QList<ProjectActionItem> recordsForSiteNotes(const QList<ProjectActionItem> &records);
// A closed snag with completion photos that the client has not signed off yet.
bool snagReadyForSignOff(const ProjectActionItem &record, bool hasCompletionPhotos);

} // namespace pellorin
