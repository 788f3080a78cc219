// The client review's views on their own: the response colours, a line card's history, breakdown
// and evidence panels, the logo box, and the page's narrow layout and file opening.

#include "async/wait_for.h"
#include "event_turns.h"
#include "features/commercial/presentation/commercial_client_review_cards.h"
#include "features/commercial/presentation/commercial_client_review_page.h"
#include "picture_data.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include <QCoroTimer>
#include <QLabel>
#include <QSet>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>

#include "test_registry.h"

#include <algorithm>

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// Collects label texts at any depth in child order, so last() gives the label added last within a
// simple entry.
QStringList cardTexts(const QWidget *widget) {
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        texts << label->text();
    }
    return texts;
}

// The three inserts come after the caller's values and replace them, so id, item and description
// cannot be set through the argument. A test needing other ids builds its own JSON.
CommercialLine cardLine(QJsonObject more = {}) {
    more.insert("id", 7);
    more.insert("item", "V7");
    more.insert("description", "Roof lights");
    return CommercialLine::fromJson(more);
}

QJsonObject clientEntry(int minute, const QString &comment) {
    return QJsonObject{{"role", "client"},
                       {"status", "Disputed"},
                       {"comment", comment},
                       {"created_at", QStringLiteral("2026-02-01T10:%1:00Z").arg(minute, 2, 10, QLatin1Char('0'))}};
}

// The card has no parent, so the returned pointer owns it. The "variation" kind shows in its photo
// captions, such as "Variation photo 1".
std::unique_ptr<ClientReviewLineCard> lineCardOf(const CommercialLine &line) {
    return std::make_unique<ClientReviewLineCard>(line, QStringLiteral("variation"), ClientReviewCardContext{});
}

// Records what the page asked for and opened. The fakes hold it through a shared_ptr, so it stays
// alive for as long as a running coroutine needs it.
struct OpenedFiles {
    QStringList asked; // path|project|token
    QStringList opened;
    // Null means that links succeed; set it to make the next link request fail with that
    // exception.
    std::exception_ptr linkFailure;
};

// Parameters are taken by value because a coroutine keeps its own copies, while references could
// dangle once the caller returns.
QCoro::Task<QString> fakeFileLink(std::shared_ptr<OpenedFiles> files, QString path, QString project, QString token) {
    if (files->linkFailure) {
        // Thrown inside the coroutine, so it reaches the caller when the task is awaited. It comes
        // before the record, so a failed request leaves no entry in asked.
        std::rethrow_exception(files->linkFailure);
    }
    files->asked << path + "|" + project + "|" + token;
    co_return "https://files.example/" + path;
}

QCoro::Task<bool> fakeFileOpen(std::shared_ptr<OpenedFiles> files, QString url) {
    files->opened << url;
    co_return true;
}

// Has no suspension point, so the payload is ready as soon as the function returns.
QCoro::Task<CommercialReviewPayload> fakeCardsPayload(QJsonObject document) {
    co_return CommercialReviewPayload::fromJson(QJsonObject{
        {"project", QJsonObject{{"id", "p1"}, {"project_name", "Quay House"}}}, {"statement_json", document}});
}

// The same, answered on a later turn of the event loop, as the network answers a shown page.
QCoro::Task<CommercialReviewPayload> laterCardsPayload(QJsonObject document) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return co_await fakeCardsPayload(document);
}

} // namespace

// Card tests build a single line from JSON and look inside it by object name; page tests feed a
// whole document through the service callbacks. The object names are therefore part of what is
// tested, and renaming one breaks the lookups here. QtTest runs each private slot as a test and
// feeds it from the slot of the same name ending in _data, where there is one.
class TestCommercialClientReviewCards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void responsesReadAsOneOfSix_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("agreed") << "agreed"
                                << "Green - Approved" << QColor(0x22C55E);
        // "Noted" has no colour of its own and falls back to pending.
        QTest::newRow("noted") << "Noted"
                               << "Amber - Pending" << QColor(0xF59E0B);
        QTest::newRow("rejected") << "Rejected"
                                  << "Red - Rejected" << QColor(0xEF4444);
        QTest::newRow("lower-case disputed is not one of six") << "disputed"
                                                               << "Amber - Pending" << QColor(0xF59E0B);
        // Outer spaces are ignored. Amber is shared with pending, so the label and not the colour
        // tells these two apart.
        QTest::newRow("breakdown asked") << " Breakdown requested "
                                         << "Amber - Breakdown requested" << QColor(0xF59E0B);
    }
    void responsesReadAsOneOfSix() {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        QFETCH(QColor, colour);
        QCOMPARE(review_cards::ragLabel(stored), label);
        QCOMPARE(review_cards::ragColour(stored), colour);
        // The card offers it as the current response.
        auto card = lineCardOf(cardLine({{"client_status", stored}}));
        // The drop-down must start on the label worked out from the stored text, not on the stored
        // text itself.
        QCOMPARE(card->responseInput()->currentText(), label);
    }

    void theHistoryShowsTheFiveNewestFirst() {
        QJsonArray journal;
        // Entries go in oldest first, at 10:01 to 10:07, so the card has to reverse them as well
        // as cut them: 7 down to 3 stay, 2 and 1 drop out.
        for (int minute = 1; minute <= 7; ++minute) {
            journal.append(clientEntry(minute, QString::number(minute)));
        }
        auto card = lineCardOf(cardLine({{"communication_journal", journal}}));
        QWidget *panel = card->findChild<QWidget *>(QStringLiteral("clientResponseHistory"));
        QVERIFY(panel);
        const QList<QWidget *> entries = panel->findChildren<QWidget *>(QStringLiteral("clientHistoryEntry"));
        QCOMPARE(entries.size(), 5);
        QStringList comments;
        for (QWidget *entry : entries) {
            // Relies on the comment being the last label of an entry.
            comments << cardTexts(entry).last();
        }
        QCOMPARE(comments, (QStringList{"7", "6", "5", "4", "3"}));
    }

    void theHistoryPanelShowsWhenThereIsSomethingToShow_data() {
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<QStringList>("texts");
        // A pending status with no comment is no answer yet, so there is no panel.
        QTest::newRow("pending and blank: none")
            << QJsonObject{{"client_status", "Pending"}} << false << false << QStringList();
        // With no journal, the entry is made up from the line's own status and responder fields.
        QTest::newRow("an answer without a journal: its own entry")
            << QJsonObject{{"client_status", "Approved"}, {"client_responder", "Cleo"}} << true << false
            << QStringList{"Client response", "Status: Approved", "By: Cleo"};
        // The contractor's entry is dated a day after the client's, which is what raises the flag.
        QTest::newRow("the contractor wrote since")
            << QJsonObject{{"communication_journal",
                            QJsonArray{clientEntry(1, "Why?"), QJsonObject{{"role", "contractor"},
                                                                           {"status", "Contractor comment"},
                                                                           {"comment", "Priced per drawing"},
                                                                           {"created_at", "2026-02-02T09:00:00Z"}}}}}
            << true << true
            << QStringList{"Updated since latest client response", "Contractor update since your last response.",
                           "Contractor update", "By: Contractor", "Priced per drawing"};
    }
    void theHistoryPanelShowsWhenThereIsSomethingToShow() {
        QFETCH(QJsonObject, line);
        QFETCH(bool, panel);
        QFETCH(bool, flagged);
        QFETCH(QStringList, texts);
        auto card = lineCardOf(cardLine(line));
        // Compares presence with the expected value, so the row without a panel is checked as
        // strictly as the others.
        QCOMPARE(card->findChild<QWidget *>(QStringLiteral("clientResponseHistory")) != nullptr, panel);
        QCOMPARE(card->property("flagged").toBool(), flagged);
        const QStringList shown = cardTexts(card.get());
        // Looks for the listed texts among those shown; further labels do not fail the row, and an
        // empty list checks nothing.
        for (const QString &text : texts) {
            QVERIFY2(shown.contains(text), qPrintable(text));
        }
    }

    void onlyAnIssuedBreakdownIsShown() {
        const QJsonArray items{QJsonObject{{"category", "Labour"},
                                           {"description", "<b>Fixer</b>"},
                                           {"quantity", "2"},
                                           {"unit", "hr"},
                                           {"rate", "45.5"}}};
        // A blank issue time counts as not issued, so the items stay hidden from the client even
        // though they are present.
        auto draft = lineCardOf(cardLine({{"breakdown_items", items}, {"breakdown_issued_at", " "}}));
        QVERIFY(!draft->findChild<QWidget *>(QStringLiteral("clientBreakdownPanel")));

        auto issued = lineCardOf(cardLine({{"breakdown_items", items},
                                           {"breakdown_notes", " Day rates as tendered "},
                                           {"breakdown_issued_at", "2026-12-02T09:30:00Z"}}));
        QWidget *panel = issued->findChild<QWidget *>(QStringLiteral("clientBreakdownPanel"));
        QVERIFY(panel);
        auto *table = panel->findChild<QTableWidget *>(QStringLiteral("clientBreakdownTable"));
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 1);
        // The markup must appear as typed characters. Text written by the contractor is not to be
        // rendered as rich text.
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("<b>Fixer</b>"));
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("GBP 45.50"));
        // The amount is worked out from text fields: "2" x "45.5" gives 91.00, which is also the
        // total, as this is the sole item.
        QCOMPARE(table->item(0, 5)->text(), QStringLiteral("GBP 91.00"));
        const QStringList texts = cardTexts(panel);
        QVERIFY(texts.contains(QStringLiteral("Breakdown total: GBP 91.00")));
        QVERIFY(texts.contains(QStringLiteral("Day rates as tendered")));
        // The expected text goes through the same UTC to local conversion as the card's, so the
        // test holds in whatever time zone it runs.
        const QString resubmitted =
            QStringLiteral("Resubmitted ") + QDateTime::fromString("2026-12-02T09:30:00Z", Qt::ISODate)
                                                 .toLocalTime()
                                                 .toString(QStringLiteral("dd MMM yyyy HH:mm"));
        QVERIFY(texts.contains(resubmitted));
        // No attachments were given, so there must be no button for one.
        QVERIFY(!panel->findChild<ClientBreakdownAttachmentButton *>());
    }

    void evidencePhotos_data() {
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<QStringList>("others");
        const QString photo = testing::imageDataUrl(testing::pictureBytes(QSize(64, 48), Qt::darkCyan));
        // The count covers pictures alone. The storage path is trimmed and listed separately, with
        // its own numbering from 1.
        QTest::newRow("a photo and a path") << QStringList{photo, " p1/7/site.jpg "} << true << "1 photo attached"
                                            << QStringList{"Variation photo 1"} << QStringList{"1. p1/7/site.jpg"};
        QTest::newRow("a blank only") << QStringList{"  "} << false << QString() << QStringList() << QStringList();
        // The bad entry comes first, yet the tiles are numbered 1 and 2: numbering follows the
        // pictures kept, not their place in the list. The same photo given twice stays twice.
        QTest::newRow("undecodable base64 dropped")
            << QStringList{"data:image/png;base64,@@@", photo, photo} << true << "2 photos attached"
            << QStringList{"Variation photo 1", "Variation photo 2"} << QStringList();
        // A path alone is still evidence, so the panel appears with a count of zero photos.
        QTest::newRow("a path only") << QStringList{"p1/7/a.jpg"} << true << "0 photos attached" << QStringList()
                                     << QStringList{"1. p1/7/a.jpg"};
    }
    void evidencePhotos() {
        QFETCH(QStringList, references);
        QFETCH(bool, panel);
        QFETCH(QString, count);
        QFETCH(QStringList, tiles);
        QFETCH(QStringList, others);
        auto card = lineCardOf(cardLine({{"photo_urls", QJsonArray::fromStringList(references)}}));
        QWidget *evidence = card->findChild<QWidget *>(QStringLiteral("clientEvidencePanel"));
        QCOMPARE(evidence != nullptr, panel);
        // A row without a panel ends here; the lookups below would dereference null.
        if (!evidence) {
            return;
        }
        QCOMPARE(evidence->findChild<QLabel *>(QStringLiteral("clientEvidenceCount"))->text(), count);
        QStringList captions;
        for (CommercialClientPhotoTile *tile : evidence->findChildren<CommercialClientPhotoTile *>()) {
            captions << tile->caption();
            // Checked without waiting: a card built on its own has its picture by the time it is
            // constructed, whereas the page tests wait for theirs.
            QVERIFY(tile->isShown());
        }
        QCOMPARE(captions, tiles);
        QStringList listed;
        for (QLabel *label : evidence->findChildren<QLabel *>(QStringLiteral("clientEvidenceReference"))) {
            listed << label->text();
        }
        QCOMPARE(listed, others);
    }

    void aPhotoThatCannotBeShownIsTheBrokenPanel_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a picture") << QByteArray("not a picture");
        // Small on disk, far too large once decoded: never decoded at all.
        QTest::newRow("too wide to decode") << testing::pictureBytes(QSize(13000, 1), Qt::white);
    }
    void aPhotoThatCannotBeShownIsTheBrokenPanel() {
        QFETCH(QByteArray, bytes);
        CommercialClientPhotoTile tile(bytes, QStringLiteral("Variation photo 1"));
        QVERIFY(!tile.isShown());
        // A tile that shows no picture has nothing to enlarge, so callers must expect a null
        // preview.
        QCOMPARE(tile.preview(), nullptr);
    }

    void aShownPhotoOpensItsPreview() {
        QWidget window;
        // Larger than the 1100 x 780 limit checked below, so the window's own size cannot be what
        // keeps the preview small.
        window.resize(1400, 1000);
        // Declared after its parent window, so it is destroyed first and detaches itself. In the
        // other order the window would try to delete an object on the stack.
        CommercialClientPhotoTile tile(testing::pictureBytes(QSize(64, 48), Qt::darkCyan),
                                       QStringLiteral("Variation photo 1"), &window);
        QDialog *preview = tile.preview();
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("Variation photo 1"));
        QVERIFY(preview->width() <= 1100 && preview->height() <= 780);
        preview->close();
    }

    void theLogoBoxShowsTheCompanyWithoutALogo_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("shown");
        // A name of spaces counts as missing and gives way to the product name; a real name is
        // trimmed.
        QTest::newRow("blank name") << "  "
                                    << "Pellorin";
        QTest::newRow("a name") << " Cost Build "
                                << "Cost Build";
    }
    void theLogoBoxShowsTheCompanyWithoutALogo() {
        QFETCH(QString, company);
        QFETCH(QString, shown);
        ProgrammeTitleDefaults defaults;
        defaults.companyName = company;
        // Returned without a parent, so the test has to own and delete it.
        std::unique_ptr<QWidget> logo(clientReviewLogo(defaults, false));
        QCOMPARE(logo->size(), QSize(188, 76));
        QCOMPARE(logo->findChild<QLabel *>(QStringLiteral("clientReviewLogoName"))->text(), shown);
        // The narrow box is less wide but taller, 160 x 82 against 188 x 76.
        std::unique_ptr<QWidget> narrow(clientReviewLogo(defaults, true));
        QCOMPARE(narrow->size(), QSize(160, 82));
    }

    void thePageFollowsItsWidth() {
        const QString photo = testing::imageDataUrl(testing::pictureBytes(QSize(64, 48), Qt::darkCyan));
        // Goes through CommercialLine and back to JSON, so the page receives the line in the form
        // the app itself writes.
        const QJsonObject document{{"variations", QJsonArray{cardLine({{"photo_urls", QJsonArray{photo}}}).toJson()}}};
        CommercialClientReviewServices services;
        services.loadPayload = [document](QString, QString) { return fakeCardsPayload(document); };
        CommercialClientReviewPage page({QStringLiteral("p1"), QStringLiteral("t"), std::nullopt}, services);
        // The test moves from 600 to 1000 and back, widths that lie on either side of the page's
        // switch between layouts.
        page.resize(600, 800);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        // These helpers look their widgets up on each call, so they read the current state even if
        // a resize replaced a widget.
        const auto margin = [&page] {
            return page.findChild<QWidget *>(QStringLiteral("commercialClientReviewColumn"))
                ->layout()
                ->contentsMargins()
                .left();
        };
        const auto titleSize = [&page] {
            return page.findChild<QLabel *>(QStringLiteral("clientReviewTitle"))->font().pixelSize();
        };
        // Where the money chips sit against the line's description, in the card's own terms.
        const auto chipsBeside = [&page] {
            auto *card = page.findChild<ClientReviewLineCard *>();
            // The chip and the description may sit in different containers, so both positions are
            // mapped to the card before they are compared.
            const QPoint chipAt = card->findChild<QWidget *>(QStringLiteral("clientMoneyChip"))->mapTo(card, QPoint());
            const QPoint descriptionAt =
                card->findChild<QLabel *>(QStringLiteral("clientReviewDescription"))->mapTo(card, QPoint());
            // Beside means further right and starting no more than 4 pixels lower: with the
            // description at y 20, a chip at 23 passes and one at 60 is stacked below it.
            return chipAt.x() > descriptionAt.x() && chipAt.y() <= descriptionAt.y() + 4;
        };
        // Turns null if the card is deleted, so the comparisons after each resize fail when the
        // page rebuilds a card instead of laying it out again.
        QPointer<ClientReviewLineCard> card = page.findChild<ClientReviewLineCard *>();
        QVERIFY(card);
        QTRY_VERIFY(page.findChild<CommercialClientPhotoTile *>()->isShown());
        QCOMPARE(titleSize(), 22);
        QCOMPARE(margin(), 14);
        // Geometry settles through layout events, so it is polled rather than read once.
        QTRY_VERIFY(!chipsBeside());
        page.resize(1000, 800);
        QTRY_COMPARE(titleSize(), 28);
        QCOMPARE(margin(), 28);
        QTRY_VERIFY(chipsBeside());
        // The same card laid out again, its photo still shown and decoded once.
        QCOMPARE(page.findChild<ClientReviewLineCard *>(), card.data());
        QCOMPARE(page.findChildren<CommercialClientPhotoTile *>().size(), 1);
        QVERIFY(page.findChild<CommercialClientPhotoTile *>()->isShown());
        page.resize(600, 800);
        QTRY_VERIFY(!chipsBeside());
        QCOMPARE(page.findChild<ClientReviewLineCard *>(), card.data());
        // Still one after three layouts: a resize must not decode the photo again.
        QCOMPARE(page.decodedPhotos(), 1);
    }

    // A long statement shown in a window builds the cards near the view; the rest come as the
    // client scrolls to them, and a photo decoded off the page's thread shows once it is ready.
    void cardsAreBuiltAsTheyComeIntoView() {
        const QString photo = testing::imageDataUrl(testing::pictureBytes(QSize(640, 480), Qt::darkCyan));
        QJsonArray lines;
        for (int id = 1; id <= 60; ++id) {
            QJsonObject line{
                {"id", id}, {"item", QString::number(id)}, {"description", QStringLiteral("Line %1").arg(id)}};
            // The one photo sits on the last line, so the decode count also tells whether work was
            // done for a card far below the view.
            if (id == 60) {
                line.insert("photo_urls", QJsonArray{photo});
            }
            lines.append(line);
        }
        CommercialClientReviewServices services;
        const QJsonObject document{{"variations", lines}};
        // The answer comes after the window is shown, so the page knows its visible area when it
        // starts building cards.
        services.loadPayload = [document](QString, QString) { return laterCardsPayload(document); };
        QWidget window;
        window.resize(1000, 800);
        auto *page = new CommercialClientReviewPage({QStringLiteral("p1"), QStringLiteral("t"), std::nullopt}, services,
                                                    &window);
        page->resize(1000, 800);
        window.show();
        QTRY_VERIFY(!page->isLoading());
        const auto built = [page] {
            QList<qint64> ids;
            for (const ClientReviewLineCard *card : page->findChildren<ClientReviewLineCard *>()) {
                ids << card->property("lineId").toLongLong();
            }
            // Children come in creation order, which depends on scrolling; sorting makes the
            // result independent of it.
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        // Lets queued building finish first. Without this, the missing card 60 might just not have
        // been built yet.
        testing::runQueuedWork();
        QVERIFY(built().contains(1));
        QVERIFY(!built().contains(60));
        // Leaves the exact number open, as it depends on card heights; it is enough that some
        // lines wait.
        QVERIFY(built().size() < 60);
        QCOMPARE(page->decodedPhotos(), 0);

        // Cards built on the way down move the end: the client keeps scrolling to it.
        const auto scrolledToTheEnd = [page, &built] {
            // Reads the maximum afresh on each try. A value taken once would fall short as newly
            // built cards lengthen the page.
            page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
            return built().contains(60);
        };
        QTRY_VERIFY(scrolledToTheEnd());
        auto *tile = page->findChild<CommercialClientPhotoTile *>();
        QVERIFY(tile);
        QTRY_VERIFY(tile->isShown());
        QCOMPARE(page->decodedPhotos(), 1);
        // Nothing was built twice: each line has one card.
        const QList<qint64> ids = built();
        // A set drops repeats, so ids such as 1, 2, 2 would give 2 against 3 and fail.
        QCOMPARE(QSet<qint64>(ids.cbegin(), ids.cend()).size(), ids.size());

        // Narrowed at the end: the first card, far from the view, is set aside, and when the
        // client scrolls back it is the same card, shown and laid out for the narrow width.
        QPointer<ClientReviewLineCard> first = page->lineCard(QStringLiteral("variation"), 1);
        page->resize(600, 800);
        // Checked right after the resize with no waiting, so the distant card must already be
        // hidden by then.
        QVERIFY(!first->isVisible());
        page->verticalScrollBar()->setValue(0);
        // The pointer is tested first on each try, so a card deleted while events run ends in a
        // failed check rather than a crash.
        QTRY_VERIFY(first && first->isVisible());
        QCOMPARE(page->lineCard(QStringLiteral("variation"), 1), first.data());
        const auto at = [&first](const char *name) {
            return first->findChild<QWidget *>(QLatin1String(name))->mapTo(first, QPoint());
        };
        // The card was off screen during the resize, so this shows that the narrow layout reaches
        // it when it returns: the chip now lies below the description.
        QTRY_VERIFY(at("clientMoneyChip").y() > at("clientReviewDescription").y());
    }

    void aBreakdownFileOpensThroughTheToken() {
        const QJsonObject document{
            {"variations", QJsonArray{cardLine({{"breakdown_issued_at", "2026-12-02T09:30:00Z"},
                                                {"breakdown_materials", "10"},
                                                {"breakdown_attachments",
                                                 QJsonArray{QJsonObject{{"file_name", "quote.pdf"},
                                                                        {"storage_path", "p1/7/1-quote.pdf"},
                                                                        {"content_type", "application/pdf"}}}}})
                                          .toJson()}}};
        auto files = std::make_shared<OpenedFiles>();
        CommercialClientReviewServices services;
        services.loadPayload = [document](QString, QString) { return fakeCardsPayload(document); };
        services.attachmentLink = [files](QString path, QString project, QString token) {
            return fakeFileLink(files, path, project, token);
        };
        // Replaces the system's file opening with a record, so nothing is launched outside the
        // test.
        services.openUrl = [files](QString url) { return fakeFileOpen(files, url); };
        QWidget window;
        // The token is given with spaces around it and must reach the link request as "t". The
        // page belongs to window, which deletes it.
        auto *page = new CommercialClientReviewPage({QStringLiteral("p1"), QStringLiteral(" t "), std::nullopt},
                                                    services, &window);
        window.resize(1000, 800);
        page->resize(1000, 800);
        window.show();
        QTRY_VERIFY(!page->isLoading());
        auto *button = page->findChild<ClientBreakdownAttachmentButton *>();
        QVERIFY(button);
        QCOMPARE(writtenText(button), QStringLiteral("quote.pdf"));
        button->click();
        // The click starts asynchronous work: the link is fetched first and its result opened
        // afterwards, so the opened address is waited for.
        QTRY_COMPARE(files->opened, QStringList{"https://files.example/p1/7/1-quote.pdf"});
        // By now the link request has been recorded. It carries the storage path, not the shown
        // file name, joined with project and token.
        QCOMPARE(files->asked, QStringList{"p1/7/1-quote.pdf|p1|t"});

        // Set after the successful opening, so the same page and services go through both
        // outcomes.
        files->linkFailure = std::make_exception_ptr(AppError(QStringLiteral("The link has ended.")));
        page->findChild<ClientBreakdownAttachmentButton *>()->click();
        QTRY_VERIFY(TransientMessage::current(page));
        // The message puts its own sentence in front of the error's text, so the client learns
        // both what failed and why.
        QCOMPARE(TransientMessage::current(page)->text(),
                 QStringLiteral("The attachment could not open. The link has ended."));
    }
};

PELLORIN_TEST_MAIN(TestCommercialClientReviewCards)
#include "test_commercial_client_review_cards.moc"
