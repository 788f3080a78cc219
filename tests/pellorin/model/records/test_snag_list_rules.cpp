// How the snag lists screen and the snag review links read snags: counts, tile status, file names,
// the links' query and the entries they leave on the snags.

#include "model/records/domain/snag_lists.h"

#include "app/launch_mode.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/rfi_client_link.h"

#include "snag_fixtures.h"

#include <QUrlQuery>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::snagfixtures;

namespace {

using Kind = site::SnagLinkKind;

// Most dates are fixed and handed to the functions, so the due and overdue cases do not drift with
// the calendar. Snags come from the shared fixture, which fills in whatever a case leaves out; the
// designated fields name just what matters to that case.
class SnagListRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows run down the order of precedence: signed off, then ready, then overdue, then open.
    // The bucket column is the count the snag falls into, which is not the same as the text on its
    // tile.
    void tileStatusAndCounts_data() {
        QTest::addColumn<ProjectActionItem>("item");
        QTest::addColumn<QString>("status");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<QString>("bucket");
        const QDate past(2026, 3, 1);
        const QStringList proof{snagPhoto(Qt::green)};
        // This snag meets the conditions of the later states too: it is closed, has a photo and is
        // past its due date. The client's status still decides, and is matched without regard to
        // case or outer spaces.
        QTest::newRow("signed off beats everything") << snag({.id = "s01",
                                                              .status = "Completed",
                                                              .clientStatus = " Signed Off ",
                                                              .closed = true,
                                                              .completionPhotos = proof,
                                                              .due = past})
                                                     << "Client signed off" << quint32(0xFF22C55E) << "signedOff";
        // The due date has passed here as well, but a closed snag with proof waits for the client
        // and is no longer late.
        QTest::newRow("closed with a completion photo is ready")
            << snag({.id = "s02", .status = "Completed", .closed = true, .completionPhotos = proof, .due = past})
            << "Ready for sign-off" << quint32(0xFF2563EB) << "ready";
        // Due on 1 March and looked at on 10 March. "Overdue" is only a tile text: the snag is
        // still counted as open.
        QTest::newRow("open past its due date is overdue")
            << snag({.id = "s03", .due = past}) << "Overdue" << quint32(0xFFFF4B55) << "open";
        // Without a completion photo a closed snag is not ready, so it is shown and counted as
        // open. Being closed still keeps it from turning overdue.
        QTest::newRow("closed without photos is never overdue")
            << snag({.id = "s04", .status = "Completed", .closed = true, .due = past}) << "Open" << quint32(0xFFFACC15)
            << "open";
        QTest::newRow("open without a due date") << snag({.id = "s05"}) << "Open" << quint32(0xFFFACC15) << "open";
        QTest::newRow("due later") << snag({.id = "s06", .due = QDate(2026, 3, 20)}) << "Open" << quint32(0xFFFACC15)
                                   << "open";
    }
    void tileStatusAndCounts() {
        QFETCH(ProjectActionItem, item);
        QFETCH(QString, bucket);
        // Today is 10 March 2026 for all rows, between the past date of 1 March and the later one
        // of 20 March.
        const site::SnagTileStatus status = site::snagTileStatus(item, QDate(2026, 3, 10));
        // QTEST compares with the column of that name in the current row, so status and colour
        // need no QFETCH.
        QTEST(status.text, "status");
        QTEST(status.colour.rgba(), "colour");
        const site::SnagCounts counts = site::snagCounts({item});
        QCOMPARE(counts.total, 1);
        // The three buckets must add up to the total: a snag falls into exactly one of them. That
        // is why the open count needs no comparison of its own below.
        QCOMPARE(counts.ready + counts.signedOff + counts.open, 1);
        QCOMPARE(counts.ready, bucket == QLatin1String("ready") ? 1 : 0);
        QCOMPARE(counts.signedOff, bucket == QLatin1String("signedOff") ? 1 : 0);
    }

    void countPillsAndTileDetail() {
        // One snag is signed off, one is closed with photos and two are untouched, so the pills
        // read 1 + 1 + 2 = 4.
        const QList<ProjectActionItem> snags{snag({.id = "s01", .clientStatus = "Signed off", .closed = true}),
                                             snag({.id = "s02",
                                                   .status = "Completed",
                                                   .closed = true,
                                                   .completionPhotos = {snagPhoto(), snagPhoto(Qt::blue)}}),
                                             snag({.id = "s03"}), snag({.id = "s04"})};
        QCOMPARE(site::snagCountPillTexts(site::snagCounts(snags)),
                 (QStringList{"4 total", "1 ready", "1 signed off", "2 open"}));
        // An empty project still gets all four pills, each with a zero.
        QCOMPARE(site::snagCountPillTexts(site::snagCounts({})),
                 (QStringList{"0 total", "0 ready", "0 signed off", "0 open"}));
        // This snag has no due date, and that part is left out together with its separator.
        QCOMPARE(site::snagTileDetail(snags.at(1)), QStringLiteral("SG-s02 - Decorator - 2 completion photos"));
        // With a due date and one photo the line gains "Due 05 Mar", without the year, and "photo"
        // is in the singular.
        ProjectActionItem due = snag({.id = "s05", .completionPhotos = {snagPhoto()}, .due = QDate(2026, 3, 5)});
        QCOMPARE(site::snagTileDetail(due), QStringLiteral("SG-s05 - Decorator - Due 05 Mar - 1 completion photo"));
    }

    void snagsAreNewestFirstAndSelectionFollowsKeys() {
        ProjectActionItem older = snag({.id = "s01", .created = "2026-03-01T09:00:00Z"});
        ProjectActionItem newer = snag({.id = "s02", .created = "2026-03-02T09:00:00Z"});
        // An action of another category, which must be filtered out of the snags.
        ProjectActionItem note;
        note.id = QStringLiteral("n1");
        note.category = QStringLiteral("Site note");
        QCOMPARE(site::projectSnags({older, note, newer}).size(), 2);
        // The older snag is passed in first, so the order must come from the created time and not
        // from the input.
        QCOMPARE(site::projectSnags({older, note, newer}).first().id, QStringLiteral("s02"));
        // Snags created on different days still share one list here, so the created day alone does
        // not split them.
        const auto lists = records::mobileSnagListGroups(site::projectSnags({older, newer}));
        QCOMPARE(lists.size(), 1);
        QCOMPARE(site::selectedSnagList(lists, lists.first().key)->snags.size(), 2);
        // A key that no longer matches a list, or no key, selects nothing. There is no falling
        // back to the first list, so the caller has to handle an empty result.
        QVERIFY(!site::selectedSnagList(lists, QStringLiteral("gone-2026-03-03")));
        QVERIFY(!site::selectedSnagList(lists, std::nullopt));
    }

    void startPresetAndPdfNames() {
        Project project = snagProject();
        QCOMPARE(site::initialSnagListType(project), QStringLiteral("Handover"));
        // The preset follows the project's stage: once it is in its defects period, new lists
        // start as "Defects" and no longer as "Handover".
        project.status = ProjectStatus::defectsPeriod;
        QCOMPARE(site::initialSnagListType(project), QStringLiteral("Defects"));
        // The time of day is dropped, so a list started at 17:45 is dated by the day alone.
        const site::MobileSnagListPreset preset =
            site::startedSnagListPreset(QStringLiteral("Internal"), QDateTime(QDate(2025, 1, 31), QTime(17, 45)));
        QCOMPARE(preset.title, QStringLiteral("Internal snag list"));
        QCOMPARE(preset.date, QDate(2025, 1, 31));
        records::MobileSnagListGroup group;
        group.title = QStringLiteral("Handover snag list");
        // The last day of January has a day number no month has, so swapping day and month in
        // 31.01.25 could not go unnoticed.
        group.date = QDate(2025, 1, 31);
        const QString title = records::mobileSnagReportTitle(group);
        QCOMPARE(title, QStringLiteral("Handover snag list - 31.01.25"));
        // The file name joins project name and title in lower case. Each run of spaces, dots and
        // dashes becomes a single hyphen, so "list - 31.01.25" turns into "list-31-01-25".
        QCOMPARE(site::snagListPdfFileName(project, title),
                 QStringLiteral("oak-court-handover-snag-list-31-01-25.pdf"));
    }

    void linkQueryOrderAndEncoding_data() {
        // The link kind travels through the table as an int and is cast back in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        // The token "a b+c&d" must be written as a+b%2Bc%26d. A bare plus would be read back as a
        // space, and a bare ampersand would end the token and start a new parameter. The
        // comparison is on the whole string, so the order of the parameters counts too.
        QTest::newRow("trade") << int(Kind::trade)
                               << "https://app.example.com/?tradeSnagList=p-snag&token=a+b%2Bc%26d&type=trade-snag"
                                  "&snagList=handover-snag-list-2026-03-03";
        // The client link differs in two places, the name of the first parameter and the type;
        // token and list are written alike.
        QTest::newRow("client") << int(Kind::client)
                                << "https://app.example.com/?clientActionsReview=p-snag&token=a+b%2Bc%26d&type=snag"
                                   "&snagList=handover-snag-list-2026-03-03";
    }
    void linkQueryOrderAndEncoding() {
        QFETCH(int, kind);
        const QString token = QStringLiteral("a b+c&d");
        const QString key = QStringLiteral("handover-snag-list-2026-03-03");
        // The base address carries a path and a fragment on purpose: both are dropped, and the
        // link opens the root of the site.
        const QUrl link = site::snagReviewLink(QUrl(QStringLiteral("https://app.example.com/somewhere#x")), Kind(kind),
                                               QStringLiteral("p-snag"), token, key);
        QTEST(link.toString(QUrl::FullyEncoded), "expected");
        // The launch parser reads back the same project, token, type and list.
        const std::optional<ClientReviewLaunch> launch =
            detail::clientActionReviewLaunchFromUri(link.toString(QUrl::FullyEncoded));
        QVERIFY(launch);
        QCOMPARE(launch->projectId, QStringLiteral("p-snag"));
        // The round trip proves the encoding: the space, the plus and the ampersand must all come
        // back unchanged.
        QCOMPARE(launch->token, token);
        QCOMPARE(launch->snagList, std::optional<QString>(key));
    }

    void shareTextsAndMessages() {
        records::MobileSnagListGroup group;
        group.title = QStringLiteral("Handover snag list");
        group.date = QDate(2026, 3, 3);
        // The subject writes the date as 03 Mar 2026, while the report title used further down
        // writes the same day as 03.03.26.
        const QString subject = site::snagLinkSubject(snagProject(), group);
        QCOMPARE(subject, QStringLiteral("Oak Court - Snag List - 03 Mar 2026"));
        const QUrl link(QStringLiteral("https://app.example.com/?x=1"));
        // The shared text has three lines: subject, who the link is for, and the link. The link
        // stands alone on its line.
        QCOMPARE(site::snagLinkText(Kind::trade, subject, link),
                 subject + QStringLiteral("\nTrade snagging\nhttps://app.example.com/?x=1"));
        QCOMPARE(site::snagLinkText(Kind::client, subject, link),
                 subject + QStringLiteral("\nClient sign-off\nhttps://app.example.com/?x=1"));
        const QString title = records::mobileSnagReportTitle(group);
        // The flag tells whether the link was also copied, and the message claims that only when
        // it is true.
        QCOMPARE(site::snagLinkReadyMessage(Kind::trade, title, true),
                 QStringLiteral("Handover snag list - 03.03.26 trade link is ready to send and has also been copied."));
        QCOMPARE(site::snagLinkReadyMessage(Kind::client, title, false),
                 QStringLiteral("Handover snag list - 03.03.26 client link is ready to send."));
    }

    void linksStampTheSnagsConcerned() {
        // One snag is closed, one is signed off by the client and one is open. The two kinds of
        // link pick different snags from these.
        const QList<ProjectActionItem> snags{
            snag({.id = "s01", .status = "Completed", .closed = true}),
            snag({.id = "s02", .status = "Completed", .clientStatus = "signed off", .closed = true}),
            snag({.id = "s03"})};
        // The offset is deliberate: 10:15 at +01:00 must be stored as 09:15 UTC, with six
        // decimals, as the entry's created_at shows.
        const Instant at = *Instant::parse(QStringLiteral("2026-03-03T10:15:00+01:00"));
        const QCborMap clientEntry = site::snagLinkIssuedEntry(
            Kind::client, QStringLiteral("Handover snag list - 03.03.26"), QStringLiteral("Quinn Surveyor"), at);
        QCOMPARE(clientEntry.value(QStringLiteral("comment")).toString(),
                 QStringLiteral("Sign-off link issued to the client for Handover snag list - 03.03.26."));
        QCOMPARE(clientEntry.value(QStringLiteral("created_at")).toString(),
                 QStringLiteral("2026-03-03T09:15:00.000000Z"));
        // The client link takes two of the three snags: what the client has already signed off is
        // not asked for again. The trade link below takes all three.
        const QList<ProjectActionItem> clientStamped = site::snagsStampedByLink(Kind::client, snags);
        QCOMPARE(clientStamped.size(), 2);
        // Issuing a client link sets the status back to "Open" but leaves the closing time in
        // place, so the snag still shows that the work was finished.
        const ProjectActionItem reopened = site::stampedSnag(Kind::client, clientStamped.first(), clientEntry, at);
        QCOMPARE(reopened.status, QStringLiteral("Open"));
        QVERIFY(reopened.closedAt);
        // The fixture's snag already has one journal entry. The stamp is added after it, so
        // nothing earlier is lost and last() is the new entry.
        QCOMPARE(reopened.clientJournal.size(), 2);
        QCOMPARE(reopened.clientJournal.last().value(QStringLiteral("status")).toString(),
                 QStringLiteral("Client link issued"));
        QCOMPARE(reopened.updatedAt, at);
        const QCborMap tradeEntry =
            site::snagLinkIssuedEntry(Kind::trade, QStringLiteral("T"), QStringLiteral("R"), at);
        QCOMPARE(tradeEntry.value(QStringLiteral("comment")).toString(),
                 QStringLiteral("Trade snagging link issued for T."));
        QCOMPARE(site::snagsStampedByLink(Kind::trade, snags).size(), 3);
        // A trade link leaves the status alone: the same snag that the client link reopened stays
        // "Completed" here.
        QCOMPARE(site::stampedSnag(Kind::trade, snags.first(), tradeEntry, at).status, QStringLiteral("Completed"));
        // One responder rule for every review link the site app sends.
        Project project = snagProject();
        // "TBC" counts as no name, so the issuing party is taken from elsewhere in the project and
        // not printed as a placeholder.
        project.projectManagerName = QStringLiteral("TBC");
        QCOMPARE(site::rfiIssuingParty(project), QStringLiteral("Quinn Surveyor"));
    }

    void journalsCompareByContentNotSpelling() {
        ProjectActionItem a = snag({.id = "s01"});
        ProjectActionItem b = a;
        QVERIFY(site::sameClientJournal(a, b));
        // QCborMap keeps the order of insertion and compares element by element in that order. Two
        // entries with the same content but another key order are therefore unequal to operator==,
        // which sameClientJournal must see past.
        QCborMap reordered;
        const QCborMap original = a.clientJournal.first();
        const QList<QCborValue> keys = original.keys();
        // Walking the keys backwards rebuilds the same entry in the opposite order.
        for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
            reordered.insert(*it, original.value(*it));
        }
        b.clientJournal = {reordered};
        QVERIFY(site::sameClientJournal(a, b));
        // A further entry is a real difference, whatever its type, so the comparison cannot stop
        // at the entries both journals share.
        b.clientJournal.append(QCborMap{{QStringLiteral("type"), QStringLiteral("contractor")}});
        QVERIFY(!site::sameClientJournal(a, b));
    }
};

} // namespace

PELLORIN_TEST_MAIN(SnagListRulesTest)
#include "test_snag_list_rules.moc"
