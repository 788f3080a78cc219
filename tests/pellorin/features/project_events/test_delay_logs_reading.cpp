// The legacy delay register as the app reads it: which backend refusals mean "no table" (an empty
// register) and which reach the caller, what each row reads as, and a fresh read on every refresh
// pulse.

#include "../projects/fake_project_data_remote.h"

#include "async/wait_for.h"
#include "features/project_events/data/legacy_delay_logs.h"
#include "model/projects/data/project_data_providers.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"

#include <QTest>

#include "json_text.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using namespace pellorin::testing;
using namespace projects_testing;
using async::waitForTask;

namespace {

// A container whose project data comes from the fake. The fake is shared with the test, which sets
// its answer before reading and looks at the recorded reads afterwards.
struct LegacyDelaysFixture {
    state::ProviderContainer container;
    std::shared_ptr<FakeProjectDataRemote> remote = std::make_shared<FakeProjectDataRemote>();
    LegacyDelaysFixture() {
        container.overrideProvider(projectDataRemoteProvider,
                                   state::Provider<std::shared_ptr<ProjectDataRemote>>(
                                       [r = remote](state::Ref &) { return std::shared_ptr<ProjectDataRemote>(r); }));
    }
    // Waits for the first answer of the provider. A refusal that is not taken as an empty register
    // comes out of here as an exception.
    QList<reports::DelayLog> read(const QString &projectId) {
        return waitForTask(container.future(delayLogsProvider(projectId)));
    }
};

class TestDelayLogsReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusals_data() {
        // Two codes say that the table does not exist, which reads as no delays at all. The other
        // two say that the table is there but could not be read, and hiding that would show an
        // empty register where there may be rows.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("empty");
        QTest::newRow("no table in the schema cache") << "PGRST205" << true;
        QTest::newRow("no such relation") << "42P01" << true;
        QTest::newRow("permission denied") << "42501" << false;
        QTest::newRow("statement timeout") << "57014" << false;
    }
    void refusals() {
        QFETCH(QString, code);
        QFETCH(bool, empty);
        LegacyDelaysFixture f;
        // Captured by value below, so the bytes live as long as the answer that uses them.
        const QByteArray latin = code.toLatin1();
        f.remote->answer = [latin](const ProjectRowsRead &) -> QJsonArray {
            // The message names the table either way: only the code decides.
            throw refusedWith(latin.constData(), "relation \"delay_logs\" is not available");
        };
        if (empty) {
            QVERIFY(f.read("p1").isEmpty());
        } else {
            // The kind of exception is left open; what matters is that the caller learns of the
            // failure.
            QVERIFY_THROWS_EXCEPTION(std::exception, f.read("p1"));
        }
    }

    void rowsReadInTheOrderAsked() {
        LegacyDelaysFixture f;
        // Three rows with different gaps: the first is complete but has its status in small
        // letters, the second has a blank due date, the third has no status, a date that is no
        // date and a null impact.
        f.remote->answer = [](const ProjectRowsRead &) {
            return arr(
                R"([{"id":"a","project_id":"p1","status":"resolved","due_date":"2026-06-05",)"
                R"("created_at":"2026-06-02T10:00:00Z","issue":"Late steel"},)"
                R"({"id":"b","project_id":"p1","status":"Resolved","due_date":"","created_at":"2026-06-01T10:00:00Z"},)"
                R"({"id":"c","project_id":"p1","due_date":"soon","impact":null}])");
        };
        const QList<reports::DelayLog> logs = f.read("p1");
        QCOMPARE(f.remote->reads.size(), 1);
        // The order and the project filter are part of the request, so the backend does the
        // sorting. The fake answers with the rows as given, and they must come out in that same
        // order.
        const ProjectRowsRead asked = f.remote->reads.first();
        QCOMPARE(asked.table, QString("delay_logs"));
        QCOMPARE(asked.newestFirstBy, std::optional<QString>("created_at"));
        QCOMPARE(asked.filters.size(), 1);
        QCOMPARE(asked.filters.first().value, QJsonValue("p1"));
        QCOMPARE(logs.size(), 3);
        QCOMPARE(logs.at(0).id, QString("a"));
        // "resolved" is not "Resolved": the status is compared exactly, and other text reads as
        // open.
        QCOMPARE(logs.at(0).status, reports::DelayStatus::open);
        QCOMPARE(logs.at(0).dueDate, std::optional<QDate>(QDate(2026, 6, 5)));
        QCOMPARE(logs.at(0).issue, std::optional<QString>("Late steel"));
        QCOMPARE(logs.at(1).status, reports::DelayStatus::resolved);
        // A blank date reads as no date, as does "soon" in the third row. Neither makes the row or
        // the whole read fail.
        QCOMPARE(logs.at(1).dueDate, std::optional<QDate>());
        // A row without a status is open.
        QCOMPARE(logs.at(2).status, reports::DelayStatus::open);
        QCOMPARE(logs.at(2).dueDate, std::optional<QDate>());
        QCOMPARE(logs.at(2).impact, std::optional<QString>());
    }

    void aPulseReadsAgain() {
        LegacyDelaysFixture f;
        // Captured by reference in the answer, so raising it later changes what the next read
        // returns.
        int rows = 1;
        f.remote->answer = [&rows](const ProjectRowsRead &) {
            QJsonArray answer;
            for (int i = 0; i < rows; ++i) {
                answer.append(QJsonObject{{"id", QString::number(i)}, {"project_id", "p1"}});
            }
            return answer;
        };
        // Kept until the end of the test, so the provider still has a listener when the pulse
        // comes.
        auto listening = f.container.listen(
            delayLogsProvider("p1"), [](const auto &) {}, true);
        // The first answer must be in before the reads are counted and the pulse is sent.
        QTRY_VERIFY(f.container.read(delayLogsProvider("p1")).isData());
        QCOMPARE(f.remote->reads.size(), 1);
        rows = 2;
        // The number itself carries no meaning here; it is the change that makes the provider read
        // again.
        state::updateState(f.container, backgroundSyncPulseProvider, [](int pulse) { return pulse + 1; });
        QTRY_COMPARE(f.remote->reads.size(), 2);
        // Waited for separately, because the read is recorded before its rows have reached the
        // provider's value.
        QTRY_COMPARE(f.container.read(delayLogsProvider("p1")).value().size(), 2);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDelayLogsReading)
#include "test_delay_logs_reading.moc"
