// The labour model's storage over a fake backend: where a load comes from (the server, the local
// copy, the blank model) and what the editor is told, the local copy kept per user and per project,
// and the order a save runs in: nothing after a step that failed, the CVR lines only for a saver
// with commercial access, their failure only after the model was stored.

#include "model/labour/data/project_labour_model_storage_shared.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/errors/app_error.h"

#include <QJsonDocument>
#include <QTest>

#include "labour_fixtures.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using namespace std::chrono_literals;

// Registers the enum with Qt's meta-type system, so that loadFallbacks_data can declare a column
// of it and QFETCH can read it back. The macro has to stand at global scope, outside any
// namespace.
Q_DECLARE_METATYPE(pellorin::LabourModelSource)

namespace {

const QString storeProject = QStringLiteral("p-store");

// What the fake server holds and does.
class FakeLabourRemote : public ProjectLabourModelRemote {
public:
    // Fail ends the read with an AppError, while Hang answers only after a second, which outlasts
    // the 200 ms limit storageOf sets and so ends as a timeout.
    enum class Read { Answer, Fail, Hang };
    Read readMode = Read::Answer;
    QJsonValue stored = QJsonValue::Null; // the model_json the read answers
    // Reported by both read and save. A save answered with false ends after the local copy,
    // without the CVR step.
    bool commercial = true;
    bool refuseSave = false;
    bool hangSave = false;
    // Holds just the saves that were accepted. A refused or hanging save leaves no entry here,
    // though its text is already in savedTexts.
    QList<QJsonObject> saved;
    QList<QByteArray> savedTexts; // the documents as the storage sent them
    // Points at the journal inside the test's FakeCopies and isn't owned. An accepted save writes
    // through it unchecked, so it has to be set before the first save, as init and copyFor do.
    QStringList *journal = nullptr;

    QCoro::Task<QJsonObject> read(QString) override {
        if (readMode == Read::Fail) {
            throw AppError(QStringLiteral("offline"));
        }
        if (readMode == Read::Hang) {
            co_await async::delay(1s); // past the limit; this fake may be gone by then
            co_return QJsonObject();
        }
        co_return QJsonObject{{QStringLiteral("model_json"), stored}, {QStringLiteral("commercial"), commercial}};
    }
    QCoro::Task<QJsonObject> save(QString, QJsonObject model) override {
        // Outlasts the 200 ms save limit in the same way as a hanging read. Nothing of this object
        // is touched after the wait, because the test may have dropped it by then.
        if (hangSave) {
            co_await async::delay(1s);
            co_return QJsonObject();
        }
        if (refuseSave) {
            throw AppError(QStringLiteral("You do not have access to change this labour model."));
        }
        // Recorded only once the hang and refusal cases are behind, so a "server" entry in the
        // journal means the model was really stored.
        saved.append(model);
        journal->append(QStringLiteral("server"));
        // The offset is spelled +00:00 here, while saveRunsInOrder compares with the same instant
        // spelled Z, so the storage has to parse the time rather than pass on its text.
        co_return QJsonObject{{QStringLiteral("updated_at"), QStringLiteral("2026-12-18T13:00:00.5+00:00")},
                              {QStringLiteral("commercial"), commercial}};
    }
    // Keeps the exact bytes, then lets the base class carry on to save() with the parsed object.
    // That gives the tests both forms of one document: savedTexts for byte comparisons, saved for
    // single fields.
    QCoro::Task<QJsonObject> saveText(QString projectId, QByteArray modelText) override {
        savedTexts.append(modelText);
        co_return co_await ProjectLabourModelRemote::saveText(std::move(projectId), std::move(modelText));
    }
    std::unique_ptr<LabourModelChangesFeed> watch(QString, std::function<void()>,
                                                  std::function<void(const QString &)>) override {
        return nullptr;
    }
};

// The device's settings, shared by the storages of one test as one computer's would be.
struct FakeCopies {
    QHash<QString, QString> values;
    // Makes write throw before it touches values, so the copy that was there before survives a
    // failed write.
    bool failWrites = false;
    QStringList journal;

    // Both functions capture this object, so it must outlive each storage that was given the store
    // and must not move. The test keeps it as a member and resets it by assignment for that
    // reason.
    LabourModelCopyStore store() {
        return {[this](const QString &key) -> std::optional<QString> {
                    // A missing key gives nullopt rather than an empty text, so "no copy" stays
                    // distinct from a copy that holds nothing.
                    return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
                },
                [this](QString key, QString text) { return write(std::move(key), std::move(text)); }};
    }
    // Being a coroutine, it delivers the "disk full" error to whoever awaits the task, as a real
    // asynchronous write would. The parameters are taken by value so that they live as long as the
    // coroutine does.
    QCoro::Task<> write(QString key, QString text) {
        if (failWrites) {
            throw AppError(QStringLiteral("disk full"));
        }
        values.insert(key, text);
        journal.append(QStringLiteral("copy"));
        co_return;
    }
};

// Replaces the blank model's own roles with a single one, so the first role's name tells where a
// loaded model came from: "Server Joiner", "Copy Joiner", or "Site Manager" for the blank model.
ProjectLabourModel storeModel(const QString &projectId, const QString &roleName) {
    ProjectLabourModel model = ProjectLabourModel::blank(projectId);
    model.roles = {labourRole(QStringLiteral("r1"), roleName, QStringLiteral("main-works"), 30)};
    model.roles[0].weeks.insert(labourWeek(QDate(2026, 3, 2), 2));
    return model;
}

QJsonObject storeDocument(const ProjectLabourModel &model) {
    return QJsonDocument::fromJson(model.toJsonText()).object();
}

// Gives an empty name for a model without roles, so a comparison fails with a message instead of
// reading past an empty list.
QString firstRole(const ProjectLabourModel &model) {
    return model.roles.isEmpty() ? QString() : model.roles.first().name;
}

class TestLabourModelStorage : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeLabourRemote> remote;
    FakeCopies copies;
    QStringList synced; // projects whose CVR lines were synchronised
    // Makes the last step of a save throw, when the server and the local copy already have the
    // model.
    bool failSync = false;

    // Builds a fresh storage on each call, but all of them share the one set of copies, as several
    // sessions on one computer would. A null `over` means the test's own remote, so a storage
    // without any backend can't be made here; noBackend constructs its own.
    std::shared_ptr<ProjectLabourModelStorage> storageOf(const std::optional<QString> &userId,
                                                         std::shared_ptr<ProjectLabourModelRemote> over = nullptr) {
        LabourCvrSync sync{[this](ProjectLabourModel model) { return syncFor(std::move(model)); }};
        ProjectLabourModelStorage::Limits limits;
        // Both limits lie well below the fake's one second wait, so a hanging call always runs
        // into them, and a timeout row costs a fraction of a second for each call.
        limits.read = 200ms;
        limits.save = 200ms;
        return std::make_shared<ProjectLabourModelStorage>(over ? over : remote, userId, sync, copies.store(), limits);
    }
    // Journals the project only on success, so a "cvr p-store" entry proves that the step ran to
    // its end.
    QCoro::Task<> syncFor(ProjectLabourModel model) {
        if (failSync) {
            throw AppError(QStringLiteral("commercial document changed"));
        }
        copies.journal.append(QStringLiteral("cvr ") + model.projectId);
        co_return;
    }
    // Leaves a copy of `model` written for `userId`, as a save by that user on this computer would.
    void copyFor(const std::optional<QString> &userId, const ProjectLabourModel &model, const QString &key) {
        // Saves through a separate fake, so the remote under test keeps its saved lists empty and
        // its failure settings don't disturb the preparation.
        auto other = std::make_shared<FakeLabourRemote>();
        other->journal = &copies.journal;
        ProjectLabourModel saved = model;
        async::waitForTask(storageOf(userId, other)->saveProjectLabourModel(saved));
        // A save files the copy under the model's own project. With a different key the entry is
        // moved there, which leaves a copy whose key names one project and whose content names
        // another.
        if (key != model.projectId) {
            copies.values.insert(ProjectLabourModelStorage::localKey(key),
                                 copies.values.take(ProjectLabourModelStorage::localKey(model.projectId)));
        }
    }

private Q_SLOTS:
    void init() {
        remote = std::make_shared<FakeLabourRemote>();
        // Assigned in place, so the address of the member, which the stores capture and the
        // journal pointer refers to, stays the same from test to test.
        copies = FakeCopies();
        remote->journal = &copies.journal;
        failSync = false;
    }

    void loadFallbacks_data() {
        // Passed as a plain int because only LabourModelSource is registered as a meta-type;
        // loadFallbacks casts it back.
        QTest::addColumn<int>("read"); // FakeLabourRemote::Read
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("copyOf"); // "": no copy; else the user the copy was written for
        QTest::addColumn<LabourModelSource>("source");
        QTest::addColumn<QString>("role"); // the first role of what is loaded
        QTest::addColumn<bool>("copyRefreshed");

        const QJsonValue server = storeDocument(storeModel(storeProject, QStringLiteral("Server Joiner")));
        // An object for the right project whose roles can't be read. It counts as a stored model
        // that failed to load, unlike the bare string "x" further down, which counts as no stored
        // model at all.
        const QJsonValue unreadable = QJsonObject{{QStringLiteral("project_id"), storeProject},
                                                  {QStringLiteral("roles"), QStringLiteral("not a list")}};
        const int answer = int(FakeLabourRemote::Read::Answer);
        const int fail = int(FakeLabourRemote::Read::Fail);
        const int hang = int(FakeLabourRemote::Read::Hang);
        QTest::newRow("server document") << answer << server << "u1" << LabourModelSource::Server << "Server Joiner"
                                         << true;
        QTest::newRow("no stored model, a copy") << answer << QJsonValue(QJsonValue::Null) << "u1"
                                                 << LabourModelSource::NoStoredModel << "Copy Joiner" << false;
        QTest::newRow("no stored model, no copy") << answer << QJsonValue(QJsonValue::Null) << ""
                                                  << LabourModelSource::NoStoredModel << "Site Manager" << false;
        QTest::newRow("stored document not an object") << answer << QJsonValue(QStringLiteral("x")) << ""
                                                       << LabourModelSource::NoStoredModel << "Site Manager" << false;
        QTest::newRow("stored document unreadable, a copy")
            << answer << unreadable << "u1" << LabourModelSource::UnreadableStored << "Copy Joiner" << false;
        QTest::newRow("stored document unreadable, no copy")
            << answer << unreadable << "" << LabourModelSource::UnreadableStored << "Site Manager" << false;
        // The server document is set although the read fails, so "Copy Joiner" can only have come
        // from the copy.
        QTest::newRow("offline, a copy") << fail << server << "u1" << LabourModelSource::LocalCopy << "Copy Joiner"
                                         << false;
        QTest::newRow("offline, no copy")
            << fail << server << "" << LabourModelSource::Blank << "Site Manager" << false;
        QTest::newRow("timed out, a copy")
            << hang << server << "u1" << LabourModelSource::LocalCopy << "Copy Joiner" << false;
        // The copy lies under this project's key but was written for u2, so u1 gets the blank
        // model instead.
        QTest::newRow("offline, another user's copy")
            << fail << server << "u2" << LabourModelSource::Blank << "Site Manager" << false;
    }
    void loadFallbacks() {
        QFETCH(int, read);
        QFETCH(QJsonValue, stored);
        QFETCH(QString, copyOf);
        QFETCH(LabourModelSource, source);
        QFETCH(QString, role);
        QFETCH(bool, copyRefreshed);
        if (!copyOf.isEmpty()) {
            copyFor(copyOf, storeModel(storeProject, QStringLiteral("Copy Joiner")), storeProject);
        }
        remote->readMode = FakeLabourRemote::Read(read);
        remote->stored = stored;
        const auto storage = storageOf(QStringLiteral("u1"));

        const LoadedProjectLabourModel loaded =
            async::waitForTask(storage->loadProjectLabourModelForEditing(storeProject));
        QCOMPARE(loaded.source, source);
        QCOMPARE(firstRole(loaded.model), role);
        QCOMPARE(loaded.model.projectId, storeProject);
        // NoStoredModel is left out even when a copy was used: the server answered that it has
        // nothing, so saving can't overwrite a model the user hasn't seen. The three sources named
        // here hide a stored model or a failed read.
        const bool refused = source == LabourModelSource::LocalCopy || source == LabourModelSource::Blank ||
                             source == LabourModelSource::UnreadableStored;
        QCOMPARE(loaded.isFallbackAfterFailure(), refused);
        // Readers get the same model without being told where it came from.
        QCOMPARE(firstRole(async::waitForTask(storage->loadProjectLabourModel(storeProject))), role);
        // A good server read becomes the copy; nothing else writes it.
        const std::optional<ProjectLabourModel> copy = storage->readCachedProjectLabourModel(storeProject);
        if (copyRefreshed) {
            QVERIFY(copy);
            QCOMPARE(firstRole(*copy), QStringLiteral("Server Joiner"));
        } else if (copyOf == QLatin1String("u1")) {
            // An absent copy becomes a model without roles, so the comparison fails cleanly rather
            // than dereferencing an empty optional.
            QCOMPARE(firstRole(copy.value_or(ProjectLabourModel())), QStringLiteral("Copy Joiner"));
        } else {
            // Covers the rows without a copy and the one with u2's copy. A blank model handed out
            // by the load must not have been written as u1's copy.
            QVERIFY(!copy);
        }
    }

    void copiesArePerUserAndProject() {
        copyFor(QStringLiteral("u1"), storeModel(QStringLiteral("p-other"), QStringLiteral("Elsewhere")), storeProject);
        remote->readMode = FakeLabourRemote::Read::Fail;
        // A copy naming another project stands in for a failed read, but is not this project's copy.
        const auto storage = storageOf(QStringLiteral("u1"));
        QCOMPARE(firstRole(async::waitForTask(storage->loadProjectLabourModel(storeProject))),
                 QStringLiteral("Elsewhere"));
        QVERIFY(!storage->readCachedProjectLabourModel(storeProject));

        // Key and project agree this time, so the new copy simply overwrites the mismatched one.
        copyFor(QStringLiteral("u1"), storeModel(storeProject, QStringLiteral("Mine")), storeProject);
        QCOMPARE(firstRole(storage->readCachedProjectLabourModel(storeProject).value_or(ProjectLabourModel())),
                 QStringLiteral("Mine"));
        // Another user on the same computer, or nobody signed in, never sees it.
        QVERIFY(!storageOf(QStringLiteral("u2"))->readCachedProjectLabourModel(storeProject));
        QVERIFY(!storageOf(std::nullopt)->readCachedProjectLabourModel(storeProject));
        QCOMPARE(firstRole(async::waitForTask(storageOf(QStringLiteral("u2"))->loadProjectLabourModel(storeProject))),
                 QStringLiteral("Site Manager"));
        // Garbage in the key reads as no copy.
        copies.values.insert(ProjectLabourModelStorage::localKey(storeProject), QStringLiteral("{not json"));
        QVERIFY(!storage->readCachedProjectLabourModel(storeProject));
    }

    void saveRunsInOrder_data() {
        QTest::addColumn<QString>("failure"); // "", "refused", "timeout", "copy", "cvr"
        QTest::addColumn<bool>("commercial");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<bool>("copyWritten");
        const QString cvr = QStringLiteral("cvr ") + storeProject;
        QTest::newRow("all steps") << "" << true << QStringList{"server", "copy", cvr} << true;
        QTest::newRow("without commercial access no CVR sync") << "" << false << QStringList{"server", "copy"} << true;
        QTest::newRow("refused: nothing after it") << "refused" << true << QStringList{} << false;
        QTest::newRow("timed out: nothing after it") << "timeout" << true << QStringList{} << false;
        // The server already has the new model when the write fails, so the journal ends at
        // "server" and the copy still reads "Before".
        QTest::newRow("copy fails: no CVR sync") << "copy" << true << QStringList{"server"} << false;
        QTest::newRow("CVR sync fails after the model was stored")
            << "cvr" << true << QStringList{"server", "copy"} << true;
    }
    void saveRunsInOrder() {
        QFETCH(QString, failure);
        QFETCH(bool, commercial);
        QFETCH(QStringList, journal);
        QFETCH(bool, copyWritten);
        copyFor(QStringLiteral("u1"), storeModel(storeProject, QStringLiteral("Before")), storeProject);
        // Preparing the "Before" copy ran a complete save and journalled its steps. They're
        // cleared here, and the failure switches are set only afterwards, since they would have
        // made the preparation fail too.
        copies.journal.clear();
        remote->commercial = commercial;
        remote->refuseSave = failure == QLatin1String("refused");
        remote->hangSave = failure == QLatin1String("timeout");
        copies.failWrites = failure == QLatin1String("copy");
        failSync = failure == QLatin1String("cvr");
        const auto storage = storageOf(QStringLiteral("u1"));

        // Taken before the save starts, as the lower bound for the time stamped into the document.
        const Instant before = Instant::now();
        bool raised = false;
        // In a failing row, raised becomes true only if the kind of exception fits: a TimeoutError
        // for "timeout", an AppError for the others. A refusal that surfaced as a timeout would
        // leave it false and fail the comparison below.
        try {
            const SavedProjectLabourModel saved =
                async::waitForTask(storage->saveProjectLabourModel(storeModel(storeProject, QStringLiteral("After"))));
            QCOMPARE(saved.commercial, commercial);
            QCOMPARE(saved.updatedAt, Instant::parse(QStringLiteral("2026-12-18T13:00:00.5Z")));
        } catch (const async::TimeoutError &) {
            raised = failure == QLatin1String("timeout");
        } catch (const AppError &error) {
            raised = !failure.isEmpty() && failure != QLatin1String("timeout");
            QVERIFY(!error.message().isEmpty());
        }
        QCOMPARE(raised, !failure.isEmpty());
        QCOMPARE(copies.journal, journal);
        QCOMPARE(firstRole(storage->readCachedProjectLabourModel(storeProject).value_or(ProjectLabourModel())),
                 copyWritten ? QStringLiteral("After") : QStringLiteral("Before"));
        // The refused and timed out rows store nothing, so there is no document to look at.
        if (!remote->saved.isEmpty()) {
            // The document sent carries the time of saving.
            const auto stamped = Instant::parse(remote->saved.last().value(QStringLiteral("updated_at")).toString());
            // Written as "not earlier" so that a stamp equal to `before` passes when the clock
            // hasn't moved on.
            QVERIFY(stamped && !(*stamped < before));
            // It went as its stored text, the text the local copy keeps.
            QCOMPARE(remote->savedTexts.size(), remote->saved.size());
            const QByteArray sent = remote->savedTexts.last();
            // Reading the sent text and writing it again gives the same bytes, so what went out is
            // the form toJsonText produces.
            QCOMPARE(ProjectLabourModel::fromJsonText(sent).toJsonText(), sent);
            if (copyWritten) {
                QVERIFY(copies.values.value(ProjectLabourModelStorage::localKey(storeProject))
                            .contains(QString::fromUtf8(sent)));
            }
        }
    }

    // A model large enough to be written on a worker goes out and into the copy as the same text,
    // the model's own with the time of saving.
    void aLargeModelIsSavedAsItsText() {
        ProjectLabourModel model = storeModel(storeProject, QStringLiteral("Large"));
        // The first pass, w = 0, falls on 2 March 2026, the week storeModel has already filled. A
        // date is held once, so the role ends with 2100 weeks, not 2101. The quantities run 1, 2,
        // 3 and start again.
        for (int w = 0; w < 2100; ++w) {
            model.roles[0].weeks.insert(labourWeek(QDate(2026, 3, 2).addDays(7 * w), 1 + w % 3));
        }
        const auto storage = storageOf(QStringLiteral("u1"));
        async::waitForTask(storage->saveProjectLabourModel(model));
        QCOMPARE(remote->savedTexts.size(), 1);
        const QByteArray sent = remote->savedTexts.first();
        const ProjectLabourModel back = ProjectLabourModel::fromJsonText(sent);
        QVERIFY(back.updatedAt);
        // The time of saving is known only to the storage, so it's taken over from the sent
        // document; after that the two texts have to match byte for byte.
        model.updatedAt = back.updatedAt;
        QCOMPARE(sent, model.toJsonText());
        QVERIFY(
            copies.values.value(ProjectLabourModelStorage::localKey(storeProject)).contains(QString::fromUtf8(sent)));
        QCOMPARE(storage->readCachedProjectLabourModel(storeProject)->roles.first().weeks.size(), 2100);
    }

    // A null backend makes a save fail with an AppError, while a load falls through to the blank
    // model with its three roles, as init has left no copy. The empty LabourCvrSync is enough
    // because the save never gets that far.
    void noBackend() {
        const auto storage =
            std::make_shared<ProjectLabourModelStorage>(nullptr, QStringLiteral("u1"), LabourCvrSync{}, copies.store());
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(storage->saveProjectLabourModel(
                                               storeModel(storeProject, QStringLiteral("x")))));
        const LoadedProjectLabourModel loaded =
            async::waitForTask(storage->loadProjectLabourModelForEditing(storeProject));
        QCOMPARE(loaded.source, LabourModelSource::Blank);
        QCOMPARE(loaded.model.roles.size(), 3);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestLabourModelStorage)
#include "test_labour_model_storage.moc"
