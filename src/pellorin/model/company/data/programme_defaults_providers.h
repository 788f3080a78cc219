#pragma once

#include "core/session/auth_state.h"
#include "model/company/data/programme_defaults_remote.h"
#include "model/company/data/programme_defaults_storage.h"
#include "model/company/data/programme_title_defaults_controller.h"
#include "state/notifier_provider.h"
#include "state/provider.h"

namespace pellorin {

// The storage of the title-block defaults: one for the process (its refresh times and refreshes in
// flight are shared by every reader), over the app's backend client.
inline const state::Provider<std::shared_ptr<ProgrammeDefaultsStorage>> programmeDefaultsStorageProvider{
    [](state::Ref &ref) {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        std::shared_ptr<ProgrammeDefaultsRemote> remote;
        if (client) {
            remote = std::make_shared<ClientProgrammeDefaultsRemote>(*client);
        }
        return ProgrammeDefaultsStorage::create(remote);
    },
    state::Lifetime::KeepAlive, QStringLiteral("programmeDefaultsStorageProvider")};

// The active workspace's title-block defaults, app-wide and never disposed. Loads on first use and
// again whenever the active workspace changes. Screens about to build a PDF call the controller's
// load() and wait for it, then read the value.
inline const state::NotifierProvider<ProgrammeTitleDefaultsController> programmeTitleDefaultsProvider{
    [] { return std::make_unique<ProgrammeTitleDefaultsController>(); }, state::Lifetime::KeepAlive,
    QStringLiteral("programmeTitleDefaultsProvider")};

} // namespace pellorin
