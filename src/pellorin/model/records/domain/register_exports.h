#pragma once

#include "core/values/instant.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/snag_meta.h"

#include <QCborMap>
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace pellorin::registerexport {

// What the register's PDF export, its collated date ranges and its client and trade review links
// decide before anything is built, asked for or written.

// ---- PDF exports --------------------------------------------------------------------------------

// The record document a section's PDF is.
enum class RecordDocument {
    actionRegister,  // an action register, snag list or site survey report by the records' kind
    photoLog,        // "Photo Evidence"
    progressMeeting, // "All"
    dailyDiary,      // "Daily Site Diary"
};

// Which drawings go with the records: to the media loading and to the action register document.
enum class ExportDrawings { none, siteSurvey, snag };

struct PdfExportOptions {
    std::optional<QString> fileNameSuffix;
    bool includeDailyDiaryPhotos = true;
    std::optional<QString> titleOverride;
};

struct PdfExportPlan {
    RecordDocument document = RecordDocument::actionRegister;
    QString title;
    QString fileName;
    bool landscape = true;
    // Whether stored photos must be loaded first (not for a diary built without photos).
    bool loadsMedia = true;
    ExportDrawings drawings = ExportDrawings::snag;
};

PdfExportPlan pdfExportPlan(const QString &projectName, const QString &sectionLabel,
                            const PdfExportOptions &options = {});

// Survey and snag drawings that hold an inline picture, by title (code-unit order).
QList<ProjectActionItem> siteSurveySelectableDrawingItems(const QList<ProjectActionItem> &records);
// The drawings of the context records the plan names.
QList<ProjectActionItem> exportDrawingsOf(const QList<ProjectActionItem> &contextRecords, ExportDrawings drawings);

// The records whose photos must be loaded before the document is built: the report records, then
// every context record ("All" and "Photo Evidence") or the drawings the document shows; a later
// record with an id already taken replaces it in its place.
QList<ProjectActionItem> recordsForMediaResolution(const QList<ProjectActionItem> &reportRecords,
                                                   const QList<ProjectActionItem> &contextRecords,
                                                   const QString &sectionLabel, const PdfExportPlan &plan);
// Each record replaced by its resolved twin (same id), in its place; the others unchanged.
QList<ProjectActionItem> withResolvedRecords(const QList<ProjectActionItem> &records,
                                             const QList<ProjectActionItem> &resolved);

// The context of one day's PDF: the day's records, the day's site report (the first site report
// raised that local day) and every record filed under that report ("site-report:" and the report's
// id or one of the ids it was created under); each record once, in that order.
QList<ProjectActionItem> reportItemsForDate(const QList<ProjectActionItem> &allRecords, const QDate &date,
                                            const QList<ProjectActionItem> &groupRecords);

// The section a day's PDF is made as: "Daily Site Diary" when every record of the day is a diary
// entry, else the page's section.
QString dayExportSection(const QString &sectionLabel, const QList<ProjectActionItem> &dayRecords);
// The title a day's PDF takes: "Progress Meeting Report" in "All", else the section's own.
std::optional<QString> dayExportTitle(const QString &exportSection);

// "RFI Register - 05/03/2024": the reference a PDF is logged under.
QString exportLogReference(const QString &title, const QDate &today);

// ---- collated date ranges -----------------------------------------------------------------------

// The diary entries of the "Daily Site Diary" section.
QList<ProjectActionItem> collatableDiaryEntries(const QList<ProjectActionItem> &allRecords);
// The records of the "Photo Evidence" section.
QList<ProjectActionItem> collatablePhotoRecords(const QList<ProjectActionItem> &allRecords);

// A diary entry counts on the calendar day of its raised date, a photo on that of its creation.
QDate diaryEntryDay(const ProjectActionItem &record);
QDate photoRecordDay(const ProjectActionItem &record);

struct DayRange {
    QDate first;
    QDate last;
};
// The earliest and latest day of the records; none without records.
std::optional<DayRange> dayBounds(const QList<ProjectActionItem> &records,
                                  const std::function<QDate(const ProjectActionItem &)> &dayOf);
// The records whose day lies within the range, both ends included, in their order.
QList<ProjectActionItem> recordsWithinDays(const QList<ProjectActionItem> &records,
                                           const std::function<QDate(const ProjectActionItem &)> &dayOf,
                                           const DayRange &range);
// "2024-03-03-to-2024-03-05".
QString dayRangeSuffix(const DayRange &range);

inline constexpr auto collatedDiaryTitle = "Collated Daily Site Diary";
inline constexpr auto noDiaryEntriesMessage = "No Daily Site Diary entries are available yet.";
inline constexpr auto noPhotoLogImagesMessage = "No Photo Log images are available yet.";
inline constexpr auto pdfFailedPrefix = "The action PDF could not be created: ";

// ---- review links -------------------------------------------------------------------------------

// What a client review link of a register section covers and how it is named.
struct ClientReviewScope {
    QString type;         // the link's "type": "rfi", "action" or "snag"
    QString linkLabel;    // "RFI Schedule - 05.03.2024"
    QString scopeLabel;   // "RFI"
    QString emptyMessage; // when nothing is left to send
};
// The snag list title is the list's display label, "Snag List" when none or blank.
ClientReviewScope clientReviewScope(const QString &sectionLabel, const std::optional<QString> &snagListTitle,
                                    const QDate &today);
// The records a section offers for review, before the further filter.
QList<ProjectActionItem> clientReviewItems(const QList<ProjectActionItem> &records, const QString &sectionLabel);
// The records a link covers: for "Snag List" the snags of the list (closed ones too), else the open
// records offered.
QList<ProjectActionItem> clientReviewRecords(const QList<ProjectActionItem> &records, const QString &sectionLabel,
                                             const std::optional<QString> &snagListKey);

// A query name or value as the review page reads it: UTF-8 percent-encoded, letters, digits and
// "-._~" kept, a space as "+".
QString reviewQueryComponent(const QString &value);
// The web-app address with the path "/" and no fragment, then "?" and the pairs in their order.
QString reviewLink(const QUrl &webAppAddress, const QList<std::pair<QString, QString>> &query);
// clientActionsReview, token, type and (when given and not blank) snagList.
QString clientActionReviewLink(const QUrl &webAppAddress, const QString &projectId, const QString &token,
                               const QString &type, const std::optional<QString> &snagListKey);
// tradeSnagList, token, type "trade-snag" and snagList.
QString tradeSnagReviewLink(const QUrl &webAppAddress, const QString &projectId, const QString &token,
                            const QString &snagListKey);

// The project manager, else the quantity surveyor, else who created the project (placeholders such
// as "TBC" do not count), else "Contractor".
QString reviewLinkIssuer(const Project &project);

// The entry a record gets when a client link covering it is shared.
QCborMap clientLinkIssuedEntry(const QString &sectionLabel, const ClientReviewScope &scope, const QString &issuer,
                               const Instant &at);
// The entry each snag of a list gets when its trade link is shared.
QCborMap tradeLinkIssuedEntry(const QString &displayLabel, const QString &issuer, const Instant &at);

// The records a client link stamps: for "Snag List" those the client has not signed off.
QList<ProjectActionItem> clientLinkStampedRecords(const QList<ProjectActionItem> &records, const QString &sectionLabel);
// The record with the entry appended; a snag of "Snag List" the client has not signed off is
// shown to the client as open again when it was closed.
ProjectActionItem withClientLinkIssued(const ProjectActionItem &record, const QString &sectionLabel,
                                       const QCborMap &entry);
// The snag with the trade entry appended and its update time; its status stays.
ProjectActionItem withTradeLinkIssued(const ProjectActionItem &snag, const QCborMap &entry, const Instant &at);

// "Level 2 - 05.03.2024": a snag list's display label.
QString snagListDisplayLabel(const records::DesktopSnagListGroup &group);

// The image reduced to fit 1800 x 1200 as a JPEG (quality 78) data URL; none when it cannot be read.
std::optional<QString> actionPdfSnapshotDataUrl(const QString &imageDataUrl);

// The snag with a plan snapshot cropped from its drawing around its place, so that a reviewer sees
// where it is without the drawing; unchanged when it has one already, names no drawing or place, or
// its drawing has no loaded picture. The drawing is named by id, creation id or display reference.
ProjectActionItem snagWithEmbeddedPlanSnapshot(const ProjectActionItem &snag,
                                               const QList<ProjectActionItem> &allRecords, const Instant &now);

// Whether two records' journals differ, entry by entry.
bool clientJournalChanged(const ProjectActionItem &before, const ProjectActionItem &after);

inline constexpr auto clientTokenMissingMessage =
    "The client action review link could not be created. Please apply the action review server update and "
    "try again.";
inline constexpr auto tradeTokenMissingMessage =
    "The trade snagging link could not be created. Please apply the action review server update and try again.";
inline constexpr auto emptyTradeListMessage = "There are no snags in this list to send to trades.";
inline constexpr auto clientLinkFailedPrefix = "Client link failed: ";
inline constexpr auto tradeLinkFailedPrefix = "Trade link failed: ";

// "<label> is ready to send and has also been copied." or "... is ready to send for <scope> review."
QString clientLinkReadyMessage(const ClientReviewScope &scope, bool copied);
QString tradeLinkReadyMessage(const QString &displayLabel, bool copied);

} // namespace pellorin::registerexport
