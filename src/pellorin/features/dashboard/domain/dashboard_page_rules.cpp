/*
 * Holds the decisions behind the dashboard page: what a member may see, which texts, chips and
 * lists appear, and how project, money and tender figures add up. Member flags come first and feed
 * the header entries; a stored period text is parsed into the period that then filters projects
 * and tenders. Today's date is passed in and not read from the clock, so lists and counts built
 * with the same date agree. BreakdownSchedule is the exception to plain functions of their
 * arguments: it remembers the last query value it acted on.
 */
#include "features/dashboard/domain/dashboard_page_rules.h"
#include "core/session/workspace_setup.h"

#include "core/values/date_forms.h"
#include "async/timeout.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "core/values/en_gb_format.h"
#include "core/values/tolerant_json.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <array>
#include <cmath>

namespace pellorin::dashboard {

namespace {

const QString periodKeyBase = QStringLiteral("pellorin.dashboard.financial_period.v1");

std::optional<QDate> periodDay(const QJsonValue &value) {
    // A value that is not a text counts as missing, so parseFinancialPeriod rejects the period as
    // a whole.
    const QString text = value.isString() ? value.toString() : QString();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Both forms are written by this app and older ones: a whole date-time or a bare date.
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (moment.isValid()) {
        // A time without a zone keeps the day it was written with. One with a zone is moved to
        // local time first: 23:30 UTC falls on the next day where the clock is an hour ahead.
        return moment.timeSpec() == Qt::LocalTime ? moment.date() : moment.toLocalTime().date();
    }
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// dateOf picks the date field that matters for the given status, so the same filter and order
// serve starts, handovers and retention releases.
template<typename Key>
QList<PortfolioDueProject> dueProjects(const QList<Project> &projects, ProjectStatus status, Key dateOf,
                                       const QDate &today) {
    QList<PortfolioDueProject> due;
    for (const Project &project : projects) {
        const std::optional<QDate> day = dateOf(project);
        // isWithinNextFourteenDays is false for an absent day, which is what allows day to be
        // dereferenced below.
        if (project.status == status && isWithinNextFourteenDays(day, today)) {
            due.append(PortfolioDueProject{project, *day});
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const PortfolioDueProject &a, const PortfolioDueProject &b) { return a.date < b.date; });
    return due;
}

bool isSubmitted(const PreconstructionTenderSummary &tender) { return tender.status == QLatin1String("submitted"); }

} // namespace

DashboardMemberFlags memberFlags(const DashboardAccess &access) {
    DashboardMemberFlags flags;
    // Null when there is no member record; the tests below then give false for each right that
    // depends on one.
    const WorkspaceMember *member = access.member ? &*access.member : nullptr;
    flags.platformAdmin = access.platformAdmin;
    // Being a platform admin is not enough: the workspace under support has to be the one that is
    // open. Support for A while B is open gives false.
    flags.supportView = access.platformAdmin && access.supportWorkspaceId && access.workspaceId &&
                        *access.supportWorkspaceId == *access.workspaceId;
    flags.companyAdmin = member && member->isCompanyAdmin();
    flags.managerOrAdmin = member && member->isManager();
    // supportView and managerOrAdmin have to be set before this line, and this flag before
    // mayChangeProjectStatus, because each is built from the ones above it.
    flags.mayManageProjects = flags.supportView || flags.managerOrAdmin;
    flags.maySeePreconstruction = flags.supportView || (member && member->canManagePreconstruction());
    flags.mayChangeProjectStatus = flags.mayManageProjects || (member && member->canManageProgramme);
    // The one right here that asks for an active member. Support view does not open it either, so
    // a platform admin who is not a manager of the workspace does not get the review.
    flags.mayReviewPortfolio = member && member->isActive() && flags.managerOrAdmin;
    return flags;
}

DashboardHeaderEntries headerEntries(const DashboardMemberFlags &flags, bool loading, bool openingProjectForm) {
    DashboardHeaderEntries entries;
    // While loading, the entry is shown but disabled, since the flags may not be settled yet. Team
    // access and the admin entry have no such stage and go by the flags alone.
    entries.portfolioReview = loading || flags.mayReviewPortfolio;
    entries.portfolioReviewEnabled = !loading;
    entries.teamAccess = flags.managerOrAdmin;
    entries.pellorinAdmin = flags.platformAdmin;
    // Shown to pre-construction members as well, even if they may not manage projects. An opening
    // project form disables the entry but does not hide it.
    entries.addProject = loading || flags.mayManageProjects || flags.maySeePreconstruction;
    entries.addProjectEnabled = !loading && !openingProjectForm;
    return entries;
}

QString supplementaryBannerText(bool commercialFailed, bool featureFailed) {
    QStringList parts;
    if (commercialFailed) {
        parts << QStringLiteral("commercial totals");
    }
    if (featureFailed) {
        parts << QStringLiteral("project-control totals");
    }
    // An empty text means that there is nothing to report. With both failures the parts read
    // "commercial totals and project-control totals".
    if (parts.isEmpty()) {
        return {};
    }
    return QStringLiteral("Projects are available, but ") + parts.join(QStringLiteral(" and ")) +
           QStringLiteral(" could not be refreshed. Values marked as unavailable should not be treated as current.");
}

// Rethrows the held exception to tell its type, so error must not be null: rethrowing a null
// pointer is undefined.
QString workspaceError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const async::TimeoutError &) {
        return QStringLiteral("Workspace lookup took too long. Please refresh and try again.");
    } catch (const backend::PostgrestError &refusal) {
        // PostgREST gives this code when one row was asked for and the result is not a single row.
        // Here it is taken to mean several memberships; other refusals get the general message.
        if (refusal.code() == QLatin1String("PGRST116")) {
            return QStringLiteral("Your account is linked to more than one workspace; the first available workspace "
                                  "will be used after refresh.");
        }
        return failureMessage(error);
    } catch (...) {
        return failureMessage(error);
    }
}

namespace {

// Refused by the access rules: insufficient privilege, or the gateway's 401/403.
bool refusedByAccessRules(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const backend::PostgrestError &refusal) {
        return refusal.code() == QLatin1String("42501") || refusal.httpStatus() == 401 || refusal.httpStatus() == 403;
    } catch (...) {
        // Whatever is not a PostgREST refusal, a time-out for instance, is not an access matter,
        // so the writer sees the ordinary failure text even in support view.
        return false;
    }
}

} // namespace

QString writeFailureMessage(const QString &lead, std::exception_ptr error, bool supportView) {
    // error is tested before the call because refusedByAccessRules rethrows it. In support view a
    // refusal replaces the whole message, lead included; a member who is refused still gets the
    // lead and the failure text.
    if (supportView && error && refusedByAccessRules(error)) {
        return QStringLiteral("Support view is read-only.");
    }
    return lead + failureMessage(error);
}

std::optional<DashboardFeatureBreakdown> featureBreakdownFromQuery(const QString &value) {
    // Built once, on the first call. Look-up is exact and case-sensitive, and "commercial" is
    // missing on purpose of the split in BreakdownSchedule::next, which handles that value itself.
    static const QHash<QString, DashboardFeatureBreakdown> kinds{
        {QStringLiteral("programme"), DashboardFeatureBreakdown::programme},
        {QStringLiteral("actions"), DashboardFeatureBreakdown::actions},
        {QStringLiteral("delay"), DashboardFeatureBreakdown::delay},
        {QStringLiteral("site"), DashboardFeatureBreakdown::site},
        {QStringLiteral("snags"), DashboardFeatureBreakdown::snags},
        {QStringLiteral("defects"), DashboardFeatureBreakdown::defects}};
    const auto found = kinds.constFind(value);
    return found == kinds.cend() ? std::nullopt : std::optional<DashboardFeatureBreakdown>(*found);
}

BreakdownSchedule::Decision BreakdownSchedule::next(const QString &queryValue, bool commercialLoaded,
                                                    bool featureLoaded) {
    // Makes a query value open its breakdown once, although this is called again as data arrives.
    // "delay" before the feature totals are loaded gives nothing and is not remembered; the first
    // call after loading opens it; later calls with "delay" give nothing.
    if (queryValue.isEmpty() || m_last == queryValue) {
        return {};
    }
    if (queryValue == QLatin1String("commercial")) {
        if (!commercialLoaded) {
            return {};
        }
        m_last = queryValue;
        return Decision{Open::commercial, std::nullopt};
    }
    const std::optional<DashboardFeatureBreakdown> kind = featureBreakdownFromQuery(queryValue);
    // An unknown value is dropped without being remembered, so m_last keeps the last value that
    // opened something.
    if (!kind || !featureLoaded) {
        return {};
    }
    // Set only at the point of opening. Setting it earlier would mark a value as done while its
    // figures are still loading, and it would then not open.
    m_last = queryValue;
    return Decision{Open::feature, kind};
}

QString setupPromptFlagKey(const QString &workspaceId) { return workspacesetup::flagKey(workspaceId); }

QString formerSetupPromptFlagKey(const QString &workspaceId) { return workspacesetup::formerFlagKey(workspaceId); }

bool setupPromptDue(bool alreadyScheduled, const std::optional<QString> &workspaceId, bool projectsEmpty,
                    const std::optional<WorkspaceMember> &member, const std::optional<bool> &dismissedFlag) {
    // The prompt is for a company admin of a workspace without projects. The caller has to pass
    // true for alreadyScheduled once it has planned the prompt, since nothing is remembered here.
    if (alreadyScheduled || !workspaceId || !projectsEmpty || !member || !member->isCompanyAdmin()) {
        return false;
    }
    // A flag that was not found counts as not dismissed, so the prompt is due.
    return !dismissedFlag.value_or(false);
}

QString inboxScope(const std::optional<QString> &workspaceId, const std::optional<QString> &userId) {
    return workspaceId.value_or(QStringLiteral("workspace")) + QLatin1Char('-') +
           userId.value_or(QStringLiteral("user"));
}

AlertDestination alertDestination(const QString &route, const QList<Project> &projects) {
    QUrl address(route);
    QUrlQuery query(address);
    // Other query items are kept and an earlier "from" is replaced, not doubled:
    // "/projects/7?tab=costs&from=mail" becomes "/projects/7?tab=costs&from=notifications".
    query.removeAllQueryItems(QStringLiteral("from"));
    query.addQueryItem(QStringLiteral("from"), QStringLiteral("notifications"));
    address.setQuery(query);

    AlertDestination destination;
    destination.location = address.toString();
    const QStringList segments = address.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Empty parts are skipped, so "/projects/7/delays" gives "projects", "7", "delays" and the id
    // is at 1. "/projects" alone has one segment and names no project.
    if (segments.size() >= 2 && segments.at(0) == QLatin1String("projects")) {
        const QString projectId = segments.at(1);
        for (const Project &project : projects) {
            // An id that is not in the list leaves project unset; the location is filled in all
            // the same.
            if (project.id == projectId) {
                destination.project = project;
                break;
            }
        }
    }
    return destination;
}

QString financialPeriodStorageKey(const std::optional<QString> &workspaceId) {
    const QString id = workspaceId.value_or(QString()).trimmed();
    // A blank id is treated like an absent one and gets the bare key, so no key ends in a lone
    // dot.
    return id.isEmpty() ? periodKeyBase : periodKeyBase + QLatin1Char('.') + id;
}

std::optional<DashboardReportingPeriod> parseFinancialPeriod(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QJsonObject> document = parseJsonObject(*text);
    if (!document) {
        return std::nullopt;
    }
    const QJsonObject object = *document;
    const std::optional<QDate> start = periodDay(object.value(QLatin1String("start")));
    const std::optional<QDate> end = periodDay(object.value(QLatin1String("end")));
    // A period that ends before it starts is refused as a whole and not turned round. Equal days
    // are valid and mean a period of one day. None then leads the filters below to leave
    // everything in.
    if (!start || !end || *end < *start) {
        return std::nullopt;
    }
    return DashboardReportingPeriod{*start, *end};
}

QString financialPeriodText(const std::optional<DashboardReportingPeriod> &period) {
    if (!period) {
        return {};
    }
    // Written by hand so the members keep this order.
    const auto midnight = [](const QDate &day) {
        // The midnight carries no zone, so periodDay reads it as local time and takes its day
        // without converting it. With a "Z" the day could shift by one.
        return QLatin1Char('"') + day.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000\"");
    };
    return QStringLiteral("{\"start\":") + midnight(period->start) + QStringLiteral(",\"end\":") +
           midnight(period->end) + QLatin1Char('}');
}

QList<Project> filterProjectsByPeriod(const QList<Project> &projects,
                                      const std::optional<DashboardReportingPeriod> &period) {
    if (!period) {
        return projects;
    }
    QList<Project> kept;
    for (const Project &project : projects) {
        const std::optional<ProjectDateWindow> window = projectDateWindow(project);
        // Keeps a project whose window touches the period at all, both ends included. For a period
        // from the 10th to the 20th, a window from the 1st to the 10th stays and one from the 21st
        // on goes. A project without a window is dropped here, although it is kept when no period
        // is set.
        if (window && !(window->last < period->start) && !(window->first > period->end)) {
            kept.append(project);
        }
    }
    return kept;
}

DashboardAccent stageAccent(ProjectStatus status) {
    switch (status) {
    case ProjectStatus::planned: return DashboardAccent::preStart;
    case ProjectStatus::active: return DashboardAccent::active;
    case ProjectStatus::defectsPeriod: return DashboardAccent::defectsPeriod;
    case ProjectStatus::onHold: return DashboardAccent::onHold;
    case ProjectStatus::completed: return DashboardAccent::completed;
    }
    // Reached only by a value that is none of the enumerators.
    return DashboardAccent::preStart;
}

QList<Project> filterProjectsByStatus(const QList<Project> &projects, const std::optional<ProjectStatus> &status) {
    QList<Project> kept;
    for (const Project &project : projects) {
        if (!status || project.status == *status) {
            kept.append(project);
        }
    }
    // Sorted even when no status is chosen. The names are compared by code units, as in
    // financialRowsByStatus, and equal names keep the order of the list.
    std::stable_sort(kept.begin(), kept.end(), [](const Project &a, const Project &b) {
        return QString::compare(a.projectName, b.projectName, Qt::CaseSensitive) < 0;
    });
    return kept;
}

QList<DashboardStatusChipModel> statusChips(const QList<Project> &periodProjects,
                                            const std::optional<ProjectStatus> &status,
                                            const std::optional<DashboardPipelineKey> &pipeline, bool showPipeline,
                                            const PipelineCounts &counts) {
    QList<DashboardStatusChipModel> chips;
    // Selected only when neither a status nor a pipeline stage is chosen. The counts come from the
    // projects of the period before any status filter, so choosing one chip does not change the
    // numbers on the others.
    chips.append({QStringLiteral("All projects"), int(periodProjects.size()), DashboardAccent::allProjects,
                  !pipeline && !status, std::nullopt, std::nullopt});
    if (showPipeline) {
        const auto pipelineChip = [&](const QString &label, int count, DashboardAccent accent,
                                      DashboardPipelineKey key) {
            // Comparing the optional with a key is false when no stage is chosen. These chips
            // carry a key and no status, the status chips below a status and no key, which tells a
            // click on one from the other.
            chips.append({label, count, accent, pipeline == key, std::nullopt, key});
        };
        pipelineChip(QStringLiteral("Leads"), counts.leads, DashboardAccent::leads, DashboardPipelineKey::leads);
        pipelineChip(QStringLiteral("Tendering"), counts.tendering, DashboardAccent::tendering,
                     DashboardPipelineKey::tendering);
        pipelineChip(QStringLiteral("Tender submitted"), counts.submitted, DashboardAccent::tenderSubmitted,
                     DashboardPipelineKey::submitted);
    }
    // The order on screen is set here and not taken from the enumeration. A status missing from
    // this array would get no chip, though its projects still count under "All projects".
    static const std::array<ProjectStatus, 5> order{ProjectStatus::planned, ProjectStatus::active,
                                                    ProjectStatus::defectsPeriod, ProjectStatus::completed,
                                                    ProjectStatus::onHold};
    for (const ProjectStatus each : order) {
        const int count = int(std::count_if(periodProjects.cbegin(), periodProjects.cend(),
                                            [each](const Project &project) { return project.status == each; }));
        QString label = projectstatus::label(each);
        // These two chips use wording of their own in place of the general status label.
        if (each == ProjectStatus::planned) {
            label = QStringLiteral("Secured / Pre-start");
        } else if (each == ProjectStatus::defectsPeriod) {
            label = QStringLiteral("Defects");
        }
        chips.append({label, count, stageAccent(each), status == each, each, std::nullopt});
    }
    return chips;
}

QString statusHeadline(const std::optional<ProjectStatus> &status,
                       const std::optional<DashboardPipelineKey> &pipeline) {
    // A pipeline stage takes precedence, so the status is not looked at when both are set.
    if (pipeline) {
        switch (*pipeline) {
        case DashboardPipelineKey::leads: return QStringLiteral("Showing Leads");
        case DashboardPipelineKey::tendering: return QStringLiteral("Showing Tendering");
        case DashboardPipelineKey::submitted: return QStringLiteral("Showing Tender submitted");
        }
    }
    if (status) {
        return QStringLiteral("Showing ") + projectstatus::label(*status) + QStringLiteral(" projects");
    }
    return QStringLiteral("Showing all projects");
}

bool isWithinNextFourteenDays(const std::optional<QDate> &day, const QDate &today) {
    // Both ends count, which makes fifteen days in all: with today the 1st, the 1st and the 15th
    // are in and the 16th is out.
    return day && day->isValid() && !(*day < today) && !(*day > today.addDays(14));
}

// The day on the device's calendar, so a return time stored in UTC is compared with today in the
// same zone.
QDate localDay(const QDateTime &moment) { return moment.toLocalTime().date(); }

PortfolioDueLists portfolioDueLists(const QList<Project> &visibleProjects,
                                    const QList<PreconstructionTenderSummary> &tenders, const QDate &today) {
    PortfolioDueLists lists;
    for (const PreconstructionTenderSummary &tender : tenders) {
        // A submitted tender is left out even while it is live, as is one without a return date.
        if (tender.isLive() && !isSubmitted(tender) && tender.returnDate &&
            isWithinNextFourteenDays(localDay(*tender.returnDate), today)) {
            lists.tenderReturns.append(tender);
        }
    }
    // Compares whole moments, so two returns on one day go by their time. The dereference relies
    // on the filter above having let in only tenders with a date.
    std::stable_sort(lists.tenderReturns.begin(), lists.tenderReturns.end(),
                     [](const PreconstructionTenderSummary &a, const PreconstructionTenderSummary &b) {
                         return *a.returnDate < *b.returnDate;
                     });
    // Each list pairs one status with one date. A project that has moved on to another status
    // leaves its list, even if the date still lies in the window.
    lists.starts = dueProjects(
        visibleProjects, ProjectStatus::planned, [](const Project &p) { return p.projectStartDate; }, today);
    lists.handovers = dueProjects(
        visibleProjects, ProjectStatus::active, [](const Project &p) { return p.proposedHandoverDate; }, today);
    lists.retentionReleases = dueProjects(
        visibleProjects, ProjectStatus::defectsPeriod, [](const Project &p) { return p.defectsEndDate; }, today);
    return lists;
}

PortfolioFinancialFigures portfolioFinancialFigures(const QList<PeriodCommercialRow> &rows) {
    PortfolioFinancialFigures figures;
    for (const PeriodCommercialRow &row : rows) {
        const CommercialStatementSummary &s = row.periodSummary;
        // For a contract of 100, approved movement of 20, a valuation of 90 and 5 per cent
        // retention: agreed is 120, outstanding 30 and retention 6. Pending movement is counted
        // apart and is not part of agreed.
        const double agreed = s.contractSum + s.approvedMovement;
        const double valued = s.currentValuation.value_or(0);
        figures.currentAgreed += agreed;
        figures.valued += valued;
        // Held at zero for each row, so a project valued above its agreed sum does not hide what
        // is open on another. Rows of 120 agreed with 90 valued and 100 agreed with 130 valued
        // give 30, not 0.
        figures.agreedOutstanding += std::max(0.0, agreed - valued);
        figures.agreedVariations += s.approvedMovement;
        figures.pendingVariations += s.pendingMovement;
        figures.retentionOwed += agreed * row.project.retentionPercentage.value_or(0) / 100.0;
    }
    return figures;
}

QString periodRangeText(const std::optional<DashboardReportingPeriod> &period, const QString &none) {
    if (!period) {
        return none;
    }
    return formatDateMedium(period->start) + QStringLiteral(" – ") + formatDateMedium(period->end);
}

QString portfolioPeriodLine(const std::optional<DashboardReportingPeriod> &period, int rowCount) {
    // One row without a period reads "Full portfolio position · 1 project. Select a financial year
    // or any custom period."; no rows use the plural.
    return periodRangeText(period, QStringLiteral("Full portfolio position")) + QStringLiteral(" · ") +
           QString::number(rowCount) + (rowCount == 1 ? QStringLiteral(" project. ") : QStringLiteral(" projects. ")) +
           (period ? QStringLiteral("Figures shown for the selected reporting period.")
                   : QStringLiteral("Select a financial year or any custom period."));
}

// Counts calendar days, not spans of 24 hours: at 23:50 a return at 00:10 the next day is 1 day
// off. A past day gives a negative number.
qint64 returnDayOffset(const QDateTime &returnDate, const QDate &today) { return today.daysTo(localDay(returnDate)); }

TenderOverviewFigures tenderOverview(const QList<PreconstructionTenderSummary> &tenders, const QDate &today) {
    TenderOverviewFigures f;
    double decidedValue = 0;
    int won = 0;
    for (const PreconstructionTenderSummary &tender : tenders) {
        // Decided tenders are collected before the live test below, which would otherwise skip
        // those that are no longer live.
        if (tender.isWon() || tender.isLost()) {
            f.decided.append(tender);
            decidedValue += tender.value;
            if (tender.isWon()) {
                ++won;
                f.wonValue += tender.value;
            }
        }
        if (!tender.isLive()) {
            continue;
        }
        f.live.append(tender);
        f.pipelineValue += tender.value;
        if (isSubmitted(tender)) {
            f.submittedValue += tender.value;
            ++f.submittedCount;
        } else {
            f.tenderingValue += tender.value;
        }
        // A tender without a return date, or with one more than 14 days off, is in neither list
        // but still counts as live. Submitted tenders are included here while live, whereas
        // portfolioDueLists leaves them out.
        if (tender.returnDate) {
            const qint64 offset = returnDayOffset(*tender.returnDate, today);
            if (offset >= 0 && offset <= 14) {
                f.due.append(tender);
            } else if (offset < 0) {
                f.overdue.append(tender);
            }
        }
        if (tender.bidGateStatus != QLatin1String("not_requested")) {
            ++f.directorNotified;
        }
        // An estimator of nothing but white space counts as not allocated.
        if (tender.estimator.value_or(QString()).trimmed().isEmpty()) {
            ++f.estimatorUnallocated;
        }
        if (tender.isProvisional()) {
            ++f.provisional;
        }
    }
    // Turns the three-way result into the "comes before" test that the sort needs; tenders of
    // equal priority keep their order.
    const auto byPriority = [](const PreconstructionTenderSummary &a, const PreconstructionTenderSummary &b) {
        return compareTenderPriority(a, b) < 0;
    };
    std::stable_sort(f.due.begin(), f.due.end(), byPriority);
    std::stable_sort(f.overdue.begin(), f.overdue.end(), byPriority);
    f.liveCount = int(f.live.size());
    f.decisions = int(f.decided.size());
    // Both rates guard against division by zero, each in its own way, because decided tenders can
    // exist whose values add up to 0. One win worth 100 among four decided tenders worth 1,000 in
    // all gives a win rate of 0.25 and a value rate of 0.1.
    if (f.decisions > 0) {
        f.winRate = double(won) / double(f.decisions);
    }
    if (decidedValue > 0) {
        f.valueWinRate = f.wonValue / decidedValue;
    }
    return f;
}

QString percentText(double ratio) {
    // Adding a half and rounding down takes halves upwards: 0.125 gives "13%", while -0.125 gives
    // "-12%".
    return QString::number(qint64(std::floor(ratio * 100.0 + 0.5))) + QLatin1Char('%');
}

TenderDueUrgency dueUrgency(qint64 days) {
    if (days <= 0) {
        return {QStringLiteral("Due today"), DashboardAccent::dueNow};
    }
    if (days == 1) {
        return {QStringLiteral("Due tomorrow"), DashboardAccent::dueNow};
    }
    const QString text = QStringLiteral("Due in ") + QString::number(days) + QStringLiteral(" days");
    // Two days is worded as a number but still has the accent of today and tomorrow. Days 3 to 7
    // get dueThisWeek, and from 8 on it is dueLater.
    if (days == 2) {
        return {text, DashboardAccent::dueNow};
    }
    return {text, days <= 7 ? DashboardAccent::dueThisWeek : DashboardAccent::dueLater};
}

QString overdueHeading(int count) {
    return QString::number(count) + QStringLiteral(" overdue tender return") +
           (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" need attention");
}

QList<TenderWinGroup> winBreakdown(const QList<PreconstructionTenderSummary> &tenders,
                                   const std::function<QString(const PreconstructionTenderSummary &)> &key) {
    QList<TenderWinGroup> groups;
    // Holds positions in groups and not pointers, because appending can move the elements. For the
    // same reason the reference below is taken only after the append.
    QHash<QString, qsizetype> index;
    for (const PreconstructionTenderSummary &tender : tenders) {
        const QString name = key(tender);
        auto found = index.constFind(name);
        if (found == index.cend()) {
            found = index.insert(name, groups.size());
            groups.append(TenderWinGroup{name, 0, 0});
        }
        TenderWinGroup &group = groups[*found];
        ++group.total;
        if (tender.isWon()) {
            ++group.won;
        }
    }
    // Has to come before the cut to five, or the first groups met would be kept and not the
    // largest. Groups of equal size stay in the order they were first met.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const TenderWinGroup &a, const TenderWinGroup &b) { return a.total > b.total; });
    return groups.mid(0, 5);
}

QString tenderReturnLineDetail(const PreconstructionTenderSummary &tender) {
    QStringList parts;
    if (tender.isRevisionCycle()) {
        parts << QStringLiteral("Resubmission");
    }
    std::optional<QDate> day;
    if (tender.returnDate && tender.returnDate->isValid()) {
        // The day as stored: a zoned time is read on its UTC day, a plain one on its own.
        day = tender.returnDate->timeSpec() == Qt::LocalTime ? tender.returnDate->date()
                                                             : tender.returnDate->toUTC().date();
    }
    // The day part is there even without a valid date, whereas the resubmission and estimator
    // parts are left out when they do not apply. A tender with neither and no date reads "Not
    // set".
    parts << (day ? formatDateMedium(*day) : QStringLiteral("Not set"));
    const QString estimator = tender.estimator.value_or(QString()).trimmed();
    if (!estimator.isEmpty()) {
        parts << estimator;
    }
    return parts.join(QStringLiteral(" · "));
}

bool tenderInPeriod(const PreconstructionTenderSummary &tender, const std::optional<DashboardReportingPeriod> &period) {
    if (!period) {
        return true;
    }
    // The period's days become local moments, so a date stored in another zone is compared as a
    // point in time and not by its written day.
    const QDateTime from(period->start, QTime(0, 0), Qt::LocalTime);
    const QDateTime to(period->end, QTime(23, 59, 59), Qt::LocalTime);
    // One of the three dates inside the period is enough: a tender returned before it but decided
    // within it counts. A tender with none of the dates belongs to no period.
    for (const std::optional<QDateTime> &moment : {tender.returnDate, tender.submittedAt, tender.outcomeAt}) {
        if (moment && moment->isValid() && !(*moment < from) && !(*moment > to)) {
            return true;
        }
    }
    return false;
}

TenderPerformanceFigures tenderPerformance(const QList<PreconstructionTenderSummary> &tenders,
                                           const QList<CommercialStatementSummary> &summaries,
                                           const std::optional<DashboardReportingPeriod> &period, const QDate &today) {
    TenderPerformanceFigures figures;
    for (const PreconstructionTenderSummary &tender : tenders) {
        if (tenderInPeriod(tender, period)) {
            figures.actualTenderValue += tender.value;
            // Secured value is a part of the actual tender value, not an amount on top of it.
            if (tender.isWon()) {
                figures.securedValue += tender.value;
            }
        }
        // Not tied to the period: overdue returns are counted as of today over all the tenders
        // given. A return due today is not yet overdue, in line with the negative offset in
        // tenderOverview.
        if (tender.isLive() && tender.returnDate && localDay(*tender.returnDate) < today) {
            ++figures.overdueReturns;
        }
    }
    for (const CommercialStatementSummary &summary : summaries) {
        // Summaries are taken as they are given, without applying the period here. One without a
        // forecast profit adds 0.
        figures.forecastProfit += summary.forecastProfit().value_or(0);
    }
    return figures;
}

} // namespace pellorin::dashboard
