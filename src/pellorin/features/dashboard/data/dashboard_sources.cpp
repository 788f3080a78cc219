/*
 * Feeds the dashboard from the live providers and, where they hold no value, from copies kept in
 * the app settings. Each source watches its live provider, passes a value on and stores it as text
 * under a key for the user or workspace; without a value it tries the stored copy before handing
 * on the live state. Writes and removals run detached, so a source answers without waiting for
 * them. A turn counter per key, shared by keeping and removing, lets a copy encoded on a worker
 * notice that a later request overtook it. The sign-out cleanup remembers the last user and
 * removes that user's copies once the id changes.
 */
#include "features/dashboard/data/dashboard_sources.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/values/json_text_writer.h"
#include "core/values/tolerant_json.h"
#include "features/dashboard/data/dashboard_logging.h"
#include "features/dashboard/data/dashboard_reads.h"
#include "features/dashboard/domain/account_manager_names.h"
#include "features/dashboard/domain/dashboard_copies.h"
#include "features/site/domain/site_projects.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace pellorin::dashboard {

namespace {

// Key and text are taken by value because the detached coroutine outlives the call that starts it;
// references could dangle after the first suspension.
QCoro::Task<> writeDashboardCopy(QString key, QString text) {
    try {
        co_await writeAppSetting(std::move(key), std::move(text));
    } catch (const std::exception &error) {
        // The copy only speeds up the next start: the next value writes it again.
        qCWarning(lcDashboard) << "Storing a dashboard copy failed:" << failureMessage(error);
    }
}

// How many times each copy was asked to be kept or removed: a copy made on a worker is stored only
// when nothing later was asked of its key meanwhile, so an older list never replaces a newer one and
// a signed-out user's copy is not written back after its removal. Read and written on the UI thread.
QHash<QString, quint64> &copyTurns() {
    // Entries are not taken out again: a count that restarted at 1 could match the turn of a
    // worker still encoding for that key.
    static QHash<QString, quint64> turns;
    return turns;
}

// A new key starts at 0 and is raised before it is returned, so the first turn is 1 and differs
// from the 0 that a lookup of an unknown key gives.
quint64 nextCopyTurn(const QString &key) { return ++copyTurns()[key]; }

// Encodes on a worker, then decides whether the text is still wanted. Example: turn 4 is encoding
// when the key is kept again as turn 5; when 4 comes back the count is 5, so its text is dropped.
QCoro::Task<> keepCopyMadeAside(QString key, quint64 turn, std::function<QString()> make) {
    QFuture<QString> making = QtConcurrent::run(std::move(make));
    const QString text = co_await making;
    // An overtaken copy is dropped whatever it holds, and an unchanged one costs no write.
    if (copyTurns().value(key) == turn && readAppSetting(key) != text) {
        co_await writeDashboardCopy(std::move(key), text);
    }
}

// A copy decoded again from the same text gives the same value: a source built again while its live
// value still loads (each answer of what it watches builds it again) hands on the list it decoded
// before, shared, so the dashboard sees no change and nothing is decoded twice. One entry per key,
// read and written on the UI thread.
template<typename T, typename Decode>
std::optional<T> decodedCopy(const QString &key, const std::optional<QString> &text, Decode decode) {
    // A static inside a template: each pairing of value type and decoder has its own cache, so
    // lists of different types cannot meet under one key.
    static QHash<QString, std::pair<QString, T>> decoded;
    // Without stored text the decoded value goes too, or a removed copy would live on in memory.
    if (!text) {
        decoded.remove(key);
        return std::nullopt;
    }
    // The whole text is compared and not just the key, so a rewritten copy is decoded again.
    if (const auto found = decoded.constFind(key); found != decoded.cend() && found->first == *text) {
        return found->second;
    }
    std::optional<T> value = decode(*text);
    if (value) {
        decoded.insert(key, {*text, *value});
    } else {
        // Text that does not decode also drops the value decoded earlier. Nothing is remembered
        // about the failure, so the next call tries again.
        decoded.remove(key);
    }
    return value;
}

// Taking a turn before the removal makes a worker that is still encoding for this key discard its
// text.
QCoro::Task<> forgetDashboardCopy(QString key) {
    nextCopyTurn(key);
    try {
        co_await removeAppSetting(std::move(key));
    } catch (const std::exception &error) {
        // Left in place, a copy is replaced by the next value written for its key.
        qCWarning(lcDashboard) << "Removing a dashboard copy failed:" << failureMessage(error);
    }
}

// Puts the value under the given member name beside its time stamp, the form freshDashboardCache
// reads. The stamp is part of the text, so an unchanged value with a new stamp counts as changed
// and is written again, which renews its age.
QString stampedCopy(const QDateTime &now, const char *member, const QJsonObject &value) {
    const QJsonObject copy{{"cached_at", cachedAtText(now)}, {QLatin1String(member), value}};
    return compactJsonText(copy);
}

// An empty id counts as signed out, so no copy key is built from it.
bool hasUser(const std::optional<QString> &userId) { return userId && !userId->isEmpty(); }

// Who signed in last, so that a sign-out can remove that user's copies.
struct DashboardCopyOwner {
    std::optional<QString> userId;
};

// Kept alive and held by pointer because signOutCleanup changes the object in place and has to
// find the previous user there at its next run.
const state::Provider<std::shared_ptr<DashboardCopyOwner>> dashboardCopyOwnerProvider{
    [](state::Ref &) { return std::make_shared<DashboardCopyOwner>(); }, state::Lifetime::KeepAlive,
    QStringLiteral("dashboardCopyOwnerProvider")};

} // namespace

namespace detail {

std::optional<QJsonObject> freshDashboardCache(const QString &key, const QDateTime &now) {
    const std::optional<QJsonObject> copy = parseJsonObject(readAppSetting(key).value_or(QString()));
    if (!copy) {
        return std::nullopt;
    }
    const QJsonValue stamp = copy->value(QLatin1String("cached_at"));
    if (!isFreshStamp(stamp.isString() ? stamp.toString() : QString(), now)) {
        return std::nullopt;
    }
    // Only the stamp has been checked. The caller still has to test that its own member is an
    // object and can be parsed.
    return copy;
}

void keepDashboardCopy(const QString &key, const QString &text) {
    // The turn is taken even when the text is unchanged, so that a worker holding an older text
    // cannot replace it afterwards.
    nextCopyTurn(key);
    if (readAppSetting(key) != text) {
        async::detach(writeDashboardCopy(key, text), QCoreApplication::instance(), lcDashboard);
    }
}

void keepDashboardCopyMadeAside(const QString &key, std::function<QString()> make) {
    // The turn is drawn here in the calling thread, so turns follow the order of the requests and
    // not the order in which the workers finish.
    async::detach(keepCopyMadeAside(key, nextCopyTurn(key), std::move(make)), QCoreApplication::instance(),
                  lcDashboard);
}

void removeUserCopies(const QString &userId) {
    async::detach(forgetDashboardCopy(projectsKey(userId)), QCoreApplication::instance(), lcDashboard);
    async::detach(forgetDashboardCopy(workspaceKey(userId)), QCoreApplication::instance(), lcDashboard);
    // Member keys hold a workspace id as well as the user id, so this user's keys are searched for
    // among the stored ones. A key built from two empty ids, less its last character, gives the
    // common start; the dot before the user id keeps an id that merely ends alike from matching.
    const QString memberPrefix = memberKey(QString(), QString()).chopped(1);
    const QString memberSuffix = QLatin1Char('.') + userId;
    // The key list is taken once before the loop, so removals started inside it do not disturb the
    // iteration.
    for (const auto keys = appSettingKeys(); const QString &key : keys) {
        if (key.startsWith(memberPrefix) && key.endsWith(memberSuffix)) {
            async::detach(forgetDashboardCopy(key), QCoreApplication::instance(), lcDashboard);
        }
    }
}

int signOutCleanup(state::Ref &ref) {
    const auto owner = ref.watch(dashboardCopyOwnerProvider);
    const std::optional<QString> userId = ref.watch(signedInUserIdProvider);
    // Going from user u1 to u2 removes the copies of u1, and so does a sign-out, where the new id
    // is none. A run with the same user removes nothing.
    if (hasUser(owner->userId) && owner->userId != userId) {
        removeUserCopies(*owner->userId);
    }
    // Set after the comparison, or the previous user would be lost before the copies are removed.
    owner->userId = userId;
    // The number carries no meaning; the provider is watched for the effect of its run.
    return 0;
}

state::AsyncValue<QList<Project>> projectsSource(state::Ref &ref) {
    // Watched before any copy is touched, so the removal for a previous user is under way first.
    ref.watch(dashboardSignOutCleanupProvider);
    const state::AsyncValue<QList<Project>> live = ref.watch(projectsProvider);
    const std::optional<QString> userId = ref.watch(signedInUserIdProvider);
    const std::optional<QString> support = ref.watch(supportWorkspaceIdProvider);
    // A supported customer's projects are never written or read as the administrator's own.
    if (!hasUser(userId) || support) {
        return live;
    }
    const QString key = projectsKey(*userId);
    if (const QList<Project> *projects = live.valuePtr()) {
        // Written out on a worker: the list of a large portfolio takes tens of milliseconds to
        // encode, and it arrives while the dashboard is still settling.
        keepDashboardCopyMadeAside(key, [copy = *projects] { return site::encodeSiteProjectCopy(copy); });
        // Wrapped anew as plain data: a live state that holds a value is passed on as settled.
        return state::AsyncValue<QList<Project>>::data(*projects);
    }
    // This copy carries no stamp, so unlike the workspace copy it can be of any age when it stands
    // in.
    if (std::optional<QList<Project>> copy = decodedCopy<QList<Project>>(
            key, readAppSetting(key), [](const QString &text) { return site::decodeSiteProjectCopy(text); })) {
        return state::AsyncValue<QList<Project>>::data(std::move(*copy));
    }
    return live;
}

state::AsyncValue<std::optional<Workspace>> workspaceSource(state::Ref &ref) {
    ref.watch(dashboardSignOutCleanupProvider);
    const state::AsyncValue<std::optional<Workspace>> live = ref.watch(activeWorkspaceProvider);
    const std::optional<QString> userId = ref.watch(signedInUserIdProvider);
    const std::optional<QString> support = ref.watch(supportWorkspaceIdProvider);
    // The provider holds a function; calling it here gives each run the present time.
    const QDateTime now = ref.watch(dashboardClockProvider)();
    if (!hasUser(userId) || support) {
        return live;
    }
    const QString key = workspaceKey(*userId);
    // Absence has two levels: a null pointer means the live state has no value, an empty optional
    // that the lookup found no workspace. The second is not copied.
    if (const std::optional<Workspace> *workspace = live.valuePtr(); workspace && *workspace) {
        keepDashboardCopy(key, stampedCopy(now, "workspace", workspaceJson(**workspace)));
        return state::AsyncValue<std::optional<Workspace>>::data(*workspace);
    }
    // A failure or a settled answer of none must reach the page; an earlier workspace from the
    // copy would hide it.
    if (!live.isLoading()) {
        return live;
    }
    if (const std::optional<QJsonObject> copy = freshDashboardCache(key, now)) {
        const QJsonValue stored = copy->value(QLatin1String("workspace"));
        if (stored.isObject()) {
            // A stored object that does not parse is treated like a missing copy, so the page goes
            // on waiting for the live lookup.
            try {
                return state::AsyncValue<std::optional<Workspace>>::data(Workspace::fromJson(stored.toObject()));
            } catch (const std::exception &) {
                return live;
            }
        }
    }
    return live;
}

state::AsyncValue<std::optional<WorkspaceMember>> memberSource(state::Ref &ref, const QString &workspaceId) {
    const state::AsyncValue<std::optional<WorkspaceMember>> live = ref.watch(currentWorkspaceMemberProvider);
    const std::optional<QString> userId = ref.watch(signedInUserIdProvider);
    const std::optional<QString> support = ref.watch(supportWorkspaceIdProvider);
    const QDateTime now = ref.watch(dashboardClockProvider)();
    if (!hasUser(userId) || support) {
        return live;
    }
    // The key names both workspace and user, so one user's memberships in two workspaces have
    // separate copies.
    const QString key = memberKey(workspaceId, *userId);
    // The live member can belong to another workspace than the one asked for. With w2 asked for
    // and a member of w1 at hand, storing it would put the wrong membership under the key of w2.
    if (const std::optional<WorkspaceMember> *member = live.valuePtr();
        member && *member && (*member)->workspaceId == workspaceId) {
        keepDashboardCopy(key, stampedCopy(now, "member", memberJson(**member)));
        return state::AsyncValue<std::optional<WorkspaceMember>>::data(*member);
    }
    if (!live.isLoading()) {
        return live;
    }
    if (const std::optional<QJsonObject> copy = freshDashboardCache(key, now)) {
        const QJsonValue stored = copy->value(QLatin1String("member"));
        if (stored.isObject()) {
            try {
                return state::AsyncValue<std::optional<WorkspaceMember>>::data(
                    WorkspaceMember::fromJson(stored.toObject()));
            } catch (const std::exception &) {
                return live;
            }
        }
    }
    return live;
}

state::AsyncValue<QList<PotentialLeadSummary>> leadsSource(state::Ref &ref, const QString &workspaceId) {
    const state::AsyncValue<QList<PotentialLeadSummary>> live = ref.watch(workspacePotentialLeadsProvider);
    // The id only chooses the key, while the live list is that of the active workspace. Callers
    // therefore have to pass the active workspace's id.
    const QString key = leadsKey(workspaceId);
    if (const QList<PotentialLeadSummary> *leads = live.valuePtr()) {
        keepDashboardCopy(key, encodeLeads(*leads));
        return state::AsyncValue<QList<PotentialLeadSummary>>::data(*leads);
    }
    if (auto copy = decodedCopy<QList<PotentialLeadSummary>>(key, readAppSetting(key),
                                                             [](const QString &text) { return decodeLeads(text); })) {
        return state::AsyncValue<QList<PotentialLeadSummary>>::data(std::move(*copy));
    }
    return live;
}

state::AsyncValue<QList<PreconstructionTenderSummary>> tendersSource(state::Ref &ref, const QString &workspaceId) {
    const state::AsyncValue<QList<PreconstructionTenderSummary>> live =
        ref.watch(workspacePreconstructionTendersProvider);
    const QString key = tendersKey(workspaceId);
    if (const QList<PreconstructionTenderSummary> *tenders = live.valuePtr()) {
        // Encoded right here and not on a worker, so the cost falls on the thread that runs the
        // source.
        keepDashboardCopy(key, encodeTenders(*tenders));
        return state::AsyncValue<QList<PreconstructionTenderSummary>>::data(*tenders);
    }
    if (auto copy = decodedCopy<QList<PreconstructionTenderSummary>>(
            key, readAppSetting(key), [](const QString &text) { return decodeTenders(text); })) {
        return state::AsyncValue<QList<PreconstructionTenderSummary>>::data(std::move(*copy));
    }
    return live;
}

QCoro::Task<QMap<QString, QString>> remoteAccountManagers(state::Ref &ref, QString workspaceId) {
    QMap<QString, QString> names;
    // The only use of ref, placed before the first suspension.
    const std::shared_ptr<PermissionsRepository> repository = ref.watch(permissionsRepositoryProvider);
    if (repository) {
        // Both reads start before either is awaited.
        auto assignmentsRead = valueOrNone(repository->listWorkspaceProjectAssignments(workspaceId));
        auto membersRead = valueOrNone(repository->listWorkspaceMembers(workspaceId));
        const std::optional<QList<ProjectAssignment>> assignments = co_await std::move(assignmentsRead);
        const std::optional<QList<WorkspaceMember>> members = co_await std::move(membersRead);
        // A failed read arrives as none and not as an exception. Names are built from both lists
        // together; if one is missing, the tentative allocations added below are all that remains.
        if (assignments && members) {
            names = managerNames(*assignments, *members);
        }
    }
    co_return withAllocations(names, loadTrialManagerAllocations(workspaceId));
}

state::AsyncValue<QMap<QString, QString>> accountManagersSource(state::Ref &ref, const QString &workspaceId) {
    const state::AsyncValue<QMap<QString, QString>> remote =
        ref.watch(dashboardAccountManagerNamesRemoteProvider(workspaceId));
    const QString key = accountManagersKey(workspaceId);
    if (const QMap<QString, QString> *names = remote.valuePtr()) {
        keepDashboardCopy(key, encodeNames(*names));
        return state::AsyncValue<QMap<QString, QString>>::data(*names);
    }
    // Decoded at each run that needs it, without the cache the list sources use.
    if (auto copy = decodeNames(readAppSetting(key).value_or(QString()))) {
        return state::AsyncValue<QMap<QString, QString>>::data(std::move(*copy));
    }
    return remote;
}

} // namespace detail
} // namespace pellorin::dashboard
