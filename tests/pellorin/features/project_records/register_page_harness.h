/*
 * Puts the register page on a host window whose provider container hands out the test's remote and
 * an offline queue stored in a temporary folder. The constructor sets up the container and host,
 * `open` or `openWith` then builds the page, and the lookup and click helpers work on that page.
 * They dereference `page` unchecked, so one of the two must run first.
 */
#pragma once

// The records register page in a window of its own, over a records port of the test's choosing
// (the in-memory table or the test backend), with deletes confirmed without a dialog.

#include "model/records/data/project_action_items_providers.h"
#include "composed_app.h"
#include "features/project_records/presentation/project_actions_page.h"
#include "features/project_records/presentation/record_register_views.h"
#include "features/project_records/presentation/record_view_parts.h"
#include "state/provider_scope.h"

#include <QTemporaryDir>
#include <QToolButton>

namespace pellorin::testing {

struct RegisterPageHarness {
    // Members are destroyed in reverse order: the host goes first and takes its child page along,
    // then the container, and last the folder that holds the queue's database. Moving `dir` or
    // `container` below `host` would pull them away while the page still exists.
    QTemporaryDir dir;
    testing::AppContainer container;
    QWidget host;
    project_records::ProjectActionsPage *page = nullptr;

    explicit RegisterPageHarness(std::shared_ptr<ActionRecordsRemote> remote) {
        const QString folder = dir.path();
        container.overrideProvider(
            actionRecordsRemoteProvider,
            state::StateProvider<std::shared_ptr<ActionRecordsRemote>>{
                [remote](state::Ref &) -> std::shared_ptr<ActionRecordsRemote> { return remote; }});
        // The lambdas capture the folder path by value, and the database is opened only when the
        // queue runs its opener.
        container.overrideProvider(
            offlineActionQueueProvider, state::Provider<std::shared_ptr<OfflineActionQueue>>{[folder](state::Ref &) {
                return std::make_shared<OfflineActionQueue>(
                    [folder]() -> QCoro::Task<std::shared_ptr<store::DocumentDatabase>> {
                        co_return store::DatabaseFactory(folder).open(QStringLiteral("register-queue.db"), 1);
                    });
            }});
        state::attachProviderContainer(&host, &container);
        host.resize(1600, 1000);
    }

    void open(std::optional<QString> section, const QString &projectId = QStringLiteral("p-1"),
              const QString &workspaceId = QStringLiteral("w-1"), bool handOverProject = true) {
        openWith(std::move(section), project_records::ProjectActionsPage::Services::standard(), projectId, workspaceId,
                 handOverProject);
    }

    void openWith(std::optional<QString> section, project_records::ProjectActionsPage::Services services,
                  const QString &projectId = QStringLiteral("p-1"), const QString &workspaceId = QStringLiteral("w-1"),
                  bool handOverProject = true) {
        project_records::ProjectActionsPage::Options options;
        options.projectId = projectId;
        Project project;
        project.id = projectId;
        project.workspaceId = workspaceId;
        project.projectName = QStringLiteral("Mill Lane");
        // With handOverProject false the page gets the project id alone, and workspaceId and the
        // project name go unused.
        if (handOverProject) {
            options.project = project;
        }
        options.initialSection = std::move(section);
        // This and currentLocation replace whatever the caller put into `services`, so a test
        // cannot script those two through `openWith`.
        services.commands = [](QWidget *context) {
            project_records::RecordCommands::Services commands =
                project_records::RecordCommands::Services::standard(context);
            commands.confirm = [](QWidget *, QString, QString) -> QCoro::Task<bool> { co_return true; };
            return commands;
        };
        services.currentLocation = [projectId] { return QStringLiteral("/projects/") + projectId + "/actions"; };
        // The host owns the page as its Qt parent, so the plain pointer needs no delete.
        page = new project_records::ProjectActionsPage(std::move(options), std::move(services), &host);
        host.show();
    }

    template<typename T>
    T *find(const QString &name) const {
        return page->findChild<T *>(name);
    }
    project_records::ActionRegister *registerList() const {
        return find<project_records::ActionRegister>(QStringLiteral("records-register"));
    }
    // Opens every day of the register list that is closed.
    void expandDays() const {
        for (project_records::RecordDateGroupSection *day :
             page->findChildren<project_records::RecordDateGroupSection *>()) {
            if (!day->expanded()) {
                day->header()->click();
            }
        }
    }
    QWidget *row(const QString &id) const { return find<QWidget>(QStringLiteral("record-row-") + id); }
    // The signal is emitted directly with the index of the status text, without opening the list.
    // The row and its status field must exist, as neither lookup is checked.
    void chooseStatus(const QString &id, const QString &status) const {
        auto *field = row(id)->findChild<project_records::ActionStatusSelectField *>(QStringLiteral("record-status"));
        Q_EMIT field->activated(field->findText(status));
    }
    // The click is enough, since the confirm service set in `openWith` answers yes at once.
    void deleteRow(const QString &id) const {
        row(id)->findChild<QToolButton *>(QStringLiteral("record-delete"))->click();
    }
};

} // namespace pellorin::testing
