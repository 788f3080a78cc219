/*
 * Joins delivery and tender projects into one list and keeps a per-user copy of it in the app
 * settings for starts without network. The first provider does the loading and fails if a read it
 * awaits fails. The second watches it and turns each state into what to show: loaded projects,
 * then the stored copy, then the joined state itself. Settings writes run detached, so showing the
 * list does not wait for them.
 */
#include "features/site/data/site_project_lists.h"
#include "async/detach.h"
#include <QCoreApplication>

#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "features/site/data/site_logging.h"
#include "features/site/domain/site_projects.h"

namespace pellorin::site {

namespace {

// Runs detached with nobody awaiting its result, so a failure ends here as a log line. The
// parameters are taken by value because the coroutine outlives the call that started it.
QCoro::Task<> storeSiteProjectCopy(QString key, QString text) {
    try {
        co_await writeAppSetting(std::move(key), std::move(text));
    } catch (const std::exception &error) {
        // The copy is a convenience for offline starts: the next change writes it
        // again.
        qCWarning(lcSite) << "Storing the site project copy failed:" << failureMessage(error);
    }
}

} // namespace

const state::FutureProvider<QList<Project>> mobileCombinedProjectsProvider{
    [](state::Ref &ref) -> QCoro::Task<QList<Project>> {
        const state::FutureProvider<QList<Project>> delivery = projectsProvider;
        const state::FutureProvider<QList<Project>> tender = mobileTenderProjectsProvider;
        const std::optional<QString> userId = ref.watch(signedInUserIdProvider);
        if (!userId) {
            co_return co_await ref.watchFuture(delivery);
        }
        // Both reads start before either is awaited.
        auto deliveryRead = ref.watchFuture(delivery);
        auto tenderRead = ref.watchFuture(tender);
        const QList<Project> deliveryProjects = co_await std::move(deliveryRead);
        const QList<Project> tenderProjects = co_await std::move(tenderRead);
        co_return site::joinSiteProjects(deliveryProjects, tenderProjects);
    },
    state::Lifetime::KeepAlive, QStringLiteral("mobileCombinedProjectsProvider")};

const state::Provider<state::AsyncValue<QList<Project>>> mobileProjectsProvider{
    [](state::Ref &ref) -> state::AsyncValue<QList<Project>> {
        const state::AsyncValue<QList<Project>> combined = ref.watch(mobileCombinedProjectsProvider);
        const std::optional<QString> userId = ref.watch(signedInUserIdProvider);
        // An empty id counts as signed out here, so no copy is read or stored under a key that
        // names no user.
        if (!userId || userId->isEmpty()) {
            return combined;
        }
        const QString key = site::siteProjectCopyKey(*userId);
        if (const QList<Project> *projects = combined.valuePtr()) {
            const QString text = site::encodeSiteProjectCopy(*projects);
            // Comparing the encoded text avoids a settings write on each rebuild that brings the
            // same projects.
            if (readAppSetting(key) != text) {
                async::detach(storeSiteProjectCopy(key, text), QCoreApplication::instance(), lcSite);
            }
            return state::AsyncValue<QList<Project>>::data(*projects);
        }
        const std::optional<QString> stored = readAppSetting(key);
        // Without a copy the joined state goes through unchanged, so its loading or error state
        // stays visible.
        if (!stored) {
            return combined;
        }
        if (std::optional<QList<Project>> copy = site::decodeSiteProjectCopy(*stored)) {
            return state::AsyncValue<QList<Project>>::data(std::move(*copy));
        }
        return combined;
    },
    state::Lifetime::KeepAlive, QStringLiteral("mobileProjectsProvider")};

} // namespace pellorin::site
