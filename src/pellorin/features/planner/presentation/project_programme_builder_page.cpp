/*
 * Decides what the planner opens with and keeps a loading or failure shell on screen until that is
 * settled. Listeners on the providers store the project, the imported draft and, when there is a
 * source, its rows and saved state in members, and each then calls rebuild(), which picks a shell
 * or builds the planner from what those members hold. Once m_planner is set rebuild() returns at
 * once, so values arriving later are stored but no longer reach the planner. The container pointer
 * is stored last in follow(), and no planner is built before it is set.
 */
#include "features/planner/presentation/project_programme_builder_page.h"

#include "features/planner/data/planner_storage.h"
#include "features/planner/data/programme_pdf_import.h"
#include "model/programme/data/programme_providers.h"
#include "features/planner/data/trade_template_storage.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "core/session/active_workspace.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "state/container.h"
#include "state/provider.h"

#include <QLabel>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::planner {

namespace {

// Where the planner keeps its programme when the app has no backend configured: nothing is stored.
class UnstoredPlannerStorage : public PlannerStorage {
public:
    // Loads answer that nothing is stored, while saves and clears complete without an error, so a
    // caller cannot tell from them that nothing was kept.
    std::optional<QString> readCachedProgrammeStateJson(const QString &) override { return std::nullopt; }
    QCoro::Task<std::optional<QString>> loadProgrammeStateJson(QString) override { co_return std::nullopt; }
    QCoro::Task<> saveProgrammeStateJson(QString, QString, std::optional<QString>) override { co_return; }
    QCoro::Task<> clearProgrammeStateJson(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> loadTradeTemplateJson(QString) override { co_return std::nullopt; }
    QCoro::Task<> saveTradeTemplateJson(QString, QString) override { co_return; }
};

// The lambdas outlive this call, so they reach the container through a QPointer and test it on
// each use. The project is captured by value: updateProjectDates passes on the project the planner
// was opened with, not one read later.
ProgrammePlannerServices appPlannerServices(state::ProviderContainer &container, const Project &project) {
    QPointer<state::ProviderContainer> scope = &container;
    ProgrammePlannerServices services;
    const auto states = container.read(programmeStateStorageProvider);
    const auto remote = container.read(programmeRemoteProvider);
    // Both providers must answer. With just one of them present the planner still gets the storage
    // that keeps nothing.
    if (states && remote) {
        services.storage =
            std::make_shared<ProgrammePlannerStorage>(states, std::make_shared<TradeTemplateStorage>(remote));
    } else {
        services.storage = std::make_shared<UnstoredPlannerStorage>();
    }
    services.updateProjectDates = [scope, project](QString, QDate start, QDate finish) -> QCoro::Task<> {
        const auto repository = scope ? scope->read(projectsRepositoryProvider) : nullptr;
        if (repository) {
            // The finish date fills both of the last two arguments. The id the planner hands in
            // goes unused, because the captured project says what to update.
            co_await repository->updateProgrammeDates(project, start, finish, finish);
        }
    };
    services.activeWorkspaceId = [scope]() -> QCoro::Task<std::optional<QString>> {
        if (!scope) {
            co_return std::nullopt;
        }
        const auto workspace = co_await scope->future(activeWorkspaceProvider);
        co_return workspace ? std::optional<QString>(workspace->id) : std::nullopt;
    };
    services.latestProject = [scope](QString id) -> QCoro::Task<Project> {
        if (!scope) {
            // There is no neutral project to return, so a vanished container is an error here,
            // where the other services fall back to doing or answering nothing.
            throw std::runtime_error("The project could not be read.");
        }
        co_return co_await scope->future(projectProvider(id));
    };
    services.clearImportDraft = [scope](QString id) {
        if (scope) {
            state::setState(*scope, programmePdfImportDraftProvider(id), QList<ProgrammeTask>());
        }
    };
    return services;
}

} // namespace

// Turns a missing, blank or example source into nullopt, so the rest of the page has one test for
// "no source". Trimming serves the blank test only: "  " gives nullopt, but " abc " comes back
// with its spaces, and the example id must match exactly.
std::optional<QString> ProjectProgrammeBuilderPage::effectiveSource(const std::optional<QString> &source) {
    if (!source || source->trimmed().isEmpty() || *source == QLatin1String("pellorin-example-programme")) {
        return std::nullopt;
    }
    return source;
}

ProjectProgrammeBuilderPage::ProjectProgrammeBuilderPage(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("projectProgrammeBuilder"));
    m_host = new QVBoxLayout(this);
    m_host->setContentsMargins(insets::flush);
    // A project handed in counts as loaded from the start, and follow() then sets up no listener
    // for it.
    if (m_options.project) {
        m_project = state::AsyncValue<Project>::data(*m_options.project);
    }
    // No container is known yet, so this first call can only put up the loading shell, even when
    // the project was handed in.
    rebuild();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { follow(container); });
}

// A listener that runs while the others are still being registered finds m_container null and can
// show no more than a shell. Otherwise the planner could be built from the stored programme before
// an imported draft had been seen, and it would not be built again.
void ProjectProgrammeBuilderPage::follow(state::ProviderContainer &container) {
    const QString id = m_options.projectId;
    if (!m_options.project) {
        container.listen(
            programmeProjectProvider(id), this,
            [this](const state::AsyncValue<Project> &project) {
                m_project = project;
                rebuild();
            },
            true);
    }
    container.listen(
        programmePdfImportDraftProvider(id), this,
        [this](const QList<ProgrammeTask> &draft) {
            m_draft = draft;
            rebuild();
        },
        true);
    if (const auto source = effectiveSource(m_options.source)) {
        container.listen(
            programmeTasksProvider(*source), this,
            [this](const state::AsyncValue<QList<ProgrammeTask>> &rows) {
                // An unset m_sourceRows means "not answered yet" and keeps the page waiting. An
                // error stores an empty list instead, which counts as an answer, so a failing
                // source opens a planner without rows rather than a shell that never ends.
                if (rows.hasValue() && !rows.hasError()) {
                    m_sourceRows = rows.value();
                } else if (rows.hasError()) {
                    m_sourceRows = QList<ProgrammeTask>();
                }
                rebuild();
            },
            true);
        container.listen(
            programmeStateJsonProvider(*source), this,
            [this](const state::AsyncValue<std::optional<QString>> &state) {
                // The outer optional says whether the source has answered, the inner one whether
                // it has a saved state. An error therefore sets the outer and leaves the inner
                // empty.
                if (state.hasValue() && !state.hasError()) {
                    m_sourceState = state.value();
                } else if (state.hasError()) {
                    m_sourceState = std::optional<QString>();
                }
                rebuild();
            },
            true);
    }
    // Only now, with every source followed, may the planner be built.
    m_container = &container;
    rebuild();
}

// The stored subtitle is also how rebuild() knows which shell is showing, so the texts passed here
// and those compared there must stay identical.
void ProjectProgrammeBuilderPage::showShell(const QString &title, const QString &subtitle, QWidget *body) {
    m_subtitle = subtitle;
    DesktopPortalShell::Options options;
    options.title = title;
    options.subtitle = subtitle;
    options.currentRoute = QStringLiteral("/projects/") + m_options.projectId + QStringLiteral("/programme");
    options.projectId = m_options.projectId;
    options.homeRoute = QStringLiteral("/dashboard");
    options.backRoute = m_options.backLocation;
    if (m_options.backLocation || m_options.onBack) {
        options.backTooltip = m_options.backLabel.value_or(QStringLiteral("Back to programme breakdown"));
    }
    options.onBack = m_options.onBack;
    auto *shell = new DesktopPortalShell(options, body);
    if (m_current) {
        // deleteLater() leaves the old widget alive until control returns to the event loop.
        // Hiding it at once stops the layout from showing it beside the new one.
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = shell;
    m_host->addWidget(shell);
}

// The order of the tests matters: failure, then waiting for the project or container, then waiting
// for the source, then the planner. An error that still carries an earlier value is not treated as
// a failure.
void ProjectProgrammeBuilderPage::rebuild() {
    if (m_planner) {
        return;
    }
    const auto source = effectiveSource(m_options.source);
    if (m_project.hasError() && !m_project.hasValue()) {
        // Every provider change calls here; the shell already saying why stays as it is.
        const QString reason = m_project.errorMessage();
        if (m_subtitle == QLatin1String("The project programme could not be loaded.") && m_failure == reason) {
            return;
        }
        m_failure = reason;
        auto *message = roleLabel(reason, QStringLiteral("error"));
        showShell(QStringLiteral("Programme unavailable"), QStringLiteral("The project programme could not be loaded."),
                  new PortalPanel(message, insets::card));
        return;
    }
    if (!m_project.hasValue() || !m_container) {
        if (m_subtitle != QLatin1String("Loading project programme.")) {
            showShell(QStringLiteral("Programme Planner"), QStringLiteral("Loading project programme."),
                      new PellorinLoadingState(QStringLiteral("Loading project programme.")));
        }
        return;
    }
    const Project project = m_project.value();
    // Both source reads must have answered, by value or by error. An imported draft does not
    // shorten this wait, although it takes precedence below.
    if (source && (!m_sourceRows || !m_sourceState)) {
        if (m_subtitle != QLatin1String("Copying former project programme.")) {
            showShell(QStringLiteral("Programme Planner"), QStringLiteral("Copying former project programme."),
                      new PellorinLoadingState(project.projectName));
        }
        return;
    }
    ProgrammePlannerInputs inputs;
    inputs.project = project;
    // The draft wins over the source's rows. With a draft of 12 tasks and a source of 40 rows, the
    // planner gets the 12 tasks, no source state, and hasImportedDraft set.
    inputs.programmeTasks = !m_draft.isEmpty() ? m_draft : m_sourceRows.value_or(QList<ProgrammeTask>());
    // The saved state belongs to the source's rows, so it is left out when a draft replaces them.
    inputs.sourceStateJson = m_draft.isEmpty() && source ? m_sourceState.value_or(std::nullopt) : std::nullopt;
    inputs.blankProgramme = m_options.blankProgramme;
    // The stored programme is loaded only when nothing else supplies the start: no source, no
    // blank request and no draft.
    inputs.loadSavedProgramme = !source && !m_options.blankProgramme && m_draft.isEmpty();
    inputs.fromExistingProgramme = source.has_value() || !m_draft.isEmpty();
    inputs.hasImportedDraft = !m_draft.isEmpty();
    inputs.backLocation = m_options.backLocation;
    inputs.backLabel = m_options.backLabel;
    inputs.onBack = m_options.onBack;
    // Created without a parent; adding it to the layout below makes this page its parent.
    m_planner = new ProgrammePlannerPage(inputs, appPlannerServices(*m_container, project));
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = m_planner;
    m_host->addWidget(m_planner);
}

} // namespace pellorin::planner
