// The issued financial statement read back: the project week of its title panel, what each body
// section shows and when, the client copy's fillable fields, and the copy leaving the caller's
// document alone.

#include "model/commercial/data/commercial_statement_pdf.h"
#include "model/commercial/domain/project_week.h"

#include "async/wait_for.h"
#include "pdf_readback.h"
#include "pdfkit/document.h"
#include "pdfkit/theme.h"

#include <QBuffer>
#include <QImage>

#include <poppler-form.h>
#include <poppler-qt6.h>

#include <map>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// A fixed moment keeps dates and week numbers the same whatever day the tests run. From the
// project start on 1 May to 10 June is 40 days: five full weeks and five days, so the title panel
// reads "Week 6".
const QDateTime stmtNow(QDate(2026, 6, 10), QTime(10, 0), Qt::LocalTime);

Project stmtProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.projectName = QStringLiteral("Harbour View");
    project.clientName = QStringLiteral("Acme Homes");
    project.siteAddress = QStringLiteral("1 Quay Street");
    project.projectStartDate = QDate(2026, 5, 1);
    return project;
}

// Starts from a blank line so that fields not passed here keep their defaults. Amounts are text,
// as the document stores them, and a line given neither an omit nor an add is an unpriced one.
CommercialLine stmtLine(qint64 id, const QString &item, const QString &description, const QString &omit,
                        const QString &add, const QString &status = QStringLiteral("Pending")) {
    CommercialLine line = CommercialLine::blank(item);
    line.id = id;
    line.description = description;
    line.omit = omit;
    line.add = add;
    line.status = status;
    return line;
}

// Both lists are cleared so that a test sees only the lines it adds, whatever a new document
// starts with.
CommercialDocument stmtDocument() {
    CommercialDocument document;
    document.provisionalSums.clear();
    document.variations.clear();
    return document;
}

// Renders directly, without the asynchronous build, and returns one text per page. Tests that care
// where something stands look at a single page; the others join the pages and search the whole.
QStringList stmtPages(const CommercialDocument &statement, bool forClient = false, bool hideUnpriced = false,
                      const Project &project = stmtProject()) {
    CommercialStatementPdfRequest request;
    request.forClientReview = forClient;
    request.project = project;
    request.statement = statement;
    request.hideUnpricedProvisionalSums = hideUnpriced;
    request.now = stmtNow;
    return pdfPageTexts(pdfkit::renderPdf(commercialstatementpdf::document(request)));
}

// Takes the statement as JSON, as the client build does, and returns the PDF's bytes and not its
// text, because form fields can only be read from the file itself.
QByteArray stmtClientCopy(const QJsonObject &document, bool includeBreakdowns) {
    return async::waitForTask(
        buildMobileClientFinancialStatementPdf(std::nullopt, includeBreakdowns, stmtProject(), document, nullptr));
}

} // namespace

// The slots share nothing but the fixed inputs above: each builds its own document and renders it,
// so they can be changed or reordered one by one. The time zone set in initTestCase is the one
// thing that holds for all of them.
class TestCommercialStatementPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Weeks must not depend on the zone: count them where the clocks change.
        qputenv("TZ", "Europe/London");
        // The C library takes up a changed TZ only when told to, so this call has to follow the
        // line above, before a test turns a UTC time into a local one.
        tzset();
    }

    void projectWeek_data() {
        QTest::addColumn<int>("startInDays"); // from the day read; 999: no start date
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("label");
        const QDateTime noon(QDate(2026, 6, 10), QTime(12, 0), Qt::LocalTime);
        // The start day itself is day 0, and seven days make a week: 0 to 6 days since the start
        // give week 1, and 7 days give 7 / 7 + 1 = 2.
        QTest::newRow("starting today") << 0 << noon << "Week 1";
        QTest::newRow("sixth day") << -6 << noon << "Week 1";
        QTest::newRow("seventh day") << -7 << noon << "Week 2";
        // There is no week 0. Days still to go are rounded up to whole weeks and counted
        // backwards: 1 and 7 days ahead are both week -1, and 8 days start week -2.
        QTest::newRow("starting tomorrow") << 1 << noon << "Week -1";
        QTest::newRow("seven days ahead") << 7 << noon << "Week -1";
        QTest::newRow("eight days ahead") << 8 << noon << "Week -2";
        QTest::newRow("no start date") << 999 << noon << "Not set";
        // 19 March 2026 to 2 April: 14 calendar days across the spring change, an hour short of 14 x 24 h.
        QTest::newRow("across the spring clock change")
            << -14 << QDateTime(QDate(2026, 4, 2), QTime(0, 30), Qt::LocalTime) << "Week 3";
    }
    void projectWeek() {
        QFETCH(int, startInDays);
        QFETCH(QDateTime, now);
        QFETCH(QString, label);
        Project project = stmtProject();
        // The offset is counted from the day being read, so a negative number is a start in the
        // past: -7 from 10 June is 3 June.
        project.projectStartDate =
            startInDays == 999 ? std::nullopt : std::optional<QDate>(now.date().addDays(startInDays));
        // For the clock-change row, 14 calendar days give 14 / 7 + 1 = week 3. Counting elapsed
        // time from midnight on 19 March gives 335.5 hours, only 13 full days, and would yield
        // week 2.
        QCOMPARE(commercial::projectWeekLabel(project, now), label);
    }

    void combinedViewFramesEveryPage() {
        Project project = stmtProject();
        project.clientName = QStringLiteral("PELLORIN");
        const QStringList pages = stmtPages(stmtDocument(), false, false, project);
        // With no funding package in the document the statement covers the combined project, which
        // is why the package section is expected to be missing below.
        QCOMPARE(pages.size(), 2); // the reconciliation alone on the second
        const QString all = pages.join(QLatin1Char(' '));
        QVERIFY(!all.contains(QStringLiteral("Funding Package Position")));
        QVERIFY(!all.contains(QStringLiteral("PELLORIN"))); // the house's own name is no client
        QVERIFY(pages[0].contains(QStringLiteral("Financial statement: Combined project")));
        QVERIFY(pages[0].contains(QStringLiteral("Project week")));
        QVERIFY(pages[0].contains(QStringLiteral("Week 6")));
        QVERIFY(pages[0].contains(QStringLiteral("10.06.2026")));
        QVERIFY(pages[1].contains(QStringLiteral("Harbour View | Combined project Commercial Financial Statement")));
        // No variations: the register still stands with its header row and a zero subtotal.
        QVERIFY(all.contains(QStringLiteral("Change Control Register")));
        QVERIFY(all.contains(QStringLiteral("Commercial comments / response journal")));
        QVERIFY(all.contains(QStringLiteral("Net GBP 0.00")));
        QVERIFY(!all.contains(QStringLiteral("Allowances Register")));
        // The reconciliation opens the last page, below the continuation header.
        QVERIFY(!pages[0].contains(QStringLiteral("Account Reconciliation")));
        QVERIFY(pages.last().contains(QStringLiteral("Commercial Financial Statement Account Reconciliation")));
        // The footer is checked on each page, with the total taken from the pages read back: here
        // "Page 1 of 2" and "Page 2 of 2". The total is known only once the whole document has
        // been laid out.
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY(pages[i].contains(QStringLiteral("Produced with Pellorin")));
            QVERIFY(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
        }
    }

    void fontsAreEmbedded() {
        CommercialStatementPdfRequest request;
        request.project = stmtProject();
        request.statement = stmtDocument();
        const QByteArray bytes = async::waitForTask(buildCommercialStatementPdf(request));
        const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(bytes);
        QVERIFY(pdf);
        bool roboto = false;
        for (const Poppler::FontInfo &font : pdf->fonts()) {
            // Compared by part of the name, because an embedded subset usually carries a prefix
            // before the font's own name. One embedded match is enough.
            roboto = roboto || (font.name().contains(QStringLiteral("Roboto")) && font.isEmbedded());
        }
        QVERIFY(roboto);
        // A second reader is asked as well, since Poppler repairs many damaged files on opening
        // them, and a successful load alone says little about the file's structure.
        QVERIFY(qpdfAccepts(bytes));
    }

    void aLogoThatDoesNotDecodeFailsTheBuild() {
        CommercialStatementPdfRequest request;
        request.project = stmtProject();
        request.statement = stmtDocument();
        QImage image(40, 20, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so it is filled before being saved.
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        request.defaults.companyLogoBase64 = QString::fromLatin1(png.toBase64());
        const std::unique_ptr<Poppler::Document> pdf =
            Poppler::Document::loadFromData(pdfkit::renderPdf(commercialstatementpdf::document(request)));
        // A real PNG must build first. That ties the failure below to the logo's bytes and not to
        // having a logo at all.
        QVERIFY(pdf);
        // Bytes that are no image fail the build rather than issue a statement without its logo.
        request.defaults.companyLogoBase64 = QString::fromLatin1(QByteArray("not an image").toBase64());
        QVERIFY_THROWS_EXCEPTION(pdfkit::PdfError, pdfkit::renderPdf(commercialstatementpdf::document(request)));
    }

    void unpricedProvisionalSumsLeaveOnlyTheRegister() {
        CommercialDocument document = stmtDocument();
        // Naming a funding package is what brings in the "Funding Package Position" section, which
        // is absent from the combined view.
        document.financialStatements << ProjectFinancialStatement{QStringLiteral("main-works"),
                                                                  QStringLiteral("Main works"), 1000};
        CommercialLine priced =
            stmtLine(1, QStringLiteral("PS1"), QStringLiteral("Kitchen allowance"), QString(), QStringLiteral("250"));
        CommercialLine unpriced =
            stmtLine(2, QStringLiteral("PS2"), QStringLiteral("Landscaping allowance"), QString(), QString());
        // PS2 has no omit or add of its own but does have an issued breakdown, with one item of 3
        // x 40 = 120. So it is unpriced for the register and still has figures to show under the
        // submitted breakdowns.
        unpriced.breakdownIssuedAt = QStringLiteral("2026-06-01T09:00:00.000Z");
        CommercialBreakdownItem labour = CommercialBreakdownItem::blank();
        labour.category = QStringLiteral("Labour");
        labour.rate = QStringLiteral("40");
        labour.quantity = QStringLiteral("3");
        unpriced.breakdownItems << labour;
        document.provisionalSums << priced << unpriced;

        const QString shownAll = stmtPages(document).join(QLatin1Char(' '));
        QCOMPARE(shownAll.count(QStringLiteral("Landscaping allowance")), 2); // register and breakdown card
        QVERIFY(shownAll.contains(QStringLiteral("Funding Package Position")));

        const QString hidden = stmtPages(document, false, true).join(QLatin1Char(' '));
        QVERIFY(hidden.contains(QStringLiteral("Allowances Register")));
        QVERIFY(hidden.contains(QStringLiteral("Kitchen allowance")));
        // Out of the register, still under the submitted breakdowns with its priced items.
        QCOMPARE(hidden.count(QStringLiteral("Landscaping allowance")), 1);
        QVERIFY(hidden.contains(QStringLiteral("Submitted Cost Breakdowns PS2 - Landscaping allowance")));
        QVERIFY(hidden.contains(QStringLiteral("Breakdown total GBP 120.00")));
        // The figures still count every provisional sum.
        QVERIFY(hidden.contains(QStringLiteral("Total adds GBP 250.00")));

        // With the unpriced sum as the only one left, the register has no rows to show and its
        // heading goes too, while the breakdown section stays.
        document.provisionalSums = {unpriced};
        const QString none = stmtPages(document, false, true).join(QLatin1Char(' '));
        QVERIFY(!none.contains(QStringLiteral("Allowances Register")));
        QVERIFY(none.contains(QStringLiteral("Submitted Cost Breakdowns")));
    }

    // One rejected line with an omit of 50 and an add of 275 is rendered both ways. The editor's
    // copy prints its amounts as zero; the client's copy keeps 50 and 275 visible so that the
    // client sees what was rejected. Neither counts them: the net is 0.00 and not 225.00.
    void rejectedLinesMoveNothing() {
        CommercialDocument document = stmtDocument();
        document.variations << stmtLine(12, QStringLiteral("V1"), QStringLiteral("Extra drainage"),
                                        QStringLiteral("50"), QStringLiteral("275"), QStringLiteral("Rejected"));
        const QString editor = stmtPages(document).join(QLatin1Char(' '));
        QVERIFY(editor.contains(QStringLiteral("Extra drainage - 1 - GBP 0.00 GBP 0.00 GBP 0.00 Rejected")));
        QVERIFY(editor.contains(QStringLiteral("Net GBP 0.00")));
        const QString client = stmtPages(document, true).join(QLatin1Char(' '));
        QVERIFY(client.contains(QStringLiteral("Extra drainage - 1 - GBP 0.00 GBP 50.00 GBP 275.00 Rejected")));
        QVERIFY(client.contains(QStringLiteral("Net GBP 0.00")));
        QVERIFY(client.contains(QStringLiteral("Client Review Financial Statement")));
        QVERIFY(client.contains(QStringLiteral("Client comment / dispute")));
    }

    void optionalSectionsOnlyWithContent_data() {
        QTest::addColumn<bool>("withContent");
        QTest::newRow("empty") << false;
        QTest::newRow("with evidence and valuations") << true;
    }
    void optionalSectionsOnlyWithContent() {
        QFETCH(bool, withContent);
        CommercialDocument document = stmtDocument();
        // The variation is present in both rows, so only the evidence and the valuation decide
        // whether the sections appear. Its description is left out and a BQ reference is set,
        // which is why the evidence register titles it "BQ-9 — Variation" and not by its item, V3.
        CommercialLine variation =
            stmtLine(3, QStringLiteral("V3"), QString(), QString(), QStringLiteral("80"), QStringLiteral("Approved"));
        variation.bqRef = QStringLiteral("BQ-9");
        if (withContent) {
            CommercialAttachment evidence;
            evidence.fileName = QStringLiteral("client-email.pdf");
            evidence.uploadedAt = QStringLiteral("2026-06-03T08:15:00.000Z");
            variation.approvalEvidenceAttachments << evidence;
            // The amount is given as typed, with its thousands comma, and must still be read as
            // 1500. The missing date is printed as "Date not set".
            document.valuationEntries << CommercialValuationEntry::blank(QStringLiteral("Valuation 1"),
                                                                         QStringLiteral("1,500"), QString());
        }
        document.variations << variation;
        const QString all = stmtPages(document).join(QLatin1Char(' '));
        // Comparing with the flag checks both directions: the heading must be there with content
        // and must be gone without it.
        QCOMPARE(all.contains(QStringLiteral("Variation Evidence Register")), withContent);
        QCOMPARE(all.contains(QStringLiteral("Applications, Valuations & Invoices")), withContent);
        if (withContent) {
            QVERIFY(all.contains(QStringLiteral("BQ-9 \u2014 Variation")));
            // Local time in summer: an hour after the stored UTC time.
            QVERIFY(all.contains(QStringLiteral("Client approval evidence: client-email.pdf (03 Jun 2026 09:15)")));
            QVERIFY(all.contains(QStringLiteral("Project financial statement Valuation 1 Date not set GBP 1,500.00")));
        }
    }

    void clientCopyCarriesResponseFields() {
        CommercialDocument document = stmtDocument();
        CommercialLine sum =
            stmtLine(7, QStringLiteral("PS1"), QStringLiteral("Kitchen allowance"), QString(), QStringLiteral("400"));
        // The surrounding spaces are deliberate: the field in the PDF is expected to hold the
        // comment trimmed.
        sum.clientComment = QStringLiteral("  Need the supplier quote  ");
        sum.breakdownIssuedAt = QStringLiteral("2026-06-01T09:00:00.000Z");
        CommercialLine variation =
            stmtLine(12, QStringLiteral("V1"), QStringLiteral("Extra drainage"), QString(), QStringLiteral("275"));
        variation.clientStatus = QStringLiteral("Needs clarification");
        document.provisionalSums << sum;
        document.variations << variation;
        const QJsonObject map = document.toJson();
        // QJsonObject shares its data until one copy is written to, so this copy keeps the
        // original values and would show any change the build made to the caller's map.
        const QJsonObject before = map;

        const QByteArray bytes = stmtClientCopy(map, false);
        QCOMPARE(map, before);
        QVERIFY(qpdfAccepts(bytes));
        const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(bytes);
        QVERIFY(pdf);
        // The fields are moved out of each page's list and so outlive the page. Declared after the
        // document, the map is destroyed before it.
        std::map<QString, std::unique_ptr<Poppler::FormField>> fields;
        QString text;
        for (int i = 0; i < pdf->numPages(); ++i) {
            const std::unique_ptr<Poppler::Page> page = pdf->page(i);
            text += page->text(QRectF());
            for (std::unique_ptr<Poppler::FormField> &field : page->formFields()) {
                fields[field->fullyQualifiedName()] = std::move(field);
            }
        }
        // Two lines with a comment and a status field each make four. A field's name joins the
        // list, the line's id and its purpose, as in variations_12_client_status. Were two fields
        // to share a name, one would replace the other here and the count would fall short.
        QCOMPARE(fields.size(), std::size_t(4));
        // Indexing the map inserts an empty pointer for a name that is missing, so the count is
        // checked before this line and the pointer straight after it.
        const auto &comment = fields[QStringLiteral("provisionalSums_7_client_comment")];
        QVERIFY(comment);
        QCOMPARE(comment->type(), Poppler::FormField::FormText);
        QCOMPARE(static_cast<Poppler::FormFieldText &>(*comment).text(), QStringLiteral("Need the supplier quote"));
        const auto &status = fields[QStringLiteral("variations_12_client_status")];
        QVERIFY(status);
        QCOMPARE(status->type(), Poppler::FormField::FormChoice);
        auto &choice = static_cast<Poppler::FormFieldChoice &>(*status);
        QCOMPARE(choice.choices(), (QStringList{"Pending", "Approved", "Disputed", "Rejected", "Needs clarification",
                                                "Breakdown requested"}));
        // Positions count from 0, so 4 is "Needs clarification", the status set on the variation
        // above.
        QCOMPARE(choice.currentChoices(), QList<int>{4});
        QVERIFY(fields.count(QStringLiteral("provisionalSums_7_client_status")));
        QVERIFY(fields.count(QStringLiteral("variations_12_client_comment")));
        QVERIFY(!text.contains(QStringLiteral("Submitted Cost Breakdowns")));

        // The same map with breakdowns switched on shows the section, so its absence above is due
        // to the flag and not to missing content.
        QVERIFY(
            pdfPageTexts(stmtClientCopy(map, true)).join(' ').contains(QStringLiteral("Submitted Cost Breakdowns")));

        // The editor's statement has no fields.
        CommercialStatementPdfRequest editor;
        editor.project = stmtProject();
        editor.statement = document;
        const std::unique_ptr<Poppler::Document> plain =
            Poppler::Document::loadFromData(async::waitForTask(buildCommercialStatementPdf(editor)));
        QCOMPARE(plain->formType(), Poppler::Document::NoForm);
    }
};

PELLORIN_TEST_MAIN(TestCommercialStatementPdf)
#include "test_commercial_statement_pdf.moc"
