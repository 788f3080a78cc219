#pragma once

#include "core/values/instant.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/record_pdf_rules.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the photo log and the progress meeting record decide before they are drawn: the local times
// they print, which records a site visit's meeting record lists and how it groups them, and how far
// their photos are reduced for the page.
namespace pellorin::recordpdf {

// A timestamp's day and "dd.MM.yyyy HH:mm" in local time, as the register PDFs and the site app
// print them; a date written without a time keeps its own day.
QDateTime recordLocalTime(const Instant &instant);
QDate recordLocalDay(const Instant &instant);
QString recordLocalTimeText(const Instant &instant);
// The week number in a record's title, details or reference ("week 012" gives 12).
std::optional<int> reportWeekNumber(const ProjectActionItem &record);
bool isVisitSiteReport(const ProjectActionItem &record);
// The latest site report: the higher week number first when both have one, else the later raised.
std::optional<ProjectActionItem> latestSiteReport(const QList<ProjectActionItem> &records);
bool isDiaryRecord(const ProjectActionItem &record);
// The site address, else the client address, else "Site address not recorded".
QString recordSiteAddress(const Project &project);
// The note of one photo of a record (numbers from 1), trimmed: its own section of the evidence
// note, the whole note when the note names no photos, else empty.
QString recordPhotoNote(const ProjectActionItem &record, qsizetype photoNumber);

// How far photos are reduced: the photo log's many photos are kept small, the meeting record's few
// a little finer.
enum class PhotoProfile { Standard, Compact };
struct PhotoProfileLimits {
    qsizetype byteLimit = 0;
    int sideLimit = 0;
    int quality = 0;
};
PhotoProfileLimits photoProfileLimits(PhotoProfile profile);
// Photo bytes ready for the page: small upright JPEG and PNG as stored; other small pictures as
// upright JPEG at the profile's quality; larger ones reduced to the profile's side limit on the
// longer side at that quality. None for anything that is not base64 data of a picture that decodes.
std::optional<QByteArray> recordPhotoBytes(const QString &source, PhotoProfile profile = PhotoProfile::Standard);

// Everything but daily diary records and automatic programme history, in order.
QList<ProjectActionItem> recordsForProgressMeetingPdf(const QList<ProjectActionItem> &records);
// The records tagged to the report, oldest created first.
QList<ProjectActionItem> siteReportItems(const QList<ProjectActionItem> &records, const ProjectActionItem &report);
// Open actions of earlier visits (raised no later than the report's day), by due date (else created).
QList<ProjectActionItem> carriedForwardItems(const QList<ProjectActionItem> &records, const ProjectActionItem &report);
// The six action kinds by owner (name, company, type, else "Unassigned"), owners in code-unit order.
QList<RecordGroup> ownerActionGroups(const QList<ProjectActionItem> &records);
// The records by category ("Site Notes" when blank), site reports left out, in first-seen order.
QList<RecordGroup> meetingRecordGroups(const QList<ProjectActionItem> &records);
// "Progress meeting", or "Progress meeting\nWeek 12 - 03/02/2026" / "Progress meeting\n03/02/2026".
QString progressMeetingTitle(const std::optional<ProjectActionItem> &report);
// "Owner: ... | Raised by: ... | Raised: dd.MM.yyyy | ..." parts.
QStringList meetingRecordMetadata(const ProjectActionItem &record);
// "Client response: Approved by X on dd.MM.yyyy HH:mm - comment", or empty when nothing is asked
// or given.
QString meetingClientResponse(const ProjectActionItem &record);

} // namespace pellorin::recordpdf
