// The client review page over a fake backend: what it refuses before asking, what a broken payload
// shows, and which lines of which statement the client is shown.

#include "fake_commercial_remote.h"

#include "features/commercial/data/commercial_statement_storage.h"
#include "features/commercial/presentation/commercial_client_review_page.h"

#include <QLabel>

#include "test_registry.h"

using namespace pellorin;

namespace {

QStringList reviewPageTexts(const QWidget *page) {
    QStringList texts;
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        texts << label->text();
    }
    return texts;
}

QJsonObject reviewVariation(int id, const QString &statementId, const QString &description) {
    return QJsonObject{{"id", id},
                       {"item", QString::number(id)},
                       {"financial_statement_id", statementId},
                       {"description", description}};
}

} // namespace

class TestCommercialClientReviewPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedLinks_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank token, nothing asked")
            << "   " << QJsonValue() << false << "This review link is missing its secure token.";
        QTest::newRow("a document that is no map")
            << "t"
            << QJsonValue(QJsonObject{{"project", QJsonObject{{"id", "p1"}, {"project_name", "Quay"}}},
                                      {"statement_json", "[]"}})
            << true << "This review link is invalid or no longer available.";
        QTest::newRow("a project that is no map")
            << "t" << QJsonValue(QJsonObject{{"project", "p1"}, {"statement_json", QJsonObject{{"vat_rate", "20"}}}})
            << true << "This review link is invalid or no longer available.";
    }
    void failedLinks() {
        QFETCH(QString, token);
        QFETCH(QJsonValue, answer);
        QFETCH(bool, asked);
        QFETCH(QString, message);
        auto remote = std::make_shared<FakeCommercialRemote>();
        remote->rpcAnswer = answer;
        auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
        CommercialClientReviewPage page({QStringLiteral("p1"), token, std::nullopt}, storage);
        QTRY_VERIFY(!page.isLoading());
        QCOMPARE(page.error(), std::optional<QString>(message));
        QCOMPARE(!remote->rpcs.isEmpty(), asked);
        QVERIFY(reviewPageTexts(&page).contains(QStringLiteral("Secure review link required")));
        QVERIFY(reviewPageTexts(&page).contains(message));
    }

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
        QTest::newRow("the second statement's lines only")
            << std::optional<QString>(QStringLiteral("b")) << QStringList{"2  Balcony steel"}
            << QStringList{"1  Kitchen wall", "Allowances register"};
        QTest::newRow("an unknown id: everything")
            << std::optional<QString>(QStringLiteral("zz"))
            << QStringList{"1  Kitchen wall", "2  Balcony steel", "Allowances register", "5  Drainage"}
            << QStringList{"6  Unpriced allowance"};
    }
    void shownLines() {
        QFETCH(std::optional<QString>, statementId);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        auto remote = std::make_shared<FakeCommercialRemote>();
        const QJsonObject document{
            {"financial_statements",
             QJsonArray{QJsonObject{{"id", "a"}, {"name", "Main"}}, QJsonObject{{"id", "b"}, {"name", "Balconies"}}}},
            {"variations",
             QJsonArray{reviewVariation(1, "a", "Kitchen wall"), reviewVariation(2, "b", "Balcony steel")}},
            {"provisional_sums", QJsonArray{QJsonObject{{"id", 5},
                                                        {"item", "5"},
                                                        {"financial_statement_id", "a"},
                                                        {"description", "Drainage"},
                                                        {"add", "0.01"}},
                                            QJsonObject{{"id", 6},
                                                        {"item", "6"},
                                                        {"financial_statement_id", "a"},
                                                        {"description", "Unpriced allowance"},
                                                        {"omit", "0"}}}}};
        remote->rpcAnswer =
            QJsonObject{{"project", QJsonObject{{"id", "p1"}, {"project_name", "Quay"}}}, {"statement_json", document}};
        auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
        CommercialClientReviewPage page({QStringLiteral("p1"), QStringLiteral("t"), statementId}, storage);
        QTRY_VERIFY(!page.isLoading());
        QVERIFY2(!page.error(), qPrintable(page.error().value_or(QString())));
        const QStringList texts = reviewPageTexts(&page);
        QVERIFY(texts.contains(QStringLiteral("Quay")));
        QVERIFY(texts.contains(QStringLiteral("No site address recorded")));
        for (const QString &text : shown) {
            QVERIFY2(texts.contains(text), qPrintable(text));
        }
        for (const QString &text : hidden) {
            QVERIFY2(!texts.contains(text), qPrintable(text));
        }
        // The whole document stays held, the other statement's lines with it.
        QCOMPARE(page.document()->variations.size(), 2);
    }
};

PELLORIN_TEST_MAIN(TestCommercialClientReviewPage)
#include "test_commercial_client_review_page.moc"
