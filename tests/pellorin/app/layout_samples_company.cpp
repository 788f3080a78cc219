// The layout test's company pages: the company programme and its people, the team plan, the
// accounts and settings pages and the owner portal.

#include "layout_sample.h"

#include "app/router/not_found_page.h"
#include "features/admin/data/admin_filing_deadlines.h"
#include "features/admin/data/admin_providers.h"
#include "features/admin/data/platform_accounting_providers.h"
#include "features/admin/domain/admin_dashboard_summary.h"
#include "features/admin/domain/storage_usage.h"
#include "model/programme/data/company_staff_provider.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "model/programme/data/team_sheet_providers.h"
#include "model/programme/domain/master_programme_people.h"
#include "model/programme/domain/team_sheet_assignment.h"
#include "core/session/platform_admin_access.h"
#include "core/session/workspace_setup.h"
#include "features/permissions/presentation/members_panel.h"
#include "features/preconstruction/data/preconstruction_programme_providers.h"
#include "picture_data.h"

#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace layoutsamples {

namespace companyarea {

ResourcePlanSample resourcePlanSample() {
    // Monday of this week, from which the other days are counted: on a Friday (5) this goes back
    // four days, on a Monday none. The sample therefore stays around today on whatever day the
    // test runs.
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    ResourcePlanSample sample;
    // Adds one project to the sample, its start and finish given in days from that Monday. The
    // manager is optional, so a project without one holds no value rather than an empty name.
    const auto row = [&](const QString &id, const QString &name, const std::optional<QString> &manager, int from,
                         int to) {
        MasterProgrammeProjectRow project;
        project.project.id = id;
        project.project.workspaceId = QStringLiteral("w1");
        project.project.projectName = name;
        // Job numbers follow from the id, as in "J-p1". Everything else here that is not a
        // parameter is the same on each project.
        project.project.jobNumber = QStringLiteral("J-") + id;
        project.project.siteManagerName = manager;
        project.project.projectManagerName = QStringLiteral("Sam Lee");
        project.start = monday.addDays(from);
        project.finish = monday.addDays(to);
        sample.rows.append(project);
    };
    // This project began twenty days before Monday and runs to day 40. The next one has the same
    // manager from day 9 to day 30, so that manager's two bars overlap for their whole shared
    // stretch.
    row("p1", "Harbourside Medical Centre Refurbishment and Extension", "Alexandra Montgomery-Whitfield", -20, 40);
    row("p2", "Smith & Sons Warehouse Roof & Cladding", "Alexandra Montgomery-Whitfield", 9, 30);
    row("p3", "Quayside Offices", "Sam Lee", 0, 60);
    // No site manager is named, so this row stands for work that nobody has been given yet.
    row("p4", "Riverside Apartments Block C", std::nullopt, 14, 70);
    // Two of these three members manage the projects above, under exactly the same names. The
    // third has no project and is therefore the one with time to cover. Names are the only link
    // between staff and projects, so a spelling changed in one place breaks it.
    for (const auto &[id, name] : {std::pair{"1", "Alexandra Montgomery-Whitfield"}, std::pair{"2", "Sam Lee"},
                                   std::pair{"3", "Priya Chandrasekaran"}}) {
        WorkspaceMember member;
        member.id = QString::fromLatin1(id);
        member.storedDisplayName = QString::fromLatin1(name);
        member.accessRole = AccessRole::siteManager;
        sample.staff.append(member);
    }
    // The first leave runs from a Monday to a Sunday (days 21 to 27), falls within that manager's
    // project and has a cover. The second runs from Monday to Friday (days 35 to 39), inside the
    // first project, and has no cover, so both cases are present.
    sample.leave = {{QStringLiteral("siteManager"), QStringLiteral("Sam Lee"), monday.addDays(21), monday.addDays(27),
                     QStringLiteral("Priya Chandrasekaran")},
                    {QStringLiteral("siteManager"), QStringLiteral("Alexandra Montgomery-Whitfield"),
                     monday.addDays(35), monday.addDays(39), std::nullopt}};
    return sample;
}
void installResourcePlanSample(state::ProviderContainer &container) {
    // The sample is built once and each provider captures a copy, so projects, staff and leave
    // agree on names and dates. Building it separately in each provider could give different weeks
    // around midnight on a Sunday.
    const ResourcePlanSample sample = resourcePlanSample();
    container.overrideProvider(
        companyMasterProgrammeProvider,
        state::FutureProvider<QList<MasterProgrammeProjectRow>>(
            [sample](state::Ref &) -> QCoro::Task<QList<MasterProgrammeProjectRow>> { co_return sample.rows; }));
    container.overrideProvider(
        companyStaffMembersProvider,
        state::FutureProvider<QList<WorkspaceMember>>(
            [sample](state::Ref &) -> QCoro::Task<QList<WorkspaceMember>> { co_return sample.staff; }));
    // Leave goes in with the rest because it refers to the same people by name; without this
    // override the plan's leave would not come from the sample.
    container.overrideProvider(
        companyResourceLeaveProvider,
        state::FutureProvider<QList<ResourceLeavePeriod>>(
            [sample](state::Ref &) -> QCoro::Task<QList<ResourceLeavePeriod>> { co_return sample.leave; }));
}
// Collects what the annual leave form needs from the same sample, without going through the
// providers.
resource_plan::AnnualLeaveInputs resourcePlanLeaveInputs() {
    const ResourcePlanSample sample = resourcePlanSample();
    resource_plan::AnnualLeaveInputs inputs;
    // Must be spelled as in the sample, where this person has two projects and a leave period
    // without cover. Another name would match none of the rows.
    inputs.personName = QStringLiteral("Alexandra Montgomery-Whitfield");
    inputs.role = ResourceRole::siteManager;
    inputs.rows = sample.rows;
    // The names offered as cover are worked out from the sample's staff for the site manager role,
    // and are not listed by hand.
    inputs.coverNames = resourceAvailableNames(sample.staff, ResourceRole::siteManager);
    inputs.allLeave = sample.leave;
    return inputs;
}

// The company master programme of the resource plan's projects with more on them: progress
// ahead and behind, covers splitting two bars, a project on hold and three custom columns.
void installMasterProgrammeSample(state::ProviderContainer &container) {
    // A copy of the plan's rows that can be changed. The lines below reach them by position: 0 to
    // 3 are p1 to p4 in the order resourcePlanSample() adds them. Reordering the projects there
    // would move statuses and covers to other projects.
    QList<MasterProgrammeProjectRow> rows = resourcePlanSample().rows;
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    rows[0].project.status = ProjectStatus::active;
    rows[0].project.quantitySurveyorName = QStringLiteral("Priya Chandrasekaran");
    // Differs from the site manager already on the project, so the row carries both an allocated
    // manager and a stored one.
    rows[0].allocatedManager = QStringLiteral("Jordan Hale");
    // Behind plan by seven points: 38 reached of 45 planned. The second project is ahead by six,
    // with 26 against 20.
    rows[0].plannedProgress = 45;
    rows[0].actualProgress = 38;
    // Three days before Monday is the previous Friday, so the last report is recent but from last
    // week.
    rows[0].lastReportDate = QDateTime(monday.addDays(-3), QTime(9, 0));
    // The cover lies inside the bar. The project starts at day -20, so the cover runs from day -10
    // to day 4, the Friday of this week, with the project's own manager before and after it.
    rows[0].siteManagerCoverPeriods = {
        {QStringLiteral("Sam Lee"), rows[0].start.addDays(10), rows[0].start.addDays(24)}};
    // The project on hold keeps its progress and its report date, so the row shows figures
    // although its status is not active.
    rows[1].project.status = ProjectStatus::onHold;
    rows[1].project.purchaseOrderReference = QStringLiteral("LOI received");
    rows[1].plannedProgress = 20;
    rows[1].actualProgress = 26;
    rows[1].lastReportDate = QDateTime(monday.addDays(-1), QTime(16, 30));
    rows[2].project.status = ProjectStatus::active;
    // Two covers that fill the bar from end to end: from the start to day 20, then from day 21 to
    // the finish. The second begins the day after the first ends, so there is neither a gap nor an
    // overlap.
    rows[2].siteManagerCoverPeriods = {
        {QStringLiteral("Alexandra Montgomery-Whitfield"), rows[2].start, rows[2].start.addDays(20)},
        {QStringLiteral("Priya Chandrasekaran"), rows[2].start.addDays(21), rows[2].finish}};
    rows[3].project.status = ProjectStatus::planned;
    MasterProgrammeResourceData resources;
    // The column ids are the keys of the values below. A value filed under an id that is not in
    // this list would belong to no column.
    resources.columns = {{QStringLiteral("c1"), QStringLiteral("Scaffold & hoist")},
                         {QStringLiteral("c2"), QStringLiteral("Welfare")},
                         {QStringLiteral("c3"), QStringLiteral("Crane")}};
    // Values are filed by column and then by project id. Only some pairs are filled: the scaffold
    // column has p1 and p3, the others one project each, and p4 has nothing, so empty cells appear
    // next to long texts.
    resources.values[QStringLiteral("c1")] = {
        {QStringLiteral("p1"), QStringLiteral("Tube & fitting, east & south elevations")},
        {QStringLiteral("p3"), QStringLiteral("System scaffold")}};
    resources.values[QStringLiteral("c2")] = {{QStringLiteral("p1"), QStringLiteral("Cabins for 40")}};
    resources.values[QStringLiteral("c3")] = {{QStringLiteral("p2"), QStringLiteral("Mobile, weeks 3 & 4")}};
    // Captures the rows as they are now, so every change to them has to be made before this point.
    container.overrideProvider(
        companyMasterProgrammeProvider,
        state::FutureProvider<QList<MasterProgrammeProjectRow>>(
            [rows](state::Ref &) -> QCoro::Task<QList<MasterProgrammeProjectRow>> { co_return rows; }));
    // The leave is taken from the plan's sample unchanged, so it names the same managers as the
    // rows.
    container.overrideProvider(
        companyResourceLeaveProvider,
        state::FutureProvider<QList<ResourceLeavePeriod>>(
            [](state::Ref &) -> QCoro::Task<QList<ResourceLeavePeriod>> { co_return resourcePlanSample().leave; }));
    // The three columns and their values are handed over as one object, which keeps the ids on
    // both sides together.
    container.overrideProvider(
        masterProgrammeResourceDataProvider,
        state::FutureProvider<MasterProgrammeResourceData>(
            [resources](state::Ref &) -> QCoro::Task<MasterProgrammeResourceData> { co_return resources; }));
}

// This week's Team Plan: three projects (one in its defects period, one without a site manager), a
// crew placed across them with a split Wednesday and nights, leave and sickness, training and a note.
void installTeamSheetSample(Sample &sample) {
    const QDate monday = team_plan::mondayOf(QDate::currentDate());
    // Builds a row around sampleProject(), all with the same span from 40 days before Monday to 90
    // days after, so each project is running throughout the week shown.
    const auto project = [&monday](const char *id, const char *name, ProjectStatus status, const char *manager) {
        MasterProgrammeProjectRow row;
        row.project = sampleProject(id, name, status);
        row.project.jobNumber = QStringLiteral("QB-%1").arg(QLatin1String(id));
        // A null pointer means no site manager. It is turned into an absent value here, because
        // fromLatin1() on a null pointer would give an empty string, which is a manager with no
        // name.
        row.project.siteManagerName = manager ? std::optional<QString>(QString::fromLatin1(manager)) : std::nullopt;
        row.start = monday.addDays(-40);
        row.finish = monday.addDays(90);
        return row;
    };
    // The ids are this sample's own: p4 is the warehouse roof here, but another project in
    // resourcePlanSample(), where the roof is p2. Do not mix rows of the two.
    const QList<MasterProgrammeProjectRow> rows{
        project("p1", "Harbourside Medical Centre Refurbishment and Extension", ProjectStatus::active, "Sam Lee"),
        project("p4", "Smith & Sons Warehouse Roof & Cladding", ProjectStatus::defectsPeriod, "Jordan Hale"),
        project("p3", "Quayside Offices", ProjectStatus::planned, nullptr)};
    // The user id is set equal to the member id, and all members belong to the same workspace,
    // town and access role; only id, name and trade vary.
    const auto person = [](const char *id, const char *name, const char *title) {
        WorkspaceMember member;
        member.id = QString::fromLatin1(id);
        member.userId = member.id;
        member.workspaceId = QStringLiteral("w1");
        member.storedDisplayName = QString::fromLatin1(name);
        member.jobTitle = QString::fromLatin1(title);
        member.homeLocation = QStringLiteral("Bristol");
        member.accessRole = AccessRole::siteOperative;
        return member;
    };
    // The order matters, because the placements below pick their operative by index.
    const QList<WorkspaceMember> crew{person("o1", "Bartholomew Featherstonehaugh", "Groundworker"),
                                      person("o2", "Ann Archer", "Bricklayer"), person("o3", "Bob Baker", "Joiner"),
                                      person("o4", "Chris Cole", "Labourer"), person("o5", "Dee Dunn", "Scaffolder")};
    // Places one operative on a project for a set of days. Name and trade are copied from the
    // member, so the sheet cannot disagree with the crew list.
    const auto placed = [&monday](const char *projectId, const WorkspaceMember &who, TeamSheetDaySet days,
                                  TeamSheetDaySet nights, const char *comments) {
        TeamSheetAssignment row;
        row.weekStart = monday;
        row.projectId = QString::fromLatin1(projectId);
        row.operativeId = who.id;
        row.operativeName = who.displayName();
        // The job title is optional on a member; a missing one becomes an empty description.
        row.jobDescription = who.jobTitle.value_or(QString());
        row.days = days;
        row.nightDays = nights;
        row.comments = QString::fromLatin1(comments);
        return row;
    };
    // Days are numbered from 1 for Monday. The second operative is on p1 for days 1 to 3 and on p4
    // for days 3 to 5, so Wednesday is split, with nights on 3 and 4 as well. The fourth trains on
    // two days, works on the next two and is free on Friday. The fifth has no placement at all.
    const QList<TeamSheetAssignment> week{
        placed("p1", crew.at(0), {1, 2, 3, 4, 5}, {}, "Drainage runs & manholes to the east car park"),
        placed("p1", crew.at(1), {1, 2, 3}, {}, ""),
        placed("p4", crew.at(1), {3, 4, 5}, {3, 4}, "Night roof works"),
        placed("p4", crew.at(2), {1, 2, 3, 4, 5}, {}, ""),
        placed(team_plan::trainingProjectId, crew.at(3), {1, 2}, {}, "CSCS renewal & first aid"),
        placed("p1", crew.at(3), {3, 4}, {}, "")};
    // Off on Thursday and Friday, although the same operative is placed on p4 for all five days,
    // so leave and work fall on the same days. Leave refers to people by name, which must be
    // spelled as in the crew.
    ResourceLeavePeriod away;
    away.roleKey = QStringLiteral("siteOperative");
    away.personName = QStringLiteral("Bob Baker");
    away.startDate = monday.addDays(3);
    away.endDate = monday.addDays(4);
    // Sickness is told from leave by its role key alone. Start and end are both the Tuesday, since
    // a period includes its last day; this person has no work placed that week.
    ResourceLeavePeriod sick;
    sick.roleKey = QStringLiteral("siteOperativeSick");
    sick.personName = QStringLiteral("Dee Dunn");
    sick.startDate = monday.addDays(1);
    sick.endDate = monday.addDays(1);
    const QList<ResourceLeavePeriod> leave{away, sick};
    // From here on each source of the Team Plan is replaced by a fixed answer, with projects,
    // crew, placements and leave all from the lists above.
    sample.container.overrideProvider(companyTeamPlanProjectsProvider,
                                      state::FutureProvider<QList<MasterProgrammeProjectRow>>(
                                          [rows](state::Ref &) -> QCoro::Task<QList<MasterProgrammeProjectRow>> {
                                              co_return QList<MasterProgrammeProjectRow>(rows);
                                          }));
    sample.container.overrideProvider(
        companyStaffMembersProvider,
        state::FutureProvider<QList<WorkspaceMember>>(
            [crew](state::Ref &) -> QCoro::Task<QList<WorkspaceMember>> { co_return QList<WorkspaceMember>(crew); }));
    sample.container.overrideProvider(companyTeamSheetAssignmentsProvider,
                                      state::FutureProvider<QList<TeamSheetAssignment>>(
                                          [week](state::Ref &) -> QCoro::Task<QList<TeamSheetAssignment>> {
                                              co_return QList<TeamSheetAssignment>(week);
                                          }));
    // No operatives beyond the staff: the crew comes entirely from the staff members provider.
    sample.container.overrideProvider(
        companyTeamSheetOperativesProvider,
        state::FutureProvider<QList<TeamSheetOperative>>(
            [](state::Ref &) -> QCoro::Task<QList<TeamSheetOperative>> { co_return QList<TeamSheetOperative>(); }));
    sample.container.overrideProvider(companyResourceLeaveProvider,
                                      state::FutureProvider<QList<ResourceLeavePeriod>>(
                                          [leave](state::Ref &) -> QCoro::Task<QList<ResourceLeavePeriod>> {
                                              co_return QList<ResourceLeavePeriod>(leave);
                                          }));
    // Default settings, so the hours shown are those the settings type starts with.
    sample.container.overrideProvider(
        companyTeamSheetHoursProvider,
        state::FutureProvider<TeamSheetHoursSettings>(
            [](state::Ref &) -> QCoro::Task<TeamSheetHoursSettings> { co_return TeamSheetHoursSettings(); }));
}

// A provider that answers `value` at once.
template<typename T>
void answer(state::ProviderContainer &container, const state::FutureProvider<T> &provider, T value) {
    // The value is captured by copy, so each read gets the same answer and the caller's object may
    // go away. T is worked out from both the provider and the value, so their types must match
    // exactly; a list has to be passed as the provider's own list type.
    container.overrideProvider(provider,
                               state::FutureProvider<T>([value](state::Ref &) -> QCoro::Task<T> { co_return value; }));
}

// The owner portal's sources answering "nothing yet".
void installEmptyOwnerPortal(state::ProviderContainer &container, const admin::AdminDashboardSummary &summary) {
    // Access is still granted: the empty portal is what an administrator sees before there is any
    // data, not what a visitor without access would get.
    answer(container, platformAdminAccessProvider, true);
    // The caller has set the access flag and the time on this summary and added no subscribers.
    answer(container, admin::adminDashboardSummaryProvider, summary);
    admin::StorageUsage storage;
    // 100 GiB in bytes. The LL suffix matters: 100 times 1073741824 does not fit in a 32-bit int.
    // The stored size is not set, so the store keeps its default against a real quota.
    storage.quotaBytes = 100LL * 1073741824;
    storage.asOf = summary.generatedAt;
    answer(container, admin::adminStorageUsageProvider, storage);
    answer(container, admin::platformExpensesProvider, QList<QJsonObject>());
    answer(container, admin::platformReservePotsProvider, QList<QJsonObject>());
    answer(container, admin::adminFilingDeadlinesProvider, QList<admin::FilingDeadline>());
    // A family has one provider per number, so answer() does not fit here. This override ignores
    // the number and gives an empty list for each.
    container.overrideFamily(admin::adminSubscriberUsageProvider,
                             state::FutureProviderFamily<QList<admin::SubscriberUsageGroup>, int>(
                                 [](state::Ref &, int) -> QCoro::Task<QList<admin::SubscriberUsageGroup>> {
                                     co_return QList<admin::SubscriberUsageGroup>();
                                 },
                                 state::Lifetime::AutoDispose));
}

// The owner portal of a platform administrator: long company names, a busy website, usage on both
// kinds of device and a nearly full store.
// `empty`: a platform with no subscriber, visit or entry yet.
void installOwnerPortalSample(state::ProviderContainer &container, bool empty = false) {
    admin::AdminDashboardSummary summary;
    summary.hasAdminAccess = true;
    // A fixed moment, 5 December 2026 at 09:30. The other dates in the portal are chosen around it
    // and do not follow the clock.
    summary.generatedAt = QDateTime(QDate(2026, 12, 5), QTime(9, 30));
    // Four subscribers, w1 to w4, or none when empty. The subscriber usage further down refers to
    // w1.
    for (int index = 1; index <= (empty ? 0 : 4); ++index) {
        admin::AdminSubscriberRow row;
        row.workspaceId = QStringLiteral("w%1").arg(index);
        row.companyName = index == 1 ? QStringLiteral("Montgomery-Whitfield Construction & Refurbishment Group Ltd")
                                     : QStringLiteral("Quay Build %1").arg(index);
        // Only the first subscriber has contact details, all of them long; the others leave those
        // fields unset, so filled and missing contacts appear in one list.
        if (index == 1) {
            row.billingContactName = QStringLiteral("Alexandra Montgomery-Whitfield");
            row.billingContactEmail = QStringLiteral("accounts.payable@montgomery-whitfield-construction.co.uk");
            row.billingContactPhone = QStringLiteral("+44 161 555 0199");
            row.firstAdminEmail = row.billingContactEmail;
        }
        summary.subscribers.append(row);
    }
    // Leaves before any of the figures below are set, so the summary passed on has just its access
    // flag and time. Anything the empty portal should have as well must be set above this line or
    // in installEmptyOwnerPortal().
    if (empty) {
        installEmptyOwnerPortal(container, summary);
        return;
    }
    // The first request has a long address and a date. The second has neither a known requester
    // nor a date, which covers the case of a missing time.
    summary.deletionRequests.append({QStringLiteral("r1"),
                                     QStringLiteral("christopher.featherstonehaugh@subcontractor-partners.co.uk"),
                                     QStringLiteral("company_workspace"), QStringLiteral("scheduled"),
                                     QDateTime(QDate(2026, 12, 4), QTime(16, 5))});
    summary.deletionRequests.append({QStringLiteral("r2"), QStringLiteral("Unknown requester"),
                                     QStringLiteral("personal_account"), QStringLiteral("pending"), std::nullopt});
    // Large totals to fill the tiles. They need not add up: of 18342 members 17990 are active and
    // 2 suspended, which leaves 350 that are neither.
    summary.totalWorkspaces = 1248;
    summary.totalMembers = 18342;
    summary.activeMembers = 17990;
    summary.totalProjects = 60412;
    summary.platformAdmins = 3;
    summary.pendingInvitations = 41;
    summary.suspendedMembers = 2;
    // A reference into the summary, so what is set through it changes the summary itself. All of
    // it has to happen before the provider below captures its copy.
    admin::WebsiteAnalyticsSummary &site = summary.websiteAnalytics;
    site.viewsToday = 1204;
    site.views7Days = 8812;
    site.views30Days = 40231;
    site.uniqueVisitors30Days = 12030;
    site.sessions30Days = 15002;
    // Fourteen days from 22 November to 5 December, the day the summary was made. The counts climb
    // by 37 and wrap at 400: day 0 has 0, day 10 has 370, day 11 has 407 - 400 = 7. The chart thus
    // has a zero, a peak and a sudden drop.
    for (int day = 0; day < 14; ++day) {
        site.dailyViews.append({QDateTime(QDate(2026, 11, 22).addDays(day), QTime(0, 0)), (day * 37) % 400});
    }
    // Seven entries each, in falling order: pages from 900 down to 660 views, sources from 500
    // down to 320.
    for (int index = 0; index < 7; ++index) {
        site.topPages.append(
            {QStringLiteral("Pricing for contractors and subcontractors page %1").arg(index), 900 - index * 40});
        site.topSources.append({QStringLiteral("news%1.example.co.uk").arg(index), 500 - index * 30});
    }
    for (int index = 0; index < 9; ++index) {
        // Visits one minute apart, from 09:00 to 09:08. The index is used as the minute, so it
        // must stay below 60 for the time to be valid.
        site.recentViews.append({QStringLiteral("/features/programme-planner-%1").arg(index), "Direct", "desktop",
                                 QDateTime(QDate(2026, 12, 5), QTime(9, index))});
    }
    container.overrideProvider(platformAdminAccessProvider,
                               state::FutureProvider<bool>([](state::Ref &) -> QCoro::Task<bool> { co_return true; }));
    // The summary is complete at this point and is copied into the provider; later changes to the
    // local one would not reach the page.
    container.overrideProvider(admin::adminDashboardSummaryProvider,
                               state::FutureProvider<admin::AdminDashboardSummary>(
                                   [summary](state::Ref &) -> QCoro::Task<admin::AdminDashboardSummary> {
                                       co_return admin::AdminDashboardSummary(summary);
                                   }));
    admin::StorageUsage storage;
    // 87 of 100 GiB, so the store is 87 percent full. As with the quota, the LL keeps the product
    // in 64 bits.
    storage.storedBytes = 87LL * 1073741824;
    storage.quotaBytes = 100LL * 1073741824;
    storage.asOf = summary.generatedAt;
    storage.objects = 482113;
    storage.unknownSizes = 12;
    // Twelve months counted back from December 2026 to January 2026, newest first. The oldest one
    // has no stored size, so the list includes a month without a figure.
    for (int month = 0; month < 12; ++month) {
        storage.months.append({QDate(2026, 12, 1).addMonths(-month), month == 0 ? 5 : 30,
                               month == 11 ? std::nullopt : std::optional<qint64>(80LL * 1073741824),
                               3LL * 1073741824});
    }
    container.overrideProvider(
        admin::adminStorageUsageProvider,
        state::FutureProvider<admin::StorageUsage>(
            [storage](state::Ref &) -> QCoro::Task<admin::StorageUsage> { co_return admin::StorageUsage(storage); }));
    // One expense with a long supplier name and category. Amounts are whole pence: 148148146 is
    // 1,481,481.46 pounds, a wide figure for its column.
    container.overrideProvider(
        admin::platformExpensesProvider,
        state::FutureProvider<QList<QJsonObject>>([](state::Ref &) -> QCoro::Task<QList<QJsonObject>> {
            co_return QList<QJsonObject>{
                QJsonObject{{"id", "e1"},
                            {"entry_kind", "supplier_credit"},
                            {"supplier", "Harbourside Medical Construction & Refurbishment Partners Ltd"},
                            {"invoice_date", "2026-11-30"},
                            {"category", "Subcontractor software and annual renewals"},
                            {"is_paid", true},
                            {"is_qa", true},
                            {"gross_pence", 148148146}}};
        }));
    // Also in pence: 4,800,000 pounds recorded against a target of 12,500,000, which is 38.4
    // percent of it.
    container.overrideProvider(
        admin::platformReservePotsProvider,
        state::FutureProvider<QList<QJsonObject>>([](state::Ref &) -> QCoro::Task<QList<QJsonObject>> {
            co_return QList<QJsonObject>{QJsonObject{{"id", "p1"},
                                                     {"pot_key", "vat"},
                                                     {"label", "VAT"},
                                                     {"scope", "company"},
                                                     {"target_pence", 1250000000},
                                                     {"recorded_balance_pence", 480000000},
                                                     {"basis_note", "Quarterly return, flat rate scheme."}}};
        }));
    // One deadline lies after the summary's 5 December and the other, 7 November, before it, so
    // the list has both a coming and a past date.
    container.overrideProvider(
        admin::adminFilingDeadlinesProvider,
        state::FutureProvider<QList<admin::FilingDeadline>>(
            [](state::Ref &) -> QCoro::Task<QList<admin::FilingDeadline>> {
                co_return QList<admin::FilingDeadline>{
                    admin::FilingDeadline{"d1", "confirmation_statement",
                                          "Confirmation statement for Harbourside Medical Construction Partners Ltd",
                                          QDate(2026, 12, 31), false},
                    admin::FilingDeadline{"d2", "vat_return", "VAT return", QDate(2026, 11, 7), true}};
            }));
    // The figures depend on the number of days asked for, so a change of period can be seen: 30
    // days give 30 / 3 = 10 and 30 * 4 = 120, while 7 days give 2 and 28. Both rows belong to
    // subscriber w1, one for each kind of device; the other subscribers have no usage.
    container.overrideFamily(admin::adminSubscriberUsageProvider,
                             state::FutureProviderFamily<QList<admin::SubscriberUsageGroup>, int>(
                                 [](state::Ref &, int days) -> QCoro::Task<QList<admin::SubscriberUsageGroup>> {
                                     co_return QList<admin::SubscriberUsageGroup>{
                                         {"w1", "desktop", days / 3, 14, days * 4, QDate(2026, 12, 4)},
                                         {"w1", "mobile_tablet", 1, 1, 1, QDate(2026, 12, 1)}};
                                 },
                                 state::Lifetime::AutoDispose));
}

// The company programme's sources answering "nothing yet": no project running, no leave, no
// resource column, nobody on the staff.
void installEmptyCompanyProgramme(state::ProviderContainer &container) {
    // One function empties the sources of the master programme, the resource plan and the Team
    // Plan, so the three pages can share it. A new source added to one of the filled samples above
    // needs an empty answer here too.
    answer(container, companyMasterProgrammeProvider, QList<MasterProgrammeProjectRow>());
    answer(container, companyTeamPlanProjectsProvider, QList<MasterProgrammeProjectRow>());
    answer(container, companyStaffMembersProvider, QList<WorkspaceMember>());
    answer(container, companyResourceLeaveProvider, QList<ResourceLeavePeriod>());
    // A default object: no columns and therefore no values.
    answer(container, masterProgrammeResourceDataProvider, MasterProgrammeResourceData());
    answer(container, companyTeamSheetAssignmentsProvider, QList<TeamSheetAssignment>());
    answer(container, companyTeamSheetOperativesProvider, QList<TeamSheetOperative>());
    answer(container, companyTeamSheetHoursProvider, TeamSheetHoursSettings());
}

// The tenders being priced: returns spread over the next ten weeks, one overdue for an estimator,
// long names and scopes with an "&", values from thousands to millions.
void installPreconstructionProgramme(state::ProviderContainer &container, bool empty) {
    // Noon today, from which tenders are received and due. Midday keeps the times away from the
    // change of date.
    const QDateTime now(QDate::currentDate(), QTime(12, 0));
    QList<PreconstructionProgrammeRow> rows;
    QList<WorkspaceMember> estimators;
    // When empty, both lists stay empty but the providers are still replaced below, so the page
    // gets an answer with no rows.
    if (!empty) {
        // Adds one tender. Received and return days are counted from today, with a negative day in
        // the past. The lambda fills `rows` by reference, so it has to run before the provider
        // captures the list.
        const auto tender = [&](const char *id, const QString &name, const QString &scope, double value,
                                const QString &status, const std::optional<QString> &estimator, int receivedDay,
                                int returnDay) {
            PreconstructionProgrammeRow row;
            row.id = QString::fromLatin1(id);
            row.name = name;
            row.scope = scope;
            row.value = value;
            row.statusLabel = status;
            row.accountManager = QStringLiteral("Alexandra Montgomery-Whitfield");
            row.estimator = estimator;
            row.receivedAt = now.addDays(receivedDay);
            row.returnAt = now.addDays(returnDay);
            // Whole weeks between receipt and return, rounded down: 21 days ago to 9 days ahead is
            // 30 / 7 = 4. The lower limit of 1 keeps a tender returned within a week from lasting
            // zero weeks.
            row.durationWeeks = qMax(1, (returnDay - receivedDay) / 7);
            // Work would start 60 days after the return and be handed over 240 days after that.
            row.proposedStartDate = QDate::currentDate().addDays(returnDay + 60);
            row.proposedHandoverDate = QDate::currentDate().addDays(returnDay + 300);
            rows.append(row);
        };
        tender("t1", QStringLiteral("Harbourside Medical Centre Phase 2: Outpatients & Diagnostic Imaging Wing"),
               QStringLiteral("Design & build, steel frame, curtain walling & full M&E"), 4850000, "Pricing",
               QStringLiteral("Priya Chandrasekaran"), -21, 9);
        tender("t2", QStringLiteral("Smith & Sons Distribution Hub"), QStringLiteral("Portal frame & cladding"),
               1275000, "Queries raised", QStringLiteral("Sam Lee"), -7, 16);
        // No estimator is given, so this tender has an absent value where the others have a name.
        tender("t3", QStringLiteral("Northgate Primary School Classroom Block"), QStringLiteral("Modular classrooms"),
               640000, "Received", std::nullopt, -2, 30);
        tender("t4", QStringLiteral("Riverside Apartments Block D"), QStringLiteral("Frame, envelope & fit-out"),
               9800000, "Pricing", QStringLiteral("Priya Chandrasekaran"), -10, 44);
        // Added last but due first, in two days, so the rows are not in order of their return
        // dates.
        tender("t5", QStringLiteral("Quayside Café Refurbishment"), QStringLiteral("Strip-out & refit"), 85000,
               "Submitted soon", QStringLiteral("Sam Lee"), -14, 2);
        // Just the two people named as estimators above, with matching spelling. Each gets the
        // same shared address and job title.
        for (const auto &[id, name] : {std::pair{"2", "Sam Lee"}, std::pair{"3", "Priya Chandrasekaran"}}) {
            estimators.append(member(QString::fromLatin1(id), CompanyRole::manager, QString::fromLatin1(name),
                                     QStringLiteral("estimating@quaybuild.co.uk"), QStringLiteral("Estimator")));
        }
    }
    // The family's argument is ignored, so the same tenders are given whatever string the page
    // asks with.
    container.overrideFamily(
        preconstruction::preconstructionMasterProgrammeProvider,
        state::FutureProviderFamily<QList<PreconstructionProgrammeRow>, QString>(
            [rows](state::Ref &, QString) -> QCoro::Task<QList<PreconstructionProgrammeRow>> { co_return rows; },
            state::Lifetime::AutoDispose));
    // Lists the estimators for the same page; it is empty together with the tenders.
    container.overrideFamily(
        preconstruction::preconstructionProgrammeMembersProvider,
        state::FutureProviderFamily<QList<WorkspaceMember>, QString>(
            [estimators](state::Ref &, QString) -> QCoro::Task<QList<WorkspaceMember>> { co_return estimators; },
            state::Lifetime::AutoDispose));
}

// The company's stored report defaults: a long name with an "&", its own titles, accent and logo;
// a company that has stored them has finished setting up its workspace.
void installStoredReportDefaults(Sample &sample) {
    // Marks the setup of workspace w1 as finished. The stored defaults below are filed under the
    // same workspace id, so the two belong together.
    sample.flags.append(workspacesetup::flagKey(QStringLiteral("w1")));
    // These are the defaults as they would be read from storage. The accent colour is a number
    // with its alpha byte first, too large for a 32-bit int; the cast to qint64 keeps it positive
    // and tells QJsonValue which type to use. The logo is a generated picture of 320 by 120 stored
    // as Base64 text.
    const QJsonObject stored{
        {"companyName", "Montgomery-Whitfield Construction & Refurbishment Group Ltd"},
        {"subtitle", "Works Programme & Key Dates"},
        {"revisionReference", "Rev C (issued for tender)"},
        {"defaultPageNote",
         "All dates are subject to the client's approval of the stage 4 design & the party wall awards."},
        {"projectManagerTitle", "Contracts Manager"},
        {"siteManagerTitle", "Site Manager & Temporary Works Coordinator"},
        {"showProgrammeFocus", true},
        {"showTradeKey", true},
        {"pageSize", "A1"},
        {"orientation", "landscape"},
        {"accentColour", qint64(0xFF0F766E)},
        {"companyLogoBase64",
         QString::fromLatin1(testing::pictureBytes(QSize(320, 120), QColor(0xFF1E3A8A)).toBase64())}};
    // The key joins the table and the workspace id, and the fake remote answers a read of that key
    // with these defaults. Another id here would leave them unread.
    sample.defaults->reads.insert(QStringLiteral("workspace_branding/w1"), testing::FakeRead{QJsonValue(stored)});
}

// The area's registered pages by name. A page not listed renders with no arguments over the
// company's data and empty; one still waiting for its data is listed in the test's
// pagesAwaitingData() until it is given it here.
QMap<QString, PageSample> pageSamples() {
    QMap<QString, PageSample> samples;
    // The account pages and the page shown for an unknown address have nothing to load.
    for (const QString &page :
         {QStringLiteral("LoginPage"), QStringLiteral("SignUpPage"), QStringLiteral("ResetPasswordPage")}) {
        // Says that an absence of data is expected on these pages, so they get neither a filled
        // nor an empty sample.
        samples.insert(page, PageSample{.showsNoData = true});
    }
    // Shared as the empty case of the three programme pages below.
    const auto noProgramme = [](Sample &sample) { installEmptyCompanyProgramme(sample.container); };
    // The filled case relies on the default argument, `empty` being false; the empty case passes
    // true.
    samples.insert("AdminDashboardPage",
                   PageSample{.data = [](Sample &sample) { installOwnerPortalSample(sample.container); },
                              .none = [](Sample &sample) { installOwnerPortalSample(sample.container, true); }});
    samples.insert("MasterProgrammePage",
                   PageSample{.data = [](Sample &sample) { installMasterProgrammeSample(sample.container); },
                              .none = noProgramme});
    samples.insert(
        "MasterResourcePlanPage",
        PageSample{.data = [](Sample &sample) { installResourcePlanSample(sample.container); }, .none = noProgramme});
    // The function is passed directly because it takes the whole Sample. The neighbouring ones
    // take only its container and so need a lambda.
    samples.insert("TeamSheetPage", PageSample{.data = installTeamSheetSample, .none = noProgramme});
    samples.insert("PreconstructionMasterProgrammePage",
                   PageSample{.data = [](Sample &sample) { installPreconstructionProgramme(sample.container, false); },
                              .none = [](Sample &sample) { installPreconstructionProgramme(sample.container, true); }});
    // Gives only the filled case, with no function of its own for the empty one.
    samples.insert("SettingsPage", PageSample{.data = installStoredReportDefaults});
    return samples;
}

QMap<QString, PageState> extraStates() {
    QMap<QString, PageState> states;
    states.insert("LoginPage: site mode", {"LoginPage", {{"siteMode", true}}, {}, {}});
    states.insert("AdminDashboardPage: a platform administrator's portal",
                  {"AdminDashboardPage", {}, [](Sample &sample) { installOwnerPortalSample(sample.container); }, {}});
    // The refusal is set before the form is sent, so the sign-in that follows meets it. The fields
    // are found by their labels, so a changed label on the page must be changed here too. The
    // state counts as reached once the notice shows.
    states.insert("LoginPage: wrong password", {"LoginPage",
                                                {},
                                                {},
                                                [](QWidget *page, Sample &sample) {
                                                    sample.accounts->failWith = testing::authRefusal(
                                                        400, "invalid_credentials", "Invalid login credentials");
                                                    fill(page, "Email address", "alexandra.montgomery@quaybuild.co.uk");
                                                    fill(page, "Password", "nearly right");
                                                    press(page, "Sign in");
                                                },
                                                showsNotice});
    // Everything is filled in and the two passwords match, but the terms are never ticked, so that
    // they are the one thing left to complain about.
    states.insert("SignUpPage: terms not accepted", {"SignUpPage",
                                                     {},
                                                     {},
                                                     [](QWidget *page, Sample &) {
                                                         fill(page, "Email address",
                                                              "alexandra.montgomery@quaybuild.co.uk");
                                                         fill(page, "Contact phone number", "07700 900111");
                                                         fill(page, "Password", "correct horse");
                                                         fill(page, "Confirm password", "correct horse");
                                                         press(page, "Create Account");
                                                     },
                                                     showsNotice});
    // Only the address is needed. The notice that follows the button is what makes this state
    // ready.
    states.insert("ResetPasswordPage: reset sent", {"ResetPasswordPage",
                                                    {},
                                                    {},
                                                    [](QWidget *page, Sample &) {
                                                        fill(page, "Email address",
                                                             "alexandra.montgomery@quaybuild.co.uk");
                                                        press(page, "Send reset link");
                                                    },
                                                    showsNotice});
    // The visitor is made signed in before the page opens, which is the case where a new password
    // can be set. Both fields get the same five letters, so the length is at fault and not a
    // mismatch.
    states.insert("ResetPasswordPage: new password too short", {"ResetPasswordPage",
                                                                {},
                                                                [](Sample &sample) { sample.signedIn = true; },
                                                                [](QWidget *page, Sample &) {
                                                                    fill(page, "New password", "short");
                                                                    fill(page, "Confirm new password", "short");
                                                                    press(page, "Update password");
                                                                },
                                                                showsNotice});
    // The app is opened with an address that names a link type and carries no token. Nothing has
    // to be pressed, because the notice comes from the opening itself.
    states.insert("ResetPasswordPage: expired link",
                  {"ResetPasswordPage",
                   {},
                   [](Sample &sample) { sample.launchAddress = "pellorin://open?type=invite"; },
                   {},
                   showsNotice});
    // Shows the settings as an ordinary member sees them, by lowering the viewer's role before the
    // page opens.
    states.insert("SettingsPage: member",
                  {"SettingsPage", {}, [](Sample &sample) { sample.viewerRole = CompanyRole::user; }, {}});
    // This page is not opened by name, so the state has a build function and an empty page name.
    // It also has no data to show, which is stated separately below.
    PageState notFound{{}, {}, {}, {}};
    notFound.build = [](Sample &) { return new NotFoundPage(QStringLiteral("/dashboard")); };
    notFound.showsNoData = true;
    states.insert("Page not available", notFound);
    states.insert(
        "MasterResourcePlanPage: site managers",
        {"MasterResourcePlanPage", {}, [](Sample &sample) { installResourcePlanSample(sample.container); }, {}});
    states.insert(
        "MasterProgrammePage: a company's projects",
        {"MasterProgrammePage", {}, [](Sample &sample) { installMasterProgrammeSample(sample.container); }, {}});
    // The same page as for the member list below, but with the viewer's role set to manager.
    states.insert("TeamAccessPage: manager",
                  {"TeamAccessPage", {}, [](Sample &sample) { sample.viewerRole = CompanyRole::manager; }, {}});
    states.insert("TeamSheetPage: a seeded week", {"TeamSheetPage", {}, installTeamSheetSample, {}});
    // The member list lies below the invitation form in a small window: scrolled to, as a user
    // does to find a colleague.
    PageState memberList{"TeamAccessPage"};
    // Brings the member list into view in four steps: wait until the panel exists, until it has a
    // size, until its place has settled, and then scroll to it.
    memberList.act = [](QWidget *page, Sample &) {
        // The wait must come before the lookup below, because the panel's pointer is used there
        // without another check.
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<permissions::detail::MembersPanel *>(), 5000);
        auto *panel = page->findChild<permissions::detail::MembersPanel *>();
        // A panel can exist before it is laid out. With no height yet, its position would not be
        // the final one.
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible() && panel->height() > 0, 5000);
        QTest::qWait(200); // the panel's place once the page has laid it out
        // Climbs to the nearest scroll area that has content and scrolls until the top of the
        // panel is at the top of the view. The position is measured within the content, so the
        // present scroll offset plays no part.
        for (QWidget *w = panel->parentWidget(); w; w = w->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(w); scroll && scroll->widget()) {
                scroll->verticalScrollBar()->setValue(panel->mapTo(scroll->widget(), QPoint(0, 0)).y());
                // Leaves the function at the first match, so an outer scroll area is not moved and
                // the failure below is reached only when there was none.
                return;
            }
        }
        QFAIL("the member list is in no scroll area");
    };
    states.insert("TeamAccessPage: member list", memberList);
    // Runs after all the inserts, since it marks by page name what is already in the map: the two
    // sign-in states, the one sign-up state and the three password states. An account state added
    // after this loop would miss the mark. The reference is needed to change the stored states and
    // not copies of them.
    for (PageState &state : states) {
        if (state.page == QLatin1String("LoginPage") || state.page == QLatin1String("SignUpPage") ||
            state.page == QLatin1String("ResetPasswordPage")) {
            state.showsNoData = true;
        }
    }
    return states;
}

} // namespace companyarea

// Makes the area's samples available outside its inner namespace. Both areas define a
// pageSamples() and an extraStates(), and the inner namespaces keep them apart.
QMap<QString, PageSample> companyPageSamples() { return companyarea::pageSamples(); }
QMap<QString, PageState> companyStates() { return companyarea::extraStates(); }

} // namespace layoutsamples
