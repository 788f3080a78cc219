/*
 * Supplies the texts and module cards of a project's workspace. The figures and dates go through
 * shared formatters, with one common wording for a missing value. The two card lists build their
 * locations from the project id alone, so they need no loaded project, and the `handsOverProject`
 * flag is set card by card.
 */
#include "features/projects/domain/project_workspace.h"

#include "core/values/date_forms.h"
#include "core/values/money_forms.h"

#include "core/values/en_gb_format.h"

#include <cmath>

namespace pellorin::projects::project_workspace {

// Zero is caught before formatting, so a stored 0 and a missing amount read the same. Only an
// exact 0 counts: 0.4 still goes to the formatter.
QString money(const std::optional<double> &amount) {
    if (!amount || *amount == 0.0) {
        return QStringLiteral("Not set");
    }
    return formatMoneyCompact(*amount);
}

// Goes by presence, not size. A contract value of 0 beside a purchase order of 50000 gives 0,
// which `money` then writes as "Not set".
std::optional<double> contractFigure(const Project &project) {
    if (project.contractValue) {
        return project.contractValue;
    }
    if (project.purchaseOrderValue) {
        return project.purchaseOrderValue;
    }
    return project.originalTenderSum;
}

// The fallback has the same wording as in `money`, so the two need to be changed together if
// missing values are to keep reading alike.
QString dateText(const std::optional<QDate> &date) {
    return dateTextOr(date, formatDateMedium, QStringLiteral("Not set"));
}

namespace {

// The first four arguments are all plain character pointers, so the compiler will not notice two
// of them swapped. Their order is title, description, icon, tone.
ProjectModuleCard card(const char *title, const char *description, const char *icon, const char *tone, QString location,
                       bool handsOver) {
    return ProjectModuleCard{QString::fromUtf8(title), QString::fromUtf8(description),
                             QString::fromUtf8(icon),  QString::fromUtf8(tone),
                             std::move(location),      handsOver};
}

} // namespace

// For the id "p1" the survey card leads to "/projects/p1/site-survey". The id is joined in as it
// stands, without any URL encoding, so it must already be fit for a path and a query.
QList<ProjectModuleCard> operationsCards(const QString &projectId) {
    const QString base = QStringLiteral("/projects/") + projectId;
    return {
        card("Project Review & Actions", "Review progress, blockers and actions pulled from the project records.",
             "checklist_rtl", "accent", QStringLiteral("/project-action-log?project=") + projectId, false),
        card("Initial Site Survey",
             "Capture pre-start survey photos, dimensions / quantities and marked plan locations.", "straighten",
             "success", base + QStringLiteral("/site-survey"), true),
        card("Programme", "Build, revise and export the project programme.", "timeline", "accent",
             base + QStringLiteral("/programme"), false),
        card("Labour Model", "Schedule the weekly internal site-team allowance, including weekend working.", "group",
             "accent", base + QStringLiteral("/labour-model"), false),
        card("Site Notes", "Open the Daily Site Diary, meeting notes, actions, RFIs and supporting evidence.",
             "checklist", "accent", base + QStringLiteral("/actions"), true),
        card("Photo Log", "Review project photo evidence grouped by date and record.", "photo_library", "accent",
             base + QStringLiteral("/photo-log"), true),
        card("Progress Report", "Create the weekly client progress report.", "picture_as_pdf", "accent",
             base + QStringLiteral("/reports?section=operations"), false),
        card("Snag List", "Manage snags, drawings, owners, due dates, completion photos and client sign-off.",
             "assignment_late", "danger", base + QStringLiteral("/snag-list"), true),
    };
}

// Some destinations are shared with the operations group. Both lists have a card for "/actions",
// and both open "/reports", where the `section` value tells the two apart. A renamed route
// therefore has to be changed in both lists.
QList<ProjectModuleCard> commercialCards(const QString &projectId) {
    const QString base = QStringLiteral("/projects/") + projectId;
    return {
        card("Procurement Schedule",
             "Track subcontractor enquiries, quotes, lead times, critical order dates and placed orders.",
             "inventory_2", "success", base + QStringLiteral("/procurement-schedule"), false),
        card("Financial Statement", "Financial statement, provisional sums, variations and incoming value.",
             "request_quote", "success", base + QStringLiteral("/commercial"), false),
        card("CVR & Profitability",
             "Reconcile budget, commitments, actual cost and forecast profit against the live Financial Statement.",
             "insights", "success", base + QStringLiteral("/cvr"), false),
        card("Labour Model", "Price the operational labour allowance and feed labour budgets into the CVR.",
             "calculate", "success", base + QStringLiteral("/labour-model/commercial"), false),
        card("Commercial Actions / RFIs", "Review RFIs, actions and site records that may create commercial follow-up.",
             "checklist", "accent", base + QStringLiteral("/actions"), true),
        card("Project Event Register", "Manage potential events, formal submissions and supporting correspondence.",
             "warning", "danger", base + QStringLiteral("/delay-log"), true),
        card("Reports", "Project Record Pack, issued reports, commercial logs and issue records.", "picture_as_pdf",
             "accent", base + QStringLiteral("/reports?section=commercial"), false),
        card("Pre-construction",
             "Review the retained tender submission, original programme, labour model, documents, ISV, approvals and "
             "status journal.",
             "inventory_2", "accent", base + QStringLiteral("/pre-construction-record"), false),
    };
}

// The name is joined by concatenation rather than through `arg()`, so a project name containing
// something like "%1" comes through unchanged.
QString archiveQuestion(const QString &projectName) {
    return QStringLiteral("This will remove ") + projectName +
           QStringLiteral(" from the live project register without permanently deleting it.");
}

// Unlike the archive question, this one has to say that the linked records go too and point to
// archiving as the way to keep them.
QString deleteQuestion(const QString &projectName) {
    return QStringLiteral("This permanently deletes ") + projectName +
           QStringLiteral(" and its linked project records. Use archive if you may need it later.");
}

} // namespace pellorin::projects::project_workspace
