// The layout test's company data and the helpers its areas share (layout_sample.h).

#include "layout_sample.h"

#include "fake_commercial_remote.h"
#include "picture_data.h"

#include "app_entry.h"
#include "core/errors/app_error.h"
#include "core/navigation/launch_address.h"
#include "core/platform/app_settings.h"
#include "core/session/active_workspace.h"
#include "core/session/auth_state.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/members/data/permissions_providers.h"
#include "model/programme/data/programme_providers.h"
#include "model/programme/data/programme_state_storage.h"
#include "model/projects/data/company_procurement_providers.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/record_sections.h"
#include "async/wait_for.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QLabel>

namespace layoutsamples {

// The id feeds the other values: "2" gives userId "user-2" and a phone number ending in 9002. The
// role sets the permissions: a user gets neither, a manager may assign projects, and a
// companyAdmin may also manage users. The member with id "1" matches the "user-1" session that
// install() signs in.
WorkspaceMember member(const QString &id, CompanyRole role, const QString &name, const QString &email,
                       const QString &title) {
    WorkspaceMember m;
    m.id = id;
    m.workspaceId = "w1";
    m.userId = "user-" + id;
    m.companyRole = role;
    m.storedDisplayName = name;
    m.invitedEmail = email;
    m.contactPhone = "07700 900" + id;
    m.jobTitle = title;
    m.canAssignProjects = role != CompanyRole::user;
    m.canManageUsers = role == CompanyRole::companyAdmin;
    return m;
}

// Samples differ in id, name and status alone; the long address and the start date are shared, and
// the date is fixed so that a rendering does not change from day to day.
Project sampleProject(const QString &id, const QString &name, ProjectStatus status) {
    Project project;
    project.id = id;
    project.workspaceId = "w1";
    project.projectName = name;
    project.siteAddress = "Unit 4, Riverside Business Park, Old Hall Lane, Wolverhampton WV10 9QT";
    project.status = status;
    project.projectStartDate = QDate(2026, 1, 12);
    return project;
}

Sample::Sample() {
    WorkspaceInvitation invitation;
    invitation.id = "i1";
    invitation.invitedEmail = "new.colleague.with.a.long.address@subcontractor-partners.co.uk";
    invitation.displayName = "Christopher Featherstonehaugh";
    invitation.jobTitle = "Estimator";
    invitation.contactPhone = "07700 900123";
    invitation.createdAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    invitations = {invitation};
}

void Sample::empty() {
    // Builds a new one-entry list from a copy of the first member. One has to remain, because
    // install() takes the viewer from members.first().
    members = {members.first()};
    invitations.clear();
    projects.clear();
    // Makes a later installRecords() stop before it replaces the empty record list set below.
    recordsInPlace = true;
    isEmpty = true;
    container.overrideFamily(projectActionItemsProvider,
                             state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                                 [](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> {
                                     // An empty list is a successful answer, so pages show their
                                     // "nothing yet" state and not a failure to read.
                                     co_return QList<ProjectActionItem>();
                                 },
                                 state::Lifetime::AutoDispose));
}

void Sample::installRecords() {
    // This only queues the programme in `settings`; install() does the writing, so
    // installRecords() has to run before it. The entry is queued even when the records are already
    // in place, since the check comes after it. The tasks are out of date order: Roofing starts in
    // April but follows a task starting in May.
    settings.insert(ProgrammeStateStorage::cacheKey("p1"),
                    R"({"tasks":[{"trade":"Groundworks & Drainage","startDate":"2026-02-02"},)"
                    R"({"trade":"Mechanical and Electrical Services Installation","startDate":"2026-05-04"},)"
                    R"({"trade":"Roofing","startDate":"2026-04-01"}]})");
    if (recordsInPlace) {
        return;
    }
    QList<ProjectActionItem> records;
    // Counts on across all sections, so ids and references stay unique, and its remainders vary
    // the rows. Number 1 has the long title, Open and Red; 2 the short title, Open and Amber; 3
    // the long title, Closed and Red; 6 the short title, Closed and Amber. The pattern repeats
    // every six records.
    int number = 0;
    for (const records::RecordSection &section : records::recordSections()) {
        for (const QString &category : section.categories) {
            ++number;
            ProjectActionItem item;
            item.id = QStringLiteral("layout-record-%1").arg(number);
            item.projectId = "p1";
            item.category = category;
            // Padded to three digits: 7 becomes REC-007.
            item.reference = QStringLiteral("REC-%1").arg(number, 3, 10, QLatin1Char('0'));
            item.title = number % 2 ? QStringLiteral("Fire stopping & sealing at the level 2 service riser "
                                                     "penetrations beside the east stair core")
                                    : QStringLiteral("Boiler cupboard");
            item.details = QStringLiteral("Seal the riser penetrations with the agreed intumescent collars.");
            item.ownerName = QStringLiteral("Harbourside Interiors & Decorating Services Limited");
            item.status = number % 3 ? QStringLiteral("Open") : QStringLiteral("Closed");
            item.priority = number % 2 ? QStringLiteral("Red") : QStringLiteral("Amber");
            item.raisedAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
            item.dueAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 20), QTime(17, 0), Qt::UTC));
            // Stays empty for categories other than Snag and Site survey, and the check below then
            // leaves their journal untouched.
            QCborMap meta;
            if (category == QLatin1String("Snag")) {
                item.tags = {QStringLiteral("snag-list")};
                meta.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
                meta.insert(QStringLiteral("list_title"), QStringLiteral("Level 2 & roof pre-handover snags"));
                meta.insert(QStringLiteral("list_date"), QStringLiteral("2026-03-05"));
            } else if (category == QLatin1String("Site survey")) {
                item.tags = {QStringLiteral("site-survey")};
                meta.insert(QStringLiteral("type"), QStringLiteral("site-survey-meta"));
                meta.insert(QStringLiteral("report_title"), QStringLiteral("Initial survey: plant room & roof"));
                meta.insert(QStringLiteral("report_date"), QStringLiteral("2026-03-05"));
            }
            if (!meta.isEmpty()) {
                item.clientJournal = {meta};
            }
            records.append(item);
        }
    }
    container.overrideFamily(
        projectActionItemsProvider,
        state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
            [records](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> { co_return records; },
            state::Lifetime::AutoDispose));
}

void Sample::install() {
    // Comes before the writes below, so that the settings and flags land in the platform state
    // just reset onto this sample's temporary folder.
    detail::resetAppPlatform(folder.path());
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // Each write is waited for, so the settings are stored before a page can read them.
        async::waitForTask(writeAppSetting(it.key(), it.value()));
    }
    for (const QString &flag : flags) {
        async::waitForTask(writeAppFlag(flag));
    }
    state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(accounts));
    state::setState(container, launchAddressProvider, launchAddress);
    // The overrides capture copies of the fields, here and below. Changing signedIn, members,
    // invitations or projects after install() therefore does not alter what the providers answer.
    const bool session = signedIn;
    container.overrideProvider(
        authStateProvider,
        state::StreamProvider<backend::AuthState>([session](state::Ref &, state::StreamSink<backend::AuthState> sink) {
            backend::AuthState state{backend::AuthChangeEvent::SignedOut, {}};
            if (session) {
                backend::Session s;
                s.user.id = "user-1";
                s.user.email = "alexandra.montgomery@quaybuild.co.uk";
                // A signed-in sample reports a PasswordRecovery event carrying the session;
                // otherwise the stream gives SignedOut with no session.
                state = {backend::AuthChangeEvent::PasswordRecovery, s};
            }
            sink.add(state);
        }));
    container.overrideProvider(activeWorkspaceProvider, state::FutureProvider<std::optional<Workspace>>(
                                                            [](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                                                                co_return Workspace{"w1", "Quay Build", {}, {}};
                                                            }));
    // The viewer is a copy of the first member with its role replaced by viewerRole. The member
    // list below still shows the original role, and the copy keeps the permission flags that
    // member() set.
    WorkspaceMember viewer = members.first();
    viewer.companyRole = viewerRole;
    container.overrideProvider(
        currentWorkspaceMemberProvider,
        state::FutureProvider<std::optional<WorkspaceMember>>(
            [viewer](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> { co_return viewer; }));
    const QList<WorkspaceMember> listed = members;
    container.overrideFamily(
        workspaceMembersProvider,
        state::FutureProviderFamily<QList<WorkspaceMember>, QString>(
            [listed](state::Ref &, QString) -> QCoro::Task<QList<WorkspaceMember>> { co_return listed; }));
    const QList<WorkspaceInvitation> invited = invitations;
    container.overrideFamily(
        workspaceInvitationsProvider,
        state::FutureProviderFamily<QList<WorkspaceInvitation>, QString>(
            [invited](state::Ref &, QString) -> QCoro::Task<QList<WorkspaceInvitation>> { co_return invited; }));
    container.overrideProvider(companyProcurementProvider, state::FutureProvider<CompanyProcurementMode>(
                                                               [](state::Ref &) -> QCoro::Task<CompanyProcurementMode> {
                                                                   co_return CompanyProcurementMode::both;
                                                               }));
    const QList<Project> register_ = projects;
    container.overrideProvider(projectsProvider, state::FutureProvider<QList<Project>>(
                                                     [register_](state::Ref &) -> QCoro::Task<QList<Project>> {
                                                         co_return QList<Project>(register_);
                                                     }));
    container.overrideFamily(
        projectProvider,
        state::FutureProviderFamily<Project, QString>([register_](state::Ref &, QString id) -> QCoro::Task<Project> {
            // A lookup ends in one of three ways. A listed id such as "p4" returns that project;
            // "missing" throws, for the could-not-be-found state; another id, say "p9", gets a
            // copy of the first project relabelled "p9", or a planned "New project" when the list
            // is empty.
            for (const Project &project : register_) {
                if (project.id == id) {
                    co_return project;
                }
            }
            if (id == "missing") {
                throw AppError("This project could not be found. It "
                               "may have been archived or removed.");
            }
            Project project =
                register_.isEmpty() ? sampleProject(id, "New project", ProjectStatus::planned) : register_.first();
            project.id = id;
            co_return project;
        }));
    // Project p3 has a programme; the app has no planner page to show in its place.
    container.overrideFamily(programmeStateExistsProvider,
                             state::ProviderFamily<state::AsyncValue<bool>, QString>(
                                 [](state::Ref &, QString id) { return state::AsyncValue<bool>::data(id == "p3"); }));
    // Created once and captured, so each read of the provider shares the same storage over
    // `defaults`.
    auto storage = ProgrammeDefaultsStorage::create(defaults);
    container.overrideProvider(
        programmeDefaultsStorageProvider,
        state::Provider<std::shared_ptr<ProgrammeDefaultsStorage>>([storage](state::Ref &) { return storage; }));
    // Registers a pointer to a member of this object, so the Sample has to outlive the pages that
    // navigate through it.
    AppNavigation::setCurrent(&navigation);
}

// The body runs before the members are destroyed, so the global pointer is cleared while
// `navigation` still exists. It clears whatever is current, so two installed samples should not
// overlap.
Sample::~Sample() { AppNavigation::setCurrent(nullptr); }

// ---- finding controls the way a user does ----

QLineEdit *field(QWidget *root, const QString &hint) {
    // Searches all descendants, at any depth. isVisible() also requires the ancestors to be shown,
    // so nothing is found until the page itself is on screen.
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        if (edit->isVisible() && edit->placeholderText() == hint) {
            return edit;
        }
    }
    return nullptr;
}

QAbstractButton *button(QWidget *root, const QString &text) {
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        // Compares the raw text, in which a mnemonic's "&" still counts: a button set to "&Save"
        // is not found as "Save".
        if (b->isVisible() && b->text().trimmed() == text) {
            return b;
        }
    }
    return nullptr;
}

bool showsNotice(QWidget *root) {
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // The property's presence is what counts; a label whose "notice" is set to false still
        // matches.
        if (label->isVisible() && label->property("notice").isValid()) {
            return true;
        }
    }
    return false;
}

void fill(QWidget *page, const QString &hint, const QString &text) {
    // Without a matching field nothing happens and no error is raised, so a test has to check the
    // outcome itself. setText() emits textChanged but not textEdited.
    if (QLineEdit *edit = field(page, hint)) {
        edit->setText(text);
    }
}

void press(QWidget *page, const QString &text) {
    if (QAbstractButton *b = button(page, text)) {
        // click() does nothing on a disabled button, as with a real user; on an enabled one,
        // directly connected handlers have run when it returns.
        b->click();
    }
}

void chooseFirst(QWidget *page) {
    for (QComboBox *box : page->findChildren<QComboBox *>()) {
        if (box->isVisible() && box->count() > 0) {
            box->setCurrentIndex(0);
            // Qt emits activated only for a user's choice, not for setCurrentIndex(), so it is
            // sent by hand. It also reaches handlers when entry 0 was already current and
            // currentIndexChanged stays silent.
            Q_EMIT box->activated(0);
            return;
        }
    }
}

std::shared_ptr<FakeCommercialRemote> installCommercialDocuments(Sample &sample, const QJsonArray &rows) {
    auto remote = std::make_shared<FakeCommercialRemote>();
    remote->rows = rows;
    sample.container.overrideProvider(
        commercialStatementStorageProvider,
        state::Provider<std::shared_ptr<CommercialStatementStorage>>(
            [remote](state::Ref &) {
                return std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
            },
            state::Lifetime::KeepAlive, QStringLiteral("commercialStatementStorageProvider")));
    return remote;
}

QString layoutPictureDataUrl(int width, int height) {
    // One flat, opaque colour at the requested pixel size, so renderings depend on the picture's
    // dimensions and not on its content.
    return testing::imageDataUrl(testing::pictureBytes(QSize(width, height), QColor(0xFFCBD5E1)));
}

} // namespace layoutsamples
