// A site sheet's save is in reach as the sheet opens: on a short window (900x640, 390x640) the form
// scrolls under it, and the save stays shown above the window's bottom edge without scrolling.

#include "async/detach.h"
#include "features/site/data/site_logging.h"
#include "features/site/presentation/site_note_capture.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/snag_editor.h"
#include "shared/kit/form_fields.h"

#include "composed_app.h"
#include "event_turns.h"
#include "site_notes_fake.h"
#include "site_record_fixtures.h"
#include "snag_fixtures.h"

#include <QAbstractButton>
#include <QScrollArea>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

namespace {
namespace sheetreachtest {

// Opens the named sheet over `context` with the category chosen, as the user opens it.
QCoro::Task<> openReachSheet(const QString &kind, QWidget *context, std::shared_ptr<SiteNotesPort> port) {
    // Anything other than "snag" opens the site note. No category is set here: the test applies it
    // to the open form for the rows that name one.
    if (kind == QLatin1String("snag")) {
        SiteSnagServices services;
        services.port = port;
        const site::MobileSnagListPreset preset{QStringLiteral("Handover snag list"), QStringLiteral("Handover"),
                                                QDate(2026, 3, 3)};
        return showMobileSnagEditor(context, services, snagfixtures::snagProject(), {snagfixtures::snag({.id = "s00"})},
                                    preset);
    }
    return showSiteMeetingNotesSheet(context, port, sitefixtures::siteNotesProject(), {}, QStringLiteral("r1"));
}

// Null until a sheet is visible, so the test can poll on it.
MobileBottomSheetShell *shownReachSheet(QWidget *window) {
    for (MobileBottomSheetShell *sheet : window->findChildren<MobileBottomSheetShell *>()) {
        if (sheet->isVisible()) {
            return sheet;
        }
    }
    return nullptr;
}

// The part of `widget` the user sees: clipped by every scroll area it lies in, then by its window.
QRect seenPart(const QWidget *widget) {
    // Global coordinates are used throughout, so rectangles of widgets with different parents can
    // be intersected.
    QRect seen(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (const auto *area = qobject_cast<const QScrollArea *>(up)) {
            const QWidget *port = area->viewport();
            // Each viewport can only narrow the rectangle. A button 48 high starting at y 600, in
            // a viewport whose last row is 619, is left with 20 rows; one scrolled wholly out
            // leaves an empty rectangle.
            seen &= QRect(port->mapToGlobal(QPoint(0, 0)), port->size());
        }
    }
    return seen;
}

} // namespace sheetreachtest
} // namespace

using namespace sheetreachtest;

class TestSiteSheetReach : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { runQueuedWork(); }

    void theSaveIsInReachAsTheSheetOpens_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("save");
        // Two widths at one height, so each of the three forms is tried in a wide and a narrow
        // window, six rows in all.
        for (const QSize &size : {QSize(900, 640), QSize(390, 640)}) {
            const QString at = QStringLiteral(" at %1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("RFI" + at)) << "note"
                                                  << "RFI" << size << "siteNoteSave";
            QTest::newRow(qPrintable("variation" + at)) << "note"
                                                        << "Variation" << size << "siteNoteSave";
            // The empty category makes the test skip the category step, which looks for a form the
            // snag sheet is not asked to have.
            QTest::newRow(qPrintable("snag" + at)) << "snag"
                                                   << "" << size << "snagEditorSave";
        }
    }
    void theSaveIsInReachAsTheSheetOpens() {
        QFETCH(QString, kind);
        QFETCH(QString, category);
        QFETCH(QSize, window);
        QFETCH(QString, save);
        ComposedAppView app(window);
        QWidget *screen = app.show(new QWidget);
        // Positions are compared on screen further down, so the window must be up before anything
        // in it is measured.
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        auto state = std::make_shared<SiteNotesFakeState>();
        async::detach(openReachSheet(kind, screen, fakeSiteNotesPort(state)), screen, lcSite);
        QTRY_VERIFY(shownReachSheet(app.window()));
        MobileBottomSheetShell *sheet = shownReachSheet(app.window());
        if (!category.isEmpty()) {
            auto *form = sheet->findChild<MobileCaptureSheet *>();
            QVERIFY(form);
            form->applySelectedCategory(category);
        }
        // Runs after the category is applied, so layout work posted by the opening or by the
        // category is done before the button is measured. Nothing is scrolled in between, which is
        // the point of the test.
        runQueuedWork();
        auto *button = sheet->findChild<QAbstractButton *>(save);
        QVERIFY(button);
        // Not enough alone: Qt still calls a widget visible when it is scrolled out of its
        // viewport, hence the comparison of rectangles next.
        QTRY_VERIFY(button->isVisible());
        const QRect seen = seenPart(button);
        const QRect whole(button->mapToGlobal(QPoint(0, 0)), button->size());
        // The validity check is for a button with no part showing: the empty intersection is then
        // reported as 0 pixels.
        QVERIFY2(seen == whole, qPrintable(QStringLiteral("the save shows %1 of its %2 pixels in height")
                                               .arg(seen.isValid() ? seen.height() : 0)
                                               .arg(whole.height())));
        // seenPart has compared the button with scroll areas, so the window's own edges get a
        // separate check. It uses the whole button, which must fit on all sides.
        const QRect windowArea(app.window()->mapToGlobal(QPoint(0, 0)), app.window()->size());
        QVERIFY(windowArea.contains(whole));
        // Closed by code before `app` goes out of scope, so no sheet is still open when the window
        // is destroyed.
        sheet->done(QDialog::Rejected);
    }
};

PELLORIN_TEST_MAIN(TestSiteSheetReach)
#include "test_site_sheet_reach.moc"
