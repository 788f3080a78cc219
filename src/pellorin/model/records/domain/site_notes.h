#pragma once

#include "core/values/instant.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QCborValue>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace pellorin::site {

// How the site app shows and asks for a record category: its label, colour, material symbol, the
// hints of the title, details and owner fields and the label of its due date.
struct SiteCategoryStyle {
    QString label;
    QRgb colour = 0;
    QString symbol;
    QString titleHint;
    QString detailHint;
    QString ownerHint;
    QString dueDateLabel;
};
// Categories are matched exactly, except that "Potential event" and "Early warning" share a style
// (matched in any case, trimmed).
SiteCategoryStyle siteCategoryStyle(const QString &category);
// The categories a site note may take, in the order the capture offers them.
const QStringList &siteNoteCategories();
bool categoryNeedsDueDate(const QString &category);
// The due date a category starts with: now for "Weather", a week ahead otherwise.
QDateTime initialDateForCategory(const QString &category, const QDateTime &now);
bool isPotentialEventCategory(const QString &category);

// The choices of a potential event.
const QStringList &siteContractTypes();
const QStringList &siteNotificationTypes();
const QStringList &siteCommunicationStatuses();

// What the site note capture holds when it saves. Every field is kept across category changes and
// read whatever the category.
struct SiteNoteDraft {
    QString category = QStringLiteral("Site note");
    QString title;
    QString details;
    QString owner;
    QString healthSafetyScore;
    QString evidenceNote;
    QString delayDays;
    QString costImpact;
    QString priority = QStringLiteral("Amber");
    std::optional<QString> contractType;
    QString notificationType = QStringLiteral("General client risk notification");
    QString communicationStatus = QStringLiteral("Logged only");
    QDateTime dueDate;
    QStringList photos;
};

// Why a draft is refused before anything is written: the message, and whether it shows inside the
// sheet (a missing title) rather than as a passing message.
struct SiteNoteRefusal {
    QString message;
    bool inSheet = false;
};
std::optional<SiteNoteRefusal> siteNoteRefusal(const SiteNoteDraft &draft);

// "85%" gives 85; what does not read as a whole number gives none.
std::optional<qint64> siteHealthSafetyScore(const QString &text);
// The cost impact typed, with every "," removed: "12,500" gives 12500; what does not read gives 0.
QCborValue siteCostImpact(const QString &text);

// The project's site lead: its site manager, else its project manager.
std::optional<QString> siteLead(const Project &project);

// The site note record as the capture writes it, with the id "mobile-" and the microseconds of `now`.
// `statementId` is the financial statement a Variation goes to.
ProjectActionItem siteNoteRecord(const Project &project, const QList<ProjectActionItem> &records,
                                 const QString &siteReportId, const SiteNoteDraft &draft, const Instant &now,
                                 const std::optional<QString> &statementId = std::nullopt);

// The response history of a record, one line per journal entry worth reading.
QString siteJournalText(const ProjectActionItem &record);

// The site response statuses in the order the detail sheet offers them, and the one it opens on.
const QStringList &siteResponseStatuses();
QString initialSiteResponseStatus(const ProjectActionItem &record);
// Who answered: the client responder, else the owner name, else the owner company; "Client / Designer"
// when all are blank.
QString initialSiteResponder(const ProjectActionItem &record);
// "Photo added to ACT-004." or "3 photos added to ACT-004.".
QString photosAddedMessage(int count, const QString &reference);

// Grouping of site records on the items screen and in the carried-forward panel.
using RecordGroup = std::pair<QString, QList<ProjectActionItem>>;
// The six site-note categories in their order, records matched in any case, newest first; no
// automatic programme history, no empty groups, other categories left out.
QList<RecordGroup> groupSiteRecords(const QList<ProjectActionItem> &records);
QString categoryReportHeading(const QString &category);
bool isOwnerActionItem(const ProjectActionItem &record);
QString ownerActionName(const ProjectActionItem &record);
// Owner actions by due date (none counts as 1 January 2099), then created time; groups by name in
// any case, "Unassigned" last.
QList<RecordGroup> groupOwnerActions(const QList<ProjectActionItem> &records);

// The chips of a site items row after its status: "Trade: " per distinct trade tag, else one owner chip
// ("Owner / trade: Acme"); none when there is nothing to name.
QStringList siteRecordChips(const ProjectActionItem &record);
// The status chip: "Overdue" in red, green when closed or resolved, amber otherwise.
QString siteStatusChipText(const ProjectActionItem &record, const QDate &today = QDate::currentDate());
QRgb siteStatusChipColour(const ProjectActionItem &record, const QDate &today = QDate::currentDate());
// Open requests for information among the records.
int openRfiCount(const QList<ProjectActionItem> &records);
// "Send client RFI link · 3 open".
QString rfiLinkButtonText(int openCount);

} // namespace pellorin::site
