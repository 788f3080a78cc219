/*
 * Checks the sheet on which pages of a PDF pack are ticked, and the previews it shows beside them.
 * Most tests open the sheet with a previewer that answers at once and records the pages it was
 * asked for, so choosing and scrolling are tested without a PDF. The others build a real pack and
 * go through showDrawingPageSelectionSheet or the poppler previewer. Pages are counted from 0 in
 * the code and from 1 in the texts on screen. Previews arrive asynchronously, so their state is
 * polled and not read once.
 */
#include "async/wait_for.h"
#include "shared/input/drawing_page_selection.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtConcurrent>
#include <QtTest>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Makes a PDF in memory with one line of text on each page.
QByteArray drawingPack(int pages) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts with its first page open, so a new one is needed only between
        // drawings; otherwise the pack would begin with a blank page.
        if (i > 0) {
            writer.newPage();
        }
        painter.drawText(QPointF(200, 400), QStringLiteral("Drawing %1").arg(i + 1));
    }
    // Ending the painter completes the document. Without it the bytes returned here would be an
    // unfinished PDF.
    painter.end();
    return pdf;
}

// A previewer that counts what it is asked for; pages in `failing` cannot be rendered.
struct CountingPreviewer {
    // Shared, because the previewer is a copied lambda: its copies must write to the list the test
    // reads.
    std::shared_ptr<QList<int>> asked = std::make_shared<QList<int>>();
    QSet<int> failing;
    // The set of failing pages is copied when this is called, so it must be filled before; later
    // changes do not reach the previewer.
    DrawingPagePreviewer previewer() const {
        return [asked = asked, failing = failing](int page) {
            asked->append(page);
            QByteArray png;
            // A page that cannot be rendered answers with empty bytes, the same sign the poppler
            // previewer gives.
            if (!failing.contains(page)) {
                QImage image(20, 28, QImage::Format_RGB32);
                image.fill(Qt::white);
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
            }
            return QtFuture::makeReadyFuture(png);
        };
    }
};

// The buttons and check boxes are found by object name, so renaming one in the sheet breaks these
// tests.
class TestDrawingPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectAllAndClear() {
        CountingPreviewer previews;
        DrawingPageSelectionSheet sheet(QByteArray(), 5, nullptr, previews.previewer());
        QVERIFY(sheet.selectedPages().isEmpty());
        QVERIFY(!sheet.addEnabled());
        sheet.findChild<QPushButton *>("drawingPagesSelectAll")->click();
        QVERIFY(sheet.addEnabled());
        QCOMPARE(sheet.addButtonText(), QStringLiteral("Add 5 pages"));
        QCOMPARE(sheet.selectedPages(), (QList<int>{0, 1, 2, 3, 4}));
        sheet.findChild<QPushButton *>("drawingPagesClear")->click();
        QVERIFY(!sheet.addEnabled());
        sheet.setPageSelected(3, true);
        QCOMPARE(sheet.addButtonText(), QStringLiteral("Add 1 page"));
    }

    // Pages ticked in any order come back sorted; the real pack's previews are rendered by poppler.
    void chosenPagesComeBackSorted() {
        QWidget screen;
        screen.resize(900, 640);
        screen.show();
        // The call returns while the sheet is still open, and its answer arrives when the sheet
        // closes. Until then the sheet can be found as a child of the screen.
        auto chosen = showDrawingPageSelectionSheet(&screen, drawingPack(5), 5);
        auto *sheet = screen.findChild<DrawingPageSelectionSheet *>("drawingPageSelection");
        QVERIFY(sheet);
        const auto checks = sheet->findChildren<QCheckBox *>("drawingPageCheck");
        QCOMPARE(checks.size(), 5);
        QCOMPARE(checks.at(4)->text(), QStringLiteral("Page 5"));
        // Pages 5, 2 and 3 are ticked, which are indexes 4, 1 and 2. The answer must be 1, 2, 4,
        // in page order and not in the order of the clicks.
        for (int page : {5, 2, 3}) {
            checks.at(page - 1)->click();
        }
        QCOMPARE(sheet->addButtonText(), QStringLiteral("Add 3 pages"));
        QTRY_COMPARE(sheet->previewState(0), DrawingPageSelectionSheet::PreviewState::ready);
        sheet->findChild<QPushButton *>("drawingPagesAdd")->click();
        QCOMPARE(async::waitForTask(std::move(chosen)), std::optional<QList<int>>(QList<int>{1, 2, 4}));
    }

    void cancelledSheetAnswersNothing() {
        QWidget screen;
        screen.show();
        auto chosen = showDrawingPageSelectionSheet(&screen, drawingPack(2), 2);
        auto *sheet = screen.findChild<DrawingPageSelectionSheet *>("drawingPageSelection");
        QVERIFY(sheet);
        // Pages are ticked before cancelling, to show that the choice is thrown away. The answer
        // is no value, which differs from an empty list of pages.
        sheet->selectAll();
        sheet->reject();
        QCOMPARE(async::waitForTask(std::move(chosen)), std::nullopt);
    }

    void popplerRendersAtPreviewResolution() {
        const QByteArray png = popplerPagePreviewer(drawingPack(2))(1).result();
        // Expected size: 210 / 25.4 * 28 is about 231 pixels and 297 / 25.4 * 28 about 327. Two
        // pixels of tolerance allow for rounding of the page size.
        const QImage image = QImage::fromData(png, "PNG");
        // An A4 page (210 x 297 mm) at 28 dots per inch.
        QVERIFY2(std::abs(image.width() - 231) <= 2 && std::abs(image.height() - 327) <= 2,
                 qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
        // A page beyond the end and data that is no PDF both give empty bytes, so a caller needs
        // just one check for failure.
        QVERIFY(popplerPagePreviewer(drawingPack(2))(5).result().isEmpty());
        QVERIFY(popplerPagePreviewer("not a pdf")(0).result().isEmpty());
    }

    void failedPreviewCanStillBeChosen() {
        CountingPreviewer previews;
        previews.failing = {1};
        DrawingPageSelectionSheet sheet(QByteArray(), 3, nullptr, previews.previewer());
        sheet.show();
        QTRY_COMPARE(sheet.previewState(1), DrawingPageSelectionSheet::PreviewState::failed);
        QCOMPARE(sheet.previewState(0), DrawingPageSelectionSheet::PreviewState::ready);
        // The row with the failed preview stays usable: index 1 can be ticked like the others.
        sheet.findChildren<QCheckBox *>("drawingPageCheck").at(1)->click();
        QCOMPARE(sheet.selectedPages(), QList<int>{1});
    }

    // Previews are made as rows come into view, each page once however often it is scrolled past.
    void eachPageRenderedOnce() {
        CountingPreviewer previews;
        DrawingPageSelectionSheet sheet(QByteArray(), 12, nullptr, previews.previewer());
        sheet.show();
        // Which rows are in view is known only once the window is really on screen, so the
        // scrolling must wait for it.
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTRY_VERIFY(!previews.asked->isEmpty());
        // Index 11 is the last page. Its absence shows that pages out of view are not rendered
        // ahead.
        QVERIFY(!previews.asked->contains(11));
        QScrollBar *bar = sheet.pageList()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(previews.asked->contains(11));
        // Back to the top, to the middle and down again: this brings in the middle pages and
        // passes the ends a second time.
        bar->setValue(0);
        bar->setValue(bar->maximum() / 2);
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        // The order of requests depends on the scrolling, so a sorted copy is compared. A page
        // asked for twice or left out would show in it.
        QList<int> sorted = *previews.asked;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        sheet.selectAll(); // choosing renders nothing again
        QCOMPARE(previews.asked->size(), 12);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDrawingPages)
#include "test_drawing_pages.moc"
