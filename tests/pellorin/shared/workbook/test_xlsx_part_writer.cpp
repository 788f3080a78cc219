// The shared parts of the app's workbooks: escaping, cells, dates, image sizes, logo drawing and the
// package around a workbook's own parts.

#include "shared/workbook/xlsx_part_writer.h"
#include "workbook_parts.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>

#include <cmath>
#include <limits>

#include "test_registry.h"

// QTest columns and QFETCH carry their values through QVariant, which needs these types declared.
// The macro specialises a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(pellorin::XlsxNumber)
Q_DECLARE_METATYPE(std::optional<pellorin::XlsxImageSize>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// Encodes a plain one-colour image with Qt's own writer, so the size reader is tried on bytes from
// a real encoder and not on hand-made ones.
QByteArray partWriterImage(const char *format, int width, int height, bool progressive = false) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Matters for JPEG alone: it selects the progressive frame type, which carries another marker
    // than the baseline one.
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A PNG signature and header chunk declaring the size, and nothing after it.
QByteArray partWriterPngHeader(quint32 width, quint32 height) {
    // The length is given because the literal contains zero bytes, which would otherwise end it.
    // The 16 bytes are the 8 of the signature, a 4-byte chunk length of 13 and the 4-letter chunk
    // type.
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    char size[8];
    // PNG stores its numbers with the highest byte first. These 8 bytes and the 5 appended below
    // make up the 13 that the chunk declares.
    qToBigEndian(width, size);
    qToBigEndian(height, size + 4);
    return bytes + QByteArray(size, 8) + QByteArray("\x08\x02\0\0\0", 5);
}

// The class has no members and no init, so each case builds its own input. A slot ending in _data
// supplies the rows for the slot of the same name.
class TestXlsxPartWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escapingKeepsPartsWellFormed_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("five entities") << "Tom & Jerry <\"Ltd\"> 'A'"
                                       << "Tom &amp; Jerry &lt;&quot;Ltd&quot;&gt; &apos;A&apos;";
        // Existing entities are not recognised: each ampersand is escaped again. Text must
        // therefore pass through the escaping exactly once.
        QTest::newRow("an entity already there") << "&amp; &lt;"
                                                 << "&amp;amp; &amp;lt;";
        // XML 1.0 cannot carry these controls even as character references, so they are dropped
        // rather than escaped. Tab, line feed and carriage return are allowed and stay.
        QTest::newRow("controls go") << QStringLiteral("bell\u0007 esc\u001b nul") + QChar(0) << "bell esc nul";
        QTest::newRow("line breaks and tabs stay") << "a\nb\r\tc"
                                                   << "a\nb\r\tc";
        // Half of a surrogate pair is no character and has no valid UTF-8 form, so it is removed
        // and its neighbours close up. A complete pair, further down, is kept.
        QTest::newRow("lone high surrogate") << QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("y") << "xy";
        QTest::newRow("lone low surrogate") << QChar(0xDE00) + QStringLiteral("z") << "z";
        QTest::newRow("non-characters") << QStringLiteral("a\uFFFEb\uFFFFc") << "abc";
        QTest::newRow("a surrogate pair stays")
            << QStringLiteral("site \U0001F3D7 <") << QStringLiteral("site \U0001F3D7 &lt;");
    }
    void escapingKeepsPartsWellFormed() {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(XlsxPartWriter::xml(text), escaped);
        // The same characters go when a writer escapes by itself; nothing is escaped.
        QString unescaped = escaped;
        // Undoes the escaping to get the expected text for xmlCharacters. The ampersand has to
        // come last: undone first, "&amp;lt;" would turn into "&lt;" and then wrongly into "<".
        unescaped.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
        QCOMPARE(XlsxPartWriter::xmlCharacters(text), unescaped.replace("&amp;", "&"));
        const QString cell = XlsxPartWriter::textCell("B", 12, text, 14);
        // A cell is a fragment, so it is wrapped in a root element to be parsed as a document. An
        // empty result from xmlProblem means well-formed.
        QCOMPARE(xmlProblem(("<r>" + cell + "</r>").toUtf8()), QString());
    }

    // Column numbers start at 1 and the letters have no zero, so the rows sit on the carries: 52
    // is 1 x 26 + 26, AZ; 702 is 26 x 26 + 26, ZZ; and 703 needs a third letter.
    void columnLetters_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("letters");
        QTest::newRow("1") << 1 << "A";
        QTest::newRow("26") << 26 << "Z";
        QTest::newRow("27") << 27 << "AA";
        QTest::newRow("52") << 52 << "AZ";
        QTest::newRow("53") << 53 << "BA";
        QTest::newRow("702") << 702 << "ZZ";
        QTest::newRow("703") << 703 << "AAA";
    }
    void columnLetters() {
        QFETCH(int, number);
        QFETCH(QString, letters);
        QCOMPARE(XlsxPartWriter::column(number), letters);
    }

    // An XlsxNumber remembers whether it was made from an integer or a real: 1500 stays "1500",
    // while 1500.0 keeps its ".0". Reals get the shortest digits that read back as the same value.
    void numberTextReadsBackAsTheSameValue_data() {
        QTest::addColumn<XlsxNumber>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << XlsxNumber(qint64(1500)) << "1500";
        QTest::newRow("negative integer") << XlsxNumber(-42) << "-42";
        QTest::newRow("whole real") << XlsxNumber(1500.0) << "1500.0";
        QTest::newRow("tenth") << XlsxNumber(0.1) << "0.1";
        QTest::newRow("binary noise kept") << XlsxNumber(0.1 + 0.2) << "0.30000000000000004";
        QTest::newRow("negative real") << XlsxNumber(-2.5) << "-2.5";
        // Plain notation is used from 1e-6 up to below 1e21 and an exponent outside that. The rows
        // sit on both sides of each limit.
        QTest::newRow("largest plain") << XlsxNumber(1e20) << "100000000000000000000.0";
        QTest::newRow("exponent from 1e21") << XlsxNumber(1e21) << "1e+21";
        QTest::newRow("large mantissa") << XlsxNumber(1.25e22) << "1.25e+22";
        QTest::newRow("smallest plain") << XlsxNumber(0.000001) << "0.000001";
        QTest::newRow("below 1e-6") << XlsxNumber(1e-7) << "1e-7";
        QTest::newRow("small mantissa") << XlsxNumber(-1.5e-7) << "-1.5e-7";
        QTest::newRow("zero") << XlsxNumber(0.0) << "0.0";
        // A value that is not finite has no usable number text, so it becomes a plain "0", without
        // the ".0" that a real zero gets.
        QTest::newRow("not a number") << XlsxNumber(std::nan("")) << "0";
        QTest::newRow("infinite") << XlsxNumber(-std::numeric_limits<double>::infinity()) << "0";
    }
    void numberTextReadsBackAsTheSameValue() {
        QFETCH(XlsxNumber, value);
        QFETCH(QString, text);
        QCOMPARE(value.text(), text);
        // Not-a-number and the infinities are left out because their "0" cannot read back as the
        // value. QCOMPARE tolerates a tiny difference between doubles, so the exact digits rest on
        // the text comparison above.
        if (!value.isInteger() && std::isfinite(value.toDouble())) {
            QCOMPARE(text.toDouble(), value.toDouble());
        }
        QCOMPARE(XlsxPartWriter::numberCell("I", 8, value, 5), "<c r=\"I8\" s=\"5\"><v>" + text + "</v></c>");
    }

    void cellsCarryTheirStyleAndEscapedContent() {
        // The text sits in the cell itself, so no shared strings part is needed. The space
        // attribute keeps leading and trailing blanks that a reader might otherwise drop.
        QCOMPARE(XlsxPartWriter::textCell("C", 1, "A & B", 1),
                 R"(<c r="C1" s="1" t="inlineStr"><is><t xml:space="preserve">A &amp; B</t></is></c>)");
        // Quotes and comparison signs in a formula are escaped like other text. The v element
        // holds the result worked out beforehand, which a reader can show without recalculating.
        QCOMPARE(XlsxPartWriter::formulaCell("J", 12, "IF(H12>G12,\"up\",H12-G12)", XlsxNumber(250.0), 6),
                 R"(<c r="J12" s="6"><f>IF(H12&gt;G12,&quot;up&quot;,H12-G12)</f><v>250.0</v></c>)");
        QCOMPARE(XlsxPartWriter::formulaCell("I", 40, "0", XlsxNumber(std::nan("")), 9),
                 R"(<c r="I40" s="9"><f>0</f><v>0</v></c>)");
        // A given height needs both attributes: ht holds the value and customHeight marks it as
        // set by hand. Without a height neither is written.
        QCOMPARE(XlsxPartWriter::row(8, "<c/>", 24), R"(<row r="8" ht="24" customHeight="1"><c/></row>)");
        QCOMPARE(XlsxPartWriter::row(9, QString()), R"(<row r="9"></row>)");
    }

    // Accepted dates come out as midnight UTC of their calendar day, in one fixed format. Whatever
    // cannot be read as a date gives an empty string.
    void returnedDatesAreNormalised_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        const QString march31 = QStringLiteral("2025-03-31T00:00:00.000Z");
        QTest::newRow("day/month/year") << "31/03/2025" << march31;
        QTest::newRow("ISO date") << "2025-03-31" << march31;
        // Slashed dates are read with the day first, and the day and month may have one digit.
        QTest::newRow("short year") << "31/3/25" << march31;
        QTest::newRow("serial") << "45747" << march31;
        // The blanks around the serial are ignored, and its fraction, the time of day, is dropped
        // and not rounded up to the next day.
        QTest::newRow("serial with a fraction") << " 45747.75 " << march31;
        // Read as year, month and day; as a serial this number would be far out of range.
        QTest::newRow("eight digits are a date") << "20250331" << march31;
        // Without an offset the written day is kept whatever the time. With one the moment is
        // moved to UTC first: 23:30 at -02:00 is 01:30 on the next day, as the row below shows.
        QTest::newRow("time without offset") << "2025-03-31T23:30:00" << march31;
        QTest::newRow("offset moves the day") << "2025-03-31T23:30:00-02:00"
                                              << "2025-04-01T00:00:00.000Z";
        QTest::newRow("UTC") << "2025-03-31 08:00:00Z" << march31;
        // Two-digit years turn over between 69 and 70.
        QTest::newRow("year 69 is 2069") << "1/1/69"
                                         << "2069-01-01T00:00:00.000Z";
        QTest::newRow("year 70 is 1970") << "1/1/70"
                                         << "1970-01-01T00:00:00.000Z";
        // An impossible day is refused and does not roll over into March.
        QTest::newRow("30 February") << "30/02/2025"
                                     << "";
        QTest::newRow("month 13") << "2025-13-01"
                                  << "";
        QTest::newRow("a word") << "tomorrow"
                                << "";
        QTest::newRow("blank") << "   "
                               << "";
        // Numbers count as serials only within a range that leaves out 0 and 100000, so a stray
        // number in the cell does not become a date.
        QTest::newRow("zero is no serial") << "0"
                                           << "";
        QTest::newRow("100000 is no serial") << "100000"
                                             << "";
        QTest::newRow("three-digit year") << "1/1/202"
                                          << "";
    }
    void returnedDatesAreNormalised() {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(XlsxPartWriter::normaliseClientResponseDate(text), normalised);
        const QString cell = XlsxPartWriter::dateCell("M", 12, text, 12);
        // An unreadable date becomes an empty text cell that keeps its style; the text as typed is
        // not written.
        if (normalised.isEmpty()) {
            QCOMPARE(cell, XlsxPartWriter::textCell("M", 12, QString(), 12));
        } else {
            // The first ten characters are the yyyy-MM-dd part, so the cell holds a whole serial
            // without a time.
            const qint64 serial = XlsxPartWriter::dateSerial(QDate::fromString(normalised.left(10), Qt::ISODate));
            QCOMPARE(cell, QStringLiteral(R"(<c r="M12" s="12"><v>%1</v></c>)").arg(serial));
        }
    }

    void dateSerialsCountCalendarDays() {
        QCOMPARE(XlsxPartWriter::dateSerial(QDate(2025, 3, 31)), 45747);
        // Day 0 is 30 December 1899, which makes 1 January 1900 day 2. From March 1900 on this
        // agrees with the numbers that spreadsheet programs show.
        QCOMPARE(XlsxPartWriter::dateSerial(QDate(1900, 1, 1)), 2);
        // Across the clocks going forward: still one day.
        QCOMPARE(XlsxPartWriter::dateSerial(QDate(2025, 3, 31)) - XlsxPartWriter::dateSerial(QDate(2025, 3, 30)), 1);
    }

    // The top byte, the alpha, is dropped. The rest is padded to six digits and written in
    // capitals.
    void colourText() {
        QCOMPARE(XlsxPartWriter::rgb(0xFF0F766Eu), "0F766E");
        QCOMPARE(XlsxPartWriter::rgb(0x80000000u), "000000");
        QCOMPARE(XlsxPartWriter::rgb(0x00abcdefu), "ABCDEF");
    }

    void imageSizesAreRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<XlsxImageSize>>("size");
        const QByteArray jpeg = partWriterImage("jpeg", 40, 30);
        // Position of the baseline frame marker, after which the size is stored. The two cuts
        // below are measured from it.
        const qsizetype frame = jpeg.indexOf("\xff\xc0");
        QTest::newRow("PNG") << partWriterImage("png", 500, 100) << std::optional(XlsxImageSize{500, 100});
        // The size is taken from the header alone, so missing pixel data does not matter.
        QTest::newRow("PNG header only") << partWriterPngHeader(7, 3) << std::optional(XlsxImageSize{7, 3});
        // A zero side counts as no size at all, so callers never get an empty image to scale.
        QTest::newRow("PNG of width 0") << partWriterPngHeader(0, 3) << std::optional<XlsxImageSize>();
        QTest::newRow("PNG of 8 bytes") << partWriterPngHeader(7, 3).left(8) << std::optional<XlsxImageSize>();
        QTest::newRow("baseline JPEG") << jpeg << std::optional(XlsxImageSize{40, 30});
        QTest::newRow("progressive JPEG")
            << partWriterImage("jpeg", 64, 48, true) << std::optional(XlsxImageSize{64, 48});
        // Ends before the frame, in the middle of an earlier segment, so skipping by that
        // segment's declared length would run past the data.
        QTest::newRow("JPEG cut inside a segment") << jpeg.left(frame - 20) << std::optional<XlsxImageSize>();
        // Keeps the 2-byte marker, the 2-byte length, the precision byte and one of the two height
        // bytes, so the size is incomplete.
        QTest::newRow("JPEG cut inside its frame") << jpeg.left(frame + 6) << std::optional<XlsxImageSize>();
        // Its 26 bytes would be enough for a PNG header with its size, so it is the signature that
        // rules it out and not the length.
        QTest::newRow("neither") << QByteArray("GIF89a\x10\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 26)
                                 << std::optional<XlsxImageSize>();
    }
    void imageSizesAreRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<XlsxImageSize>, size);
        QCOMPARE(XlsxPartWriter::imageDimensions(bytes), size);
    }

    // Guards the test data: if the encoder ignored the progressive flag, the progressive row above
    // would only repeat the baseline one.
    void theProgressiveFixtureIsProgressive() {
        const QByteArray progressive = partWriterImage("jpeg", 64, 48, true);
        QVERIFY(progressive.contains("\xff\xc2"));
        QVERIFY(!progressive.contains("\xff\xc0"));
    }

    void anyBytesAreReadSafely() {
        // Every cut of real images, then random bytes behind each signature: an answer or none, never
        // a read past the end.
        for (const QByteArray &image : {partWriterImage("jpeg", 40, 30), partWriterImage("png", 40, 30)}) {
            // Runs from no bytes at all up to the complete image. A cut may give no size, but if
            // it gives one it must be the true one and not a number read from half a field.
            for (qsizetype cut = 0; cut <= image.size(); ++cut) {
                const auto size = XlsxPartWriter::imageDimensions(image.left(cut));
                QVERIFY(!size || *size == (XlsxImageSize{40, 30}));
            }
        }
        // The fixed seed produces the same bytes on each run, so a failing round can be repeated.
        QRandomGenerator random(20261216);
        // The third start already holds a progressive frame marker, so the random bytes after it
        // land straight in the frame's length and size fields.
        const QByteArray starts[] = {QByteArray("\xff\xd8", 2), QByteArray("\x89PNG\r\n\x1a\n", 8),
                                     QByteArray("\xff\xd8\xff\xc2", 4)};
        for (int round = 0; round < 20000; ++round) {
            QByteArray bytes = starts[round % 3];
            // Between 0 and 79 bytes, so many rounds end inside a header.
            const int length = int(random.bounded(80));
            for (int i = 0; i < length; ++i) {
                bytes.append(char(random.bounded(256)));
            }
            const auto size = XlsxPartWriter::imageDimensions(bytes);
            QVERIFY(!size || (size->width > 0 && size->height > 0));
        }
    }

    // The default box is 330 x 62 pixels and the logo keeps its proportions, so the tighter side
    // decides. For 500 x 100 the factors are 0.66 and 0.62; the smaller gives 310 x 62.
    void logosFitTheTitleBox_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("widthPixels");
        QTest::addColumn<qint64>("heightPixels");
        QTest::newRow("five to one") << partWriterPngHeader(500, 100) << qint64(310) << qint64(62);
        QTest::newRow("square") << partWriterImage("jpeg", 300, 300) << qint64(62) << qint64(62);
        // Here the width decides: the factor 0.33 gives 330 x 16.5 pixels, and the half rounds up
        // to 17.
        QTest::newRow("very wide") << partWriterPngHeader(1000, 50) << qint64(330) << qint64(17);
        // With no readable size the logo gets a fixed 310 x 62, a five to one shape, and is still
        // drawn.
        QTest::newRow("size unreadable") << partWriterPngHeader(0, 40) << qint64(310) << qint64(62);
    }
    void logosFitTheTitleBox() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, widthPixels);
        QFETCH(qint64, heightPixels);
        const XlsxImageSize extent = XlsxPartWriter::logoExtent(bytes);
        // Drawings measure in EMU, 9525 to a pixel at 96 dots per inch; dividing brings the extent
        // back to the pixels of the rows.
        QCOMPARE(qRound(extent.width / 9525.0), widthPixels);
        QCOMPARE(qRound(extent.height / 9525.0), heightPixels);
        const QString drawing = XlsxPartWriter::drawingXml(bytes);
        QCOMPARE(xmlProblem(drawing.toUtf8()), QString());
        QVERIFY(drawing.contains(QStringLiteral(R"(<xdr:ext cx="%1" cy="%2"/>)").arg(extent.width).arg(extent.height)));
        // The default place is the first cell, moved in by 6 pixels across (57150 / 9525) and 3
        // down (28575 / 9525).
        QVERIFY(drawing.contains("<xdr:col>0</xdr:col><xdr:colOff>57150</xdr:colOff><xdr:row>0</xdr:row>"
                                 "<xdr:rowOff>28575</xdr:rowOff>"));
    }

    void aLogoCanSitElsewhereInASmallerBox() {
        // In order: column, offset in the column, row, offset in the row, then the box's width and
        // height. The offsets are in EMU but the box is in pixels. A 500 x 100 logo fits 200 x 40
        // exactly, at a factor of 0.4 both ways.
        const XlsxLogoAnchor anchor{9, 0, 1, 19050, 200, 40};
        const QByteArray logo = partWriterPngHeader(500, 100);
        QCOMPARE(XlsxPartWriter::logoExtent(logo, anchor), (XlsxImageSize{200 * 9525, 40 * 9525}));
        QVERIFY(XlsxPartWriter::drawingXml(logo, anchor)
                    .contains("<xdr:from><xdr:col>9</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
                              "<xdr:rowOff>19050</xdr:rowOff></xdr:from>"));
    }

    void aVeryWideLogoRoundsHalvesAwayFromZero() {
        // 1000 x 50 in a 330 x 62 box: 330 x 16.5 pixels, 157162.5 EMU high.
        QCOMPARE(XlsxPartWriter::logoExtent(partWriterPngHeader(1000, 50)), (XlsxImageSize{3143250, 157163}));
    }

    void packagesHoldTheirPartsInOrder_data() {
        QTest::addColumn<std::optional<QByteArray>>("logo");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("imageDefault");
        const QStringList common{"[Content_Types].xml", "_rels/.rels",
                                 "docProps/app.xml",    "docProps/core.xml",
                                 "xl/workbook.xml",     "xl/_rels/workbook.xml.rels",
                                 "xl/styles.xml",       "xl/worksheets/sheet1.xml"};
        const QStringList logoParts{"xl/worksheets/_rels/sheet1.xml.rels", "xl/drawings/drawing1.xml",
                                    "xl/drawings/_rels/drawing1.xml.rels"};
        QTest::newRow("no logo") << std::optional<QByteArray>() << common << "";
        // Bytes that are neither PNG nor JPEG count as no logo, so the package is the same as
        // without one.
        QTest::newRow("bytes that are no image") << std::optional<QByteArray>("GIF89a....") << common << "";
        // The image is the last entry, which the byte comparison in the test relies on.
        QTest::newRow("PNG") << std::optional(partWriterImage("png", 10, 2))
                             << common + logoParts + QStringList{"xl/media/logo.png"}
                             << R"(<Default Extension="png" ContentType="image/png"/>)";
        QTest::newRow("JPEG") << std::optional(partWriterImage("jpeg", 10, 2))
                              << common + logoParts + QStringList{"xl/media/logo.jpg"}
                              << R"(<Default Extension="jpg" ContentType="image/jpeg"/>)";
    }
    void packagesHoldTheirPartsInOrder() {
        QFETCH(std::optional<QByteArray>, logo);
        QFETCH(QStringList, entries);
        QFETCH(QString, imageDefault);
        XlsxWorkbookContent content;
        content.title = "Yard & Co <North>";
        content.logo = XlsxPartWriter::logoOf(logo);
        // The quotes must be escaped inside an attribute, and the %1 must survive: filling a
        // template with chained QString::arg calls would replace it.
        content.sheets = {{"Sheet \"1\" %1", "<worksheet/>"}};
        content.stylesXml = "<styleSheet/>";
        content.createdAt = QDateTime(QDate(2025, 3, 31), QTime(9, 5, 7, 123), Qt::UTC);
        // The caller supplies the drawing part, and does so only when a logo was recognised;
        // logoOf returns nothing for the first two rows.
        if (content.logo) {
            content.drawingXml = XlsxPartWriter::drawingXml(content.logo->bytes);
        }
        const QByteArray workbook = XlsxPartWriter::package(content);
        const archive::ZipReader reader(workbook);
        // Compares names and order together, so a missing, extra or moved part fails here.
        QCOMPARE(reader.entryNames(), entries);
        for (const QString &name : entries) {
            if (!name.startsWith("xl/media/")) {
                QCOMPARE(xmlProblem(*reader.read(name, 1 << 20)), QString());
            }
        }
        if (content.logo) {
            // The image is stored byte for byte, not encoded again, and its file extension has to
            // match the one in the drawing's relation.
            QCOMPARE(*reader.read(entries.last(), 1 << 20), *logo);
            QVERIFY(workbookPart(workbook, "xl/drawings/_rels/drawing1.xml.rels")
                        .contains("Target=\"../media/logo." + content.logo->extension + "\""));
        }
        const QString types = workbookPart(workbook, "[Content_Types].xml");
        QCOMPARE(types.contains("ContentType=\"image/"), content.logo.has_value());
        if (!imageDefault.isEmpty()) {
            QVERIFY(types.contains(imageDefault));
        }
        QCOMPARE(types.contains("/xl/drawings/drawing1.xml"), content.logo.has_value());
        // The content types have an order of their own: the core properties follow the styles
        // here, although in the archive they come before the workbook.
        QVERIFY(types.indexOf("/xl/workbook.xml") < types.indexOf("/xl/worksheets/sheet1.xml"));
        QVERIFY(types.indexOf("/xl/styles.xml") < types.indexOf("/docProps/core.xml"));

        const QString core = workbookPart(workbook, "docProps/core.xml");
        QVERIFY(core.contains("<dc:title>Yard &amp; Co &lt;North&gt;</dc:title>"));
        // The one creation time is written twice, in UTC and with its milliseconds.
        QCOMPARE(core.count("2025-03-31T09:05:07.123Z"), 2);
        QVERIFY(workbookPart(workbook, "xl/workbook.xml")
                    .contains(R"(<sheet name="Sheet &quot;1&quot; %1" sheetId="1" r:id="rId1"/>)"));
    }

    void severalSheetsAreNumberedUpwards() {
        XlsxWorkbookContent content;
        content.sheets = {{"Summary", "<worksheet/>"}, {"Lines", "<worksheet/>"}, {"Risks", "<worksheet/>"}};
        const QByteArray workbook = XlsxPartWriter::package(content);
        const QString relations = workbookPart(workbook, "xl/_rels/workbook.xml.rels");
        // Relation ids follow the sheets from rId1, and the styles take the next free one: rId4
        // after three sheets. The workbook part refers to sheets by these ids, so both parts have
        // to number them alike.
        QVERIFY(relations.contains(
            "Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet3.xml\""));
        QVERIFY(relations.contains(
            "Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\""));
        QCOMPARE(workbookPart(workbook, "[Content_Types].xml").count("spreadsheetml.worksheet+xml"), 3);
        QVERIFY(workbookPart(workbook, "xl/workbook.xml").contains(R"(<sheet name="Risks" sheetId="3" r:id="rId3"/>)"));
        // A sheet's XML goes into its part unchanged; the middle sheet is read to show that the
        // parts are not swapped.
        QCOMPARE(workbookPart(workbook, "xl/worksheets/sheet2.xml"), QStringLiteral("<worksheet/>"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestXlsxPartWriter)
#include "test_xlsx_part_writer.moc"
