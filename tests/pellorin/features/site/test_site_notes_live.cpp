// A Variation site note against the test backend: the note, its resource estimate, the pending
// variation and the link-back are written together; a failed statement step leaves neither note nor
// estimate behind; without a network route nothing is written. The pending variation is stood in
// for by a recording function, except through the app's own port.

#include "features/site/data/site_notes_port.h"
#include "model/records/domain/site_notes.h"
#include "features/site/presentation/site_note_capture.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "shared/kit/form_fields.h"
#include "site_notes_fake.h"

#include "async/wait_for.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "model/members/data/auth_repository.h"
#include "model/projects/data/project_data_providers.h"
#include "model/projects/data/projects_repository.h"
#include "model/records/data/project_action_items_providers.h"
#include "core/session/active_workspace.h"
#include "state/provider_scope.h"

#include "backend_http.h"
#include "live_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include "composed_app.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using pellorin::async::waitForTask;

namespace {

// A free coroutine taking its arguments by value, so they live in its own frame. A lambda that
// were itself the coroutine would lose its captures once the lambda object was gone. The id is
// logged before the failure, so a failed call is still counted.
QCoro::Task<QString> appendVariationLive(std::shared_ptr<QStringList> log, bool fail, QString noteId) {
    log->append(noteId);
    if (fail) {
        throw AppError(QStringLiteral("The financial statement could not be saved."));
    }
    co_return QStringLiteral("Variation item 1");
}

QCoro::Task<bool> routeLive(bool online) { co_return online; }

// All tests share one signed-up account, workspace and project, and run in the order they are
// declared. The first expects exactly one stored note, so it must stay ahead of tests that write;
// the failure and offline tests compare with counts taken at their own start.
class SiteNotesLiveTest : public QObject {
    Q_OBJECT

    backend::BackendClient *client = nullptr;
    std::shared_ptr<ClientAccountsBackend> accounts;
    // Declared before the container, so it is destroyed after it and the directory outlives the
    // objects that may use it.
    QTemporaryDir dir;
    std::unique_ptr<state::ProviderContainer> container;
    Project project;

    // Fills in what the Variation notes have in common, leaving the title to tell them apart. The
    // cost is text with a thousands separator, and the due date is always seven days ahead of the
    // run.
    site::SiteNoteDraft variationDraft(const QString &title) const {
        site::SiteNoteDraft draft;
        draft.category = QStringLiteral("Variation");
        draft.title = title;
        draft.costImpact = QStringLiteral("1,250");
        draft.dueDate = QDateTime::currentDateTime().addDays(7);
        return draft;
    }

    // Names the main-works statement and one labour line: 2 people at 4 hours each, 8 hours in
    // all.
    SiteVariationExtras extras() const {
        VariationResourceItem labour;
        labour.description = QStringLiteral("Groundworker");
        labour.quantity = 2;
        labour.hoursPerPerson = 4;
        return SiteVariationExtras{QStringLiteral("main-works"), {labour}, QStringLiteral("Half a day")};
    }

    QList<ProjectActionItem> storedNotes() {
        const auto repository = container->read(projectActionItemsRepositoryProvider);
        return waitForTask(repository->listForProject(project.id));
    }

    // The estimates are keyed by the id of the note they belong to, which lets a test look one up
    // directly from a stored note.
    QMap<QString, VariationResourceEstimate> storedEstimates() {
        const auto repository = container->read(variationResourceEstimatesRepositoryProvider);
        return waitForTask(repository->listForProject(project.id));
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        client = liveProcessClient();
        accounts = std::make_shared<ClientAccountsBackend>(*client);
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        // A unique address lets the suite run again on a backend that still holds earlier
        // accounts. The sign-up comes before the container, whose active workspace is read
        // straight afterwards.
        waitForTask(auth.signUp(true, "Notes Co", uniqueEmail("notes.admin"), "Nia Notes", testPassword, "0700 4"));
        // The platform is pointed at the temporary directory before the container exists, so
        // nothing built from the container starts out with other settings.
        pellorin::detail::resetAppPlatform(dir.path());
        container = std::make_unique<testing::AppContainer>();
        const std::optional<Workspace> workspace = waitForTask(container->future(activeWorkspaceProvider));
        QVERIFY(workspace);
        const auto projects = std::make_shared<ProjectsRepository>(accounts);
        ProjectDraft draft;
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspace->id;
        draft.values.projectName = QStringLiteral("Quay Street");
        draft.values.status = ProjectStatus::active;
        project = waitForTask(projects->createProject(draft));
        // Set on the local copy only, after the project has been created, so the notes see a site
        // manager that was not part of the create request.
        project.siteManagerName = QStringLiteral("Sam Site");
    }
    void cleanupTestCase() {
        // The container goes first, while the platform and the client it was built on still exist.
        // The client is null when the setup ended before making one, hence the check.
        container.reset();
        pellorin::detail::resetAppPlatform({});
        if (client) {
            pellorin::testing::endProcessClient();
        }
    }

    void variationWritesEverything() {
        auto log = std::make_shared<QStringList>();
        auto port = containerSiteNotesPort(*container);
        // Only the statement step is replaced; the rest of the port still writes through the
        // container. The lambda is an ordinary function that hands its values to the coroutine.
        port->appendPendingVariation = [log](Project, ProjectActionItem note, std::optional<QString>) {
            return appendVariationLive(log, false, note.id);
        };
        const ProjectActionItem note =
            site::siteNoteRecord(project, {}, QStringLiteral("report-1"), variationDraft(QStringLiteral("Extra kerb")),
                                 Instant::now(), extras().statementId);
        waitForTask(writeSiteNote(port, project, note, extras()));
        const QList<ProjectActionItem> stored = storedNotes();
        QCOMPARE(stored.size(), 1);
        const ProjectActionItem saved = stored.first();
        // The stored reference is the very text returned by the statement step, which shows it was
        // linked back. A missing reference becomes an empty string and fails the comparison.
        QCOMPARE(saved.linkedCommercialReference.value_or(QString()), QStringLiteral("Variation item 1"));
        QCOMPARE(saved.status, QStringLiteral("Pending"));
        QVERIFY(saved.tags.contains(QStringLiteral("offline-write:create:") + note.id));
        QCOMPARE(*log, QStringList{saved.id});
        const QMap<QString, VariationResourceEstimate> estimates = storedEstimates();
        QVERIFY(estimates.contains(saved.id));
    }

    void failedStatementLeavesNothing() {
        // Notes from earlier tests are still stored, so the counts are taken first and compared
        // afterwards, not expected to be zero.
        const int notesBefore = int(storedNotes().size());
        const int estimatesBefore = int(storedEstimates().size());
        auto log = std::make_shared<QStringList>();
        auto port = containerSiteNotesPort(*container);
        port->appendPendingVariation = [log](Project, ProjectActionItem note, std::optional<QString>) {
            return appendVariationLive(log, true, note.id);
        };
        const ProjectActionItem note =
            site::siteNoteRecord(project, {}, QStringLiteral("report-1"), variationDraft(QStringLiteral("Moved gully")),
                                 Instant::now(), extras().statementId);
        bool failed = false;
        try {
            waitForTask(writeSiteNote(port, project, note, extras()));
        } catch (const AppError &error) {
            failed = true;
            QCOMPARE(error.message(), QStringLiteral("The financial statement could not be saved."));
        }
        QVERIFY(failed);
        // One logged call shows that the write got as far as the statement step, and tried it
        // once, before it failed.
        QCOMPARE(log->size(), 1);
        QCOMPARE(int(storedNotes().size()), notesBefore);
        QCOMPARE(int(storedEstimates().size()), estimatesBefore);
    }

    // The app's own port as the composition root binds it: a Variation of a project with two
    // statements asks which one, and its pending line lands there numbered after that statement's
    // lines, every other entry of the document kept.
    void variationThroughTheAppsPortReachesTheChosenStatement() {
        const auto storage = container->read(commercialStatementStorageProvider);
        QVERIFY(storage);
        // The document holds item 3 for the LOI statement, item 9 for the main one and an entry
        // that is not an object. Numbering by the chosen statement gives 3 + 1 = 4; numbering over
        // the whole list would give 10.
        const QString stored = QStringLiteral(R"({"vat_rate":"20","financial_statements":[
            {"id":"loi-works","name":"LOI","authorised_value":12500},{"id":"main-works","name":"Main","authorised_value":80000}],
            "variations":[{"id":1,"item":"3","financial_statement_id":"loi-works"},"stray",
                          {"id":2,"item":"9","financial_statement_id":"main-works"}]})");
        waitForTask(storage->saveCommercialStatementJson(project.id, stored));
        const auto port = containerSiteNotesPort(*container);
        QVERIFY(port->appendPendingVariation);

        QWidget window;
        window.resize(390, 844);
        window.show();
        auto *sheet = new MobileCaptureSheet(port, project, {}, QStringLiteral("report-1"), &window);
        sheet->applySelectedCategory(QStringLiteral("Variation"));
        sheet->findChild<TextField *>(QStringLiteral("siteNoteTitle"))->setText(QStringLiteral("Chosen gully"));
        QSignalSpy saved(sheet, &MobileCaptureSheet::saved);
        // The answer has to be arranged before saving, because the wait below does not return
        // until the save is done and the save is waiting for this question. The choice is written
        // from the statement's name and its authorised value of 12500.
        answerDialogLater(QStringLiteral("chooseFinancialStatement"), QStringLiteral("LOI — GBP 12,500.00"));
        waitForTask(sheet->save());
        QVERIFY2(!saved.isEmpty(), qPrintable(sheet->message()));

        ProjectActionItem note;
        // The project also holds notes from other tests, so this one is found by its title. If
        // none matches, the id stays empty and the check below fails.
        for (const ProjectActionItem &record : storedNotes()) {
            if (record.title == QStringLiteral("Chosen gully")) {
                note = record;
            }
        }
        QVERIFY(!note.id.isEmpty());
        QCOMPARE(note.linkedCommercialReference.value_or(QString()), QStringLiteral("Variation item 4"));
        const auto text = waitForTask(storage->loadLatestCommercialStatementJson(project.id));
        QVERIFY(text);
        const QJsonArray lines = QJsonDocument::fromJson(text->toUtf8()).object()["variations"].toArray();
        // Three entries plus the new line make 4. The new one is last, at index 3, and the stray
        // string keeps its place at index 1.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[1].toString(), QStringLiteral("stray"));
        const QJsonObject line = lines[3].toObject();
        QCOMPARE(line["item"].toString(), QStringLiteral("4"));
        QCOMPARE(line["financial_statement_id"].toString(), QStringLiteral("loi-works"));
        QCOMPARE(line["source_action_id"].toString(), note.id);
        QCOMPARE(line["status"].toString(), QStringLiteral("Pending"));
    }

    void offlineVariationIsRefused() {
        const int notesBefore = int(storedNotes().size());
        auto port = containerSiteNotesPort(*container);
        auto log = std::make_shared<QStringList>();
        port->appendPendingVariation = [log](Project, ProjectActionItem note, std::optional<QString>) {
            return appendVariationLive(log, false, note.id);
        };
        // Only the answer about the network is changed, so the refusal comes from that and not
        // from the backend. It has its own exception type; any other error would escape the catch
        // and fail the test.
        port->hasNetworkRoute = [] { return routeLive(false); };
        const ProjectActionItem note = site::siteNoteRecord(
            project, {}, QStringLiteral("report-1"), variationDraft(QStringLiteral("Offline kerb")), Instant::now());
        bool refused = false;
        try {
            waitForTask(writeSiteNote(port, project, note, extras()));
        } catch (const VariationNeedsConnection &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(int(storedNotes().size()), notesBefore);
        const auto queue = container->read(offlineActionQueueProvider);
        // A refused variation is not kept for later either: the offline queue has nothing waiting.
        QCOMPARE(queue->pendingCount(), 0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(SiteNotesLiveTest)
#include "test_site_notes_live.moc"
