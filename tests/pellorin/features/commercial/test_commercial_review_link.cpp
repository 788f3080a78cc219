// The live review link of a statement and the issue log entry it leaves: the query, who issued it,
// to whom, and which lines it covered.

#include "features/commercial/domain/commercial_review_link.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// The number goes in twice, as text to the blank line and as the numeric id, which the entry test
// later reads back as lineId. Amounts stay text, so a null string stands for an amount never
// entered.
CommercialLine reviewLinkLine(qint64 id, const QString &omit, const QString &add) {
    CommercialLine line = CommercialLine::blank(QString::number(id));
    line.id = id;
    line.omit = omit;
    line.add = add;
    return line;
}

// A null pointer becomes an absent value, while "  " stays a present but blank one, so the issuer
// rows can test the two separately.
std::optional<QString> reviewLinkText(const char *text) {
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

// Qt Test runs each function once per row of its _data partner, and QFETCH finds a column by name
// and exact type, so the two must change together. Each test builds its own values and none
// depends on another having run.
class TestCommercialReviewLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void link_data() {
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<QString>("token");
        QTest::addColumn<std::optional<QString>>("statement");
        QTest::addColumn<QString>("link");
        // With no statement the financialStatement parameter is left out altogether, not sent
        // empty.
        QTest::newRow("combined view") << "p1"
                                       << "t0k" << std::optional<QString>()
                                       << "https://app.example.org/?clientReview=p1&token=t0k";
        // Values are form-encoded: a space becomes "+", and "&" becomes "%26", since a bare one
        // would end the token early and start another parameter.
        QTest::newRow("one statement, a space and reserved signs")
            << "p1"
            << "a b&c" << std::optional<QString>(QStringLiteral("fs 1"))
            << "https://app.example.org/?clientReview=p1&token=a+b%26c&financialStatement=fs+1";
    }
    void link() {
        QFETCH(QString, projectId);
        QFETCH(QString, token);
        QFETCH(std::optional<QString>, statement);
        QFETCH(QString, link);
        // The base address carries a path, a query and a fragment on purpose: /app, x=1 and #top
        // must all be gone from the expected link.
        QCOMPARE(commercial::clientReviewLink(QUrl(QStringLiteral("https://app.example.org/app?x=1#top")), projectId,
                                              token, statement),
                 link);
    }

    // Where the link's PDF is kept: hand-worked SHA-256 values; the id never reaches the path itself.
    void pdfPath_data() {
        QTest::addColumn<std::optional<QString>>("statement");
        QTest::addColumn<QString>("path");
        QTest::newRow("whole document") << std::optional<QString>() << "p1/client-review-pdf/combined.pdf";
        // An id of spaces alone counts as no id, so it shares the combined file.
        QTest::newRow("blank id") << std::optional<QString>(QStringLiteral("  "))
                                  << "p1/client-review-pdf/combined.pdf";
        // The digest is written out, not computed here, so a change to the trimming or the hashing
        // fails this row.
        QTest::newRow("id, trimmed")
            << std::optional<QString>(QStringLiteral(" main-works "))
            << "p1/client-review-pdf/statement-e1997fa735fca84ad3541ddafce039f1697701b8aef57e5ae2fa10948373c37c.pdf";
        // The accented letter is two bytes in UTF-8 but one in Latin-1, so another encoding would
        // give a different file name.
        QTest::newRow("id with an accent, as UTF-8")
            << std::optional<QString>(QStringLiteral("\u00c9tage 2"))
            << "p1/client-review-pdf/statement-8e4cb00629b7ed4a89f36ac377358b259491376b08993a9e2f2466774a87d892.pdf";
    }
    void pdfPath() {
        QFETCH(std::optional<QString>, statement);
        QFETCH(QString, path);
        QCOMPARE(commercial::clientReviewPdfPath(QStringLiteral("p1"), statement), path);
    }

    void issuer_data() {
        QTest::addColumn<std::optional<QString>>("surveyor");
        QTest::addColumn<std::optional<QString>>("manager");
        QTest::addColumn<std::optional<QString>>("createdBy");
        QTest::addColumn<QString>("issuer");
        QTest::newRow("the quantity surveyor first")
            << reviewLinkText(" Sam QS ") << reviewLinkText("Pat PM") << reviewLinkText("u-1") << "Sam QS";
        // Placeholders match in any case: "tbc" here and "TBC" in the last row are both passed
        // over.
        QTest::newRow("a placeholder surveyor gives way to the manager")
            << reviewLinkText("tbc") << reviewLinkText("Pat PM") << reviewLinkText("u-1") << "Pat PM";
        QTest::newRow("placeholders and blanks: never the creator's id")
            << reviewLinkText("To Be Confirmed") << reviewLinkText("  ") << reviewLinkText("u-1") << "Contractor";
        QTest::newRow("nothing at all") << reviewLinkText(nullptr) << reviewLinkText("TBC") << reviewLinkText(nullptr)
                                        << "Contractor";
    }
    void issuer() {
        QFETCH(std::optional<QString>, surveyor);
        QFETCH(std::optional<QString>, manager);
        QFETCH(std::optional<QString>, createdBy);
        QFETCH(QString, issuer);
        Project project;
        project.quantitySurveyorName = surveyor;
        project.projectManagerName = manager;
        project.createdBy = createdBy;
        QCOMPARE(commercial::clientReviewLinkIssuer(project), issuer);
    }

    // A provisional sum needs an amount to be listed, while a variation gets in on its description
    // alone.
    void entryCoversTheLinesWorthListing() {
        Project project;
        project.projectName = QStringLiteral("Quay");
        CommercialDocument view = CommercialDocument::blank();
        // Provisional sums the client never sees are left out, whatever they hold.
        CommercialLine tiny = reviewLinkLine(1, QString(), QStringLiteral("0.00001"));
        tiny.description = QStringLiteral("Allowance below the threshold");
        // The size of the amount counts, not its sign: -5 is listed, 0.00001 is not.
        CommercialLine negative = reviewLinkLine(2, QString(), QStringLiteral("-5"));
        view.provisionalSums = {tiny, negative};
        CommercialLine empty = reviewLinkLine(3, QString(), QString());
        CommercialLine described = reviewLinkLine(4, QString(), QString());
        described.description = QStringLiteral("Extra steel");
        view.variations = {empty, described};
        const std::optional<CommercialIssueLogEntry> entry =
            commercial::clientReviewIssueEntry(project, view, QStringLiteral("Quay - Financial Statement - 19-12-2026"),
                                               QStringLiteral("2026-12-19T10:00:00.000Z"));
        // A failed check returns from the test at once, so the entry is not dereferenced when
        // absent; the size check below guards the indexing likewise.
        QVERIFY(entry);
        // The one timestamp passed in serves as both the id and the issue time.
        QCOMPARE(entry->id, QStringLiteral("2026-12-19T10:00:00.000Z"));
        QCOMPARE(entry->issuedAt, entry->id);
        QCOMPARE(entry->linkLabel, QStringLiteral("Quay - Financial Statement - 19-12-2026"));
        QCOMPARE(entry->issuedBy, QStringLiteral("Contractor"));
        QCOMPARE(entry->issuedTo, QStringLiteral("Client")); // no client name at all
        QCOMPARE(entry->items.size(), 2);
        QCOMPARE(entry->items[0].section, QStringLiteral("Provisional Sums"));
        // Provisional sums come before variations, and the ids show which lines survived: 2 and 4,
        // without 1 and 3.
        QCOMPARE(entry->items[0].lineId, 2);
        QCOMPARE(entry->items[1].section, QStringLiteral("Variations"));
        QCOMPARE(entry->items[1].lineId, 4);
        QCOMPARE(entry->items[1].description, QStringLiteral("Extra steel"));

        // Nothing worth listing: no entry at all.
        view.provisionalSums = {reviewLinkLine(5, QStringLiteral("0"), QString())};
        // An omission of "0" counts as no amount, and the empty variation is dropped as before.
        view.variations = {empty};
        QVERIFY(!commercial::clientReviewIssueEntry(project, view, QStringLiteral("L"), QStringLiteral("T")));
    }

    void label() {
        Project project;
        project.projectName = QStringLiteral("Quay Street");
        // Day and month are both single digits and differ, so the check pins the zero padding as
        // well as the day-first order.
        QCOMPARE(commercial::clientReviewLinkLabel(project, QDate(2026, 3, 7)),
                 QStringLiteral("Quay Street - Financial Statement - 07-03-2026"));
    }
};

PELLORIN_TEST_MAIN(TestCommercialReviewLink)
#include "test_commercial_review_link.moc"
