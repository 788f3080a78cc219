// The operational labour model PDF read back: pages of ten weeks, the summary cards and cells of
// each page, the figures that count weeks outside the list, the title block's fallbacks, a group
// with more labour types than fit continuing on a page of its own, and the shared file's name.

#include "features/labour/data/labour_model_pdf_service.h"

#include "async/wait_for.h"
#include "pdf_readback.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "labour_fixtures.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::labour;
using namespace pellorin::testing;

namespace {

const QDate firstMonday(2026, 1, 5);

QList<QDate> mondays(int count) {
    QList<QDate> weeks;
    for (int i = 0; i < count; ++i) {
        weeks.append(firstMonday.addDays(7 * i));
    }
    return weeks;
}

Project pdfProject() {
    Project project;
    project.id = QStringLiteral("p-pdf");
    project.projectName = QStringLiteral("Kings Road (Phase 2)");
    project.siteAddress = QStringLiteral("12 Kings Road, Reading");
    project.jobNumber = QStringLiteral(" KR-204 ");
    return project;
}

QByteArray buildPdf(const ProjectLabourModel &model, const QList<QDate> &weeks, const Project &project = pdfProject(),
                    std::optional<QByteArray> logo = std::nullopt) {
    return async::waitForTask(LabourModelPdfService::buildOperationsLabourModel(
        std::move(logo), QStringLiteral("Northgate Build"), model, project, weeks, QDate(2026, 2, 3)));
}

int occurrences(const QString &text, const QString &part) { return int(text.count(part)); }

class TestLabourModelPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // No weeks: one page with the role and total columns only, and nothing counted.
    void noWeeksIsOnePage() {
        ProjectLabourModel model;
        model.roles = {labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"))};
        model.roles.first().weeks.insert(labourWeek(firstMonday, 2));
        const QByteArray bytes = buildPdf(model, {});
        QVERIFY(qpdfAcceptsOrSkip(bytes));
        const QStringList pages = pdfPageTexts(bytes);
        QCOMPARE(pages.size(), 1);
        const QString page = pages.first();
        QVERIFY2(page.contains(QStringLiteral("Page 1 of 1")), qPrintable(page));
        // The cards read as their labels, then their values: period, types, days, weekend days.
        QVERIFY(page.contains(QStringLiteral("WEEKEND DAYS No programme weeks 1 0 0")));
        QCOMPARE(occurrences(page, QStringLiteral("W/C")), 0);
        QVERIFY2(page.contains(QStringLiteral("TOTAL LABOUR TYPE DAYS Joiner 10 operative days overall 0")),
                 qPrintable(page));
        // The role still counts its weeks overall.
        QVERIFY(page.contains(QStringLiteral("10 operative days overall")));
    }

    // 23 weeks: pages of 10, 10 and 3 week columns; the last page's period ends on its Sunday.
    void weeksArePrintedTenToAPage() {
        ProjectLabourModel model;
        model.roles = {labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"))};
        const QStringList pages = pdfPageTexts(buildPdf(model, mondays(23)));
        QCOMPARE(pages.size(), 3);
        QList<int> columns;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            columns << occurrences(pages.at(i), QStringLiteral("W/C"));
            QVERIFY(pages.at(i).contains(QStringLiteral("Page %1 of 3").arg(i + 1)));
        }
        QCOMPARE(columns, (QList<int>{10, 10, 3}));
        QVERIFY2(pages.at(2).contains(QStringLiteral("25 May 2026 - 14 Jun 2026")), qPrintable(pages.at(2)));
        QVERIFY(pages.at(0).contains(QStringLiteral("05 Jan 2026 - 15 Mar 2026")));
    }

    // Cells show the count over its days; the page's total and summary count this page's weeks,
    // the role's own figure every week it holds.
    void cellsTotalsAndCards() {
        ProjectLabourModel model;
        model.roles = {labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"))};
        model.roles.first().weeks.insert(labourWeek(firstMonday, 2));
        model.roles.first().weeks.insert(labourWeek(firstMonday.addDays(7), 1, {1, 2, 3, 4, 5, 6}));
        model.roles.first().weeks.insert(labourWeek(firstMonday.addDays(70), 3)); // not printed
        const QString page = pdfPageTexts(buildPdf(model, mondays(3))).first();
        // Cards: one type, 16 operative days on this page, one of them at the weekend.
        QVERIFY2(page.contains(QStringLiteral("WEEKEND DAYS 05 Jan 2026 - 25 Jan 2026 1 16 1")), qPrintable(page));
        // The row: 2 and 1 operatives, an empty week, 16 days on the page, 31 overall; the days
        // texts below the counts (the reader drops the small type's spaces).
        QVERIFY(page.contains(QStringLiteral("Joiner 2 1 - 16 31 operative days overall")));
        QVERIFY(QString(page).remove(u' ').contains(QStringLiteral("MON-FRIMTWTFS")));
    }

    void daysText_data() {
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("weekdays") << QList<int>{5, 4, 3, 2, 1} << "MON-FRI";
        QTest::newRow("six days") << QList<int>{1, 2, 3, 4, 5, 6} << "M T W T F S";
        QTest::newRow("weekend") << QList<int>{6, 7} << "S S";
        QTest::newRow("none") << QList<int>{} << "";
    }
    void daysText() {
        QFETCH(QList<int>, days);
        QFETCH(QString, text);
        QCOMPARE(labourPdfDaysText(days), text);
    }

    // Missing details read as such; without a logo of its own the report logo is drawn.
    void titleBlockFallbacks() {
        Project project = pdfProject();
        project.siteAddress.reset();
        project.jobNumber = QStringLiteral("   ");
        ProjectLabourModel model;
        const QByteArray bytes = buildPdf(model, mondays(1), project, QByteArray());
        const QString page = pdfPageTexts(bytes).first();
        QVERIFY2(page.contains(QStringLiteral("Site address not recorded | Job no. Not set")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Northgate Build")));
        QVERIFY(page.contains(QStringLiteral("Issued 03 Feb 2026")));
        QVERIFY(bytes.contains("/Subtype /Image"));

        const QString named = pdfPageTexts(buildPdf(model, mondays(1))).first();
        QVERIFY(named.contains(QStringLiteral("12 Kings Road, Reading | Job no. KR-204")));
    }

    // Fourteen labour types do not fit one page: the group goes on under the same heading.
    void aLongGroupContinuesOnAnotherPage() {
        ProjectLabourModel model;
        for (int i = 1; i <= 14; ++i) {
            model.roles.append(labourRole(QStringLiteral("r%1").arg(i), QStringLiteral("Trade %1").arg(i)));
        }
        const QStringList pages = pdfPageTexts(buildPdf(model, mondays(4)));
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages.at(0).contains(QStringLiteral("Page 1 of 2")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Page 2 of 2")));
        QVERIFY(pages.at(1).contains(QStringLiteral("OPERATIONAL LABOUR MODEL")));
        QVERIFY(pages.at(1).contains(QStringLiteral("LABOUR TYPE")));
        QCOMPARE(occurrences(pages.at(1), QStringLiteral("W/C")), 4);
        QVERIFY(pages.at(1).contains(QStringLiteral("Trade 14")));
        QVERIFY(!pages.at(0).contains(QStringLiteral("Trade 14")));
    }

    void fileName_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("file");
        QTest::newRow("words and brackets") << "Kings Road (Phase 2)"
                                            << "kings-road-phase-2-operational-labour-model.pdf";
        QTest::newRow("punctuation only") << " ?!/ "
                                          << "pellorin-operational-labour-model.pdf";
        QTest::newRow("a path") << "../Block A/B"
                                << "block-a-b-operational-labour-model.pdf";
    }
    void fileName() {
        QFETCH(QString, project);
        QFETCH(QString, file);
        QCOMPARE(LabourModelPdfService::shareFileName(project), file);
    }

    // Sharing says whether the file was written: a cancelled panel writes nothing.
    void sharingSaysWhetherTheFileWasWritten() {
        QStringList offered;
        const QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("labour.pdf"));
        bool cancel = true;
        const SaveLocationChooser choose = [&](QString, QString name) -> QCoro::Task<std::optional<QString>> {
            offered << name;
            co_return cancel ? std::nullopt : std::optional<QString>(target);
        };
        ProjectLabourModel model;
        const auto cancelled = async::waitForTask(LabourModelPdfService::shareOperationsLabourModel(
            choose, std::nullopt, QStringLiteral("Pellorin"), model, pdfProject(), mondays(2)));
        QVERIFY(!cancelled.written);
        QVERIFY(cancelled.bytes.startsWith("%PDF-"));
        QVERIFY(!QFile::exists(target));
        cancel = false;
        const auto written = async::waitForTask(LabourModelPdfService::shareOperationsLabourModel(
            choose, std::nullopt, QStringLiteral("Pellorin"), model, pdfProject(), mondays(2)));
        QVERIFY(written.written);
        QVERIFY(QFile::exists(target));
        QCOMPARE(offered.last(), QStringLiteral("kings-road-phase-2-operational-labour-model.pdf"));
    }

private:
    static bool qpdfAcceptsOrSkip(const QByteArray &bytes) { return qpdfAccepts(bytes); }
};

} // namespace

PELLORIN_TEST_MAIN(TestLabourModelPdf)
#include "test_labour_model_pdf.moc"
