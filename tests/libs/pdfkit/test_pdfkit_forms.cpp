// Columns sized to their content, and the fillable fields a document carries: their names, kinds,
// values and options as a PDF reader sees them, the value drawn in the field's own appearance, and
// the structure qpdf checks.

#include "pdf_readback.h"
#include "pdfkit/pdfkit.h"

#include <poppler-form.h>
#include <poppler-qt6.h>

#include <QImage>
#include <QSet>

#include "test_registry.h"

using namespace pellorin::pdfkit;

namespace {

// Page margin in points, used on all four sides. The layout test adds it to column widths to
// predict where text starts, so the page and the expectation must share this value.
constexpr qreal formMargin = 40;

// Takes the blocks by value and moves them into the document. Portrait A4 with formMargin all
// round is fixed here, so positions worked out from the margin hold for each PDF these tests make.
QByteArray formPdf(QList<Block> body) {
    Document document;
    document.format = PageFormat::a4(Orientation::Portrait, formMargin);
    document.body = std::move(body);
    return renderPdf(document);
}

// Compares whole text boxes, and Poppler splits text at spaces, so the word must not contain one.
// The first match wins. The box is in points from the page's top left, and a word that isn't on
// the page gives nullopt.
std::optional<QRectF> formWordBox(Poppler::Page &page, const QString &word) {
    for (const auto &box : page.textList()) {
        if (box->text() == word) {
            return box->boundingBox();
        }
    }
    return std::nullopt;
}

// Dark pixels inside a field's box on the rendered page.
int formInkInside(Poppler::Page &page, const QRectF &normalised) {
    // 144 dpi is two pixels to the point, so a field of 120 by 18 points covers about 240 by 36
    // pixels.
    const QImage image = page.renderToImage(144, 144);
    // Poppler gives a field's rectangle as fractions of the page from 0 to 1, so it is scaled by
    // the image size to get pixels.
    const QRect area(int(normalised.left() * image.width()), int(normalised.top() * image.height()),
                     int(normalised.width() * image.width()), int(normalised.height() * image.height()));
    int dark = 0;
    // The inset of at least two pixels keeps an outline on the field's edge from being counted as
    // ink. A box only a few pixels high or wide has nothing left to scan and gives 0.
    for (int y = area.top() + 2; y < area.bottom() - 2; ++y) {
        for (int x = area.left() + 2; x < area.right() - 2; ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                ++dark;
            }
        }
    }
    return dark;
}

} // namespace

class TestPdfKitForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contentColumnsTakeTheirWidestCell_data() {
        QTest::addColumn<QString>("widest");
        QTest::addColumn<bool>("capped");
        QTest::newRow("short cells") << QStringLiteral("Subcontractors") << false;
        // Forty words joined by single spaces. On A4, about 595 points wide, the margins and the
        // fixed column leave roughly 455 points, far less than this text needs on one line.
        QTest::newRow("a cell wider than the free width")
            << QString(QStringLiteral("Longword ")).repeated(40).trimmed() << true;
    }
    void contentColumnsTakeTheirWidestCell() {
        QFETCH(QString, widest);
        QFETCH(bool, capped);
        Table grid;
        // The flexible column starts where the content column ends, so the left edge of its text
        // reveals the width the content column was given.
        grid.columns = {TableColumn::fixed(60), TableColumn::content(), TableColumn::flex()};
        grid.style = TableStyle::ruled();
        grid.headerRows << TableRow({"Fixed", "Category", "Rest"});
        // The widest text sits in another row than FLEXCELL, so the measured edge is right only if
        // the column was sized over all its rows and not row by row.
        grid.rows << TableRow({"a", "Labour", "FLEXCELL"}) << TableRow({"b", widest, "FLEXTWO"});
        const QByteArray bytes = formPdf({table(grid)});
        const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(bytes);
        QVERIFY(pdf);
        const std::unique_ptr<Poppler::Page> page = pdf->page(0);
        const qreal pageWidth = page->pageSizeF().width();
        if (capped) {
            // The content column takes all the width the fixed one leaves: its text wraps there and
            // never runs past the margin.
            QSet<int> lines;
            int words = 0;
            for (const auto &box : page->textList()) {
                if (box->text() == QStringLiteral("Longword")) {
                    ++words;
                    lines.insert(qRound(box->boundingBox().top()));
                    // The content column starts at 40 + 60 = 100 points, and its cell padding puts
                    // the words further right still.
                    QVERIFY(box->boundingBox().left() > formMargin + 60);
                    QVERIFY(box->boundingBox().right() < pageWidth - formMargin + 0.5);
                }
            }
            // Wrapping must neither drop nor repeat a word. More than one distinct top position
            // then proves that the text really wrapped.
            QCOMPARE(words, 40);
            QVERIFY(lines.size() > 1);
        } else {
            const std::optional<QRectF> flex = formWordBox(*page, QStringLiteral("FLEXCELL"));
            QVERIFY(flex);
            // The word starts after its cell's left padding, so taking that off gives the column's
            // edge. Padding and text style are read from a default TableStyle while the grid uses
            // ruled(), so the sum holds only while the two agree on them.
            const qreal flexLeft = flex->left() - TableStyle().cellPadding.left();
            Measurer measure;
            const qreal content = measure.textWidth(widest, TableStyle().text) + TableStyle().cellPadding.left() +
                                  TableStyle().cellPadding.right();
            // Expected edge: margin, fixed column, then the widest text with its padding on both
            // sides. The 1.5 points leave room for rounding.
            QVERIFY2(std::abs(flexLeft - (formMargin + 60 + content)) < 1.5, qPrintable(QString::number(flexLeft)));
        }
    }

    // One field on the first page and two on the second show that each widget is attached to its
    // own page and that fields are listed in the order they were laid out.
    void fieldsCarryTheirNamesValuesAndOptions() {
        const QStringList options{QStringLiteral("Pending"), QStringLiteral("Approved"), QStringLiteral("Disputed")};
        const QByteArray bytes =
            formPdf({text(QStringLiteral("First page")),
                     box(formField(FormField::text(QStringLiteral("comment_7"), QStringLiteral("Price agreed"), 7), 14),
                         BoxStyle().withBorder(Border{0.5, Qt::black})),
                     pageBreak(), text(QStringLiteral("Second page")),
                     formField(FormField::choice(QStringLiteral("status_12"), options, QStringLiteral("Approved"), 6.8),
                               16, 88),
                     formField(FormField::text(QStringLiteral("blank_1"), QString(), 7), 14)});
        QVERIFY(pellorin::testing::qpdfAccepts(bytes));
        const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(bytes);
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 2);

        const std::unique_ptr<Poppler::Page> first = pdf->page(0);
        const std::vector<std::unique_ptr<Poppler::FormField>> firstFields = first->formFields();
        QCOMPARE(firstFields.size(), std::size_t(1));
        QCOMPARE(firstFields[0]->fullyQualifiedName(), QStringLiteral("comment_7"));
        QCOMPARE(firstFields[0]->type(), Poppler::FormField::FormText);
        // QCOMPARE leaves the test on a mismatch, so the cast is reached only once the type is
        // known to be a text field.
        QCOMPARE(static_cast<Poppler::FormFieldText &>(*firstFields[0]).text(), QStringLiteral("Price agreed"));
        // The widget lies where the block was laid: inside the page's margins, below the first line.
        const QRectF rect = firstFields[0]->rect();
        // These are fractions of the page: the 40 point margin is about 0.067 of A4's width and
        // 0.048 of its height, so both lower bounds lie just outside the margin.
        QVERIFY(rect.left() > 0.05 && rect.top() > 0.03 && rect.bottom() < 0.2);

        const std::unique_ptr<Poppler::Page> second = pdf->page(1);
        const std::vector<std::unique_ptr<Poppler::FormField>> secondFields = second->formFields();
        QCOMPARE(secondFields.size(), std::size_t(2));
        QCOMPARE(secondFields[0]->fullyQualifiedName(), QStringLiteral("status_12"));
        QCOMPARE(secondFields[0]->type(), Poppler::FormField::FormChoice);
        auto &choice = static_cast<Poppler::FormFieldChoice &>(*secondFields[0]);
        QCOMPARE(choice.choices(), options);
        // Poppler reports the selection as indexes into the options, and "Approved" is at index 1.
        QCOMPARE(choice.currentChoices(), QList<int>{1});
        QCOMPARE(secondFields[1]->fullyQualifiedName(), QStringLiteral("blank_1"));
        QVERIFY(static_cast<Poppler::FormFieldText &>(*secondFields[1]).text().isEmpty());
        // 88 points of the page's width.
        QVERIFY(std::abs(choice.rect().width() * second->pageSizeF().width() - 88) < 0.5);

        // A document without fields has no form at all.
        const std::unique_ptr<Poppler::Document> plain = Poppler::Document::loadFromData(formPdf({text("No form")}));
        QCOMPARE(plain->formType(), Poppler::Document::NoForm);
    }

    void aFieldsValueShowsWhenThePageIsDrawn() {
        // Each call renders a fresh one-field document that differs only in its value, so a
        // difference in ink comes from the value.
        const auto inkOf = [](const QString &value) {
            const QByteArray bytes =
                formPdf({formField(FormField::choice(QStringLiteral("status"),
                                                     {QStringLiteral("Pending"), QStringLiteral("Approved")}, value, 9),
                                   18, 120)});
            const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(bytes);
            const std::unique_ptr<Poppler::Page> page = pdf->page(0);
            return formInkInside(*page, page->formFields().front()->rect());
        };
        // Zero for the empty value also shows that nothing else darkens the scanned area, which is
        // what lets the next check credit its pixels to the drawn text.
        QCOMPARE(inkOf(QString()), 0);
        QVERIFY(inkOf(QStringLiteral("Approved")) > 20);
    }
};

PELLORIN_TEST_MAIN(TestPdfKitForms)
#include "test_pdfkit_forms.moc"
