// The review page's rules over loaded records: review kinds, starting statuses, which records a link
// shows, trade names, failure and empty texts, header figures, the rows sent back, the review
// copy's records, snag order, areas and colours, and the plan geometry.

#include "features/project_records/domain/client_review.h"
#include "model/records/domain/snag_meta.h"
#include "record_fixtures.h"
#include "snag_list_key_cases.h"

#include <QTest>

#include "test_registry.h"

namespace {
namespace clientreviewrulestest {

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::records;
using namespace pellorin::recordfixtures;

using ReviewKind = ClientReviewKind;

// Each snag carries both the "Snag" category and the "snag-list" tag. With no reference given, a
// null QString goes through to record(), and most tests rely on the id alone to tell records
// apart.
ProjectActionItem snag(const QString &id, const QString &reference = QString()) {
    return withTags(record(id, QStringLiteral("Snag"), reference), {QStringLiteral("snag-list")});
}

// Builds the journal entry of type "snag-meta" that holds a snag's list title and completion
// photos. The title is fixed at "Level 1", so a test that needs another list writes its entry by
// hand.
QCborMap metaWithPhotos(const QStringList &photos, const QString &comment = QString()) {
    QCborMap meta = entry({{"type", "snag-meta"}, {"list_title", "Level 1"}});
    QCborArray list;
    for (const QString &photo : photos) {
        list.append(photo);
    }
    // The array goes in even when there are no photos. The "open without photos" row of
    // snagColours_data therefore tests an empty list, not a missing key.
    meta.insert(QStringLiteral("completion_photos"), list);
    if (!comment.isEmpty()) {
        meta.insert(QStringLiteral("completion_comment"), comment);
    }
    return meta;
}

// Keeps the order of the records and doesn't remove duplicates, so comparing its result with a
// list checks the order as well as which records are there.
QStringList reviewIdsOf(const QList<ProjectActionItem> &records) {
    QStringList ids;
    for (const ProjectActionItem &item : records) {
        ids << item.id;
    }
    return ids;
}

// Qt Test runs a slot once for each row that its "_data" partner adds, and QFETCH reads the
// columns by name and type, so a column's name and type must agree in both. The slots share no
// fields: each builds its own records and can run alone or in another order.
class TestClientReviewRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The type is optional because a link may carry no type at all. The rows show that surrounding
    // spaces and capitals don't matter, and that both an unknown type and a missing one end as an
    // action review.
    void kinds_data() {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<ReviewKind>("kind");
        QTest::newRow("snags with spaces") << std::optional<QString>(" Snags ") << ReviewKind::Snag;
        QTest::newRow("RFIS in capitals") << std::optional<QString>("RFIS") << ReviewKind::Rfi;
        QTest::newRow("meeting notes") << std::optional<QString>("meeting-notes") << ReviewKind::MeetingNote;
        QTest::newRow("trade snag list") << std::optional<QString>("Trade-Snag-List") << ReviewKind::TradeSnag;
        QTest::newRow("unknown") << std::optional<QString>("variations") << ReviewKind::Action;
        QTest::newRow("missing") << std::optional<QString>() << ReviewKind::Action;
    }
    void kinds() {
        QFETCH(std::optional<QString>, type);
        QFETCH(ReviewKind, kind);
        QCOMPARE(clientReviewKind(type), kind);
    }

    // A snag review starts from one of two statuses, "Signed off" or "Further action required",
    // while the RFI rows start from a client status and fall back to "Pending" when the stored
    // text isn't recognised.
    void startingStatuses_data() {
        QTest::addColumn<ReviewKind>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("start");
        QTest::newRow("snag approved") << ReviewKind::Snag << "Approved"
                                       << "Signed off";
        // Case matters here: "Approved" counts as signed off but "approved" does not. Loosening
        // the match would show a snag as signed off where the page now asks for further action.
        QTest::newRow("snag approved lower case") << ReviewKind::Snag << "approved"
                                                  << "Further action required";
        QTest::newRow("snag pending") << ReviewKind::Snag << "Pending"
                                      << "Further action required";
        QTest::newRow("snag rejected") << ReviewKind::Snag << "Rejected"
                                       << "Further action required";
        // Spaces around a stored status are dropped before it is matched, so the result is the
        // bare text.
        QTest::newRow("snag signed off") << ReviewKind::Snag << " Signed off "
                                         << "Signed off";
        QTest::newRow("rfi approved lower case") << ReviewKind::Rfi << "approved"
                                                 << "Pending";
        QTest::newRow("rfi noted with spaces") << ReviewKind::Rfi << " Noted "
                                               << "Noted";
        // "Signed off" is a snag's status. On an RFI it isn't recognised and falls back to
        // "Pending", even though visibleRecords shows that it takes the RFI off the review.
        QTest::newRow("rfi signed off") << ReviewKind::Rfi << "Signed off"
                                        << "Pending";
        // Despite its name, a trade review doesn't follow the snag rule: "Rejected" stays as
        // stored, where a snag review would turn it into "Further action required".
        QTest::newRow("trade keeps client statuses") << ReviewKind::TradeSnag << "Rejected"
                                                     << "Rejected";
    }
    void startingStatuses() {
        QFETCH(ReviewKind, kind);
        QFETCH(QString, stored);
        QFETCH(QString, start);
        QCOMPARE(clientReviewStatusFor(stored, kind), start);
    }

    // Each row runs against the same seven records built in visibleRecords, and the expected ids
    // stand in the order of that list.
    void visibleRecords_data() {
        QTest::addColumn<ReviewKind>("kind");
        QTest::addColumn<QString>("snagList");
        QTest::addColumn<QStringList>("visible");
        // rfi: open RFI; signed: an RFI signed off by the client though still "Open"; closed: a closed
        // RFI; act: an action; l1 and l2: snags of two lists, l2 closed; note: a site note.
        QTest::newRow("rfi review") << ReviewKind::Rfi << "" << QStringList{"rfi"};
        // The list key narrows snag reviews only. If it were applied to an RFI review, the RFI
        // would vanish, since it has no list title to match.
        QTest::newRow("snag list ignored outside snag reviews") << ReviewKind::Rfi << "level-1" << QStringList{"rfi"};
        QTest::newRow("action review") << ReviewKind::Action << "" << QStringList{"act"};
        QTest::newRow("meeting notes") << ReviewKind::MeetingNote << "" << QStringList{"note"};
        // Closed snags stay on the page, unlike the closed RFI, which its own review leaves out.
        QTest::newRow("snag review shows closed snags") << ReviewKind::Snag << "" << QStringList{"l1", "l2"};
        QTest::newRow("blank list is every snag") << ReviewKind::Snag << "   " << QStringList{"l1", "l2"};
        // The key is trimmed and then matched against the title in its hyphenated form, so "
        // level-2 " finds the snag whose list title is "Level 2".
        QTest::newRow("one list") << ReviewKind::TradeSnag << " level-2 " << QStringList{"l2"};
    }
    void visibleRecords() {
        QFETCH(ReviewKind, kind);
        QFETCH(QString, snagList);
        QFETCH(QStringList, visible);
        ProjectActionItem signedRfi = record("signed", "RFI");
        // Only the client's status changes; the record's own status stays open. The record is left
        // out of the RFI review because of the client's answer alone.
        signedRfi.clientStatus = QStringLiteral("Signed off");
        ProjectActionItem closedRfi = record("closed", "RFI");
        closedRfi.status = QStringLiteral("Complete");
        ProjectActionItem l1 = snag("l1");
        l1.clientJournal = {entry({{"type", "snag-meta"}, {"list_title", "Level 1"}})};
        ProjectActionItem l2 = snag("l2");
        l2.clientJournal = {entry({{"type", "snag-meta"}, {"list_title", "Level 2"}})};
        l2.status = QStringLiteral("Closed");
        const QList<ProjectActionItem> records{
            record("rfi", "RFI"), signedRfi, closedRfi, record("act", "Action"), l1, l2, record("note", "Site note")};
        QCOMPARE(reviewIdsOf(clientReviewVisibleRecords(records, kind, snagList)), visible);
    }

    // The same table the backend's scope is tested with.
    void snagListKeys_data() {
        // The column holds only an index, and snagListKeys looks the case up again in the table.
        // Each row keeps its case's name, so a failure names the case.
        QTest::addColumn<int>("index");
        const auto &cases = snaglistcases::snagListKeyCases();
        for (int i = 0; i < cases.size(); ++i) {
            QTest::newRow(cases.at(i).name) << i;
        }
    }
    // Goes through fromJson instead of setting fields by hand, so the test covers how a stored row
    // is read as well as how its list is matched.
    void snagListKeys() {
        QFETCH(int, index);
        const snaglistcases::SnagListKeyCase &c = snaglistcases::snagListKeyCases().at(index);
        QJsonObject row = snaglistcases::snagListCaseRow(c);
        // The case row gets its id and project here, because the case describes only what bears on
        // the list key.
        row.insert("id", "s-1");
        row.insert("project_id", "p-1");
        const ProjectActionItem stored = ProjectActionItem::fromJson(row);
        QCOMPARE(matchesClientSnagListScope(stored, ReviewKind::Snag, QString::fromUtf8(c.key)), c.matches);
    }

    // A trade name is the trimmed owner name, or the owner type when the name is blank. The
    // records a, b and c all come out as "Electrical" and give one option. The entry for all
    // trades stands first, with the names sorted after it.
    void tradeNames() {
        ProjectActionItem a = snag("a");
        a.ownerName = QStringLiteral("Electrical");
        ProjectActionItem b = snag("b");
        b.ownerName = QStringLiteral(" Electrical ");
        ProjectActionItem c = snag("c");
        c.ownerName = QStringLiteral("  ");
        c.ownerType = QStringLiteral("Electrical");
        ProjectActionItem d = snag("d");
        d.ownerName = QStringLiteral("Drylining");
        QCOMPARE(tradeFilterOptions({a, b, c, d}), (QStringList{allTradesFilter, "Drylining", "Electrical"}));
        ProjectActionItem e = snag("e");
        e.ownerName = QStringLiteral("electrical");
        // Names that differ only in case remain separate trades, so the two spellings are two
        // options.
        QCOMPARE(tradeFilterOptions({a, e}), (QStringList{allTradesFilter, "Electrical", "electrical"}));
        // The filter uses the same derived name as the options: c matches through its owner type,
        // while e drops out by case and d by trade. If the two rules drifted apart, an option
        // could show an empty list.
        QCOMPARE(reviewIdsOf(tradeFilteredItems({a, c, d, e}, "Electrical")), (QStringList{"a", "c"}));
        // The entry for all trades is not compared with names; it lets every record through in the
        // given order.
        QCOMPARE(reviewIdsOf(tradeFilteredItems({a, d}, allTradesFilter)), (QStringList{"a", "d"}));
    }

    // The file name is the project name in lower case with hyphens, followed by an ending for the
    // kind: "Block A" gives "block-a" and then, for RFIs, "-rfi-schedule.pdf".
    void texts_data() {
        QTest::addColumn<ReviewKind>("kind");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("rfi") << ReviewKind::Rfi << "There are no open RFIs to review."
                             << "block-a-rfi-schedule.pdf";
        QTest::newRow("action") << ReviewKind::Action << "There are no open actions to review."
                                << "block-a-action-tracker.pdf";
        QTest::newRow("meeting notes") << ReviewKind::MeetingNote << "There are no open meeting notes to review."
                                       << "block-a-meeting-notes-client-review.pdf";
        QTest::newRow("snag") << ReviewKind::Snag << "There are no open snags to review."
                              << "block-a-snag-list-client-signoff.pdf";
        QTest::newRow("trade") << ReviewKind::TradeSnag << "There are no snags in this trade completion link."
                               << "block-a-trade-snagging.pdf";
    }
    void texts() {
        QFETCH(ReviewKind, kind);
        QFETCH(QString, empty);
        QFETCH(QString, fileName);
        QCOMPARE(emptyClientReviewMessage(kind), empty);
        QCOMPARE(clientReviewFileName(QStringLiteral("Block A"), kind), fileName);
    }

    // The full sentences are compared, so any change of wording must be made here too. Each
    // failure has its own text; only the first tells the reader to update the backend, while the
    // other two ask for a fresh link.
    void friendlyErrors_data() {
        QTest::addColumn<ReviewLoadFailure>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("backend not ready")
            << ReviewLoadFailure::BackendNotReady
            << "The action review link backend is not ready yet. Please run the action review Supabase update, then "
               "copy the link again.";
        QTest::newRow("refused link") << ReviewLoadFailure::LinkUnavailable
                                      << "This action review link is invalid or no longer available. Please ask the "
                                         "contractor to issue a fresh link.";
        QTest::newRow("anything else") << ReviewLoadFailure::Other
                                       << "This action review link could not be opened. Please ask the contractor to "
                                          "issue a fresh link.";
    }
    void friendlyErrors() {
        QFETCH(ReviewLoadFailure, failure);
        QFETCH(QString, message);
        QCOMPARE(friendlyActionReviewError(failure), message);
    }

    // Five RFIs seen on 10 March 2026: those due on the 8th and 9th are overdue, the one due on
    // the 11th is due soon, and the one due on the 30th is neither. The fifth is given no due date
    // here and counts only among the open ones.
    void headerFigures() {
        const QDate today(2026, 3, 10);
        QList<ProjectActionItem> rfis;
        for (int i = 0; i < 5; ++i) {
            rfis.append(record(QString::number(i), "RFI"));
        }
        rfis[0].dueAt = at("2026-03-08");
        rfis[1].dueAt = at("2026-03-09");
        rfis[2].dueAt = at("2026-03-11");
        rfis[3].dueAt = at("2026-03-30");
        ClientReviewFigures figures = ClientReviewFigures::of(rfis, ReviewKind::Rfi, today);
        // The four numbers are open, overdue, due soon and the fourth tile, whose meaning and
        // label depend on the review kind. For RFIs it repeats the count of 5.
        QCOMPARE((QList<int>{figures.open, figures.overdue, figures.dueSoon, figures.fourth}),
                 (QList<int>{5, 2, 1, 5}));
        QCOMPARE(figures.fourthLabel, QStringLiteral("RFIs"));

        // A trade review counts actions, of which the snags have none.
        figures = ClientReviewFigures::of({snag("a"), snag("b")}, ReviewKind::TradeSnag, today);
        QCOMPARE(figures.fourthLabel, QStringLiteral("Actions"));
        QCOMPARE(figures.fourth, 0);
        figures = ClientReviewFigures::of({snag("a"), snag("b")}, ReviewKind::Snag, today);
        QCOMPARE(figures.fourthLabel, QStringLiteral("Snags"));
        QCOMPARE(figures.fourth, 2);
    }

    // A tile gets wider, not narrower, just below the threshold: 620 gives 185 and 619 gives 230.
    // At 400 two tiles of 194 fit with 12 to spare, and at 200 the width stays at 120 although two
    // such tiles no longer fit side by side.
    void metricWidths_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("tile");
        QTest::newRow("wide row") << 620 << 185;
        QTest::newRow("just narrower") << 619 << 230;
        QTest::newRow("half") << 400 << 194;
        QTest::newRow("narrowest") << 200 << 120;
    }
    void metricWidths() {
        QFETCH(int, row);
        QFETCH(int, tile);
        QCOMPARE(clientMetricTileWidth(row), tile);
    }

    // A response holds, in order, a comment, an optional status and an optional list of photos.
    // Client reviews leave the photos unset, and the rows come back in the order of the records.
    void clientRows() {
        ProjectActionItem signedSnag = snag("a");
        signedSnag.clientStatus = QStringLiteral("Approved");
        ProjectActionItem openSnag = snag("b");
        const QList<ProjectActionItem> snags{signedSnag, openSnag};
        // Untouched decisions go as the page started them.
        QHash<QString, ClientRecordResponse> responses;
        // Fills the responses through clientReviewStatusFor, as the page does, so a stored
        // "Approved" must go back as "Signed off" although nobody touched it.
        for (const ProjectActionItem &item : snags) {
            responses[item.id] = ClientRecordResponse{
                QString(), clientReviewStatusFor(item.clientStatus, ReviewKind::Snag), std::nullopt};
        }
        QJsonArray rows = clientReviewUpdateRows(snags, responses);
        QCOMPARE(rows.at(0)["client_status"].toString(), QStringLiteral("Signed off"));
        QCOMPARE(rows.at(1)["client_status"].toString(), QStringLiteral("Further action required"));
        QCOMPARE(rows.at(1)["client_comment"].toString(), QString(""));

        // A record without a held response goes as pending with an empty comment.
        rows = clientReviewUpdateRows({record("r", "RFI")}, {});
        // Compares the whole object, so a client row that gained any further key would fail here.
        QCOMPARE(rows.at(0).toObject(),
                 (QJsonObject{{"id", "r"}, {"client_status", "Pending"}, {"client_comment", ""}}));
        responses.clear();
        // The comment is trimmed of spaces and line breaks before it is sent: " Agreed \n" goes as
        // "Agreed".
        responses["r"] = ClientRecordResponse{QString(" Agreed \n"), QString("Approved"), std::nullopt};
        rows = clientReviewUpdateRows({record("r", "RFI")}, responses);
        QCOMPARE(rows.at(0)["client_comment"].toString(), QStringLiteral("Agreed"));
    }

    // Follows a trade's answers through both steps: tradeUpdatedRecords writes them into copies of
    // the records, then tradeReviewUpdateRows turns those copies into the rows to send. Photos
    // stay as image data through the first step and become references only in the second.
    void tradeRows() {
        const Instant when = at("2026-03-05T10:00:00Z");
        const QString stored = QStringLiteral("data:image/jpeg;base64,AAAA");
        ProjectActionItem untouched = snag("u");
        untouched.clientJournal = {entry({{"type", "contractor"}, {"comment", "Raised"}})};
        ProjectActionItem photographed = snag("p");
        photographed.status = QStringLiteral("Closed");
        photographed.clientJournal = {metaWithPhotos({stored})};
        QHash<QString, ClientRecordResponse> responses;
        // The photo list is present but empty, which is not the same as the unset list of a client
        // review. The snag still gets its meta entry.
        responses["u"] = ClientRecordResponse{QString(), std::nullopt, QStringList()};
        // The first photo is the one the snag already has and the second is new. A response holds
        // the complete list, not just the additions.
        responses["p"] =
            ClientRecordResponse{QString("Fixed"), std::nullopt, QStringList{stored, "data:image/jpeg;base64,BBBB"}};
        const QList<ProjectActionItem> updated =
            tradeUpdatedRecords({untouched, photographed}, responses, when, " Sparks Ltd ", "Sam", true);

        // No photos and no comment: no trade entry, but a fresh meta entry, and the status kept.
        const QJsonArray rows = tradeReviewUpdateRows(updated, {{"storage://project-media/p/1.jpg", stored}});
        const QJsonArray quiet = rows.at(0)["client_journal"].toArray();
        // The contractor's entry stays in front and the new meta entry is added behind it, which
        // makes two.
        QCOMPARE(quiet.size(), 2);
        QCOMPARE(quiet.at(0)["type"].toString(), QStringLiteral("contractor"));
        QCOMPARE(quiet.at(1)["type"].toString(), QStringLiteral("snag-meta"));
        QCOMPARE(rows.at(0)["status"].toString(), QStringLiteral("Open"));

        // New photos reopen a closed snag and add a trade entry; a photo that was loaded from a
        // stored reference goes back as that reference.
        const QJsonArray busy = rows.at(1)["client_journal"].toArray();
        QCOMPARE(rows.at(1)["status"].toString(), QStringLiteral("Open"));
        QCOMPARE(busy.at(0)["type"].toString(), QStringLiteral("trade"));
        // The responder is the trimmed company name, even though a person's name is passed as
        // well.
        QCOMPARE(busy.at(0)["responder"].toString(), QStringLiteral("Sparks Ltd"));
        QCOMPARE(busy.at(0)["comment"].toString(), QStringLiteral("Fixed"));
        // The first photo matches the image data held against the storage reference, so the
        // reference is sent instead. The second has no match and goes as image data. Their order
        // is kept.
        QCOMPARE(busy.at(1)["completion_photos"].toArray(),
                 (QJsonArray{"storage://project-media/p/1.jpg", "data:image/jpeg;base64,BBBB"}));

        // Without journal entries (the review copy) nothing is added.
        const QList<ProjectActionItem> copy =
            tradeUpdatedRecords({photographed}, responses, when, "Sparks Ltd", "Sam", false);
        // The journal still has its one entry but now lists two photos, so the new photo was
        // written into the meta entry itself.
        QCOMPARE(copy.first().clientJournal.size(), 1);
        QCOMPARE(snagCompletionPhotos(copy.first()).size(), 2);
    }

    // The same answers are copied twice, first with the flag for a sent review off and then on.
    // Status, comment and responder are filled in both ways; only the response time depends on the
    // flag.
    void reviewCopyTimes() {
        const Instant now = at("2026-03-05T10:00:00Z");
        ProjectActionItem answered = record("a", "RFI");
        ProjectActionItem pending = record("p", "RFI");
        ProjectActionItem earlier = record("e", "RFI");
        earlier.clientRespondedAt = at("2026-03-01T09:00:00Z");
        QHash<QString, ClientRecordResponse> responses;
        responses["a"] = ClientRecordResponse{QString(" Fine "), QString("Approved"), std::nullopt};
        // The spaces and lower case show that "pending" is recognised loosely here. It isn't an
        // answer, so this record gets no response time even after sending.
        responses["p"] = ClientRecordResponse{QString(), QString(" pending "), std::nullopt};
        responses["e"] = ClientRecordResponse{QString(), QString("Noted"), std::nullopt};
        const QList<ProjectActionItem> records{answered, pending, earlier};

        QList<ProjectActionItem> before = clientReviewCopyRecords(records, responses, " Acme ", "Al", false, now);
        QVERIFY(!before.at(0).clientRespondedAt);
        QCOMPARE(before.at(0).clientStatus, QStringLiteral("Approved"));
        QCOMPARE(before.at(0).clientComment, std::optional<QString>("Fine"));
        QCOMPARE(before.at(0).clientResponder, std::optional<QString>("Acme"));

        QList<ProjectActionItem> after = clientReviewCopyRecords(records, responses, "Acme", "Al", true, now);
        QCOMPARE(after.at(0).clientRespondedAt, std::optional<Instant>(now));
        QVERIFY(!after.at(1).clientRespondedAt);
        // A record that was answered before keeps its first response time, 1 March, and is not
        // stamped again with the time of sending.
        QCOMPARE(after.at(2).clientRespondedAt, earlier.clientRespondedAt);
    }

    // The rows fix which rule wins. Signed off beats overdue, and overdue beats having photos. A
    // closed snag with photos is then Info, and the remaining open ones are Warning with or
    // without photos.
    void snagColours_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<bool>("photos");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<StatusTone>("tone");
        // Signed off is recognised despite spaces and capitals. It also ends readiness: the photos
        // are there, but nothing is left to sign.
        QTest::newRow("signed off") << "Closed"
                                    << " signed OFF " << true << true << false << StatusTone::Success;
        QTest::newRow("closed with photos, pending") << "Closed"
                                                     << "Pending" << true << false << true << StatusTone::Info;
        // Tone and readiness are separate answers: being overdue turns the tone to Danger, yet the
        // snag remains ready for sign-off.
        QTest::newRow("open with photos, overdue") << "Open"
                                                   << "Pending" << true << true << true << StatusTone::Danger;
        QTest::newRow("open with photos") << "Open"
                                          << "Pending" << true << false << true << StatusTone::Warning;
        QTest::newRow("open without photos") << "Open"
                                             << "Pending" << false << false << false << StatusTone::Warning;
    }
    void snagColours() {
        QFETCH(QString, status);
        QFETCH(QString, clientStatus);
        QFETCH(bool, photos);
        QFETCH(bool, overdue);
        QFETCH(bool, ready);
        QFETCH(StatusTone, tone);
        ProjectActionItem item = snag("s");
        item.status = status;
        item.clientStatus = clientStatus;
        item.clientJournal = {metaWithPhotos(photos ? QStringList{"data:image/jpeg;base64,AA"} : QStringList())};
        // Against 10 March, the first date is nine days past and the second ten days ahead. The
        // tone is given that day as an argument, so it doesn't depend on when the test runs.
        item.dueAt = at(overdue ? "2026-03-01" : "2026-03-20");
        QCOMPARE(clientSnagStatusTone(item, QDate(2026, 3, 10)), tone);
        QCOMPARE(snagReadyForClientSignOff(item), ready);
    }

    void areasAndPriority() {
        // The linked programme activity serves as a snag's area, so the grouping reads it from
        // there.
        const auto located = [](const QString &id, const QString &reference, const QString &area) {
            ProjectActionItem item = snag(id, reference);
            item.linkedProgrammeActivity = area;
            return item;
        };
        ProjectActionItem overdue = located("overdue", "SG-009", "Kitchen");
        overdue.dueAt = at("2026-01-01");
        ProjectActionItem ready = located("ready", "SG-010", "Kitchen");
        ready.clientJournal = {metaWithPhotos({"data:image/jpeg;base64,AA"})};
        // This date is later than that of the overdue snag, so by due date alone the ready one
        // would come second.
        ready.dueAt = at("2026-06-01");
        const ProjectActionItem undatedB = located("undated-b", "SG-012", "Kitchen");
        const ProjectActionItem undatedA = located("undated-a", "SG-011", "Kitchen");
        // An area ranks by the smallest number among its snags: 2 for Attic and Bath, 4 for Hall,
        // 9 for Kitchen. The input order differs from the expected one both between areas and
        // within Kitchen, so merely keeping the input order would fail.
        const QList<SnagAreaGroup> groups =
            snagAreaGroups({located("hall", "SG-004", "Hall"), overdue, undatedB, ready, undatedA,
                            located("bath", "SG-002", "Bath"), located("attic", "SG-002", "Attic")});
        QStringList areas;
        for (const SnagAreaGroup &group : groups) {
            areas << group.area;
        }
        // Smallest number first; equal smallest numbers by name.
        QCOMPARE(areas, (QStringList{"Attic", "Bath", "Hall", "Kitchen"}));
        // Ready first even against an overdue one, then due date, undated last by reference.
        QCOMPARE(reviewIdsOf(groups.last().snags), (QStringList{"ready", "overdue", "undated-a", "undated-b"}));
    }

    void groupSummaries() {
        ProjectActionItem ready = snag("r");
        ready.clientJournal = {metaWithPhotos({"data:image/jpeg;base64,AA"})};
        ProjectActionItem signedA = snag("a");
        signedA.clientStatus = QStringLiteral("Signed off");
        // The copy has the same id as its source and still counts, so the summary counts records,
        // not distinct ids.
        ProjectActionItem signedB = signedA;
        QCOMPARE(snagGroupSummary({ready, signedA, signedB}), QStringLiteral("3 snags | 1 ready | 2 signed off"));
        QCOMPARE(snagGroupSummary({snag("x")}), QStringLiteral("1 snag | 0 ready | 0 signed off"));
    }

    // A snag finds its drawing in one of two ways: by the drawing id in its meta entry or by its
    // commercial reference. The groups come out by drawing title, with the snags that have no
    // drawing last, although the loose snag is first in the input.
    void drawingGroups() {
        ProjectActionItem upper = withTags(record("d-1", "Project drawing"),
                                           {"project-drawing", "offline-write:create:mobile-project-drawing-1"});
        upper.title = QStringLiteral("Level 2");
        ProjectActionItem lower = withTags(record("d-2", "Project drawing", "DRG-7"), {"project-drawing"});
        lower.title = QStringLiteral("Basement");
        ProjectActionItem byCreation = snag("s1", "SG-001");
        // The drawing id here is not the record's id, "d-1", but the one in its
        // "offline-write:create:" tag. Without a look at that tag, the snag would land among those
        // with no drawing.
        byCreation.clientJournal = {entry({{"type", "snag-meta"},
                                           {"drawing_id", "mobile-project-drawing-1"},
                                           {"location_x", 0.2},
                                           {"location_y", 0.4}})};
        ProjectActionItem byReference = snag("s2", "SG-002");
        // The spaces must be trimmed before the text is compared with the drawing's reference,
        // "DRG-7".
        byReference.linkedCommercialReference = QStringLiteral(" DRG-7 ");
        const ProjectActionItem loose = snag("s3", "SG-003");
        const QList<ClientSnagDrawingGroup> groups =
            clientSnagDrawingGroups({loose, byCreation, byReference}, {upper, lower, loose, byCreation, byReference});
        QStringList titles;
        for (const ClientSnagDrawingGroup &group : groups) {
            // Joins the title and the ids, so one comparison checks the group order and which snag
            // went to which drawing.
            titles << group.title + ":" + reviewIdsOf(group.snags).join(",");
        }
        QCOMPARE(titles, (QStringList{"Basement:s2", "Level 2:s1", "No drawing selected:s3"}));
        QCOMPARE(showsFullPlan(groups.at(0)), false); // its snag has no place on the plan
        QCOMPARE(showsFullPlan(groups.at(1)), true);
        QCOMPARE(showsFullPlan(groups.at(2)), false);
    }

    // The numbers are places in the sorted order, not the digits of the references: 3, 10, 10b and
    // 30 become 1, 2, 3 and 4. A letter puts a reference just after the same number without one.
    void snagNumbers() {
        const QHash<QString, int> numbers =
            snagNumberMap({snag("c", "SG-030"), snag("a", "SG-003"), snag("b", "SG-010"), snag("d", "SG-010b")});
        QCOMPARE(numbers.value("a"), 1);
        QCOMPARE(numbers.value("b"), 2);
        QCOMPARE(numbers.value("d"), 3);
        QCOMPARE(numbers.value("c"), 4);
        // A snag missing from the map falls back on the digits of its own reference, so SG-077
        // gives 77.
        QCOMPARE(snagNumberIn(numbers, snag("missing", "SG-077")), 77);
    }

    // The entry about issuing the link is recognised by its trimmed status and left out of the
    // history. The entry that stays takes its label from its status.
    void historyHidesIssuedLinks() {
        ProjectActionItem item = record("r", "RFI");
        item.clientJournal = {entry({{"type", "contractor"}, {"status", " Client link issued "}, {"comment", "Sent"}}),
                              entry({{"type", "trade"}, {"status", "Trade update"}, {"comment", "Done"}})};
        const QList<ActionJournalDisplayEntry> entries = clientVisibleActionJournalEntries(item);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().label, QStringLiteral("Trade update"));
    }

    // In the middle row the height is 34% of the width: 800 gives 272. The same share would give
    // 136 at 400 and 408 at 1200, which are held to 190 and 330.
    void insetHeights_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("raised") << 400 << 190;
        QTest::newRow("within") << 800 << 272;
        QTest::newRow("lowered") << 1200 << 330;
    }
    void insetHeights() {
        QFETCH(int, width);
        QFETCH(int, height);
        QCOMPARE(clientPlanInsetHeight(width), height);
    }

    // The picture is scaled to cover the box: 400 by 400 becomes 600 by 600 in a box 600 wide and
    // 204 high. The marker is given as fractions of the picture, so 0.5 down is 300, and a top
    // edge at 102 - 300 = -198 puts it in the middle.
    void insetMarkers() {
        const QSizeF box(600, 204);
        // A centred marker stays at the middle of the box, the picture centred.
        CoverPlacement centred = planInsetCoverPlacement(box, QSizeF(400, 400), QPointF(0.5, 0.5));
        QCOMPARE(*centred.point, QPointF(300, 102));
        QCOMPARE(centred.picture, QRectF(0, -198, 600, 600));

        // A point near the picture's top would fall above the band: the picture moves down (never
        // past its top edge) and the marker lies on the point.
        CoverPlacement top = planInsetCoverPlacement(box, QSizeF(400, 400), QPointF(0.5, 0.05));
        // The point lies 0.05 * 600 = 30 down the picture. With the top edge at -15 it shows at
        // 15, the distance kept from the edge of the box.
        QCOMPARE(*top.point, QPointF(300, 15));
        QCOMPARE(top.picture.top() + 0.05 * top.picture.height(), 15.0);
        CoverPlacement edge = planInsetCoverPlacement(box, QSizeF(400, 400), QPointF(0.5, 0.02));
        // Here the point is only 12 down, and keeping 15 would need a top edge at 3, which leaves
        // a gap above the picture. The edge stops at 0 and the marker sits at 12.
        QCOMPARE(edge.picture.top(), 0.0);
        QCOMPARE(*edge.point, QPointF(300, 12));

        CoverPlacement bottom = planInsetCoverPlacement(box, QSizeF(400, 400), QPointF(0.5, 0.9));
        // The same distance holds at the bottom: the point is 540 down and must show at 204 - 15 =
        // 189, so the top edge is at -351. The picture then ends at 249, still below the box.
        QCOMPARE(bottom.point->y(), box.height() - 15);
        QCOMPARE(bottom.picture.top() + 0.9 * bottom.picture.height(), bottom.point->y());
        QVERIFY(bottom.picture.bottom() >= box.height());
    }

    // The whole plan must fit, so the smaller scale wins. 3200 by 1000 in a width of 600 is 187.5
    // high, leaving (340 - 187.5) / 2 = 76.25 above. The square becomes 340 wide with 130 on each
    // side. A default QSizeF is invalid, and 16:9 at a width of 320 gives 180, with 80 above.
    void containFit() {
        // Wider than the box: full width, centred vertically.
        QCOMPARE(planContainRect(QSizeF(600, 340), QSizeF(3200, 1000)), QRectF(0, 76.25, 600, 187.5));
        // Taller: full height, centred across.
        QCOMPARE(planContainRect(QSizeF(600, 340), QSizeF(1000, 1000)), QRectF(130, 0, 340, 340));
        // Unknown size reads as 16:9.
        QCOMPARE(planContainRect(QSizeF(320, 340), QSizeF()), QRectF(0, 80, 320, 180));
    }
};

} // namespace clientreviewrulestest
using clientreviewrulestest::TestClientReviewRules;
} // namespace

// The class with Q_OBJECT is defined in this source file, so the generated moc file must be
// included at the end; without it the test's meta-object would be missing at link time.
PELLORIN_TEST_MAIN(TestClientReviewRules)
#include "test_client_review_rules.moc"
