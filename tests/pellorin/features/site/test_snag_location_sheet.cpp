// Placing a pin on a plan: presses map through the drawn picture to fractions of the drawing, the
// corner gives (1, 1), and "Use location" answers the point placed.

#include "async/wait_for.h"
#include "features/site/presentation/snag_location_sheet.h"
#include "site_record_fixtures.h"

#include <QBuffer>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "test_registry.h"

namespace {
namespace locationsheettest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;

QImage plainPlan(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage of this format starts with undefined pixels, so the fill is what makes the plan
    // plain.
    image.fill(Qt::white);
    return image;
}

// Encodes the picture as a data URL, so a record's photo carries its own bytes and showing it
// needs no server or file.
QString pngText(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

class TestSnagLocationSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The height follows from width divided by aspect, held between 220 and 560. At width 400 the
    // wide plan gives 400 / 1.6 = 250, the tall one 400 / 0.4 = 1000, held at 560, and the flat
    // one 400 / 10 = 40, raised to 220.
    void pressesMapThroughThePicture_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("wide plan") << QSize(1600, 1000) << 400 << 250;
        QTest::newRow("tall plan held at 560") << QSize(400, 1000) << 400 << 560;
        QTest::newRow("flat plan held at 220") << QSize(2000, 200) << 400 << 220;
    }
    void pressesMapThroughThePicture() {
        QFETCH(QSize, picture);
        QFETCH(int, width);
        QFETCH(int, height);
        MobileSnagLocationPlan plan;
        plan.setPlan(plainPlan(picture.width(), picture.height()), double(picture.width()) / picture.height());
        // Comes after setPlan, because heightForWidth answers from the aspect given there.
        plan.resize(width, plan.heightForWidth(width));
        QCOMPARE(plan.planRect().size(), QSize(width, height));
        // For the tall plan this is the point (100, 280) of 400 by 560, so a held height still
        // gives 0.5 and not a fraction of the unheld 1000.
        QTest::mouseClick(&plan, Qt::LeftButton, {}, QPoint(width / 4, height / 2));
        QCOMPARE(*plan.location(), QPointF(0.25, 0.5));
        // The bottom-right corner (and a press past it) is (1, 1).
        QTest::mouseClick(&plan, Qt::LeftButton, {}, QPoint(width, height));
        // The second press moves the pin already placed.
        QCOMPARE(*plan.location(), QPointF(1, 1));
    }

    void placeholderTakesNoPin() {
        MobileSnagLocationPlan plan;
        plan.setPlan(QImage(), 1.6);
        plan.resize(400, plan.heightForWidth(400));
        // With an aspect of 1.6 a real picture would be 250 high here, so a null image takes the
        // placeholder's own height.
        QCOMPARE(plan.height(), 240);
        QTest::mouseClick(&plan, Qt::LeftButton, {}, QPoint(100, 100));
        QVERIFY(!plan.location());
    }

    void useLocationAnswersThePin() {
        QWidget screen;
        screen.resize(800, 900);
        screen.show();
        ProjectActionItem drawing = siteRecord(QStringLiteral("d1"), QStringLiteral("Project drawing"));
        drawing.photoUrls = {pngText(plainPlan(800, 500))};
        QCoro::Task<std::optional<QPointF>> choosing = showMobileSnagLocationSheet(&screen, drawing, std::nullopt);
        QDialog *sheet = nullptr;
        // The sheet opens while the task is running, so the event loop has to turn before the
        // dialog can be found by name.
        QTRY_VERIFY((sheet = screen.findChild<QDialog *>(QStringLiteral("mobileSnagLocationSheet"))));
        auto *use = sheet->findChild<QPushButton *>(QStringLiteral("mobileSnagUseLocation"));
        QVERIFY(!use->isEnabled());
        MobileSnagLocationPlan *plan = sheet->findChild<MobileSnagLocationPlan *>();
        // Waits for the picture itself: a press on the placeholder would place no pin and leave
        // the button disabled.
        QTRY_VERIFY(plan->isVisible() && plan->hasPicture());
        QTest::mouseClick(plan, Qt::LeftButton, {},
                          QPoint(plan->planRect().width() / 2, plan->planRect().height() / 2));
        QVERIFY(use->isEnabled());
        use->click();
        const std::optional<QPointF> chosen = async::waitForTask(std::move(choosing));
        QVERIFY(chosen);
        // The halves are whole pixels, so an odd size lands just off centre: 200 of 401 is 0.4988.
        // The tolerance absorbs that.
        QVERIFY(std::abs(chosen->x() - 0.5) < 0.01 && std::abs(chosen->y() - 0.5) < 0.01);
    }
};

} // namespace locationsheettest

using locationsheettest::TestSnagLocationSheet;

} // namespace

PELLORIN_TEST_MAIN(TestSnagLocationSheet)
#include "test_snag_location_sheet.moc"
