// Reading the client's answers back from a returned statement workbook: as written, as spreadsheet
// programs save it, in the older layout, and the files it must refuse.

#include "archive/zip_archive.h"
#include "features/commercial/data/commercial_statement_workbook.h"
#include "features/commercial/data/commercial_statement_workbook_reader.h"
#include "statement_workbook_fixtures.h"
#include "workbook_parts.h"

#include <QXmlStreamWriter>
#include <QtEndian>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;
using namespace pellorin::testing;
using namespace pellorin::commercial::workbook_reader::detail;

namespace {

// Builds workbooks in memory, passes them to the reader and compares the answers, the raw cells or
// the refusal message. One fixture statement supplies the round-trip cases: it is written by the
// app's own builder, read back, then rewritten in the form other programs use and read again.
// Hand-made archives with a single sheet cover layouts and broken input that the builder would not
// produce. The last tests call the cell and shared-string readers directly, so a failure there
// points at parsing and not at how answers are gathered.
const QString readerMarch31 = QStringLiteral("2025-03-31T00:00:00.000Z");

// These must stay in step with the fixture statement, with the provisional sums before the
// variation. The second answer has no date, and its comment holds a line break, markup characters
// and a literal "&amp;", so it comes back unchanged only if escaping and decoding match exactly.
QList<CommercialXlsxClientResponse> readerExpectedAnswers() {
    return {{"101", "provisional", "Agreed", readerMarch31, "Fine"},
            {"102", "provisional", "Needs clarification", "", "Line one\nLine & <two> &amp;"},
            {"201", "variation", "Disputed", "2025-04-02T00:00:00.000Z", "Too high"}};
}

// Replaces one comment of the shared fixture with text that is awkward in XML. The index is 1, the
// second provisional sum, which is the answer with id 102.
CommercialFinancialXlsxData readerStatement() {
    CommercialFinancialXlsxData data = twoSumsAndAVariation();
    data.provisionalSums[1].clientComments = "Line one\nLine & <two> &amp;";
    return data;
}

// The workbook as a spreadsheet program saves it: inline strings moved to a shared-strings part
// (each with a space split into two formatted runs and a phonetic guide), rows with extra
// attributes, and `overrides` typed into cells as text.
QByteArray readerResaved(const QByteArray &written, const QHash<QString, QString> &overrides) {
    const archive::ZipReader original(written);
    const QString sheet = QString::fromUtf8(*original.read("xl/worksheets/sheet1.xml", 1 << 24));
    QStringList shared;
    // Gives a text its index in the shared list, appending it the first time it is seen. Equal
    // texts thus share one entry, and cells refer to it by number, as the format expects.
    auto sharedIndex = [&](const QString &text) {
        qsizetype at = shared.indexOf(text);
        if (at < 0) {
            shared.append(text);
            at = shared.size() - 1;
        }
        return QString::number(at);
    };
    QString out;
    QXmlStreamWriter w(&out);
    QXmlStreamReader r(sheet);
    while (!r.atEnd()) {
        r.readNext();
        // A cell is taken apart and written anew, where other elements are copied as they are. Its
        // start and end tags and everything between them are consumed here, and the texts of
        // several runs are joined.
        if (r.isStartElement() && r.name() == QLatin1String("c")) {
            const QString reference = r.attributes().value("r").toString();
            const QString style = r.attributes().value("s").toString();
            const bool inlineText = r.attributes().value("t") == QLatin1String("inlineStr");
            QString text, formula, value;
            while (!(r.isEndElement() && r.name() == QLatin1String("c"))) {
                r.readNext();
                if (r.isStartElement() && r.name() == QLatin1String("t")) {
                    text += r.readElementText();
                } else if (r.isStartElement() && r.name() == QLatin1String("f")) {
                    formula = r.readElementText();
                } else if (r.isStartElement() && r.name() == QLatin1String("v")) {
                    value = r.readElementText();
                }
            }
            w.writeStartElement("c");
            w.writeAttribute("r", reference);
            w.writeAttribute("s", style);
            // An override wins over the cell's own text and turns any cell into a shared string,
            // so a date cell can become typed text. Cells without an override that held no inline
            // text keep their formula and value.
            if (overrides.contains(reference) || inlineText) {
                w.writeAttribute("t", "s");
                w.writeTextElement("v", sharedIndex(overrides.value(reference, text)));
            } else {
                if (!formula.isEmpty()) {
                    w.writeTextElement("f", formula);
                }
                w.writeTextElement("v", value);
            }
            w.writeEndElement();
            // The reader now stands on the cell's end tag, which has already been written. Falling
            // through would copy it a second time and close the row too early.
            continue;
        }
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            w.writeStartElement("row");
            w.writeAttributes(r.attributes());
            // The row keeps its own attributes and gains one more. The reader has to ignore this
            // extra attribute and the blank cell that follows.
            w.writeAttribute("spans", "1:15");
            w.writeEmptyElement("c"); // a styled cell with nothing in it
            // Attributes written after writeEmptyElement still go to that element. Row 13 gets a
            // cell P13, placed ahead of the row's other cells, so the reader cannot rely on cells
            // standing in column order.
            w.writeAttribute("r", "P" + r.attributes().value("r").toString());
            w.writeAttribute("s", "3");
            continue;
        }
        w.writeCurrentToken(r);
    }
    QString strings =
        QStringLiteral(
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"%1\" uniqueCount=\"%1\">")
            .arg(shared.size());
    for (const QString &text : std::as_const(shared)) {
        // Markup is escaped before the line break is replaced. In the other order the ampersand of
        // "&#10;" would itself be escaped, and the text would come back with the reference spelled
        // out.
        QString escaped = text.toHtmlEscaped().replace('\n', "&#10;");
        // The split falls at the first space. None of the escapes contains a space, so an entity
        // is never cut in two: "Needs clarification" becomes "Needs" and " clarification".
        const qsizetype space = escaped.indexOf(' ');
        if (space < 0) {
            strings += "<si><t>" + escaped + "</t></si>";
        } else {
            // The second run starts with the space, so it is marked to preserve it. The phonetic
            // text is a decoy that would turn up in an answer if the reader joined every text
            // element of an item.
            strings += "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>" + escaped.left(space) +
                       "</t></r><r><t xml:space=\"preserve\">" + escaped.mid(space) +
                       "</t></r><rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh></si>";
        }
    }
    strings += "</sst>";
    QList<archive::ZipEntry> entries;
    for (const QString &name : original.entryNames()) {
        // The sheet is swapped for the rewritten one and all other parts are copied unchanged. The
        // shared strings go in as an additional part after them.
        entries.append({name, name == "xl/worksheets/sheet1.xml" ? out.toUtf8() : *original.read(name, 1 << 24)});
    }
    entries.append({"xl/sharedStrings.xml", strings.toUtf8()});
    return archive::writeZip(entries);
}

// Makes an archive with little more than one sheet. The sheet text goes in as given, with no check
// or escaping, which lets a row pass markup that is deliberately broken.
QByteArray readerWorkbookOf(const QString &sheetData, const QString &sharedStrings = {}) {
    QList<archive::ZipEntry> entries{
        {"xl/worksheets/sheet1.xml",
         ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
          sheetData + "</sheetData></worksheet>")
             .toUtf8()}};
    if (!sharedStrings.isEmpty()) {
        entries.append({"xl/sharedStrings.xml", sharedStrings.toUtf8()});
    }
    return archive::writeZip(entries);
}

// The text is inserted as XML, so callers must escape it themselves. Both placeholders are filled
// in one arg call, so a percent sign and digit inside the reference cannot be taken for the second
// placeholder.
QString readerInline(const QString &reference, const QString &text) {
    return QStringLiteral(R"(<c r="%1" t="inlineStr"><is><t>%2</t></is></c>)").arg(reference, text);
}

// Makes the central directory declare `size` for the entry at `index` (every entry when none),
// leaving the data as it is.
QByteArray readerDeclaringSize(QByteArray zip, quint32 size, std::optional<int> index = std::nullopt) {
    // These four bytes open each file header in a zip archive's central directory. The length is
    // given explicitly, so exactly four bytes are searched for.
    const QByteArray signature("PK\x01\x02", 4);
    int entry = 0;
    // Counts headers in directory order, starting at 0, and resumes the search just past each
    // signature.
    for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4), ++entry) {
        if (!index || *index == entry) {
            // In such a header the uncompressed size is a little-endian 32-bit field at offset 24.
            // Only this number changes, so the declared size no longer agrees with the data that
            // is stored.
            qToLittleEndian(size, zip.data() + at + 24);
        }
    }
    return zip;
}

// Puts the cells into one line in the order the reader recorded them, for example
// "A1=two;A2=zero". One comparison then covers values, order and which cells are missing.
QString readerCellsText(const WorkbookCells &cells) {
    QStringList parts;
    for (const QString &reference : cells.order) {
        parts << reference + '=' + cells.value(reference);
    }
    return parts.join(';');
}

class TestStatementWorkbookReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aWrittenWorkbookReadsBackOneAnswerPerLine() {
        const auto read =
            parseCommercialFinancialStatementXlsx(buildCommercialFinancialStatementXlsx(readerStatement()));
        QCOMPARE(read.projectId, "8c1b6a3e-0f55-4f0b-9a43-2f2b5e9d7c10");
        QCOMPARE(read.statementId, "main-works");
        QCOMPARE(read.responses, readerExpectedAnswers());
    }

    void aWorkbookSavedBySpreadsheetProgramsReadsTheSame() {
        const QByteArray written = buildCommercialFinancialStatementXlsx(readerStatement());
        // M13 is the response date of the second provisional sum, which the statement leaves
        // blank. The spaces around the date must be trimmed, and the day comes first, so the
        // expected result is 2 April and not 4 February.
        const QByteArray resaved = readerResaved(written, {{"M13", " 02/04/2025 "}});
        // These two checks prove that the rewriting took effect. Without them the comparison below
        // could pass on a sheet that still used inline strings.
        QVERIFY(workbookPart(resaved, "xl/worksheets/sheet1.xml").contains(R"(t="s")"));
        QVERIFY(!workbookPart(resaved, "xl/worksheets/sheet1.xml").contains("inlineStr"));
        const auto read = parseCommercialFinancialStatementXlsx(resaved);
        QList<CommercialXlsxClientResponse> expected = readerExpectedAnswers();
        expected[1].clientResponseDate = "2025-04-02T00:00:00.000Z"; // typed as text in the program
        QCOMPARE(read.projectId, "8c1b6a3e-0f55-4f0b-9a43-2f2b5e9d7c10");
        QCOMPARE(read.statementId, "main-works");
        QCOMPARE(read.responses, expected);
    }

    void theOlderLayoutKeepsIdsInColumnN() {
        // O1 is present but empty, which must not count as the newer layout. The ids then come
        // from N1 and N2, and the spaces around "s-9" are trimmed.
        const QString sheet = QStringLiteral(R"(<row r="1">%1<c r="O1" s="0"/></row><row r="2">%2</row>)")
                                  .arg(readerInline("N1", "p-1"), readerInline("N2", " s-9 ")) +
                              readerInline("A4", "Orphan") + readerInline("N4", "40") +
                              readerInline("A10", "Variations") + readerInline("L12", "Approved") +
                              readerInline("M12", "OK by us") + readerInline("N12", "77") + readerInline("N13", "   ");
        const auto read = parseCommercialFinancialStatementXlsx(readerWorkbookOf(sheet));
        QCOMPARE(read.projectId, "p-1");
        QCOMPARE(read.statementId, "s-9");
        QCOMPARE(read.responses, (QList<CommercialXlsxClientResponse>{
                                     {"40", "", "", "", ""}, {"77", "variation", "Approved", "", "OK by us"}}));
    }

    void filesThatAreNoStatementAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray written = buildCommercialFinancialStatementXlsx(readerStatement());
        QTest::newRow("no sheet") << archive::writeZip({{"xl/workbook.xml", "<workbook/>"}})
                                  << workbook_reader::noFinancialSheet;
        // The line id in O12 is not enough by itself. Without a project id in either column the
        // file is not taken for a client's response.
        QTest::newRow("both id columns blank")
            << readerWorkbookOf(readerInline("O1", " ") + readerInline("A2", "x") + readerInline("O12", "1"))
            << workbook_reader::notClientResponse;
        // Once O1 names the project, column N is not used to fill in the statement id, so the two
        // layouts are never mixed.
        QTest::newRow("no statement id") << readerWorkbookOf(readerInline("O1", "p-1") + readerInline("N2", "s-1"))
                                         << workbook_reader::notClientResponse;
        QTest::newRow("not an archive") << QByteArray("PK not really") << workbook_reader::unreadable;
        // The cell is still open when the row closes. The archive itself is fine, so this refusal
        // comes from the XML and not from the zip.
        QTest::newRow("sheet not well-formed")
            << readerWorkbookOf("<row r=\"1\"><c r=\"O1\"></row>") << workbook_reader::unreadable;
        QTest::newRow("sheet not UTF-8") << archive::writeZip({{"xl/worksheets/sheet1.xml",
                                                                QByteArray("<worksheet>\xff\xfe</worksheet>")}})
                                         << workbook_reader::unreadable;
        QTest::newRow("entity declarations")
            << archive::writeZip(
                   {{"xl/worksheets/sheet1.xml",
                     "<!DOCTYPE w [<!ENTITY a \"aaaa\">]><worksheet><c r=\"O1\" t=\"str\"><v>&a;</v></c></worksheet>"}})
            << workbook_reader::unreadable;
        // The sizes the archive declares are believed before anything is inflated.
        QTest::newRow("sheet over 64 MB") << readerDeclaringSize(written, (64u << 20) + 1) << workbook_reader::tooLarge;
        QTest::newRow("shared strings over 64 MB")
            << readerDeclaringSize(archive::writeZip({{"xl/worksheets/sheet1.xml", "<worksheet/>"},
                                                      {"xl/sharedStrings.xml", "<sst/>"}}),
                                   100u << 20, 1)
            << workbook_reader::tooLarge;
    }
    void filesThatAreNoStatementAreRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            parseCommercialFinancialStatementXlsx(bytes);
            QFAIL("the file was read");
        } catch (const CommercialWorkbookFormatError &error) {
            // The message is compared as well as the error type, so a file refused for a different
            // reason still fails its row.
            QCOMPARE(error.message(), message);
        }
    }

    void cellsAreReadLikeSpreadsheetProgramsWriteThem_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("shared");
        QTest::addColumn<QString>("cells");
        // Three strings make 0 to 2 the valid indexes, and 3 the first one out of range.
        const QStringList three{"zero", "one", "two"};
        QTest::newRow("shared strings by index")
            << R"(<c r="A1" t="s"><v>2</v></c><c r="A2" t="s"><v> 0 </v></c>)" << three << "A1=two;A2=zero";
        // A bad index gives a cell with empty text, which still appears in the list. A cell
        // without any value, as in the next row, is missing from it.
        QTest::newRow("shared index out of range, negative or no number")
            << R"(<c r="A1" t="s"><v>3</v></c><c r="A2" t="s"><v>-1</v></c><c r="A3" t="s"><v>1.5</v></c>)" << three
            << "A1=;A2=;A3=";
        QTest::newRow("self-closing and valueless cells are missing")
            << R"(<c r="A1" s="2"/><c r="A2" t="n"></c><c r="A3"><f>SUM(A1)</f></c><c r="A4"><v>4</v></c>)"
            << QStringList() << "A4=4";
        QTest::newRow("only the first value counts")
            << R"(<c r="B2"><f>1+1</f><v>2</v><v>3</v></c>)" << QStringList() << "B2=2";
        // The later value replaces the earlier one, but the order does not change: A1 reads 9 and
        // still comes before B1.
        QTest::newRow("a repeated reference keeps its first place")
            << R"(<c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="A1"><v>9</v></c>)" << QStringList() << "A1=9;B1=2";
        QTest::newRow("references other than letters and digits are skipped")
            << R"(<c r="a1"><v>1</v></c><c r="$A$1"><v>2</v></c><c><v>3</v></c><c r="C3"><v>4</v></c>)" << QStringList()
            << "C3=4";
        QTest::newRow("rich runs join, phonetic guides do not")
            << R"(<c r="A1" t="inlineStr"><is><r><rPr><b/></rPr><t>Bold</t></r><r><t xml:space="preserve"> plain</t></r><rPh><t>x</t></rPh></is></c>)"
            << QStringList() << "A1=Bold plain";
        // Entities are decoded exactly once. The stored "&amp;lt;" becomes "&lt;" and must not go
        // on to become a plain bracket.
        QTest::newRow("an escaped entity stays an entity")
            << R"(<c r="A1" t="inlineStr"><is><t>&amp;lt;b&amp;gt; &amp;amp;</t></is></c>)" << QStringList()
            << "A1=&lt;b&gt; &amp;";
        QTest::newRow("character references are decoded")
            << R"(<c r="A1" t="inlineStr"><is><t>one&#10;two&#x26;</t></is></c><c r="A2" t="str"><v>&quot;q&apos;</v></c>)"
            << QStringList() << "A1=one\ntwo&;A2=\"q'";
        // Elements are matched by their local name, so a prefix bound to an unrelated namespace
        // makes no difference.
        QTest::newRow("prefixed elements")
            << R"(<x:c xmlns:x="urn:x" r="D4" t="inlineStr"><x:is><x:t>p</x:t></x:is></x:c>)" << QStringList()
            << "D4=p";
    }
    void cellsAreReadLikeSpreadsheetProgramsWriteThem() {
        QFETCH(QString, sheet);
        QFETCH(QStringList, shared);
        QFETCH(QString, cells);
        QCOMPARE(readerCellsText(readWorksheetCells(
                     ("<worksheet><sheetData><row>" + sheet + "</row></sheetData></worksheet>").toUtf8(), shared)),
                 cells);
    }

    void sharedStringsJoinTheirRuns() {
        const QString text =
            R"(<sst><si><t>plain</t></si><si/><si><r><t>a</t></r><r><rPr><i/></rPr><t>b&#13;</t></r></si><si><t/></si></sst>)";
        // Empty items keep their place as empty strings, because cells refer to strings by
        // position. If the second item were dropped, "ab" would move from index 2 to 1 and each
        // later reference would be wrong. The carriage return written as a reference also has to
        // survive.
        QCOMPARE(readSharedStrings(text.toUtf8()), QStringList({"plain", "", "ab\r", ""}));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestStatementWorkbookReader)
#include "test_statement_workbook_reader.moc"
