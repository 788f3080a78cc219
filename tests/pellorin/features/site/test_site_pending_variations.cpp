// The pending line a Variation note puts into its financial statement: its money and day texts,
// requester and item number, the append through the variation lines' read and merge (a repeat
// writes nothing, a project without a document gets one), and the statement chooser.

#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/data/site_variations.h"
#include "model/commercial/domain/pending_variation_rows.h"
#include "features/site/presentation/site_note_capture.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "shared/kit/form_fields.h"
#include "fake_commercial_remote.h"
#include "site_notes_fake.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <utility>

#include "test_registry.h"

namespace {
namespace pendingvariationstest {

using namespace pellorin;
using namespace pellorin::site;

// Answers the lines' read with `document` (none when null) and records every merge's arguments.
struct LinesRemote : FakeCommercialRemote {
    // A default-constructed QJsonValue is null, so a test that leaves this unset reads as a
    // project without a document.
    QJsonValue document;
    // Filled after the offline check, so a merge that fails offline is not counted here.
    QList<QJsonObject> merges;

    // The name is noted before the offline check, so a failed call still shows in rpcs. Names
    // other than the merge are treated as the read, whatever arguments they carry.
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject args) override {
        rpcs.append(name);
        failIfOffline();
        if (name == QLatin1String("merge_commercial_statement_variations")) {
            merges.append(args);
            // The merge answers a revision different from the "rev-1" the documents are read with,
            // and leaves `document` as it was: a later read sees the old content again.
            co_return QJsonValue(QStringLiteral("rev-2"));
        }
        // The const reference rules out moving from the member, so the document is still there for
        // a second read, which withoutADocumentTheMergeCreatesOne makes.
        co_return std::as_const(document);
    }
};

// No co_await or co_return appears here, so this is a plain function and the exception leaves the
// call itself, before there is a task to await. The sheet's save has to have the call inside its
// try, not just the awaiting.
QCoro::Task<QString> refusedAppend(std::shared_ptr<testing::SiteNotesFakeState> state, QString kind) {
    // Logged before the throw; otherwise the failed attempt would be missing from the order the
    // test compares.
    state->calls << QStringLiteral("append");
    if (kind == QLatin1String("conflict")) {
        throw CommercialStatementConflict(commercial_messages::changedSinceOpened);
    }
    // The refusal and the last throw are both PostgrestErrors and differ in code, status and text.
    // The sheet shows the server's own sentence for this one and its general save message for the
    // other.
    if (kind == QLatin1String("refusal")) {
        throw backend::PostgrestError(QStringLiteral("42501"),
                                      QStringLiteral("You do not have permission to manage this project's variations."),
                                      QString(), QString(), 403);
    }
    throw backend::PostgrestError(QStringLiteral("22023"), QStringLiteral("Variation lines must be a list."), QString(),
                                  QString(), 400);
}

// The spaces around title and reference are deliberate: the description keeps them, the bq_ref
// loses them. The id "note-7" becomes the line's source_action_id, the key by which a repeat is
// recognised.
ProjectActionItem pendingNote() {
    ProjectActionItem note;
    note.id = QStringLiteral("note-7");
    note.projectId = QStringLiteral("p1");
    note.category = QStringLiteral("Variation");
    note.title = QStringLiteral(" Extra kerb ");
    note.reference = QStringLiteral(" SN-004 ");
    note.ownerName = QStringLiteral("Sam");
    note.ownerCompany = QStringLiteral("Kerbs Ltd");
    note.ownerType = QStringLiteral("Subcontractor");
    // The dereference has no check, so the literal must parse. The line shows just the day, as
    // 04/03/26.
    note.raisedAt = *Instant::parse(QStringLiteral("2026-03-04T10:00:00"));
    // A negative impact is an omission: the line gets rate 250.00, omit 250.00 and an empty add.
    note.costImpact = QCborValue(-250.0);
    note.delayDaysClaimed = 3;
    return note;
}

// The id matches the note's projectId. No statements are set on the project, which is why a line
// without a chosen statement ends up under "project-statement".
Project pendingProject() {
    Project project;
    project.id = QStringLiteral("p1");
    project.projectName = QStringLiteral("Quay Street");
    return project;
}

class TestSitePendingVariations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moneyTextsFollowTheCostImpact_data() {
        QTest::addColumn<QCborValue>("cost");
        QTest::addColumn<QStringList>("texts"); // rate, omit, add
        // The sign picks the column and is then dropped: -250 gives omit 250.00 with add empty,
        // and the rate is the amount without its sign.
        QTest::newRow("omission") << QCborValue(-250) << QStringList{"250.00", "250.00", ""};
        QTest::newRow("addition") << QCborValue(12.5) << QStringList{"12.50", "", "12.50"};
        QTest::newRow("nothing") << QCborValue(0.0) << QStringList{"", "", ""};
        // The third decimal rounds up to 12.35; cutting the text off would give 12.34.
        QTest::newRow("rounded to the penny") << QCborValue(12.345) << QStringList{"12.35", "", "12.35"};
        // The test for zero has to follow the rounding: -0.004 rounds to 0.00 and counts as no
        // cost, where testing the raw value would put "0.00" into omit.
        QTest::newRow("under a penny is nothing") << QCborValue(-0.004) << QStringList{"", "", ""};
        // An integer CBOR value, where 12.5 is a double, so both kinds must be read. The text has
        // neither thousands separators nor an exponent, unlike the chooser's "12,500.00".
        QTest::newRow("large whole pounds")
            << QCborValue(qint64(1250000)) << QStringList{"1250000.00", "", "1250000.00"};
    }
    void moneyTextsFollowTheCostImpact() {
        QFETCH(QCborValue, cost);
        QFETCH(QStringList, texts);
        const PendingVariationValues values = pendingVariationValues(cost);
        // The outer parentheses are needed: the preprocessor would split the braced list at its
        // commas and hand QCOMPARE too many arguments.
        QCOMPARE((QStringList{values.rate, values.omit, values.add}), texts);
    }

    // Zero and negative days both give an empty text, so a line never claims "0" or "-2" days. The
    // requester joins name, company and type with " / ", leaving out what is absent or repeated.
    void daysAndRequester() {
        QCOMPARE(pendingVariationDays(0), QString());
        QCOMPARE(pendingVariationDays(-2), QString());
        QCOMPARE(pendingVariationDays(4), QStringLiteral("4"));
        ProjectActionItem note = pendingNote();
        // After trimming, the name equals the type and the company "NONE" counts as no company, so
        // three filled fields give the single part "Site team".
        note.ownerName = QStringLiteral(" Site team ");
        note.ownerCompany = QStringLiteral("NONE");
        note.ownerType = QStringLiteral("Site team");
        QCOMPARE(pendingVariationRequester(note), QStringLiteral("Site team"));
        // Without a name nothing repeats the type any more, so company and type both appear and no
        // leading separator is left.
        note.ownerName = std::nullopt;
        note.ownerCompany = QStringLiteral("Kerbs Ltd");
        QCOMPARE(pendingVariationRequester(note), QStringLiteral("Kerbs Ltd / Site team"));
    }

    void theLineCarriesTheNote() {
        // Statement, item number, id and time are passed in, so the row is fully determined by its
        // arguments and can be compared whole. The id is too large for 32 bits but below 2^53, so
        // even a reader that turns it into a double keeps it exact.
        const QJsonObject row = pendingVariationRow(pendingNote(), QStringLiteral("loi-works"), 3, 1772618400000001LL,
                                                    *Instant::parse(QStringLiteral("2026-03-05T09:00:00Z")))
                                    .json();
        // Comparing the whole object also catches an extra or missing key. Quantity 1 at rate
        // 250.00 agrees with the omit of 250.00, and the update time is written with six decimals.
        const QJsonObject expected = QJsonDocument::fromJson(R"({
            "id":1772618400000001,"item":"3","description":" Extra kerb ","requested_by":"Sam / Kerbs Ltd / Subcontractor",
            "requested_date":"04/03/26","bq_ref":"SN-004","quantity":"1","unit":"item","rate":"250.00","omit":"250.00",
            "add":"","comments":"","status":"Pending","client_status":"Pending","eot_requested_days":"3",
            "eot_agreed_days":"","photo_urls":[],"financial_statement_id":"loi-works","source_action_id":"note-7",
            "contractor_updated_at":"2026-03-05T09:00:00.000000Z"})")
                                         .object();
        QCOMPARE(row, expected);
        // The id is a JSON integer, written without a fraction or exponent.
        QVERIFY(QJsonDocument(row).toJson().contains("\"id\": 1772618400000001"));
    }

    void itemsNumberWithinTheirStatement_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("next");
        // Items may be padded text or JSON numbers: 1, " 7 " and 2 give a largest of 7, so the
        // next is 8. The gap between 2 and 7 is not filled.
        QTest::newRow("after the largest")
            << R"([{"item":"1","financial_statement_id":"s"},{"item":" 7 ","financial_statement_id":"s"},
                  {"item":2,"financial_statement_id":"s"}])"
            << 8;
        // Lettered items add nothing to the largest number, so numbering starts at 1 and not at 3,
        // as a count of lines would give.
        QTest::newRow("letters are no numbers")
            << R"([{"item":"A","financial_statement_id":"s"},{"item":"B","financial_statement_id":"s"}])" << 1;
        // The statement id is matched exactly: " s" with its space is not "s", and a line without
        // an id belongs to neither. "2.5" is no whole number and the bare string is skipped, which
        // leaves nothing to count and gives 1.
        QTest::newRow("other statements ignored")
            << R"([{"item":"9","financial_statement_id":"t"},{"item":"9","financial_statement_id":" s"},
                  {"item":"2.5","financial_statement_id":"s"},"stray",{"item":"2"}])"
            << 1;
        QTest::newRow("none") << "[]" << 1;
    }
    void itemsNumberWithinTheirStatement() {
        QFETCH(QString, lines);
        QFETCH(int, next);
        const QJsonObject document{{"variations", QJsonDocument::fromJson(lines.toUtf8()).array()}};
        QCOMPARE(
            nextVariationItemNumber(StoredCommercialDocument::ofJson(document).lines(CommercialLineList::variations),
                                    QStringLiteral("s")),
            next);
    }

    void anAppendMergesOneLineUnderTheMarker() {
        auto remote = std::make_shared<LinesRemote>();
        // The chosen statement is second in the list and the other one holds a higher item.
        // Numbering over the whole document would give 10 and numbering within main-works gives 8.
        // The stray string checks that an entry that is no object does not stop the append.
        remote->document = QJsonDocument::fromJson(R"({"__pellorin_read_revision":"rev-1",
            "financial_statements":[{"id":"loi-works","name":"LOI"},{"id":"main-works","name":"Main"}],
            "variations":[{"id":1,"item":"7","financial_statement_id":"main-works"},"stray",
                          {"id":2,"item":"9","financial_statement_id":"loi-works"}]})")
                               .object();
        // A new remote and a new memory store per test keep a document cached by one test out of
        // the next.
        auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
        // The chosen id arrives padded and must be trimmed before lines are matched, because the
        // numbering compares ids exactly. Untrimmed, no line would match and the item would be 1.
        const QString name = async::waitForTask(
            appendSitePendingVariation(storage, pendingProject(), pendingNote(), QStringLiteral(" main-works ")));
        QCOMPARE(name, QStringLiteral("Variation item 8"));
        QCOMPARE(remote->merges.size(), 1);
        const QJsonObject merge = remote->merges.first();
        // The merge carries the revision of the read its item number was worked out from.
        QCOMPARE(merge["p_read_revision"].toString(), QStringLiteral("rev-1"));
        const QJsonArray lines = merge["p_variations"].toArray();
        // One line goes out although the document already lists two: the merge is given the
        // addition, not the full list.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0]["item"].toString(), QStringLiteral("8"));
        QCOMPARE(lines[0]["financial_statement_id"].toString(), QStringLiteral("main-works"));
        QCOMPARE(lines[0]["source_action_id"].toString(), QStringLiteral("note-7"));
        // The key is left out altogether, not sent as an empty list.
        QVERIFY(!merge.contains("p_removed_variations"));
    }

    // A repeat is found by source_action_id and answered with the name of the line already there.
    // That name is the trimmed item after "Variation item", or plain "Variation" when the item is
    // blank.
    void aRepeatWritesNothing_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::newRow("numbered") << " 4 "
                                  << "Variation item 4";
        QTest::newRow("blank item") << "  "
                                    << "Variation";
    }
    void aRepeatWritesNothing() {
        QFETCH(QString, item);
        QFETCH(QString, name);
        auto remote = std::make_shared<LinesRemote>();
        // The line names no financial statement, so the match on "note-7" cannot depend on which
        // statement was chosen.
        QJsonObject line{{"id", 5}, {"item", item}, {"source_action_id", "note-7"}};
        remote->document = QJsonObject{{"__pellorin_read_revision", "rev-1"}, {"variations", QJsonArray{line}}};
        auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
        QCOMPARE(async::waitForTask(appendSitePendingVariation(storage, pendingProject(), pendingNote(), std::nullopt)),
                 name);
        QVERIFY(remote->merges.isEmpty());
    }

    void withoutADocumentTheMergeCreatesOne() {
        auto remote = std::make_shared<LinesRemote>();
        // Null stands for a project whose document does not exist yet. The append still merges,
        // with no lines to count, so the item is 1.
        remote->document = QJsonValue::Null;
        auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
        QCOMPARE(async::waitForTask(appendSitePendingVariation(storage, pendingProject(), pendingNote(), std::nullopt)),
                 QStringLiteral("Variation item 1"));
        QCOMPARE(remote->merges.size(), 1);
        // Nothing was read that has a revision, so the marker is null where a stored document
        // would send its own.
        QVERIFY(remote->merges.first()["p_read_revision"].isNull());
        // No statement chosen: the project's first, here the whole-project statement.
        QCOMPARE(remote->merges.first()["p_variations"][0]["financial_statement_id"].toString(),
                 QStringLiteral("project-statement"));
        // The fake does not keep what was merged and still answers null, so this read shows how a
        // missing document loads: as a fresh one, not as an error.
        QCOMPARE(async::waitForTask(loadSiteCommercialDocument(storage, QStringLiteral("p1"))),
                 StoredCommercialDocument::fresh());
    }

    // Both the append and the statement list start with a read, and neither may turn its failure
    // into an empty result: that would look like a project without a document. The check is for
    // std::exception, so it does not fix the exact type.
    void aFailedReadReachesTheCaller() {
        auto remote = std::make_shared<LinesRemote>();
        remote->offline = true;
        auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
        QVERIFY_THROWS_EXCEPTION(std::exception, async::waitForTask(appendSitePendingVariation(
                                                     storage, pendingProject(), pendingNote(), std::nullopt)));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 async::waitForTask(loadSiteFinancialStatements(storage, pendingProject())));
    }

    // A statement changed or refused meanwhile: the note is withdrawn and the sheet says why.
    void aRefusedAppendIsShownAndTheNoteWithdrawn_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("conflict") << "conflict" << commercial_messages::changedSinceOpened;
        QTest::newRow("refusal") << "refusal"
                                 << "You do not have permission to manage this project's variations.";
        // The server's text for this failure, "Variation lines must be a list.", would mean
        // nothing to the user, so the general message takes its place.
        QTest::newRow("other failure") << "other" << QString::fromUtf8(siteNoteSaveFailedMessage);
    }
    void aRefusedAppendIsShownAndTheNoteWithdrawn() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto state = std::make_shared<testing::SiteNotesFakeState>();
        auto port = testing::fakeSiteNotesPort(state);
        // State and kind are captured by value because the port keeps the function beyond this
        // statement. The project, note and statement are ignored: the outcome depends on kind
        // alone.
        port->appendPendingVariation = [state, kind](Project, ProjectActionItem, std::optional<QString>) {
            return refusedAppend(state, kind);
        };
        auto *sheet = new MobileCaptureSheet(port, pendingProject(), {}, QStringLiteral("r1"));
        layout->addWidget(sheet);
        window.resize(390, 844);
        window.show();
        // The category is what makes the save go on to append a pending line after creating the
        // note.
        sheet->applySelectedCategory(QStringLiteral("Variation"));
        sheet->findChild<TextField *>(QStringLiteral("siteNoteTitle"))->setText(QStringLiteral("Extra kerb"));
        // The spy has to exist before the save, since it counts just the signals sent after its
        // construction.
        QSignalSpy saved(sheet, &MobileCaptureSheet::saved);
        async::waitForTask(sheet->save());
        QVERIFY(saved.isEmpty());
        QCOMPARE(sheet->message(), message);
        // The order matters: the note is created first, the append fails, and then the note and
        // its estimate are taken back. A note left behind would claim a variation its statement
        // does not have.
        QCOMPARE(state->calls, (QStringList{"create", "append", "delete", "remove estimate"}));
    }

    void theChooserOffersEachStatementInOrder_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("answer");
        QTest::newRow("second") << "Main works — GBP 0.00"
                                << "main-works";
        // Cancel has no answer. The empty text stands for that here, and the last check of the
        // test tells it apart from an empty id.
        QTest::newRow("cancel") << "Cancel"
                                << "";
    }
    void theChooserOffersEachStatementInOrder() {
        QFETCH(QString, press);
        QFETCH(QString, answer);
        QWidget host;
        host.resize(390, 844);
        host.show();
        ProjectFinancialStatement loi{QStringLiteral("loi-works"), QStringLiteral("LOI"), 12500};
        ProjectFinancialStatement main{QStringLiteral("main-works"), QStringLiteral("Main works"), 0};
        QStringList offered;
        int width = 0;
        QTimer poll; // after what it writes, so it stops first
        poll.setInterval(5);
        // The chooser opens while waitForTask is running the event loop, so this function cannot
        // press the button itself. The timer ticks inside that loop, and ticks before the dialog
        // is up do nothing.
        connect(&poll, &QTimer::timeout, &poll, [&] {
            QDialog *dialog = testing::openDialog(QStringLiteral("chooseFinancialStatement"));
            if (!dialog || !offered.isEmpty()) {
                return;
            }
            for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
                // The name prefix keeps Cancel and other buttons out of the offered list.
                if (button->objectName().startsWith(QLatin1String("statement-"))) {
                    offered << button->text();
                }
            }
            width = dialog->width();
            // Stopped, and the width read, before the press: the press closes the dialog, and a
            // later tick must not act on it again.
            poll.stop();
            testing::pressDialogButton(dialog, press);
        });
        poll.start();
        const std::optional<QString> chosen =
            async::waitForTask(chooseMobileFinancialStatement(&host, QList<ProjectFinancialStatement>{loi, main}));
        // The labels follow the order of the list passed in and show a zero total as 0.00 instead
        // of leaving it out.
        QCOMPARE(offered, (QStringList{"LOI — GBP 12,500.00", "Main works — GBP 0.00"}));
        QVERIFY(width <= 430);
        QCOMPARE(chosen.value_or(QString()), answer);
        QCOMPARE(chosen.has_value(), !answer.isEmpty());
    }
};

} // namespace pendingvariationstest

using pendingvariationstest::TestSitePendingVariations;

} // namespace

PELLORIN_TEST_MAIN(TestSitePendingVariations)
#include "test_site_pending_variations.moc"
