// The programme task repository (missing tables, paging, the one-call date shift) and the trade
// template storage (which copy wins, which keys it uses, when it writes) against a recording backend.

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "fake_programme_remote.h"
#include "model/programme/data/programme_providers.h"
#include "model/programme/data/programme_repository.h"
#include "features/planner/data/trade_template_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;
using pellorin::testing::write;
using programme_testing::FakeProgrammeRemote;

namespace {

// The index goes into the id, which lets a test tell from the ids which rows came back and in what
// order.
QJsonObject taskRow(int index, const QString &projectId) {
    return {{"id", QStringLiteral("t%1").arg(index)}, {"project_id", projectId}, {"task_name", "Task"}};
}
// Rows of p1 (and one of p2 every 100th row) served in the order and ranges asked for.
QJsonArray pageOf(const ProgrammeRowRead &read, int total) {
    QJsonArray rows;
    // The range includes both its ends, so 0 to 999 is a thousand rows; the total cuts the last
    // page short. The range is read without a check, so this serves paged reads only.
    for (qint64 i = read.range->first; i <= read.range->second && i < total; ++i) {
        // Row 0 belongs to p2, and so does each hundredth row after it.
        rows << taskRow(int(i), i % 100 == 0 ? "p2" : "p1");
    }
    return rows;
}
// The marker is the only trade in the template, so it identifies the copy and also makes two
// templates differ in content. An empty time leaves the updatedAt key out altogether.
QString templateText(const QString &updatedAt, const QString &marker) {
    QJsonObject document{{"trades", QJsonArray{marker}}};
    if (!updatedAt.isEmpty()) {
        document.insert("updatedAt", updatedAt);
    }
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

} // namespace

class TestProgrammeRepositoryAndTemplates : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with the repository or storage under test, so a change made here in mid-test reaches
    // an object that already exists.
    std::shared_ptr<FakeProgrammeRemote> remote;

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so recorded calls and
    // scripted answers never carry over.
    void init() {
        // The function name and the data tag give each case its own settings path. Without that, a
        // template written by one row could be read by the next. The tag is null for a test
        // without data and then adds nothing.
        pellorin::detail::resetAppPlatform(m_dir.path() + "/" + QTest::currentTestFunction() + QTest::currentDataTag());
        // Waits for the platform to be ready before a test body reads or writes settings.
        async::waitForTask(initialiseAppPlatform());
        remote = std::make_shared<FakeProgrammeRemote>();
    }

    // Three codes mean that there is no table to read for this user, and the list is then empty.
    // Any other code has to reach the caller, or a real failure would look like a project without
    // tasks.
    void listTreatsAnUnavailableTableAsEmpty_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("empty");
        QTest::newRow("missing from the schema cache") << "PGRST205" << true;
        QTest::newRow("undefined table") << "42P01" << true;
        QTest::newRow("not allowed to read") << "42501" << true;
        QTest::newRow("other failure") << "XX000" << false;
    }
    void listTreatsAnUnavailableTableAsEmpty() {
        QFETCH(QString, code);
        QFETCH(bool, empty);
        // The code is captured by value, as the answer runs later, when the repository reads.
        remote->answer = [code](const ProgrammeRowRead &) -> QJsonArray { throw programme_testing::refusal(code); };
        ProgrammeRepository repository(remote);
        if (empty) {
            QVERIFY(async::waitForTask(repository.list("p1")).isEmpty());
        } else {
            QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, async::waitForTask(repository.list("p1")));
        }
    }

    // The answer is deliberately out of id order. The first task must still be t2: the order is
    // asked of the backend, not made again afterwards.
    void listReadsOneProjectInOrder() {
        remote->answer = [](const ProgrammeRowRead &) -> QJsonArray { return {taskRow(2, "p1"), taskRow(1, "p1")}; };
        const auto tasks = async::waitForTask(ProgrammeRepository(remote).list("p1"));
        QCOMPARE(tasks.size(), 2);
        QCOMPARE(tasks.first().id, QStringLiteral("t2"));
        const ProgrammeRowRead read = remote->reads.first();
        QCOMPARE(read.keys, QStringList{"p1"});
        // A single project is matched by equality and read in one go, unlike the paged read over
        // several projects.
        QVERIFY(!read.keyIn && !read.range);
        QCOMPARE(read.orderColumns, (QStringList{"section_order", "start_date"}));
    }

    // Reading goes on until a page comes back with fewer than a thousand rows. For 2,500 rows the
    // third page holds 500 and ends it.
    void pagesOfAThousand_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<qint64>>("pageStarts");
        QTest::newRow("2,500 rows") << 2500 << QList<qint64>{0, 1000, 2000};
        // The first page is full, so it can't show that it was the last; a second read, which
        // finds nothing, is needed.
        QTest::newRow("exactly 1,000 rows") << 1000 << QList<qint64>{0, 1000};
        QTest::newRow("a few rows") << 3 << QList<qint64>{0};
    }
    void pagesOfAThousand() {
        QFETCH(int, total);
        QFETCH(QList<qint64>, pageStarts);
        remote->answer = [total](const ProgrammeRowRead &read) { return pageOf(read, total); };
        // The repeated p1 must be asked for once only, or the backend would be sent a redundant
        // key; the keys checked below are p1 and p2.
        const auto byProject = async::waitForTask(ProgrammeRepository(remote).listForProjects({"p1", "p2", "p1"}));
        QList<qint64> starts;
        for (const ProgrammeRowRead &read : remote->reads) {
            starts << read.range->first;
            // The end is inclusive: a start of 1000 goes with an end of 1999, and the next page
            // starts at 2000 with no overlap.
            QCOMPARE(read.range->second, read.range->first + 999);
            QCOMPARE(read.keys, (QStringList{"p1", "p2"}));
            // The id comes last to break ties. Rows with the same section and start date could
            // otherwise change places between two reads, and one might be repeated or lost at a
            // page boundary.
            QCOMPARE(read.orderColumns, (QStringList{"section_order", "start_date", "id"}));
        }
        QCOMPARE(starts, pageStarts);
        // Rounds up, as row 0 is already a p2 row: 2,500 rows give 25, 1,000 give 10 and 3 give 1.
        const int p2Rows = (total + 99) / 100;
        QCOMPARE(byProject.value("p2").size(), p2Rows);
        QCOMPARE(byProject.value("p1").size(), total - p2Rows);
        // Row 0 went to p2, so the first p1 row is t1; grouping keeps the order of the rows.
        QCOMPARE(byProject.value("p1").first().id, QStringLiteral("t1"));

        // With no project there is nothing to ask, and the backend must not be called at all.
        remote->reads.clear();
        QVERIFY(async::waitForTask(ProgrammeRepository(remote).listForProjects({})).isEmpty());
        QVERIFY(remote->reads.isEmpty());
    }

    void shiftingDatesIsOneServerCall() {
        ProgrammeRepository repository(remote);
        // A shift of nothing returns before any call is made.
        async::waitForTask(repository.shiftProjectDates(0, "p1"));
        QVERIFY(remote->procedureCalls.isEmpty());
        async::waitForTask(repository.shiftProjectDates(-3, "p1"));
        QCOMPARE(remote->procedureCalls.size(), 1);
        QCOMPARE(remote->procedureCalls.first().first, QStringLiteral("shift_programme_task_dates"));
        QCOMPARE(remote->procedureCalls.first().second, (QJsonObject{{"p_project_id", "p1"}, {"p_days", -3}}));
        // The rows are moved on the server in one step; no task is updated from here.
        QVERIFY(remote->updates.isEmpty());
        // The code that makes a list empty is an error for a shift: the user asked for a change
        // that didn't happen.
        remote->writeErrorCode = "42501";
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, async::waitForTask(repository.shiftProjectDates(2, "p1")));
        // A backend without the procedure has no task rows to move.
        remote->writeErrorCode = "PGRST202";
        async::waitForTask(repository.shiftProjectDates(2, "p1"));
        // The calls with -3 days, the refused one and the one without a procedure are recorded;
        // the zero shift is not.
        QCOMPARE(remote->procedureCalls.size(), 3);
    }

    void tasksProviderFetchesAgainOnEveryPulse() {
        remote->answer = [](const ProgrammeRowRead &) -> QJsonArray { return {taskRow(1, "p1")}; };
        state::ProviderContainer container;
        const auto repository = std::make_shared<ProgrammeRepository>(remote);
        // The tasks provider gets its repository through this provider, so overriding it puts the
        // fake backend underneath.
        container.overrideProvider(programmeRepositoryProvider, state::Provider<std::shared_ptr<ProgrammeRepository>>(
                                                                    [repository](state::Ref &) { return repository; }));
        int loads = 0;
        const auto tasks = programmeTasksProvider("p1");
        auto subscription = container.listen(
            tasks, this,
            [&loads](const state::AsyncValue<QList<ProgrammeTask>> &v) {
                // Counts finished loads only. A value still marked as loading is passed over, or
                // one refresh could be counted twice.
                if (v.hasValue() && !v.isLoading()) {
                    ++loads;
                    QCOMPARE(v.value().size(), 1);
                }
            },
            true);
        QTRY_COMPARE(loads, 1);
        // A change of the pulse's value is what triggers the second fetch; nothing else in the
        // test asks for one.
        state::setState(container, backgroundSyncPulseProvider, 1);
        QTRY_COMPARE(loads, 2);
        // One read for the first load and one for the pulse, so the pulse doesn't cause extra
        // requests.
        QCOMPARE(remote->reads.size(), 2);
    }

    // The local copy wins only with a strictly later time or when there is no remote copy. A tie,
    // or a missing time on either side, goes to the remote one.
    void newestTemplateWins_data() {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remoteCopy");
        QTest::addColumn<QString>("expected"); // "local", "remote" or "" for none
        const QString ten = templateText("2026-12-16T10:00:00Z", "local");
        const QString nine = templateText("2026-12-16T09:00:00Z", "remote");
        QTest::newRow("later local") << ten << nine << "local";
        QTest::newRow("same time") << ten << templateText("2026-12-16T10:00:00Z", "remote") << "remote";
        QTest::newRow("local without a time") << templateText("", "local") << nine << "remote";
        QTest::newRow("remote without a time") << ten << templateText("", "remote") << "remote";
        QTest::newRow("no remote row") << ten << ""
                                       << "local";
        QTest::newRow("only remote") << "" << nine << "remote";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
    }
    void newestTemplateWins() {
        QFETCH(QString, local);
        QFETCH(QString, remoteCopy);
        QFETCH(QString, expected);
        const QString key = "pellorin.standardTradeTemplate.v1.workspace.w1";
        if (!local.isEmpty()) {
            write(key, local);
        }
        remote->answer = [remoteCopy](const ProgrammeRowRead &read) -> QJsonArray {
            // Any other id is answered with no row, so a wrongly built id would show up as a
            // missing remote copy.
            if (read.keys != QStringList{"workspace:w1:standard_trade_template"} || remoteCopy.isEmpty()) {
                return {};
            }
            return {QJsonObject{{"value", QJsonDocument::fromJson(remoteCopy.toUtf8()).object()}}};
        };
        write("pellorin.standardTradeTemplate.v1", templateText("", "bare")); // never read with a workspace
        // The padding round the workspace id must be trimmed before the keys are built, as both
        // the local key and the remote id checked here use plain w1.
        const auto loaded = async::waitForTask(TradeTemplateStorage(remote).loadTradeTemplateJson(" w1 "));
        const std::optional<QString> wanted = expected == "local"    ? std::optional<QString>(local)
                                              : expected == "remote" ? std::optional<QString>(remoteCopy)
                                                                     : std::nullopt;
        QCOMPARE(loaded.has_value(), wanted.has_value());
        if (wanted) {
            // Compared as JSON, since a copy that passed through the backend may be written with
            // other spacing or key order.
            QCOMPARE(QJsonDocument::fromJson(loaded->toUtf8()), QJsonDocument::fromJson(wanted->toUtf8()));
            // The winner is also the local copy afterwards: a remote winner has replaced what was
            // stored on this device.
            QCOMPARE(readAppSetting(key), loaded);
        }
        // Loading never writes to the backend, not even when the local copy is the later one.
        QVERIFY(remote->upserts.isEmpty());
    }

    void signedOutUsesTheOlderKeys() {
        // Without a user or a workspace there is no remote id to use, so both loading and saving
        // stay on the device under the bare key.
        remote->userId.reset();
        write("pellorin.standardTradeTemplate.v1", templateText("", "bare"));
        TradeTemplateStorage storage(remote);
        QCOMPARE(storage.localKey(""), QStringLiteral("pellorin.standardTradeTemplate.v1"));
        QCOMPARE(async::waitForTask(storage.loadTradeTemplateJson("")),
                 std::optional<QString>(templateText("", "bare")));
        QVERIFY(remote->reads.isEmpty());
        // True reports that the change was stored, here locally only.
        QVERIFY(async::waitForTask(storage.saveTradeTemplateJson(templateText("", "new"), "")));
        QVERIFY(remote->upserts.isEmpty());

        // The same storage object now gives user keys: it asks for the user on each call and does
        // not keep the one it was created with.
        remote->userId = "user-1";
        QCOMPARE(storage.localKey(""), QStringLiteral("pellorin.standardTradeTemplate.v1.user.user-1"));
        QCOMPARE(storage.remoteId(""), QStringLiteral("user:user-1:standard_trade_template"));
    }

    void savesOnlyRealChanges() {
        TradeTemplateStorage storage(remote);
        const QString first = templateText("2026-12-16T09:00:00Z", "roofing");
        QVERIFY(async::waitForTask(storage.saveTradeTemplateJson(first, "w1")));
        QCOMPARE(remote->upserts.size(), 1);
        const QJsonObject row = remote->upserts.first().second;
        QCOMPARE(remote->upserts.first().first, QStringLiteral("app_settings"));
        QCOMPARE(row.value("id").toString(), QStringLiteral("workspace:w1:standard_trade_template"));
        QCOMPARE(row.value("value").toObject(), QJsonDocument::fromJson(first.toUtf8()).object());
        // The row's own time is written in UTC, marked by the final Z.
        QVERIFY(row.value("updated_at").toString().endsWith('Z'));

        // Opening the planner again re-stamps the same trades: nothing is written.
        QVERIFY(
            !async::waitForTask(storage.saveTradeTemplateJson(templateText("2026-12-16T11:00:00Z", "roofing"), "w1")));
        // The trades are compared without the time stamp. The refused save leaves both copies
        // alone, so the local one still has its 09:00 stamp.
        QCOMPARE(remote->upserts.size(), 1);
        QCOMPARE(readAppSetting("pellorin.standardTradeTemplate.v1.workspace.w1"), std::optional<QString>(first));

        // A refused remote write is absorbed; the local copy is kept.
        remote->writeErrorCode = "42501";
        // Another trade makes this a real change, so the save goes ahead and meets the refusal. It
        // still returns true, as the local copy was written.
        const QString changed = templateText("2026-12-16T12:00:00Z", "glazing");
        QVERIFY(async::waitForTask(storage.saveTradeTemplateJson(changed, "w1")));
        QCOMPARE(readAppSetting("pellorin.standardTradeTemplate.v1.workspace.w1"), std::optional<QString>(changed));
    }
};

PELLORIN_TEST_MAIN(TestProgrammeRepositoryAndTemplates)
#include "test_programme_repository_and_templates.moc"
