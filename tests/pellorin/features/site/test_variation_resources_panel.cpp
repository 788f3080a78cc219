// The resource estimate of a variation: how typed quantities read, how lines become the items the
// estimate stores, and the panel that edits the caller's lines (also inside the site note capture).

#include "model/projects/domain/variation_resources.h"
#include "features/site/presentation/site_note_capture.h"
#include "features/site/presentation/variation_resources_panel.h"

#include "async/wait_for.h"
#include "core/values/json_value_text.h"
#include "shared/kit/form_fields.h"
#include "state/provider_scope.h"

#include "composed_app.h"
#include "event_turns.h"
#include "site_notes_fake.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "test_registry.h"

namespace {
namespace resourcespaneltest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using site::MobileVariationResourceDraft;
using site::MobileVariationResourceLists;

// A plain function and not a coroutine lambda: its parameters live in the coroutine's own frame,
// whereas a lambda's captures live in the lambda object and could be gone by the time they are
// read.
QCoro::Task<> recordEstimate(std::shared_ptr<QList<VariationResourceItem>> items, std::shared_ptr<QString> notes,
                             QList<VariationResourceItem> sent, QString sentNotes) {
    *items = std::move(sent);
    *notes = std::move(sentNotes);
    // Makes this a coroutine although it never waits, so it finishes as soon as it is called.
    co_return;
}

// The shown line cards' headings, top to bottom.
QStringList cardOrder(const QWidget *panel) {
    QStringList order;
    for (const QWidget *card : panel->findChildren<QWidget *>()) {
        // The rest of the object name after the prefix is the card's heading, so
        // "variationResourceLine-Labour" gives "Labour". Two cards of one type give the same
        // heading twice.
        if (card->objectName().startsWith(QLatin1String("variationResourceLine-"))) {
            order << card->objectName().mid(QStringLiteral("variationResourceLine-").size());
        }
    }
    return order;
}

// The add buttons share one object name and are told apart by their text. Hidden buttons are found
// as well, which the collapsed panel's check relies on. Null when no text matches, and the callers
// use the result at once, so a changed caption ends the test there.
QPushButton *addButton(const QWidget *panel, const QString &text) {
    for (QPushButton *button : panel->findChildren<QPushButton *>(QStringLiteral("variationResourceAdd"))) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

class TestVariationResourcesPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "shown" is how the number is written as JSON text and "value" what it is worth; the two
    // differ from what was typed when commas, spaces or letters are involved.
    void typedNumbersRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "2"
                               << "2" << 2.0;
        // Commas are dropped wherever they stand, before the number is read.
        QTest::newRow("thousands") << "1,200"
                                   << "1200" << 1200.0;
        QTest::newRow("a comma is never a decimal point") << "2,5"
                                                          << "25" << 25.0;
        QTest::newRow("decimal") << " 7.5 "
                                 << "7.5" << 7.5;
        // Stays a floating-point number because a point was typed, yet is written as "2".
        QTest::newRow("decimal part kept as a decimal") << "2.0"
                                                        << "2" << 2.0;
        // Text that is not a number counts as zero and raises no error.
        QTest::newRow("letters") << "two"
                                 << "0" << 0.0;
        QTest::newRow("empty") << ""
                               << "0" << 0.0;
    }
    void typedNumbersRead() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(double, value);
        const QCborValue number = site::mobileResourceNumber(text);
        QCOMPARE(jsonScalarText(number), shown);
        QCOMPARE(number.toDouble(), value);
        // The kind of number follows the typed text: with a point it is a double, without one an
        // integer. "2" and "2.0" have the same value but are stored differently, and the zero for
        // letters or empty text is an integer.
        QCOMPARE(number.isDouble(), text.contains(QLatin1Char('.')));
    }

    void linesBecomeItemsByType() {
        // An untouched draft is already a valid item: quantity 1, no hours and no unit.
        const VariationResourceItem labour =
            MobileVariationResourceDraft(VariationResourceType::labour).toResourceItem();
        QCOMPARE(labour.quantity, 1.0);
        QCOMPARE(labour.hoursPerPerson, 0.0);
        QCOMPARE(labour.unit, QString());
        MobileVariationResourceDraft plant(VariationResourceType::plant);
        plant.description = QStringLiteral(" Scissor lift ");
        plant.quantity = QStringLiteral("3");
        // Typed hours are dropped for plant, as the lift's zero below shows; only labour carries
        // hours per person.
        plant.hoursPerPerson = QStringLiteral("8");
        plant.unit = QStringLiteral(" days ");
        const VariationResourceItem lift = plant.toResourceItem();
        QCOMPARE(lift.description, QStringLiteral("Scissor lift"));
        QCOMPARE(lift.hoursPerPerson, 0.0);
        QCOMPARE(lift.unit, QStringLiteral("days"));
        MobileVariationResourceDraft tiler(VariationResourceType::labour);
        tiler.description = QStringLiteral("Tiler");
        tiler.unit = QStringLiteral("hours");
        tiler.hoursPerPerson = QStringLiteral("7.5");
        // The reverse of plant: a labour line keeps its hours and loses its unit, even when one
        // was filled in.
        QCOMPARE(tiler.toResourceItem().unit, QString());
        QCOMPARE(tiler.toResourceItem().hoursPerPerson, 7.5);

        MobileVariationResourceLists lists;
        lists.plant = {plant};
        // Left blank on purpose, so that storing has a line to leave out.
        lists.materials = {MobileVariationResourceDraft(VariationResourceType::material)};
        lists.labour = {tiler};
        QStringList stored;
        for (const VariationResourceItem &item : lists.itemsToStore()) {
            stored << item.description;
        }
        // Blank descriptions are left out; labour first.
        QCOMPARE(stored, (QStringList{"Tiler", "Scissor lift"}));
    }

    // No lines gives a prompt instead of a count, and one line is worded in the singular.
    void subtitlesCountEveryLine_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("none") << 0 << "PM / Site Manager: add an estimate if known";
        QTest::newRow("one") << 1 << "1 resource line · internal only";
        QTest::newRow("three") << 3 << "3 resource lines · internal only";
    }
    void subtitlesCountEveryLine() {
        QFETCH(int, lines);
        QFETCH(QString, subtitle);
        QCOMPARE(site::resourcesSubtitle(lines), subtitle);
    }

    void thePanelEditsTheCallersLines() {
        // The panel edits these lists through a pointer and does not own them. They are declared
        // before the window, and so outlive the panel the window deletes.
        MobileVariationResourceLists lists;
        int changes = 0;
        auto *panel = new MobileVariationResourcesEditor(&lists, [&changes] { ++changes; });
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        window.resize(390, 844);
        window.show();
        runQueuedWork();
        // Starts open even though there are no lines yet.
        QVERIFY(panel->expanded());
        QCOMPARE(panel->subtitle(), QStringLiteral("PM / Site Manager: add an estimate if known"));

        // Clicked out of order, so the card order below comes from the types and not from the
        // clicks.
        addButton(panel, QStringLiteral("Add plant"))->click();
        addButton(panel, QStringLiteral("Add labour"))->click();
        addButton(panel, QStringLiteral("Add material"))->click();
        addButton(panel, QStringLiteral("Add labour"))->click();
        // The callback runs once for each line added.
        QCOMPARE(changes, 4);
        QCOMPARE(cardOrder(panel), (QStringList{"Labour", "Labour", "Material", "Plant"}));
        QCOMPARE(panel->subtitle(), QStringLiteral("4 resource lines · internal only"));
        QCOMPARE(lists.labour.size(), 2);

        // Typing reaches the caller's line without redrawing or telling the caller.
        const QList<TextField *> descriptions =
            panel->findChildren<TextField *>(QStringLiteral("variationResourceDescription"));
        QCOMPARE(descriptions.size(), 4);
        descriptions.at(1)->setText(QStringLiteral("Tiler"));
        descriptions.at(3)->setText(QStringLiteral("Scissor lift"));
        panel->notesField()->setText(QStringLiteral("Half a day"));
        QCOMPARE(lists.labour.at(1).description, QStringLiteral("Tiler"));
        QCOMPARE(lists.plant.at(0).description, QStringLiteral("Scissor lift"));
        QCOMPARE(lists.notes, QStringLiteral("Half a day"));
        QCOMPARE(changes, 4);

        // Removing the first labour line keeps the others as typed.
        panel->findChildren<QToolButton *>(QStringLiteral("variationResourceRemove")).first()->click();
        QCOMPARE(changes, 5);
        QCOMPARE(lists.labour.size(), 1);
        QCOMPARE(lists.labour.at(0).description, QStringLiteral("Tiler"));
        QCOMPARE(lists.plant.at(0).description, QStringLiteral("Scissor lift"));
        QCOMPARE(panel->subtitle(), QStringLiteral("3 resource lines · internal only"));

        panel->setExpanded(false);
        // Collapsing hides the contents but keeps them, so the button can still be found.
        QVERIFY(!addButton(panel, QStringLiteral("Add labour"))->isVisibleTo(panel));
    }

    // Runs the same panel inside the capture sheet, where the sheet holds the lines and its save
    // sends them to the port's estimate call.
    void theCaptureSheetStoresItsLines() {
        AppContainer container;
        QWidget window;
        state::attachProviderContainer(&window, &container);
        auto *layout = new QVBoxLayout(&window);
        auto state = std::make_shared<SiteNotesFakeState>();
        auto port = fakeSiteNotesPort(state);
        auto items = std::make_shared<QList<VariationResourceItem>>();
        auto notes = std::make_shared<QString>();
        // Takes the place of the fake port's estimate call and keeps just the items and notes; the
        // other arguments are ignored. Set before the sheet is made with this port.
        port->upsertEstimate = [items, notes](QString, QList<VariationResourceItem> sent, QString sentNotes, QString,
                                              QString, QString) {
            return recordEstimate(items, notes, std::move(sent), std::move(sentNotes));
        };
        Project project;
        project.id = QStringLiteral("p1");
        project.workspaceId = QStringLiteral("w1");
        project.projectName = QStringLiteral("Clinic");
        auto *sheet = new MobileCaptureSheet(port, project, {}, QStringLiteral("r1"));
        layout->addWidget(sheet);
        window.resize(390, 844);
        window.show();
        runQueuedWork();
        // The category comes first, since the sheet is expected to show the resource panel for a
        // variation.
        sheet->applySelectedCategory(QStringLiteral("Variation"));
        sheet->findChild<TextField *>(QStringLiteral("siteNoteTitle"))->setText(QStringLiteral("Extra kerb"));
        auto *panel = sheet->findChild<MobileVariationResourcesEditor *>();
        QVERIFY(panel && panel->isVisibleTo(sheet));
        addButton(panel, QStringLiteral("Add labour"))->click();
        // This line is never described, so the save has a blank line to drop and one item is
        // stored out of two.
        addButton(panel, QStringLiteral("Add material"))->click();
        const QList<TextField *> descriptions =
            panel->findChildren<TextField *>(QStringLiteral("variationResourceDescription"));
        // Index 0 is the labour line, as labour cards come before material ones.
        descriptions.at(0)->setText(QStringLiteral("Groundworker"));
        panel->findChildren<TextField *>(QStringLiteral("variationResourceQuantity"))
            .at(0)
            ->setText(QStringLiteral("2"));
        panel->findChild<TextField *>(QStringLiteral("variationResourceHours"))->setText(QStringLiteral("4"));
        panel->notesField()->setText(QStringLiteral("Half a day"));
        // Attached before saving, because a spy records nothing emitted earlier.
        QSignalSpy saved(sheet, &MobileCaptureSheet::saved);
        async::waitForTask(sheet->save());
        // On failure the sheet's own message is printed, which says why nothing was saved.
        QVERIFY2(!saved.isEmpty(), qPrintable(sheet->message()));
        QCOMPARE(items->size(), 1);
        QCOMPARE(items->first().description, QStringLiteral("Groundworker"));
        QCOMPARE(items->first().quantity, 2.0);
        QCOMPARE(items->first().hoursPerPerson, 4.0);
        QCOMPARE(*notes, QStringLiteral("Half a day"));
    }
};

} // namespace resourcespaneltest

using resourcespaneltest::TestVariationResourcesPanel;

} // namespace

PELLORIN_TEST_MAIN(TestVariationResourcesPanel)
#include "test_variation_resources_panel.moc"
