// The client submissions panel on the hub, the marking of a submission as reviewed, and the live RFI
// link, over recording fakes of the settings, records and commercial storage.

#include "async/wait_for.h"
#include "model/records/domain/site_snag_record.h"
#include "features/site/data/client_submissions_service.h"
#include "features/site/presentation/site_client_submissions.h"
#include "features/site/presentation/site_project_hub.h"
#include "shared/kit/transient_message.h"
#include "site_record_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <ctime>

#include "event_turns.h"
#include "scoped_time_zone.h"
#include "test_registry.h"

// Each test builds one in-memory state, hands out services that are coroutines over it, runs the
// real submission or RFI code through them, and then reads the state back. The state carries both
// the inputs a test prepares, such as stored settings and failure switches, and the outputs it
// checks. The order of entries in its call log is part of what is asserted, so a new or moved
// storage call shows up as a failure. The metatype declaration lets an optional string travel
// through the data-driven test columns, and it has to stand outside the namespaces.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
namespace submissionstest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;
using namespace pellorin::testing;

// Shared by pointer between the test and each service closure, so a test can change a switch or
// clear the log between two runs. Not every fake writes to calls: removing a setting, updating a
// record and sharing leave no entry there, so an exact comparison of calls says nothing about
// those three.
struct SubmissionsFakeState {
    QMap<QString, QString> settings;
    std::optional<QString> commercial;
    QStringList calls;
    bool failRecordMark = false;
    bool failCommercialSave = false;
    std::optional<QString> token = QStringLiteral("rfi-token");
    bool failUpdateOf2nd = false;
    QList<ProjectActionItem> updated;
    QStringList shared;
};

// The state, key and value are taken by value because a coroutine keeps its parameters in its own
// frame; references could dangle if the task outlived the caller's arguments.
QCoro::Task<> fakeWriteSetting(std::shared_ptr<SubmissionsFakeState> state, QString key, QString value) {
    state->calls << QStringLiteral("setting");
    state->settings.insert(key, value);
    co_return;
}

QCoro::Task<> fakeRemoveSetting(std::shared_ptr<SubmissionsFakeState> state, QString key) {
    state->settings.remove(key);
    co_return;
}

// The attempt is logged before the possible throw, so a failing mark leaves the same entry as a
// successful one. The entry holds the id and the time, as in mark:r1@2026-03-01T08:00:00.000000Z;
// without a time nothing follows the @.
QCoro::Task<> fakeMarkRecord(std::shared_ptr<SubmissionsFakeState> state, QString id, std::optional<Instant> at) {
    state->calls << QStringLiteral("mark:") + id + QLatin1Char('@') + (at ? at->toIsoUtc() : QString());
    if (state->failRecordMark) {
        throw AppError(QStringLiteral("offline"));
    }
    co_return;
}

QCoro::Task<std::optional<QString>> fakeLoadCommercial(std::shared_ptr<SubmissionsFakeState> state) {
    state->calls << QStringLiteral("load");
    co_return std::optional<QString>(state->commercial);
}

// The throw comes after the log entry but before the merge, so a failed save is visible in calls
// while the stored document stays as it was.
QCoro::Task<> fakeSaveCommercial(std::shared_ptr<SubmissionsFakeState> state, QString text) {
    state->calls << QStringLiteral("save");
    if (state->failCommercialSave) {
        throw AppError(QStringLiteral("changed since opened"));
    }
    // As the merge procedure does: the lines sent replace the stored lines of the same id; the
    // others stay.
    QJsonObject stored = QJsonDocument::fromJson(state->commercial.value_or(QString()).toUtf8()).object();
    // Only the two line lists are taken from the sent text. Other top-level keys, such as the read
    // revision, keep their stored value.
    const QJsonObject sent = QJsonDocument::fromJson(text.toUtf8()).object();
    for (const QString &list : {QStringLiteral("variations"), QStringLiteral("provisional_sums")}) {
        QJsonArray lines = stored.value(list).toArray();
        // A sent line whose id is not stored is dropped, never appended, so a partial document
        // cannot add lines.
        for (const auto array = sent.value(list).toArray(); const QJsonValue &line : array) {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines.at(i).toObject().value("id") == line.toObject().value("id")) {
                    lines.replace(i, line);
                }
            }
        }
        // The array read above is a copy, so the replaced lines reach the document only through
        // this insert.
        stored.insert(list, lines);
    }
    state->commercial = QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact));
    co_return;
}

QCoro::Task<std::optional<QString>> fakeToken(std::shared_ptr<SubmissionsFakeState> state) {
    state->calls << QStringLiteral("token");
    co_return std::optional<QString>(state->token);
}

// With the switch on, the first update succeeds and the next throws, because the list then holds
// one record. The throw comes before the append, so updated holds only records that were really
// stored.
QCoro::Task<ProjectActionItem> fakeUpdateRecord(std::shared_ptr<SubmissionsFakeState> state, ProjectActionItem record) {
    if (state->failUpdateOf2nd && state->updated.size() == 1) {
        throw AppError(QStringLiteral("row locked"));
    }
    state->updated << record;
    co_return record;
}

// Appends two strings per share, so after one share index 0 is the subject and index 1 the text.
QCoro::Task<bool> fakeShare(std::shared_ptr<SubmissionsFakeState> state, QString subject, QString text) {
    state->shared << subject << text;
    co_return true;
}

// The closures are plain functions that pass the state on to the coroutines above. Were they
// coroutines themselves, the captured state would live in the closure and not in the coroutine
// frame. The clock is fixed at 08:00 UTC on 5 March 2026, which the expected review stamps rely
// on.
std::shared_ptr<ClientSubmissionServices> fakeSubmissionServices(const std::shared_ptr<SubmissionsFakeState> &state) {
    auto services = std::make_shared<ClientSubmissionServices>();
    // Reads at once, without a task, and tells a missing key (no value) from a key stored with
    // empty text.
    services->readSetting = [state](QString key) -> std::optional<QString> {
        return state->settings.contains(key) ? std::optional<QString>(state->settings.value(key)) : std::nullopt;
    };
    services->writeSetting = [state](QString key, QString value) { return fakeWriteSetting(state, key, value); };
    services->removeSetting = [state](QString key) { return fakeRemoveSetting(state, key); };
    services->markRecordReviewed = [state](QString id, QString, std::optional<Instant> at) {
        return fakeMarkRecord(state, id, at);
    };
    services->loadCommercialJson = [state](QString) { return fakeLoadCommercial(state); };
    services->saveCommercialJson = [state](QString, QString text) { return fakeSaveCommercial(state, text); };
    services->snagNames = {records::snagListTitle, records::snagListDate};
    services->rfiReviewToken = [state](QString) { return fakeToken(state); };
    services->updateRecord = [state](ProjectActionItem record) { return fakeUpdateRecord(state, std::move(record)); };
    services->shareLink = [state](QWidget *, QString subject, QString text) { return fakeShare(state, subject, text); };
    services->webAppAddress = QUrl(QStringLiteral("https://app.example.com"));
    services->now = [] { return *Instant::parse(QStringLiteral("2026-03-05T08:00:00Z")); };
    return services;
}

// The id doubles as the title, so the order of rows in the panel can be read straight from the
// title labels.
ProjectActionItem answeredRecord(const QString &id, const QString &respondedAt) {
    ProjectActionItem record = siteRecord(id, "Action", "2026-03-01");
    record.title = id;
    record.clientRespondedAt = at(respondedAt);
    record.clientResponder = QStringLiteral("Jo Client");
    record.clientStatus = QStringLiteral("Approved");
    return record;
}

QString commercialDocument() {
    const auto line = [](int id, const char *item, const char *time) {
        return QJsonObject{{"id", id},
                           {"item", item},
                           {"client_responded_at", time},
                           {"client_responder", "Jo Client"},
                           {"client_status", "Approved"}};
    };
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"__pellorin_read_revision", "rev-7"},
                                  {"provisional_sums", QJsonArray{line(1, "PS 1", "2026-03-04T12:30:10Z")}},
                                  {"variations", QJsonArray{line(2, "V 1", "2026-03-04T12:30:40Z"),
                                                            line(3, "V 2", "2026-03-02T09:00:00Z")}}})
            .toJson(QJsonDocument::Compact));
}

// Gives empty text when no message is showing, so a missing message fails the comparison instead
// of dereferencing null.
QString toastText(const QWidget *at) {
    const TransientMessage *shown = TransientMessage::current(at);
    return shown ? shown->text() : QString();
}

class TestSiteClientSubmissions : public QObject {
    Q_OBJECT

    std::optional<testing::ScopedTimeZone> m_zone;

private Q_SLOTS:
    // The zone object is kept in an optional member so that it covers every test of the class,
    // from here until cleanupTestCase resets it.
    void initTestCase() { m_zone.emplace("Europe/London"); }
    void cleanupTestCase() { m_zone.reset(); }

    // Follows one commercial answer from the panel through the click to storage and back. Newest
    // first, the unreviewed answers are r5, the commercial pair (4 March 12:30), r3, V 2 (2 March
    // 09:00), r2 (2 March 08:00) and r1. The panel shows the first four of these six, so marking
    // one must bring r2 in.
    void hubPanel() {
        auto state = std::make_shared<SubmissionsFakeState>();
        state->commercial = commercialDocument();
        const auto services = fakeSubmissionServices(state);
        QList<ProjectActionItem> records;
        for (int day = 1; day <= 5; ++day) {
            records << answeredRecord(QStringLiteral("r%1").arg(day), QStringLiteral("2026-03-0%1T08:00:00Z").arg(day));
        }
        const QList<ClientSubmission> commercial = commercialClientSubmissions(state->commercial);
        // r4 was reviewed on this device.
        const ClientSubmission r4 = clientSubmissionsForProject({records[3]}, services->snagNames).first();
        // The key is built with the project id as well as the submission, so "p-1" has to match
        // the id of the project given to the hub; otherwise r4 would appear in the panel.
        state->settings.insert(QString::fromUtf8(reviewedClientSubmissionsKey),
                               reviewedClientSubmissionKeysText({clientSubmissionReviewKey("p-1", r4)}));

        QWidget window;
        new QVBoxLayout(&window);
        window.resize(390, 844);
        window.show();
        SiteHubContext context;
        context.project = siteNotesProject();
        QList<SiteScreen> opened;
        context.onOpen = [&opened](SiteScreen screen) { opened << screen; };
        MobileProjectHub::Services hubServices;
        hubServices.submissions = services;
        auto *hub = new MobileProjectHub(context, hubServices);
        // The layout hands the hub to the window as its child, and the window deletes it at the
        // end of the test.
        window.layout()->addWidget(hub);
        // Without any sources there is no panel at all, rather than an empty one.
        QVERIFY(!hub->submissionsPanel());
        hub->setClientSubmissionSources(records, commercial);
        runQueuedWork();
        QVERIFY(hub->submissionsPanel());
        QStringList titles;
        for (const QLabel *title :
             hub->submissionsPanel()->findChildren<QLabel *>(QStringLiteral("clientSubmissionTitle"))) {
            titles << title->text();
        }
        QCOMPARE(titles, (QStringList{"r5", "Commercial review (2 items)", "r3", "V 2"}));
        QCOMPARE(hub->submissionsPanel()->findChild<QLabel *>(QStringLiteral("clientSubmissionsCount"))->text(),
                 QStringLiteral("4 returned for review"));

        // Opening the commercial answer switches to Change Control at once and marks both lines.
        auto rows = hub->submissionsPanel()->findChildren<MobileClientSubmissionRow *>();
        // Index 1 is the commercial pair, second in the title order checked above.
        rows[1]->click();
        QCOMPARE(opened, QList<SiteScreen>{SiteScreen::variations});
        // The click does not wait for the marking, hence the polling. The fake save never
        // suspends, so once its entry is seen the merged document is in place too.
        QTRY_VERIFY(state->calls.contains(QStringLiteral("save")));
        // The device's own setting is written first, then the document is loaded and saved. No
        // mark entry appears, since commercial lines are not marked through the record service.
        QCOMPARE(state->calls, (QStringList{"setting", "load", "save"}));
        const QJsonObject saved = QJsonDocument::fromJson(state->commercial->toUtf8()).object();
        QCOMPARE(saved.value("__pellorin_read_revision").toString(), QStringLiteral("rev-7"));
        // The stamp is the fixed clock time, not the time of the client's answer.
        QCOMPARE(saved.value("provisional_sums").toArray().at(0).toObject().value("contractor_reviewed_at").toString(),
                 QStringLiteral("2026-03-05T08:00:00.000Z"));
        QCOMPARE(saved.value("variations").toArray().at(0).toObject().value("contractor_reviewed_at").toString(),
                 QStringLiteral("2026-03-05T08:00:00.000Z"));
        // V 2 shares a list with the marked V 1 but belongs to another submission, so it must not
        // gain a stamp.
        QVERIFY(saved.value("variations").toArray().at(1).toObject().value("contractor_reviewed_at").isUndefined());
        const QSet<QString> reviewed = reviewedClientSubmissionKeys(*services);
        // One key is r4's from the setup, the other stands for the commercial pair: two lines, but
        // a single submission and a single key.
        QCOMPARE(reviewed.size(), 2);

        // Once the sources refresh, the marked answer is gone and the next one shows.
        hub->setClientSubmissionSources(records, commercialClientSubmissions(state->commercial));
        runQueuedWork();
        titles.clear();
        for (const QLabel *title :
             hub->submissionsPanel()->findChildren<QLabel *>(QStringLiteral("clientSubmissionTitle"))) {
            titles << title->text();
        }
        // The pair has left, the rest move up, and r2 takes the fourth place.
        QCOMPARE(titles, (QStringList{"r5", "r3", "V 2", "r2"}));
    }

    // The expected mark carries the time of the client's answer, 1 March, and not the fixed
    // clock's 5 March. In the second row the fake throws after logging, so the calls match the
    // first row. In the third the record needs no mark, yet the setting is still written.
    void markingARecord_data() {
        QTest::addColumn<bool>("failRecordMark");
        QTest::addColumn<bool>("reviewedAtSource");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("marked on its record")
            << false << false << QStringList{"setting", "mark:r1@2026-03-01T08:00:00.000000Z"};
        QTest::newRow("a failed record mark is swallowed")
            << true << false << QStringList{"setting", "mark:r1@2026-03-01T08:00:00.000000Z"};
        QTest::newRow("already reviewed at source") << false << true << QStringList{"setting"};
    }
    void markingARecord() {
        QFETCH(bool, failRecordMark);
        QFETCH(bool, reviewedAtSource);
        QFETCH(QStringList, calls);
        auto state = std::make_shared<SubmissionsFakeState>();
        state->failRecordMark = failRecordMark;
        // Deliberately out of order: the final comparison expects the old keys kept, the new one
        // added and the whole list sorted, with the new key between "a" and "zz".
        state->settings.insert(QString::fromUtf8(reviewedClientSubmissionsKey), QStringLiteral("[\"zz\",\"a\"]"));
        const auto services = fakeSubmissionServices(state);
        ClientSubmission submission =
            clientSubmissionsForProject({answeredRecord("r1", "2026-03-01T08:00:00Z")}, services->snagNames).first();
        submission.reviewedAtSource = reviewedAtSource;
        // An error escaping the marking would be thrown here, so the failing row also proves that
        // the record failure stays inside.
        async::waitForTask(markClientSubmissionReviewed(services, "p-1", submission));
        QCOMPARE(state->calls, calls);
        const QString key = clientSubmissionReviewKey("p-1", submission);
        QCOMPARE(state->settings.value(QString::fromUtf8(reviewedClientSubmissionsKey)),
                 QStringLiteral("[\"a\",\"") + key + QStringLiteral("\",\"zz\"]"));
    }

    void markingCommercialLines() {
        auto state = std::make_shared<SubmissionsFakeState>();
        const auto services = fakeSubmissionServices(state);
        ClientSubmission submission = commercialClientSubmissions(commercialDocument()).first();
        // No document: nothing matches and nothing is saved.
        async::waitForTask(markClientSubmissionReviewed(services, "p-1", submission));
        QCOMPARE(state->calls, (QStringList{"setting", "load"}));
        // A failed save reaches the caller (the hub does not wait for it).
        state->calls.clear();
        state->commercial = commercialDocument();
        state->failCommercialSave = true;
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 async::waitForTask(markClientSubmissionReviewed(services, "p-1", submission)));
        // The setting comes before the failing save, so the submission's key is already stored on
        // the device when the error is thrown.
        QCOMPARE(state->calls, (QStringList{"setting", "load", "save"}));
    }

    // The mixed list has one open RFI: the first record is an RFI but closed, the second is an
    // action, and the third counts by its RFI-003 reference although its type is Query. A token
    // made of a single space is handled like a missing one, and no record is stamped.
    void rfiLink_data() {
        QTest::addColumn<QList<ProjectActionItem>>("records");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stamped");

        ProjectActionItem closedRfi = siteRecord("closed-rfi", "RFI");
        closedRfi.status = QStringLiteral("Closed");
        ProjectActionItem byReference = siteRecord("ref-rfi", "Query");
        byReference.reference = QStringLiteral("RFI-003");
        const QList<ProjectActionItem> mixed{closedRfi, siteRecord("open-action", "Action"), byReference};
        QTest::newRow("one open RFI among others") << mixed << std::optional<QString>("tok")
                                                   << "The live RFI link is ready to send and includes all 1 open "
                                                      "RFIs. It has also been copied."
                                                   << QStringList{"ref-rfi"};
        QTest::newRow("no open RFIs: no token asked")
            << QList<ProjectActionItem>{closedRfi} << std::optional<QString>("tok")
            << "There are no open RFIs to send to the client." << QStringList{};
        QTest::newRow("blank token") << mixed << std::optional<QString>(" ")
                                     << "RFI link failed: The client RFI link could not be created yet."
                                     << QStringList{};
    }
    void rfiLink() {
        QFETCH(QList<ProjectActionItem>, records);
        QFETCH(std::optional<QString>, token);
        QFETCH(QString, message);
        QFETCH(QStringList, stamped);
        auto state = std::make_shared<SubmissionsFakeState>();
        state->token = token;
        QWidget window;
        window.resize(390, 844);
        window.show();
        Project project = siteNotesProject();
        // A placeholder manager name and no quantity surveyor leave nobody to name, so the journal
        // entry is expected to fall back to "Contractor".
        project.projectManagerName = QStringLiteral("TBC");
        project.quantitySurveyorName.reset();
        async::waitForTask(shareMobileRfiClientLink(fakeSubmissionServices(state), &window, records, project));
        QCOMPARE(toastText(&window), message);
        QCOMPARE(recordIdsOf(state->updated), stamped);
        // Record count stands in for the row here: only the row without open RFIs has a single
        // record, and it must stop before asking for a token.
        QCOMPARE(state->calls.contains(QStringLiteral("token")), records.size() > 1);
        // The checks below index into the updated and shared lists, which would be out of range
        // when nothing was stamped.
        if (stamped.isEmpty()) {
            return;
        }
        const QCborMap entry = state->updated.first().clientJournal.last();
        QCOMPARE(entry.value(QStringLiteral("responder")).toString(), QStringLiteral("Contractor"));
        QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("Client link issued"));
        QVERIFY(hasIssuedClientRecord(state->updated));
        // Everything after the first line break of the shared text must be exactly the link, with
        // the project id, the token and the type.
        QCOMPARE(state->shared.at(1).section(QLatin1Char('\n'), 1),
                 QStringLiteral("https://app.example.com/?clientActionsReview=p-1&token=tok&type=rfi"));
        // Only the start of the subject is compared; what follows the last dash is left open.
        QVERIFY(state->shared.at(0).startsWith(QStringLiteral("Mill Lane - RFI Review - ")));
    }

    // Records are stamped one at a time in list order: a is stored, b throws. The error text
    // reaches the user, and a keeps its stamp instead of being rolled back. The project is
    // unchanged here, so the entry names its manager rather than the fallback.
    void rfiLinkSaveFailureKeepsEarlierStamps() {
        auto state = std::make_shared<SubmissionsFakeState>();
        state->failUpdateOf2nd = true;
        QWidget window;
        window.resize(390, 844);
        window.show();
        async::waitForTask(shareMobileRfiClientLink(fakeSubmissionServices(state), &window,
                                                    {siteRecord("a", "RFI"), siteRecord("b", "RFI")},
                                                    siteNotesProject()));
        QCOMPARE(toastText(&window), QStringLiteral("RFI link failed: row locked"));
        QCOMPARE(recordIdsOf(state->updated), QStringList{"a"});
        QCOMPARE(state->updated.first().clientJournal.last().value(QStringLiteral("responder")).toString(),
                 QStringLiteral("Pat Manager"));
    }
};

} // namespace submissionstest

using submissionstest::TestSiteClientSubmissions;

} // namespace

// The class carries Q_OBJECT inside a .cpp file, so its generated moc code has to be included
// here, after the class definition.
PELLORIN_TEST_MAIN(TestSiteClientSubmissions)
#include "test_site_client_submissions.moc"
