/*
 * Drives a PdfReviewPage through preview, zoom, print, save and closing, with the real print and
 * save work replaced by counters and canned answers. Each test wraps some PDF bytes and a
 * ReviewActions in a PdfPreviewRequest; the page calls back into the ReviewActions, which counts
 * the call and answers as set. Those callbacks hold a pointer to it, so it is declared before the
 * page and outlives it. Results that come through the event loop are awaited with spies, tasks or
 * retried checks.
 */
#include "async/timeout.h"
#include "async/wait_for.h"
#include "shared/pdf/pdf_review_page.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "test_registry.h"

using namespace pellorin;

namespace {

QByteArray reviewSamplePdf(int pages) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0) {
            // QPdfWriter starts on its first page, so three pages need only two breaks, at i = 1
            // and i = 2.
            writer.newPage();
        }
        painter.drawText(QPointF(200, 200), QStringLiteral("Page %1").arg(i + 1));
    }
    // Ending the painter completes the PDF; bytes read from the buffer earlier would be a
    // truncated document.
    painter.end();
    return buffer.data();
}

// What the page's two actions were asked to do, answered as the test says.
struct ReviewActions {
    int prints = 0;
    int printsFinished = 0;
    int saves = 0;
    std::function<bool()> printAnswer = [] { return true; };
    bool failSave = false;
    int printDelayMs = 0;

    // The callbacks read the fields when they run, not when the request is built, so a test may
    // still change printAnswer or failSave afterwards.
    PdfPreviewRequest request(QByteArray bytes) {
        PdfPreviewRequest r;
        r.bytes = std::move(bytes);
        r.format = pdfkit::PageFormat::a4();
        r.name = "Weekly";
        r.onPrint = [this]() -> QCoro::Task<bool> {
            ++prints;
            if (printDelayMs > 0) {
                co_await async::delay(std::chrono::milliseconds(printDelayMs));
            }
            // Counted before the answer is asked for, so a print whose answer throws still counts
            // as finished.
            ++printsFinished;
            co_return printAnswer();
        };
        r.onDownload = [this]() -> QCoro::Task<> {
            ++saves;
            if (failSave) {
                throw std::runtime_error("disk full");
            }
            co_return;
        };
        return r;
    }
};

class TestPdfReview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesAreShownAndZoomToggles() {
        ReviewActions actions;
        PdfReviewPage page(actions.request(reviewSamplePdf(3)));
        page.resize(1280, 800);
        page.show();
        // The spy is connected after show(), so the test relies on previewReady coming later, from
        // the event loop.
        QSignalSpy ready(&page, &PdfReviewPage::previewReady);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 10000);
        QCOMPARE(page.pageCount(), 3);
        QCOMPARE(page.hintText(), QString("Scroll to review all pages. Double-tap a page to zoom."));
        auto *first = page.findChild<QLabel *>("pdfPage");
        const int width = first->width();
        QTest::mouseDClick(first, Qt::LeftButton);
        QTRY_VERIFY(page.zoomed());
        QCOMPARE(page.hintText(), QString("Zoom or drag to review. Double-tap to return to all pages."));
        // The label is looked up afresh, so the check holds even if zooming replaced the page
        // labels.
        QVERIFY(page.findChild<QLabel *>("pdfPage")->width() > width);
    }

    void brokenDocumentOffersRetry() {
        ReviewActions actions;
        PdfReviewPage page(actions.request(QByteArray("%PDF-1.4 but nothing else")));
        page.show();
        QSignalSpy ready(&page, &PdfReviewPage::previewReady);
        // previewReady also ends a failed load; the page count of 0 tells it apart from a good
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 10000);
        QCOMPARE(page.pageCount(), 0);
        QPushButton *retry = nullptr;
        for (auto *button : page.findChildren<QPushButton *>()) {
            if (button->text() == "Retry preview") {
                retry = button;
            }
        }
        QVERIFY(retry && retry->isVisible());
        retry->click();
        // The generation moves from 0 to 1 within the click itself, before the second load
        // reports.
        QCOMPARE(page.previewGeneration(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, 10000);
    }

    void printTwiceRunsOnceAndResultFollowsThePrint_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("printed") << true;
        QTest::newRow("cancelled in the print dialog") << false;
    }
    void printTwiceRunsOnceAndResultFollowsThePrint() {
        QFETCH(bool, answer);
        ReviewActions actions;
        actions.printAnswer = [answer] { return answer; };
        // Keeps the first print suspended long enough for the shortcut to arrive during it.
        actions.printDelayMs = 30;
        PdfReviewPage page(actions.request(reviewSamplePdf(1)));
        page.show();
        QSignalSpy finished(&page, &PdfReviewPage::actionFinished);
        page.print();
        QTest::keyClick(&page, Qt::Key_P, Qt::ControlModifier); // while the first runs
        QVERIFY(page.busy());
        QVERIFY(finished.wait(5000));
        QCOMPARE(actions.prints, 1);
        QCOMPARE(page.printed(), answer);
        QVERIFY(!page.busy());
    }

    void failedSaveAfterPrintKeepsPrinted() {
        ReviewActions actions;
        actions.failSave = true;
        PdfReviewPage page(actions.request(reviewSamplePdf(1)));
        page.show();
        async::waitForTask(page.print());
        async::waitForTask(page.save());
        QCOMPARE(page.errorText(), QString("The PDF could not be saved or shared. Please try again."));
        QVERIFY(page.printed());
        // The first print succeeded, so a later one that throws changes the error text but must
        // not clear printed().
        actions.printAnswer = []() -> bool { throw std::runtime_error("host gone"); };
        async::waitForTask(page.print());
        QCOMPARE(page.errorText(), QString("The print window could not be opened. Please try again."));
        QVERIFY(page.printed());
    }

    void escapeDuringPrintClosesWithTheCurrentResult() {
        ReviewActions actions;
        actions.printDelayMs = 50;
        QWidget window;
        window.resize(900, 640);
        window.show();
        auto shown = showPdfReviewPage(&window, actions.request(reviewSamplePdf(1)));
        auto *page = window.findChild<PdfReviewPage *>();
        QVERIFY(page);
        page->print();
        QTest::keyClick(page, Qt::Key_Escape);
        // False, although the print would answer true 50 ms in: closing takes the result as it
        // stands then.
        QCOMPARE(async::waitForTask(std::move(shown)), false);
        // The print finishes after the page has closed, without touching it.
        QTRY_COMPARE(actions.printsFinished, 1);
    }

    void narrowPageUsesIconButtons() {
        ReviewActions actions;
        PdfReviewPage page(actions.request(reviewSamplePdf(1)));
        page.resize(1000, 700);
        page.show();
        QVERIFY(page.wide());
        // The layout switches somewhere between 560 and 1000 pixels; the test does not pin the
        // exact width.
        page.resize(560, 700);
        QVERIFY(!page.wide());
        QToolButton *printIcon = nullptr;
        for (auto *button : page.findChildren<QToolButton *>()) {
            if (button->toolTip() == "Print PDF") {
                printIcon = button;
            }
        }
        QVERIFY(printIcon && printIcon->isVisible());
        printIcon->click();
        QTRY_COMPARE(actions.prints, 1);
        page.resize(1000, 700);
        QVERIFY(page.wide());
        QVERIFY(page.printed());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPdfReview)
#include "test_pdf_review.moc"
