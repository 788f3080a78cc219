// The CVR workbook package: its entries and their order with and without a logo, parts that parse
// and relationships that resolve, the logo's place and size, the worksheet frame (panes, filters,
// escaping, dates) and the file name.

#include "features/cvr/data/cvr_xlsx.h"
#include "features/cvr/data/cvr_xlsx_sheets.h"

#include "archive/zip_archive.h"

#include <QDir>
#include <QRegularExpression>

#include "cvr_workbook_fixtures.h"
#include "test_registry.h"
#include "workbook_parts.h"

using namespace pellorin;
using namespace pellorin::cvr;
using namespace pellorin::testing;

namespace {

// Makes a PNG header without any image data, which is enough for code that reads just the type and
// size. The fixed part is 16 bytes, so the width lies at bytes 16 to 19 and the height at 20 to
// 23, most significant byte first. A width of 460 is written as 00 00 01 CC.
QByteArray packagePng(quint32 width, quint32 height) {
    QByteArray bytes = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452");
    for (quint32 value : {width, height}) {
        bytes.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
    }
    return bytes + QByteArray::fromHex("0806000000");
}

// Start of image, an APP0 and an APP1 segment, then a start-of-frame segment of the given size.
QByteArray packageJpeg(quint16 width, quint16 height) {
    QByteArray bytes = QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000FFE10008457869660000");
    bytes += QByteArray::fromHex("FFC00011");
    // A JPEG frame holds the height before the width, the reverse of PNG, each in two bytes.
    // Swapping them here would turn a wide logo into a tall one.
    bytes.append(char(8)).append(char(height >> 8)).append(char(height)).append(char(width >> 8)).append(char(width));
    return bytes + QByteArray::fromHex("030122001102110311FFD9");
}

// The 14 entries each workbook has, in package order: seven fixed parts, then seven sheets. The
// test compares the whole list, so a change of order fails as much as a missing part.
QStringList packageCore() {
    QStringList names{"[Content_Types].xml", "_rels/.rels",     "docProps/app.xml",
                      "docProps/core.xml",   "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                      "xl/styles.xml"};
    for (int i = 1; i <= 7; ++i) {
        names.append(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i));
    }
    return names;
}

class TestCvrWorkbook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty extension means that no logo is expected in the package. Absent, empty and
    // unrecognised bytes must all give the same plain workbook and not an error.
    void packageEntries_data() {
        QTest::addColumn<std::optional<QByteArray>>("logo");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("contentType");
        QTest::newRow("no logo") << std::optional<QByteArray>() << QString() << QString();
        QTest::newRow("empty logo") << std::optional<QByteArray>(QByteArray()) << QString() << QString();
        QTest::newRow("neither PNG nor JPEG")
            << std::optional<QByteArray>(QByteArray("GIF89a-not-a-logo")) << QString() << QString();
        // Eight bytes are just the PNG signature with nothing behind it, and that is not accepted
        // as a logo.
        QTest::newRow("eight PNG bytes are too few")
            << std::optional<QByteArray>(packagePng(1, 1).left(8)) << QString() << QString();
        QTest::newRow("PNG") << std::optional<QByteArray>(packagePng(460, 88)) << "png"
                             << "image/png";
        QTest::newRow("JPEG") << std::optional<QByteArray>(packageJpeg(300, 60)) << "jpg"
                              << "image/jpeg";
    }
    // Builds a whole workbook for each logo and checks that the entry list, content types, first
    // sheet and relationships agree on whether there is a picture. A part named in one place but
    // absent in another would make a broken package.
    void packageEntries() {
        QFETCH(std::optional<QByteArray>, logo);
        QFETCH(QString, extension);
        QFETCH(QString, contentType);
        CvrXlsxData data = workbookData();
        data.logoBytes = logo;
        const QByteArray workbook = buildCvrXlsx(data);
        const archive::ZipReader zip(workbook);

        QStringList expected = packageCore();
        if (!extension.isEmpty()) {
            // A logo adds four entries after the core ones, 18 in all: the sheet's relationships,
            // the drawing, the drawing's relationships and the image itself.
            expected << "xl/worksheets/_rels/sheet1.xml.rels"
                     << "xl/drawings/drawing1.xml"
                     << "xl/drawings/_rels/drawing1.xml.rels"
                     << "xl/media/logo." + extension;
        }
        QCOMPARE(zip.entryNames(), expected);

        const QString types = workbookPart(workbook, "[Content_Types].xml");
        // Without a logo the content types must not mention an image or a drawing, since neither
        // part exists then.
        QCOMPARE(types.contains("image/"), !extension.isEmpty());
        QCOMPARE(types.contains("drawing1.xml"), !extension.isEmpty());
        if (!extension.isEmpty()) {
            QVERIFY(types.contains(
                QStringLiteral(R"(<Default Extension="%1" ContentType="%2"/>)").arg(extension, contentType)));
            // The image must be stored byte for byte, with no re-encoding.
            QCOMPARE(zip.read("xl/media/logo." + extension, 1 << 20).value(), *logo);
        }
        QCOMPARE(readWorkbookSheet(workbookPart(workbook, "xl/worksheets/sheet1.xml")).hasDrawing,
                 !extension.isEmpty());
        // The picture belongs to the first sheet alone, so the other six must not refer to a
        // drawing.
        for (int i = 2; i <= 7; ++i) {
            QVERIFY(!readWorkbookSheet(workbookPart(workbook, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i)))
                         .hasDrawing);
        }

        // Every XML part parses, and every relationship points at an entry of the package.
        static const QRegularExpression target(QStringLiteral("Target=\"([^\"]+)\""));
        for (const QString &name : zip.entryNames()) {
            // The image is binary and would fail the XML check.
            if (name.startsWith("xl/media/")) {
                continue;
            }
            const QByteArray part = zip.read(name, 64 << 20).value();
            QVERIFY2(xmlProblem(part).isEmpty(), qPrintable(name + ": " + xmlProblem(part)));
            if (!name.endsWith(".rels")) {
                continue;
            }
            // Relationship targets are relative to the folder that holds the _rels folder. For
            // xl/worksheets/_rels/sheet1.xml.rels the base is xl/worksheets/, so a target of
            // ../drawings/drawing1.xml resolves to xl/drawings/drawing1.xml. For the top-level
            // _rels/.rels the base is empty.
            const QString base = name.left(name.indexOf("_rels/"));
            for (const QRegularExpressionMatch &m : target.globalMatch(QString::fromUtf8(part))) {
                const QString resolved = QDir::cleanPath(base + m.captured(1));
                QVERIFY2(zip.contains(resolved), qPrintable(name + " -> " + resolved));
            }
        }
    }

    // The sheet names appear in both the workbook part and the application properties, and the two
    // lists have to agree in content and order.
    void workbookPartsNameTheSheets() {
        CvrXlsxData data = workbookData();
        // The ampersand shows that the project name is escaped in the document title as well as in
        // the cells.
        data.projectName = QStringLiteral("Harbour & View");
        const QByteArray workbook = buildCvrXlsx(data);
        const QStringList sheets{"CVR Summary",    "CVR Detail", "Labour Model", "Cost History",
                                 "Change History", "Transfers",  "Checks"};
        const QString book = workbookPart(workbook, "xl/workbook.xml");
        const QString app = workbookPart(workbook, "docProps/app.xml");
        QVERIFY(app.contains(R"(<vt:vector size="7" baseType="lpstr">)"));
        qsizetype bookAt = 0;
        qsizetype appAt = 0;
        for (int i = 0; i < sheets.size(); ++i) {
            // Each search starts from the previous match, so the names have to appear in this
            // order. A missing name gives -1 and fails the check before it can be used as a start
            // position.
            bookAt = book.indexOf(
                QStringLiteral(R"(<sheet name="%1" sheetId="%2" r:id="rId%2"/>)").arg(sheets.at(i)).arg(i + 1), bookAt);
            appAt = app.indexOf("<vt:lpstr>" + sheets.at(i) + "</vt:lpstr>", appAt);
            QVERIFY2(bookAt > 0 && appAt > 0, qPrintable(sheets.at(i)));
        }
        QVERIFY(book.contains(
            R"(<calcPr calcId="191029" calcMode="auto" calcOnSave="1" fullCalcOnLoad="1" forceFullCalc="1"/>)"));
        const QString core = workbookPart(workbook, "docProps/core.xml");
        QVERIFY(core.contains(QStringLiteral("<dc:title>Harbour &amp; View — Main works CVR</dc:title>")));
        QVERIFY(core.contains(QStringLiteral(">2025-01-05T09:30:00.000Z</dcterms:created>")));
        const QString styles = workbookPart(workbook, "xl/styles.xml");
        // Cells point to their format by its position in this list, such as the styles 12 and 1
        // checked in titleBlockEscapesAndDates. A format inserted in the middle would shift the
        // ones after it.
        QVERIFY(styles.contains(R"(<cellXfs count="28">)"));
        QVERIFY(styles.contains(R"(<fonts count="13">)"));
        QVERIFY(styles.contains(R"(<fills count="12">)"));
    }

    // Sizes are in drawing units of 9525 to a pixel. The expected values fit the logo into 230 by
    // 44 pixels, keep its proportions and put its right edge 250 pixels in, so offset plus width
    // is 250 in each row.
    void logoDrawing_data() {
        QTest::addColumn<QByteArray>("logo");
        QTest::addColumn<qint64>("cx");
        QTest::addColumn<qint64>("cy");
        QTest::addColumn<qint64>("offset");
        // Unreadable sizes are drawn 5 by 1: 220 x 44 pixels, 30 pixels in.
        QTest::newRow("nine PNG bytes") << packagePng(460, 88).left(9) << qint64(2095500) << qint64(419100)
                                        << qint64(285750);
        // One byte short of the complete height, which ends at byte 24, so the size can't be read.
        QTest::newRow("23 PNG bytes") << packagePng(460, 88).left(23) << qint64(2095500) << qint64(419100)
                                      << qint64(285750);
        // 460 by 88 is halved to 230 by 44, which fills the box exactly, and the offset is 250 -
        // 230 = 20 pixels.
        QTest::newRow("460 by 88") << packagePng(460, 88) << qint64(2190750) << qint64(419100) << qint64(190500);
        // The height limits this one: 440 shrinks to 44, a tenth, so the width becomes 1 pixel and
        // the offset 249.
        QTest::newRow("tall logo") << packagePng(10, 440) << qint64(9525) << qint64(419100) << qint64(2371725);
        // A zero width has no usable proportion, so it gets the same 5 by 1 shape as a size that
        // can't be read.
        QTest::newRow("zero width drawn 5 by 1")
            << packagePng(0, 88) << qint64(2095500) << qint64(419100) << qint64(285750);
        // The size has to be found by stepping over the APP segments. At 10 to 1 the width is the
        // limit, so 220 by 22 is enlarged to 230 by 23.
        QTest::newRow("JPEG frame after APP segments")
            << packageJpeg(220, 22) << qint64(2190750) << qint64(219075) << qint64(190500);
        // The cut falls just after the size bytes but inside the length the frame segment
        // declares. An incomplete segment is not used, so the 5 by 1 shape applies.
        QTest::newRow("truncated JPEG") << packageJpeg(220, 22).left(40) << qint64(2095500) << qint64(419100)
                                        << qint64(285750);
        QTest::newRow("JPEG of zero size") << packageJpeg(0, 0) << qint64(2095500) << qint64(419100) << qint64(285750);
        // The first segment gives its length as 1, less than the two bytes the length field itself
        // takes. Stepping on from there is not possible, so the frame marker that follows must not
        // be picked up.
        QTest::newRow("JPEG segment shorter than its length") << QByteArray::fromHex("FFD8FFE00001FFC000110800100010")
                                                              << qint64(2095500) << qint64(419100) << qint64(285750);
    }
    void logoDrawing() {
        QFETCH(QByteArray, logo);
        QFETCH(qint64, cx);
        QFETCH(qint64, cy);
        QFETCH(qint64, offset);
        const QString drawing = cvr::detail::cvrXlsxDrawingXml(logo);
        QVERIFY(xmlProblem(drawing.toUtf8()).isEmpty());
        QVERIFY2(drawing.contains(QStringLiteral(R"(<xdr:ext cx="%1" cy="%2"/>)").arg(cx).arg(cy)),
                 qPrintable(drawing));
        // Anchors count columns and rows from zero, so the logo starts in column K of row 1. The
        // row offset of 28575 is 3 pixels.
        QVERIFY2(drawing.contains(QStringLiteral("<xdr:col>10</xdr:col><xdr:colOff>%1</xdr:colOff><xdr:row>0</xdr:row>"
                                                 "<xdr:rowOff>28575</xdr:rowOff>")
                                      .arg(offset)),
                 qPrintable(drawing));
    }

    // The pane value is the first cell that scrolls. A7 freezes six rows and no columns; C8
    // freezes seven rows and the first two columns.
    void sheetFrames_data() {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("dimensionColumn");
        QTest::newRow("summary") << 1 << "A7"
                                 << "L";
        QTest::newRow("detail") << 2 << "C8"
                                << "T"; // T: the hidden section key the summary sums by
        QTest::newRow("labour") << 3 << "B8"
                                << "K";
        QTest::newRow("cost history") << 4 << "A6"
                                      << "G";
        QTest::newRow("change history") << 5 << "A6"
                                        << "H";
        QTest::newRow("transfers") << 6 << "A6"
                                   << "G";
        QTest::newRow("checks without a pane") << 7 << ""
                                               << "F";
    }
    void sheetFrames() {
        QFETCH(int, sheet);
        QFETCH(QString, pane);
        QFETCH(QString, dimensionColumn);
        const QByteArray workbook = buildCvrXlsx(workbookData());
        const QString xml = workbookPart(workbook, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet));
        const WorkbookSheetView view = readWorkbookSheet(xml);
        QCOMPARE(view.paneTopLeft, pane);
        QCOMPARE(xml.contains("<pane "), !pane.isEmpty());
        QVERIFY2(view.dimension.startsWith("A1:" + dimensionColumn), qPrintable(view.dimension));
        // Takes the row number from the end of the dimension: in A1:L42, dropping the first four
        // characters leaves 42. It must equal the last row written, so the declared range neither
        // cuts off rows nor runs past them.
        QCOMPARE(view.dimension.mid(3 + dimensionColumn.size()).toInt(), view.rowNumbers.last());
        QVERIFY(xml.contains(R"(<col min="1" max="1" width=")"));
        QVERIFY(xml.contains(R"(customWidth="1"/>)"));
        // In the footer &L and &R start the left and right parts, and &P and &N stand for the page
        // number and the page count.
        QVERIFY(view.footer.startsWith("&L") && view.footer.endsWith("&RPage &P of &N"));
    }

    void titleBlockEscapesAndDates() {
        CvrXlsxData data = workbookData();
        // Mixes the five characters that XML escapes with two control characters that XML 1.0
        // cannot hold in any form. Those two must be dropped, while tab, line feed and carriage
        // return are kept.
        data.companyName =
            QStringLiteral("A&B <Build> \"Q\" 'x'") + QChar(0x01) + QChar(0x1F) + QStringLiteral("\tTab\nLine\rEnd");
        const QByteArray workbook = buildCvrXlsx(data);
        // The company name stands in the title block of all seven sheets, so each one is checked
        // for the escaped text and for still being well-formed.
        for (int sheet = 1; sheet <= 7; ++sheet) {
            const QString xml = workbookPart(workbook, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet));
            QVERIFY(
                xml.contains(QStringLiteral("A&amp;B &lt;Build&gt; &quot;Q&quot; &apos;x&apos;\tTab\nLine\rEnd</t>")));
            QVERIFY(xmlProblem(xml.toUtf8()).isEmpty());
        }
        const WorkbookSheetView detail = readWorkbookSheet(workbookPart(workbook, "xl/worksheets/sheet2.xml"));
        // Dates are written as spreadsheet day numbers, not text; 45658 is 1 January 2025. The
        // cell's style is checked with it because the number would otherwise show as a plain
        // number.
        QCOMPARE(detail.cell("I3").value, QStringLiteral("45658"));
        QCOMPARE(detail.cell("I3").style, 12);
        QCOMPARE(detail.text("A3"), QStringLiteral("Harbour View — Main works"));
        QCOMPARE(detail.text("A4"), QStringLiteral("Client: Harbour Estates"));
        QCOMPARE(detail.text("I4"), QStringLiteral("HV-204"));
        QVERIFY(detail.merges.contains("I3:S3"));
        const WorkbookSheetView summary = readWorkbookSheet(workbookPart(workbook, "xl/worksheets/sheet1.xml"));
        QCOMPARE(summary.merges.mid(0, 4), (QStringList{"A1:I1", "J1:L1", "A2:I2", "J2:L2"}));
        QCOMPARE(summary.cell("J1").style, 1);
    }

    // Calls the sheet builder directly, without a package around it. A ledger with no entries must
    // have no filter at all, not one that covers just the header.
    void ledgerFiltersOnlyWithRows() {
        CvrXlsxData data = workbookData();
        QCOMPARE(readWorkbookSheet(cvr::detail::buildCvrCostHistorySheet(data).xml(false)).autoFilter, QString());
        const WorkbookSheetView empty = readWorkbookSheet(cvr::detail::buildCvrCostHistorySheet(data).xml(false));
        QCOMPARE(empty.footer, QStringLiteral("&LGenerated by Pellorin. Values retain their full dated audit "
                                              "history.&RPage &P of &N"));
        CvrCostLine line = workbookLine("l1", CvrSection::materials, "Bricks");
        CvrCostEntry entry;
        entry.amount = 120;
        line.addCostEntry(entry);
        // The same entry is added twice and must give two rows. With the header in row 5 they are
        // rows 6 and 7, so the filter is A5:G7.
        line.addCostEntry(entry);
        data.record.lines.append(line);
        QCOMPARE(readWorkbookSheet(cvr::detail::buildCvrCostHistorySheet(data).xml(false)).autoFilter,
                 QStringLiteral("A5:G7"));
    }

    // A name is lowercased and each run of other characters becomes one hyphen, so "(Phase 2)"
    // ends up as phase-2 with no hyphen left over. When nothing usable remains, as with the pound
    // signs, pellorin takes the project's place.
    void fileNames_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("name");
        QTest::newRow("open") << "Harbour View (Phase 2)"
                              << "Main works" << false << "harbour-view-phase-2-main-works-2025-01-31-live-cvr.xlsx";
        QTest::newRow("closed, nothing file-safe left")
            << " £££ "
            << "Combined project" << true << "pellorin-combined-project-2025-01-31-closed-cvr.xlsx";
    }
    void fileNames() {
        QFETCH(QString, project);
        QFETCH(QString, statement);
        QFETCH(bool, closed);
        QFETCH(QString, name);
        CvrRecord record = CvrRecord::blank("main-works");
        // The date in the file name is the period ending, not the closing time, so using the
        // current time for closedAt below does not affect the result.
        record.periodEnding = QDate(2025, 1, 31);
        if (closed) {
            // Having a closing time at all is what turns live into closed in the name.
            record.closedAt = Instant::now();
        }
        QCOMPARE(cvrXlsxFileName(project, statement, record), name);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCvrWorkbook)
#include "test_cvr_workbook.moc"
