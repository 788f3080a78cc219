// Reading a project's record sets for its delay signals: every set is read, the signals come back
// joined in review order, and a set that fails leaves the others.

#include "features/project_events/data/delay_signal_loading.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "model/projects/data/site_records_repository.h"
#include "features/reports/data/project_weather_repository.h"

#include <QJsonArray>
#include <QTest>

#include <ctime>

#include "../projects/fake_project_data_remote.h"
#include "delay_test_types.h"
#include "fake_accounts_backend.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using pellorin::project_events::DelaySignalReaders;
using pellorin::project_events::loadPotentialDelaySignals;

namespace {

// Real repositories run over fake back ends, so the path from table rows to joined signals is
// exercised whole. Site visits and progress share one project-data fake, while weather goes
// through a separate accounts fake. A row names one table, and whichever fake serves that table
// throws when asked for it.
class TestDelaySignalLoading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test, and tzset makes the C library take up the new
    // TZ, so local dates do not depend on the machine.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void aFailingSetLeavesTheOthers_data() {
        QTest::addColumn<QString>("failing"); // the table that fails, or empty
        QTest::addColumn<QStringList>("references");
        // The dates decide this order: progress on 1 March, weather on 2 March, the visit on 5
        // March. Each later row is this list with one entry gone.
        QTest::newRow("all read") << "" << QStringList{"PR-001", "WTH-20250302", "VIS-001"};
        QTest::newRow("weather refused") << "project_weather_days" << QStringList{"PR-001", "VIS-001"};
        QTest::newRow("site visits fail") << "site_visits" << QStringList{"PR-001", "WTH-20250302"};
        QTest::newRow("progress fails") << "project_progress_updates" << QStringList{"WTH-20250302", "VIS-001"};
    }
    void aFailingSetLeavesTheOthers() {
        QFETCH(QString, failing);
        QFETCH(QStringList, references);

        auto projectData = std::make_shared<FakeProjectDataRemote>();
        projectData->answer = [failing](const ProjectRowsRead &read) -> QJsonArray {
            // This failure is a server error with status 500, while the weather fake below refuses
            // with 403, so both kinds must be contained by the loader.
            if (read.table == failing) {
                throw backend::PostgrestError("57014", "canceling statement due to statement timeout", {}, {}, 500);
            }
            if (read.table == u"site_visits") {
                return QJsonArray{QJsonObject{{"id", "v1"},
                                              {"job_id", "p1"},
                                              {"visit_date", "2025-03-05T09:00:00Z"},
                                              {"risks_issues", "Neighbour complaint"}}};
            }
            if (read.table == u"project_progress_updates") {
                return QJsonArray{QJsonObject{{"id", "u1"},
                                              {"project_id", "p1"},
                                              {"progress_percentage", 40},
                                              {"issues_risks", "Crane breakdown"},
                                              {"created_at", "2025-03-01T09:00:00Z"}}};
            }
            return QJsonArray();
        };
        auto accounts = std::make_shared<testing::FakeAccountsBackend>();
        accounts->answer = [failing](const testing::BackendCall &call) -> QJsonValue {
            // Only the weather table has data here; a call for any other target gets an empty
            // array instead of an error.
            if (call.target != u"project_weather_days") {
                return QJsonArray();
            }
            if (failing == call.target) {
                throw backend::PostgrestError("42501", "permission denied for table project_weather_days", {}, {}, 403);
            }
            return QJsonArray{
                QJsonObject{{"id", "w1"}, {"project_id", "p1"}, {"weather_date", "2025-03-02"}, {"rainfall_mm", 7.5}}};
        };

        DelaySignalReaders readers;
        readers.siteVisits = std::make_shared<SiteVisitsRepository>(projectData);
        readers.progress = std::make_shared<ProgressRepository>(projectData);
        readers.weather = std::make_shared<reports::ProjectWeatherRepository>(accounts);
        // The wait turns the asynchronous load into a plain result. A variable can be called
        // signals only where Qt's keyword macros are off, since otherwise the word is a macro.
        const QList<PotentialDelaySignal> signals =
            async::waitForTask(loadPotentialDelaySignals(readers, "p1", QDate(2025, 3, 31)));
        QStringList read;
        for (const PotentialDelaySignal &signal : signals) {
            read << signal.reference;
        }
        // Comparing whole lists checks the order as well as the members: with weather refused,
        // PR-001 must still come before VIS-001.
        QCOMPARE(read, references);
        // Both project-data sets were asked for, whichever failed.
        QCOMPARE(projectData->reads.size(), 2);
    }
};

} // namespace

// The class carries Q_OBJECT inside a source file, so the moc output has to be included after its
// definition.
PELLORIN_TEST_MAIN(TestDelaySignalLoading)
#include "test_delay_signal_loading.moc"
