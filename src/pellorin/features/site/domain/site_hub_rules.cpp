/*
 * Chooses the hub's workflow cards, measures the grid that holds them and builds the contact rows
 * with their links. The grid code works from a card count and sizes alone, so it knows nothing of
 * which cards were chosen. Contact details first pass through ProjectContactTexts::of, and the
 * rows then test whether each optional is present. Every function computes its result from its
 * arguments and keeps no state.
 */
#include "features/site/domain/site_hub_rules.h"
#include "core/theme/site_palette.h"

#include "model/projects/domain/project_status.h"
#include "model/records/domain/site_values.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace pellorin::site {

QList<SiteWorkflowCard> siteWorkflowCards(const Project &project) {
    // Tested before the status, so a tender workspace gets the survey card alone even if its
    // status is the defects period.
    if (project.isTenderWorkspace) {
        return {{QStringLiteral("Initial Site Survey"), QStringLiteral("Tender site visit, photos and quantities"),
                 QStringLiteral("assignment"), siteRole::surveyTile, SiteScreen::siteSurvey}};
    }
    if (project.status == ProjectStatus::defectsPeriod) {
        return {{QStringLiteral("Site Meeting Notes"), QStringLiteral("Actions, RFIs and variations"),
                 QStringLiteral("edit_note"), siteRole::notesTile, SiteScreen::siteNotes},
                {QStringLiteral("Snag List"), QStringLiteral("Defects close-out and client sign-off"),
                 QStringLiteral("checklist"), siteRole::snagTile, SiteScreen::snagList}};
    }
    return {
        {QStringLiteral("Initial Site Survey"), QStringLiteral("Photos, plans and quantities"),
         QStringLiteral("assignment"), siteRole::surveyTile, SiteScreen::siteSurvey},
        {QStringLiteral("Programme & Resources"), QStringLiteral("Progress, labour and team allocation"),
         QStringLiteral("calendar_month"), siteRole::programmeTile, SiteScreen::programme},
        {QStringLiteral("Daily Site Diary"), QStringLiteral("Daily progress and site impact"), QStringLiteral("book"),
         siteRole::diaryTile, SiteScreen::dailyDiary},
        {QStringLiteral("Site Meeting Notes"), QStringLiteral("Notes, actions, RFIs and routed records"),
         QStringLiteral("edit_note"), siteRole::notesTile, SiteScreen::siteNotes},
        {QStringLiteral("Photo Log"), QStringLiteral("Progress photos"), QStringLiteral("photo_library"),
         siteRole::photoLogTile, SiteScreen::photoLog},
        {QStringLiteral("Snag List"), QStringLiteral("Snags and sign-off"), QStringLiteral("checklist"),
         siteRole::snagTile, SiteScreen::snagList},
        {QStringLiteral("Change Control"), QStringLiteral("Check approval before proceeding"),
         QStringLiteral("change_circle"), siteRole::variationsTile, SiteScreen::variations},
        {QStringLiteral("Progress Reports"), QStringLiteral("PDF exports"), QStringLiteral("description"),
         siteRole::reportsTile, SiteScreen::reports},
    };
}

// The two scaled terms grow with the font while 84 stays fixed: 44.1 + 84 + 29.5 = 157.6 at scale
// 1, and 88.2 + 84 + 59 = 231.2 at scale 2.
double mediumWorkflowCardHeight(double textScale) { return 21 * textScale * 2.1 + 84 + 12.5 * textScale * 2.36; }

WorkflowGridMeasures workflowGridMeasures(int cardCount, bool compact, bool wide, double gridWidth, double screenWidth,
                                          double textScale) {
    WorkflowGridMeasures measures;
    // Integer division rounded up: seven cards in two columns need (7 + 1) / 2 = 4 rows, and no
    // cards need 0.
    const auto rowsOf = [cardCount](int columns) { return (cardCount + columns - 1) / columns; };
    // The compact flag wins when `wide` is set too. This form keeps two columns even for a single
    // card.
    if (compact) {
        measures.form = WorkflowGridForm::compact;
        measures.columns = 2;
        measures.gap = 8;
        // A grid narrower than the gap gets zero-width cards instead of negative ones.
        measures.cardWidth = std::max(0.0, (gridWidth - measures.gap) / 2);
        measures.cardHeight = 18 * textScale * 2.4 + 54;
    } else if (!wide) {
        measures.form = WorkflowGridForm::medium;
        // The screen less its usual 20 margins, never wider than the grid itself (a
        // wide pane's margins are larger).
        const double usable = std::min({screenWidth - 40, 900.0, gridWidth});
        // The gap is set before the card width, which subtracts it. On a 390 wide screen with a
        // 350 wide grid, usable is 350, the gap 8 and each of two cards 171 wide.
        measures.gap = usable < 380 ? 8 : 10;
        measures.columns = cardCount == 1 ? 1 : 2;
        // A single card has no neighbour, so it takes the whole usable width without giving up a
        // gap.
        measures.cardWidth = cardCount == 1 ? usable : (usable - measures.gap) / 2;
        measures.cardHeight = mediumWorkflowCardHeight(textScale);
    } else {
        measures.form = WorkflowGridForm::wide;
        measures.columns = gridWidth >= 420 ? 2 : 1;
        measures.gap = 14;
        // The factor equals the text scale within its limits, so card height stays between 144 and
        // 288.
        measures.textFactor = std::clamp(14 * textScale / 14, 1.0, 2.0);
        // One gap fewer than there are columns: a 700 wide grid gives (700 - 14) / 2 = 343, while
        // a single column takes the full width.
        measures.cardWidth = (gridWidth - (measures.columns - 1) * measures.gap) / measures.columns;
        measures.cardHeight = 144 * measures.textFactor;
        // Depends on the card, not the grid. Two columns reach 320 from a grid width of 654, but a
        // single column already does from 320 to just under 420, so large titles can disappear as
        // the grid widens.
        measures.largeTitles = measures.cardWidth >= 320;
    }
    measures.rows = rowsOf(measures.columns);
    // Needs the row count from the line above. Gaps lie only between rows, and the lower limit of
    // zero keeps an empty grid at height 0 instead of minus one gap.
    measures.height = measures.rows * measures.cardHeight + std::max(0, measures.rows - 1) * measures.gap;
    return measures;
}

bool hubIsCompact(bool wide, int width) { return !wide && width < 500; }

ProjectContactTexts ProjectContactTexts::of(const Project &project) {
    // The values fill the struct by position. All six have the same type, so this order must match
    // the field order; a swap would still compile and show the wrong detail.
    return {text(project.siteAddress), text(project.clientName),  text(project.clientContactName),
            text(project.clientPhone), text(project.clientEmail), text(project.clientAddress)};
}

bool ProjectContactTexts::any() const {
    return siteAddress || clientName || clientContactName || clientPhone || clientEmail || clientAddress;
}

QUrl telephoneLink(const QString &phone) {
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    // Setting the path as a component keeps characters such as "?" or "#" in the text from
    // starting a query or fragment, as they would in a parsed string.
    url.setPath(phone);
    return url;
}

QUrl emailLink(const QString &address) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    return url;
}

QUrl mapSearchLink(const QString &host, const QString &address) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/maps/search/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("api"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("query"), address);
    // The URL takes a copy of the query, so both items have to be added before this call.
    url.setQuery(query);
    return url;
}

// Client name, telephone and email always produce a row, with a placeholder if absent; the two
// addresses and the contact name are left out instead. A project with no details therefore still
// gives three rows.
QList<ProjectContactRow> projectContactRows(const ProjectContactTexts &texts, const QString &mapHost) {
    const QString notRecorded = QStringLiteral("Not recorded");
    QList<ProjectContactRow> rows;
    if (texts.siteAddress) {
        rows.append({QStringLiteral("location_on"), QStringLiteral("Site address"), *texts.siteAddress,
                     QStringLiteral("Directions"), mapSearchLink(mapHost, *texts.siteAddress)});
    }
    rows.append({QStringLiteral("business"), QStringLiteral("Client name"), texts.clientName.value_or(notRecorded),
                 std::nullopt, std::nullopt});
    if (texts.clientContactName) {
        rows.append({QStringLiteral("person"), QStringLiteral("Client contact"), *texts.clientContactName, std::nullopt,
                     std::nullopt});
    }
    // The action label and the link hang on the same condition, so a placeholder row has neither
    // and a recorded number has both.
    rows.append({QStringLiteral("call"), QStringLiteral("Client telephone"), texts.clientPhone.value_or(notRecorded),
                 texts.clientPhone ? std::optional<QString>(QStringLiteral("Call")) : std::nullopt,
                 texts.clientPhone ? std::optional<QUrl>(telephoneLink(*texts.clientPhone)) : std::nullopt});
    rows.append({QStringLiteral("mail"), QStringLiteral("Client email"), texts.clientEmail.value_or(notRecorded),
                 texts.clientEmail ? std::optional<QString>(QStringLiteral("Email")) : std::nullopt,
                 texts.clientEmail ? std::optional<QUrl>(emailLink(*texts.clientEmail)) : std::nullopt});
    // Compares the optionals themselves: a client address without a site address counts as
    // different and is shown. The match is exact, so a difference in letter case alone also adds
    // the row.
    if (texts.clientAddress && texts.clientAddress != texts.siteAddress) {
        rows.append({QStringLiteral("home_work"), QStringLiteral("Client address"), *texts.clientAddress, std::nullopt,
                     std::nullopt});
    }
    return rows;
}

} // namespace pellorin::site
