/*
 * Drives a real team sheet page with scripted data, so a test can decide when each read answers
 * and inspect what each write sent. Reads go through provider overrides to a shared source object
 * that a coroutine polls; writes go through bound callbacks into one shared log. Both are held by
 * shared pointer, so a test can change them while the page is running and the waiting tasks see
 * the change. Set up sources, callbacks and flags on the fixture first, then open the page, then
 * use its controller. Waiting relies on timers, so held answers arrive only while the Qt event
 * loop runs.
 */
#pragma once

// A team sheet page over a container of fakes: every source answers at once unless a test holds it,
// the stores record what they are asked to write, and the dialogs answer what the test says.

#include "core/errors/app_error.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "model/members/data/permissions_providers.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/company_staff_provider.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "model/programme/data/team_sheet_providers.h"
#include "features/team_plan/presentation/team_sheet_page.h"
#include "state/provider_scope.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDragEnterEvent>
#include <QMimeData>

#include "composed_app.h"

using namespace pellorin;
using namespace pellorin::team_plan;

namespace {

// A source that answers when the test says: its value, its failure, or nothing yet.
template<typename T>
struct SheetSource {
    // With both this and `failure` empty the read stays pending. Reset it before opening the page
    // to hold a source, then assign it to let the answer through.
    std::optional<T> value;
    std::optional<QString> failure;
    // Goes up as soon as a read starts, so held and failing reads count too.
    int reads = 0;
};

// Takes the source by value so the coroutine frame keeps it alive while suspended. It looks again
// every 5 ms, so an answer set during a wait is picked up on the next wake. The value is copied
// out, not moved, which lets later reads of the same source get it again.
template<typename T>
QCoro::Task<T> answerWhenTold(std::shared_ptr<SheetSource<T>> source) {
    ++source->reads;
    while (!source->value && !source->failure) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    // Failure is tested first, so it wins when both are set: a source made by `ready` can be
    // turned into a failing one by setting `failure` alone.
    if (source->failure) {
        throw AppError(*source->failure);
    }
    co_return *source->value;
}

// Builds a source that never waits, since `value` is set before the first read. Passing an empty
// list still counts as an answer; only an empty `value` holds the read.
template<typename T>
std::shared_ptr<SheetSource<T>> ready(T value) {
    auto source = std::make_shared<SheetSource<T>>();
    source->value = std::move(value);
    return source;
}

// A drag of `data` entering `target` as a user's would: true when the target takes it.
inline bool sheetDragEnters(QWidget *target, const QMimeData *data) {
    // Aims at the centre, so the target needs its final size first: a 200 by 40 widget is entered
    // at (100, 20).
    const QPointF inside(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(inside.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // Qt creates drop events as ignored, so this is true only if a handler accepted the event.
    return enter.isAccepted();
}

// The same drag let go over `target` after entering it; true when the drop was taken. Owns `data`.
inline bool sheetDrops(QWidget *target, QMimeData *data) {
    // Frees the data on both return paths, after the events have been delivered. The caller must
    // pass a heap object and not touch it afterwards.
    const std::unique_ptr<QMimeData> owned(data);
    // A refused enter ends the drag here, as no drop follows one, so a false result can mean
    // either step was refused.
    if (!sheetDragEnters(target, data)) {
        return false;
    }
    const QPointF inside(target->width() / 2.0, target->height() / 2.0);
    QDropEvent drop(inside, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Gives a ready answer in the shape `pickWeek` must return; a test's callback can ignore its date
// argument and return this.
inline QCoro::Task<std::optional<QDate>> pickAnswer(std::optional<QDate> answer) { co_return answer; }

// The workspace id matches the "w1" that the fixture makes active, so keep the two in step.
inline WorkspaceMember sheetMemberWithRole(CompanyRole role) {
    WorkspaceMember member;
    member.id = QStringLiteral("m1");
    member.workspaceId = QStringLiteral("w1");
    member.userId = QStringLiteral("u1");
    member.companyRole = role;
    return member;
}

// Stores that record each write; a test may hold the week uploads or make a store fail.
struct SheetStoreLog {
    // Filled when an upload begins, before any hold or failure. With two uploads held, this has
    // two entries while `storedWeek` is still empty.
    QList<QList<TeamSheetAssignment>> uploadsStarted;
    // The rows of the last upload to finish, empty until one succeeds.
    std::optional<QList<TeamSheetAssignment>> storedWeek;
    // Clearing it releases every waiting upload, not just the first.
    bool holdUploads = false;
    std::optional<QString> weekFailure;
    std::optional<QString> otherFailure; // operatives, hours, leave, cover and projects
    QStringList writes;                  // "operatives:3", "hours:..", "leave:<person>:<role>:<n>", ...
    QList<TeamSheetOperative> operatives;
    // Reset it to make publishing throw instead of returning a result.
    std::optional<TeamPlanPublishResult> publishResult = TeamPlanPublishResult{true, 3};
    int publishCalls = 0;
    std::optional<TeamSheetPdfDocument> pdf;
};

// Records the attempt, waits, then fails or stores. Because `weekFailure` is read after the hold,
// a test can start an upload, set the failure and release it to see a late error. A failed upload
// leaves the previous `storedWeek` as it was.
inline QCoro::Task<> sheetUploadWeek(std::shared_ptr<SheetStoreLog> log, QList<TeamSheetAssignment> rows) {
    log->uploadsStarted << rows;
    while (log->holdUploads) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
    if (log->weekFailure) {
        throw AppError(*log->weekFailure);
    }
    log->storedWeek = rows;
}

// Shared end of the stores that log a text line. The failure check comes first, so a failed write
// adds nothing to `writes`.
inline QCoro::Task<> sheetWrite(std::shared_ptr<SheetStoreLog> log, QString what) {
    if (log->otherFailure) {
        throw AppError(*log->otherFailure);
    }
    log->writes << what;
    co_return;
}

// Counts the call before it can throw, so refused attempts show in `publishCalls` as well.
inline QCoro::Task<TeamPlanPublishResult> sheetPublish(std::shared_ptr<SheetStoreLog> log) {
    ++log->publishCalls;
    if (!log->publishResult) {
        throw AppError(QStringLiteral("Not a manager."));
    }
    co_return *log->publishResult;
}

inline QCoro::Task<ProgrammeTitleDefaults> sheetTitleDefaults() { co_return ProgrammeTitleDefaults(); }

// Keeps only the latest document and reports success each time.
inline QCoro::Task<bool> sheetKeepPdf(std::shared_ptr<SheetStoreLog> log, TeamSheetPdfDocument document) {
    log->pdf = std::move(document);
    co_return true;
}

struct SheetStores {
    std::shared_ptr<SheetStoreLog> log = std::make_shared<SheetStoreLog>();

    // The callbacks capture the log pointer, not this object, so they stay valid on their own and
    // see later changes to the log's flags. Replacing `log` itself after binding would leave the
    // page writing to the old one. Unnamed parameters, such as the week date passed to `saveWeek`,
    // are dropped and cannot be checked through the log.
    team_plan::TeamSheetStores bind() const {
        const std::shared_ptr<SheetStoreLog> l = log;
        team_plan::TeamSheetStores stores;
        stores.saveWeek = [l](QList<TeamSheetAssignment> rows, QDate, QString) { return sheetUploadWeek(l, rows); };
        stores.saveOperatives = [l](QList<TeamSheetOperative> people, QString) {
            // Set before the write is tried, so with `otherFailure` set this holds the attempted
            // list while `writes` gets no line.
            l->operatives = people;
            return sheetWrite(l, QStringLiteral("operatives:%1").arg(people.size()));
        };
        stores.saveHours = [l](TeamSheetHoursSettings hours, QString) {
            return sheetWrite(l, QStringLiteral("hours:") + hours.dayHours + QLatin1Char('/') + hours.nightHours);
        };
        stores.saveLeave = [l](QList<ResourceLeavePeriod> periods, QString person, QString role, QString) {
            // Two periods for person "m1" in role "r" give "leave:m1:r:2"; only the count is kept,
            // not the dates.
            return sheetWrite(l, QStringLiteral("leave:%1:%2:%3").arg(person, role).arg(periods.size()));
        };
        stores.saveCover = [l](QList<SiteManagerCoverPeriod> periods, QString projectId, QString) {
            // Joins each period as name@start in list order: A from 17 March 2025 and B from 24
            // March on project p1 give "cover:p1:A@2025-03-17,B@2025-03-24". An empty list gives
            // "cover:p1:", so clearing the cover is still visible as a write.
            QStringList names;
            for (const SiteManagerCoverPeriod &period : periods) {
                names << period.managerName + QLatin1Char('@') + period.startDate.toString(Qt::ISODate);
            }
            return sheetWrite(l,
                              QStringLiteral("cover:") + projectId + QLatin1Char(':') + names.join(QLatin1Char(',')));
        };
        stores.setSiteManager = [l](Project project, QString name, std::optional<QString>, std::optional<QString>) {
            return sheetWrite(l, QStringLiteral("manager:") + project.id + QLatin1Char(':') + name);
        };
        stores.publish = [l](QDate, QString) { return sheetPublish(l); };
        stores.titleDefaults = []() { return sheetTitleDefaults(); };
        stores.sharePdf = [l](TeamSheetPdfDocument document) { return sheetKeepPdf(l, std::move(document)); };
        return stores;
    }
};

// A provider scope whose sources are the fixture's, every one answered at once unless a test holds it.
class SheetFixture {
public:
    // Declared before `host`, so it is destroyed after the widget that is attached to it.
    testing::AppContainer container;
    QWidget host;
    // The constructor hands these source pointers to the overrides. Change what a pointer refers
    // to, as in resetting `projects->value`; assigning a new source to the member has no effect on
    // the providers.
    std::shared_ptr<SheetSource<QList<MasterProgrammeProjectRow>>> projects = ready(QList<MasterProgrammeProjectRow>());
    std::shared_ptr<SheetSource<QList<WorkspaceMember>>> staff = ready(QList<WorkspaceMember>());
    std::shared_ptr<SheetSource<QList<WorkspaceMember>>> members = ready(QList<WorkspaceMember>());
    std::shared_ptr<SheetSource<QList<TeamSheetAssignment>>> assignments = ready(QList<TeamSheetAssignment>());
    std::shared_ptr<SheetSource<QList<TeamSheetOperative>>> operatives = ready(QList<TeamSheetOperative>());
    std::shared_ptr<SheetSource<QList<ResourceLeavePeriod>>> leave = ready(QList<ResourceLeavePeriod>());
    std::shared_ptr<SheetSource<std::optional<WorkspaceMember>>> member =
        ready(std::optional<WorkspaceMember>(sheetMemberWithRole(CompanyRole::companyAdmin)));
    std::shared_ptr<SheetSource<std::optional<TeamPlanPublication>>> publication =
        ready(std::optional<TeamPlanPublication>());
    // The week key of every publication read, in order and with repeats, noted even while the
    // answer is held.
    QStringList publicationWeeks;
    // Copied into the page's options by `open`, as is `routeIsCurrent`, so set both before that
    // call.
    std::function<QCoro::Task<std::optional<QDate>>(QDate)> pickWeek;
    std::function<bool()> routeIsCurrent;
    QPointer<team_plan::TeamSheetPage> page;
    SheetStores stores;
    QStringList messages;
    // Only the four dialog callbacks that `open` tests for are taken from here; anything else set
    // on it is ignored.
    team_plan::TeamSheetController::Services extra;
    // When true, the fixture's PDF store is left out, so `log->pdf` stays empty. Set it before
    // `open`.
    bool composedPdf = false;

    SheetFixture() {
        container.overrideProvider(activeWorkspaceProvider,
                                   state::FutureProvider<std::optional<Workspace>>(
                                       [](state::Ref &) { return workspaceNamed(QStringLiteral("w1")); }));
        override(companyTeamPlanProjectsProvider, projects);
        override(companyStaffMembersProvider, staff);
        override(companyTeamSheetAssignmentsProvider, assignments);
        override(companyTeamSheetOperativesProvider, operatives);
        override(companyResourceLeaveProvider, leave);
        override(currentWorkspaceMemberProvider, member);
        // Makes a new ready source for each read, so unlike the others the standard hours cannot
        // be held or made to fail by a test.
        container.overrideProvider(companyTeamSheetHoursProvider,
                                   state::FutureProvider<TeamSheetHoursSettings>(
                                       [](state::Ref &) { return answerWhenTold(ready(TeamSheetHoursSettings())); }));
        const auto heldMembers = members;
        // The workspace id is ignored: every key gets the same `members` list.
        container.overrideFamily(workspaceMembersProvider,
                                 state::FutureProviderFamily<QList<WorkspaceMember>, QString>(
                                     [heldMembers](state::Ref &, QString) { return answerWhenTold(heldMembers); }));
        const auto heldPublication = publication;
        container.overrideFamily(
            teamPlanPublicationProvider,
            state::FutureProviderFamily<std::optional<TeamPlanPublication>, TeamPlanPublicationKey>(
                [this, heldPublication](state::Ref &, TeamPlanPublicationKey key) {
                    publicationWeeks << key.weekKey;
                    return answerWhenTold(heldPublication);
                }));
        state::attachProviderContainer(&host, &container);
        host.resize(1400, 900);
    }
    // The page's callbacks point back into this fixture. Left to `host`, the page would be deleted
    // only after `messages` and `stores` were gone, so it goes first. The QPointer is null if the
    // page was never opened or is already deleted, and deleting null does nothing.
    ~SheetFixture() { delete page; }

    static QCoro::Task<std::optional<Workspace>> workspaceNamed(QString id) {
        Workspace workspace;
        workspace.id = id;
        co_return std::optional<Workspace>(workspace);
    }

    // `override` is a keyword only after a member function's declarator, so it is a legal name
    // here. The lambda holds its own share of the source.
    template<typename T>
    void override(const state::FutureProvider<T> &provider, std::shared_ptr<SheetSource<T>> source) {
        container.overrideProvider(provider,
                                   state::FutureProvider<T>([source](state::Ref &) { return answerWhenTold(source); }));
    }

    // The default day is a fixed Wednesday, whose week starts on Monday 17 March 2025, so results
    // do not depend on the real clock.
    void open(std::optional<QString> week = std::nullopt, std::optional<QString> from = std::nullopt,
              QDate today = QDate(2025, 3, 19)) {
        team_plan::TeamSheetPage::Options options;
        options.week = std::move(week);
        options.from = std::move(from);
        options.services.today = [today]() { return today; };
        options.services.pickWeek = pickWeek;
        options.services.routeIsCurrent = routeIsCurrent;
        options.services.showMessage = [this](const QString &text) { messages << text; };
        options.services.stores = stores.bind();
        if (composedPdf) {
            options.services.stores.sharePdf = {}; // the app's own Team Plan PDF, through its port
        }
        // Each dialog callback is copied only when the test set it, which leaves the options' own
        // default in place otherwise.
        if (extra.manageOperatives) {
            options.services.manageOperatives = extra.manageOperatives;
        }
        if (extra.standardHours) {
            options.services.standardHours = extra.standardHours;
        }
        if (extra.trainingDays) {
            options.services.trainingDays = extra.trainingDays;
        }
        if (extra.operativeLeave) {
            options.services.operativeLeave = extra.operativeLeave;
        }
        page = new team_plan::TeamSheetPage(std::move(options), &host);
        host.show();
    }
    // Needs `open` to have been called and the page to be still alive, as the pointer is not
    // checked.
    team_plan::TeamSheetController *sheet() const { return page->controller(); }
};

} // namespace
