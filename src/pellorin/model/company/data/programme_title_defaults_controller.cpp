/*
 * Loads the active workspace's title-block defaults into the provider state and lets company
 * administrators replace them. Loads start from build, through a zero-delay timer and on workspace
 * changes, while saves come from callers; both find the workspace, then go through the shared
 * storage. Every co_await may outlast the controller or the container, so the coroutines keep
 * their own weak handles and test them before touching members again. A save counter and the
 * workspace of the latest load decide whether a finished load may still set the state.
 */
#include "model/company/data/programme_title_defaults_controller.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "core/values/tolerant_json.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/company/data/company_logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace pellorin {

namespace {

// The active workspace's id; none without one, or when it cannot be read.
QCoro::Task<std::optional<QString>> readActiveWorkspaceId(QPointer<state::ProviderContainer> container) {
    if (!container) {
        co_return std::nullopt;
    }
    // A failed read is logged and then looks like having no workspace. load and save both turn
    // that into an empty id, which the storage maps to its key without a workspace suffix.
    try {
        const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
        const std::optional<Workspace> workspace = co_await container->future(active);
        if (workspace) {
            co_return workspace->id;
        }
    } catch (...) {
        qCWarning(lcCompany) << "Reading the active workspace failed:" << failureMessage(std::current_exception());
    }
    co_return std::nullopt;
}

// load treats the two failures differently: valid JSON that is not an object, such as [1,2],
// leaves the state alone, while unreadable text resets it to the built-in defaults.
enum class Decoded { object, otherValue, unreadable };

// Writes to object only when the result is Decoded::object.
Decoded decodeJson(const QString &text, QJsonObject &object) {
    const QJsonValue value = parseJsonValue(text);
    if (value.isUndefined()) {
        return Decoded::unreadable;
    }
    if (!value.isObject()) {
        return Decoded::otherValue;
    }
    object = value.toObject();
    return Decoded::object;
}

} // namespace

ProgrammeTitleDefaults ProgrammeTitleDefaultsController::build(state::Ref &ref) {
    m_container = &ref.container();
    const std::weak_ptr<int> alive = m_alive;
    ref.listen(activeWorkspaceProvider, [this, alive](const state::AsyncValue<std::optional<Workspace>> &workspace) {
        // The lambda holds a raw this, so the weak token has to be tested first; it expires
        // together with the controller's m_alive.
        if (!alive.expired() && !workspace.isLoading()) {
            async::detach(load(), QCoreApplication::instance(), lcCompany); // runs on by itself and never fails
        }
    });
    // After this build has returned its first state.
    QTimer::singleShot(0, m_container.data(), [this, alive] {
        if (!alive.expired()) {
            async::detach(load(), QCoreApplication::instance(), lcCompany);
        }
    });
    return ProgrammeTitleDefaults::builtIn();
}

QCoro::Task<> ProgrammeTitleDefaultsController::load() {
    const std::weak_ptr<int> alive = m_alive;
    const QPointer<state::ProviderContainer> container = m_container;
    if (!container) {
        co_return;
    }
    // Compared again after the reads: if this is 2 and a save raises m_saves to 3 meanwhile, the
    // loaded text is dropped and the saved defaults stay.
    const quint64 savesBefore = m_saves;
    std::optional<QString> text;
    QString workspace;
    try {
        const std::optional<QString> workspaceId = co_await readActiveWorkspaceId(container);
        // Only locals may be used until this check passes, because the controller can be gone
        // after the wait.
        if (alive.expired() || !container) {
            co_return;
        }
        workspace = workspaceId.value_or(QString());
        // If a load for A is still waiting when one for B gets here, A's result no longer matches
        // and is discarded.
        m_loadingWorkspace = workspace;
        const auto storage = container->read(programmeDefaultsStorageProvider);
        text = co_await storage->loadProgrammeDefaultsJson(workspace);
    } catch (...) {
        co_return; // reading does not fail; should the settings store, the state stays
    }
    // A save made meanwhile, or a load for the workspace that became active since, has the last word.
    if (alive.expired() || savesBefore != m_saves || workspace != m_loadingWorkspace) {
        co_return;
    }
    if (!text || text->trimmed().isEmpty()) {
        co_return;
    }
    QJsonObject object;
    switch (decodeJson(*text, object)) {
    case Decoded::otherValue: co_return;
    case Decoded::unreadable: setState(ProgrammeTitleDefaults::builtIn()); co_return;
    case Decoded::object: break;
    }
    try {
        setState(ProgrammeTitleDefaults::fromJson(object));
    } catch (const ProgrammeDefaultsFormatError &) {
        // One value of the wrong type gives up the whole document, not just that field.
        setState(ProgrammeTitleDefaults::builtIn());
    }
}

QCoro::Task<ProgrammeDefaultsSaveOutcome> ProgrammeTitleDefaultsController::save(ProgrammeTitleDefaults defaults) {
    const std::weak_ptr<int> alive = m_alive;
    const QPointer<state::ProviderContainer> container = m_container;
    if (!container) {
        throw state::ProviderDisposedError("The company defaults are no longer available.");
    }
    const std::optional<QString> workspaceId = co_await readActiveWorkspaceId(container);
    if (!container) {
        throw state::ProviderDisposedError("The company defaults are no longer available.");
    }
    // The role may have changed since the member was last read.
    container->invalidate(currentWorkspaceMemberProvider);
    const state::FutureProvider<std::optional<WorkspaceMember>> memberProvider = currentWorkspaceMemberProvider;
    // The invalidation above makes this wait for a new read of the member instead of returning the
    // earlier one.
    const std::optional<WorkspaceMember> member = co_await container->future(memberProvider);
    if (alive.expired() || !container) {
        throw state::ProviderDisposedError("The company defaults are no longer available.");
    }
    // No member counts as no permission. Throwing before the counter and the state change means a
    // refused save neither alters the state nor cancels a running load.
    if (!member || !member->isCompanyAdmin()) {
        throw AppError(adminOnlyMessage());
    }
    // Must come before the storage call suspends, so that a load already under way sees the new
    // count when it resumes.
    ++m_saves;
    setState(defaults);
    const auto storage = container->read(programmeDefaultsStorageProvider);
    const QString json = QString::fromUtf8(QJsonDocument(defaults.toJson()).toJson(QJsonDocument::Compact));
    const QString id = workspaceId.value_or(QString());
    co_return co_await storage->saveProgrammeDefaultsJson(json, id);
}

} // namespace pellorin
