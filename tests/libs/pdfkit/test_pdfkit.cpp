/*
 * Renders small documents to PDF bytes, loads the bytes back with Poppler, and checks what a
 * reader would find: words, their boxes, page sizes, fonts and rendered pixels. Helper builders
 * supply documents, tables, images and word lists with predictable content, and a read-back
 * wrapper answers where that content ended up. Each test builds its own document, so tests share
 * no state and can run in any order. Where a test has a data function, Qt Test runs that first and
 * then calls the test once per row. Positions are in points from the top left of the page, with
 * tolerances for rounding.
 */
#include "async/wait_for.h"
#include "pdfkit/pdfkit.h"

#include <poppler-qt6.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QThread>

#include <atomic>

#include "test_registry.h"

using namespace pellorin::pdfkit;

namespace {

// Owns the loaded PDF and numbers its pages from 0. Bytes that do not load leave the pointer null:
// pages() then answers 0, but page(), text() and words() use the pointer directly, so they need a
// loaded document and an index below pages().
struct ReadBack {
    std::unique_ptr<Poppler::Document> pdf;

    explicit ReadBack(const QByteArray &bytes) : pdf(Poppler::Document::loadFromData(bytes)) { }
    int pages() const { return pdf ? pdf->numPages() : 0; }
    std::unique_ptr<Poppler::Page> page(int index) const { return pdf->page(index); }
    // An empty rectangle asks Poppler for the text of the whole page rather than of a region.
    QString text(int index) const { return page(index)->text(QRectF()); }
    // Every word on the page with its box, in reading order.
    std::vector<std::unique_ptr<Poppler::TextBox>> words(int index) const { return page(index)->textList(); }
    // The line feed after each page keeps the last word of one page from joining the first word of
    // the next, which could hide a match or make a false one. The text of all pages is extracted
    // again on each call.
    QString allText() const {
        QString all;
        for (int i = 0; i < pages(); ++i)
            all += text(i) + QLatin1Char('\n');
        return all;
    }
    // Index of the first page whose text contains `needle`, or -1.
    int pageOf(const QString &needle) const {
        // This is a substring search, so a numbered needle needs its trailing space: "para1" would
        // also be found in "para10", while "para1 " is not. The -1 for a missing needle is lower
        // than any page index, so the order checks that compare with the last page fail for lost
        // text too.
        for (int i = 0; i < pages(); ++i)
            if (text(i).contains(needle))
                return i;
        return -1;
    }
    // Compares whole words, punctuation included, so "Total:" matches but "Total" would not, and a
    // needle with a space in it finds nothing where Poppler splits at spaces. The first match in
    // reading order wins; callers must test the optional before they use it.
    std::optional<QRectF> boxOf(int index, const QString &word) const {
        for (const auto &box : words(index))
            if (box->text() == word)
                return box->boundingBox();
        return std::nullopt;
    }
};

// Takes its argument by value because remove() edits the string in place. Wrapped text comes back
// with line breaks where the source had spaces, so both sides of a comparison go through here and
// only the visible characters and their order count.
QString squeezed(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s+"))); }

// Encodes a single-colour image in memory, giving the same kind of bytes an image file would hold.
// The buffer writes straight into the byte array and must be open before save() runs. JPEG is
// lossy, so a colour read back later can only be compared within limits.
QByteArray imageBytes(QColor colour, QSize size, const char *format = "PNG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// For example, a count of 3 with prefix "w" gives "w0 w1 w2". As each word is different, a
// comparison with the joined string shows a lost, repeated or swapped word, which identical filler
// would hide. A count of 0 gives an empty string.
QString numberedWords(int count, const QString &prefix) {
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QStringLiteral("%1%2").arg(prefix).arg(i);
    return words.join(QLatin1Char(' '));
}

// Gives a document with all three decorations, each with wording of its own, so a test can tell
// from a page's text which of them was drawn. The first-page header stands in for the running one
// on page one and is set in larger type, so the first page can have a little less room for the
// body.
Document pagedDocument(QList<Block> body) {
    Document document;
    document.format = PageFormat::a4(Orientation::Portrait, 40);
    document.header = [](const PageInfo &) { return text(QStringLiteral("Running header"), TextStyle{9}); };
    document.firstPageHeader = [](const PageInfo &) {
        return text(QStringLiteral("Cover header"), TextStyle{14, true});
    };
    // The total is printed on page one as well, so the text is only right if the page count is
    // settled before the first footer is drawn.
    document.footer = [](const PageInfo &page) {
        return text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                    TextStyle{7}.withAlign(TextAlign::Right));
    };
    document.headerSpacing = 10;
    document.footerSpacing = 6;
    document.body = std::move(body);
    return document;
}

// Row r carries r, "row r" and "amt r" as single words, so the cells of one row can be matched up
// after rendering. On A4 with 40-point margins the table is 515.28 wide: 30 goes to the first
// column and the remaining 485.28 is shared 2 to 1, giving 323.52 and 161.76. With 0 rows it
// yields just the columns, header and style, for tests that set their own rows.
Table numberedTable(int rows) {
    Table t;
    t.columns = {TableColumn::fixed(30), TableColumn::flex(2), TableColumn::flex(1, TextAlign::Right)};
    t.headerRows = {TableRow({"NO.", "DESCRIPTION", "AMOUNT"})};
    t.style = TableStyle::ruled();
    t.style.zebra = {QColor(0xF6, 0xF8, 0xFB), Qt::white};
    for (int i = 0; i < rows; ++i)
        t.rows.append(TableRow(
            {QString::number(i + 1), QStringLiteral("row%1 item").arg(i + 1), QStringLiteral("amt%1").arg(i + 1)}));
    return t;
}

} // namespace

// Private slots are the tests; one ending in _data only fills the table that the slot of the same
// name reads with QFETCH, whose variable names must equal the column names. A failed QVERIFY or
// QCOMPARE leaves the function at once, which is why optionals are verified before the lines that
// dereference them.
class TestPdfKit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Expected sizes are width by height, so a landscape row has the two numbers of its portrait
    // form swapped. A3 landscape is reached both through the constructor argument and through
    // landscape(), and the two must agree.
    void pageSizesInPoints_data() {
        QTest::addColumn<PageFormat>("format");
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("A4 portrait") << PageFormat::a4() << QSizeF(595.28, 841.89);
        QTest::newRow("A4 landscape") << PageFormat::a4(Orientation::Landscape, 28) << QSizeF(841.89, 595.28);
        QTest::newRow("A3 landscape") << PageFormat::a3(Orientation::Landscape) << QSizeF(1190.55, 841.89);
        QTest::newRow("A3 turned") << PageFormat::a3().landscape() << QSizeF(1190.55, 841.89);
        QTest::newRow("custom") << PageFormat::custom(400, 300, 10) << QSizeF(400, 300);
    }
    void pageSizesInPoints() {
        QFETCH(PageFormat, format);
        QFETCH(QSizeF, expected);
        Document document;
        document.format = format;
        document.body = {text(QStringLiteral("Hello"))};
        const QByteArray bytes = renderPdf(document);
        QVERIFY(bytes.startsWith("%PDF-"));
        ReadBack pdf(bytes);
        QCOMPARE(pdf.pages(), 1);
        // Both dimensions may be off by up to a point: 595.28 is accepted if it comes back as 595
        // or 596.
        const QSizeF size = pdf.page(0)->pageSizeF();
        // The writer stores whole points.
        QVERIFY2(std::abs(size.width() - expected.width()) <= 1 && std::abs(size.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // Content starts at the margins.
        const auto box = pdf.boxOf(0, QStringLiteral("Hello"));
        QVERIFY(box);
        // The left edge must sit within 1.5 points of the margin. The top check is one-sided,
        // because the word's box may begin a little below the top of its line: up to 4 points
        // lower is accepted, but only half a point higher.
        QVERIFY(std::abs(box->left() - format.margins.left()) < 1.5);
        QVERIFY(box->top() >= format.margins.top() - 0.5 && box->top() < format.margins.top() + 4);
    }

    // Asks the finished file, not the kit, which fonts it carries. Names are matched by substring
    // because an embedded subset can have a tag in front of its font name. Both faces have to be
    // used in the body, since a face with no text need not be in the file at all.
    void bothFontsAreEmbedded() {
        Document document;
        document.body = {text(QStringLiteral("Regular words")),
                         text(QStringLiteral("Bold words"), TextStyle{12, true})};
        ReadBack pdf(renderPdf(document));
        QStringList embedded;
        for (const auto &font : pdf.pdf->fonts())
            if (font.isEmbedded())
                embedded << font.name();
        QVERIFY2(embedded.filter(QStringLiteral("Roboto")).size() >= 2, qPrintable(embedded.join(u", ")));
        QVERIFY2(!embedded.filter(QStringLiteral("Bold")).isEmpty(), qPrintable(embedded.join(u", ")));
    }

    void missingFontFilesGiveAClearError() {
        try {
            // The call has to throw for the test to pass. QFAIL on the next line records the
            // failure and returns, so it does not end up in the handler below. The handler then
            // requires the message to name the exact file that was looked for as well as the text
            // "fonts-roboto", not just the folder.
            detail::loadTheme(QStringLiteral("/nonexistent/fonts"));
            QFAIL("loading fonts from a missing folder succeeded");
        } catch (const PdfError &error) {
            QVERIFY(error.message().contains(QStringLiteral("/nonexistent/fonts/Roboto-Regular.ttf")));
            QVERIFY(error.message().contains(QStringLiteral("fonts-roboto")));
        }
    }

    // Uses enough one-paragraph blocks to fill several pages, then checks the decorations page by
    // page and the body paragraph by paragraph.
    void pageNumbersAndHeadersOnEveryPage() {
        QList<Block> body;
        for (int i = 0; i < 120; ++i)
            body.append(
                text(QStringLiteral("para%1 %2").arg(i).arg(numberedWords(12, QStringLiteral("w"))), TextStyle{10}));
        ReadBack pdf(renderPdf(pagedDocument(body)));
        const int count = pdf.pages();
        // With three pages there is at least one that is neither first nor last, so the running
        // header is seen on a middle page too.
        QVERIFY(count >= 3);
        for (int i = 0; i < count; ++i) {
            const QString pageText = pdf.text(i);
            QVERIFY2(pageText.contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(count)),
                     qPrintable(pageText.right(80)));
            // Comparing the two booleans checks presence and absence together: the cover header
            // must be on page 0 and must be missing from all later pages, and the next line
            // demands the reverse of the running header.
            QCOMPARE(pageText.contains(QStringLiteral("Cover header")), i == 0);
            QCOMPARE(pageText.contains(QStringLiteral("Running header")), i > 0);
        }
        // The body flows in order, every paragraph exactly once, never under the footer.
        int lastPage = 0;
        for (int i = 0; i < 120; ++i) {
            const QString needle = QStringLiteral("para%1 ").arg(i);
            const int page = pdf.pageOf(needle);
            // Paragraphs may stay on the page of the one before or move forward, never back. A
            // paragraph that was lost gives -1 and fails here as well; the count that follows
            // catches one that was drawn twice, for instance on both sides of a page break.
            QVERIFY2(page >= lastPage, qPrintable(needle));
            QCOMPARE(pdf.allText().count(needle), 1);
            lastPage = page;
        }
        for (int i = 0; i < count; ++i) {
            // The footer's first word gives the line that body text may not cross. Its box is read
            // again for each page instead of being assumed to stay at one height.
            const auto footer = pdf.boxOf(i, QStringLiteral("Page"));
            QVERIFY(footer);
            for (const auto &word : pdf.words(i))
                if (word->text().startsWith(QLatin1String("para")))
                    QVERIFY(word->boundingBox().bottom() <= footer->top());
        }
    }

    // A portrait run followed by a landscape section: each page has its run's size, margins and
    // decorations, and page numbers count across the whole document.
    void sectionsKeepTheirOwnFormat() {
        // The first run has zero margins and no header or footer, while the appendix has all of
        // them, so anything that leaks from one run into the other becomes visible.
        Document document;
        document.format = PageFormat::a4(Orientation::Portrait, 0);
        document.body = {text(QStringLiteral("Cover"))};
        DocumentSection appendix;
        appendix.format = PageFormat::a4(Orientation::Landscape, 30);
        appendix.header = [](const PageInfo &) { return text(QStringLiteral("Appendix header")); };
        appendix.footer = [](const PageInfo &page) {
            return text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount));
        };
        for (int i = 0; i < 60; ++i)
            appendix.body.append(text(QStringLiteral("line%1 ").arg(i) + numberedWords(6, QStringLiteral("x"))));
        document.sections = {appendix};
        ReadBack pdf(renderPdf(document));
        const int count = pdf.pages();
        QVERIFY(count >= 3);
        QVERIFY(pdf.page(0)->pageSizeF().height() > pdf.page(0)->pageSizeF().width());
        // The footer belongs to the appendix only, so the cover must not show it, even though the
        // cover is counted: the first appendix page says "Page 2 of" the total.
        QVERIFY(!pdf.text(0).contains(QStringLiteral("Page")));
        const auto cover = pdf.boxOf(0, QStringLiteral("Cover"));
        QVERIFY(cover && cover->left() < 1.5);
        for (int i = 1; i < count; ++i) {
            QVERIFY(pdf.page(i)->pageSizeF().width() > pdf.page(i)->pageSizeF().height());
            QVERIFY(pdf.text(i).contains(QStringLiteral("Appendix header")));
            QVERIFY(pdf.text(i).contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(count)));
        }
        // The appendix opens on a page of its own right after the cover, and its last line appears
        // exactly once, so nothing was dropped at the end of the section.
        QCOMPARE(pdf.pageOf(QStringLiteral("line0 ")), 1);
        QCOMPARE(pdf.allText().count(QStringLiteral("line59 ")), 1);

        // Without a body the document starts with its first section.
        document.body.clear();
        // One page fewer means that just the cover went: an empty first run must not leave a blank
        // page in front of the section. The sections were assigned earlier and are not touched by
        // clearing the body.
        QCOMPARE(ReadBack(renderPdf(document)).pages(), count - 1);
    }

    // 150 rows need several pages, which puts page breaks between rows. The checks cover the
    // repeated header, the rows' order and wholeness, and the placing of the right-aligned column.
    void tableHeaderRepeatsAndRowsStayWhole() {
        Document document = pagedDocument({text(QStringLiteral("Register")), table(numberedTable(150))});
        ReadBack pdf(renderPdf(document));
        QVERIFY(pdf.pages() >= 3);
        for (int i = 0; i < pdf.pages(); ++i) {
            const QString pageText = pdf.text(i);
            QVERIFY2(pageText.contains(QStringLiteral("DESCRIPTION")),
                     qPrintable(QStringLiteral("page %1").arg(i + 1)));
        }
        // Each row's cells land on one page, rows in order, none lost or repeated.
        QMultiHash<QString, int> pagesOfWord;
        // Maps each word to the page of every one of its occurrences, so the number of values is
        // the number of times the word was drawn. Keys are whole words, so "row1" does not pick up
        // "row10", and the pages are read once rather than once per row.
        for (int i = 0; i < pdf.pages(); ++i)
            for (const auto &word : pdf.words(i))
                pagesOfWord.insert(word->text(), i);
        int lastPage = 0;
        for (int r = 1; r <= 150; ++r) {
            const QList<int> itemPages = pagesOfWord.values(QStringLiteral("row%1").arg(r));
            const QList<int> amountPages = pagesOfWord.values(QStringLiteral("amt%1").arg(r));
            QCOMPARE(itemPages.size(), 1);
            // Both lists must hold the same single page. This one comparison therefore shows that
            // the amount was drawn once and that it shares the page of its description.
            QCOMPARE(amountPages, itemPages);
            QVERIFY(itemPages.front() >= lastPage);
            lastPage = itemPages.front();
        }
        // The earlier loop showed the header on each page; an equal total now rules out a page
        // that has it twice.
        QCOMPARE(pagesOfWord.values(QStringLiteral("DESCRIPTION")).size(), pdf.pages());
        // The right-aligned column ends at the cell's inner edge.
        const auto amount = pdf.boxOf(0, QStringLiteral("amt1"));
        QVERIFY(amount);
        // 595.28 less the 40-point margin and the 4-point cell inset gives 551.28. The word's
        // right edge has to come within 1.5 points of that.
        const qreal rightEdge = PageFormat::a4().size.width() - 40 - 4;
        QVERIFY2(std::abs(amount->right() - rightEdge) < 1.5, qPrintable(QString::number(amount->right())));
    }

    // Puts a row that no single page can hold between two short ones. The short rows show where
    // the tall row starts and that the table carries on after it.
    void rowTallerThanAPageSplitsWithoutLoss() {
        Table t = numberedTable(0);
        const QString longText = numberedWords(1500, QStringLiteral("z"));
        t.rows = {TableRow({"1", "first row", "a"}), TableRow({"2", longText, "tail-cell"}),
                  TableRow({"3", "last row", "c"})};
        ReadBack pdf(renderPdf(pagedDocument({table(t)})));
        QVERIFY(pdf.pages() >= 3);
        QString words;
        for (int i = 0; i < pdf.pages(); ++i) {
            QVERIFY(pdf.text(i).contains(QStringLiteral("DESCRIPTION")));
            // Only the long cell has words starting with "z", so collecting them page by page
            // rebuilds its text across the splits without the repeated headers. Equality with the
            // source string proves that no word was lost, repeated or moved at a page break.
            for (const auto &box : pdf.words(i))
                if (box->text().startsWith(QLatin1Char('z')))
                    words += box->text() + QLatin1Char(' ');
        }
        QCOMPARE(words.trimmed(), longText);
        QCOMPARE(pdf.pageOf(QStringLiteral("first row")), 0);
        // The tall row starts on a fresh page rather than filling what the first row left.
        QCOMPARE(pdf.pageOf(QStringLiteral("z0 ")), 1);
        // The short cell beside the long one is drawn with the first part of the split row and is
        // not pushed on to its last part.
        QCOMPARE(pdf.pageOf(QStringLiteral("tail-cell")), 1);
        QCOMPARE(pdf.pageOf(QStringLiteral("last row")), pdf.pages() - 1);
    }

    // A table starting low on a page whose first row does not fit below its header moves whole to
    // the next page: the row is not cut between its lines to fill the little room left.
    void tableLowOnAPageMovesItsWrappingFirstRowWhole() {
        Table t = numberedTable(0);
        // 300 words wrap to more lines than the space left on page 0 can take, yet the row fits on
        // a fresh page, so moving it is possible without splitting it.
        const QString wrapping = numberedWords(300, QStringLiteral("w"));
        t.rows = {TableRow({"1", wrapping, "first-amount"}), TableRow({"2", "second row", "b"})};
        Document document;
        document.format = PageFormat::a4(Orientation::Portrait, 40);
        // 100 pt of the 761.89 pt body are left: room for the header and a few lines, not the row.
        document.body = {vspace(661.89), table(t)};
        ReadBack pdf(renderPdf(document));
        QCOMPARE(pdf.pages(), 2);
        // The column header must not stay behind on page 0 without a row below it; it moves
        // together with the first row.
        QVERIFY(!pdf.text(0).contains(QStringLiteral("DESCRIPTION")));
        QString words;
        for (const auto &box : pdf.words(1))
            if (box->text().startsWith(QLatin1Char('w')))
                words += box->text() + QLatin1Char(' ');
        QCOMPARE(words.trimmed(), wrapping);
        QCOMPARE(pdf.pageOf(QStringLiteral("first-amount")), 1);
        QCOMPARE(pdf.pageOf(QStringLiteral("second row")), 1);
    }

    // Each row names a text, the box width in points and the least number of lines it must take.
    // The minimum is enough because the exact count depends on glyph widths.
    void wrappingKeepsEveryCharacter_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("minLines");
        QTest::newRow("words") << numberedWords(60, QStringLiteral("word")) << 200.0 << 5;
        // 37 letters without a space cannot fit in 40 points, so the break has to fall inside the
        // word. The distinct ending shows that the tail of the word survives.
        QTest::newRow("over-long word") << QStringLiteral("x").repeated(30) + QStringLiteral("ENDMARK") << 40.0 << 3;
        QTest::newRow("hard breaks") << QStringLiteral("alpha\nbeta\ngamma delta") << 300.0 << 3;
        // Not even one letter fits in 1 point. Wrapping must still move forward by a letter per
        // line, giving the three lines a, b and c, instead of stopping or looping.
        QTest::newRow("narrower than a letter") << QStringLiteral("abc") << 1.0 << 3;
        // A carriage return is dropped, even inside a word; with a line feed it is one break.
        QTest::newRow("carriage returns") << QStringLiteral("alpha\r\nbeta gam\rma") << 300.0 << 2;
    }
    void wrappingKeepsEveryCharacter() {
        QFETCH(QString, content);
        QFETCH(qreal, width);
        QFETCH(int, minLines);
        Document document;
        document.body = {box(text(content), BoxStyle{}.withWidth(width))};
        ReadBack pdf(renderPdf(document));
        QCOMPARE(pdf.pages(), 1);
        QCOMPARE(squeezed(pdf.text(0)), squeezed(content));
        QSet<int> lineTops;
        const qreal left = document.format.margins.left();
        for (const auto &word : pdf.words(0)) {
            // Words on one line share a rounded top, so the size of the set is the number of
            // lines. Duplicates fall away by themselves.
            lineTops.insert(qRound(word->boundingBox().top()));
            // No word may stick out of its box by more than half a point. The floor of 8 is for
            // the 1-point row, where a single letter is wider than the box: there the limit is
            // left + 8.5, while the 40-point row keeps left + 40.5.
            QVERIFY2(word->boundingBox().right() <= left + std::max<qreal>(width, 8) + 0.5, qPrintable(word->text()));
        }
        QVERIFY2(lineTops.size() >= minLines, qPrintable(QString::number(lineTops.size())));
    }

    // The expected distance between lines is natural height times factor plus extra. Line height
    // multiplies and line spacing adds, and no row sets both, so a failing row points to one of
    // them.
    void lineHeightAndSpacingSetThePitch_data() {
        QTest::addColumn<qreal>("lineHeight");
        QTest::addColumn<qreal>("lineSpacing");
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<qreal>("extra");
        QTest::newRow("natural") << 1.0 << 0.0 << 1.0 << 0.0;
        QTest::newRow("double") << 2.0 << 0.0 << 2.0 << 0.0;
        QTest::newRow("two points more") << 1.0 << 2.0 << 1.0 << 2.0;
    }
    void lineHeightAndSpacingSetThePitch() {
        QFETCH(qreal, lineHeight);
        QFETCH(qreal, lineSpacing);
        QFETCH(qreal, factor);
        QFETCH(qreal, extra);
        TextStyle style{10};
        style.lineHeight = lineHeight;
        style.lineSpacing = lineSpacing;
        Document document;
        document.body = {text(QStringLiteral("first\nsecond\nthird"), style),
                         text(QStringLiteral("next"), TextStyle{10})};
        ReadBack pdf(renderPdf(document));
        const auto first = pdf.boxOf(0, QStringLiteral("first"));
        const auto second = pdf.boxOf(0, QStringLiteral("second"));
        const auto third = pdf.boxOf(0, QStringLiteral("third"));
        const auto next = pdf.boxOf(0, QStringLiteral("next"));
        QVERIFY(first && second && third && next);
        // Measures one line at the same font size with default line settings, so the test depends
        // on no fixed font metric. The width of 100 only has to be wide enough to keep the single
        // letter on one line.
        const qreal natural = Measurer().blockSize(text(QStringLiteral("x"), TextStyle{10}), 100).height();
        QVERIFY(std::abs(second->top() - first->top() - (natural * factor + extra)) < 0.6);
        QVERIFY(std::abs(third->top() - second->top() - (natural * factor + extra)) < 0.6);
        // The block is three lines and two gaps tall (no gap after the last line); a taller line
        // keeps its glyphs centred, so the first glyphs sit half the extra height lower.
        const qreal blockHeight = 3 * natural * factor + 2 * extra;
        // With natural height N, the doubled row gives a block of 6N whose first glyphs sit N/2
        // down, so "next" must start 5.5N below "first". For two extra points it is 3N + 4 with no
        // shift, since the gaps lie between lines and do not make a line taller.
        QVERIFY(std::abs(next->top() - first->top() - (blockHeight - (natural * factor - natural) / 2)) < 0.6);
    }

    void maxLinesEndWithEllipsis() {
        Document document;
        document.body = {
            box(text(numberedWords(80, QStringLiteral("n")), TextStyle{}.withMaxLines(2)), BoxStyle{}.withWidth(200)),
            text(QStringLiteral("after"))};
        ReadBack pdf(renderPdf(document));
        // The block after the clipped text is left out of the count, as it would add a third line.
        // Its presence gives the clipped block something to stand before.
        QSet<int> lineTops;
        for (const auto &word : pdf.words(0))
            if (word->text() != QLatin1String("after"))
                lineTops.insert(qRound(word->boundingBox().top()));
        QCOMPARE(lineTops.size(), 2);
        // The ellipsis shows that the cut is marked. The first word must still be there and the
        // last must be gone, so it is the end of the text that was given up.
        QVERIFY(pdf.text(0).contains(QChar(0x2026)));
        QVERIFY(pdf.text(0).contains(QStringLiteral("n0 ")));
        QVERIFY(!pdf.text(0).contains(QStringLiteral("n79")));
    }

    void richTextKeepsSpansOnOneLine() {
        Document document;
        document.body = {richText({Span{QStringLiteral("Total: "), 10, false, Qt::black},
                                   Span{QStringLiteral("£1,250"), 10, true, Qt::red},
                                   Span{QStringLiteral(" net"), 8, false, Qt::gray}})};
        ReadBack pdf(renderPdf(document));
        // The spaces between the spans are part of the spans' own text, so this also shows that
        // they survive a change of size, weight or colour.
        QCOMPARE(pdf.text(0).simplified(), QStringLiteral("Total: £1,250 net"));
        const auto total = pdf.boxOf(0, QStringLiteral("Total:"));
        const auto amount = pdf.boxOf(0, QStringLiteral("£1,250"));
        QVERIFY(total && amount);
        QVERIFY(amount->left() > total->right());
        QVERIFY(std::abs(amount->center().y() - total->center().y()) < 3);
    }

    // Words are drawn one space apart, whatever separated them and however the spans cut them; a
    // line's own width (read when it is aligned right or centred) counts exactly what is drawn.
    void wordsStandOneSpaceApart_data() {
        // Spans hold the pieces as they are handed to the kit; the reference is the same sentence
        // typed cleanly.
        QTest::addColumn<QStringList>("spans");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<TextAlign>("align");
        const QString words = QStringLiteral("Structural steel package 12, floor");
        // Five variants times three alignments give 15 rows. Left alignment alone would miss a
        // line measured too wide: its first word stays put, whereas right or centred text shifts
        // by all or half of the surplus.
        for (const auto &[name, align] : {std::pair{"left", TextAlign::Left}, std::pair{"right", TextAlign::Right},
                                          std::pair{"centred", TextAlign::Center}}) {
            QTest::addRow("doubled spaces, %s", name)
                << QStringList{QStringLiteral("Structural steel  package 12,   floor")} << words << align;
            QTest::addRow("tabs, %s", name)
                << QStringList{QStringLiteral("Structural\tsteel package\t12, floor")} << words << align;
            QTest::addRow("spaces around, %s", name)
                << QStringList{QStringLiteral("  Structural steel package 12, floor  ")} << words << align;
            QTest::addRow("carriage return in a word, %s", name)
                << QStringList{QStringLiteral("Struc\rtural steel package 12, floor")} << words << align;
            QTest::addRow("spans cutting words, %s", name)
                << QStringList{QStringLiteral("Struct"), QStringLiteral("ural steel pack"), QStringLiteral("age 12,"),
                               QStringLiteral(" floor")}
                << words << align;
        }
    }
    void wordsStandOneSpaceApart() {
        QFETCH(QStringList, spans);
        QFETCH(QString, reference);
        QFETCH(TextAlign, align);
        const TextStyle style = TextStyle{9}.withAlign(align);
        QList<Span> variant;
        for (const QString &part : spans)
            variant.append(Span::of(part, style));
        Document document;
        // Draws the clean sentence and the variant in two boxes of equal width and style, one
        // below the other, so that their words can be compared by horizontal position alone.
        document.body = {box(text(reference, style), BoxStyle{}.withWidth(300)),
                         box(richText(variant, style), BoxStyle{}.withWidth(300))};
        ReadBack pdf(renderPdf(document));
        const auto words = pdf.words(0);
        // Five words come from the reference and five from the variant. The count must be checked
        // first, because the loop pairs word i with word i + 5; a word torn apart at a span border
        // would change the count and break that pairing.
        QCOMPARE(int(words.size()), 10);
        for (std::size_t i = 0; i < 5; ++i) {
            const auto &expected = *words[i];
            const auto &drawn = *words[i + 5];
            QCOMPARE(drawn.text(), expected.text());
            QVERIFY2(std::abs(drawn.boundingBox().left() - expected.boundingBox().left()) < 0.01,
                     qPrintable(QStringLiteral("%1 at %2, not %3")
                                    .arg(drawn.text())
                                    .arg(drawn.boundingBox().left())
                                    .arg(expected.boundingBox().left())));
        }
    }

    // Both boxes are 100 wide, so B's place follows from the content width W: 100 right after A,
    // or W - 100 when pushed to the end. Centred, the pair is 200 wide and starts at W/2 - 100,
    // which puts B at W/2. Enum values travel through the data table as int and are cast back in
    // the test.
    void rowAlignmentPlacesChildren_data() {
        QTest::addColumn<int>("main");
        QTest::addColumn<qreal>("expectedLeft"); // of "B", relative to the content's left edge
        const qreal content = PageFormat::a4().contentWidth();
        QTest::newRow("start") << int(MainAlign::Start) << 100.0;
        QTest::newRow("end") << int(MainAlign::End) << content - 100.0;
        QTest::newRow("space between") << int(MainAlign::SpaceBetween) << content - 100.0;
        QTest::newRow("center") << int(MainAlign::Center) << content / 2;
    }
    void rowAlignmentPlacesChildren() {
        QFETCH(int, main);
        QFETCH(qreal, expectedLeft);
        // Fixed sizes make the result depend on the alignment only and not on how wide the letters
        // are.
        BoxStyle fixed;
        fixed.width = 100;
        fixed.height = 20;
        Document document;
        FlexOptions options;
        options.main = MainAlign(main);
        document.body = {row({box(text(QStringLiteral("A")), fixed), box(text(QStringLiteral("B")), fixed)}, options)};
        ReadBack pdf(renderPdf(document));
        const auto b = pdf.boxOf(0, QStringLiteral("B"));
        QVERIFY(b);
        QVERIFY2(std::abs(b->left() - document.format.margins.left() - expectedLeft) < 1.5,
                 qPrintable(QString::number(b->left())));
    }

    // A 10-point line in a 72-point box has its centre 5 below the top at the start, 36 in the
    // middle and 72 - 5 = 67 at the end.
    void crossAlignmentInAFixedHeightBox_data() {
        QTest::addColumn<int>("cross");
        QTest::addColumn<qreal>("expectedCentre"); // of "small", below the box's top
        QTest::newRow("start") << int(CrossAlign::Start) << 5.0;
        QTest::newRow("center") << int(CrossAlign::Center) << 36.0;
        QTest::newRow("end") << int(CrossAlign::End) << 67.0;
    }
    void crossAlignmentInAFixedHeightBox() {
        QFETCH(int, cross);
        QFETCH(qreal, expectedCentre);
        FlexOptions options;
        options.cross = CrossAlign(cross);
        TextStyle small{8};
        // Line height is a multiple of the natural height, so dividing 10 by the measured height
        // yields the factor for a 10-point line; a natural height of 8 would need 1.25. The style
        // must still have its default line height when it is measured here.
        small.lineHeight =
            10.0 / Measurer().blockSize(text(QStringLiteral("x"), small), 100).height(); // a 10-point line
        Document document;
        document.body = {box(row({text(QStringLiteral("small"), small)}, options), BoxStyle{}.withHeight(72)),
                         text(QStringLiteral("below"))};
        ReadBack pdf(renderPdf(document));
        const auto word = pdf.boxOf(0, QStringLiteral("small"));
        const auto below = pdf.boxOf(0, QStringLiteral("below"));
        QVERIFY(word && below);
        const qreal top = document.format.margins.top();
        QVERIFY2(std::abs(word->center().y() - top - expectedCentre) < 2,
                 qPrintable(QString::number(word->center().y() - top)));
        // The box keeps its full 72 points although its content is only 10 tall, so the next block
        // starts below all of it.
        QVERIFY(below->top() >= top + 72);
    }

    // The spacer takes its 100 points first and the rest is shared 1 to 2. With 300 points free,
    // "Right" would end at 100 + 100 = 200, and "Mid", in a cell from 200 to 400, would be centred
    // on 300.
    void flexChildrenShareTheFreeWidth() {
        Document document;
        document.body = {
            row({hspace(100), expanded(text(QStringLiteral("Right"), TextStyle{}.withAlign(TextAlign::Right)), 1),
                 expanded(text(QStringLiteral("Mid"), TextStyle{}.withAlign(TextAlign::Center)), 2)})};
        ReadBack pdf(renderPdf(document));
        const qreal left = document.format.margins.left();
        const qreal free = document.format.contentWidth() - 100;
        const auto right = pdf.boxOf(0, QStringLiteral("Right"));
        const auto mid = pdf.boxOf(0, QStringLiteral("Mid"));
        QVERIFY(right && mid);
        QVERIFY2(std::abs(right->right() - (left + 100 + free / 3)) < 1.5, qPrintable(QString::number(right->right())));
        QVERIFY2(std::abs(mid->center().x() - (left + 100 + free / 3 + free / 3)) < 1.5,
                 qPrintable(QString::number(mid->center().x())));
    }

    void imagesLandInTheirBox_data() {
        // Contain uses the largest scale at which both sides fit: 400 x 100 is halved to 200 x 50,
        // leaving 25 above and below, or 50 above when aligned to the bottom. 50 x 100 already
        // fits the height and leaves 75 on either side. Cover scales 50 x 100 by 4 to 200 x 400
        // and must be cut to the box; Fill stretches to it.
        QTest::addColumn<int>("fit");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QRectF>("inked"); // relative to the box at (margin, margin + 50), 200 x 100
        QTest::newRow("contain wide") << int(ImageFit::Contain) << QSize(400, 100) << QRectF(0, 25, 200, 50);
        QTest::newRow("contain tall") << int(ImageFit::Contain) << QSize(50, 100) << QRectF(75, 0, 50, 100);
        QTest::newRow("contain bottom left") << int(ImageFit::Contain) << QSize(400, 100) << QRectF(0, 50, 200, 50);
        QTest::newRow("jpeg fill") << int(ImageFit::Fill) << QSize(60, 40) << QRectF(0, 0, 200, 100);
        QTest::newRow("cover") << int(ImageFit::Cover) << QSize(50, 100) << QRectF(0, 0, 200, 100);
        QTest::newRow("fill") << int(ImageFit::Fill) << QSize(50, 100) << QRectF(0, 0, 200, 100);
    }
    void imagesLandInTheirBox() {
        QFETCH(int, fit);
        QFETCH(QSize, pixels);
        QFETCH(QRectF, inked);
        Document document;
        document.format = PageFormat::custom(400, 300, 20);
        // The row's name selects the alignment here and the image format on the next line, so
        // renaming a row in the data function changes what is tested.
        const bool bottomLeft = QByteArray(QTest::currentDataTag()) == "contain bottom left";
        const char *format = QByteArray(QTest::currentDataTag()).startsWith("jpeg") ? "JPEG" : "PNG";
        document.body = {vspace(50),
                         image(imageBytes(Qt::red, pixels, format),
                               ImageOptions{200, 100, ImageFit(fit),
                                            bottomLeft ? Qt::AlignLeft | Qt::AlignBottom : Qt::AlignCenter})};
        ReadBack pdf(renderPdf(document));
        // At 72 dots per inch a pixel is one point, so page positions serve directly as pixel
        // positions.
        const QImage rendered = pdf.page(0)->renderToImage(72, 72);
        // Moves the expected area from box to page coordinates: the 20-point margin on both axes,
        // plus the 50-point spacer vertically.
        const QRectF area = inked.translated(20, 70);
        auto isRed = [&](QPointF p) {
            // Limits instead of an exact colour allow for JPEG loss and edge smoothing. White
            // paper fails the test through its high green and blue.
            const QColor c = rendered.pixelColor(p.toPoint());
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        QVERIFY(isRed(area.center()));
        QVERIFY(isRed(area.topLeft() + QPointF(2, 2)));
        QVERIFY(isRed(area.bottomRight() - QPointF(2, 2)));
        // Just inside the corners must be red and just outside must not, which pins the drawn area
        // to within about 2 points on each side. For a cover image this also proves that the
        // overhang is clipped.
        QVERIFY(!isRed(area.topLeft() - QPointF(2, 2)));
        QVERIFY(!isRed(area.bottomRight() + QPointF(2, 2)));
    }

    void spannedCellsAndMalformedTables() {
        // The heading goes between the two normal rows. Its empty first cell plus a cell spanning
        // two columns make up the table's three columns.
        Table t = numberedTable(2);
        t.rows.insert(
            1, TableRow({TableCell(QString()),
                         TableCell(
                             QStringLiteral("STAGE HEADING THAT SPANS THE DESCRIPTION AND AMOUNT COLUMNS OF THE TABLE"),
                             TextStyle{8, true, Qt::white})
                             .withSpan(2)
                             .withBackground(Qt::darkGray)}));
        Document document;
        document.body = {table(t)};
        ReadBack pdf(renderPdf(document));
        // One line: the label runs across the description and amount columns.
        QSet<int> tops;
        // The heading's first and last words must have the same top, which means that it did not
        // wrap. Its white text is still found, since extraction does not look at colour.
        for (const auto &word : pdf.words(0))
            if (word->text() == QLatin1String("STAGE") || word->text() == QLatin1String("TABLE"))
                tops.insert(qRound(word->boundingBox().top()));
        QCOMPARE(tops.size(), 1);
        const qreal descriptionRight =
            document.format.margins.left() + 30 + (document.format.contentWidth() - 30) * 2 / 3;
        // Ending to the right of the description column, which closes at 30 plus two thirds of the
        // remaining width, shows that the text really uses the second column's space.
        QVERIFY(pdf.boxOf(0, QStringLiteral("TABLE"))->right() > descriptionRight);

        // Two malformed tables must be refused with an error: a row with four cells against three
        // columns, and a table without any columns.
        Table tooWide = numberedTable(0);
        tooWide.rows = {TableRow({"1", "2", "3", "4"})};
        document.body = {table(tooWide)};
        QVERIFY_THROWS_EXCEPTION(PdfError, renderPdf(document));
        document.body = {table(Table{})};
        QVERIFY_THROWS_EXCEPTION(PdfError, renderPdf(document));
    }

    void unreadableImageIsAnError() {
        Document document;
        // The block is created outside the throwing check, so accepting the bytes here has to
        // succeed; the error is expected only from rendering.
        document.body = {image(QByteArray("not an image"))};
        QVERIFY_THROWS_EXCEPTION(PdfError, renderPdf(document));
    }

    // The 40 lines leave too little of page 0 for the kept block, which therefore goes to page 1
    // as a whole, title and last word together. The top-level break then opens page 2, and the
    // break nested in a padded box still works and opens page 3.
    void keepTogetherMovesAndPageBreakStarts() {
        QList<Block> body;
        for (int i = 0; i < 40; ++i)
            body.append(text(QStringLiteral("fill%1").arg(i), TextStyle{12}));
        body.append(
            keepTogether(column({text(QStringLiteral("kept-title")), text(numberedWords(400, QStringLiteral("k")))})));
        body.append(pageBreak());
        body.append(
            box(column({text(QStringLiteral("after-break")), pageBreak(), text(QStringLiteral("nested-break"))}),
                BoxStyle{}.withPadding(4)));
        ReadBack pdf(renderPdf(pagedDocument(body)));
        const int title = pdf.pageOf(QStringLiteral("kept-title"));
        QCOMPARE(pdf.pageOf(QStringLiteral("fill39")), 0);
        QCOMPARE(title, 1);
        QCOMPARE(pdf.pageOf(QStringLiteral("k399")), 1);
        QCOMPARE(pdf.pageOf(QStringLiteral("after-break")), 2);
        QCOMPARE(pdf.pageOf(QStringLiteral("nested-break")), 3);
        QCOMPARE(pdf.pages(), 4);
        QVERIFY(!pdf.text(2).contains(QStringLiteral("k399")));
    }

    void breakUnlessRoomWaitsForTooLittleRoom_data() {
        // A filler of 661.89 leaves exactly 100 points. Needs of 80 and 99 fit and stay on page 0,
        // while 120 does not and moves on to page 1.
        QTest::addColumn<qreal>("used");
        QTest::addColumn<qreal>("needed");
        QTest::addColumn<int>("page");
        // The page holds 761.89 pt of body (A4 with 40 pt margins, no decorations).
        QTest::newRow("enough room stays") << 661.89 << 80.0 << 0;
        QTest::newRow("just enough room stays") << 661.89 << 99.0 << 0;
        QTest::newRow("too little room breaks") << 661.89 << 120.0 << 1;
        // 2000 points fit on no page. Breaking on an empty page would only leave it blank and gain
        // no room, so the title stays where it is.
        QTest::newRow("empty page never breaks") << 0.0 << 2000.0 << 0;
    }
    void breakUnlessRoomWaitsForTooLittleRoom() {
        QFETCH(qreal, used);
        QFETCH(qreal, needed);
        QFETCH(int, page);
        Document document;
        document.format = PageFormat::a4(Orientation::Portrait, 40);
        // The spacer is left out entirely for 0, so that the page is empty when the conditional
        // break is reached.
        if (used > 0) {
            document.body << vspace(used);
        }
        document.body << pageBreakUnlessRoom(needed) << text(QStringLiteral("section-title"));
        // Inside a column it is only an empty block.
        document.body << column(
            {text(QStringLiteral("in-column")), pageBreakUnlessRoom(5000), text(QStringLiteral("after-column-break"))});
        ReadBack pdf(renderPdf(document));
        QCOMPARE(pdf.pageOf(QStringLiteral("section-title")), page);
        // 5000 points are more than any page has, so a break acting inside the column would
        // separate the two texts.
        QCOMPARE(pdf.pageOf(QStringLiteral("after-column-break")), pdf.pageOf(QStringLiteral("in-column")));
    }

    void blocksTallerThanAPageNeverFail_data() {
        QTest::addColumn<int>("overflow");
        QTest::newRow("scaled painter") << int(PainterOverflow::Scale);
        QTest::newRow("clipped painter") << int(PainterOverflow::Clip);
    }
    // A 2000-point painter is far taller than the page. It must be called once, not once per page,
    // and must be given its full height whether the result is then scaled or clipped. The label is
    // drawn near the top so that it survives both ways, and the text after it starts on the next
    // page.
    void blocksTallerThanAPageNeverFail() {
        QFETCH(int, overflow);
        // The callback writes to these two through references, so they have to be declared before
        // the document and outlive the rendering.
        std::atomic<int> calls = 0;
        QRectF seen;
        Document document = pagedDocument({
            painter(
                2000,
                [&](QPainter &p, const QRectF &box) {
                    ++calls;
                    seen = box;
                    p.fillRect(box, Qt::blue);
                    p.setFont(pdfFont(8));
                    p.drawText(QPointF(10, 20), QStringLiteral("gantt-label"));
                },
                PainterOptions{std::nullopt, PainterOverflow(overflow)}),
            text(QStringLiteral("below")),
        });
        ReadBack pdf(renderPdf(document));
        QCOMPARE(calls.load(), 1);
        QCOMPARE(seen.height(), 2000.0);
        QCOMPARE(pdf.pageOf(QStringLiteral("gantt-label")), 0);
        QCOMPARE(pdf.pageOf(QStringLiteral("below")), 1);
        // Nothing of the painter spills over the footer.
        const QImage rendered = pdf.page(0)->renderToImage(72, 72);
        const auto footer = pdf.boxOf(0, QStringLiteral("Page"));
        QVERIFY(footer);
        // The sampled column lies 20 points inside the left margin, where the painter's blue fill
        // would show if it reached that far down. White passes through its high red; pure blue,
        // with red 0 and blue 255, fails both halves of the check.
        const QColor underFooter = rendered.pixelColor(QPoint(60, int(footer->bottom()) + 3));
        QVERIFY(underFooter.blue() < 200 || underFooter.red() > 200);
    }

    // Whatever the measurer says about width and line count has to hold for the drawn page, since
    // callers may plan a layout from those numbers.
    void measuredIsDrawn() {
        const QString sentence = numberedWords(40, QStringLiteral("m"));
        const TextStyle style{9, true};
        Measurer measurer;
        const qreal width = measurer.textWidth(QStringLiteral("Measured"), style);
        const int lines = measurer.lineCount(sentence, style, 150);
        QCOMPARE(measurer.blockSize(text(sentence, style), 150).width() <= 150, true);

        Document document;
        document.body = {text(QStringLiteral("Measured"), style),
                         box(text(sentence, style), BoxStyle{}.withWidth(150))};
        ReadBack pdf(renderPdf(document));
        const auto drawn = pdf.boxOf(0, QStringLiteral("Measured"));
        QVERIFY(drawn);
        QVERIFY2(std::abs(drawn->width() - width) < 1,
                 qPrintable(QStringLiteral("%1 vs %2").arg(drawn->width()).arg(width)));
        // The letter comparison is case-sensitive, so the separate word "Measured" is not counted
        // as a line of the sentence.
        QSet<int> tops;
        for (const auto &word : pdf.words(0))
            if (word->text().startsWith(QLatin1Char('m')))
                tops.insert(qRound(word->boundingBox().top()));
        QCOMPARE(tops.size(), lines);
        // Makes sure that the sentence really wrapped; with a single line the comparison above
        // would prove little.
        QVERIFY(lines > 3);
    }

    // Widths are remembered per text; a text measured in one face must never answer for another, and
    // what is remembered must equal a first measurement, however much was measured in between.
    void widthsBelongToTheirFace_data() {
        // Regular and bold are tried in both orders, because a mix-up would show only for the face
        // that is measured second. Size is varied alone in one row, and another adds letters
        // beyond Latin.
        QTest::addColumn<QString>("content");
        QTest::addColumn<TextStyle>("first");
        QTest::addColumn<TextStyle>("second");
        QTest::newRow("regular, then bold") << QStringLiteral("Approved") << TextStyle{8} << TextStyle{8, true};
        QTest::newRow("bold, then regular") << QStringLiteral("Site Manager") << TextStyle{7, true} << TextStyle{7};
        QTest::newRow("two sizes") << QStringLiteral("12/03/2026") << TextStyle{7} << TextStyle{7.5};
        QTest::newRow("beyond Latin") << QStringLiteral("Ελλάδα Café") << TextStyle{9} << TextStyle{11, true};
    }
    void widthsBelongToTheirFace() {
        QFETCH(QString, content);
        QFETCH(TextStyle, first);
        QFETCH(TextStyle, second);
        // The reference widths come from a new measurer each, to compare with one measurer that is
        // used for both styles in turn.
        const qreal firstAlone = Measurer().textWidth(content, first);
        const qreal secondAlone = Measurer().textWidth(content, second);
        // The two widths must clearly differ; otherwise an answer from the wrong style would go
        // unnoticed below.
        QVERIFY(firstAlone > 0 && std::abs(firstAlone - secondAlone) > 0.1);

        Measurer measurer;
        QCOMPARE(measurer.textWidth(content, first), firstAlone);
        QCOMPARE(measurer.textWidth(content, second), secondAlone);
        // Asks for the first style again after the second has been measured, to show that the
        // second did not overwrite it.
        QCOMPARE(measurer.textWidth(content, first), firstAlone);
        for (int i = 0; i < 5000; ++i) // more texts than one face remembers
            measurer.textWidth(QStringLiteral("filler %1").arg(i), first);
        QCOMPARE(measurer.textWidth(content, first), firstAlone);
        QCOMPARE(measurer.textWidth(content, second), secondAlone);
        // A prefix is its own text.
        QVERIFY(measurer.textWidth(content.left(3), first) < firstAlone);

        // In a document the same text in both faces is drawn at its own width, however often it repeats.
        Table t;
        t.columns = {TableColumn::flex(1), TableColumn::flex(1)};
        t.style.text = first;
        for (int i = 0; i < 30; ++i)
            t.rows.append(TableRow({TableCell(content), TableCell(content, second)}));
        Document document;
        // The page is 2000 points tall so that all 30 rows land on page 0, the only page searched
        // below.
        document.format = PageFormat::custom(600, 2000, 20);
        document.body = {table(t)};
        ReadBack pdf(renderPdf(document));
        // Poppler reports single words, so only the last word of each cell is compared: "Site
        // Manager" becomes "Manager", and a text without a space stays whole.
        const QString lastWord = content.section(QLatin1Char(' '), -1);
        // The 560 points between the margins are split evenly, so the columns meet at 20 + 280 =
        // 300, and a word's left edge tells which column and style it belongs to.
        const qreal middle = 300;
        QList<qreal> left, right;
        for (const auto &word : pdf.words(0))
            if (word->text() == lastWord)
                (word->boundingBox().left() < middle ? left : right).append(word->boundingBox().width());
        QCOMPARE(left.size(), 30);
        QCOMPARE(right.size(), 30);
        const qreal firstWord = Measurer().textWidth(lastWord, first);
        const qreal secondWord = Measurer().textWidth(lastWord, second);
        for (qreal w : left)
            QVERIFY2(std::abs(w - firstWord) < 0.5, qPrintable(QStringLiteral("%1 vs %2").arg(w).arg(firstWord)));
        for (qreal w : right)
            QVERIFY2(std::abs(w - secondWord) < 0.5, qPrintable(QStringLiteral("%1 vs %2").arg(w).arg(secondWord)));
    }

    // Text blocks may draw from glyphs they looked up once; every glyph must land where the painter
    // puts it when it draws the same string itself, kerning, accents and fallback fonts included.
    void textLandsWhereThePainterPutsIt_data() {
        // Each row is drawn once by the painter and three times as a text block, and the positions
        // are then compared word by word.
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("bold");
        QTest::newRow("words") << QStringLiteral("Structural steel package 12, second floor") << false;
        QTest::newRow("kerning pairs") << QStringLiteral("AVATAR To Ty WAVE Yo LT 'AV' fi fl") << true;
        QTest::newRow("accents and symbols") << QStringLiteral("Café £4,500 – “quoted” €12 … naïve") << false;
        QTest::newRow("no-break and soft hyphen") << QStringLiteral("12\u00A0mm re\u00ADinforced") << false;
        QTest::newRow("beyond Latin") << QStringLiteral("Ω Привет Ελλάδα mixed") << false;
    }
    void textLandsWhereThePainterPutsIt() {
        QFETCH(QString, content);
        QFETCH(bool, bold);
        const TextStyle style{9, bold};
        Document document;
        // The painter's line is the reference. It uses the same size and weight as the blocks and
        // starts at horizontal position 0 of its block, so left edges can be compared directly;
        // heights are not compared.
        document.body = {painter(30,
                                 [&](QPainter &p, const QRectF &) {
                                     p.setFont(pdfFont(style.size, style.bold));
                                     p.setPen(Qt::black);
                                     p.drawText(QPointF(0, 20), content);
                                 }),
                         text(content, style), text(content, style), text(content, style)};
        ReadBack pdf(renderPdf(document));
        const auto words = pdf.words(0);
        // Four lines with the same words must give a multiple of four. Without this check, the
        // fixed step from line to line below would pair the wrong words.
        QVERIFY(!words.empty() && words.size() % 4 == 0);
        const std::size_t perLine = words.size() / 4; // the painter's line, then three text blocks
        QString painted;
        for (std::size_t i = 0; i < perLine; ++i)
            painted += words[i]->text();
        // The reader shows neither a no-break space nor a soft hyphen as a character.
        QCOMPARE(painted, squeezed(content).remove(QChar(0x00A0)).remove(QChar(0x00AD)));
        // Three copies are compared because a later one may be drawn from glyphs kept from an
        // earlier one and must come out the same as the first.
        for (std::size_t line = 1; line < 4; ++line) {
            for (std::size_t i = 0; i < perLine; ++i) {
                const auto &expected = *words[i];
                const auto &drawn = *words[line * perLine + i];
                QCOMPARE(drawn.text(), expected.text());
                QVERIFY2(std::abs(drawn.boundingBox().left() - expected.boundingBox().left()) < 0.01 &&
                             std::abs(drawn.boundingBox().width() - expected.boundingBox().width()) < 0.01,
                         qPrintable(QStringLiteral("line %1, %2").arg(line).arg(drawn.text())));
            }
        }
    }

    // The panel holds more lines than one page, so it has to be split, and its decoration must be
    // repeated around each part.
    void boxDecorationsAndSplitPanels() {
        BoxStyle panel;
        panel.background = QColor(0, 160, 0);
        panel.left = Border{6, Qt::red};
        panel.padding = QMarginsF(12, 6, 6, 6);
        QList<Block> paragraphs;
        for (int i = 0; i < 90; ++i)
            paragraphs.append(text(QStringLiteral("panel%1 line").arg(i), TextStyle{12}));
        Document document = pagedDocument({box(column(paragraphs), panel)});
        ReadBack pdf(renderPdf(document));
        QVERIFY(pdf.pages() >= 2);
        int lastPage = 0;
        for (int i = 0; i < 90; ++i) {
            const int page = pdf.pageOf(QStringLiteral("panel%1 ").arg(i));
            QVERIFY(page >= lastPage);
            lastPage = page;
        }
        // The panel is drawn on every page it runs onto: border on the left, background inside.
        for (int i = 0; i < pdf.pages(); ++i) {
            const QImage rendered = pdf.page(i)->renderToImage(72, 72);
            const auto first = pdf.words(i).front()->boundingBox(); // the running header
            // The first word on each page belongs to its header. The body starts 10 points below
            // the header, so 30 points down is within the panel on every page.
            const int y = int(first.bottom()) + 30;
            // The panel begins at the 40-point margin and its border is 6 wide, so 43 is the
            // middle of the border. 300 lies to the right of the short text lines, on plain
            // background, and 20 is in the page margin, which must stay white.
            const QColor border = rendered.pixelColor(QPoint(43, y));
            const QColor inside = rendered.pixelColor(QPoint(300, y));
            const QColor outside = rendered.pixelColor(QPoint(20, y));
            QVERIFY2(border.red() > 200 && border.green() < 60, qPrintable(border.name()));
            QVERIFY2(inside.green() > 120 && inside.red() < 60, qPrintable(inside.name()));
            QVERIFY2(outside.red() > 200 && outside.green() > 200, qPrintable(outside.name()));
        }
    }

    // The box covers 20 to 140 across and 20 to 80 down. The divider takes the next 20 points, so
    // its 2-point line runs from 89 to 91 and the text may start at 100.
    void dividersAndRoundedBoxesDraw() {
        BoxStyle rounded;
        rounded.background = Qt::blue;
        // The arc's centre is at (32, 32). The sampled corner (21, 21) is about 15.6 points away
        // from it, more than the radius of 12, so it must stay white.
        rounded.radius = 12;
        rounded.height = 60;
        rounded.width = 120;
        Document document;
        document.format = PageFormat::custom(300, 300, 20);
        document.body = {box(Block(), rounded), divider(2, Qt::red, 20), text(QStringLiteral("under"))};
        ReadBack pdf(renderPdf(document));
        const QImage rendered = pdf.page(0)->renderToImage(72, 72);
        auto colourAt = [&](int x, int y) { return rendered.pixelColor(x, y); };
        QVERIFY(colourAt(80, 50).blue() > 200 && colourAt(80, 50).red() < 60);   // inside
        QVERIFY(colourAt(21, 50).blue() > 200 && colourAt(21, 50).red() < 60);   // left edge, mid-height
        QVERIFY(colourAt(21, 21).red() > 200 && colourAt(21, 21).green() > 200); // the rounded corner stays clear
        // The divider is centred in its 20 points below the box, across the full width.
        QVERIFY(colourAt(150, 90).red() > 200 && colourAt(150, 90).green() < 60);
        QVERIFY(colourAt(278, 90).red() > 200 && colourAt(278, 90).green() < 60);
        // Six points above the centre of the line, the divider's own space must be blank; a line
        // filling the whole height would be red here.
        QVERIFY(colourAt(150, 84).green() > 200);
        QVERIFY(pdf.boxOf(0, QStringLiteral("under"))->top() >= 100);
    }

    // The label gets the rightmost 80 points of the painter's own coordinates and has to wrap
    // inside them. Its last word must touch the right edge of the content, which shows that
    // alignment applies inside the given rectangle.
    void painterBlocksCanPlaceKitText() {
        Document document;
        document.body = {painter(60, [](QPainter &p, const QRectF &box) {
            paintBlock(
                p, text(QStringLiteral("label inside the bar that wraps"), TextStyle{8}.withAlign(TextAlign::Right)),
                QRectF(box.width() - 80, 10, 80, 40));
        })};
        ReadBack pdf(renderPdf(document));
        QCOMPARE(pdf.text(0).simplified(), QStringLiteral("label inside the bar that wraps"));
        const qreal right = document.format.margins.left() + document.format.contentWidth();
        for (const auto &word : pdf.words(0)) {
            QVERIFY(word->boundingBox().left() >= right - 80 - 0.5);
            QVERIFY(word->boundingBox().right() <= right + 0.5);
        }
        const auto wraps = pdf.boxOf(0, QStringLiteral("wraps"));
        QVERIFY(wraps && std::abs(wraps->right() - right) < 1);
    }

    void buildRunsOnAWorkerAndReportsErrors() {
        // Atomic because the callback stores it on the thread that builds the document while the
        // test reads it on its own.
        std::atomic<QThread *> paintedOn = nullptr;
        Document document =
            pagedDocument({table(numberedTable(60)),
                           painter(40, [&](QPainter &, const QRectF &) { paintedOn = QThread::currentThread(); })});
        const QByteArray bytes = pellorin::async::waitForTask(buildPdf(document));
        QVERIFY(bytes.startsWith("%PDF-"));
        // Checked before the thread comparison: if the callback never ran, the null pointer would
        // differ from the current thread and the next check would pass for the wrong reason.
        QVERIFY(paintedOn.load() != nullptr);
        QVERIFY(paintedOn.load() != QThread::currentThread());
        QVERIFY(ReadBack(bytes).pageOf(QStringLiteral("row60 ")) > 0);

        Document broken;
        broken.body = {image(QByteArray("junk"))};
        // The error arises during the build and must reach the waiting caller with its own type,
        // not as an empty result or a general exception.
        QVERIFY_THROWS_EXCEPTION(PdfError, pellorin::async::waitForTask(buildPdf(broken)));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated moc code has to be included here,
// after the class definition it refers to.
PELLORIN_TEST_MAIN(TestPdfKit)
#include "test_pdfkit.moc"
