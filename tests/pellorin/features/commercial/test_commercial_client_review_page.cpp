// The client review page over a fake of what it reaches: what it refuses before asking, what a
// broken payload shows, which lines of which statement the client is shown, the client's answers
// and what a submission sends, and the PDF copy asked for before sending.

#include "async/wait_for.h"
#include "event_turns.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "features/commercial/presentation/commercial_client_review_cards.h"
#include "features/commercial/presentation/commercial_client_review_page.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// The double behind every service the page gets. A test sets the inputs (`payload`, the two
// failures, `signedIn`, `saveWrites`) and reads the rest back as a record of what the page asked
// for. It is held by `shared_ptr` so that the page's services and the test work on the same
// object, and a change made halfway through a test counts from the next call.
struct FakeStatementReview {
    QJsonObject payload;
    std::exception_ptr loadFailure;
    int loads = 0;
    QStringList submitted; // document texts
    std::exception_ptr submitFailure;
    bool signedIn = false;
    int defaultAsks = 0;
    QList<CommercialStatementPdfRequest> builds;
    bool saveWrites = true;
    QStringList savedNames;
    QList<PdfReportExport> logged;
};

// Takes the fake by value, as its siblings do: a coroutine copies its parameters into its frame,
// so the fake outlives any suspension.
QCoro::Task<CommercialReviewPayload> fakeReviewLoad(std::shared_ptr<FakeStatementReview> fake) {
    // Counted before the failure is thrown, so a fetch that fails still shows as asked.
    ++fake->loads;
    if (fake->loadFailure) {
        // Thrown inside a coroutine, the exception is kept in the task and reaches the page where
        // it awaits, not where it calls.
        std::rethrow_exception(fake->loadFailure);
    }
    co_return CommercialReviewPayload::fromJson(fake->payload);
}

QCoro::Task<> fakeReviewSubmit(std::shared_ptr<FakeStatementReview> fake, QString text) {
    // Throws before the text is recorded, so `submitted` holds accepted submissions only and its
    // size can be compared across a refusal.
    if (fake->submitFailure) {
        std::rethrow_exception(fake->submitFailure);
    }
    fake->submitted.append(text);
    co_return;
}

QCoro::Task<ProgrammeTitleDefaults> fakeReviewDefaults(std::shared_ptr<FakeStatementReview> fake) {
    // The count is what lets a test show that a signed-out reviewer never causes this request.
    ++fake->defaultAsks;
    co_return ProgrammeTitleDefaults::builtIn();
}

QCoro::Task<QByteArray> fakeReviewBuild(std::shared_ptr<FakeStatementReview> fake,
                                        CommercialStatementPdfRequest request) {
    fake->builds.append(request);
    co_return QByteArray("%PDF-1.7 statement");
}

QCoro::Task<bool> fakeReviewSave(std::shared_ptr<FakeStatementReview> fake, QString fileName) {
    // The name is recorded whether or not the save writes, so `savedNames` counts attempts;
    // `saveWrites` false plays a save the client cancelled.
    fake->savedNames.append(fileName);
    co_return fake->saveWrites;
}

QCoro::Task<> fakeReviewLog(std::shared_ptr<FakeStatementReview> fake, PdfReportExport pdf) {
    fake->logged.append(pdf);
    co_return;
}

// The lambdas are plain functions that forward to the coroutines above. Were they coroutines
// themselves, their captured `fake` would live in the lambda object rather than in the frame, and
// could be gone when the coroutine resumed.
CommercialClientReviewServices reviewServicesOf(const std::shared_ptr<FakeStatementReview> &fake) {
    CommercialClientReviewServices services;
    services.loadPayload = [fake](QString, QString) { return fakeReviewLoad(fake); };
    services.submit = [fake](QString, QString, QString text) { return fakeReviewSubmit(fake, text); };
    services.signedIn = [fake] { return fake->signedIn; };
    services.loadDefaults = [fake](std::optional<QString>) { return fakeReviewDefaults(fake); };
    services.buildPdf = [fake](CommercialStatementPdfRequest request) { return fakeReviewBuild(fake, request); };
    services.download = [fake](QByteArray, QString fileName) { return fakeReviewSave(fake, fileName); };
    services.recordExport = [fake](PdfReportExport pdf) { return fakeReviewLog(fake, pdf); };
    // The clock stands still, so stamps and dates can be compared exactly: this moment is expected
    // as "2026-03-10T09:00:00.000Z" on sent lines and as 10/03/2026 in the export's reference.
    services.now = [] { return QDateTime::fromString(QStringLiteral("2026-03-10T09:00:00Z"), Qt::ISODate); };
    return services;
}

// Searches all depths and does not filter on visibility, so a text that is absent here has no
// label at all, not merely a hidden one. Button texts are not included.
QStringList reviewPageTexts(const QWidget *page) {
    QStringList texts;
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        texts << label->text();
    }
    return texts;
}

// The four basic keys are inserted last and win over the same keys in `more`. The item number is
// the id as text: id 5 gives item "5".
QJsonObject reviewLine(int id, const QString &statementId, const QString &description, QJsonObject more = {}) {
    more.insert("id", id);
    more.insert("item", QString::number(id));
    more.insert("financial_statement_id", statementId);
    more.insert("description", description);
    return more;
}

QJsonObject reviewPayloadOf(const QJsonObject &document, QJsonObject project = {}) {
    // An empty project means the default one. Its missing address is what brings up "No site
    // address recorded", and its "w1" is the workspace a signed-in export is expected to carry.
    if (project.isEmpty()) {
        project = QJsonObject{{"id", "p1"}, {"project_name", "Quay House"}, {"workspace_id", "w1"}};
    }
    return QJsonObject{{"project", project}, {"statement_json", document}};
}

// Two statements; the second holds a provisional sum answered in an earlier review but now
// unpriced (hidden), a priced one stored as "agreed", an untouched variation and a commented one.
QJsonObject answeredDocument() {
    // One journal entry from the earlier review. The hidden allowance carries it so that a
    // submission can be seen to leave both the entry and its stamp alone.
    const QJsonObject earlier{{"role", "client"},
                              {"status", "Approved"},
                              {"responder", "Old Client"},
                              {"created_at", "2026-01-05T10:00:00Z"}};
    return QJsonObject{
        {"financial_statements",
         QJsonArray{QJsonObject{{"id", "a"}, {"name", "Main works"}}, QJsonObject{{"id", "b"}, {"name", "Balconies"}}}},
        {"provisional_sums", QJsonArray{reviewLine(5, "b", "Hidden allowance",
                                                   {{"omit", "0"},
                                                    {"client_status", "Approved"},
                                                    {"client_responder", "Old Client"},
                                                    {"client_responded_at", "2026-01-05T10:00:00Z"},
                                                    {"communication_journal", QJsonArray{earlier}}}),
                                        reviewLine(6, "b", "Drainage", {{"add", "50"}, {"client_status", "agreed"}})}},
        {"variations",
         QJsonArray{reviewLine(1, "a", "Kitchen wall", {{"status", "Priced"}}), reviewLine(2, "b", "Balcony steel"),
                    reviewLine(3, "b", "Balustrade", {{"client_comment", "Which finish?"}})}}};
}

// Finds a line by id, since position says nothing about identity. With no match it returns an
// empty object whose fields read as empty text, so a check that a field is empty needs a non-empty
// check on the same line beside it, as the tests here have.
QJsonObject sentLineOf(const QJsonObject &document, const QString &section, int id) {
    for (const auto list = document.value(section).toArray(); const QJsonValue &line : list) {
        if (line["id"].toInteger() == id) {
            return line.toObject();
        }
    }
    return {};
}

// Reads the latest submission unless a position is given. There must be one already, because
// `QList::last()` needs an element.
QJsonObject sentDocument(const FakeStatementReview &fake, int which = -1) {
    const QString text = which < 0 ? fake.submitted.last() : fake.submitted.at(which);
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Null when the line has no card, which is how a test checks that an unpriced allowance is not
// offered for an answer.
ClientReviewLineCard *cardOf(CommercialClientReviewPage *page, const QString &section, qint64 id) {
    return page->lineCard(section, id);
}

DialogFrame *pdfQuestion(const QWidget *page) {
    return page->findChild<DialogFrame *>(QStringLiteral("commercialSubmitPdfChoice"));
}

// A notice band's last item is the value key, in its light form.
bool noticeEndsWithValueKey(const QWidget *notice) {
    // A missing notice or an empty row gives false instead of a crash, so callers can pass the
    // result of `findChild` straight in.
    const QLayout *row = notice ? notice->layout() : nullptr;
    if (!row || row->count() == 0) {
        return false;
    }
    const QLayoutItem *last = row->itemAt(row->count() - 1);
    // `widget()` is null for a spacer or a nested layout, so a stretch after the key would also
    // fail the check.
    return last->widget() && qobject_cast<PellorinValueKeyButton *>(last->widget());
}

// Presses the first button whose written text is exactly `answer`, then returns at once, so the
// loop does not go on through a list gathered before the click's handlers ran.
void answerPdfQuestion(DialogFrame *dialog, const QString &answer) {
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (writtenText(button) == answer) {
            button->click();
            return;
        }
    }
    // `QFAIL` records the failure and leaves this helper only; the calling code carries on.
    QFAIL(qPrintable("no button " + answer));
}

// A page loaded over `fake`, opened on `statementId`.
struct LoadedReview {
    // Tests alter this after the page exists, for example to lift a refusal, and the page's
    // services see the change because they share it.
    std::shared_ptr<FakeStatementReview> fake = std::make_shared<FakeStatementReview>();
    std::unique_ptr<CommercialClientReviewPage> page;

    explicit LoadedReview(const QJsonObject &document, std::optional<QString> statementId = std::nullopt,
                          bool asText = false) {
        // Filled before the page is made, since the page loads without having to be shown;
        // `failedLinks` depends on that.
        fake->payload = reviewPayloadOf(document);
        if (asText) {
            // The same document under the same key, but as one JSON string instead of an object;
            // the page has to read either form.
            fake->payload["statement_json"] = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
        }
        // The token has blanks round it yet still counts as present, unlike the all-blank one in
        // `failedLinks`, which is refused.
        page = std::make_unique<CommercialClientReviewPage>(
            CommercialClientReviewPage::Arguments{QStringLiteral("p1"), QStringLiteral(" t "), statementId},
            reviewServicesOf(fake));
        // The size decides how much fits on the first screen, and with it which cards are there
        // for `cardOf` to find.
        page->resize(1000, 800);
    }
    // Loaded and shown, so the first screen's cards are built.
    bool load() {
        page->show();
        // Keeps the event loop turning until loading ends. A timeout gives false without looking
        // at the error, and a load that ended in an error gives false too.
        return QTest::qWaitFor([this] { return !page->isLoading(); }) && !page->error();
    }
    // Submits, answering the PDF question with `answer` when it is asked; whether it was asked.
    bool submit(const QString &answer = QStringLiteral("Submit without PDF")) {
        // Runs up to the PDF question and waits there for an answer. Waiting for the task before
        // answering would therefore never end, so the order is start, look for the dialog, answer,
        // then wait.
        auto task = page->submitReview();
        testing::runQueuedWork();
        DialogFrame *dialog = pdfQuestion(page.get());
        // A dialog that exists but is hidden counts as not asked.
        const bool asked = dialog && dialog->isVisible();
        if (asked) {
            answerPdfQuestion(dialog, answer);
        }
        async::waitForTask(std::move(task));
        // Gives work queued by the finished task its turn, so the labels and notices a test reads
        // next are up to date.
        testing::runQueuedWork();
        return asked;
    }
};

} // namespace

class TestCommercialClientReviewPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty `failure` means the fetch itself succeeds and `answer` alone decides the outcome;
    // `asked` is whether the fake may have been reached at all.
    void failedLinks_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank token, nothing asked")
            << "   " << QJsonObject() << QString() << false << "This review link is missing its secure token.";
        // The text "[]" is valid JSON but parses to an array, so being parseable is not enough:
        // the document has to be an object.
        QTest::newRow("a document that is no map")
            << "t"
            << QJsonObject{{"project", QJsonObject{{"id", "p1"}, {"project_name", "Quay"}}}, {"statement_json", "[]"}}
            << QString() << true << "This review link is invalid or no longer available.";
        // Here the document is a proper object and only the project is wrong, so a good half does
        // not rescue the link.
        QTest::newRow("a project that is no map")
            << "t" << QJsonObject{{"project", "p1"}, {"statement_json", QJsonObject{{"vat_rate", "20"}}}} << QString()
            << true << "This review link is invalid or no longer available.";
        // Of "Bad state: Exception: Bad state: timed out", one "Bad state: " and one "Exception: "
        // are dropped. The second "Bad state: " stays, because a prefix is not stripped
        // repeatedly.
        QTest::newRow("a fetch failure loses each prefix once")
            << "t" << QJsonObject() << "Bad state: Exception: Bad state: timed out" << true << "Bad state: timed out";
    }
    void failedLinks() {
        QFETCH(QString, token);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, failure);
        QFETCH(bool, asked);
        QFETCH(QString, message);
        auto fake = std::make_shared<FakeStatementReview>();
        fake->payload = answer;
        if (!failure.isEmpty()) {
            fake->loadFailure = std::make_exception_ptr(AppError(failure));
        }
        CommercialClientReviewPage page({QStringLiteral("p1"), token, std::nullopt}, reviewServicesOf(fake));
        // The page is never shown here; turning the event loop is enough for its load to finish.
        QTRY_VERIFY(!page.isLoading());
        QCOMPARE(page.error(), std::optional<QString>(message));
        // A blank token has to be turned down before the service is called, so the count must stay
        // at zero in that row.
        QCOMPARE(fake->loads > 0, asked);
        QVERIFY(reviewPageTexts(&page).contains(QStringLiteral("Secure review link required")));
        QVERIFY(reviewPageTexts(&page).contains(message));
        // With nothing loaded there is nothing to answer, so the page must offer no way to submit.
        QVERIFY(!page.submitButton());
        QVERIFY(noticeEndsWithValueKey(page.findChild<QWidget *>(QStringLiteral("commercialClientReviewFailed"))));
    }

    // Calls the trimming directly, without a page. The second case checks that a message with
    // neither prefix comes through unchanged.
    void friendlyErrorsLoseOnePrefixEach() {
        QCOMPARE(
            CommercialClientReviewPage::friendlyReviewError(QStringLiteral("Bad state: Exception: Bad state: refused")),
            QStringLiteral("Bad state: refused"));
        QCOMPARE(CommercialClientReviewPage::friendlyReviewError(QStringLiteral("timed out")),
                 QStringLiteral("timed out"));
    }

    void shownLines_data() {
        QTest::addColumn<std::optional<QString>>("statementId");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // This row's name is also a switch: `shownLines` compares it to decide whether to send the
        // document as text. Rename it in one place only and the row quietly becomes a copy of the
        // next.
        QTest::newRow("the document as JSON text")
            << std::optional<QString>(QStringLiteral("b")) << QStringList{"Balcony steel"}
            << QStringList{"Kitchen wall", "Allowances register"};
        QTest::newRow("the second statement's lines only")
            << std::optional<QString>(QStringLiteral("b")) << QStringList{"Balcony steel"}
            << QStringList{"Kitchen wall", "Allowances register"};
        // An id that matches no statement falls back to all of them instead of to an empty page.
        // The unpriced allowance stays hidden even then, as that rule does not depend on the
        // statement chosen.
        QTest::newRow("an unknown id: everything")
            << std::optional<QString>(QStringLiteral("zz"))
            << QStringList{"Kitchen wall", "Balcony steel", "Allowances register", "Drainage"}
            << QStringList{"Unpriced allowance"};
    }
    void shownLines() {
        QFETCH(std::optional<QString>, statementId);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        // Both allowances belong to "a", so opening "b" must lose the "Allowances register"
        // heading as well as the lines. The amounts sit at the edge of the pricing rule: "0.01" is
        // priced and shown, "0" is not.
        const QJsonObject document{
            {"financial_statements",
             QJsonArray{QJsonObject{{"id", "a"}, {"name", "Main"}}, QJsonObject{{"id", "b"}, {"name", "Balconies"}}}},
            {"variations", QJsonArray{reviewLine(1, "a", "Kitchen wall"), reviewLine(2, "b", "Balcony steel")}},
            {"provisional_sums", QJsonArray{reviewLine(5, "a", "Drainage", {{"add", "0.01"}}),
                                            reviewLine(6, "a", "Unpriced allowance", {{"omit", "0"}})}}};
        LoadedReview review(document, statementId, QByteArray(QTest::currentDataTag()) == "the document as JSON text");
        QVERIFY2(review.load(), qPrintable(review.page->error().value_or(QString())));
        const QStringList texts = reviewPageTexts(review.page.get());
        QVERIFY(texts.contains(QStringLiteral("Quay House")));
        QVERIFY(texts.contains(QStringLiteral("No site address recorded")));
        for (const QString &text : shown) {
            QVERIFY2(texts.contains(text), qPrintable(text));
        }
        for (const QString &text : hidden) {
            QVERIFY2(!texts.contains(text), qPrintable(text));
        }
        // The whole document stays held, the other statement's lines with it.
        QCOMPARE(review.page->document()->variations.size(), 2);
    }

    // `response` is what the client picks and `status` what the line's own status becomes. Four
    // responses carry over unchanged; the two that ask for more information both become "Client
    // review".
    void aChosenResponseSetsTheLinesStatus_data() {
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("status");
        QTest::newRow("pending") << "Pending"
                                 << "Pending";
        QTest::newRow("approved") << "Approved"
                                  << "Approved";
        QTest::newRow("disputed") << "Disputed"
                                  << "Disputed";
        QTest::newRow("rejected") << "Rejected"
                                  << "Rejected";
        QTest::newRow("clarification") << "Needs clarification"
                                       << "Client review";
        QTest::newRow("breakdown") << "Breakdown requested"
                                   << "Client review";
    }
    void aChosenResponseSetsTheLinesStatus() {
        QFETCH(QString, response);
        QFETCH(QString, status);
        // The line starts as "Disputed" in both fields, so a response that was ignored would show
        // up in every row but the disputed one, which needs the detour below.
        LoadedReview review(QJsonObject{
            {"variations", QJsonArray{reviewLine(2, "b", "Balcony steel",
                                                 {{"client_status", "Disputed"}, {"status", "Disputed"}})}}});
        QVERIFY(review.load());
        ClientReviewLineCard *card = cardOf(review.page.get(), "variation", 2);
        QVERIFY(card);
        // Looks the response up by its stored data, not by the label on screen. An unknown value
        // would give -1 and leave the box with nothing selected.
        card->responseInput()->setCurrentIndex(card->responseInput()->findData(response));
        if (response == QLatin1String("Disputed")) {
            // Choosing the same again changes nothing; pick it through another.
            card->responseInput()->setCurrentIndex(0);
            card->responseInput()->setCurrentIndex(card->responseInput()->findData(response));
        }
        const CommercialLine &line = review.page->document()->variations.first();
        QCOMPARE(line.clientStatus, response);
        QCOMPARE(line.status, status);
        // The statement on show is read separately from the held document, and both must carry the
        // answer: the document is what gets sent, the statement is what the client sees.
        QCOMPARE(review.page->statement()->variations.first().clientStatus, response);
    }

    void aSubmissionStampsOnlyTheAnsweredLinesTheClientSaw() {
        LoadedReview review(answeredDocument(), QStringLiteral("b"));
        QVERIFY(review.load());
        // The stored "agreed" already appears as "Approved" before the client touches anything, so
        // the line counts as answered.
        QCOMPARE(cardOf(review.page.get(), "provisional", 6)->responseInput()->currentData().toString(),
                 QStringLiteral("Approved"));
        QVERIFY(!cardOf(review.page.get(), "provisional", 5));
        // The blanks round the name are there to be trimmed: the sent responder is expected to be
        // "Cleo Client".
        review.page->nameInput()->setText(QStringLiteral("  Cleo Client "));
        review.page->signatureInput()->setText(QStringLiteral("C. Client"));
        // One comment, two expected forms: the line keeps " Go ahead  " as typed, while its
        // journal entry holds the trimmed "Go ahead".
        cardOf(review.page.get(), "variation", 2)->commentInput()->setPlainText(QStringLiteral(" Go ahead  "));

        // No PDF copy has been written, so the question must be asked.
        QVERIFY(review.submit());
        QCOMPARE(review.fake->submitted.size(), 1);
        QVERIFY(review.page->isSubmitted());
        QVERIFY(reviewPageTexts(review.page.get()).contains(QStringLiteral("Review submitted")));
        const QJsonObject sent = sentDocument(*review.fake);
        const QString now = QStringLiteral("2026-03-10T09:00:00.000Z");

        // The hidden allowance keeps its earlier answer's stamp and journal.
        const QJsonObject hidden = sentLineOf(sent, "provisional_sums", 5);
        QCOMPARE(hidden["client_status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(hidden["client_responder"].toString(), QStringLiteral("Old Client"));
        QCOMPARE(hidden["client_responded_at"].toString(), QStringLiteral("2026-01-05T10:00:00Z"));
        QCOMPARE(hidden["communication_journal"].toArray().size(), 1);
        // "agreed" goes as "Approved", stamped and journalled.
        const QJsonObject agreed = sentLineOf(sent, "provisional_sums", 6);
        QCOMPARE(agreed["client_status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(agreed["status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(agreed["client_responder"].toString(), QStringLiteral("Cleo Client"));
        QCOMPARE(agreed["client_signature"].toString(), QStringLiteral("C. Client"));
        QCOMPARE(agreed["client_responded_at"].toString(), now);
        QCOMPARE(agreed["communication_journal"].toArray().size(), 1);
        // A comment typed is kept as typed and answers the line.
        const QJsonObject commented = sentLineOf(sent, "variations", 2);
        QCOMPARE(commented["client_comment"].toString(), QStringLiteral(" Go ahead  "));
        // Commenting without choosing a response leaves the status at "Pending", yet the line is
        // still stamped and journalled as answered.
        QCOMPARE(commented["client_status"].toString(), QStringLiteral("Pending"));
        QCOMPARE(commented["client_responder"].toString(), QStringLiteral("Cleo Client"));
        QCOMPARE(commented["communication_journal"].toArray().first()["comment"].toString(),
                 QStringLiteral("Go ahead"));
        // A stored comment answers the line too.
        QCOMPARE(sentLineOf(sent, "variations", 3)["client_responded_at"].toString(), now);
        // The other statement's line travels back as it was.
        const QJsonObject other = sentLineOf(sent, "variations", 1);
        // This line also began without a client status, but since it was not on show it does not
        // get the "Pending" that an untouched line on show is given.
        QCOMPARE(other["status"].toString(), QStringLiteral("Priced"));
        QCOMPARE(other["client_status"].toString(), QString());
        QCOMPARE(other["client_responded_at"].toString(), QString());

        // Sending the same answers again adds no journal entry.
        QVERIFY(review.submit());
        const QJsonObject again = sentDocument(*review.fake);
        for (const auto &[section, id, entries] :
             {std::tuple{"provisional_sums", 5, 1}, std::tuple{"provisional_sums", 6, 1},
              std::tuple{"variations", 2, 1}, std::tuple{"variations", 3, 1}}) {
            QCOMPARE(sentLineOf(again, section, id)["communication_journal"].toArray().size(), entries);
        }
    }

    void anUntouchedLineIsSentPendingAndUnstamped() {
        LoadedReview review(answeredDocument(), QStringLiteral("b"));
        QVERIFY(review.load());
        // Sent with no name, signature or edit, so whatever is stamped comes from answers already
        // stored in the document.
        QVERIFY(review.submit());
        const QJsonObject untouched = sentLineOf(sentDocument(*review.fake), "variations", 2);
        // The line arrived with neither status set; both are filled in as "Pending", while the
        // stamp and journal stay empty because a default is not an answer.
        QCOMPARE(untouched["client_status"].toString(), QStringLiteral("Pending"));
        QCOMPARE(untouched["status"].toString(), QStringLiteral("Pending"));
        QCOMPARE(untouched["client_responder"].toString(), QString());
        QCOMPARE(untouched["client_responded_at"].toString(), QString());
        QVERIFY(untouched["communication_journal"].toArray().isEmpty());
        // An answered line with no name or signature is still sent, with both empty.
        const QJsonObject agreed = sentLineOf(sentDocument(*review.fake), "provisional_sums", 6);
        QCOMPARE(agreed["client_responder"].toString(), QString());
        QVERIFY(!agreed["client_responded_at"].toString().isEmpty());
    }

    void aRefusedSubmissionShowsWhyAndCanBeSentAgain() {
        LoadedReview review(answeredDocument(), QStringLiteral("b"));
        QVERIFY(review.load());
        review.fake->submitFailure =
            std::make_exception_ptr(AppError(QStringLiteral("Bad state: The link has ended.")));
        // True although the submission is refused: the PDF question comes before the sending, and
        // the refusal ends up in the page's error instead of escaping from the task.
        QVERIFY(review.submit());
        QCOMPARE(review.page->error(), std::optional<QString>(QStringLiteral("The link has ended.")));
        QVERIFY(!review.page->isSubmitted());
        QVERIFY(!review.page->isSubmitting());
        QVERIFY(reviewPageTexts(review.page.get()).contains(QStringLiteral("Review could not save")));
        QVERIFY(noticeEndsWithValueKey(review.page->findChild<QWidget *>(QStringLiteral("clientReviewNotice"))));
        // A refusal must also put the button back, enabled and with its normal caption, or the
        // client could not try again.
        QVERIFY(review.page->submitButton()->isEnabled());
        QCOMPARE(writtenText(review.page->submitButton()), QStringLiteral("Submit review"));

        // The next attempt clears the notice first and, sent, says so.
        review.fake->submitFailure = nullptr;
        QVERIFY(review.submit());
        QCOMPARE(review.page->error(), std::nullopt);
        const QStringList texts = reviewPageTexts(review.page.get());
        QVERIFY(!texts.contains(QStringLiteral("Review could not save")));
        QVERIFY(texts.contains(QStringLiteral("Review submitted")));
        // An edit after sending takes the notice away.
        cardOf(review.page.get(), "variation", 2)->commentInput()->setPlainText(QStringLiteral("More"));
        QVERIFY(!review.page->isSubmitted());
        QVERIFY(!reviewPageTexts(review.page.get()).contains(QStringLiteral("Review submitted")));
    }

    void aWrittenCopySkipsTheQuestionUntilAnythingChanges() {
        LoadedReview review(answeredDocument(), QStringLiteral("b"));
        QVERIFY(review.load());
        // The task's own result is true once the copy has been written, and that is what makes the
        // PDF current.
        QVERIFY(async::waitForTask(review.page->downloadPdf()));
        QVERIFY(review.page->isPdfCurrent());
        // False means the question was not asked, since a current copy already exists; the answers
        // go straight out.
        QVERIFY(!review.submit());
        QCOMPARE(review.fake->submitted.size(), 1);
        // One letter in the name is enough to make the copy out of date, even though no line's
        // answer has changed.
        QTest::keyClicks(review.page->nameInput(), QStringLiteral("C"));
        QVERIFY(!review.page->isPdfCurrent());
        // The question is back, and cancelling it sends nothing: the count stays at the one
        // submission made before.
        QVERIFY(review.submit(QStringLiteral("Cancel")));
        QCOMPARE(review.fake->submitted.size(), 1);
    }

    void aCancelledSaveAfterDownloadFirstSendsNothing() {
        LoadedReview review(answeredDocument(), QStringLiteral("b"));
        QVERIFY(review.load());
        review.fake->saveWrites = false;
        // The save is reached, as the recorded name shows, but writes nothing. Submission depends
        // on the written copy, so it stops there, with no log entry and the PDF still not current.
        QVERIFY(review.submit(QStringLiteral("Download PDF first")));
        QCOMPARE(review.fake->savedNames.size(), 1);
        QVERIFY(review.fake->submitted.isEmpty());
        QVERIFY(!review.page->isPdfCurrent());
        QVERIFY(review.fake->logged.isEmpty());
        // Written this time: the copy is logged and the answers go.
        review.fake->saveWrites = true;
        // The failed attempt left no current copy, so the question comes up again; this one answer
        // now both writes the PDF and sends the review.
        QVERIFY(review.submit(QStringLiteral("Download PDF first")));
        QCOMPARE(review.fake->submitted.size(), 1);
        QCOMPARE(review.fake->logged.size(), 1);
    }

    // The file name joins project, statement and report in lower case with hyphens: "Quay House"
    // and "Balconies" give "quay-house-balconies-financial-statement.pdf". With no single
    // statement chosen, "Combined project" takes the statement's place in both the name and the
    // reference.
    void theCopyIsTheStatementAsShown_data() {
        QTest::addColumn<std::optional<QString>>("statementId");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("reference");
        QTest::newRow("one statement") << std::optional<QString>(QStringLiteral("b"))
                                       << "quay-house-balconies-financial-statement.pdf"
                                       << "Balconies - Financial statement - 10/03/2026";
        QTest::newRow("several: the combined project")
            << std::optional<QString>() << "quay-house-combined-project-financial-statement.pdf"
            << "Combined project - Financial statement - 10/03/2026";
    }
    void theCopyIsTheStatementAsShown() {
        QFETCH(std::optional<QString>, statementId);
        QFETCH(QString, fileName);
        QFETCH(QString, reference);
        LoadedReview review(answeredDocument(), statementId);
        QVERIFY(review.load());
        QVERIFY(async::waitForTask(review.page->downloadPdf()));
        QCOMPARE(review.fake->savedNames, QStringList{fileName});
        QCOMPARE(review.fake->builds.size(), 1);
        const CommercialStatementPdfRequest &request = review.fake->builds.first();
        // The copy is requested as an ordinary statement, not a client review one, but with
        // unpriced allowances hidden so that it matches what the page shows.
        QVERIFY(!request.forClientReview);
        QVERIFY(request.hideUnpricedProvisionalSums);
        // Statement "b" owns variations 2 and 3, giving 2; the combined view adds variation 1 from
        // "a", giving 3.
        QCOMPARE(request.statement.variations.size(), statementId ? 2 : 3);
        // Signed out: the built-in defaults, and the log entry stays on this computer.
        QCOMPARE(review.fake->defaultAsks, 0);
        QCOMPARE(review.fake->logged.size(), 1);
        const PdfReportExport &entry = review.fake->logged.first();
        QCOMPARE(entry.fileName, fileName);
        QCOMPARE(entry.reference, reference);
        QCOMPARE(entry.reportType, QStringLiteral("Commercial"));
        QCOMPARE(entry.title, QStringLiteral("Commercial Financial Statement"));
        // The payload does name workspace "w1", but a signed-out export must not be recorded
        // against it.
        QCOMPARE(entry.workspaceId, std::nullopt);
    }

    void aSignedInReviewerUsesTheWorkspacesDefaults() {
        LoadedReview review(answeredDocument(), QStringLiteral("b"));
        // Set after the page is built, which works because the service reads the flag from the
        // fake at each call. The payload is the same as for a signed-out reviewer, so the sign-in
        // alone accounts for the defaults request and the workspace on the log entry.
        review.fake->signedIn = true;
        QVERIFY(review.load());
        QVERIFY(async::waitForTask(review.page->downloadPdf()));
        QCOMPARE(review.fake->defaultAsks, 1);
        QCOMPARE(review.fake->logged.first().workspaceId, std::optional<QString>(QStringLiteral("w1")));
    }
};

// The `.moc` include after this has to stay: the `Q_OBJECT` class is declared in a source file, so
// its generated code is compiled only by being included here.
PELLORIN_TEST_MAIN(TestCommercialClientReviewPage)
#include "test_commercial_client_review_page.moc"
