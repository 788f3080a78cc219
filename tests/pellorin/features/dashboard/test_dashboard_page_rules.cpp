// The dashboard page's rules: the role flags, the address breakdowns, the set-up prompt, alert
// destinations, the stored reporting period and both filters, the status bar, the hero's lists and
// figures, the preconstruction overview and the administrators' performance summary. Calendar days
// run in the United Kingdom's zone, clock changes included.

#include "async/timeout.h"
#include "backend/errors.h"
#include "dashboard_fixtures.h"
#include "features/dashboard/domain/dashboard_page_rules.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;

namespace {

// Any other kind, such as "member", matches no branch and comes back with just the two ids, which
// makes it the plain member of the tables below. "none" has no branch either: the callers test for
// it first and leave the member out altogether.
WorkspaceMember pageRulesMember(const QString &kind) {
    WorkspaceMember member;
    member.id = QStringLiteral("m-1");
    member.workspaceId = QStringLiteral("w-1");
    if (kind == QLatin1String("estimator")) {
        // The company role stays at its default here, so what the estimator row gains over the
        // plain member (add and pre) comes from the job title, found inside the longer "Senior
        // Estimator".
        member.jobTitle = QStringLiteral("Senior Estimator");
    } else if (kind == QLatin1String("inactive manager")) {
        member.companyRole = CompanyRole::manager;
        // The role is set but the membership is still at "invited". The role table expects this
        // member to keep team, add and status while getting neither review nor pre.
        member.status = QStringLiteral("invited");
    } else if (kind == QLatin1String("admin")) {
        member.companyRole = CompanyRole::companyAdmin;
    } else if (kind == QLatin1String("programmer")) {
        // This one permission is all that separates the member from a plain one, and it yields the
        // status flag alone in the role table.
        member.canManageProgramme = true;
    }
    return member;
}

// The three dates default to absent, so each test sets just the ones its rule looks at. An omitted
// date is std::nullopt rather than an invalid QDate, which keeps "no date" distinct from a bad
// one.
Project pageRulesProject(const QString &name, ProjectStatus status, std::optional<QDate> start = std::nullopt,
                         std::optional<QDate> proposed = std::nullopt, std::optional<QDate> forecast = std::nullopt) {
    Project project;
    // The id is the name in lower case, so "ABC" gets the id "abc". The alert test depends on this
    // when it expects /projects/abc/cvr to find that project.
    project.id = name.toLower();
    project.projectName = name;
    project.status = status;
    project.projectStartDate = start;
    project.proposedHandoverDate = proposed;
    project.forecastHandoverDate = forecast;
    return project;
}

// The defaults describe a tender nobody has worked on: no estimator, no linked project and a bid
// gate that was not requested. Tests then change single fields, so a count such as the unallocated
// one starts from a known state. The value defaults to 0, which matters wherever a test checks a
// sum.
PreconstructionTenderSummary pageRulesTender(const QString &name, const QString &status,
                                             std::optional<QDateTime> returnDate, double value = 0) {
    PreconstructionTenderSummary tender;
    tender.id = name.toLower();
    tender.name = name;
    tender.client = QStringLiteral("Client not recorded");
    tender.workstream = QStringLiteral("Unclassified");
    tender.status = status;
    tender.returnDate = returnDate;
    tender.value = value;
    tender.bidGateStatus = QStringLiteral("not_requested");
    return tender;
}

// The names come back in list order, so comparing them checks the sorting of a result as well as
// its membership.
QStringList pageRulesNames(const QList<Project> &projects) {
    QStringList names;
    for (const Project &project : projects) {
        names << project.projectName;
    }
    return names;
}

// Same reduction for tenders. It serves the tender return, due and overdue lists, whose order is
// part of what is compared.
QStringList pageRulesNames(const QList<PreconstructionTenderSummary> &tenders) {
    QStringList names;
    for (const PreconstructionTenderSummary &tender : tenders) {
        names << tender.name;
    }
    return names;
}

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without the suffix runs once per row. Each QFETCH must use the name and type given
// to addColumn, otherwise the test aborts at run time.
class TestDashboardPageRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once before the other slots, including the _data ones. The zone
    // has to be in place by then, because the tables build QDateTime values in local time and
    // several expectations turn on London's clock changes.
    void initTestCase() { useLondonTime(); }

    void roleFlagsChooseTheHeader_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("platformAdmin");
        QTest::addColumn<bool>("supporting");
        // Review, Team Access, Admin, Add project, preconstruction, change status, company admin.
        QTest::addColumn<QString>("expected");
        // Each expected text has seven places in the fixed order above, with "--" for a flag that
        // is off. Qt Test stores a plain string literal as a QString, so these rows fit the
        // QString columns.
        QTest::newRow("estimator") << "estimator" << false << false << "-- -- -- add pre -- --";
        QTest::newRow("inactive manager") << "inactive manager" << false << false << "-- team -- add -- status --";
        QTest::newRow("company admin") << "admin" << false << false << "review team -- add pre status admin";
        QTest::newRow("programme permission only") << "programmer" << false << false << "-- -- -- -- -- status --";
        QTest::newRow("plain member") << "member" << false << false << "-- -- -- -- -- -- --";
        QTest::newRow("platform admin at home") << "member" << true << false << "-- -- pa -- -- -- --";
        // Without a member record, support view still opens adding projects, preconstruction and
        // status changes. Review, team access and the company administrator flag stay off, since
        // they are not granted by support view.
        QTest::newRow("support view without a member") << "none" << true << true << "-- -- pa add pre status --";
        // A support workspace id on its own grants nothing: this row differs from the one above
        // just in platformAdmin, and every mark disappears.
        QTest::newRow("support id without platform admin") << "none" << false << true << "-- -- -- -- -- -- --";
    }
    void roleFlagsChooseTheHeader() {
        QFETCH(QString, member);
        QFETCH(bool, platformAdmin);
        QFETCH(bool, supporting);
        QFETCH(QString, expected);
        DashboardAccess access;
        // For "none" the member stays unset, so memberFlags has to work from the platform and
        // support fields alone.
        if (member != QLatin1String("none")) {
            access.member = pageRulesMember(member);
        }
        access.workspaceId = QStringLiteral("w-1");
        access.platformAdmin = platformAdmin;
        access.supportWorkspaceId = supporting ? std::optional<QString>(QStringLiteral("w-1")) : std::nullopt;
        const DashboardMemberFlags flags = dashboard::memberFlags(access);
        // The two booleans are the loading state and the state in which a new project is being
        // opened. Both are false here, so the entries follow from the flags alone.
        const DashboardHeaderEntries entries = dashboard::headerEntries(flags, false, false);
        const auto mark = [](bool on, const char *word) {
            return on ? QString::fromLatin1(word) : QStringLiteral("--");
        };
        // Four places come from the header entries and three from the flags themselves. Joining
        // them into one text lets a row state the whole outcome, and a failure prints the full
        // expected and actual sets side by side.
        const QString got =
            QStringList{mark(entries.portfolioReview, "review"),  mark(entries.teamAccess, "team"),
                        mark(entries.pellorinAdmin, "pa"),        mark(entries.addProject, "add"),
                        mark(flags.maySeePreconstruction, "pre"), mark(flags.mayChangeProjectStatus, "status"),
                        mark(flags.companyAdmin, "admin")}
                .join(QLatin1Char(' '));
        QCOMPARE(got, expected);
        // Support view needs both conditions. The row with a support id but no platform
        // administrator must give false here, as must the platform administrator at home.
        QCOMPARE(flags.supportView, platformAdmin && supporting);
    }

    void loadingShowsTheMainEntriesDisabled() {
        // The flags are all at their defaults, as they are before the member is known. While
        // loading, the two main entries are shown but cannot be used, and team access stays hidden
        // because nothing yet says the member may have it.
        const DashboardHeaderEntries loading = dashboard::headerEntries(DashboardMemberFlags{}, true, false);
        QVERIFY(loading.portfolioReview && !loading.portfolioReviewEnabled);
        QVERIFY(loading.addProject && !loading.addProjectEnabled);
        QVERIFY(!loading.teamAccess);

        DashboardMemberFlags manager;
        manager.mayManageProjects = true;
        // With the third argument true the entry stays visible but is disabled. The same flags
        // with false enable it again, so the disabling comes from that argument and not from the
        // member's rights.
        const DashboardHeaderEntries opening = dashboard::headerEntries(manager, false, true);
        QVERIFY(opening.addProject && !opening.addProjectEnabled);
        QVERIFY(dashboard::headerEntries(manager, false, false).addProjectEnabled);
    }

    void messagesNameWhatFailed() {
        // The first argument marks the commercial totals as failed and the second the
        // project-control totals. With both set the text joins the two names with "and"; with one
        // set it names that one alone.
        QCOMPARE(dashboard::supplementaryBannerText(true, true),
                 QStringLiteral("Projects are available, but commercial totals and project-control totals could not "
                                "be refreshed. Values marked as unavailable should not be treated as current."));
        QCOMPARE(dashboard::supplementaryBannerText(false, true),
                 QStringLiteral("Projects are available, but project-control totals could not be refreshed. Values "
                                "marked as unavailable should not be treated as current."));
        // With nothing failed the text is empty, which tells the caller that there is no banner to
        // show.
        QVERIFY(dashboard::supplementaryBannerText(false, false).isEmpty());

        const QString timeout = QStringLiteral("Workspace lookup took too long. Please refresh and try again.");
        const QString several = QStringLiteral(
            "Your account is linked to more than one workspace; the first available workspace will be used after "
            "refresh.");
        // Told apart by type and code: a message that merely mentions the code is shown as it is.
        QCOMPARE(dashboard::workspaceError(
                     std::make_exception_ptr(async::TimeoutError(QStringLiteral("PGRST116 TimeoutException")))),
                 timeout);
        // Here the code is in the code field and the message says something else, so the choice
        // must rest on the code. The timeout case above is the reverse: its message contains
        // PGRST116, yet the exception type decides.
        QCOMPARE(dashboard::workspaceError(std::make_exception_ptr(backend::PostgrestError(
                     QStringLiteral("PGRST116"), QStringLiteral("multiple rows"), {}, {}, 406))),
                 several);
        // An error of neither kind passes its own message through unchanged, even though that
        // message contains the code.
        QCOMPARE(dashboard::workspaceError(std::make_exception_ptr(AppError(QStringLiteral("Mentions PGRST116")))),
                 QStringLiteral("Mentions PGRST116"));
    }

    void supportViewRefusalsReadAsReadOnly_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("http");
        QTest::addColumn<bool>("supportView");
        QTest::addColumn<QString>("expected");
        const QString readOnly = QStringLiteral("Support view is read-only.");
        // Each refusal row pairs a code with its HTTP status. In support view the answer replaces
        // both the prefix and the server's message, so "Could not. " does not appear in the
        // expected text.
        QTest::newRow("policy refusal in support view") << "42501" << 403 << true << readOnly;
        QTest::newRow("unauthorised in support view") << "PGRST301" << 401 << true << readOnly;
        // Support view does not hide other failures: a 409 still shows the prefix followed by the
        // message. The same composed text is expected for a refusal outside support view.
        QTest::newRow("other failure in support view") << "23505" << 409 << true << "Could not. duplicate";
        QTest::newRow("policy refusal at home") << "42501" << 403 << false << "Could not. duplicate";
    }
    void supportViewRefusalsReadAsReadOnly() {
        QFETCH(QString, code);
        QFETCH(int, http);
        QFETCH(bool, supportView);
        QFETCH(QString, expected);
        const auto error =
            std::make_exception_ptr(backend::PostgrestError(code, QStringLiteral("duplicate"), {}, {}, http));
        // The prefix carries its own trailing space and is joined directly to the message: "Could
        // not. " plus "duplicate" gives "Could not. duplicate".
        QCOMPARE(dashboard::writeFailureMessage(QStringLiteral("Could not. "), error, supportView), expected);
    }

    void breakdownOpensOnceItsSummaryIsLoaded() {
        using Open = dashboard::BreakdownSchedule::Open;
        // One schedule is used for the whole test because it remembers the last value it answered.
        // The calls depend on their order; moving or removing one changes what the later ones
        // should return.
        dashboard::BreakdownSchedule schedule;
        QCOMPARE(schedule.next(QString(), true, true).open, Open::nothing);
        // The second argument tells whether the commercial summary is loaded. A call made too
        // early returns nothing and does not use the value up, so the next call with the same
        // value can still open the breakdown.
        QCOMPARE(schedule.next(QStringLiteral("commercial"), false, true).open, Open::nothing);
        QCOMPARE(schedule.next(QStringLiteral("commercial"), true, true).open, Open::commercial);
        // Repeating an answered value opens nothing, so a page that asks again on each rebuild
        // does not reopen a breakdown the user has closed.
        QCOMPARE(schedule.next(QStringLiteral("commercial"), true, true).open, Open::nothing);
        // This value opens nothing although both summaries are loaded, so readiness alone is not
        // enough: the value itself has to match a breakdown.
        QCOMPARE(schedule.next(QStringLiteral("Programme"), true, true).open, Open::nothing);
        // Feature breakdowns wait for the third argument instead. The commercial summary being
        // loaded does not help, and as before the early call leaves the value available for the
        // next one.
        QCOMPARE(schedule.next(QStringLiteral("snags"), true, false).open, Open::nothing);
        const auto snags = schedule.next(QStringLiteral("snags"), true, true);
        QCOMPARE(snags.open, Open::feature);
        // For a feature the result also carries which breakdown to open, so the caller reads kind
        // as well as open.
        QCOMPARE(snags.kind, std::optional<DashboardFeatureBreakdown>(DashboardFeatureBreakdown::snags));
        QCOMPARE(schedule.next(QStringLiteral("snags"), true, true).open, Open::nothing);
        // Back to a value answered before: it is a different value from the last one.
        QCOMPARE(schedule.next(QStringLiteral("commercial"), true, true).open, Open::commercial);
    }

    void setupPromptIsForTheFirstAdministrator_data() {
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("flag"); // -1 absent, 0 false, 1 true
        QTest::addColumn<bool>("due");
        // This is the base case in which the prompt is due. The other rows change one input each,
        // so a failing row points at the condition that broke.
        QTest::newRow("administrator, empty list, no flag") << false << true << true << "admin" << -1 << true;
        // A stored false counts the same as no stored flag: the prompt is held back by a stored
        // true and not by the mere presence of the key.
        QTest::newRow("flag stored false") << false << true << true << "admin" << 0 << true;
        QTest::newRow("dismissed on this device") << false << true << true << "admin" << 1 << false;
        QTest::newRow("already scheduled") << true << true << true << "admin" << -1 << false;
        QTest::newRow("projects exist") << false << true << false << "admin" << -1 << false;
        QTest::newRow("no workspace") << false << false << true << "admin" << -1 << false;
        QTest::newRow("a manager") << false << true << true << "inactive manager" << -1 << false;
        QTest::newRow("no member") << false << true << true << "none" << -1 << false;
    }
    void setupPromptIsForTheFirstAdministrator() {
        QFETCH(bool, scheduled);
        QFETCH(bool, workspace);
        QFETCH(bool, empty);
        QFETCH(QString, member);
        QFETCH(int, flag);
        QFETCH(bool, due);
        const std::optional<WorkspaceMember> who =
            member == QLatin1String("none") ? std::nullopt : std::optional<WorkspaceMember>(pageRulesMember(member));
        // The table's int carries three states because a bool column could not express "absent".
        // -1 becomes std::nullopt, 0 becomes false and 1 becomes true.
        const std::optional<bool> stored = flag < 0 ? std::nullopt : std::optional<bool>(flag == 1);
        QCOMPARE(dashboard::setupPromptDue(scheduled, workspace ? std::optional<QString>("w-1") : std::nullopt, empty,
                                           who, stored),
                 due);
        // The workspace id ends the key, so dismissing the prompt in one workspace leaves it due
        // in another on the same device.
        QCOMPARE(dashboard::setupPromptFlagKey(QStringLiteral("w-1")),
                 QStringLiteral("pellorin.workspace.setupPromptDismissed.v1.w-1"));
    }

    void alertsLeadToTheirPageFromNotifications_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("project");
        QTest::newRow("project route hands the project along") << "/projects/abc/cvr"
                                                               << "/projects/abc/cvr?from=notifications"
                                                               << "abc";
        QTest::newRow("one segment hands nothing") << "/projects"
                                                   << "/projects?from=notifications"
                                                   << "";
        // The path has the shape of a project route but its id matches no project. The location is
        // still usable and just the project is left empty.
        QTest::newRow("unknown project") << "/projects/zzz"
                                         << "/projects/zzz?from=notifications"
                                         << "";
        // An existing from is replaced rather than added a second time, and the tender parameter
        // keeps its value and its place in the query.
        QTest::newRow("from replaced, other query kept") << "/pre-construction?tender=t1&from=dashboard"
                                                         << "/pre-construction?tender=t1&from=notifications"
                                                         << "";
    }
    void alertsLeadToTheirPageFromNotifications() {
        QFETCH(QString, route);
        QFETCH(QString, location);
        QFETCH(QString, project);
        // The matching project is second in the list, so taking the first project instead of
        // comparing ids would fail the "abc" row.
        const QList<Project> projects{pageRulesProject(QStringLiteral("Xyz"), ProjectStatus::active),
                                      pageRulesProject(QStringLiteral("ABC"), ProjectStatus::active)};
        const dashboard::AlertDestination destination = dashboard::alertDestination(route, projects);
        QCOMPARE(destination.location, location);
        // An absent destination project is turned into an empty string so that one QString column
        // can hold both outcomes.
        QCOMPARE(destination.project ? destination.project->id : QString(), project);
        // A missing part of the scope is replaced by a fixed word: "workspace" for the workspace
        // and "user" for the user. The two parts keep their order, so the scope has the same shape
        // when one of them is unknown.
        QCOMPARE(dashboard::inboxScope(std::nullopt, QStringLiteral("u-1")), QStringLiteral("workspace-u-1"));
        QCOMPARE(dashboard::inboxScope(QStringLiteral("w-1"), std::nullopt), QStringLiteral("w-1-user"));
    }

    void storedPeriodReadsBackSoundly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("start"); // invalid: no period
        QTest::addColumn<QDate>("end");
        QTest::newRow("as written") << R"({"start":"2026-04-01T00:00:00.000","end":"2027-03-31T00:00:00.000"})"
                                    << QDate(2026, 4, 1) << QDate(2027, 3, 31);
        // Start and end on the same day form a valid period of one day, and a date without a time
        // is accepted. The row with the end one day before the start marks the other side of that
        // limit.
        QTest::newRow("date-only members")
            << R"({"start":"2026-04-01","end":"2026-04-01"})" << QDate(2026, 4, 1) << QDate(2026, 4, 1);
        QTest::newRow("empty text") << "" << QDate() << QDate();
        QTest::newRow("blank text") << "  " << QDate() << QDate();
        QTest::newRow("end before start") << R"({"start":"2026-04-02","end":"2026-04-01"})" << QDate() << QDate();
        QTest::newRow("not json") << "{start" << QDate() << QDate();
        QTest::newRow("not an object") << R"(["2026-04-01","2026-04-02"])" << QDate() << QDate();
        QTest::newRow("member missing") << R"({"start":"2026-04-01"})" << QDate() << QDate();
        QTest::newRow("unparsable member") << R"({"start":"soon","end":"2026-04-01"})" << QDate() << QDate();
        // The number has the digits of a date but is not a JSON string, so the text is refused
        // instead of being converted.
        QTest::newRow("number member") << R"({"start":20260401,"end":"2026-04-01"})" << QDate() << QDate();
    }
    void storedPeriodReadsBackSoundly() {
        QFETCH(QString, text);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const auto period = dashboard::parseFinancialPeriod(text);
        // An invalid start in the row means that no period is expected. The dates are compared
        // inside the if, so an absent period is not dereferenced for the rows that expect none.
        QCOMPARE(period.has_value(), start.isValid());
        if (period) {
            QCOMPARE(period->start, start);
            QCOMPARE(period->end, end);
        }
    }

    void storedPeriodIsKeptPerWorkspace() {
        QCOMPARE(dashboard::financialPeriodStorageKey(std::nullopt),
                 QStringLiteral("pellorin.dashboard.financial_period.v1"));
        // A blank id counts as no workspace and gives the shared key, while " w-9 " below is
        // trimmed before it is appended. Stray spaces therefore do not produce a second key for
        // the same workspace.
        QCOMPARE(dashboard::financialPeriodStorageKey(QStringLiteral("  ")),
                 QStringLiteral("pellorin.dashboard.financial_period.v1"));
        QCOMPARE(dashboard::financialPeriodStorageKey(QStringLiteral(" w-9 ")),
                 QStringLiteral("pellorin.dashboard.financial_period.v1.w-9"));
        const DashboardReportingPeriod period{QDate(2026, 3, 29), QDate(2026, 10, 25)}; // both clock changes
        const QString text = dashboard::financialPeriodText(period);
        // The text holds local midnight without a zone or offset. London's clocks change at 01:00
        // or later on both days, so midnight exists on each and reading the text back gives the
        // same calendar days.
        QCOMPARE(text, QStringLiteral(R"({"start":"2026-03-29T00:00:00.000","end":"2026-10-25T00:00:00.000"})"));
        const auto back = dashboard::parseFinancialPeriod(text);
        QVERIFY(back);
        QCOMPARE(back->start, period.start);
        QCOMPARE(back->end, period.end);
        // No period is written as empty text, and the parsing table above reads empty text back as
        // no period, so clearing the period survives a round trip.
        QVERIFY(dashboard::financialPeriodText(std::nullopt).isEmpty());
    }

    void periodFilterKeepsProjectsMeetingThePeriod_data() {
        QTest::addColumn<QDate>("from"); // invalid: no period
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("kept");
        const QDate noDay;
        // Without a period the list comes back whole and in its original order, the undated
        // project included. Once any period is set, the undated project drops out.
        QTest::newRow("no period keeps every project")
            << noDay << noDay << QStringList{"Undated", "Handover", "Before", "Forecast", "Day"};
        // Both ends of the period count. "Handover" has a single date, 31 March, which is the last
        // day of this period. "Before" ends on 28 February, one day too early.
        QTest::newRow("march") << QDate(2026, 3, 1) << QDate(2026, 3, 31) << QStringList{"Handover", "Day"};
        // "Handover" has no start date and a hand-over on 31 March, yet it is not kept for 15
        // March. A missing start does not make a project reach back without limit.
        QTest::newRow("one day") << QDate(2026, 3, 15) << QDate(2026, 3, 15) << QStringList{"Day"};
        // The project starts on 1 May with a proposed date of 30 April and a forecast of 10 June.
        // The forecast places it in June; in the next row the proposed date falls on the last day
        // of April and still does not bring it in.
        QTest::newRow("forecast wins over proposed")
            << QDate(2026, 6, 1) << QDate(2026, 6, 30) << QStringList{"Forecast"};
        QTest::newRow("the proposed date alone does not place it")
            << QDate(2026, 4, 1) << QDate(2026, 4, 30) << QStringList{};
    }
    void periodFilterKeepsProjectsMeetingThePeriod() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, kept);
        const QList<Project> projects{
            pageRulesProject(QStringLiteral("Undated"), ProjectStatus::active),
            pageRulesProject(QStringLiteral("Handover"), ProjectStatus::active, std::nullopt, QDate(2026, 3, 31)),
            pageRulesProject(QStringLiteral("Before"), ProjectStatus::active, QDate(2026, 1, 1), QDate(2026, 2, 28)),
            pageRulesProject(QStringLiteral("Forecast"), ProjectStatus::active, QDate(2026, 5, 1), QDate(2026, 4, 30),
                             QDate(2026, 6, 10)),
            pageRulesProject(QStringLiteral("Day"), ProjectStatus::active, QDate(2026, 3, 15), QDate(2026, 3, 15))};
        const std::optional<DashboardReportingPeriod> period =
            from.isValid() ? std::optional<DashboardReportingPeriod>({from, to}) : std::nullopt;
        QCOMPARE(pageRulesNames(dashboard::filterProjectsByPeriod(projects, period)), kept);
    }

    void statusFilterSortsByCodeUnits() {
        const QList<Project> projects{pageRulesProject(QStringLiteral("beta"), ProjectStatus::active),
                                      pageRulesProject(QStringLiteral("Zeta"), ProjectStatus::onHold),
                                      pageRulesProject(QStringLiteral("Alpha"), ProjectStatus::active)};
        // Upper-case letters come before lower-case ones by code unit: "Z" is 90 and "b" is 98, so
        // "Zeta" precedes "beta". The extra parentheses round the QStringList are needed because
        // the preprocessor would otherwise split the macro's arguments at the commas inside the
        // braces.
        QCOMPARE(pageRulesNames(dashboard::filterProjectsByStatus(projects, std::nullopt)),
                 (QStringList{"Alpha", "Zeta", "beta"}));
        // Sorting applies to the filtered list too: "beta" comes first in the input and last here.
        QCOMPARE(pageRulesNames(dashboard::filterProjectsByStatus(projects, ProjectStatus::active)),
                 (QStringList{"Alpha", "beta"}));
    }

    void statusBarCountsThePeriodProjects() {
        const QList<Project> periodProjects{pageRulesProject(QStringLiteral("A"), ProjectStatus::onHold),
                                            pageRulesProject(QStringLiteral("B"), ProjectStatus::active),
                                            pageRulesProject(QStringLiteral("C"), ProjectStatus::active),
                                            pageRulesProject(QStringLiteral("D"), ProjectStatus::defectsPeriod)};
        // The selected status is active, no pipeline entry is selected, and the pipeline chips are
        // switched on. Their figures are passed in ready counted, in the order leads, tendering,
        // submitted, while the status figures are counted from the projects.
        const auto chips = dashboard::statusChips(periodProjects, ProjectStatus::active, std::nullopt, true,
                                                  dashboard::PipelineCounts{4, 5, 6});
        QStringList shown;
        for (const DashboardStatusChipModel &chip : chips) {
            // An asterisk marks a selected chip, so the comparison below checks label, count,
            // order and selection together, and also that no second chip is selected.
            shown << chip.label + QLatin1Char(' ') + QString::number(chip.count) + (chip.selected ? "*" : "");
        }
        // Statuses without projects still get a chip showing 0, so the bar keeps its shape
        // whatever the period holds.
        QCOMPARE(shown, (QStringList{"All projects 4", "Leads 4", "Tendering 5", "Tender submitted 6",
                                     "Secured / Pre-start 0", projectstatus::label(ProjectStatus::active) + " 2*",
                                     "Defects 1", projectstatus::label(ProjectStatus::completed) + " 0",
                                     projectstatus::label(ProjectStatus::onHold) + " 1"}));
        QCOMPARE(chips.at(0).accent, DashboardAccent::allProjects);
        QCOMPARE(chips.at(1).accent, DashboardAccent::leads);
        // A status chip wears the colour of the status's pill elsewhere in the app.
        for (qsizetype i = 4; i < chips.size(); ++i) {
            // Index 4 is the first status chip, after "All projects" and the three pipeline chips.
            // The loop must start there because it dereferences the chip's optional status.
            QCOMPARE(dashboardAccentColour(chips.at(i).accent), projectstatus::color(*chips.at(i).status));
        }

        const auto plain = dashboard::statusChips(periodProjects, std::nullopt, std::nullopt, false, {});
        // Switching the pipeline off removes its three chips from the nine and leaves "All
        // projects" and five statuses. With no status selected, "All projects" is the selected
        // chip.
        QCOMPARE(plain.size(), 6);
        QVERIFY(plain.at(0).selected);
        // A pipeline selection also clears "All projects", even though no status is selected.
        // Index 2 is Tendering, after "All projects" and Leads.
        const auto piped =
            dashboard::statusChips(periodProjects, std::nullopt, DashboardPipelineKey::tendering, true, {});
        QVERIFY(!piped.at(0).selected);
        QVERIFY(piped.at(2).selected);

        QCOMPARE(dashboard::statusHeadline(std::nullopt, std::nullopt), QStringLiteral("Showing all projects"));
        QCOMPARE(dashboard::statusHeadline(ProjectStatus::planned, std::nullopt),
                 QStringLiteral("Showing ") + projectstatus::label(ProjectStatus::planned) + " projects");
        // A pipeline headline ends with the label itself, while a status headline adds the word
        // "projects".
        QCOMPARE(dashboard::statusHeadline(std::nullopt, DashboardPipelineKey::submitted),
                 QStringLiteral("Showing Tender submitted"));
    }

    void heroListsTheNextFourteenDays_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("ahead");
        QTest::addColumn<bool>("listed");
        QTest::newRow("today") << QDate(2026, 6, 10) << 0 << true;
        QTest::newRow("yesterday") << QDate(2026, 6, 10) << -1 << false;
        QTest::newRow("fourteen days") << QDate(2026, 6, 10) << 14 << true;
        QTest::newRow("fifteen days") << QDate(2026, 6, 10) << 15 << false;
        // 20 March plus 14 days is 3 April and crosses 29 March, a day of 23 hours. The span is
        // 335 hours, which whole-number division by 24 would turn into 13, so the lists have to
        // count calendar days.
        QTest::newRow("fourteen across the spring change") << QDate(2026, 3, 20) << 14 << true;
        // 20 October plus 14 days is 3 November and crosses the 25-hour day of 25 October. That
        // makes 337 hours to midnight, past a limit of 14 times 24, or 336, yet the day must still
        // be listed.
        QTest::newRow("fourteen across the autumn change") << QDate(2026, 10, 20) << 14 << true;
        QTest::newRow("fifteen across the autumn change") << QDate(2026, 10, 20) << 15 << false;
    }
    void heroListsTheNextFourteenDays() {
        QFETCH(QDate, today);
        QFETCH(int, ahead);
        QFETCH(bool, listed);
        // QDate::addDays moves by calendar days and knows no hours, so the expected day is right
        // on both sides of a clock change.
        const QDate day = today.addDays(ahead);
        Project start = pageRulesProject(QStringLiteral("Start"), ProjectStatus::planned, day);
        Project handover = pageRulesProject(QStringLiteral("Handover"), ProjectStatus::active, std::nullopt, day);
        Project release = pageRulesProject(QStringLiteral("Release"), ProjectStatus::defectsPeriod);
        // The release project has no other date, so its place in the list can come from the end of
        // the defects period alone.
        release.defectsEndDate = day;
        // The return falls at half past midnight. A tender due today must be listed and one due
        // yesterday must not, whatever its time of day, so the rule has to compare days and not
        // moments.
        const PreconstructionTenderSummary tender =
            pageRulesTender(QStringLiteral("Return"), QStringLiteral("estimating"), QDateTime(day, QTime(0, 30)));
        const PortfolioDueLists lists = dashboard::portfolioDueLists({start, handover, release}, {tender}, today);
        // The same day is given to a start, a hand-over, a retention release and a tender return,
        // so each row checks that the four lists share one window.
        QCOMPARE(lists.starts.size(), listed ? 1 : 0);
        QCOMPARE(lists.handovers.size(), listed ? 1 : 0);
        QCOMPARE(lists.retentionReleases.size(), listed ? 1 : 0);
        QCOMPARE(lists.tenderReturns.size(), listed ? 1 : 0);
    }

    void heroListsOnlyTheRightStatusesInDateOrder() {
        const QDate today(2026, 6, 10);
        // "Later" is put before "Sooner" so that the expected order proves a sort by date. "Active
        // start" has a start inside the window but is left out, because the starts list takes
        // planned projects.
        const QList<Project> projects{
            pageRulesProject(QStringLiteral("Later"), ProjectStatus::planned, today.addDays(5)),
            pageRulesProject(QStringLiteral("Sooner"), ProjectStatus::planned, today.addDays(1)),
            pageRulesProject(QStringLiteral("Active start"), ProjectStatus::active, today.addDays(1)),
            // Only the proposed hand-over counts: a forecast alone never lists it.
            pageRulesProject(QStringLiteral("Forecast only"), ProjectStatus::active, std::nullopt, std::nullopt,
                             today.addDays(2))};
        QList<PreconstructionTenderSummary> tenders{
            pageRulesTender(QStringLiteral("Submitted"), QStringLiteral("submitted"), QDateTime(today, QTime(12, 0))),
            pageRulesTender(QStringLiteral("Lost"), QStringLiteral("lost"), QDateTime(today, QTime(12, 0))),
            pageRulesTender(QStringLiteral("Won waiting"), QStringLiteral("won"),
                            QDateTime(today.addDays(3), QTime(9, 0))),
            pageRulesTender(QStringLiteral("Received"), QStringLiteral("received"), QDateTime(today, QTime(9, 0)))};
        PreconstructionTenderSummary converted =
            pageRulesTender(QStringLiteral("Converted"), QStringLiteral("won"), QDateTime(today, QTime(9, 0)));
        // The linked project is what removes this tender from the returns. "Won waiting" has the
        // same status without a project and stays listed, so a won tender remains open work until
        // it is converted.
        converted.wonProjectId = QStringLiteral("p-1");
        tenders << converted;
        const PortfolioDueLists lists = dashboard::portfolioDueLists(projects, tenders, today);
        QStringList starts;
        for (const PortfolioDueProject &due : lists.starts) {
            starts << due.project.projectName;
        }
        QCOMPARE(starts, (QStringList{"Sooner", "Later"}));
        QVERIFY(lists.handovers.isEmpty());
        // "Received" is due today and "Won waiting" in three days, the reverse of their order in
        // the input. The submitted and lost tenders are due today as well and are dropped because
        // of their status.
        QCOMPARE(pageRulesNames(lists.tenderReturns), (QStringList{"Received", "Won waiting"}));
    }

    void heroFiguresSumTheRowsSoundly() {
        // Valuation and retention percentage are optional because a project may have neither
        // recorded. The second row below passes both as absent, and it must add nothing to those
        // two totals.
        const auto row = [](double contract, double approved, double pending, std::optional<double> valued,
                            std::optional<double> retention) {
            PeriodCommercialRow r;
            r.project.retentionPercentage = retention;
            r.periodSummary.contractSum = contract;
            r.periodSummary.approvedMovement = approved;
            r.periodSummary.pendingMovement = pending;
            r.periodSummary.currentValuation = valued;
            return r;
        };
        // The over-valued project adds nothing outstanding and does not lower the other's share.
        const PortfolioFinancialFigures f = dashboard::portfolioFinancialFigures(
            {row(1000, 100, 50, 1500, 5), row(2000, -200, 0, std::nullopt, std::nullopt)});
        // Contract sum plus approved movement: 1,000 + 100 and 2,000 - 200 give 1,100 + 1,800 =
        // 2,900. The pending 50 is reported separately and is not part of it.
        QCOMPARE(f.currentAgreed, 2900.0);
        QCOMPARE(f.valued, 1500.0);
        // Outstanding is worked out per project and held at zero before adding: 1,100 - 1,500
        // counts as 0 and the second project gives 1,800. Subtracting the totals instead would
        // give 2,900 - 1,500 = 1,400.
        QCOMPARE(f.agreedOutstanding, 1800.0);
        QCOMPARE(f.agreedVariations, -100.0);
        QCOMPARE(f.pendingVariations, 50.0);
        // 5 per cent of the first project's agreed 1,100 is 55; 5 per cent of the 1,500 valued
        // would be 75. The second project has no percentage and adds nothing.
        QCOMPARE(f.retentionOwed, 55.0);

        // Zero takes the plural and one takes the singular. The middle dot and the en dash are
        // part of the compared text, so this source has to be read as UTF-8.
        QCOMPARE(dashboard::portfolioPeriodLine(std::nullopt, 0),
                 QStringLiteral("Full portfolio position · 0 projects. Select a financial year or any custom period."));
        QCOMPARE(dashboard::portfolioPeriodLine(DashboardReportingPeriod{QDate(2026, 4, 1), QDate(2027, 3, 31)}, 1),
                 QStringLiteral("1 Apr 2026 – 31 Mar 2027 · 1 project. Figures shown for the selected reporting "
                                "period."));
    }

    void overviewFigures_data() {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("expected");
        // The five are the won tender without a project, the submitted one, "Today", "Fortnight"
        // and "Too far". The lost and the converted tenders are closed.
        QTest::newRow("live") << "live"
                              << "5";
        QTest::newRow("pipeline value counts the won tender without project") << "pipeline"
                                                                              << "1111";
        // 1,000 + 1 + 10: the won tender waiting for its project counts here, and the submitted
        // 100 has a figure of its own. Together the two make the pipeline's 1,111.
        QTest::newRow("tendering value") << "tendering"
                                         << "1011";
        QTest::newRow("submitted value") << "submitted"
                                         << "100";
        QTest::newRow("decisions") << "decisions"
                                   << "3";
        // Both won tenders count, 1,000 + 50, whereas the pipeline above leaves the converted one
        // out. The value win rate then sets this against all decided value: 1,050 of 1,100 is
        // 95.45 per cent, shown as 95%.
        QTest::newRow("won value counts the converted one") << "won"
                                                            << "1050";
        QTest::newRow("win rate 2 of 3") << "winRate"
                                         << "67%";
        QTest::newRow("value win rate") << "valueWinRate"
                                        << "95%";
        QTest::newRow("due in priority order: today, +14") << "due"
                                                           << "Today,Fortnight";
        QTest::newRow("overdue includes the submitted") << "overdue"
                                                        << "Submitted late";
        QTest::newRow("director notified") << "director"
                                           << "1";
        // Of the five live tenders just "Submitted late" has an estimator, which leaves four. The
        // lost tender has none either but is not live, so it is not counted.
        QTest::newRow("estimator unallocated") << "unallocated"
                                               << "4";
        QTest::newRow("provisional") << "provisional"
                                     << "1";
    }
    void overviewFigures() {
        QFETCH(QString, figure);
        QFETCH(QString, expected);
        const QDate today(2026, 10, 20);
        // The live values 1,000, 100, 1 and 10 are different powers of ten, so a wrong sum shows
        // which tender was added or missed. The return times sit close to midnight to check that
        // due and overdue go by calendar day, again across the autumn clock change.
        QList<PreconstructionTenderSummary> tenders{
            pageRulesTender(QStringLiteral("Won waiting"), QStringLiteral("won"), std::nullopt, 1000),
            pageRulesTender(QStringLiteral("Submitted late"), QStringLiteral("submitted"),
                            QDateTime(today.addDays(-1), QTime(23, 0)), 100),
            pageRulesTender(QStringLiteral("Today"), QStringLiteral("estimating"), QDateTime(today, QTime(0, 5)), 1),
            pageRulesTender(QStringLiteral("Fortnight"), QStringLiteral("received"),
                            QDateTime(today.addDays(14), QTime(23, 30)), 10),
            pageRulesTender(QStringLiteral("Too far"), QStringLiteral("received"),
                            QDateTime(today.addDays(15), QTime(0, 0)), 0),
            pageRulesTender(QStringLiteral("Lost"), QStringLiteral("lost"), std::nullopt, 50)};
        PreconstructionTenderSummary converted =
            pageRulesTender(QStringLiteral("Converted"), QStringLiteral("won"), std::nullopt, 50);
        converted.wonProjectId = QStringLiteral("p");
        converted.estimator = QStringLiteral("Ann");
        tenders << converted;
        // These positions refer to the list above: 1 is "Submitted late" and 3 is "Fortnight".
        // Inserting a tender before them would move the changes to another tender and alter the
        // expected counts.
        tenders[1].estimator = QStringLiteral("Bob");
        tenders[1].bidGateStatus = QStringLiteral("approved");
        tenders[3].masterProgrammeStatus = QStringLiteral("provisional");
        const TenderOverviewFigures f = dashboard::tenderOverview(tenders, today);
        // All the figures are turned into text so that one table can check numbers, percentages
        // and lists of names. QString::number prints a double with six significant digits, so test
        // values adding up to a million or more would come out in exponent form.
        const QHash<QString, QString> got{
            {"live", QString::number(f.liveCount)},
            {"pipeline", QString::number(f.pipelineValue)},
            {"tendering", QString::number(f.tenderingValue)},
            {"submitted", QString::number(f.submittedValue)},
            {"decisions", QString::number(f.decisions)},
            {"won", QString::number(f.wonValue)},
            {"winRate", f.winRate ? dashboard::percentText(*f.winRate) : "none"},
            {"valueWinRate", f.valueWinRate ? dashboard::percentText(*f.valueWinRate) : "none"},
            {"due", pageRulesNames(f.due).join(',')},
            {"overdue", pageRulesNames(f.overdue).join(',')},
            {"director", QString::number(f.directorNotified)},
            {"unallocated", QString::number(f.estimatorUnallocated)},
            {"provisional", QString::number(f.provisional)}};
        // QHash::value returns an empty string for an unknown key, so a misspelt figure name in
        // the table fails the comparison instead of passing unnoticed.
        QCOMPARE(got.value(figure), expected);
    }

    void overviewTextsAndBreakdowns() {
        QCOMPARE(dashboard::percentText(0.5), QStringLiteral("50%"));
        QCOMPARE(dashboard::percentText(1.0 / 3.0), QStringLiteral("33%"));
        QCOMPARE(dashboard::percentText(2.0 / 3.0), QStringLiteral("67%"));
        // 0.125 is exact in binary, so this is a true half at 12.5 per cent and not a value
        // already nudged to one side by rounding.
        QCOMPARE(dashboard::percentText(0.125), QStringLiteral("13%")); // halves up

        // Decided tenders worth nothing: a win rate by count, none by value.
        const QList<PreconstructionTenderSummary> free{
            pageRulesTender(QStringLiteral("A"), QStringLiteral("won"), std::nullopt),
            pageRulesTender(QStringLiteral("B"), QStringLiteral("lost"), std::nullopt)};
        const TenderOverviewFigures none = dashboard::tenderOverview(free, QDate(2026, 1, 1));
        QVERIFY(none.winRate);
        // The decided value is 0, so a rate by value would divide by zero. It is left absent,
        // while the rate by count, one of two, exists. With no tenders at all the rate by count is
        // absent as well.
        QVERIFY(!none.valueWinRate);
        QVERIFY(!dashboard::tenderOverview({}, QDate(2026, 1, 1)).winRate);

        QCOMPARE(dashboard::overdueHeading(1), QStringLiteral("1 overdue tender return need attention"));
        QCOMPARE(dashboard::overdueHeading(2), QStringLiteral("2 overdue tender returns need attention"));

        QCOMPARE(dashboard::dueUrgency(0).text, QStringLiteral("Due today"));
        QCOMPARE(dashboard::dueUrgency(1).text, QStringLiteral("Due tomorrow"));
        // The accent changes with distance: two days ahead still takes dueNow, seven takes
        // dueThisWeek and eight takes dueLater. The wording has special forms for today and
        // tomorrow and otherwise gives the number of days.
        QCOMPARE(dashboard::dueUrgency(2).accent, DashboardAccent::dueNow);
        QCOMPARE(dashboard::dueUrgency(7).text, QStringLiteral("Due in 7 days"));
        QCOMPARE(dashboard::dueUrgency(7).accent, DashboardAccent::dueThisWeek);
        QCOMPARE(dashboard::dueUrgency(8).accent, DashboardAccent::dueLater);

        // Seven clients: the five with most decisions, ties in first-seen order.
        QList<PreconstructionTenderSummary> decided;
        const QStringList clients{
            "One", "Two", "Two", "Three", "Four", "Five", "Six", "Seven", "Seven", "Seven", "Client not recorded"};
        for (qsizetype i = 0; i < clients.size(); ++i) {
            // Even positions are won and odd ones lost. "Seven" sits at 7, 8 and 9 and so has one
            // win in three; "Two" sits at 1 and 2 and has one in two.
            auto tender = pageRulesTender(QStringLiteral("T") + QString::number(i),
                                          i % 2 == 0 ? QStringLiteral("won") : QStringLiteral("lost"), std::nullopt);
            tender.client = clients.at(i);
            decided << tender;
        }
        QStringList lines;
        // The grouping key is passed in as a function, so the breakdown itself does not depend on
        // the client field.
        for (const TenderWinGroup &group :
             dashboard::winBreakdown(decided, [](const PreconstructionTenderSummary &t) { return t.client; })) {
            lines << group.key + QLatin1Char(' ') + QString::number(group.won) + '/' + QString::number(group.total);
        }
        // After "Seven" with three decisions and "Two" with two, the rest have one each. "One",
        // "Three" and "Four" were seen first and fill the five places. Wins do not affect the
        // order: "Three" with none stands before "Four" with one.
        QCOMPARE(lines, (QStringList{"Seven 1/3", "Two 1/2", "One 1/1", "Three 0/1", "Four 1/1"}));
    }

    void returnLineShowsTheStoredDay() {
        PreconstructionTenderSummary tender =
            pageRulesTender(QStringLiteral("A"), QStringLiteral("estimating"),
                            QDateTime(QDate(2026, 6, 30), QTime(23, 30), Qt::UTC)); // 1 July in London
        tender.estimator = QStringLiteral("  Ann  ");
        // The moment is 00:30 on 1 July in London, but the line shows the day held in the stored
        // value, 30 June. Converting to local time before formatting would move it by a day. The
        // estimator's name is trimmed.
        QCOMPARE(dashboard::tenderReturnLineDetail(tender), QStringLiteral("30 Jun 2026 · Ann"));
        tender.followUpStatus = QStringLiteral("Reopened for revision 2");
        tender.estimator = QStringLiteral(" ");
        tender.returnDate.reset();
        // The reopened follow-up status puts "Resubmission" in front, a missing date reads "Not
        // set", and an estimator made of spaces is dropped together with its separator.
        QCOMPARE(dashboard::tenderReturnLineDetail(tender), QStringLiteral("Resubmission · Not set"));
    }

    void performanceSummaryCountsThePeriod_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("dateField"); // return, submitted, outcome, none
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<bool>("inPeriod");
        const QDate end(2026, 3, 31);
        QTest::newRow("lost inside the period") << "lost"
                                                << "return" << QDateTime(QDate(2026, 3, 10), QTime(9, 0)) << true;
        QTest::newRow("outcome only") << "won"
                                      << "outcome" << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << true;
        QTest::newRow("submitted only") << "submitted"
                                        << "submitted" << QDateTime(end, QTime(12, 0)) << true;
        // The end day counts up to its last second, and midnight after it is already outside.
        // London is on summer time by then, so that midnight is 23:00 UTC on 31 March; comparing
        // UTC days would wrongly let it in.
        QTest::newRow("last second of the end day") << "received"
                                                    << "return" << QDateTime(end, QTime(23, 59, 59)) << true;
        QTest::newRow("midnight after") << "received"
                                        << "return" << QDateTime(end.addDays(1), QTime(0, 0)) << false;
        QTest::newRow("before the start") << "received"
                                          << "return" << QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)) << false;
        // "none" matches no branch in the test, so the invalid moment is not assigned. A tender
        // without any date cannot be placed in a period and is left out.
        QTest::newRow("no dates") << "received"
                                  << "none" << QDateTime() << false;
    }
    void performanceSummaryCountsThePeriod() {
        QFETCH(QString, status);
        QFETCH(QString, dateField);
        QFETCH(QDateTime, moment);
        QFETCH(bool, inPeriod);
        PreconstructionTenderSummary tender = pageRulesTender(QStringLiteral("T"), status, std::nullopt, 500);
        // One date field is set per row, which shows that a return, a submission or an outcome is
        // each enough by itself to bring a tender into the period.
        if (dateField == QLatin1String("return")) {
            tender.returnDate = moment;
        } else if (dateField == QLatin1String("submitted")) {
            tender.submittedAt = moment;
        } else if (dateField == QLatin1String("outcome")) {
            tender.outcomeAt = moment;
        }
        const DashboardReportingPeriod period{QDate(2026, 3, 1), QDate(2026, 3, 31)};
        const TenderPerformanceFigures f = dashboard::tenderPerformance({tender}, {}, period, QDate(2026, 1, 1));
        QCOMPARE(f.actualTenderValue, inPeriod ? 500.0 : 0.0);
        // Secured value needs both a won status and a date inside the period; a lost tender inside
        // the period still adds to the tender value above.
        QCOMPARE(f.securedValue, inPeriod && status == QLatin1String("won") ? 500.0 : 0.0);
        // Without a period every tender counts.
        QCOMPARE(dashboard::tenderPerformance({tender}, {}, std::nullopt, QDate(2026, 1, 1)).actualTenderValue, 500.0);
    }

    void performanceOverdueIgnoresThePeriod() {
        const QDate today(2026, 6, 10);
        const QDateTime past(QDate(2025, 1, 5), QTime(12, 0));
        // The period below is today alone and the past returns lie more than a year before it, so
        // an overdue count limited to the period would find none of them.
        QList<PreconstructionTenderSummary> tenders{
            pageRulesTender(QStringLiteral("Live"), QStringLiteral("estimating"), past),
            pageRulesTender(QStringLiteral("Submitted"), QStringLiteral("submitted"), past),
            pageRulesTender(QStringLiteral("Lost"), QStringLiteral("lost"), past),
            pageRulesTender(QStringLiteral("Withdrawn"), QStringLiteral("withdrawn"), past),
            pageRulesTender(QStringLiteral("Today"), QStringLiteral("estimating"), QDateTime(today, QTime(0, 1)))};
        PreconstructionTenderSummary converted =
            pageRulesTender(QStringLiteral("Converted"), QStringLiteral("won"), past);
        converted.wonProjectId = QStringLiteral("p");
        tenders << converted;
        CommercialStatementSummary loss;
        loss.contractSum = 1000;
        loss.cvrForecastCost = 1500;
        // The second statement is left at its defaults, so the sum has to cope with a project that
        // has no figures beside one that makes a loss.
        const TenderPerformanceFigures f = dashboard::tenderPerformance(tenders, {loss, CommercialStatementSummary{}},
                                                                        DashboardReportingPeriod{today, today}, today);
        // "Live" and "Submitted" are overdue. The lost, withdrawn and converted tenders are
        // closed, and the one due today at 00:01 is not overdue until the day has passed.
        QCOMPARE(f.overdueReturns, 2);
        // "Today" does fall inside the period, but these tenders are built with the default value
        // of 0, so the total stays 0.
        QCOMPARE(f.actualTenderValue, 0.0);
        // A contract sum of 1,000 against a forecast cost of 1,500 is a loss, and it has to stay
        // negative and not be held at zero as the outstanding sum is.
        QVERIFY(f.forecastProfit < 0);
        QCOMPARE(dashboard::periodRangeText(std::nullopt, QStringLiteral("Full portfolio")),
                 QStringLiteral("Full portfolio"));
    }
};

} // namespace

// The .moc include that follows supplies the meta-object code for the Q_OBJECT class above. A
// class declared in a source file needs it there, after the declaration, or the program does not
// link.
PELLORIN_TEST_GUILESS_MAIN(TestDashboardPageRules)
#include "test_dashboard_page_rules.moc"
