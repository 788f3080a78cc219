/*
 * Runs a real CvrPage over in-memory data so that a test can drive it as a user would. The
 * constructor swaps the container's providers for ones that read this struct's own fields, so
 * those fields are both the test's input and its record of what happened. A test adds projects and
 * seeds documents first, then calls open(), and after that reaches the page through state(),
 * control() and the static dialog and button lookups. Those waits run the event loop, which is
 * what lets the page's coroutines advance.
 */
#pragma once
// A CVR page as the app builds it (its store over the app's storages, its real dialogs), shown in a
// window over the app's composition. The commercial documents live in memory, the workspace's
// projects are the test's and the save panel answers the test's path.

#include "composed_app.h"
#include "cvr_fake_commercial.h"

#include "core/platform/app_settings.h"
#include "core/platform/file_download.h"
#include "core/session/current_member.h"
#include "model/commercial/data/commercial_providers.h"
#include "features/cvr/presentation/cvr_page/cvr_page.h"
#include "model/projects/data/projects_providers.h"
#include "shared/kit/text_labels.h"
#include "state/provider_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <utility>

// Field order matters, since members are destroyed in reverse: the window goes before the
// container attached to it, and the temporary folder goes last of all.
struct CvrPageHost {
    QTemporaryDir dir;
    pellorin::testing::AppContainer container;
    std::shared_ptr<CvrFakeCommercialRemote> remote = std::make_shared<CvrFakeCommercialRemote>();
    QList<pellorin::Project> projects;
    // Where the save panel saves; none dismisses it.
    std::optional<QString> savePath;
    QStringList panelsShown; // the names the save panel proposed
    QWidget window;
    QPointer<pellorin::cvr::CvrPage> page;
    QStringList messages;

    CvrPageHost() {
        pellorin::detail::resetAppPlatform(dir.path());
        // The local copy lets the storage lambda hold the remote by shared pointer, not through
        // `this`. The project and save panel lambdas below capture `this` and so depend on the
        // host staying at one address.
        auto remote = this->remote;
        container.overrideProvider(
            pellorin::commercialStatementStorageProvider,
            pellorin::state::Provider<std::shared_ptr<pellorin::CommercialStatementStorage>>(
                [remote](pellorin::state::Ref &) {
                    // Each storage built gets a new, empty text store but the same remote, so the
                    // documents outlast a rebuilt storage.
                    return std::make_shared<pellorin::CommercialStatementStorage>(remote, cvrMemoryTextStore());
                },
                pellorin::state::Lifetime::KeepAlive, QStringLiteral("commercialStatementStorageProvider")));
        container.overrideProvider(pellorin::projectsProvider,
                                   pellorin::state::FutureProvider<QList<pellorin::Project>>(
                                       [this](pellorin::state::Ref &) -> QCoro::Task<QList<pellorin::Project>> {
                                           // The list is copied when the provider runs, so a
                                           // project added later is not in a result already given.
                                           // as_const keeps the member from being moved out of.
                                           co_return std::as_const(projects);
                                       }));
        container.overrideProvider(
            pellorin::currentWorkspaceMemberProvider,
            pellorin::state::FutureProvider<std::optional<pellorin::WorkspaceMember>>(
                [](pellorin::state::Ref &) -> QCoro::Task<std::optional<pellorin::WorkspaceMember>> {
                    co_return std::nullopt;
                }));
        pellorin::bindPort(
            container, pellorin::downloadSaveLocationPort,
            pellorin::SaveLocationChooser([this](QString, QString name) -> QCoro::Task<std::optional<QString>> {
                // The name is noted before the answer, so a dismissed panel is counted too.
                panelsShown.append(name);
                co_return std::as_const(savePath);
            }));
        pellorin::state::attachProviderContainer(&window, &container);
        window.resize(1500, 900);
    }
    ~CvrPageHost() {
        // The page goes while the container and platform it was built on still stand. The pointer
        // is null if open() was not called or the page is already gone, and deleting null does
        // nothing.
        delete page;
        // The members outlive this body, so the temporary folder still exists when the platform
        // lets go of its path.
        pellorin::detail::resetAppPlatform({});
    }

    pellorin::Project &addProject(const QString &id, const QString &name) {
        pellorin::Project project;
        project.id = id;
        project.projectName = name;
        project.workspaceId = QStringLiteral("w1");
        projects.append(project);
        // The reference points into the list and the next addProject() may invalidate it, so fill
        // in further fields before adding another project.
        return projects.last();
    }

    // Stores the project's document with these CVR records and statements ("MAIN" for "main").
    void seed(const QString &projectId, const QList<pellorin::CvrRecord> &records,
              const QStringList &statements = {QStringLiteral("main")}) {
        QJsonArray list;
        for (const pellorin::CvrRecord &record : records) {
            list.append(record.toJson());
        }
        QJsonArray statementList;
        for (const QString &id : statements) {
            statementList.append(QJsonObject{{"id", id}, {"name", id.toUpper()}});
        }
        // Goes straight into the rows, replacing an earlier document: `writes` is not raised and
        // `beforeWrite` does not run. The row still takes the next revision, so a save that
        // expects the earlier one matches nothing.
        remote->rows.insert(
            projectId,
            QJsonObject{{"project_id", projectId},
                        {"statement_json", QJsonObject{{"cvr_records", list}, {"financial_statements", statementList}}},
                        {"updated_at", remote->nextRevision()}});
    }

    // Opens the page of `projectId` and waits for its loaded body.
    bool open(const QString &projectId) {
        pellorin::cvr::CvrPage::Options options;
        options.projectId = projectId;
        page = new pellorin::cvr::CvrPage(options, &window);
        // A widget holds one layout, so call open() once per host.
        auto *column = new QVBoxLayout(&window);
        column->addWidget(page);
        window.show();
        if (!QTest::qWaitFor(
                [this] {
                    // The state can still be null on early polls, hence the check before asking
                    // for its body.
                    return page->pageState() && page->pageState()->bodyKind() == pellorin::cvr::CvrPageBodyKind::loaded;
                },
                5000)) {
            return false;
        }
        // Connected only after the body has loaded, so messages shown during loading are not
        // collected. With the page as context the connection ends when the page does.
        QObject::connect(page->pageState(), &pellorin::cvr::CvrPageState::messageShown, page,
                         [this](const QString &message) { messages.append(message); });
        return true;
    }

    // Dereferences both the page and its state, so use it only after open() has returned true.
    pellorin::cvr::CvrPageState &state() const { return *page->pageState(); }

    // The dialog named `name` if one is showing.
    static QDialog *shown(const QString &name) {
        // Dialogs are windows of their own, so the search covers the application's top-level
        // widgets, whichever host they belong to. A widget of that name that is no dialog gives
        // null.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == name && top->isVisible()) {
                return qobject_cast<QDialog *>(top);
            }
        }
        return nullptr;
    }
    // The dialog named `name`, once it is open.
    static QDialog *dialog(const QString &name) {
        QDialog *found = nullptr;
        // The predicate keeps what it found, so the dialog returned is the one seen by the last
        // poll. After three seconds without one the answer is null.
        if (!QTest::qWaitFor([&] { return (found = shown(name)) != nullptr; }, 3000)) {
            return nullptr;
        }
        return found;
    }

    // The page's shown control named `name` (a body being replaced may still hold a hidden one).
    QAbstractButton *control(const QString &name) const {
        for (QAbstractButton *candidate : page->findChildren<QAbstractButton *>(name)) {
            if (candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    }

    static QAbstractButton *button(const QWidget *root, const QString &text) {
        for (QAbstractButton *candidate : root->findChildren<QAbstractButton *>()) {
            // Compares the text that writtenText() gives, and skips hidden buttons with the same
            // text.
            if (pellorin::writtenText(candidate) == text && candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    }
};
