#pragma once

#include "core/theme/document_palette.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/drawing_register.h"
#include "model/records/domain/project_action_item.h"

#include <QByteArray>
#include <QCborMap>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRgb>
#include <QSizeF>
#include <QString>

#include <optional>

namespace pellorin::recordpdf {

// The colours that carry meaning in the record documents.
namespace colour = docpalette::record;

// The line under the project name: the site address without a leading copy of the project name
// ("Mill Lane, 4 High Street" of project "Mill Lane" prints "4 High Street"), or "Site address not
// recorded".
QString headingSiteAddress(const Project &project);

// What the documents mark a record with: its status, category, RAG and client response, each as
// a role the document palette prints (docpalette::record::toneRgb and hueRgb), read from the words
// the text holds, whatever its case. The status: success when it holds "closed", "complete" or "no
// action", else danger when it holds "open" ("Reopened" too), else warning. The client's answer:
// danger when "approved", "agreed" or "noted" is refused ("Not agreed", "Disagreed", "Unapproved",
// "nonapproved"), else success when it holds one of them ("Approved with comments"), else danger
// when it holds "reject" or "dispute", else warning.
StatusTone documentStatusTone(const QString &status);
SeriesHue documentCategoryHue(const QString &category);
StatusTone documentRagTone(const QString &priority);
StatusTone clientStatusTone(const QString &clientStatus);
// "Green", "Amber" or "Red".
QString normalisedRag(const QString &priority);

// A snag falls in exactly one of these, tested in this order.
enum class SnagState { SignedOff, Overdue, ReadyForSignOff, Open };
SnagState snagState(const ProjectActionItem &snag, const QDate &today = QDate::currentDate());
StatusTone snagStateTone(SnagState state);
// "Client signed off", "Further action required", "Ready for client sign-off", "Overdue" or "Open".
QString snagDecisionLabel(const ProjectActionItem &snag, const QDate &today = QDate::currentDate());
// "Signed off by S on behalf of R", "Signed off by X", or none.
std::optional<QString> snagSignedByLine(const ProjectActionItem &snag);

// Report numbers: each id's 1-based position in the given order (a repeated id keeps its last).
QHash<QString, int> reportNumberMap(const QList<ProjectActionItem> &ordered);
// The number in the map, else the first digits of the record's own reference (1 without any).
int reportNumber(const ProjectActionItem &record, const QHash<QString, int> &numbers);
// "SG-003" for a reference beginning with letters; any other reference unchanged.
QString reportReference(const ProjectActionItem &record, const QHash<QString, int> &numbers);

// "No due date" / "No weather date", else "dd.MM.yy" with " (Nd late)" when overdue.
QString dueText(const ProjectActionItem &record, const QDate &today = QDate::currentDate());

// The owner as a register prints it: the trimmed name, else the owner type.
QString ownerText(const ProjectActionItem &record);

// The size an image takes inside a box with its proportions kept; an image that does not decode
// fills the box.
QSizeF fittedImageSize(const QByteArray &imageBytes, qreal maxHeight, qreal maxWidth);

// Which layout the register document takes.
enum class RegisterMode { Register, SnagList, SiteSurvey };
RegisterMode registerMode(const QString &title, const QList<ProjectActionItem> &records);

// "1 item", "2 items".
QString countText(qsizetype count, const QString &noun);

// Health and safety readers (the last "health-safety-meta" journal entry).
bool isHealthSafetyRecord(const ProjectActionItem &record);
std::optional<QString> healthSafetyAssessor(const ProjectActionItem &record);
// "85", "72.5", or a text score as written.
std::optional<QString> healthSafetyScoreText(const ProjectActionItem &record);
// The "rfi-evidence" journal entries in order, and how one is listed.
QList<QCborMap> rfiEvidenceEntries(const ProjectActionItem &record);
QString rfiEvidenceLabel(const QCborMap &entry);

// "GBP 1,250.00".
QString moneyText(double amount);
double costImpactOf(const ProjectActionItem &record);

// The quick action list: the open records by due date (undated ones last), those due the same day
// in document order (open before closed, raised first, then reference); at most eight.
QList<ProjectActionItem> quickActionRows(const QList<ProjectActionItem> &records);

// ---- the record card ----------------------------------------------------------------------------

// One cell of a record card's details; a tone colours the cell (the client status only).
struct RecordCardDetail {
    QString label;
    QString value;
    std::optional<StatusTone> tone;
    bool operator==(const RecordCardDetail &) const = default;
};
// The cells in print order: owner, owner type and company (an H&S record shows its assessor and
// score instead), due, risk, then the references, source, delay, cost and client cells that have
// something to say. The client status only for a record the client has answered.
QList<RecordCardDetail> recordCardDetails(const ProjectActionItem &record, const QDate &today = QDate::currentDate());

// A record card's frame: white, tinted once the record is closed; outlined in red while overdue.
struct RecordCardFrame {
    QRgb fill = docpalette::paper;
    QRgb outline = colour::outline;
    qreal outlineWidth = 0.55;
    bool operator==(const RecordCardFrame &) const = default;
};
RecordCardFrame recordCardFrame(const ProjectActionItem &record, const QDate &today = QDate::currentDate());

// One labelled note box of a record card.
struct RecordCardNote {
    QString label;
    QString text;
    bool operator==(const RecordCardNote &) const = default;
};
// The notes, the evidence note, the RFI evidence files and, once the client has answered, the
// response journal in words.
QList<RecordCardNote> recordCardNotes(const ProjectActionItem &record);

// A record's photo values, trimmed, blanks dropped.
QStringList trimmedPhotoValues(const QStringList &photos);

// What a record card's photo panel shows: the photos that prepare as pictures, and the values that
// are not pictures (web addresses), listed as text. Neither: no panel.
struct PhotoPanelParts {
    QList<QByteArray> images;
    QStringList links;
    bool shown() const { return !images.isEmpty() || !links.isEmpty(); }
};
PhotoPanelParts photoPanelParts(const QStringList &photos);

// What a snag's photo panels show: the first original and the first completion photo in their own
// boxes ("No photo attached" where only web addresses stand), the rest as labelled tiles, and the
// web addresses as "Original: " and "Completion: " lines.
struct SnagPhotoTile {
    QByteArray image;
    QString label; // "Original 2", "Completion 2"
};
struct SnagPhotoParts {
    QList<QByteArray> originals;
    QList<QByteArray> completions;
    QStringList references;
    bool showOriginal = false;
    bool showCompletion = false;
    bool shown() const { return showOriginal || showCompletion; }
    QList<SnagPhotoTile> extraTiles() const;
};
SnagPhotoParts snagPhotoParts(const QStringList &completionPhotos, const QStringList &photos);

// The words of a client snag card: the line under its title ("Item 3 | Area: Kitchen | Owner: ... |
// Due: ..."), the decision on its pill, the trade and instruction box (only with an instruction),
// the client's response line (only with a comment or a responder: a signature alone says nothing)
// and the response history without trade comments (only when there is one).
struct ClientSnagCardText {
    int number = 1;
    QString detailLine;
    QString decision;
    QString trade;
    std::optional<QString> instruction;
    std::optional<QString> response;
    std::optional<QString> history;
};
ClientSnagCardText clientSnagCardText(const ProjectActionItem &snag, const QHash<QString, int> &numbers,
                                      const QDate &today = QDate::currentDate());

// Groups of records in the order their first member stands, each keeping the given order.
struct RecordGroup {
    QString key;
    std::optional<ProjectActionItem> drawing; // for groups by drawing
    QList<ProjectActionItem> records;
};
// By the drawing each record is pinned on (linked reference, else the meta's drawing id), matched
// by a drawing's id or display reference; unmatched records in one group without a drawing.
QList<RecordGroup> groupsByDrawing(const QList<ProjectActionItem> &records, const QList<ProjectActionItem> &drawings,
                                   bool surveyMeta);
// Snags by area and by trade, each sorted by their reference number.
QList<RecordGroup> snagsByArea(const QList<ProjectActionItem> &snags);
QList<RecordGroup> snagsByTrade(const QList<ProjectActionItem> &snags);
// A snag list's sign-off counts, one per status class; together they count every snag.
struct SnagClassCounts {
    int open = 0;
    int overdue = 0;
    int readyForSignOff = 0;
    int signedOff = 0;
    bool operator==(const SnagClassCounts &) const = default;
};
SnagClassCounts snagClassCounts(const QList<ProjectActionItem> &snags, const QDate &today = QDate::currentDate());

// A drawing's plan key: the first eight of its snags by reference number, each with its report
// number and reference with the RAG ("SG-003 (Amber)"), its instruction (the title when there is
// none) and its trade; the rest are only counted ("+ 1 more shown in the trade log below").
struct SnagPlanKeyEntry {
    int number = 1;
    SnagState state = SnagState::Open;
    QString heading;
    QString text;
    QString trade;
    bool operator==(const SnagPlanKeyEntry &) const = default;
};
struct SnagPlanKey {
    QList<SnagPlanKeyEntry> entries;
    std::optional<QString> overflow;
};
SnagPlanKey snagPlanKey(const QList<ProjectActionItem> &snags, const QHash<QString, int> &numbers,
                        const QDate &today = QDate::currentDate());
// The first inline picture of a drawing.
std::optional<QString> drawingPlanImage(const ProjectActionItem &drawing);

// The site survey reports of a document: the register's report groups, each titled and dated as
// its latest-raised record and listing its records oldest raised first.
QList<records::SiteSurveyReportGroup> surveyReports(const QList<ProjectActionItem> &surveys);

// A drawing's survey plan key: the first ten of its records in report order, each with its report
// number, whether it is marked on the plan, its title, where it is ("Location not marked" without a
// location, else its area, else "Location marked") and its dimensions; the rest are only counted
// ("+ 2 further survey records shown in full below").
struct SurveyPlanKeyEntry {
    int number = 1;
    bool located = false;
    QString title;
    QString where;
    std::optional<QString> dimensions;
    bool operator==(const SurveyPlanKeyEntry &) const = default;
};
struct SurveyPlanKey {
    QList<SurveyPlanKeyEntry> entries;
    std::optional<QString> overflow;
};
SurveyPlanKey surveyPlanKey(const QList<ProjectActionItem> &records, const QHash<QString, int> &numbers);

// A survey card's evidence: its photos that prepare as pictures ("Survey photo"), then its sketch
// ("Survey sketch"); web addresses and pictures that do not decode are left out.
struct SurveyEvidenceItem {
    QByteArray image;
    QString label;
};
QList<SurveyEvidenceItem> surveyEvidence(const ProjectActionItem &record);
// How the evidence panel shows that many items: one item or none in a narrow panel, more in a wide
// one with the first two side by side and the rest counted ("+ 3 more attached").
struct SurveyEvidenceLayout {
    qreal width = 176;
    qsizetype shown = 0;
    std::optional<QString> more;
    bool operator==(const SurveyEvidenceLayout &) const = default;
};
SurveyEvidenceLayout surveyEvidenceLayout(qsizetype items);
// The line under a survey card's title: its report reference, its raised time in local time and
// its area when it has one ("SS-003 | 03.05.2026 09:00 | Loft").
QString surveyCardLine(const ProjectActionItem &record, const QHash<QString, int> &numbers);

// The daily diary: days of answers and photos, and the pages they share.
struct DiaryQuestion {
    QString key;
    QString label;
};
const QList<DiaryQuestion> &diaryQuestions();
struct DiaryDay {
    QDate date;
    QList<ProjectActionItem> records; // oldest raised first
    QMap<QString, QString> answers;   // merged, only keys with an answer
    QList<QByteArray> photos;         // prepared images
};
// When a diary entry was written, in local time: its raised time, or its creation time where only
// the raised day is kept.
QDateTime diaryEntryTime(const ProjectActionItem &record);
QList<DiaryDay> diaryDays(const QList<ProjectActionItem> &records, bool includePhotos);
bool diaryDayNeedsFullPage(const DiaryDay &day);
QList<QList<DiaryDay>> diaryPageGroups(const QList<DiaryDay> &days);
// "08:10, 14:30 - Ann, Bob" (either part left out when empty).
QString diaryDayTimesAndPeople(const DiaryDay &day);
// The header's date text for the days printed.
QString diaryDateRangeText(const QList<DiaryDay> &days);

} // namespace pellorin::recordpdf
