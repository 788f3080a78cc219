// What the project form opens with and the rules it keeps while open: starting values per project,
// the company's default route, the known-client match, the defects dates that follow the period,
// the stored contract settings and where the form finds its company.

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "features/projects/data/project_form_loaders.h"
#include "features/projects/domain/project_form_setup.h"

#include <QCoroTimer>
#include <QTimeZone>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::projects;
using async::waitForTask;

namespace {

using OptionalNumber = std::optional<double>;

// Sets just the ids, workspace and name, so each test adds the one field it examines and the
// optional values stay unset.
Project formProject(const QString &id = QStringLiteral("p1")) {
    Project p;
    p.id = id;
    p.workspaceId = QStringLiteral("w1");
    p.projectName = QStringLiteral("Quay Street");
    return p;
}

// A larger ageDays gives an older project: 1 yields 31 December 2025 at 09:00 UTC. No email is
// set, which the known-client test relies on when it expects an empty one.
Project clientProject(const QString &id, const QString &client, const QString &contact, int ageDays) {
    Project p = formProject(id);
    p.clientName = client;
    p.clientContactName = contact;
    p.clientPhone = QStringLiteral("0161 000 0000");
    p.createdAt = QDateTime(QDate(2026, 1, 1).addDays(-ageDays), QTime(9, 0), Qt::UTC);
    return p;
}

// Taken by value so that the coroutine frame owns the answer; a reference could dangle once the
// lambda that started the task has returned.
QCoro::Task<std::optional<QString>> formSourcesAnswer(std::optional<QString> value) { co_return value; }

// The hour is far longer than the 50 ms limits set in the fixture, so a wait on this task can only
// end in time if the code under test applies its limit.
QCoro::Task<std::optional<QString>> formSourcesNeverAnswer() {
    co_await QCoro::sleepFor(std::chrono::hours(1));
    co_return std::nullopt;
}

QCoro::Task<CompanyProcurementMode> formSourcesMode(CompanyProcurementMode mode) { co_return mode; }

QCoro::Task<QList<Project>> formSourcesProjects(QList<Project> projects) { co_return projects; }

// Sources that answer with the given ids; an unset answer never arrives.
struct FormSourcesFixture {
    // Two layers tell three cases apart: outer unset means the source never answers, outer set
    // with inner unset means it answers that there is no id, and both set means it answers with
    // that id.
    std::optional<std::optional<QString>> active;
    QList<Project> loaded;
    std::optional<std::optional<QString>> firstVisible;
    // Records every workspace id the mode source was called with, so a test can also prove that it
    // was not called at all.
    QStringList modeAskedFor;

    // The lambdas capture this and read the fields when called, so the fixture must outlive the
    // returned sources and every task started from them. Fields changed after this call are still
    // seen.
    ProjectFormSources sources() {
        ProjectFormSources s;
        // Short limits keep the rows that wait for a missing answer quick.
        s.activeWorkspaceLimit = std::chrono::milliseconds(50);
        s.firstVisibleProjectLimit = std::chrono::milliseconds(50);
        // The dereference strips the outer layer only; an inner unset value is passed on as a real
        // answer of "no id".
        s.activeWorkspaceId = [this] { return active ? formSourcesAnswer(*active) : formSourcesNeverAnswer(); };
        s.loadedProjects = [this] { return loaded; };
        s.firstVisibleProjectWorkspaceId = [this] {
            return firstVisible ? formSourcesAnswer(*firstVisible) : formSourcesNeverAnswer();
        };
        s.companyMode = [this](QString workspaceId) {
            modeAskedFor.append(workspaceId);
            return formSourcesMode(CompanyProcurementMode::designBuild);
        };
        s.projects = [this] { return formSourcesProjects(loaded); };
        return s;
    }
};

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The class has no fields and each test builds its own form, so the order of the tests
// does not matter.
class TestProjectFormSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The stored reference text is tried first, and the project status decides only when the text
    // is not recognised. Rows therefore pair a text with a status whose fallback would differ
    // wherever the text has to win.
    void orderReceivedStatus_data() {
        QTest::addColumn<QString>("reference"); // "-" for none
        QTest::addColumn<ProjectStatus>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("written form kept") << " LOI Received " << ProjectStatus::active << "LOI Received";
        // On an active project the fallback would be "PO Received", so this result shows that the
        // stored text beats the status.
        QTest::newRow("awaiting kept on active") << "Awaiting PO" << ProjectStatus::active << "Awaiting PO";
        QTest::newRow("yes") << "yes" << ProjectStatus::planned << "PO Received";
        QTest::newRow("misspelt po any case") << "PO Recieved" << ProjectStatus::planned << "PO Received";
        QTest::newRow("misspelt loi") << "loi RECIEVED" << ProjectStatus::active << "LOI Received";
        // An order number is not one of the recognised texts, so this row ends up the same as
        // having no reference on an active project.
        QTest::newRow("other text, active") << "PO-1234" << ProjectStatus::active << "PO Received";
        QTest::newRow("none, active") << "-" << ProjectStatus::active << "PO Received";
        QTest::newRow("none, planned") << "-" << ProjectStatus::planned << "Awaiting PO";
        QTest::newRow("none, defects period") << "-" << ProjectStatus::defectsPeriod << "Awaiting PO";
        // The misspelt forms match in any letter case, but the correct forms must match exactly.
        // Planned is used because on an active project the fallback would also give "PO Received"
        // and hide the difference.
        QTest::newRow("wrong letter case is not a written form")
            << "po received" << ProjectStatus::planned << "Awaiting PO";
    }
    void orderReceivedStatus() {
        QFETCH(QString, reference);
        QFETCH(ProjectStatus, status);
        QFETCH(QString, expected);
        Project p = formProject();
        p.status = status;
        // With "-" the reference stays unset, which is a different input from an empty string.
        if (reference != QLatin1String("-")) {
            p.purchaseOrderReference = reference;
        }
        QCOMPARE(ProjectFormSetup::open(p).orderReceivedStatus, expected);
        QCOMPARE(ProjectFormSetup::open(std::nullopt).orderReceivedStatus, QStringLiteral("Awaiting PO"));
    }

    // The contract field shows letter of intent plus order when there is such a value, then the
    // contract value, then the tender sum. The original tender uses the stored tender sum first
    // and falls back to the contract value, then to the order.
    void openingValues_data() {
        QTest::addColumn<OptionalNumber>("letterOfIntent");
        QTest::addColumn<OptionalNumber>("purchaseOrder");
        QTest::addColumn<OptionalNumber>("contract");
        QTest::addColumn<OptionalNumber>("tender");
        QTest::addColumn<std::optional<int>>("months");
        QTest::addColumn<QString>("contractText");
        QTest::addColumn<QString>("monthsText");
        QTest::addColumn<bool>("customPeriod");
        QTest::addColumn<OptionalNumber>("originalTender");
        // A typed empty value is needed because QtTest checks each streamed value against its
        // column type, and a bare std::nullopt has a type of its own.
        const OptionalNumber none;
        // 10000 + 5000 gives "15000", and the contract value of 99 is passed over. With no tender
        // sum stored, that 99 becomes the original tender instead.
        QTest::newRow("letter and order added") << OptionalNumber(10000) << OptionalNumber(5000) << OptionalNumber(99)
                                                << none << std::optional<int>(12) << "15000"
                                                << "12" << false << OptionalNumber(99);
        QTest::newRow("only an order") << none << OptionalNumber(2500.5) << OptionalNumber(99) << none
                                       << std::optional<int>(6) << "2500.5"
                                       << "6" << false << OptionalNumber(99);
        // A contract value of 0 leaves the field empty and does not let the tender sum in, whereas
        // the next row, with the contract value unset, does show the 80000. A period of 24 months
        // counts as custom; 6 and 12 do not.
        QTest::newRow("contract value of 0 is no value")
            << none << none << OptionalNumber(0) << OptionalNumber(80000) << std::optional<int>(24) << ""
            << "24" << true << OptionalNumber(80000);
        QTest::newRow("tender sum without contract value")
            << none << none << none << OptionalNumber(80000) << std::optional<int>() << "80000"
            << "" << false << OptionalNumber(80000);
        // A letter of intent of 0 adds nothing, so the order's 4000 fills the contract field. It
        // also becomes the original tender, as neither tender sum nor contract value is set.
        QTest::newRow("original tender falls back to the order")
            << OptionalNumber(0) << OptionalNumber(4000) << none << none << std::optional<int>(18) << "4000"
            << "18" << true << OptionalNumber(4000);
    }
    void openingValues() {
        QFETCH(OptionalNumber, letterOfIntent);
        QFETCH(OptionalNumber, purchaseOrder);
        QFETCH(OptionalNumber, contract);
        QFETCH(OptionalNumber, tender);
        QFETCH(std::optional<int>, months);
        Project p = formProject();
        p.letterOfIntentValue = letterOfIntent;
        p.purchaseOrderValue = purchaseOrder;
        p.contractValue = contract;
        p.originalTenderSum = tender;
        p.defectsLiabilityMonths = months;
        p.retentionPercentage = 2.5;
        p.procurementRoute = ProcurementRoute::traditional;
        p.clientName = QStringLiteral("Harbour Trust");
        p.status = ProjectStatus::onHold;

        // The initial status passed here differs from the project's own on purpose, so the status
        // check below can tell which one was used.
        const ProjectFormSetup form = ProjectFormSetup::open(p, ProjectStatus::active);
        QTEST(form.contractValue, "contractText");
        QTEST(form.defectsLiabilityMonths, "monthsText");
        QTEST(form.customDefectsPeriodSelected, "customPeriod");
        QTEST(form.originalTenderSum, "originalTender");
        QCOMPARE(form.retentionPercentage, QStringLiteral("2.5"));
        QCOMPARE(form.procurementRoute, ProcurementRoute::traditional);
        QCOMPARE(form.clientName, QStringLiteral("Harbour Trust"));
        QCOMPARE(form.status, ProjectStatus::onHold); // the project's status beats the initial one
        // No contract settings have been loaded at this point, so the three thresholds hold the
        // values a form starts with.
        QCOMPARE(form.inclementWeatherRainfallThreshold, QStringLiteral("3"));
        QCOMPARE(form.windSafetyReviewThreshold, QStringLiteral("23"));
        QCOMPARE(form.coldWeatherReviewThreshold, QStringLiteral("3"));
    }

    // A new form already shows 12 months but has no dates, since these are worked out only when
    // the months are changed. The loading flag starts out true, so the form counts as waiting for
    // the company default before any load has been reported.
    void newProjectOpensWithDefaults() {
        const ProjectFormSetup form = ProjectFormSetup::open(std::nullopt, ProjectStatus::active);
        QCOMPARE(form.defectsLiabilityMonths, QStringLiteral("12"));
        QVERIFY(!form.defectsEndDate && !form.defectsInspectionDate); // opening does not recalculate
        QCOMPARE(form.status, ProjectStatus::active);
        QCOMPARE(form.procurementRoute, ProcurementRoute::unconfirmed);
        QVERIFY(form.procurementDefaultLoading);
        QVERIFY(form.contractValue.isEmpty());
        QVERIFY(!form.customDefectsPeriodSelected);
        QCOMPARE(form.setupDetails.size(), 5);
        QCOMPARE(ProjectFormSetup::open(std::nullopt).status, ProjectStatus::planned);
    }

    // Months are added to the basis date and a day the target month lacks runs on into the next
    // month. QDate::addMonths would instead stop at the month's last day, so replacing the
    // calculation with it would break the roll-over rows.
    void defectsDatesFollowTheMonths_data() {
        QTest::addColumn<QDate>("basis");
        QTest::addColumn<QString>("months");
        QTest::addColumn<QDate>("expected"); // invalid: nothing changes
        QTest::newRow("six months") << QDate(2026, 3, 15) << "6" << QDate(2026, 9, 15);
        // Leading space and trailing words are ignored when the number is read: 15 March 2026 plus
        // 18 months is 15 September 2027.
        QTest::newRow("word after the number") << QDate(2026, 3, 15) << " 18 months" << QDate(2027, 9, 15);
        // Three months on from 30 November would be 30 February 2027. That February has 28 days,
        // so the two extra days lead to 2 March.
        QTest::newRow("into the next year") << QDate(2026, 11, 30) << "3" << QDate(2027, 3, 2);
        // 31 August plus six months is 31 February; with 28 days in February 2026 the date lands
        // three days on, at 3 March.
        QTest::newRow("day rolls over") << QDate(2025, 8, 31) << "6" << QDate(2026, 3, 3);
        // February 2028 has 29 days, so the same sum overshoots by only two days and gives 2
        // March.
        QTest::newRow("day rolls over in a leap year") << QDate(2027, 8, 31) << "6" << QDate(2028, 3, 2);
        QTest::newRow("zero changes nothing") << QDate(2026, 3, 15) << "0" << QDate();
        QTest::newRow("letters change nothing") << QDate(2026, 3, 15) << "twelve" << QDate();
        QTest::newRow("blank changes nothing") << QDate(2026, 3, 15) << "  " << QDate();
    }
    void defectsDatesFollowTheMonths() {
        QFETCH(QDate, basis);
        QFETCH(QString, months);
        QFETCH(QDate, expected);
        ProjectFormSetup form = ProjectFormSetup::open(std::nullopt);
        // Only the proposed handover date is set, so it serves as the basis when there is neither
        // a start nor a forecast date.
        form.proposedHandoverDate = basis;
        const bool changed = form.defectsMonthsChanged(months);
        // The return value says whether the dates moved. An invalid expected date stands for "no
        // change", and value_or turns an unset date into an equally invalid one, so the same
        // checks serve both kinds of row.
        QCOMPARE(changed, expected.isValid());
        QCOMPARE(form.defectsEndDate.value_or(QDate()), expected);
        QCOMPARE(form.defectsInspectionDate.value_or(QDate()), expected);
        // The text is kept exactly as typed, spaces and words included, even when no number can be
        // read from it.
        QCOMPARE(form.defectsLiabilityMonths, months);
        QVERIFY(!form.defectsMonthsChanged(months)); // the same months again: already in step
    }

    void defectsBasisPrefersStartThenForecast() {
        Project p = formProject();
        p.forecastHandoverDate = QDate(2026, 5, 1);
        p.proposedHandoverDate = QDate(2026, 4, 1);
        ProjectFormSetup form = ProjectFormSetup::open(p);
        // The forecast of 1 May is chosen over the proposed 1 April.
        QCOMPARE(form.defectsReleaseBasisDate(), std::optional<QDate>(QDate(2026, 5, 1)));
        // Once a start date exists it outranks both handover dates: 12 months from 1 June 2026
        // ends on 1 June 2027, where the forecast would have given 1 May 2027.
        form.defectsStartDate = QDate(2026, 6, 1);
        QVERIFY(form.defectsMonthsChanged(QStringLiteral("12")));
        QCOMPARE(form.defectsEndDate, std::optional<QDate>(QDate(2027, 6, 1)));

        ProjectFormSetup fresh = ProjectFormSetup::open(std::nullopt);
        QVERIFY(!fresh.defectsMonthsChanged(QStringLiteral("6"))); // no basis yet
        QVERIFY(!fresh.defectsEndDate);
    }

    void procurementDefault_data() {
        QTest::addColumn<CompanyProcurementMode>("mode");
        QTest::addColumn<bool>("userChoseFirst");
        QTest::addColumn<ProcurementRoute>("expected");
        QTest::newRow("design and build")
            << CompanyProcurementMode::designBuild << false << ProcurementRoute::designBuild;
        QTest::newRow("traditional") << CompanyProcurementMode::traditional << false << ProcurementRoute::traditional;
        // A company that works both ways gives no single route to preselect, so the form stays at
        // the unconfirmed route it opened with.
        QTest::newRow("both is unconfirmed") << CompanyProcurementMode::both << false << ProcurementRoute::unconfirmed;
        // The user picks a route while the load is still running. The late answer must end the
        // loading state without replacing that choice.
        QTest::newRow("the user's choice wins")
            << CompanyProcurementMode::designBuild << true << ProcurementRoute::traditional;
    }
    void procurementDefault() {
        QFETCH(CompanyProcurementMode, mode);
        QFETCH(bool, userChoseFirst);
        ProjectFormSetup form = ProjectFormSetup::open(std::nullopt);
        // Runs failure, restart and success in that order, so the last check proves that a
        // successful retry leaves no old error behind.
        form.procurementDefaultFailedToLoad(); // an earlier attempt failed; the retry succeeds
        form.procurementDefaultStarted();
        if (userChoseFirst) {
            form.chooseRoute(ProcurementRoute::traditional);
        }
        form.procurementDefaultLoaded(mode);
        QTEST(form.procurementRoute, "expected");
        QVERIFY(!form.procurementDefaultLoading);
        QVERIFY(!form.procurementDefaultError);
    }

    // A failed load ends the loading state and sets a message for the user, but leaves the chosen
    // route as it was.
    void procurementDefaultFailureKeepsTheRoute() {
        ProjectFormSetup form = ProjectFormSetup::open(std::nullopt);
        form.chooseRoute(ProcurementRoute::designBuild);
        form.procurementDefaultFailedToLoad();
        QCOMPARE(form.procurementRoute, ProcurementRoute::designBuild);
        QVERIFY(!form.procurementDefaultLoading);
        QCOMPARE(form.procurementDefaultError.value_or(QString()),
                 QStringLiteral("Could not load company default. Retry before saving."));

        Project p = formProject();
        p.procurementRoute = ProcurementRoute::traditional;
        ProjectFormSetup editing = ProjectFormSetup::open(p);
        // An existing project has its own route, so the form is told that no default is coming;
        // this clears the loading flag. The answer delivered next must still leave the stored
        // route alone.
        editing.procurementDefaultNotNeeded();
        QVERIFY(!editing.procurementDefaultLoading);
        editing.procurementDefaultLoaded(CompanyProcurementMode::designBuild);
        QCOMPARE(editing.procurementRoute, ProcurementRoute::traditional);
    }

    // Names are compared by a key that ignores letter case, punctuation and outer spaces. The form
    // remembers the key it last applied, so details are filled in when a match begins and not
    // again on every edit of the name.
    void knownClientFillsDetailsOncePerMatch() {
        const QList<ProjectClientProfile> clients = ProjectClientProfile::fromProjects(
            {clientProject("a", "Harbour Trust", "Ann Lee", 1), clientProject("b", "Mill Estates", "Raj Patel", 2)});
        ProjectFormSetup form = ProjectFormSetup::open(std::nullopt);
        QVERIFY(!form.knownClientsLoaded(clients)); // an empty name matches nobody

        // "harbour-trust " matches despite its hyphen, small letters and trailing space, and the
        // name field is then rewritten to the client's stored spelling.
        QVERIFY(form.clientNameChanged(QStringLiteral("harbour-trust ")));
        QCOMPARE(form.clientName, QStringLiteral("Harbour Trust"));
        QCOMPARE(form.clientContactName, QStringLiteral("Ann Lee"));
        QCOMPARE(form.clientEmail, QString()); // a detail the client lacks is emptied

        // Stands for a correction made by the user after the fill; refilling on a further edit of
        // the same name would wipe it out.
        form.clientContactName = QStringLiteral("Typed by hand");
        QVERIFY(!form.clientNameChanged(QStringLiteral("Harbour Trust."))); // same key: not again
        QCOMPARE(form.clientContactName, QStringLiteral("Typed by hand"));

        QVERIFY(!form.clientNameChanged(QStringLiteral("Harbour Trust Ltd"))); // no match clears the key
        QVERIFY(!form.lastAppliedClientKey);
        // Because the key was cleared, coming back to the same client counts as a new match, and
        // the contact typed by hand is replaced.
        QVERIFY(form.clientNameChanged(QStringLiteral("HARBOUR TRUST")));
        QCOMPARE(form.clientContactName, QStringLiteral("Ann Lee"));
    }

    // The name may be entered before the client list has arrived. Loading the list runs the match
    // again on the name already in the form, so either order fills in the details.
    void knownClientMatchWhenClientsArriveLate() {
        ProjectFormSetup form = ProjectFormSetup::open(std::nullopt);
        QVERIFY(!form.clientNameChanged(QStringLiteral("Mill Estates")));
        QVERIFY(form.knownClientsLoaded(
            ProjectClientProfile::fromProjects({clientProject("b", "Mill Estates", "Raj Patel", 2)})));
        QCOMPARE(form.clientContactName, QStringLiteral("Raj Patel"));
    }

    // The name matches a known client exactly, yet both ways of triggering a fill return false
    // when the form was opened on an existing project. Its stored contact may differ from the one
    // on the client's other projects.
    void editingNeverOverwritesClientDetails() {
        Project p = clientProject("p1", "Harbour Trust", "Kept Contact", 0);
        ProjectFormSetup form = ProjectFormSetup::open(p);
        QVERIFY(!form.knownClientsLoaded(
            ProjectClientProfile::fromProjects({clientProject("a", "Harbour Trust", "Ann Lee", 1)})));
        QVERIFY(!form.clientNameChanged(QStringLiteral("Harbour Trust")));
        QCOMPARE(form.clientContactName, QStringLiteral("Kept Contact"));
    }

    void contractSettingsFillTheFields() {
        ProjectContractSettings settings;
        // Covers each kind of stored value: plain text, a number that becomes the text "7", a
        // plain date, text that is no date and leaves the field unset, and a timestamp of which
        // only the day is kept.
        settings.projectSetupDetails = QJsonObject{{"Sector", "Education"},
                                                   {"Region", 7},
                                                   {"tender_date", "2026-02-03"},
                                                   {"follow_up_date", "not a date"},
                                                   {"last_contact_date", "2026-02-10T09:30:00Z"}};
        settings.inclementWeatherRainfallThresholdMm = 4.5;
        settings.windSafetyReviewThresholdMph = 30;
        ProjectFormSetup form = ProjectFormSetup::open(formProject());
        // Filled beforehand so the test can tell a field that loading emptied from one that was
        // never touched.
        form.setupDetails[QStringLiteral("Notes")] = QStringLiteral("stale");
        form.contractSettingsLoaded(settings);
        QCOMPARE(form.setupDetails.value("Sector"), QStringLiteral("Education"));
        QCOMPARE(form.setupDetails.value("Region"), QStringLiteral("7"));
        QCOMPARE(form.setupDetails.value("Notes"), QString()); // none stored: emptied
        QCOMPARE(form.tenderDate, std::optional<QDate>(QDate(2026, 2, 3)));
        QVERIFY(!form.followUpDate);
        QCOMPARE(form.lastContactDate, std::optional<QDate>(QDate(2026, 2, 10)));
        QCOMPARE(form.inclementWeatherRainfallThreshold, QStringLiteral("4.5"));
        QCOMPARE(form.windSafetyReviewThreshold, QStringLiteral("30"));
        // The settings hold no cold weather threshold, so the form keeps its starting value for
        // that one.
        QCOMPARE(form.coldWeatherReviewThreshold, QStringLiteral("3"));
    }

    // The sources are tried in the order of the columns: given id, active workspace, loaded
    // projects, first visible project. A source marked "~" placed after the winner shows that the
    // search stops there, as waiting for it would make the row fail.
    void workspaceResolution_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("active");       // "~": never answers
        QTest::addColumn<QString>("loaded");       // a loaded project's workspace id
        QTest::addColumn<QString>("firstVisible"); // "~": never answers
        QTest::addColumn<QString>("expected");     // "!": the resolution fails
        QTest::newRow("given wins, trimmed") << " w-given "
                                             << "~"
                                             << ""
                                             << "~"
                                             << "w-given";
        // A given id of spaces alone counts as missing. The active id is trimmed, and it wins over
        // the loaded project.
        QTest::newRow("active workspace") << "  "
                                          << " w-active "
                                          << "w-loaded"
                                          << "~"
                                          << "w-active";
        // An id taken from a loaded project keeps its leading space, unlike the given and active
        // ids, which are trimmed.
        QTest::newRow("loaded project, as stored") << ""
                                                   << ""
                                                   << " w-loaded"
                                                   << "~"
                                                   << " w-loaded";
        // A loaded project whose workspace id is blank is passed over, and the search goes on to
        // the first visible project.
        QTest::newRow("newest visible project") << ""
                                                << ""
                                                << "  "
                                                << "w-first"
                                                << "w-first";
        QTest::newRow("none anywhere") << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "";
        // A missing answer from the active workspace ends the resolution with an error. It does
        // not move on to the loaded project, although that one has an id.
        QTest::newRow("active never answers") << ""
                                              << "~"
                                              << "w-loaded"
                                              << "w-first"
                                              << "!";
        QTest::newRow("first visible never answers") << ""
                                                     << ""
                                                     << ""
                                                     << "~"
                                                     << "!";
    }
    void workspaceResolution() {
        QFETCH(QString, given);
        QFETCH(QString, active);
        QFETCH(QString, loaded);
        QFETCH(QString, firstVisible);
        QFETCH(QString, expected);
        FormSourcesFixture fixture;
        // Maps the row text to the fixture's two layers: "~" gives an unset outer value, "" an
        // answer without an id, and other text an answer with that id.
        const auto answer = [](const QString &text) -> std::optional<std::optional<QString>> {
            if (text == QLatin1String("~")) {
                return std::nullopt;
            }
            // The explicit inner type keeps the outer value set even when the text is empty. A
            // plain std::nullopt here would mean "never answers" instead.
            return std::optional<QString>(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
        };
        fixture.active = answer(active);
        fixture.firstVisible = answer(firstVisible);
        // An empty column means no loaded projects at all, while a column of spaces gives one
        // project with a blank workspace id.
        if (!loaded.isEmpty()) {
            Project p = formProject();
            p.workspaceId = loaded;
            fixture.loaded = {p};
        }
        if (expected == QLatin1String("!")) {
            QVERIFY_THROWS_EXCEPTION(std::exception,
                                     waitForTask(resolveProjectFormWorkspaceId(fixture.sources(), given)));
            return;
        }
        const std::optional<QString> id = waitForTask(resolveProjectFormWorkspaceId(fixture.sources(), given));
        QCOMPARE(id.value_or(QString()), expected);
    }

    void procurementModeNeedsACompany() {
        FormSourcesFixture fixture;
        // Assigning an empty std::optional<QString> sets the outer value, so both sources answer
        // at once that there is no id. The load then fails for lack of a company and not because a
        // time limit ran out.
        fixture.active = std::optional<QString>();
        fixture.firstVisible = std::optional<QString>();
        try {
            waitForTask(loadProjectFormProcurementMode(fixture.sources(), QString()));
            QFAIL("a form without a company loaded a default");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("No company selected."));
        }
        // The mode source must not be asked before a company is known.
        QVERIFY(fixture.modeAskedFor.isEmpty());
        // The given id is enough by itself, and the recorded call shows that it reached the mode
        // source unchanged.
        QCOMPARE(waitForTask(loadProjectFormProcurementMode(fixture.sources(), QStringLiteral("w9"))),
                 CompanyProcurementMode::designBuild);
        QCOMPARE(fixture.modeAskedFor, QStringList{QStringLiteral("w9")});
    }

    // The project being edited is left out by its id, so its own details are not offered back as a
    // known client. With no id, as for a new project, both clients remain.
    void knownClientsLeaveOutTheEditedProject() {
        FormSourcesFixture fixture;
        fixture.loaded = {clientProject("p1", "Harbour Trust", "Edited", 0),
                          clientProject("p2", "Mill Estates", "Raj Patel", 1)};
        const QList<ProjectClientProfile> clients =
            waitForTask(loadProjectFormKnownClients(fixture.sources(), QStringLiteral("p1")));
        QCOMPARE(clients.size(), 1);
        QCOMPARE(clients.first().name, QStringLiteral("Mill Estates"));
        QCOMPARE(waitForTask(loadProjectFormKnownClients(fixture.sources(), std::nullopt)).size(), 2);
    }
};

} // namespace

// The test class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included
// after the class; without it the meta-object would be missing at link time.
PELLORIN_TEST_MAIN(TestProjectFormSetup)
#include "test_project_form_setup.moc"
