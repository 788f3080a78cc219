/*
 * Holds the rules for the site app's project lists and the short texts around them.
 * joinSiteProjects merges two sources, siteNavigationProjects drops projects on hold and sorts by
 * name, and matchingSiteProjects narrows such a list by filter and search without reordering it.
 * The encode and decode pair carries a list through stored text, under a key made for each user.
 * The remaining functions map screens, filters and counts to wording, symbols or colours, and no
 * state is kept between calls.
 */
#include "features/site/domain/site_projects.h"
#include "core/theme/site_palette.h"

#include "core/values/tolerant_json.h"
#include "model/projects/domain/project_status.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace pellorin::site {

// The wording does not always follow the enumerator: variations reads "Change Control" and
// projectHub "Project overview". A value outside the enumerators gives an empty string.
QString siteScreenLabel(SiteScreen screen) {
    switch (screen) {
    case SiteScreen::projectHub: return QStringLiteral("Project overview");
    case SiteScreen::programme: return QStringLiteral("Programme & Resources");
    case SiteScreen::dailyDiary: return QStringLiteral("Daily diary");
    case SiteScreen::siteNotes: return QStringLiteral("Site notes");
    case SiteScreen::photoLog: return QStringLiteral("Photos");
    case SiteScreen::siteSurvey: return QStringLiteral("Site survey");
    case SiteScreen::snagList: return QStringLiteral("Snags");
    case SiteScreen::variations: return QStringLiteral("Change Control");
    case SiteScreen::reports: return QStringLiteral("Reports");
    }
    return QString();
}

// These are symbol names rather than wording for the reader, so changing one changes which symbol
// is asked for.
QString siteScreenSymbol(SiteScreen screen) {
    switch (screen) {
    case SiteScreen::projectHub: return QStringLiteral("dashboard");
    case SiteScreen::programme: return QStringLiteral("calendar_month");
    case SiteScreen::dailyDiary: return QStringLiteral("book");
    case SiteScreen::siteNotes: return QStringLiteral("edit_note");
    case SiteScreen::photoLog: return QStringLiteral("photo_library");
    case SiteScreen::siteSurvey: return QStringLiteral("assignment");
    case SiteScreen::snagList: return QStringLiteral("checklist");
    case SiteScreen::variations: return QStringLiteral("change_circle");
    case SiteScreen::reports: return QStringLiteral("description");
    }
    return QString();
}

// Separate from siteFilterLabel, so rewording a label leaves this value unchanged.
QString siteFilterName(SiteProjectFilter filter) {
    switch (filter) {
    case SiteProjectFilter::all: return QStringLiteral("all");
    case SiteProjectFilter::active: return QStringLiteral("active");
    case SiteProjectFilter::defects: return QStringLiteral("defects");
    case SiteProjectFilter::planned: return QStringLiteral("planned");
    }
    return QString();
}

QString siteFilterLabel(SiteProjectFilter filter) {
    switch (filter) {
    case SiteProjectFilter::all: return QStringLiteral("All");
    case SiteProjectFilter::active: return QStringLiteral("Active");
    case SiteProjectFilter::defects: return QStringLiteral("Defects");
    case SiteProjectFilter::planned: return QStringLiteral("Planned");
    }
    return QString();
}

// Colours are looked up by role on each call, not fixed here. An unknown filter gives a default
// QColor, which is invalid.
QColor siteFilterColour(SiteProjectFilter filter) {
    switch (filter) {
    case SiteProjectFilter::all: return siteColour(siteRole::allProjects);
    case SiteProjectFilter::active: return siteColour(siteRole::success);
    case SiteProjectFilter::defects: return siteColour(siteRole::information);
    case SiteProjectFilter::planned: return siteColour(siteRole::plannedProjects);
    }
    return QColor();
}

// Projects on hold or completed pass only under `all`, as neither status has a filter of its own.
bool passesSiteFilter(const Project &project, SiteProjectFilter filter) {
    switch (filter) {
    case SiteProjectFilter::all: return true;
    case SiteProjectFilter::active: return project.status == ProjectStatus::active;
    case SiteProjectFilter::defects: return project.status == ProjectStatus::defectsPeriod;
    case SiteProjectFilter::planned: return project.status == ProjectStatus::planned;
    }
    return false;
}

// A project met again replaces the earlier one but keeps its place, so the tender version wins
// over the delivery one. Delivery A, B with tender B, C gives A, B, C, where B is the tender's.
QList<Project> joinSiteProjects(const QList<Project> &delivery, const QList<Project> &tender) {
    QList<Project> joined;
    QHash<QString, qsizetype> placeOf;
    for (const QList<Project> *source : {&delivery, &tender}) {
        for (const Project &project : *source) {
            if (const auto seen = placeOf.constFind(project.id); seen != placeOf.constEnd()) {
                joined[*seen] = project;
                continue;
            }
            // The size before the append is the index the project is about to get; swapping these
            // two lines would store a place one too far.
            placeOf.insert(project.id, joined.size());
            joined.append(project);
        }
    }
    return joined;
}

// The user id keeps the copies of different accounts apart. Changing the prefix would leave copies
// stored under the old key unread.
QString siteProjectCopyKey(const QString &userId) { return QStringLiteral("pellorin.mobile.projects.v1.") + userId; }

// An empty list is written as "[]", which decodes to an empty list and not to "no copy".
QString encodeSiteProjectCopy(const QList<Project> &projects) {
    QJsonArray array;
    for (const Project &project : projects) {
        array.append(project.toCacheJson());
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// None means there is no usable copy, while an empty list means the copy was read but held no
// current projects.
std::optional<QList<Project>> decodeSiteProjectCopy(const QString &text) {
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QJsonArray> document = parseJsonArray(text);
    if (!document) {
        return std::nullopt;
    }
    QList<Project> projects;
    // The try spans the whole loop, so one project that throws discards the copy instead of
    // returning part of it. Entries that are not objects are merely skipped.
    try {
        for (const QJsonValue &entry : *document) {
            if (!entry.isObject()) {
                continue;
            }
            Project project = Project::fromJson(entry.toObject());
            // Archived projects are dropped on reading, so a copy that contains them does not
            // bring them back.
            if (!project.archivedAt) {
                projects.append(std::move(project));
            }
        }
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return projects;
}

// Returns a copy of the first match, and none when the selected id is no longer in the list.
std::optional<Project> selectedSiteProject(const QList<Project> &projects, const std::optional<QString> &selectedId) {
    if (!selectedId) {
        return std::nullopt;
    }
    for (const Project &project : projects) {
        if (project.id == *selectedId) {
            return project;
        }
    }
    return std::nullopt;
}

QList<Project> siteNavigationProjects(const QList<Project> &projects, const std::optional<QString> &selectedId) {
    QList<Project> listed;
    for (const Project &project : projects) {
        const bool listedStatus = project.status != ProjectStatus::onHold;
        // The selected project stays listed even when on hold, so the current choice does not
        // vanish from the navigation.
        if (listedStatus || (selectedId && project.id == *selectedId)) {
            listed.append(project);
        }
    }
    // Names compare by character code, upper case before lower case, and equal names keep their
    // given order.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Project &a, const Project &b) { return a.projectName < b.projectName; });
    return listed;
}

QList<Project> matchingSiteProjects(const QList<Project> &navigation, SiteProjectFilter filter, const QString &query) {
    const QString wanted = query.trimmed().toLower();
    QList<Project> matching;
    for (const Project &project : navigation) {
        if (!passesSiteFilter(project, filter)) {
            continue;
        }
        QStringList parts{project.projectName};
        for (const std::optional<QString> &part : {project.jobNumber, project.clientName, project.siteAddress}) {
            if (part) {
                parts.append(*part);
            }
        }
        // A blank query matches every project that passed the filter. The order is the
        // navigation's, unlike pickerMatches, which sorts by status rank.
        if (parts.join(QLatin1Char(' ')).toLower().contains(wanted)) {
            matching.append(project);
        }
    }
    return matching;
}

// Only 1 is singular: 0 gives "0 projects", and 1 while searching gives "1 project found".
QString projectCountLine(int count, bool searching) {
    return QString::number(count) + QStringLiteral(" project") + (count == 1 ? QString() : QStringLiteral("s")) +
           (searching ? QStringLiteral(" found") : QString());
}

// Zero gets no special wording ("0 saved updates awaiting sync"), so whether to show a banner at
// all is up to the caller.
QString offlineBannerText(int count, bool syncing) {
    const QString plural = count == 1 ? QString() : QStringLiteral("s");
    if (syncing) {
        return QStringLiteral("Syncing ") + QString::number(count) + QStringLiteral(" saved item") + plural +
               QStringLiteral("…");
    }
    return QString::number(count) + QStringLiteral(" saved update") + plural + QStringLiteral(" awaiting sync");
}

// Parts appear in a fixed order: 2 photos with an impact give "Added 2 photos / impact". A count
// of zero or less adds no part, and with no parts the text becomes an invitation.
QString optionalDetailsText(int photoCount, bool evidenceEntered, bool impactEntered) {
    QStringList parts;
    if (photoCount > 0) {
        parts.append(QString::number(photoCount) + QStringLiteral(" photo") +
                     (photoCount == 1 ? QString() : QStringLiteral("s")));
    }
    if (evidenceEntered) {
        parts.append(QStringLiteral("evidence"));
    }
    if (impactEntered) {
        parts.append(QStringLiteral("impact"));
    }
    if (parts.isEmpty()) {
        return QStringLiteral("Add evidence, impact or photos");
    }
    return QStringLiteral("Added ") + parts.join(QStringLiteral(" / "));
}

QString photoSummary(int count) {
    // A negative count reads the same as zero.
    if (count <= 0) {
        return QStringLiteral("No photos attached");
    }
    return QString::number(count) + QStringLiteral(" photo") + (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" attached");
}

} // namespace pellorin::site
