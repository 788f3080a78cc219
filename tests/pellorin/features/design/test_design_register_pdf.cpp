// The design register PDF read back: cells and their continuation rows, the update and record
// appendices, status texts, stage headings, the empty register, the health-check variant and the
// page frame.

#include "design_test_types.h"
#include "model/records/data/design_register_pdf_layout.h"
#include "model/records/data/design_register_pdf_service.h"

#include "test_registry.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <poppler-qt6.h>

using namespace pellorin;

namespace {

// Serves both as the export time printed on the page and as the day from which statusTexts counts
// its due dates.
const QDateTime pdfNow(QDate(2026, 6, 10), QTime(10, 0));

Project pdfProject() {
    Project project;
    project.id = "proj-1";
    project.projectName = "Harbour Lofts";
    project.jobNumber = "J-204";
    project.siteAddress = "1 Quay Street";
    return project;
}

// The project id has to match pdfProject, since the register leaves out records of other projects.
// No owner is set, which is why the appendix test expects "Unassigned".
DesignRecord pdfRecord(const QString &id, const QString &title, std::optional<DesignStage> stage = std::nullopt) {
    DesignRecord record;
    record.id = id;
    record.projectId = "proj-1";
    record.title = title;
    record.kind = DesignRecordKind::deliverable;
    record.ribaStage = stage;
    return record;
}

// Every page's text, in reading order, lines joined by spaces.
QStringList pdfPages(const QByteArray &bytes) {
    std::unique_ptr<Poppler::Document> document(Poppler::Document::loadFromData(bytes));
    QStringList pages;
    // Bytes that cannot be read as a PDF give an empty list, so a test that checks the page count
    // fails there.
    if (!document) {
        return pages;
    }
    for (int i = 0; i < document->numPages(); ++i) {
        // A null rectangle asks for the whole page. simplified() turns line breaks and runs of
        // spaces into single spaces, which lets the tests search for phrases that wrap in the
        // layout.
        pages << document->page(i)->text(QRectF()).simplified();
    }
    return pages;
}

QByteArray registerPdf(const QList<DesignRecord> &records, DesignRegisterPdfOptions options = {}) {
    // Set after the caller's options arrive, so no test can print with the real time by accident.
    options.now = pdfNow;
    return pdfkit::renderPdf(
        DesignRegisterPdfService::document(ProgrammeTitleDefaults::builtIn(), pdfProject(), records, options));
}

// Each break costs five characters, "line\n", and the rest is filled with w: 500 characters with
// 10 breaks is 50 plus 450. If the breaks alone need more than the wanted length, the final cut
// drops some of them.
QString wordsWithBreaks(int characters, int breaks) {
    QString text;
    for (int i = 0; i < breaks; ++i) {
        text += "line\n";
    }
    while (text.size() < characters) {
        text += 'w';
    }
    return text.left(characters);
}

// Some tests call the designpdf text helpers directly to pin exact cut positions; the others
// render a whole register and search the text read back from it, which also covers the layout in
// between.
class TestDesignRegisterPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellPieces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("sizes");
        QString words;
        while (words.size() < 1200) {
            words += "concrete ";
        }
        words = words.left(1200);
        // "concrete " is nine characters, so the last space within 500 ends the 55th word at 495.
        // The second piece does the same, and 1200 - 990 leaves 210.
        QTest::newRow("1,200 characters at spaces") << words << QList<int>{495, 495, 210};
        QTest::newRow("no spaces: hard cuts") << QString(1200, 'x') << QList<int>{500, 500, 200};
        // Each line is two characters, so twelve breaks end the first piece at 24, far below the
        // length limit, and the thirteenth line is left over.
        QTest::newRow("twelfth line break ends the piece") << QString("a\n").repeated(13) << QList<int>{24, 2};
        // An empty cell still yields a piece, so its row has something to draw.
        QTest::newRow("empty: one empty piece") << QString() << QList<int>{0};
        // Cutting at the only space would leave a piece of three characters, so the cut is made at
        // 500 and 103 of the 603 remain.
        QTest::newRow("a space only early on") << "ab " + QString(600, 'y') << QList<int>{500, 103};
    }
    void cellPieces() {
        QFETCH(QString, text);
        QFETCH(QList<int>, sizes);
        const QStringList pieces = designpdf::cellPieces(text);
        QList<int> measured;
        for (const QString &piece : pieces) {
            measured << int(piece.size());
        }
        QCOMPARE(measured, sizes);
        // The pieces must join back to the exact text: a space or line break at a cut stays with
        // the piece before it and nothing is dropped.
        QCOMPARE(pieces.join(QString()), text);
    }

    void cutsNeverSplitASurrogatePair() {
        const QString emoji = QString::fromUtf8("\U0001F3D7"); // two UTF-16 units
        // The pair takes units 160 and 161, so a cut at 160 would keep half of it. The cut steps
        // back to 159, and the dots are added after that.
        const QString title = QString(159, 'a') + emoji + "tail";
        QCOMPARE(designpdf::cutWithEllipsis(title, 160), QString(159, 'a') + "...");
        // Same situation at the cell limit of 500: the first piece gives up one unit and the whole
        // pair opens the second.
        const QString cell = QString(499, 'b') + emoji + QString(20, 'c');
        const QStringList pieces = designpdf::cellPieces(cell);
        QCOMPARE(pieces.first().size(), 499);
        QVERIFY(pieces.at(1).startsWith(emoji));
        // The line is 901 units long, and a cut at 900 would fall inside the pair.
        const QString line = QString(899, 'd') + emoji;
        QCOMPARE(designpdf::paragraphPieces(line).first().size(), 899);
        // The dash, arrow and ellipsis are replaced by plain ASCII, so the text can grow: one
        // arrow becomes two characters and one ellipsis three.
        QCOMPARE(designpdf::printable(QString::fromUtf8("Stage 2 \u2013 review \u2192 issue\u2026")),
                 QString("Stage 2 - review -> issue..."));
    }

    void longUpdatesMoveToTheAppendix_data() {
        QTest::addColumn<QString>("update");
        QTest::addColumn<bool>("moved");
        // Both limits are met exactly here and the update stays in the table; either of the next
        // two rows passes just one of them.
        QTest::newRow("500 characters, 10 line breaks") << wordsWithBreaks(500, 10) << false;
        QTest::newRow("501 characters") << wordsWithBreaks(501, 0) << true;
        QTest::newRow("11 line breaks") << wordsWithBreaks(60, 11) << true;
    }
    void longUpdatesMoveToTheAppendix() {
        QFETCH(QString, update);
        QFETCH(bool, moved);
        DesignRecord first = pdfRecord("a", "Survey drawings");
        DesignRecord second = pdfRecord("b", "Fire strategy");
        // The long update belongs to the second record, so the "action 2" in the texts below also
        // checks that the pointer and the appendix use the table's number.
        second.currentUpdate = update;
        const QString pages = pdfPages(registerPdf({first, second})).join(' ');
        QCOMPARE(designpdf::isLongUpdate(update), moved);
        // Comparing with moved checks both ways: the pointer must be there when the update moves
        // and absent when it stays.
        QCOMPARE(pages.contains("See detailed update for action 2 in ACTION UPDATE DETAILS."), moved);
        QCOMPARE(pages.contains("ACTION UPDATE DETAILS ACTION 2 | Harbour Lofts Fire strategy Assigned to: Unassigned"),
                 moved);
    }

    void statusTexts_data() {
        QTest::addColumn<DesignRecordStatus>("status");
        QTest::addColumn<int>("dueInDays");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("colour");
        using St = DesignRecordStatus;
        // The PDF joins the suffix with a plain hyphen, where the register on screen uses a middle
        // dot.
        QTest::newRow("open, due yesterday") << St::open << -1 << "Open - Overdue" << docpalette::design::ragRed;
        QTest::newRow("open, due today") << St::open << 0 << "Open" << docpalette::design::ragAmber;
        QTest::newRow("withdrawn, due yesterday") << St::withdrawn << -1 << "Withdrawn" << docpalette::design::ragRed;
        QTest::newRow("complete, long overdue") << St::complete << -40 << "Complete" << docpalette::design::ragGreen;
        QTest::newRow("not applicable") << St::notApplicable << -40 << "N/A" << docpalette::design::grey;
        // Revise is red even with three days left, and without the word "Overdue": the colour
        // comes from the status, not the date.
        QTest::newRow("revise, not due") << St::revise << 3 << "Revise" << docpalette::design::ragRed;
    }
    void statusTexts() {
        QFETCH(DesignRecordStatus, status);
        QFETCH(int, dueInDays);
        QFETCH(QString, text);
        QFETCH(QRgb, colour);
        DesignRecord record = pdfRecord("a", "Roof details");
        record.status = status;
        record.dueDate = pdfNow.date().addDays(dueInDays);
        const auto [shown, shownColour] = designpdf::statusCell(record, pdfNow);
        QCOMPARE(shown, text);
        QCOMPARE(shownColour.rgba(), colour);
        const QString pages = pdfPages(registerPdf({record})).join(' ');
        // Due and status are neighbouring columns, so their texts follow each other when read
        // back, for example "09/06/2026 Open - Overdue" for a record due a day ago.
        QVERIFY2(pages.contains(record.dueDate->toString("dd/MM/yyyy") + " " + text), qPrintable(pages));
        QCOMPARE(pages.contains("Overdue"), text.endsWith("Overdue"));
    }

    void stagesInRegisterOrder() {
        // Given in the reverse of the expected order, so the register has to sort them itself,
        // with the unstaged record last.
        const QList<DesignRecord> records{pdfRecord("u", "Unstaged item"),
                                          pdfRecord("t", "Technical item", DesignStage::technical),
                                          pdfRecord("b", "Briefing item", DesignStage::briefing)};
        DesignRegisterPdfOptions options;
        options.combined = true;
        options.groupByStage = true;
        options.reportTitle = "Design Management Register";
        const QStringList pages = pdfPages(registerPdf(records, options));
        const QString first = pages.first();
        const int briefing = first.indexOf("RIBA STAGE 1 - Preparation and Briefing");
        const int technical = first.indexOf("RIBA STAGE 4 - Technical Design");
        const int unstaged = first.indexOf("STAGE NOT ASSIGNED");
        // indexOf returns -1 for a missing heading, which breaks this chain of comparisons, so it
        // checks presence as well as order.
        QVERIFY(briefing >= 0 && briefing < technical && technical < unstaged);
        QVERIFY(first.contains("ACTION / SECTION / STAGE"));
        QVERIFY(first.contains("Design deliverables"));
        QVERIFY(first.contains("RIBA stage not assigned"));
        QVERIFY(first.contains("Stage 1 - Preparation and Briefing"));
        // The title is printed in capitals, although the option holds it in mixed case.
        QVERIFY(first.contains("DESIGN MANAGEMENT REGISTER"));
        QVERIFY(first.contains("Job J-204 | 1 Quay Street"));
        QVERIFY(first.contains("Exported 10 Jun 2026"));
        QVERIFY(first.contains("Current register view"));
        // Every row gets its details, numbered as in the table.
        const QString all = pages.join(' ');
        // The numbers follow the sorted order: the briefing item was passed in last but is number
        // 1, and the unstaged one was passed in first but is number 3.
        QVERIFY(all.contains("RECORD DETAILS & SUPPORTING INFORMATION 1. Briefing item DESIGN SECTION"));
        QVERIFY(all.contains("3. Unstaged item"));
    }

    void emptyRegister() {
        // A lambda called on the spot builds the list's one record and moves it to another
        // project, so the register is empty by filtering and not for want of input.
        const QList<DesignRecord> otherProject{[] {
            DesignRecord record = pdfRecord("x", "Elsewhere");
            record.projectId = "proj-2";
            return record;
        }()};
        const QStringList pages = pdfPages(registerPdf(otherProject));
        QCOMPARE(pages.size(), 1);
        // The section and its column headings are printed even with no rows, so the reader sees
        // which register is empty.
        QVERIFY(pages.first().contains("NO. RESPONSIBILITY / RECORD ASSIGNED TO REFERENCE / REV. DUE STATUS"));
        QVERIFY(pages.first().contains("No records in this view."));
        QVERIFY(pages.first().contains("DESIGN TEAM & RESPONSIBILITIES"));
        QVERIFY(!pages.first().contains("Elsewhere"));
        QVERIFY(!pages.first().contains("RECORD DETAILS"));
    }

    void healthCheckDetails() {
        DesignRecord withNotes = pdfRecord("a", "Fire doors checked");
        withNotes.notes = "Two doors need new closers";
        DesignRecord bare = pdfRecord("b", "Asbestos survey");
        DesignRegisterPdfOptions options;
        options.reportTitle = "Project Health Check";
        options.healthChecklist = true;
        // The labels are looked up by record id. Both records share one, and it must appear once
        // as a heading and not once per record.
        options.recordGroupLabels = {{"a", "PHASE 5 - DELIVERY"}, {"b", "PHASE 5 - DELIVERY"}};
        const QString all = pdfPages(registerPdf({withNotes, bare}, options)).join(' ');
        QCOMPARE(all.count("PHASE 5 - DELIVERY"), 1);
        QVERIFY(all.contains("1. Fire doors checked NOTES Two doors need new closers"));
        // A record without notes gets no details entry in this variant, whereas the ordinary
        // register gives one to every row.
        QVERIFY(!all.contains("2. Asbestos survey"));
        QVERIFY(!all.contains("DESIGN SECTION"));
        QVERIFY(all.contains("Generated by Pellorin | Project Health Check"));
    }

    void everyPageHasItsFrame() {
        QList<DesignRecord> records;
        for (int i = 0; i < 90; ++i) {
            DesignRecord record = pdfRecord(QString("r%1").arg(i), QString("Package %1").arg(i));
            // The notes come to 128 or 136 characters each, below the 500 limit, so they stay in
            // the table and make it run over several pages.
            record.currentUpdate = QString("Progress note %1 ").arg(i).repeated(8);
            records << record;
        }
        const QByteArray bytes = registerPdf(records);
        const QStringList pages = pdfPages(bytes);
        QVERIFY(pages.size() > 3);
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages.at(i).contains(QString("Page %1 of %2").arg(i + 1).arg(pages.size())),
                     qPrintable(pages.at(i)));
            QVERIFY(pages.at(i).contains("Generated by Pellorin | Design Management Register"));
        }
        // The table's heading row opens every page the table runs onto.
        int tablePages = 0;
        // Stops at the first page that mentions the details, so a page shared by the end of the
        // table and the start of the details is not checked for the heading row.
        while (tablePages < pages.size() && !pages.at(tablePages).contains("RECORD DETAILS")) {
            QVERIFY(pages.at(tablePages).contains("NO. RESPONSIBILITY / RECORD ASSIGNED TO"));
            ++tablePages;
        }
        QVERIFY(tablePages > 1);

        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(bytes);
        // The bytes must reach the disk before another process opens the file by name.
        file.flush();
        QProcess qpdf;
        qpdf.start("qpdf", {"--check", file.fileName()});
        // Skipping comes last, so the checks above have already run on a machine without qpdf.
        if (!qpdf.waitForStarted()) {
            QSKIP("qpdf is not installed");
        }
        QVERIFY(qpdf.waitForFinished(60000));
        // qpdf also returns a nonzero code for mere warnings, so zero means that it found neither
        // errors nor warnings.
        QCOMPARE(qpdf.exitCode(), 0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDesignRegisterPdf)
#include "test_design_register_pdf.moc"
