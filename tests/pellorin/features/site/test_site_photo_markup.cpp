// The site app's mark-up editor offscreen: one pointer draws (mouse or the first finger), dimension
// labels, what is refused while a stroke is added, the highlighter under earlier lines, canvas
// heights and toolbar placement, and the picture a save hands back.

#include "model/records/domain/site_values.h"
#include "features/site/presentation/site_photo_markup.h"
#include "model/records/domain/photo_markup_rules.h"
#include "features/site/presentation/site_sheet.h"
#include "shared/markup/markup_canvas.h"
#include "async/wait_for.h"
#include "event_turns.h"
#include "site_fakes.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include <QSemaphore>

#include "test_registry.h"

namespace {
namespace photomarkuptest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

// PNG is lossless, so a test can compare exact pixel colours afterwards. With bare set the data
// URL prefix is left out, which is the form the tests of the opened sheet and dialog pass in.
QString photoSource(QSize size, QColor colour = QColor(0, 0, 255), bool bare = false) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString base64 = QString::fromLatin1(bytes.toBase64());
    return bare ? base64 : QStringLiteral("data:image/png;base64,") + base64;
}

// Holds a label prompt open until released, then answers it.
class MarkupLabelGate : public QObject {
    Q_OBJECT
public:
    // An empty optional stands for a cancelled prompt, while an empty or blank string is a real
    // answer. It is read when the prompt finishes, so it may be set any time before release().
    std::optional<QString> answer;
    // Counts prompts as they start, before any wait, so a test can tell that the label has been
    // asked for while the answer is still held back.
    int asked = 0;
    // Set this before the drag that asks for a label, because it is looked at once, when the
    // prompt starts.
    bool held = false;
    void release() { Q_EMIT released(); }
Q_SIGNALS:
    // A signal is not remembered: a release() before the prompt is waiting would be lost and the
    // prompt would stay open.
    void released();
};

// The gate is taken by value so that the coroutine shares ownership and the gate stays alive while
// the prompt is suspended.
QCoro::Task<std::optional<QString>> answerLabel(std::shared_ptr<MarkupLabelGate> gate) {
    ++gate->asked;
    if (gate->held) {
        co_await qCoro(gate.get(), &MarkupLabelGate::released);
    }
    co_return gate->answer;
}

// Replaces the label prompt with the gate, so no dialog has to be found or typed into. The widget
// passed to the prompt is not used.
MobilePhotoMarkupOptions gatedOptions(const std::shared_ptr<MarkupLabelGate> &gate) {
    MobilePhotoMarkupOptions options;
    options.askLabel = [gate](QWidget *) { return answerLabel(gate); };
    return options;
}

// The buttons value is the state after the event, so a release reports none held while a press or
// move reports the left one. sendEvent() delivers at once, which is why the event can live on the
// stack.
void sendMouse(QWidget *canvas, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
}

// Needs at least one point. With a single point it sends a press and a release at the same place,
// which is a tap; otherwise the last point is sent twice, as a move and as the release.
void drag(QWidget *canvas, const QList<QPointF> &points) {
    sendMouse(canvas, QEvent::MouseButtonPress, points.first());
    for (qsizetype index = 1; index < points.size(); ++index) {
        sendMouse(canvas, QEvent::MouseMove, points[index]);
    }
    sendMouse(canvas, QEvent::MouseButtonRelease, points.last());
}

// The window owns the sheet as its child, so the plain pointer is valid as long as the fixture
// lives and must not be deleted.
struct MarkupFixture {
    QWidget window;
    MobilePhotoMarkupSheet *sheet = nullptr;

    MarkupFixture(QString source, QSize size = QSize(390, 844), MobilePhotoMarkupOptions options = {},
                  bool wide = false) {
        auto *layout = new QVBoxLayout(&window);
        // Without margins the sheet gets the full window size, which the height checks count on.
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(size);
        sheet = new MobilePhotoMarkupSheet(std::move(source), QStringLiteral("Mark up photo"), wide, std::move(options),
                                           &window);
        layout->addWidget(sheet);
        window.show();
        // Lets the work queued by showing the window run, so that the canvas is there and laid out
        // before a test draws on it.
        runQueuedWork();
    }
    // Null when the source could not be shown as a picture; brokenSource() relies on that.
    MarkupCanvas *canvas() const { return sheet->canvas(); }
    // Looks the button up by object name and gives null if there is none, so renaming a button in
    // the sheet breaks these tests.
    QToolButton *tool(const char *name) const { return sheet->findChild<QToolButton *>(QString::fromLatin1(name)); }
    QPushButton *save() const { return sheet->findChild<QPushButton *>(QStringLiteral("photoMarkupSave")); }
};

class TestSitePhotoMarkup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mousePointer_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("strokes");
        QTest::addColumn<int>("pointsKept");
        // Each row gives the mode, the pointer path, the number of strokes expected and the points
        // kept in the first one. One position gives no stroke, so no points are compared.
        QTest::newRow("a tap adds nothing") << int(markup::MarkupMode::freehand) << QList<QPointF>{{40, 40}} << 0 << 0;
        // The line is 0.5 long, below the 1.25 spacing used for freehand, yet it counts as a
        // stroke with both its ends.
        QTest::newRow("a short line drag is a line")
            << int(markup::MarkupMode::line) << QList<QPointF>{{40, 40}, {40.5, 40}} << 1 << 2;
        QTest::newRow("a long line drag keeps two points")
            << int(markup::MarkupMode::line) << QList<QPointF>{{40, 40}, {90, 60}, {150, 80}, {200, 90}} << 1 << 2;
        // From 40 to 40.5 is a step of 0.5, so that point is dropped. 42 is 2 away from the last
        // kept point and stays, as does (60, 50), which leaves three of the four.
        QTest::newRow("freehand drops points closer than 1.25")
            << int(markup::MarkupMode::freehand) << QList<QPointF>{{40, 40}, {40.5, 40}, {42, 40}, {60, 50}} << 1 << 3;
    }
    void mousePointer() {
        QFETCH(int, mode);
        QFETCH(QList<QPointF>, points);
        QFETCH(int, strokes);
        QFETCH(int, pointsKept);
        MarkupFixture fixture(photoSource(QSize(800, 600)));
        fixture.sheet->chooseMode(markup::MarkupMode(mode));
        drag(fixture.canvas(), points);
        // The stroke may reach the model after the release has been handled, so the count is
        // polled.
        QTRY_COMPARE(fixture.canvas()->model().strokes().size(), strokes);
        // Calling first() on an empty list is not allowed, so the tap row stops here.
        if (strokes > 0) {
            QCOMPARE(fixture.canvas()->model().strokes().first().points.size(), pointsKept);
            QCOMPARE(fixture.canvas()->model().strokes().first().points.first(), points.first());
        }
    }

    void secondFingerIgnored() {
        MarkupFixture fixture(photoSource(QSize(800, 600)));
        std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
        QWidget *canvas = fixture.canvas();
        // The temporary touch sequence sends its event when the statement ends, so each statement
        // here is one touch frame. Finger 7 starts the stroke.
        QTest::touchEvent(canvas, device.get()).press(7, QPoint(30, 30), canvas);
        QTest::touchEvent(canvas, device.get()).move(7, QPoint(60, 40), canvas).press(8, QPoint(200, 200), canvas);
        QTest::touchEvent(canvas, device.get()).move(7, QPoint(90, 50), canvas).move(8, QPoint(220, 220), canvas);
        // Finger 7 has to be listed as stationary, since a touch frame describes the fingers still
        // down as well as the one lifted.
        QTest::touchEvent(canvas, device.get()).stationary(7).release(8, QPoint(220, 220), canvas);
        // The second finger's lift did not end the first finger's stroke.
        QVERIFY(fixture.canvas()->model().active());
        QCOMPARE(fixture.canvas()->model().strokes().size(), 0);
        QTest::touchEvent(canvas, device.get()).move(7, QPoint(120, 60), canvas);
        QTest::touchEvent(canvas, device.get()).release(7, QPoint(120, 60), canvas);
        QTRY_COMPARE(fixture.canvas()->model().strokes().size(), 1);
        const QList<QPointF> points = fixture.canvas()->model().strokes().first().points;
        QCOMPARE(points.first(), QPointF(30, 30));
        QCOMPARE(points.last(), QPointF(120, 60));
        // Finger 7 gets no further than x = 120 and finger 8 stays at 200 or more, so a limit of
        // 150 tells their points apart.
        for (const QPointF &point : points) {
            QVERIFY2(point.x() < 150, "a point of the second finger joined the stroke");
        }
    }

    void dimensionLabels_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("label"); // empty: the dimension is removed
        QTest::newRow("trimmed") << " 2.5m " << false << "2.5m";
        QTest::newRow("blank") << "   " << false << "";
        QTest::newRow("cancelled") << "" << true << "";
    }
    void dimensionLabels() {
        QFETCH(QString, answer);
        QFETCH(bool, cancelled);
        QFETCH(QString, label);
        auto gate = std::make_shared<MarkupLabelGate>();
        // The cancelled row turns into an empty optional here; the blank row stays a string of
        // spaces. Both must end without a stroke.
        gate->answer = cancelled ? std::nullopt : std::optional<QString>(answer);
        MarkupFixture fixture(photoSource(QSize(800, 600)), QSize(390, 844), gatedOptions(gate));
        fixture.sheet->chooseMode(markup::MarkupMode::dimension);
        drag(fixture.canvas(), {{30, 30}, {200, 30}});
        // Wait for the prompt first: adding() is also false before the stroke is handed over, so
        // checking it alone could pass too early.
        QTRY_COMPARE(gate->asked, 1);
        QTRY_VERIFY(!fixture.sheet->adding());
        const QList<markup::MarkupStroke> &strokes = fixture.canvas()->model().strokes();
        // An answer of " 2.5m " leaves one stroke labelled "2.5m", while a blank or cancelled one
        // leaves none.
        QCOMPARE(strokes.size(), label.isEmpty() ? 0 : 1);
        if (!label.isEmpty()) {
            QCOMPARE(strokes.first().label.value_or(QString()), label);
        }
    }

    void refusedWhileAdding() {
        auto gate = std::make_shared<MarkupLabelGate>();
        // Held before any drawing, so the dimension's prompt stays open for the checks in the
        // middle of the test.
        gate->held = true;
        gate->answer = QStringLiteral("3m");
        MarkupFixture fixture(photoSource(QSize(800, 600)), QSize(390, 844), gatedOptions(gate));
        // This stroke is drawn and undone to put one entry on the redo stack. Without it a refused
        // redo could not be told from a redo with nothing to bring back.
        drag(fixture.canvas(), {{30, 30}, {80, 60}, {120, 90}});
        QTRY_COMPARE(fixture.canvas()->model().strokes().size(), 1);
        fixture.sheet->undo();
        QVERIFY(fixture.tool("photoMarkupRedo")->isEnabled());
        fixture.sheet->chooseMode(markup::MarkupMode::dimension);
        drag(fixture.canvas(), {{30, 200}, {200, 200}});
        QTRY_VERIFY(fixture.sheet->adding());
        // The dimension stays on the canvas while its label is asked.
        QVERIFY(fixture.canvas()->pending());
        QCOMPARE(fixture.canvas()->pending()->mode, markup::MarkupMode::dimension);
        QCOMPARE(fixture.save()->text(), QStringLiteral("Adding..."));
        QVERIFY(!fixture.save()->isEnabled());
        QVERIFY(!fixture.tool("photoMarkupRedo")->isEnabled());
        QVERIFY(!fixture.tool("photoMarkupUndo")->isEnabled());
        // Refused while the label is asked: a new stroke, redo, clear and save.
        fixture.sheet->chooseMode(markup::MarkupMode::freehand);
        drag(fixture.canvas(), {{10, 300}, {100, 320}});
        fixture.sheet->redo();
        // The save has to finish although the label is still open: waiting for the gate here would
        // hang, because release() comes later on this same thread.
        async::waitForTask(fixture.sheet->save());
        // A redo or new stroke that got through would raise the stroke count, and a clear or new
        // stroke could change the redo stack; 0 and 1 show that neither happened.
        QCOMPARE(fixture.canvas()->model().strokes().size(), 0);
        QCOMPARE(fixture.canvas()->model().redoStack().size(), 1);
        QVERIFY(!fixture.canvas()->model().active());
        // The held prompt now answers "3m", and the pending dimension moves from the canvas into
        // the model.
        gate->release();
        QTRY_VERIFY(!fixture.sheet->adding());
        QVERIFY(!fixture.canvas()->pending());
        // The added dimension empties the redo stack.
        QCOMPARE(fixture.canvas()->model().strokes().size(), 1);
        QVERIFY(!fixture.tool("photoMarkupRedo")->isEnabled());
        QCOMPARE(fixture.save()->text(), QStringLiteral("Save mark-up"));
    }

    void highlighterUnderEarlierLine() {
        MarkupFixture fixture(photoSource(QSize(800, 600), Qt::white));
        fixture.sheet->chooseMode(markup::MarkupMode::line);
        fixture.sheet->chooseWidth(6);
        // A vertical line at x = 100 from y = 40 to 200. The highlighter below runs along y = 120,
        // so the two cross at (100, 120).
        drag(fixture.canvas(), {{100, 40}, {100, 200}});
        fixture.sheet->chooseMode(markup::MarkupMode::highlighter);
        fixture.sheet->chooseColour(0xFF2563EB);
        fixture.sheet->chooseWidth(4);
        drag(fixture.canvas(), {{40, 120}, {100, 120}, {160, 120}});
        QTRY_COMPARE(fixture.canvas()->model().strokes().size(), 2);
        // A chosen width of 4 is stored as 16 for the highlighter, so the stored width is not the
        // number passed to chooseWidth().
        QCOMPARE(fixture.canvas()->model().strokes().last().width, 16.0);
        // At scale 1 the picture's pixels match canvas positions, so the drag coordinates can be
        // used to pick pixels.
        const QImage flattened = fixture.canvas()->exportImage(1);
        // Where they cross the red line lies on top; beside it the blue shade at 22 % over white.
        QCOMPARE(QColor(flattened.pixel(100, 120)), QColor(0xE1, 0x1D, 0x48));
        // Red works out as 0.78 x 255 + 0.22 x 37, about 207, and blue as 0.78 x 255 + 0.22 x 235,
        // about 251. The limits leave room for rounding.
        const QColor shade = flattened.pixel(60, 120);
        QVERIFY2(shade.blue() > 240 && shade.red() > 180 && shade.red() < 230, qPrintable(shade.name()));
        // 40 below the middle of a band 16 wide, so the highlighter does not reach it.
        QCOMPARE(QColor(flattened.pixel(60, 160)), QColor(Qt::white));
    }

    void canvasHeightsAndToolbar() {
        MarkupFixture blank(markup::blankSketchDataUrl(), QSize(390, 532));
        // Here too 0.64 of the window height fits the result: 0.64 x 532 is 340.48, which gives
        // 340.
        QCOMPARE(blank.canvas()->height(), 340);
        MarkupFixture portrait(photoSource(QSize(300, 600)), QSize(390, 844));
        QCOMPARE(portrait.canvas()->height(), 540); // 560 held at 0.64 x 844
        MarkupFixture wide(photoSource(QSize(800, 600)), QSize(1280, 800), {}, true);
        // The sizes are passed in directly, so both sides of the limit are tried without resizing
        // the window. The toolbar moves beside the canvas from 950 on, and 949 takes it away
        // again.
        wide.sheet->arrangeFor(QSize(1280, 800), 950);
        QVERIFY(wide.sheet->toolbarBeside());
        wide.sheet->arrangeFor(QSize(1280, 800), 949);
        QVERIFY(!wide.sheet->toolbarBeside());
        QVERIFY(wide.sheet->findChild<QPushButton *>(QStringLiteral("photoMarkupClose")));
    }

    void brokenSource() {
        // A storage address is not image data, so the editor has nothing to draw on. Saving is
        // off, but Cancel has to work or the user could not leave.
        MarkupFixture fixture(QStringLiteral("storage://project-media/p/a.jpg"));
        QVERIFY(!fixture.canvas());
        QVERIFY(fixture.sheet->findChild<QWidget *>(QStringLiteral("photoMarkupBrokenImage")));
        QVERIFY(!fixture.save()->isEnabled());
        QVERIFY(fixture.sheet->findChild<QPushButton *>(QStringLiteral("photoMarkupCancel"))->isEnabled());
    }

    void savesTheFlattenedPortraitPhoto() {
        MarkupFixture fixture(photoSource(QSize(600, 1200)), QSize(390, 844));
        drag(fixture.canvas(), {{20, 20}, {60, 30}, {90, 50}});
        // The grid has to be showing when the picture is saved; otherwise the margin check below
        // would prove nothing about it.
        QVERIFY(fixture.canvas()->gridVisible());
        QString saved;
        // Connected before save() runs, as the picture is handed over through this signal.
        QObject::connect(fixture.sheet, &MobilePhotoMarkupSheet::saved, fixture.sheet,
                         [&saved](const QString &url) { saved = url; });
        async::waitForTask(fixture.sheet->save());
        QVERIFY(saved.startsWith(QStringLiteral("data:image/jpeg;base64,")));
        // If the bytes cannot be decoded the image is null with a width of 0, and the 1024 check
        // fails instead of the pixel reads going wrong.
        const QImage picture = QImage::fromData(site::bytesFromImageSource(saved).value_or(QByteArray()));
        QVERIFY(std::max(picture.width(), picture.height()) <= 1024);
        QCOMPARE(std::max(picture.width(), picture.height()), 1024);
        // The canvas is wider than the contained portrait photo: a white margin, and no grid line in
        // it (the grid is drawn over the canvas only).
        const double scale = double(picture.width()) / fixture.canvas()->width();
        // Reads a column 8 canvas units from the left edge, scaled to the picture, at every
        // seventh row. JPEG shifts colours slightly, so near white is enough.
        for (int y = 0; y < picture.height(); y += 7) {
            QVERIFY2(qGray(picture.pixel(int(scale * 8), y)) > 235, "the margin is not plain white");
        }
        // The centre lies inside the blue photo and away from the stroke, so this shows that the
        // photo itself was exported.
        QVERIFY(qBlue(picture.pixel(picture.width() / 2, picture.height() / 2)) > 200);
    }

    // On a narrow window the sheet's own close waits for a save under way: the mark-up is kept.
    void closeWaitsForTheSave() {
        QWidget window;
        window.resize(390, 844);
        window.show();
        // Starts with no permits, so the encoder blocks until the test releases it and the save
        // stays under way for as long as needed. This works because encoding runs on another
        // thread; on this one acquire() would hang the test.
        auto encoding = std::make_shared<QSemaphore>();
        MobilePhotoMarkupOptions options;
        options.encode = [encoding](QImage image) {
            encoding->acquire();
            return site::markupJpegDataUrl(std::move(image));
        };
        auto marking = showMobilePhotoMarkupSheet(&window, photoSource(QSize(400, 300), QColor(0, 0, 255), true),
                                                  QStringLiteral("Mark up photo"), options);
        QTRY_VERIFY(openDialog(QStringLiteral("mobilePhotoMarkup")));
        // At a window width of 390 the editor opens in the bottom sheet shell, whose close button
        // is checked here.
        auto *sheet = qobject_cast<MobileBottomSheetShell *>(openDialog(QStringLiteral("mobilePhotoMarkup")));
        QVERIFY(sheet);
        auto *editor = sheet->findChild<MobilePhotoMarkupSheet *>();
        drag(editor->findChild<MarkupCanvas *>(), {{20, 20}, {60, 30}, {90, 50}});
        QVERIFY(sheet->closeButton()->isEnabled());
        auto saving = editor->save();
        QVERIFY(editor->saving());
        QVERIFY(!sheet->closeButton()->isEnabled());
        // Three ways to dismiss the sheet are tried during the save: its button, Escape and a
        // direct reject(). None may close it, or the caller would lose the mark-up.
        sheet->closeButton()->click();
        QTest::keyClick(sheet, Qt::Key_Escape);
        sheet->reject();
        QVERIFY(openDialog(QStringLiteral("mobilePhotoMarkup")));
        encoding->release();
        // The sheet's task finishes with the encoded picture, not with the empty result that a
        // cancel gives.
        const std::optional<QString> result = async::waitForTask(std::move(marking));
        QVERIFY(result && result->startsWith(QStringLiteral("data:image/jpeg;base64,")));
    }

    void opensAndCloses() {
        QWidget window;
        window.resize(390, 844);
        window.show();
        const QString source = photoSource(QSize(400, 300), QColor(0, 0, 255), true);
        // The window width decides the form: 390 opens the bottom sheet and 1280, further down,
        // opens the dialog with the other object name.
        auto cancelled = showMobilePhotoMarkupSheet(&window, source);
        QTRY_VERIFY(openDialog(QStringLiteral("mobilePhotoMarkup")));
        QVERIFY(openDialog(QStringLiteral("mobilePhotoMarkup"))->findChild<MarkupCanvas *>());
        QVERIFY(pressDialogButton(openDialog(QStringLiteral("mobilePhotoMarkup")), QStringLiteral("Cancel")));
        // Cancelling finishes the task with an empty optional, so a caller can tell it from a
        // saved picture.
        QVERIFY(!async::waitForTask(std::move(cancelled)));

        window.resize(1280, 800);
        auto saving = showMobilePhotoMarkupSheet(&window, source);
        QTRY_VERIFY(openDialog(QStringLiteral("mobilePhotoMarkupDialog")));
        QDialog *dialog = openDialog(QStringLiteral("mobilePhotoMarkupDialog"));
        // The dialog leaves 12 on each side, so a 1280 x 800 window gives it 1256 x 776.
        QCOMPARE(dialog->geometry(), window.geometry().adjusted(12, 12, -12, -12));
        // Nothing has been drawn, and saving still returns a JPEG. The result is awaited through
        // the task of the opened dialog, which the save completes.
        dialog->findChild<MobilePhotoMarkupSheet *>()->save();
        const std::optional<QString> result = async::waitForTask(std::move(saving));
        QVERIFY(result && result->startsWith(QStringLiteral("data:image/jpeg;base64,")));
    }
};

} // namespace photomarkuptest

using photomarkuptest::TestSitePhotoMarkup;

} // namespace

// The macro stands outside the inner namespace, so the using line above makes the class name
// visible to it. The moc output follows because the Q_OBJECT classes are declared in this .cpp.
PELLORIN_TEST_MAIN(TestSitePhotoMarkup)
#include "test_site_photo_markup.moc"
