#pragma once

#include "features/site/domain/site_projects.h"
#include "model/projects/domain/project.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace pellorin::site {

// One card of a project's site workflow grid and the screen it opens.
struct SiteWorkflowCard {
    QString title;
    QString subtitle;
    QString symbol;
    QRgb colour = 0;
    SiteScreen opens = SiteScreen::projectHub;
    bool operator==(const SiteWorkflowCard &) const = default;
};

// A tender being priced gets the site survey only; a project in its defects
// period meeting notes and snags; every other project the eight screens.
QList<SiteWorkflowCard> siteWorkflowCards(const Project &project);

enum class WorkflowGridForm { compact, medium, wide };

// How the grid lays its cards out, in logical pixels.
struct WorkflowGridMeasures {
    WorkflowGridForm form = WorkflowGridForm::medium;
    int columns = 2;
    int rows = 0;
    double cardWidth = 0;
    double cardHeight = 0;
    double gap = 0; // between cards and between rows
    double height = 0;
    double textFactor = 1; // the wide form's, held between 1 and 2
    bool largeTitles = false;
};

// `compact`: the hub's compact flag; `wide`: the two-pane wide layout;
// `gridWidth`: the width the grid has inside the margins; `screenWidth`: the
// screen the medium form measures; `textScale`: the application's font scale
// (scale(n) = n × textScale).
WorkflowGridMeasures workflowGridMeasures(int cardCount, bool compact, bool wide, double gridWidth, double screenWidth,
                                          double textScale);
// The medium card's height for the text scale.
double mediumWorkflowCardHeight(double textScale);

// The hub's compact flag: not wide, and narrower than 500.
bool hubIsCompact(bool wide, int width);

// One row of the hub's project information.
struct ProjectContactRow {
    QString symbol;
    QString label;
    QString value; // "Not recorded" when nothing is recorded
    std::optional<QString> actionLabel;
    std::optional<QUrl> link;
    bool operator==(const ProjectContactRow &) const = default;
};

// The six contact texts of a project, trimmed; none when blank.
struct ProjectContactTexts {
    std::optional<QString> siteAddress;
    std::optional<QString> clientName;
    std::optional<QString> clientContactName;
    std::optional<QString> clientPhone;
    std::optional<QString> clientEmail;
    std::optional<QString> clientAddress;

    static ProjectContactTexts of(const Project &project);
    // Whether any is present: only then may the hero's title open the details.
    bool any() const;
};

QList<ProjectContactRow> projectContactRows(const ProjectContactTexts &texts,
                                            const QString &mapHost = QStringLiteral("www.google.com"));

// "tel:" and "mailto:" links of a text; the map search of an address (https
// only, on `host`).
QUrl telephoneLink(const QString &phone);
QUrl emailLink(const QString &address);
QUrl mapSearchLink(const QString &host, const QString &address);

} // namespace pellorin::site
