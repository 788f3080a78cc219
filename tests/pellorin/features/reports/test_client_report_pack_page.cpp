// The client's report pack viewer over a fake backend: what each reply shows (its fallbacks, a pack
// without files, replies that open nothing), a failure and "Try again", a load overtaken by a newer
// one, and the download addresses of stored paths with characters that a URL would read otherwise.

#include "features/reports/presentation/client_report_pack_page.h"

#include "backend/backend_client.h"
#include "backend/errors.h"
#include "backend/session.h"
#include "features/reports/data/client_report_pack_repository.h"
#include "shared/kit/buttons.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// The token procedure's replies, one per load, each after its delay; a reply "throw:<text>" fails
// the call with a network error of that text.
struct PackReplies {
    // Picked by the number of the load; a load past the end gets the last reply again.
    QStringList replies;
    // Matched to the replies by position. A load without an entry here gets 0 and answers without
    // waiting.
    QList<int> delaysMs;
    // The token of each load in turn, so its length also tells how often the page asked.
    QStringList tokens;
    // Addresses the page asked to open; they are recorded here and no browser starts.
    QList<QUrl> opened;
    int loads = 0;
};

// Both parameters are taken by value because the coroutine may be suspended in its wait: its frame
// then holds its own share of the state and its own token, even if the caller's are gone.
QCoro::Task<QJsonValue> answerPackLoad(std::shared_ptr<PackReplies> state, QString token) {
    // The number is taken before the wait. Two loads under way at once therefore keep their own
    // reply and delay, whichever of them finishes first.
    const int index = state->loads++;
    state->tokens << token;
    const int delay = state->delaysMs.value(index, 0);
    // With no delay the coroutine never suspends, so the answer can be there before control
    // returns to the event loop. Tests that want to see the loading state need a delay.
    if (delay > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        co_await qCoro(timer).waitForTimeout();
    }
    // With two replies, load 0 gets the first, load 1 the second and load 2 the second again.
    const QString reply = state->replies.value(index, state->replies.value(state->replies.size() - 1));
    if (reply.startsWith(QLatin1String("throw:"))) {
        // "throw:" is six characters long; what follows it becomes the error's text.
        throw backend::NetworkError(backend::NetworkError::Kind::ConnectionRefused, reply.mid(6));
    }
    // QJsonDocument parses only an object or an array at the top level. Wrapping the reply in
    // brackets and taking the first element lets null or a bare string through as well: "null"
    // becomes [null], then null.
    co_return QJsonDocument::fromJson("[" + reply.toUtf8() + "]").array().first();
}

// A fixed clock for the page. Replies without a readable created_at are expected to show it, as
// "Issued 09 March 2026, 08:05".
const QDateTime packLoadTime(QDate(2026, 3, 9), QTime(8, 5));

// Each closure that needs the state holds a share of it, so the test can read what was recorded
// while the page goes on using the services. A test may replace a single service afterwards, as
// the download test does.
ClientReportPackPageServices fakePackServices(const std::shared_ptr<PackReplies> &state) {
    ClientReportPackPageServices services;
    services.load = [state](QString token) { return answerPackLoad(state, std::move(token)); };
    services.downloadUrl = [](QString path) { return QUrl(QStringLiteral("https://files.example/") + path); };
    services.openUrl = [state](QUrl address) { state->opened << address; };
    services.now = [] { return packLoadTime; };
    return services;
}

QString shownText(const QWidget *page, const char *name) {
    const auto *label = page->findChild<QLabel *>(QString::fromLatin1(name));
    return label && label->isVisibleTo(page->window()) ? label->text() : QStringLiteral("<none>");
}

// One "title | file name" text per card, in the page's order. The name is read through fullText
// because the label may elide what it paints when space is short.
QStringList cardTexts(const ClientReportPackPage &page) {
    QStringList texts;
    for (const ReportPackFileCard *card : page.fileCards()) {
        const auto *name = card->findChild<TwoLineElidedLabel *>(QStringLiteral("reportPackFileName"));
        texts << card->findChild<QLabel *>(QStringLiteral("reportPackFileTitle"))->text() + " | " + name->fullText();
    }
    return texts;
}

bool showsEmptyPack(const QWidget &page) {
    const QWidget *empty = page.findChild<QWidget *>(QStringLiteral("reportPackEmpty"));
    return empty && empty->isVisibleTo(page.window());
}

class TestClientReportPackPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aReplyShowsWithItsFallbacks_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("issued");
        QTest::addColumn<QStringList>("cards");
        // The blanks around the project name must be trimmed, and the second file gets its card
        // although it has no storage path. The expected time is converted from UTC in the same
        // way, so the row holds in whichever zone the test runs.
        QTest::newRow("a whole pack")
            << R"({"project_name":" Harbour Yard ","site_address":"2 Quay Street","week_label":"Week 10",
                  "created_at":"2026-03-02T16:30:00Z","files":[{"title":"Programme PDF","file_name":"p.pdf",
                  "storage_path":"p/t/programme.pdf"},{"title":"Site notes PDF","file_name":"n.pdf"}]})"
            << "Week 10 progress report pack"
            << "Harbour Yard"
            << "2 Quay Street"
            << "Issued " + QDateTime(QDate(2026, 3, 2), QTime(16, 30), Qt::UTC)
                               .toLocalTime()
                               .toString(QStringLiteral("dd MMMM yyyy, HH:mm"))
            << QStringList({"Programme PDF | p.pdf", "Site notes PDF | n.pdf"});
        // A week label is enough to open a pack. The project falls back to "Project", the address
        // is not shown, and the issue time comes from the fixed clock.
        QTest::newRow("nothing but a week") << R"({"week_label":"Week 3"})"
                                            << "Week 3 progress report pack"
                                            << "Project"
                                            << "<none>"
                                            << "Issued 09 March 2026, 08:05" << QStringList();
        // The number 42 is shown as text, an address of blanks counts as none, and a time that
        // cannot be parsed falls back to the clock instead of failing the load.
        QTest::newRow("no week, blank address, unreadable time, numbers as written")
            << R"({"project_name":42,"site_address":"  ","created_at":"last Tuesday","files":[]})"
            << "Progress report pack"
            << "42"
            << "<none>"
            << "Issued 09 March 2026, 08:05" << QStringList();
        // An object where the list should be counts as no files, and the rest of the pack still
        // shows.
        QTest::newRow("files that are not a list") << R"({"project_name":"Mill","files":{"title":"x"}})"
                                                   << "Progress report pack"
                                                   << "Mill"
                                                   << "<none>"
                                                   << "Issued 09 March 2026, 08:05" << QStringList();
        // Of the six elements only the two objects become cards. {} takes both fallbacks; the
        // other has a blank title, which falls back too, and the number 12.5, which is shown as
        // written.
        QTest::newRow("elements that are not files, files without names")
            << R"({"project_name":"Mill","files":[7,"a",null,[],{},{"title":" ","file_name":12.5}]})"
            << "Progress report pack"
            << "Mill"
            << "<none>"
            << "Issued 09 March 2026, 08:05" << QStringList({"PDF report | report.pdf", "PDF report | 12.5"});
    }
    void aReplyShowsWithItsFallbacks() {
        QFETCH(QString, reply);
        QFETCH(QString, heading);
        QFETCH(QString, project);
        QFETCH(QString, address);
        QFETCH(QString, issued);
        QFETCH(QStringList, cards);
        auto state = std::make_shared<PackReplies>();
        state->replies = {reply};
        ClientReportPackPage page(QStringLiteral("tok"), fakePackServices(state));
        // Wider than the 760 pixels the column may take, so the width check at the end has
        // something to limit.
        page.resize(900, 700);
        page.show();
        QTRY_COMPARE(page.state(), ClientReportPackPage::State::loaded);
        // A single element: the page has asked once, with the token it was given.
        QCOMPARE(state->tokens, QStringList{"tok"});
        QCOMPARE(shownText(&page, "reportPackHeading"), heading);
        QCOMPARE(shownText(&page, "reportPackProject"), project);
        QCOMPARE(shownText(&page, "reportPackAddress"), address);
        QCOMPARE(shownText(&page, "reportPackIssued"), issued);
        QCOMPARE(cardTexts(page), cards);
        // The notice for an empty pack and the cards exclude each other.
        QCOMPARE(showsEmptyPack(page), cards.isEmpty());
        QCOMPARE(shownText(&page, "reportPackClosing"),
                 QStringLiteral("This secure link contains only the reports selected for this progress update."));
        const QWidget *column = page.findChild<QWidget *>(QStringLiteral("reportPackColumn"));
        QVERIFY(column->width() <= 760);
    }

    // An empty object opens nothing, although one holding just a week label does. A list is not
    // unwrapped, even when its only element would be a valid pack.
    void repliesThatOpenNothingSayTheLinkIsUnavailable_data() {
        QTest::addColumn<QString>("reply");
        QTest::newRow("null") << "null";
        QTest::newRow("a list") << R"([{"project_name":"Mill"}])";
        QTest::newRow("an empty object") << "{}";
        QTest::newRow("a text") << R"("Mill")";
    }
    void repliesThatOpenNothingSayTheLinkIsUnavailable() {
        QFETCH(QString, reply);
        auto state = std::make_shared<PackReplies>();
        state->replies = {reply};
        ClientReportPackPage page(QStringLiteral("tok"), fakePackServices(state));
        page.show();
        QTRY_COMPARE(page.state(), ClientReportPackPage::State::failed);
        QCOMPARE(shownText(&page, "reportPackMessageText"),
                 QStringLiteral("This report-pack link is unavailable or has expired."));
        QVERIFY(page.fileCards().isEmpty());
    }

    void aFailedLoadShowsItsMessageAndTriesAgain() {
        auto state = std::make_shared<PackReplies>();
        state->replies = {QStringLiteral("throw:Connection refused"), R"({"project_name":"Mill","files":[{}]})"};
        // Both loads are delayed so that the loading state can be observed; an immediate reply
        // could have ended it before the check.
        state->delaysMs = {20, 20};
        ClientReportPackPage page(QStringLiteral("tok"), fakePackServices(state));
        page.show();
        QCOMPARE(page.state(), ClientReportPackPage::State::loading);
        QTRY_COMPARE(page.state(), ClientReportPackPage::State::failed);
        // Looks for the text inside the message, since the page may put words of its own around
        // the error.
        QVERIFY(page.failure().contains(QStringLiteral("Connection refused")));
        QVERIFY(shownText(&page, "reportPackMessageText").contains(QStringLiteral("Connection refused")));
        auto *retry = page.findChild<PellorinButton *>(QStringLiteral("reportPackRetry"));
        QVERIFY(retry);
        retry->click();
        // Checked straight after the click, without waiting: the retry must leave the failed state
        // at once.
        QCOMPARE(page.state(), ClientReportPackPage::State::loading);
        QTRY_COMPARE(page.state(), ClientReportPackPage::State::loaded);
        QCOMPARE(state->loads, 2);
        QCOMPARE(cardTexts(page), QStringList{"PDF report | report.pdf"});
    }

    void aLoadOvertakenByANewerOneIsDropped() {
        auto state = std::make_shared<PackReplies>();
        state->replies = {R"({"project_name":"Old"})", R"({"project_name":"New"})"};
        // The first load answers after 300 ms and the second after 10 ms, so the older reply
        // arrives last and would replace "New" if the page took it.
        state->delaysMs = {300, 10};
        ClientReportPackPage page(QStringLiteral("tok"), fakePackServices(state));
        page.show();
        page.reload();
        QTRY_COMPARE(page.state(), ClientReportPackPage::State::loaded);
        QCOMPARE(page.pack()->projectName, QStringLiteral("New"));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(400);
        // By now the 300 ms reply has come in, and neither the pack nor the label may have
        // changed.
        QCOMPARE(page.pack()->projectName, QStringLiteral("New"));
        QCOMPARE(shownText(&page, "reportPackProject"), QStringLiteral("New"));
    }

    // Stored paths are plain text, not URL text. An unescaped # would start a fragment and an
    // unescaped ? a query, cutting the file name short. A percent sign is escaped even where it
    // looks like an escape already: "100%25.pdf" becomes "100%2525.pdf".
    void downloadOpensTheFilesPublicAddress_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("address");
        const QString base = QStringLiteral("https://api.example.com/storage/v1/object/public/client-report-packs/");
        QTest::newRow("plain") << "p1/tok/programme.pdf" << base + "p1/tok/programme.pdf";
        QTest::newRow("spaces") << "p1/tok/site notes.pdf" << base + "p1/tok/site%20notes.pdf";
        QTest::newRow("a hash") << "p1/tok/snag#3.pdf" << base + "p1/tok/snag%233.pdf";
        QTest::newRow("a question mark") << "p1/tok/why?.pdf" << base + "p1/tok/why%3F.pdf";
        QTest::newRow("a percent sign") << "p1/tok/100%25.pdf" << base + "p1/tok/100%2525.pdf";
    }
    void downloadOpensTheFilesPublicAddress() {
        QFETCH(QString, path);
        QFETCH(QString, address);
        backend::BackendClientOptions options;
        options.sessionStorage = std::make_shared<backend::MemorySessionStorage>();
        backend::BackendClient client(QUrl(QStringLiteral("https://api.example.com")), QStringLiteral("key"), options);
        // Declared before the page because the download service below refers to it by reference.
        // Locals are destroyed in reverse order, so the page goes first.
        const ClientReportPackRepository store(client);
        auto state = std::make_shared<PackReplies>();
        // Built through QJsonDocument so that whatever the path holds is quoted correctly in the
        // reply.
        state->replies = {QString::fromUtf8(
            QJsonDocument(QJsonObject{{"files", QJsonArray{QJsonObject{{"title", "PDF"}, {"storage_path", path}}}}})
                .toJson(QJsonDocument::Compact))};
        ClientReportPackPageServices services = fakePackServices(state);
        services.downloadUrl = [&store](QString storagePath) { return store.downloadUrl(storagePath); };
        ClientReportPackPage page(QStringLiteral("tok"), services);
        page.show();
        QTRY_COMPARE(page.state(), ClientReportPackPage::State::loaded);
        QCOMPARE(page.fileCards().size(), 1);
        page.fileCards().first()->downloadButton()->click();
        QCOMPARE(state->opened.size(), 1);
        // Fully encoded on purpose: the default form of toString turns %20 back into a space and
        // would hide a difference.
        QCOMPARE(state->opened.first().toString(QUrl::FullyEncoded), address);
    }

    // The token is the client's only credential: what the app's services do with it, a failed load
    // and an address the system refuses included, leaves it out of the log.
    void theTokenNeverReachesTheLog() {
        // Static because a message handler is a plain function pointer: the lambda may not capture
        // anything, yet it can reach a static local. Being static, the list is cleared before use.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { logged << message; });
        const QString token = QStringLiteral("f00dfeedf00dfeedf00dfeedf00dfeed");
        {
            // The app's own services without a backend, so the load fails by itself and the page
            // ends in the failed state. The block destroys the page while the handler is still
            // installed, and messages from its destruction are collected too.
            ClientReportPackPageServices services = ClientReportPackPageServices::forApp(nullptr);
            ClientReportPackPage page(token, services);
            QTRY_COMPARE(page.state(), ClientReportPackPage::State::failed);
            QVERIFY(!page.failure().contains(token));
            // Stored paths carry the token as their second part. This one has no scheme, and the
            // token in it must stay out of whatever is logged about it.
            services.openUrl(QUrl(QStringLiteral("p1/") + token + QStringLiteral("/programme.pdf")));
            // Nothing further may happen meanwhile: what follows checks that nothing did.
            QTest::qWait(50);
        }
        // Put back before the checks, so that their own output is not collected.
        qInstallMessageHandler(previous);
        for (const QString &message : std::as_const(logged)) {
            QVERIFY2(!message.contains(token), qPrintable(message));
        }
        // With nothing logged, the loop above would pass without having checked a message.
        QVERIFY(!logged.isEmpty());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestClientReportPackPage)
#include "test_client_report_pack_page.moc"
