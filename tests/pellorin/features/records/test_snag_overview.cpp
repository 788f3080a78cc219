// The Snag List section's close-out view: its counts, the list cards and their commands, an open
// list's three groups, a stale key falling back to the chooser, and the page handing a list's link
// to the register's exports.

#include "features/records/presentation/snag_overview.h"

#include "fake_action_records_remote.h"
#include "features/records/domain/snag_overview.h"
#include "record_fixtures.h"
#include "register_page_harness.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::recordfixtures;
using namespace pellorin::testing;

namespace {

// Builds a snag whose list is named only by the title and date in its journal entry. The date is
// the same for every snag, so two snags with equal titles fall into one list, and tests find that
// list's key from the title and 5 March 2024.
ProjectActionItem overviewSnag(const QString &id, const QString &list, const QString &status,
                               const QString &clientStatus, int completionPhotos = 0) {
    ProjectActionItem snag = withTags(record(id, QStringLiteral("Snag")), {QStringLiteral("snag-list")});
    snag.status = status;
    snag.clientStatus = clientStatus;
    QCborMap meta = entry({{QStringLiteral("type"), QStringLiteral("snag-meta")},
                           {QStringLiteral("list_title"), list},
                           {QStringLiteral("list_date"), QStringLiteral("2024-03-05")}});
    // Without photos the key is left out altogether, so "no photos" here means a missing entry and
    // not an empty array.
    if (completionPhotos > 0) {
        QCborArray photos;
        for (int i = 0; i < completionPhotos; ++i) {
            // The photos are identical on purpose of brevity: the tests depend on how many there
            // are and not on what they show.
            photos.append(QStringLiteral("data:image/png;base64,AA=="));
        }
        meta.insert(QStringLiteral("completion_photos"), photos);
    }
    // The entry is stored after the photos are added, since the journal takes its own copy of the
    // map as it is at this point.
    snag.clientJournal = {meta};
    return snag;
}

// Collects the text of every pill at any depth below the widget, in the order findChildren visits
// them. Callers compare the whole list, so a missing, extra or reordered pill fails the test.
QStringList pillTexts(QWidget *within) {
    QStringList texts;
    for (RecordPill *pill : within->findChildren<RecordPill *>()) {
        texts << pill->text();
    }
    return texts;
}

class TestSnagOverview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countsKeepReadySignedOffAndOpenApart() {
        // Each snag stands for one outcome. a is closed without photos and counts as open; b is
        // closed with photos and is ready; c also has a photo but is signed off, which takes it
        // out of ready; d is plainly open. That gives 1 ready, 1 signed off and 2 open, which add
        // up to the total of 4.
        const QList<ProjectActionItem> snags{
            overviewSnag(QStringLiteral("a"), QStringLiteral("L"), QStringLiteral("Closed"), QStringLiteral("Pending")),
            overviewSnag(QStringLiteral("b"), QStringLiteral("L"), QStringLiteral("Closed"), QStringLiteral("Pending"),
                         2),
            overviewSnag(QStringLiteral("c"), QStringLiteral("L"), QStringLiteral("Closed"),
                         QStringLiteral("Signed off"), 1),
            overviewSnag(QStringLiteral("d"), QStringLiteral("L"), QStringLiteral("Open"), QStringLiteral("Pending"))};
        const records::DesktopSnagCounts counts = records::desktopSnagCounts(snags);
        QCOMPARE(counts.total, 4);
        QCOMPARE(counts.ready, 1);
        QCOMPARE(counts.signedOff, 1);
        QCOMPARE(counts.open, 2); // the closed snag without photos is still open
        // This counts snags and not photos: b has two and c has one, yet the result is 2.
        QCOMPARE(counts.withCompletionPhotos, 2);
        const records::DesktopSnagListParts parts = records::desktopSnagListParts(snags);
        QCOMPARE(parts.ready.size(), 1);
        QCOMPARE(parts.signedOff.first().id, QStringLiteral("c"));
        // The rest holds the same two snags that the counts call open, a and d.
        QCOMPARE(parts.rest.size(), 2);
        // Only snag d is passed, which checks the singular "1 snag" and that zero counts are still
        // written out.
        QCOMPARE(records::snagListDetailLine(records::desktopSnagCounts({snags.last()})),
                 QStringLiteral("1 snag | 0 ready for sign-off | 0 client signed off"));
    }

    void cardsCarryTheirListsCommands() {
        const ProjectActionItem withPhotos = overviewSnag(QStringLiteral("a"), QStringLiteral("Level 2"),
                                                          QStringLiteral("Open"), QStringLiteral("Pending"), 2);
        // Level 2 has two snags and Roof has one. The second list is there so that a command wired
        // to the wrong group would record "Roof" instead of "Level 2".
        const QList<ProjectActionItem> snags{withPhotos,
                                             overviewSnag(QStringLiteral("b"), QStringLiteral("Level 2"),
                                                          QStringLiteral("Open"), QStringLiteral("Pending")),
                                             overviewSnag(QStringLiteral("c"), QStringLiteral("Roof"),
                                                          QStringLiteral("Open"), QStringLiteral("Pending"))};
        // The callbacks hold this list by reference, so it is declared before the overview and
        // outlives it.
        QStringList called;
        DesktopSnagOverview::Inputs inputs;
        inputs.snags = snags;
        inputs.selectedKey = QStringLiteral("a-list-that-is-gone");
        inputs.clientLink = [&called](const records::DesktopSnagListGroup &group) {
            called << "client " + group.title;
        };
        inputs.tradeLink = [&called](const records::DesktopSnagListGroup &group) { called << "trade " + group.title; };
        inputs.pdf = [&called](const records::DesktopSnagListGroup &group) { called << "pdf " + group.title; };
        // Opening passes only the key, while the other three commands receive the whole group.
        inputs.openList = [&called](const QString &key) { called << "open " + key; };
        DesktopSnagOverview overview(inputs);
        QVERIFY(!overview.openGroup()); // a stale key shows the chooser
        QVERIFY(overview.findChild<QWidget *>(QStringLiteral("snag-list-chooser")));
        const QString key = records::snagListKeyForTitleAndDate(QStringLiteral("Level 2"), QDate(2024, 3, 5));
        // The card's object name ends in the list's key, so the test builds the key the same way
        // to find the card.
        auto *card = overview.findChild<QWidget *>(QStringLiteral("snag-list-card-") + key);
        QVERIFY(card);
        // The last pill reads 1 although snag a has two photos, because it counts snags that have
        // photos. Singular and plural wording is checked along with the numbers.
        QCOMPARE(pillTexts(card), QStringList({"2 total", "0 ready", "0 client signed off", "1 completion photo"}));
        // The button names carry no list key, so they are looked up inside this card and not in
        // the whole overview.
        card->findChild<QPushButton *>(QStringLiteral("snag-list-client-link"))->click();
        card->findChild<QPushButton *>(QStringLiteral("snag-list-trade-link"))->click();
        card->findChild<QPushButton *>(QStringLiteral("snag-list-pdf"))->click();
        card->findChild<QPushButton *>(QStringLiteral("snag-list-open"))->click();
        // The calls are compared in click order and without waiting, so each callback has to run
        // within its click.
        QCOMPARE(called, QStringList({"client Level 2", "trade Level 2", "pdf Level 2", "open " + key}));
    }

    void anOpenListShowsItsGroups() {
        // The closed snag without photos belongs to the rest and the other is signed off, which
        // leaves the ready group empty.
        const QList<ProjectActionItem> snags{
            overviewSnag(QStringLiteral("a"), QStringLiteral("L"), QStringLiteral("Closed"), QStringLiteral("Pending")),
            overviewSnag(QStringLiteral("c"), QStringLiteral("L"), QStringLiteral("Closed"),
                         QStringLiteral("Signed off"), 1)};
        DesktopSnagOverview::Inputs inputs;
        inputs.snags = snags;
        inputs.selectedKey = records::snagListKeyForTitleAndDate(QStringLiteral("L"), QDate(2024, 3, 5));
        DesktopSnagOverview overview(inputs);
        QVERIFY(overview.openGroup());
        QCOMPARE(overview.findChild<QLabel *>(QStringLiteral("snag-list-detail-line"))->text(),
                 QStringLiteral("2 snags | 0 ready for sign-off | 1 client signed off"));
        // A group with no snags has no widget at all, so the test looks for its absence and not
        // for an empty frame.
        QVERIFY(!overview.findChild<QWidget *>(QStringLiteral("snag-group-ready")));
        QVERIFY(overview.findChild<QWidget *>(QStringLiteral("snag-group-signed-off")));
        QVERIFY(overview.findChild<QWidget *>(QStringLiteral("snag-group-rest")));

        // Default inputs have no snags and no callbacks, and the overview must still build and
        // show its empty label.
        DesktopSnagOverview::Inputs none;
        DesktopSnagOverview empty(none);
        QVERIFY(empty.findChild<QLabel *>(QStringLiteral("snag-overview-empty")));
    }

    void thePageSendsAListsLinkToTheExports() {
        auto remote = std::make_shared<FakeActionRecordsRemote>();
        ProjectActionItem snag = overviewSnag(QStringLiteral("s1"), QStringLiteral("Level 2"), QStringLiteral("Open"),
                                              QStringLiteral("Pending"));
        // The snag enters as a stored row, so its list title and date have to survive the
        // conversion to JSON and back before the page can show the card.
        remote->rows.append(snag.toRowWithIdentity().toJsonObject());
        RegisterPageHarness harness(remote);
        // The callback holds a shared pointer by value, so the recorded requests live as long as
        // either the test or the page's services need them.
        auto requests = std::make_shared<QList<RegisterExportRequest>>();
        ProjectActionsPage::Services services = ProjectActionsPage::Services::standard();
        // Replaces the real export with one that only notes the request. The co_return makes the
        // lambda a coroutine, which its Task return type needs when nothing is awaited.
        services.runExport = [requests](QWidget *, RegisterExportRequest request) -> QCoro::Task<> {
            requests->append(request);
            co_return;
        };
        harness.openWith(QStringLiteral("Snag List"), services);
        const QString key = records::snagListKeyForTitleAndDate(QStringLiteral("Level 2"), QDate(2024, 3, 5));
        // The page loads its rows asynchronously, so the card is polled for before it is used.
        QTRY_VERIFY(harness.page->findChild<QWidget *>(QStringLiteral("snag-list-card-") + key));
        harness.page->findChild<QWidget *>(QStringLiteral("snag-list-card-") + key)
            ->findChild<QPushButton *>(QStringLiteral("snag-list-client-link"))
            ->click();
        QTRY_COMPARE(requests->size(), 1);
        QCOMPARE(int(requests->first().kind), int(RegisterExportRequest::Kind::snagClientLink));
        QCOMPARE(requests->first().snagList->key, key);
        QCOMPARE(requests->first().sectionLabel, QStringLiteral("Snag List"));

        harness.page->findChild<QWidget *>(QStringLiteral("snag-list-card-") + key)
            ->findChild<QPushButton *>(QStringLiteral("snag-list-open"))
            ->click();
        // The selection is optional, and the expected key is wrapped so that both sides of the
        // comparison have the same type.
        QTRY_COMPARE(harness.page->selectedSnagList(), std::optional<QString>(key));
        QTRY_VERIFY(harness.page->findChild<QWidget *>(QStringLiteral("snag-list-detail")));
        // With the list open, the PDF button is looked up on the page itself and no longer inside
        // a card.
        harness.page->findChild<QPushButton *>(QStringLiteral("snag-list-pdf"))->click();
        QTRY_COMPARE(requests->size(), 2);
        // The export title joins the list's title and its date with the day first, so the stored
        // 2024-03-05 becomes 05.03.2024.
        QCOMPARE(requests->last().title, QStringLiteral("Level 2 - 05.03.2024"));
        QCOMPARE(requests->last().fileNameSuffix, key);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestSnagOverview)
#include "test_snag_overview.moc"
