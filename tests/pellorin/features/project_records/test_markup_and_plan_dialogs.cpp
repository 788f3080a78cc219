// The desktop markup dialog and the plan location picker on screen: canvas heights, dimension
// labels, saving (and a failed encoding), and where a press on the plan lands.

#include "model/records/domain/inline_images.h"
#include "features/project_records/presentation/photo_markup_dialog.h"
#include "features/project_records/presentation/plan_location_picker.h"
#include "record_fixtures.h"
#include "shared/kit/buttons.h"
#include "shared/markup/markup_canvas.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include "test_registry.h"
#include "picture_data.h"

namespace {
namespace markupplantest {

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::recordfixtures;

// Creates the markup dialog and the plan picker as real widgets, drives them with strokes, button
// clicks and mouse presses, and reads back their size, state and result. Pictures are made in
// memory and handed over as data URLs, while the label prompt and the encoder can be replaced
// through the dialog options. A widget has its final size only after it has been shown and laid
// out, so tests that draw or press wait for that first. Retrying checks let the event loop run
// where a result arrives later.
QString pictureDataUrl(int width, int height, QRgb colour = 0xFF808080) {
    return testing::imageDataUrl(testing::pictureBytes(QSize(width, height), colour));
}

// A drag across the canvas from `from` to `to`, through the canvas's own stroke calls.
void dragOn(MarkupCanvas *canvas, QPointF from, QPointF to) {
    // The calls must come in this order, as a press, moves and a release would. The halfway move
    // gives three positions in all, yet a dimension keeps just two points, which a test below
    // relies on.
    canvas->beginStroke(from);
    canvas->moveStroke((from + to) / 2);
    canvas->moveStroke(to);
    canvas->endStroke();
}

class TestMarkupAndPlanDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and data row, so no test meets a picture remembered from an
    // earlier one.
    void init() { records::detail::clearImageMemos(); }

    // Taller pictures get a taller canvas. The names give width divided by height, so 80 by 100 is
    // 0.8.
    void canvasHeightFollowsThePicture_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("height");
        QTest::newRow("portrait 0.8") << pictureDataUrl(80, 100) << 560;
        QTest::newRow("square") << pictureDataUrl(100, 100) << 500;
        QTest::newRow("landscape 1.5") << pictureDataUrl(150, 100) << 430;
        // The address is well formed but its content is no picture; the height falls back to the
        // one used for the landscape row.
        QTest::newRow("undecodable") << QStringLiteral("data:image/png;base64,bm90IGFuIGltYWdl") << 430;
    }
    void canvasHeightFollowsThePicture() {
        QFETCH(QString, image);
        QFETCH(int, height);
        // The calculation is checked alone first, then through a real dialog. The window is tall
        // enough that the wanted height is not cut down.
        QCOMPARE(desktopMarkupCanvasHeight(desktopImageAspectRatio(image)), height);
        QWidget window;
        window.resize(1400, 1000);
        DesktopPhotoMarkupDialog dialog(&window, image, QStringLiteral("Survey sketch"));
        dialog.show();
        // A data URL that cannot be decoded still gets a canvas, unlike the web address tested
        // further down.
        QVERIFY(dialog.canvas());
        // The height is set by layout, which may need the event loop to run, hence the retrying
        // comparison.
        QTRY_COMPARE(dialog.canvas()->height(), height);
    }

    // In a short window the canvas takes what the header, toolbar and buttons leave.
    void canvasGivesWayInAShortWindow() {
        QWidget window;
        window.resize(1000, 600);
        DesktopPhotoMarkupDialog dialog(&window, pictureDataUrl(80, 100), QStringLiteral("x"));
        dialog.show();
        // The dialog stays 56 pixels shorter than its window, which leaves 544 here. That is less
        // than the 560 the portrait picture wants for its canvas alone, so the canvas has to
        // shrink.
        QCOMPARE(dialog.height(), 600 - 56);
        auto *save = dialog.findChild<PellorinButton *>(QStringLiteral("markup-save"));
        QTRY_VERIFY(dialog.canvas()->height() < 560);
        QVERIFY(dialog.canvas()->height() >= DesktopPhotoMarkupDialog::minimumCanvasHeight);
        // Takes the lower edge of the save button in dialog coordinates. If the canvas did not
        // give way, the button would be pushed out of the dialog and could not be reached.
        QVERIFY(save->mapTo(&dialog, QPoint(0, save->height())).y() <= dialog.height());
    }

    // Not an inline image: nothing to draw on and nothing to save, but the dialog can be left.
    void unreadablePictureOnlyCancels() {
        DesktopPhotoMarkupDialog dialog(nullptr, QStringLiteral("https://example.test/a.png"), QStringLiteral("x"));
        QVERIFY(!dialog.canvas());
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("markup-broken-image")));
        // The save button still exists but is disabled, so code that looks it up by name finds it
        // in this state too.
        QVERIFY(!dialog.findChild<PellorinButton *>(QStringLiteral("markup-save"))->isEnabled());
        dialog.show();
        dialog.findChild<PellorinButton *>(QStringLiteral("markup-cancel"))->click();
        QVERIFY(!dialog.isVisible());
        // An empty result is how a caller tells leaving the dialog from saving.
        QCOMPARE(dialog.result(), std::nullopt);
    }

    // A dimension waits for its label: blank or cancelled drops it (the redo stack kept), text is
    // trimmed onto the stroke.
    void dimensionLabels_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("label"); // empty: dropped
        QTest::newRow("cancelled") << std::optional<QString>() << QString();
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("   ")) << QString();
        QTest::newRow("trimmed") << std::optional<QString>(QStringLiteral(" 2.5m ")) << QStringLiteral("2.5m");
    }
    void dimensionLabels() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, label);
        DesktopPhotoMarkupOptions options;
        // Stands in for the label prompt and answers at once, so no second dialog opens. The
        // answer is captured by value, so the stored function does not depend on the local
        // variable.
        options.askLabel = [answer](QWidget *) -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(answer);
        };
        QWidget window;
        window.resize(1400, 1000);
        DesktopPhotoMarkupDialog dialog(&window, pictureDataUrl(150, 100), QStringLiteral("x"), options);
        dialog.show();
        MarkupCanvas *canvas = dialog.canvas();
        dragOn(canvas, {20, 20}, {120, 40});
        // The undone stroke serves as a probe: a dropped dimension must leave it available to
        // redo, while a kept one must clear it, as any new stroke does.
        canvas->undo(); // leaves one stroke to redo
        QVERIFY(canvas->model().canRedo());
        dialog.chooseMode(markup::MarkupMode::dimension);
        dragOn(canvas, {30, 60}, {200, 60});
        if (label.isEmpty()) {
            // The first stroke was undone, so the canvas holds nothing. Anything to undo at this
            // point could only be the dimension that should have been dropped.
            QVERIFY(!canvas->model().canUndo());
            QVERIFY(canvas->model().canRedo());
        } else {
            QTRY_VERIFY(canvas->model().canUndo());
            QCOMPARE(canvas->model().strokes().size(), 1);
            QCOMPARE(canvas->model().strokes().first().label, std::optional<QString>(label));
            // The drag reported three positions, but a dimension is a straight line and keeps its
            // two ends.
            QCOMPARE(canvas->model().strokes().first().points.size(), 2);
            QVERIFY(!canvas->model().canRedo());
        }
    }

    // Saving flattens the canvas at 2.5 pixels per point into a PNG data address; an encoding that
    // fails leaves the dialog open, usable and with its strokes.
    void savingAndAFailedEncoding() {
        QWidget window;
        window.resize(1400, 1000);
        // The encoder waits for the test, so the saving state can be seen; then it fails.
        const auto release = std::make_shared<QSemaphore>();
        DesktopPhotoMarkupOptions failing;
        // The encoder blocks until released, so it has to run away from the thread of the test, or
        // save() would not return. The semaphore is shared by value, which keeps it alive for as
        // long as the encoder holds it.
        failing.encode = [release](QImage) {
            release->acquire();
            return std::optional<QString>();
        };
        DesktopPhotoMarkupDialog broken(&window, pictureDataUrl(150, 100), QStringLiteral("x"), failing);
        broken.show();
        // Before layout the canvas has no area, so strokes placed earlier would refer to a size
        // that does not last.
        QTRY_VERIFY(!broken.canvas()->size().isEmpty());
        dragOn(broken.canvas(), {20, 20}, {120, 40});
        QVERIFY(broken.canvas()->model().canUndo());
        auto *saveButton = broken.findChild<PellorinButton *>(QStringLiteral("markup-save"));
        broken.save();
        // save() has returned while the encoder still waits, so the saving state can be checked
        // without depending on timing.
        QVERIFY(broken.saving());
        QCOMPARE(saveButton->text(), QStringLiteral("Saving..."));
        QVERIFY(!saveButton->isEnabled()); // no second capture while one runs
        QVERIFY(!broken.findChild<PellorinButton *>(QStringLiteral("markup-cancel"))->isEnabled());
        release->release();
        // The end of the encoding reaches the dialog through the event loop, so the test has to
        // keep it running and cannot check at once.
        QTRY_VERIFY(!broken.saving());
        QCOMPARE(broken.result(), std::nullopt);
        QVERIFY(broken.isVisible());
        // The strokes must survive a failure, because they exist nowhere else until a save
        // succeeds.
        QVERIFY(broken.canvas()->model().canUndo());
        QVERIFY(saveButton->isEnabled());
        QCOMPARE(saveButton->text(), QStringLiteral("Save sketch"));

        // The second dialog gets no options, so this part goes through the dialog's own encoder.
        DesktopPhotoMarkupDialog dialog(&window, pictureDataUrl(150, 100), QStringLiteral("x"));
        dialog.show();
        QTRY_VERIFY(!dialog.canvas()->size().isEmpty());
        dragOn(dialog.canvas(), {20, 20}, {120, 40});
        // Taken before saving, since the expected picture size is worked out from the canvas as it
        // was when captured.
        const QSize canvas = dialog.canvas()->size();
        dialog.save();
        QTRY_VERIFY(dialog.result().has_value());
        QVERIFY(dialog.result()->startsWith(QLatin1String("data:image/png;base64,")));
        const QImage saved = QImage::fromData(*records::inlineImageBytes(*dialog.result()), "PNG");
        // Each side is multiplied by 2.5 and rounded on its own; a canvas 430 high gives a picture
        // 1075 high.
        QCOMPARE(saved.size(), QSize(qRound(canvas.width() * 2.5), qRound(canvas.height() * 2.5)));
    }

    // A press maps through the drawn box: its edges give 0 or 1, outside gives nothing.
    void planPressesMapThroughTheBox() {
        // The pixels are left unset, as only the proportions of the picture matter to these
        // checks.
        const QImage plan = QImage(200, 100, QImage::Format_RGB32);
        PlanLocationArea area(plan, std::nullopt, QColor(0xFF14B8A6));
        area.resize(600, 400);
        const QRectF box = area.planRect();
        // The factor is 600 / 200 = 3, so the plan is 300 high and the lowest 100 pixels of the
        // widget lie outside it.
        QCOMPARE(box, QRectF(0, 0, 600, 300)); // as wide as the room, in the picture's proportions
        QCOMPARE(area.pointAt(box.topLeft()), std::optional<QPointF>(QPointF(0, 0)));
        // The right and lower edges belong to the box, so a press exactly on them gives 1 and is
        // not refused.
        QCOMPARE(area.pointAt(QPointF(600, 300)), std::optional<QPointF>(QPointF(1, 1)));
        QCOMPARE(area.pointAt(QPointF(150, 75)), std::optional<QPointF>(QPointF(0.25, 0.25)));
        QCOMPARE(area.pointAt(QPointF(300, 350)), std::nullopt);
        QSignalSpy chosen(&area, &PlanLocationArea::pointChosen);
        // A real click below the plan must neither emit the signal nor set a point, so a slip
        // beside the drawing does not choose a place.
        QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(300, 390));
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(area.point(), std::nullopt);

        PlanLocationArea tall(QImage(100, 400, QImage::Format_RGB32), std::nullopt, Qt::red);
        tall.resize(600, 700);
        // Full width would need a height of 2400, so the limit of 590 decides: the width is 590 /
        // 4 = 147.5 and the left edge (600 - 147.5) / 2 = 226.25.
        QCOMPARE(tall.planRect(), QRectF(226.25, 0, 147.5, 590)); // never over 590 high, centred
    }

    void pickerUseLocation_data() {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<std::optional<QPointF>>("initial");
        QTest::addColumn<bool>("enabled");
        // Without a point there is nothing to use, so the button stays disabled until the plan is
        // pressed.
        QTest::newRow("no point yet") << true << std::optional<QPointF>() << false;
        QTest::newRow("initial point") << true << std::optional<QPointF>(QPointF(0.3, 0.6)) << true;
        QTest::newRow("no picture") << false << std::optional<QPointF>() << false;
    }
    void pickerUseLocation() {
        QFETCH(bool, picture);
        QFETCH(std::optional<QPointF>, initial);
        QFETCH(bool, enabled);
        ProjectActionItem drawing = record("d1", "Site survey drawing", "SSD-001");
        // The first photo is a web address, which the picker cannot show by itself. The inline
        // picture comes second, so the picker has to look past the first entry.
        drawing.photoUrls = {QStringLiteral("https://example.test/plan.png")};
        if (picture) {
            drawing.photoUrls.append(pictureDataUrl(300, 200));
        }
        QWidget window;
        window.resize(1280, 900);
        PlanLocationPickerDialog dialog(&window, drawing, initial, QColor(0xFF14B8A6));
        QCOMPARE(dialog.useButton()->isEnabled(), enabled);
        // The area exists only when there is a picture, so callers must check it for null before
        // using it.
        QCOMPARE(dialog.area() != nullptr, picture);
        const auto *missing = dialog.findChild<QLabel *>(QStringLiteral("plan-unavailable"));
        QCOMPARE(missing != nullptr, !picture);
        if (missing) {
            QCOMPARE(missing->text(), QStringLiteral("This drawing preview is not available."));
            // There is no plan to press in this row, and going on would use a null area.
            return;
        }
        dialog.show();
        QTRY_VERIFY(!dialog.area()->planRect().isEmpty());
        const QRectF box = dialog.area()->planRect();
        // The press is half across and a quarter down, which must give (0.5, 0.25). In the second
        // row it also replaces the initial (0.3, 0.6).
        QTest::mouseClick(dialog.area(), Qt::LeftButton, {},
                          (box.topLeft() + QPointF(box.width() / 2, box.height() / 4)).toPoint());
        QVERIFY(dialog.useButton()->isEnabled());
        // Mouse positions are whole pixels, so rounding moves the point slightly and an exact
        // comparison could fail.
        QVERIFY(std::abs(dialog.chosen()->x() - 0.5) < 0.01);
        QVERIFY(std::abs(dialog.chosen()->y() - 0.25) < 0.01);
    }
};

} // namespace markupplantest

using markupplantest::TestMarkupAndPlanDialogs;

} // namespace

// Q_OBJECT is used inside a source file, so the generated moc code is included after the class,
// where its definition is already known.
PELLORIN_TEST_MAIN(TestMarkupAndPlanDialogs)
#include "test_markup_and_plan_dialogs.moc"
