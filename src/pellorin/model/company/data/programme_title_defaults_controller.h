#pragma once

#include "core/errors/app_error.h"
#include "model/company/data/programme_defaults_storage.h"
#include "model/company/domain/programme_title_defaults.h"
#include "state/notifier_provider.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

namespace pellorin {

// Holds the active workspace's title-block defaults as the state of programmeTitleDefaultsProvider
// (programme_defaults_providers.h): the built-in defaults until the first load ends, then the
// stored document. Read the state with container.read(programmeTitleDefaultsProvider), reach the
// controller with state::notifierOf(container, programmeTitleDefaultsProvider).
class ProgrammeTitleDefaultsController : public state::Notifier<ProgrammeTitleDefaults> {
public:
    static QString adminOnlyMessage() {
        return QStringLiteral("Only a company administrator can change company branding and report defaults.");
    }

    ProgrammeTitleDefaults build(state::Ref &ref) override;

    // Reads the stored document of the active workspace into the state. Never fails: nothing stored
    // keeps the state, a document that cannot be read gives the built-in defaults.
    QCoro::Task<> load();

    // Makes `defaults` the state at once and stores them for the active workspace. Throws
    // AppError(adminOnlyMessage()) and changes nothing unless the signed-in user is a company
    // administrator of that workspace; a failure of the local settings store reaches the caller.
    // The outcome says whether the backend took them too (when it did not, the local copy stays in
    // force and the next save sends it again).
    QCoro::Task<ProgrammeDefaultsSaveOutcome> save(ProgrammeTitleDefaults defaults);

private:
    QCoro::Task<std::optional<QString>> activeWorkspaceId();

    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    QPointer<state::ProviderContainer> m_container;
    QString m_loadingWorkspace; // of the load started last
    quint64 m_saves = 0;
};

} // namespace pellorin
