/*
 * Checks the shared widgets and helpers on real widgets: layouts, dialogs, pickers, badges, icons,
 * buttons, form fields, themes and touch density. The dark look is installed on the whole
 * application before the first test, and single tests put another look on a subtree. Tests of
 * modal flows queue an action with whenOpen and then block on the flow's coroutine, whose event
 * loop opens the dialog and lets the action answer it. Tests of appearance show a page, wait until
 * it is exposed, and then read pixels or pass the page to the legibility or late-style check. One
 * test takes the icon font away and has to load it again, because that font is shared by the whole
 * process.
 */
#include "shared/kit/file_contents_picker.h"
#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/theme/density.h"
#include "core/theme/kit_palette.h"
#include "core/theme/contrast.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/badges.h"
#include "shared/kit/date_range_picker.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/outside_address.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/sector_classification.h"
#include "shared/kit/transient_message.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"
#include "state/provider_scope.h"

#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <QApplication>
#include <QClipboard>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QScrollArea>
#include <QTableWidget>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QToolButton>
#include <QTimer>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "legibility_check.h"
#include "test_registry.h"

using namespace pellorin;

// Widgets are made afresh within the tests, but the application's look, the loaded icon font and
// the clipboard outlive a test, so a test that changes one of them has to reckon with the others.
class TestKit : public QObject {
    Q_OBJECT

    // Runs `act` on the dialog named `name` once it is open over `screen`; the answer goes with the
    // screen, so one whose dialog never opened cannot act on a later test's dialog.
    static void whenOpen(QWidget *screen, const QString &name, std::function<void(QDialog *)> act) {
        // The timer fires once an event loop runs, so whenOpen has to be called before the
        // blocking wait that opens the dialog. The windows are looked through a single time, so
        // the dialog must be visible by then.
        QTimer::singleShot(0, screen, [name, act] {
            for (auto *w : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(w);
                    dialog && dialog->objectName() == name && dialog->isVisible()) {
                    // Return at once, since the action may have closed the dialog or deleted the
                    // screen; neither may be touched afterwards.
                    act(dialog);
                    return;
                }
            }
            // QFAIL returns from this lambda alone: the failure is recorded, while the test that
            // is waiting goes on.
            QFAIL("dialog not open");
        });
    }

private Q_SLOTS:
    // The app installs its look once for the whole application; so do these tests.
    void initTestCase() { PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark()); }

    // The height a flow asks for holds every tile that is not hidden on purpose, including tiles just
    // added under a shown parent, which Qt shows only on the next turn of the event loop.
    void flowHeightHoldsTilesNotYetShown_data() {
        QTest::addColumn<bool>("hostShown");
        QTest::addColumn<int>("before"); // tiles added before the host is shown
        QTest::addColumn<int>("after");  // tiles added once it is
        QTest::addColumn<int>("hidden"); // tiles added and hidden on purpose
        QTest::addColumn<int>("height");
        // Tiles are 90 x 40, 8 apart, three to a 300 wide row.
        QTest::newRow("shown tiles") << true << 3 << 0 << 0 << 40;
        // Three tiles take 3 x 90 + 2 x 8 = 286 of the 300 pixels and a fourth does not fit. Five
        // tiles therefore make two rows: 40 + 8 + 40 = 88.
        QTest::newRow("tiles added to a shown flow") << true << 3 << 2 << 0 << 88;
        QTest::newRow("first tile added to a shown flow") << true << 0 << 1 << 0 << 40;
        QTest::newRow("hidden tiles take no room") << true << 3 << 0 << 2 << 40;
        // Before the host is shown no tile is visible, yet four count, which makes two rows; the
        // fifth was hidden by an explicit call and does not.
        QTest::newRow("flow not shown yet") << false << 4 << 0 << 1 << 88;
    }
    void flowHeightHoldsTilesNotYetShown() {
        QFETCH(bool, hostShown);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, hidden);
        QFETCH(int, height);
        QWidget host;
        host.resize(300, 200);
        auto *flow = new FlowLayout(&host, 8);
        // Hands the tile back so that the caller can hide it. An explicit hide() is what sets a
        // tile hidden on purpose apart from one that merely has not been shown yet.
        const auto addTile = [flow] {
            auto *tile = new QWidget;
            tile->setFixedSize(90, 40);
            flow->addWidget(tile);
            return tile;
        };
        for (int i = 0; i < before; ++i)
            addTile();
        if (hostShown) {
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
        }
        for (int i = 0; i < after; ++i)
            addTile();
        for (int i = 0; i < hidden; ++i)
            addTile()->hide();
        // Measured first while the tiles just added still wait to be shown, then again after a
        // turn of the event loop. The two heights must agree, or the flow would ask for too little
        // room at first and jump later.
        QCOMPARE(flow->heightForWidth(300), height);
        QCoreApplication::processEvents();
        QCOMPARE(flow->heightForWidth(300), height);
    }

    void deleteDialogText_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one record in a list") << "list" << 1
                                              << "Delete \u201CLevel 2 snags\u201D and its 1 record? This cannot be "
                                                 "undone. Other lists and project drawings will remain.";
        QTest::newRow("three records") << "list" << 3
                                       << "Delete \u201CLevel 2 snags\u201D and its 3 records? This cannot be undone. "
                                          "Other lists and project drawings will remain.";
        // A count of 0 is still written out, with the plural "0 records". Singular wording belongs
        // to exactly 1.
        QTest::newRow("report") << "report" << 0
                                << "Delete \u201CLevel 2 snags\u201D and its 0 records? This cannot be undone. Other "
                                   "lists and project drawings will remain.";
        // The kind "record" leaves out the count, although 1 is passed, and its last sentence
        // speaks of other project records, not of lists and drawings.
        QTest::newRow("record")
            << "record" << 1
            << "Delete \u201CLevel 2 snags\u201D? This cannot be undone. Other project records will remain.";
    }
    void deleteDialogText() {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(detail::deleteRecordsText(kind, "Level 2 snags", count), text);
        // The title takes the kind as it is: "list" gives "Delete this list?".
        QCOMPARE(detail::deleteRecordsTitle(kind), "Delete this " + kind + "?");
    }

    void deleteFlow_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("deletionFails");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("deletions");
        QTest::newRow("declined") << false << false << false << 0;
        QTest::newRow("deleted") << true << false << true << 1;
        // The deletion runs once and throws, so the flow answers false although the user
        // confirmed. The call count is what tells this case from "declined".
        QTest::newRow("deletion fails") << true << true << false << 1;
    }
    void deleteFlow() {
        QFETCH(bool, confirm);
        QFETCH(bool, deletionFails);
        QFETCH(bool, result);
        QFETCH(int, deletions);
        QWidget screen;
        screen.resize(600, 400);
        screen.show();
        int called = 0;
        whenOpen(&screen, "confirmDeleteRecords", [confirm](QDialog *dialog) {
            // No kind is passed to the flow below, and the button speaks of a list.
            QCOMPARE(dialog->findChild<QPushButton *>("confirmDelete")->text(), QString("Delete list"));
            confirm ? dialog->accept() : dialog->reject();
        });
        const bool deleted =
            async::waitForTask(confirmDeleteProjectRecords(&screen, 2, "Snags", [&]() -> QCoro::Task<> {
                ++called;
                // Suspends once before it can throw, so that the failure reaches the flow from a
                // resumed coroutine and not straight from the first call.
                co_await async::delay(std::chrono::milliseconds(1));
                if (deletionFails) {
                    throw std::runtime_error("2 of 3 rows deleted");
                }
            }));
        QCOMPARE(deleted, result);
        QCOMPARE(called, deletions);
        auto *message = TransientMessage::current(&screen);
        // A message belongs to a failed deletion alone: neither declining nor succeeding may leave
        // one on the screen.
        QCOMPARE(message != nullptr, deletionFails);
        if (message) {
            // Pins the opening sentence only, so the text that follows it may change freely.
            QVERIFY(message->text().startsWith("The list could not be deleted."));
        }
    }

    void deleteAsksNothingMoreOnceTheScreenIsGone() {
        // On the heap because the dialog's action deletes it while the flow is still waiting for
        // an answer.
        auto *screen = new QWidget;
        screen->show();
        bool called = false;
        whenOpen(screen, "confirmDeleteRecords", [screen](QDialog *) { delete screen; });
        const bool deleted = async::waitForTask(confirmDeleteProjectRecords(screen, 1, "Snags", [&]() -> QCoro::Task<> {
            called = true;
            co_return;
        }));
        // Losing the screen counts as not confirmed: the wait must still come to an end, with
        // false, and the deletion must not have started.
        QVERIFY(!deleted);
        QVERIFY(!called);
    }

    void providerScopeIsFoundOnceAtFirstShowUnderIt() {
        // Declared before the window, so it is destroyed after it and the window's widgets do not
        // outlive the container they are attached to.
        state::ProviderContainer container;
        QWidget window;
        state::attachProviderContainer(&window, &container);
        int attached = 0;
        state::ProviderContainer *found = nullptr;
        auto *panel = new QWidget; // made before it is placed, as pages and panels often are
        attachToProviderScope(panel, [&](state::ProviderContainer &c) {
            ++attached;
            found = &c;
        });
        panel->show();
        QCOMPARE(attached, 0);     // shown outside any scope: nothing to attach to yet
        panel->setParent(&window); // which hides it
        window.show();
        panel->show();
        QCOMPARE(attached, 1);
        QCOMPARE(found, &container);
        // Hiding and showing again must not run the callback a second time, or whatever it sets up
        // would be set up twice.
        panel->hide();
        panel->show();
        QCOMPARE(attached, 1);

        // No show() is needed here: the callback has run by the time attachToProviderScope
        // returns, which takes the count from 1 to 2.
        auto *placed = new QWidget(&window); // already under the scope: attached at once
        attachToProviderScope(placed, [&](state::ProviderContainer &) { ++attached; });
        QCOMPARE(attached, 2);
    }

    void datePickerIsLightAndAnswersTheChosenDate() {
        QWidget screen;
        screen.show();
        whenOpen(&screen, "pellorinDatePicker", [](QDialog *dialog) {
            // The application is dark, so a light dialog shows that the picker brings its own look
            // and does not inherit.
            QVERIFY(!PellorinTheme::of(dialog).isDark);
            auto *calendar = dialog->findChild<QCalendarWidget *>("datePickerCalendar");
            QCOMPARE(calendar->minimumDate(), QDate(2026, 1, 1));
            calendar->setSelectedDate(QDate(2026, 3, 9));
            const auto buttons = dialog->findChildren<PellorinButton *>();
            QCOMPARE(buttons.size(), 2); // cancel and confirm
            dialog->accept();
        });
        // The answer is the day selected when the dialog is accepted, 9 March, and not the initial
        // 1 February.
        const auto chosen = async::waitForTask(
            showPellorinDatePicker(&screen, QDate(2026, 2, 1), QDate(2026, 1, 1), QDate(2026, 12, 31)));
        QCOMPARE(chosen, std::optional<QDate>(QDate(2026, 3, 9)));

        whenOpen(&screen, "pellorinDatePicker", [](QDialog *dialog) { dialog->reject(); });
        DatePickerOptions options;
        // The second round uses the other entry mode and its own cancel text. Rejecting must give
        // no date at all, not the initial one.
        options.initialEntryMode = DatePickerEntryMode::input;
        options.cancelText = "Keep";
        const auto cancelled = async::waitForTask(
            showPellorinDatePicker(&screen, QDate(2026, 2, 1), QDate(2026, 1, 1), QDate(2026, 12, 31), options));
        QCOMPARE(cancelled, std::nullopt);
    }

    // An initial date outside the range opens on the nearest selectable day, so only days in the
    // range can be chosen; the caller still shows its own value until a day is picked.
    void datePickerOpensInsideItsRange_data() {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("opened");
        // 1 March 2026 lies before the first selectable day, 29 August 2026, so the picker opens
        // on that day. A date after the range goes to its last day in the same way.
        QTest::newRow("before the first day") << QDate(2026, 3, 1) << QDate(2026, 8, 29);
        QTest::newRow("after the last day") << QDate(2031, 6, 1) << QDate(2030, 1, 1);
        QTest::newRow("inside") << QDate(2027, 2, 3) << QDate(2027, 2, 3);
    }
    void datePickerOpensInsideItsRange() {
        QFETCH(QDate, initial);
        QFETCH(QDate, opened);
        QWidget screen;
        screen.show();
        // Both entry modes must bring the initial date into the range, as the caller can open the
        // picker in either.
        for (const DatePickerEntryMode mode : {DatePickerEntryMode::calendar, DatePickerEntryMode::input}) {
            // Fresh for each mode, so a day left from the first round cannot pass for the second:
            // if the action did not run, the date stays null and the comparison fails.
            QDate shown;
            whenOpen(&screen, "pellorinDatePicker", [&shown](QDialog *dialog) {
                auto *calendar = dialog->findChild<QCalendarWidget *>("datePickerCalendar");
                QVERIFY(calendar);
                shown = calendar->selectedDate();
                dialog->accept();
            });
            DatePickerOptions options;
            options.initialEntryMode = mode;
            const auto chosen = async::waitForTask(
                showPellorinDatePicker(&screen, initial, QDate(2026, 8, 29), QDate(2030, 1, 1), options));
            QCOMPARE(shown, opened);
            // Accepting without a pick answers the day the calendar opened on, so the answer too
            // lies within the range.
            QCOMPARE(chosen, std::optional<QDate>(opened));
        }
    }

    void dateRangePickerTakesTwoTaps() {
        QWidget screen;
        screen.show();
        whenOpen(&screen, "pellorinDateRangePicker", [](QDialog *dialog) {
            QVERIFY(!PellorinTheme::of(dialog).isDark);
            auto *calendar = dialog->findChild<DateRangeCalendar *>("dateRangeCalendar");
            QCOMPARE(calendar->minimumDate(), QDate(2025, 1, 2));
            // The calendar opens with the range the caller passed in, here the whole span from 2
            // to 31 January.
            QCOMPARE(calendar->range(), std::optional<DateRange>(DateRange{QDate(2025, 1, 2), QDate(2025, 1, 31)}));
            // With a complete range showing, the first tap starts over with a range of one day,
            // the 20th to the 20th.
            calendar->pick(QDate(2025, 1, 20));
            QCOMPARE(calendar->range(), std::optional<DateRange>(DateRange{QDate(2025, 1, 20), QDate(2025, 1, 20)}));
            calendar->pick(QDate(2025, 1, 9)); // the earlier day becomes the start
            QCOMPARE(calendar->range(), std::optional<DateRange>(DateRange{QDate(2025, 1, 9), QDate(2025, 1, 20)}));
            calendar->pick(QDate(2026, 1, 1)); // outside the span: ignored
            // The tap on 1 January 2026 changed nothing: the range still ends on the 20th.
            QCOMPARE(calendar->range()->end, QDate(2025, 1, 20));
            QCOMPARE(dialog->findChild<QLabel *>("dateRangePickerHelp")->text(), QStringLiteral("Select days"));
            dialog->accept();
        });
        DateRangePickerOptions options;
        options.helpText = QStringLiteral("Select days");
        options.confirmText = QStringLiteral("Create PDF");
        const auto chosen = async::waitForTask(showPellorinDateRangePicker(
            &screen, QDate(2025, 1, 2), QDate(2025, 1, 31), DateRange{QDate(2025, 1, 2), QDate(2025, 1, 31)}, options));
        QCOMPARE(chosen, std::optional<DateRange>(DateRange{QDate(2025, 1, 9), QDate(2025, 1, 20)}));

        // Without a range the confirm button cannot be pressed; closing gives none.
        whenOpen(&screen, "pellorinDateRangePicker", [](QDialog *dialog) {
            // Starts as true, so that the check below fails if no button with the text "Save" is
            // found, instead of passing by chance.
            bool confirmEnabled = true;
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("Save")) {
                    confirmEnabled = button->isEnabled();
                }
            }
            QVERIFY(!confirmEnabled);
            dialog->reject();
        });
        // No options are passed, so the confirm button has its standard text, which the search
        // above goes by.
        const auto none = async::waitForTask(
            showPellorinDateRangePicker(&screen, QDate(2025, 1, 1), QDate(2025, 12, 31), std::nullopt));
        QCOMPARE(none, std::nullopt);
    }

    void sectorClassification_data() {
        QTest::addColumn<QString>("sector");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("label");
        // The four inputs stand in the order sector, type, name, client, with the expected label
        // last. An empty one is passed on as not given.
        QTest::newRow("hospital as a word") << ""
                                            << ""
                                            << "St Mary's Hospital"
                                            << ""
                                            << "Healthcare";
        // Both words begin with the same letters, so this row fails if "hospital" is matched on a
        // shorter stem.
        QTest::newRow("hospitality is not hospital") << ""
                                                     << ""
                                                     << "Riverside Hospitality Suite"
                                                     << ""
                                                     << "Restaurant and hospitality";
        QTest::newRow("fc as a word") << ""
                                      << ""
                                      << "Hillcrest FC training ground"
                                      << ""
                                      << "Sports venue";
        QTest::newRow("spa inside space") << ""
                                          << ""
                                          << "Space Park"
                                          << ""
                                          << "Leisure";
        QTest::newRow("nothing matches") << ""
                                         << ""
                                         << "Unit 4 refit"
                                         << ""
                                         << "Construction project";
        // This row and the next differ in the client alone. "Bar" at the end of the name counts
        // when a client's name comes after it, and does not when nothing follows.
        QTest::newRow("name ending in bar, client follows") << ""
                                                            << ""
                                                            << "The Oak Bar"
                                                            << "Acme Ltd"
                                                            << "Restaurant and hospitality";
        QTest::newRow("name ending in bar alone") << ""
                                                  << ""
                                                  << "The Oak Bar"
                                                  << ""
                                                  << "Construction project";
        // The text ends in "bar" as part of a longer word with nothing after it, and the project
        // stays unclassified.
        QTest::newRow("client ending in bar") << ""
                                              << ""
                                              << "Unit 4"
                                              << "Crowbar"
                                              << "Construction project";
        // A given sector does not settle the label by itself: "Hotel" in the name wins over
        // "Education" in the sector.
        QTest::newRow("sector comes first") << "Education"
                                            << ""
                                            << "Hotel annex"
                                            << ""
                                            << "Hotel";
        // Two rules match, "Office" in the type and the care home in the name. The order of the
        // rules decides, not the order of the fields.
        QTest::newRow("earlier rule wins") << ""
                                           << "Office"
                                           << "Care home extension"
                                           << ""
                                           << "Healthcare";
        QTest::newRow("cafe with accent") << ""
                                          << ""
                                          << "Caf\u00e9 Nero fit-out"
                                          << ""
                                          << "Restaurant and hospitality";
        // "Flat" at the start of a longer word must not count as a dwelling, so the project falls
        // through to the general label.
        QTest::newRow("flat needs its space") << ""
                                              << ""
                                              << "Flatford mill"
                                              << ""
                                              << "Construction project";
        QTest::newRow("commercial office") << ""
                                           << "Commercial"
                                           << "Block B"
                                           << ""
                                           << "Office and workplace";
    }
    void sectorClassification() {
        QFETCH(QString, sector);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, client);
        QFETCH(QString, label);
        auto opt = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        // The arguments run from client to sector, the reverse of the table's columns. All four
        // have the same type, so the compiler would not notice a mix-up.
        QCOMPARE(projectSectorClassification(opt(client), opt(name), opt(type), opt(sector)).label, label);
    }

    void sectorBadgeNamesItsSector() {
        // Nothing but the project's name is given, so the badge has to work out the sector itself.
        ProjectSectorBadge healthcare(Qt::red, "St Mary's Hospital");
        QCOMPARE(healthcare.toolTip(), QString("Healthcare"));
        QCOMPARE(healthcare.accessibleName(), QString("Healthcare project"));
        ProjectSectorBadge plain(Qt::red, "Unit 4");
        // The general label already ends in "project", so the word must not be added again as it
        // is for "Healthcare project".
        QCOMPARE(plain.accessibleName(), QString("Construction project"));
    }

    void countBadge_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << 0 << "" << false;
        // A count below zero is treated like none: no text and no badge, rather than "-3".
        QTest::newRow("negative") << -3 << "" << false;
        QTest::newRow("one") << 1 << "1" << true;
        QTest::newRow("99") << 99 << "99" << true;
        // 99 is the last number written out; from 100 on the text is "99+", which keeps the badge
        // narrow.
        QTest::newRow("100") << 100 << "99+" << true;
    }
    void countBadge() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        HeaderCountBadge badge(count, new QPushButton("Notifications"));
        QCOMPARE(badge.countText(), text);
        QCOMPARE(badge.badgeShown(), shown);
    }

    void statusLabelContrast_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("label");
        QTest::newRow("white") << QColor(Qt::white) << QColor(0xFF111827);
        QTest::newRow("amber") << QColor(0xFFF59E0B) << QColor(0xFF111827);
        QTest::newRow("accent") << QColor(0xFF6C63FF) << QColor(Qt::white);
        QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
        // The two greens enclose the point where the ink changes: the brighter one still takes
        // dark ink, while the next, a little darker, takes white.
        QTest::newRow("bright green") << QColor(0xFF22C55E) << QColor(0xFF111827);
        QTest::newRow("mid green") << QColor(0xFF16A34A) << QColor(Qt::white);
        QTest::newRow("dark green") << QColor(0xFF067647) << QColor(Qt::white);
    }
    void statusLabelContrast() {
        QFETCH(QColor, background);
        QFETCH(QColor, label);
        QCOMPARE(StatusBadge::labelColourFor(background), label);
    }

    void statusBadgeTapRunsOnlyWithAnAction() {
        int taps = 0;
        StatusBadge tappable(QColor(0xFF6C63FF), "Active", [&] { ++taps; });
        // No layout sizes the badge here, so it is given its own size hint first; the click goes
        // to its middle.
        tappable.resize(tappable.sizeHint());
        QTest::mouseClick(&tappable, Qt::LeftButton);
        QCOMPARE(taps, 1);
        StatusBadge plain(QColor(0xFF6C63FF), "Active");
        // Both badges have the same text and colour, so the difference in width can only come from
        // the action.
        QVERIFY(plain.sizeHint().width() < tappable.sizeHint().width()); // no chevron
    }

    void calculationTooltip_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("tooltip");
        // Blanks around the source are trimmed before it is written on a line of its own.
        QTest::newRow("with source") << "  Valuation 3 "
                                     << "Margin\nValue - cost\nSource: Valuation 3";
        // A source of nothing but blanks counts as missing, so no "Source:" line without a value
        // appears.
        QTest::newRow("blank source") << "   "
                                      << "Margin\nValue - cost";
        QTest::newRow("no source") << ""
                                   << "Margin\nValue - cost";
    }
    void calculationTooltip() {
        QFETCH(QString, source);
        QFETCH(QString, tooltip);
        PellorinCalculationTooltip view("Margin", "Value - cost", source, new QLabel("12%"));
        QCOMPARE(view.toolTip(), tooltip);
    }

    void workflowRowStatus_data() {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("notRequired");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("status");
        QTest::newRow("to complete") << false << false << ""
                                     << "To complete";
        QTest::newRow("ready") << true << false << ""
                               << "Ready";
        QTest::newRow("not required") << false << true << ""
                                      << "Not required";
        // When both flags are set, "Not required" wins: a step that is not needed has no use for
        // being ready.
        QTest::newRow("not required beats ready") << true << true << ""
                                                  << "Not required";
        // A label from the caller replaces the worked-out word, here "Ready".
        QTest::newRow("own label") << true << false << "Approved"
                                   << "Approved";
    }
    void workflowRowStatus() {
        QFETCH(bool, ready);
        QFETCH(bool, notRequired);
        QFETCH(QString, label);
        QFETCH(QString, status);
        PreconstructionWorkflowRow::Options options;
        options.number = 3;
        options.title = "Bid decision";
        options.detail = "Go or no-go";
        options.ready = ready;
        options.notRequired = notRequired;
        // Set only for the row that has a label, so that in the others the option stays unset
        // rather than holding an empty text.
        if (!label.isEmpty()) {
            options.statusLabel = label;
        }
        PreconstructionWorkflowRow row(options);
        row.show();
        // The same row is measured at 900 and at 500 pixels, one on each side of the width where
        // the layout changes. The checks after each resize belong to that width.
        row.resize(900, 64);
        QVERIFY(row.wideLayout());
        QCOMPARE(row.findChild<QLabel *>("workflowStatus")->text(), status);
        QCOMPARE(row.titleLine(), QString("Bid decision"));
        row.resize(500, 80);
        QVERIFY(!row.wideLayout());
        // Narrow, the number joins the title with two digits, "03" for 3, and the detail shares a
        // line with the status, parted by a middle dot.
        QCOMPARE(row.findChild<QLabel *>("workflowTitle")->text(), QString("03  Bid decision"));
        QCOMPARE(row.findChild<QLabel *>("workflowStatus")->text(), "Go or no-go \u00B7 " + status);
    }

    void valueKeyMenuExplainsEveryKindInOrder() {
        PellorinValueKeyButton button(true);
        QCOMPARE(button.toolTip(), QString("What the field colours mean"));
        // The menu built here is the caller's to delete, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(button.buildMenu());
        const auto actions = menu->actions();
        QCOMPARE(actions.size(), 6);
        for (auto *action : actions) {
            // The entries are disabled because the menu is a legend to read and offers nothing to
            // choose.
            QVERIFY(!action->isEnabled());
        }
        QCOMPARE(valueKindInfo(PellorinValueKind::attention).title, QString("Action required"));
        QCOMPARE(valueKindInfo(PellorinValueKind::calculated).fill, QColor(0xFFE2E8F0));
    }

    void loadingStateShowsDetailOnlyWhenNotBlank() {
        PellorinLoadingState withDetail("Loading projects", QString("Checking the connection"));
        QVERIFY(withDetail.detailLabel());
        QCOMPARE(withDetail.accessibleName(), QString("Loading projects"));
        // A detail of blanks is given but has nothing to say, so no label is made for it and no
        // empty line takes up room.
        PellorinLoadingState blank("Loading projects", QString("  "));
        QVERIFY(!blank.detailLabel());
    }

    void sketchGridDrawsEvery24Pixels() {
        QImage image(50, 30, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read back.
            QPainter painter(&image);
            SketchGridGuidePainter::paint(painter, image.size());
        }
        // Lines at x = 0, 24, 48 and y = 0, 24; the cells between stay clear.
        QVERIFY(qAlpha(image.pixel(24, 10)) > 0);
        QVERIFY(qAlpha(image.pixel(48, 10)) > 0);
        QVERIFY(qAlpha(image.pixel(10, 24)) > 0);
        QCOMPARE(qAlpha(image.pixel(12, 12)), 0);
        QCOMPARE(qAlpha(image.pixel(36, 12)), 0);
        QVERIFY(!SketchGridGuidePainter::shouldRepaint());
        SketchGridGuide overlay;
        // The guide lies over the drawing, so it has to let the mouse through, or the drawing
        // beneath could not be clicked.
        QVERIFY(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void portalColoursFollowTheTheme() {
        // Three levels: a dark widget, a light one inside it, and a third with no look of its own,
        // which must follow its nearest themed parent and come out light.
        QWidget dark;
        PellorinTheme::applyTo(&dark, PellorinTheme::dark());
        auto *lightChild = new QWidget(&dark);
        PellorinTheme::applyTo(lightChild, PellorinTheme::light());
        auto *inner = new QWidget(lightChild);
        QVERIFY(PortalTheme::isDark(&dark));
        QCOMPARE(PortalTheme::panelBackground(&dark), QColor(0xFF111832));
        // The second argument asks for the light colours whatever the widget's look is: white on a
        // dark widget.
        QCOMPARE(PortalTheme::panelBackground(&dark, true), QColor(Qt::white));
        QCOMPARE(PortalTheme::divider(&dark, true), QColor(0xFFE1E5EE));
        // On dark the muted text is the same colour as the body text; on light it is black, as the
        // last check shows.
        QCOMPARE(PortalTheme::mutedText(&dark), PortalTheme::bodyText(&dark));
        QVERIFY(!PortalTheme::isDark(inner));
        QCOMPARE(PortalTheme::pageBackground(inner), PellorinTheme::light().pageBackground);
        QCOMPARE(PortalTheme::pageBackground(&dark), PellorinTheme::dark().pageBackground);
        QCOMPARE(PortalTheme::mutedText(inner), QColor(Qt::black));
    }

    void segmentColoursFollowTheSelection_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("unselected");
        QTest::addColumn<QColor>("selected");
        QTest::newRow("dark") << true << QColor(0xFF111832) << QColor(0xFF211E3D);
        QTest::newRow("light") << false << QColor(Qt::white) << QColor(0xFFEDEBFF);
    }
    void segmentColoursFollowTheSelection() {
        QFETCH(bool, dark);
        QFETCH(QColor, unselected);
        QFETCH(QColor, selected);
        QWidget page;
        PellorinTheme::applyTo(&page, dark ? PellorinTheme::dark() : PellorinTheme::light());
        auto *segment = new QPushButton("Week", &page);
        // The style picks its rule by this property, so it is set before the page is polished.
        segment->setProperty("variant", "segment");
        segment->setCheckable(true);
        segment->setGeometry(0, 0, 120, 44);
        page.resize(120, 44);
        page.ensurePolished(); // styled as when it is first shown
        // Renders anew on every call, so the second call sees the checked state and not a stored
        // picture.
        auto centre = [&] {
            QImage image(page.size(), QImage::Format_ARGB32);
            page.render(&image);
            return QColor(image.pixel(12, 22)); // inside the rounded edge, left of the label
        };
        QCOMPARE(centre(), unselected);
        segment->setChecked(true);
        QCOMPARE(centre(), selected);
    }

    // Every symbol the screens name is a glyph of the icon font, drawn as a visible icon.
    void everySymbolIsInTheIconFont() {
        QVERIFY2(materialSymbolsAvailable(), qPrintable(detail::materialSymbolFontPath()));
        const QFontMetrics metrics(materialSymbolFont(24));
        for (const QString &name : materialSymbolNames()) {
            const QString glyph = materialSymbol(name);
            // Counted in whole code points, since a glyph outside the basic plane would take two
            // QChars and look like two characters.
            QCOMPARE(glyph.toUcs4().size(), 1);
            QVERIFY2(metrics.inFontUcs4(glyph.toUcs4().first()), qPrintable(name));
            const QImage image = materialPixmap(name, Qt::black, 24).toImage();
            // Ends at the first pixel that is more than half opaque. The faint edge pixels of
            // smoothing are not enough to count as a drawn icon.
            bool inked = false;
            for (int y = 0; y < image.height() && !inked; ++y) {
                for (int x = 0; x < image.width() && !inked; ++x) {
                    inked = qAlpha(image.pixel(x, y)) > 128;
                }
            }
            QVERIFY2(inked, qPrintable(name)); // not an empty box
        }
        QVERIFY(materialSymbol(u"no_such_symbol").isEmpty());
    }

    // Without the icon font nothing breaks: no glyphs, no icons, and a tool button says in words
    // what it does.
    void missingIconFontLeavesTextsOnly() {
        // Has to come before the call that warns. It keeps the warning out of the output and also
        // makes the test fail if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("icon font could not be loaded"));
        // A failed load leaves the whole process without the icon font, also for widgets made
        // later; the checks that follow depend on that.
        QVERIFY(!detail::loadMaterialSymbolFont("/nonexistent/MaterialIcons.ttf"));
        QVERIFY(!materialSymbolsAvailable());
        QVERIFY(materialSymbol(u"mail").isEmpty());
        QVERIFY(materialIcon(u"mail", Qt::white).isNull());
        std::unique_ptr<QToolButton> refresh(symbolButton("refresh", "Refresh data"));
        // With no glyph to show, the button's description becomes its text. With the font present
        // it would be a symbol.
        QCOMPARE(refresh->text(), QString("Refresh data"));
        std::unique_ptr<PellorinButton> send(primaryButton("Send reset link", "mail"));
        QVERIFY(send->icon().isNull());
        QCOMPARE(send->text(), QString("Send reset link"));
        // Puts the font back for the tests that run after this one, which expect icons.
        QVERIFY(detail::loadMaterialSymbolFont(detail::materialSymbolFontPath()));
        QVERIFY(!materialSymbol(u"mail").isEmpty());
    }

    // An outside address that does not open says so, with the address ready to paste.
    void outsideAddressThatFailsToOpen_data() {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("throws");
        QTest::newRow("opened") << true << false;
        QTest::newRow("no browser") << false << false;
        // An exception from the opener must end as the same answer as a plain false, so "opens" is
        // false in this row too.
        QTest::newRow("not an address") << false << true;
    }
    void outsideAddressThatFailsToOpen() {
        QFETCH(bool, opens);
        QFETCH(bool, throws);
        QWidget screen;
        screen.resize(600, 400);
        screen.show();
        // Cleared so that an address copied by an earlier row cannot satisfy the check below.
        QGuiApplication::clipboard()->clear();
        const QString address = "https://pellorin.example/privacy/";
        const bool opened = async::waitForTask(openOutsideAddress(&screen, address, [=](QString) -> QCoro::Task<bool> {
            if (throws) {
                throw std::invalid_argument("not an address");
            }
            co_return opens;
        }));
        QCOMPARE(opened, opens);
        auto *message = TransientMessage::current(&screen);
        // A message appears exactly when the address did not open; a successful opening leaves the
        // screen as it was.
        QCOMPARE(message != nullptr, !opens);
        if (message) {
            QVERIFY(message->text().contains(address));
            QCOMPARE(QGuiApplication::clipboard()->text(), address);
        }
    }

    // Link-like and every other kit button answers Enter and Space when focused.
    void buttonsAnswerEnterAndSpace_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
        QTest::newRow("space") << int(Qt::Key_Space);
    }
    void buttonsAnswerEnterAndSpace() {
        QFETCH(int, key);
        QWidget page;
        auto *link = textButton("Read Terms");
        link->setParent(&page);
        page.show();
        link->setFocus();
        // Either is enough to go on: the window became active, or the link has the focus even
        // though the window did not.
        QVERIFY(QTest::qWaitForWindowActive(&page) || link->hasFocus());
        QSignalSpy clicks(link, &QPushButton::clicked);
        QTest::keyClick(link, Qt::Key(key));
        // Exactly one click per key. Two would mean that the key is handled both by the kit and by
        // the button itself.
        QCOMPARE(clicks.count(), 1);
    }

    void inputsAreWhiteWithDarkTextInTheDarkTheme() {
        QWidget page;
        PellorinTheme::applyTo(&page, PellorinTheme::dark());
        auto *edit = new QLineEdit(&page);
        page.resize(300, 100);
        // The field covers x 10 to 209 and y 10 to 69, so the point (100, 40) read below is well
        // inside it, and the empty text leaves no glyph there.
        edit->setGeometry(10, 10, 200, 60);
        edit->setText("");
        QImage image(page.size(), QImage::Format_ARGB32);
        page.render(&image);
        // The middle of the field is painted white on a dark page.
        QCOMPARE(QColor(image.pixel(100, 40)), QColor(Qt::white));
        QCOMPARE(PellorinTheme::dark().palette.color(QPalette::Text), QColor(Qt::black));
    }

    // A filled button whose action is under way ("Opening...") cannot be pressed again, but it is not
    // greyed out: it keeps the face of the ready button, and its text reads on it. The dashboard's
    // compact header buttons too, whose own face rule outweighs the disabled look's.
    void aBusyButtonKeepsItsFace_data() {
        QTest::addColumn<bool>("compact");
        QTest::newRow("filled") << false;
        QTest::newRow("compact filled") << true;
    }
    void aBusyButtonKeepsItsFace() {
        QFETCH(bool, compact);
        QWidget page;
        PellorinTheme::applyTo(&page, PellorinTheme::dark());
        auto *layout = new QVBoxLayout(&page);
        PellorinButton *ready = primaryButton("Add project");
        PellorinButton *busy = primaryButton("Opening...");
        // Both buttons get the same treatment, so that being disabled and marked busy is all that
        // sets the faces apart.
        for (PellorinButton *button : {ready, busy}) {
            if (compact) {
                setStyleRole(button, "compact", "true");
            }
            layout->addWidget(button);
        }
        // Disabling is what stops a second press; the busy role, set next, is what keeps the
        // disabled look away.
        busy->setEnabled(false);
        setStyleRole(busy, "busy", "true");
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage readyFace = ready->grab().toImage();
        const QImage busyFace = busy->grab().toImage();
        const QPoint side(8, busyFace.height() / 2); // inside the face, left of the text
        QCOMPARE(busyFace.pixelColor(side), readyFace.pixelColor(side));
        // Starts from the face and looks for the lightest pixel. The text is lighter than the face
        // and its smoothed edges are darker than its strokes, so the lightest pixel is the ink
        // itself.
        QColor lightest = busyFace.pixelColor(side);
        for (int y = 0; y < busyFace.height(); ++y) {
            for (int x = 0; x < busyFace.width(); ++x) {
                const QColor seen = busyFace.pixelColor(x, y);
                if (contrast::relativeLuminance(seen) > contrast::relativeLuminance(lightest)) {
                    lightest = seen;
                }
            }
        }
        // The ink is measured against the busy button's own face, and the colour found is reported
        // if the contrast is too low.
        QVERIFY2(contrast::ratio(lightest, busyFace.pixelColor(side)) >= contrast::readableText,
                 qPrintable(lightest.name()));
    }

    // The legibility check on the kit's surfaces: what the theme draws reads, and the faults it
    // exists for (ink in the background's colour, a cut label, a data "&" in a button) are named.
    void legibilityOfKitSurfaces_data() {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("fault"); // a part of the one problem expected; empty for none
        QTest::newRow("calendar in the dark app") << "calendar"
                                                  << "";
        QTest::newRow("calendar in a light dialog") << "light calendar"
                                                    << "";
        QTest::newRow("light panel in the dark app") << "light panel"
                                                     << "";
        QTest::newRow("button named with an &") << "ampersand button"
                                                << "";
        // Two equal colours have a contrast ratio of exactly 1, the lowest there is.
        QTest::newRow("ink in the background's colour") << "invisible"
                                                        << "has contrast 1.00:1";
        QTest::newRow("label narrower than its text") << "cut"
                                                      << "is cut";
        QTest::newRow("data & in a plain button") << "raw ampersand"
                                                  << "holds a single \"&\"";
        QTest::newRow("a written && doubled again by the kit") << "doubled ampersand"
                                                               << "shows a doubled \"&\"";
        QTest::newRow("text scrolled out of view but a sliver") << "scrolled away"
                                                                << "";
        QTest::newRow("a table's last row cut to a sliver at the fold") << "table at the fold"
                                                                        << "";
        QTest::newRow("a table cell in the background's colour") << "invisible cell"
                                                                 << "has contrast 1.00:1";
    }
    void legibilityOfKitSurfaces() {
        QFETCH(QString, surface);
        QFETCH(QString, fault);
        QWidget page;
        PellorinTheme::applyTo(&page, PellorinTheme::dark());
        // Makes the page paint its background itself, so the ink on it is measured against the
        // theme's colour.
        page.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&page);
        QWidget *shown = nullptr;
        if (surface == "calendar" || surface == "light calendar") {
            auto *calendar = new QCalendarWidget;
            calendar->setSelectedDate(QDate(2027, 1, 18));
            calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
            if (surface == "light calendar") {
                // Stands in for a dialog: a plain widget with the light look inside the dark page.
                auto *dialog = new QWidget;
                PellorinTheme::applyTo(dialog, PellorinTheme::light());
                (new QVBoxLayout(dialog))->addWidget(calendar);
                shown = dialog;
            } else {
                shown = calendar;
            }
        } else if (surface == "light panel") {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->addWidget(new QLabel("Total snags"));
            column->addWidget(new Pill("0 total"));
            // The last argument asks for the light panel, whatever the look of the page around it.
            shown = new PortalPanel(box, QMargins(12, 12, 12, 12), true);
        } else if (surface == "ampersand button") {
            // The kit's button takes the text as written and looks after the "&" itself, so a
            // single one is right here.
            shown = outlinedButton("Filters & export");
        } else if (surface == "invisible") {
            auto *label = new QLabel("Nothing recorded");
            QPalette palette = label->palette();
            // The page's own background colour as ink: the text is drawn but cannot be seen.
            palette.setColor(QPalette::WindowText, PellorinTheme::dark().pageBackground);
            label->setPalette(palette);
            shown = label;
        } else if (surface == "cut") {
            auto *label = new QLabel("Tender returns in the next 14 days");
            // A label normally keeps its layout from making it narrower than its text. Ignoring
            // the size hint, with a maximum width of 60, makes the cut possible.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            label->setMaximumWidth(60);
            shown = label;
        } else if (surface == "raw ampersand") {
            // A plain Qt button reads a single "&" as the mark of a shortcut key and does not show
            // it, so the text on screen differs from the data.
            shown = new QPushButton("Programme & breakdown");
        } else if (surface == "doubled ampersand") {
            // The caller has already doubled the "&" and the kit doubles it again, so two remain
            // visible.
            shown = outlinedButton("Terms && Conditions");
        } else if (surface == "table at the fold" || surface == "invisible cell") {
            auto *table = new QTableWidget(3, 1);
            table->horizontalHeader()->hide();
            table->verticalHeader()->hide();
            table->horizontalHeader()->setStretchLastSection(true);
            table->verticalHeader()->setDefaultSectionSize(40);
            // With grid and frame off, three rows of 40 fill exactly 120 pixels, so the cut at the
            // fold falls where it is reckoned to.
            table->setShowGrid(false);
            table->setFrameShape(QFrame::NoFrame);
            table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            for (int row = 0; row < 3; ++row) {
                table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Mobilisation %1").arg(row + 1)));
            }
            table->setFixedHeight(3 * 40);
            if (surface == "invisible cell") {
                // Ink in the table's own base colour, on the middle row alone, so that one problem
                // is expected and not three.
                table->item(1, 0)->setForeground(table->palette().base());
                shown = table;
            } else {
                // The page shows the first two rows and the top 10 pixels of the third, above its glyphs.
                auto *content = new QWidget;
                auto *column = new QVBoxLayout(content);
                column->setContentsMargins(0, 0, 0, 0);
                column->addWidget(table);
                auto *area = new QScrollArea;
                area->setFrameShape(QFrame::NoFrame);
                area->setWidget(content);
                area->setWidgetResizable(true);
                // 90 pixels: rows one and two in full and 10 pixels of the third. A sliver that
                // can be scrolled into view is no fault.
                area->setFixedHeight(2 * 40 + 10);
                shown = area;
            }
        } else if (surface == "scrolled away") {
            // A label below the fold of a short scroll area: only its top 3 pixels show.
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            // 37 pixels of space in an area 40 high leave 3 for the label below.
            column->addSpacing(37);
            auto *label = new QLabel("Report And Programme Defaults");
            label->setFixedHeight(24);
            column->addWidget(label);
            auto *area = new QScrollArea;
            area->setFrameShape(QFrame::NoFrame);
            area->setWidget(content);
            area->setWidgetResizable(true);
            area->setFixedHeight(40);
            shown = area;
        }
        // A surface named in the table without a branch above ends here, instead of passing as an
        // empty page without problems.
        QVERIFY(shown);
        layout->addWidget(shown);
        layout->addStretch(1);
        page.resize(520, 420);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // One more turn of the event loop, so that work posted by the first showing is done before
        // the page is judged.
        QTest::qWait(0);
        const QStringList problems = testing::legibilityProblems(&page, surface);
        if (fault.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        } else {
            // Exactly one problem: the planted fault must be found, and nothing else on the page
            // may be reported beside it.
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems.first().contains(fault), qPrintable(problems.first()));
        }
        if (surface == "calendar") {
            // Weekends in the grid's own ink, not the platform's red.
            auto *calendar = page.findChild<QCalendarWidget *>();
            QVERIFY(calendar->weekdayTextFormat(Qt::Saturday).foreground().color() != QColor(Qt::red));
        }
    }

    // The late-style check compares two settled paints: what was already under way when the window
    // was shown (posted calls, work on another thread, however slow the machine) is in the first
    // paint, and only what the page changes on its own afterwards (a timer restyling it) is named.
    void lateStyles_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("fault"); // a part of the one problem expected; empty for none
        QTest::newRow("style applied by a timer after the first paint") << "timer"
                                                                        << "a style applied late";
        QTest::newRow("size changed by a timer after the first paint") << "timer resize"
                                                                       << "moved or resized";
        QTest::newRow("style posted before the first paint") << "posted"
                                                             << "";
        QTest::newRow("text worked out on another thread") << "worker"
                                                           << "";
        QTest::newRow("an animated widget") << "animated"
                                            << "";
    }
    void lateStyles() {
        QFETCH(QString, change);
        QFETCH(QString, fault);
        QWidget page;
        PellorinTheme::applyTo(&page, PellorinTheme::dark());
        page.setAutoFillBackground(true);
        auto *label = new QLabel("Live", &page);
        label->setGeometry(20, 20, 160, 40);
        // Made here but started later, after the first paint has been taken. Its interval of 100
        // ms puts the change between the two paints.
        auto *after = new QTimer(&page);
        after->setSingleShot(true);
        after->setInterval(100);
        if (change == "timer" || change == "animated") {
            // "timer" and "animated" make the very same change; this property is all that exempts
            // the second from being reported.
            label->setProperty("animated", change == "animated");
            // The label's geometry is set by hand, so the padding shifts the text inside it and
            // leaves its size alone. The next branch does the reverse: new geometry, same style.
            connect(after, &QTimer::timeout, label, [label] { label->setStyleSheet("padding-left: 24px;"); });
        } else if (change == "timer resize") {
            connect(after, &QTimer::timeout, label, [label] { label->setGeometry(20, 20, 200, 48); });
        }
        page.resize(320, 120);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        if (change == "posted") {
            // Queued, so the call is still pending when firstPaint is asked for the page; the
            // first paint has to let it run and contain its effect.
            QMetaObject::invokeMethod(
                label, [label] { label->setStyleSheet("padding-left: 24px;"); }, Qt::QueuedConnection);
        } else if (change == "worker") {
            // Slower than the wait between the paints would allow for on a busy machine.
            auto *watcher = new QFutureWatcher<QString>(&page);
            // Connected before the future is set, so that the end of the work cannot slip by
            // unheard.
            connect(watcher, &QFutureWatcher<QString>::finished, label,
                    [label, watcher] { label->setText(watcher->result()); });
            watcher->setFuture(QtConcurrent::run([] {
                QThread::msleep(700);
                return QStringLiteral("Live · 3 sites");
            }));
        }
        // The reference for the comparison: whatever was pending up to here belongs to it and must
        // not be named as late.
        const testing::PaintSnapshot first = testing::firstPaint(&page);
        after->start(); // the page's own change, once it has been seen
        const QStringList problems = testing::lateStyleProblems(&page, first, change);
        if (fault.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        } else {
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems.first().contains(fault), qPrintable(problems.first()));
        }
        // Shows that the worker's text did arrive. Without this check, an empty list of problems
        // could merely mean that the work had not finished.
        if (change == "worker") {
            QCOMPARE(label->text(), QStringLiteral("Live · 3 sites"));
        }
    }

    // The touch density is chosen once on a subtree's root and reaches everything under it, a dialog
    // opened over it included; the kit's buttons there are at least a finger high, elsewhere they
    // keep their own height.
    void touchDensityReachesTheSubtree_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("touch");
        QTest::newRow("on the marked root") << "root" << true;
        QTest::newRow("two levels down") << "nested" << true;
        QTest::newRow("in a dialog over it") << "dialog" << true;
        QTest::newRow("outside the marked subtree") << "outside" << false;
    }
    void touchDensityReachesTheSubtree() {
        QFETCH(QString, place);
        QFETCH(bool, touch);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *site = new QWidget;
        auto *desk = new QWidget;
        column->addWidget(site);
        column->addWidget(desk);
        // Set while the site is still empty: what is added below it later must find the density
        // through its parents.
        setDensity(site, Density::touch);
        // An extra widget lies between the site and this one, so the density has to be looked up
        // through more than the direct parent.
        auto *inner = new QWidget(new QWidget(site));
        // A dialog is a window of its own with the site as its parent, so the lookup must not stop
        // at a window's edge.
        auto *dialog = new QDialog(site);
        QWidget *host = place == "root" ? site : place == "nested" ? inner : place == "dialog" ? dialog : desk;
        // Made without a parent and placed afterwards, so the density must follow from where the
        // button is, not from where it was made.
        auto *button = outlinedButton(QStringLiteral("Retry"), QStringLiteral("refresh"));
        button->setParent(host);
        // The same button without a place, as the measure for the compact height.
        auto *twin = outlinedButton(QStringLiteral("Retry"), QStringLiteral("refresh"));
        QCOMPARE(densityOf(button) == Density::touch, touch);
        QCOMPARE(densityOf(twin), Density::compact);
        QVERIFY(twin->sizeHint().height() < touchTarget); // else the touch rule would show nothing
        if (touch) {
            QVERIFY(button->sizeHint().height() >= touchTarget);
            QVERIFY(button->minimumSizeHint().height() >= touchTarget);
        } else {
            QCOMPARE(button->sizeHint().height(), twin->sizeHint().height());
        }
        // The twin has no parent that would delete it.
        delete twin;
    }

    // A pill in a tone has more room around its text in the touch density.
    void tonePillsGrowInTheTouchDensity() {
        QWidget page;
        PellorinTheme::applyTo(&page, PellorinTheme::dark());
        auto *column = new QVBoxLayout(&page);
        auto *site = new QWidget;
        (new QVBoxLayout(site))->addWidget(new Pill(QStringLiteral("0 total")));
        setDensity(site, Density::touch);
        // The same text in the same tone, so a difference in size can only come from the density.
        auto *compact = new Pill(QStringLiteral("0 total"));
        column->addWidget(site);
        column->addWidget(compact);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The lookup under the site finds the one pill placed there; the compact one belongs to
        // the page and is out of its reach.
        const Pill *touch = site->findChild<Pill *>();
        QVERIFY(touch->sizeHint().height() > compact->sizeHint().height());
        QVERIFY(touch->sizeHint().width() > compact->sizeHint().width());
    }

    // Texts sized by the caller take only their colour from the role: the size and weight stay, and
    // the ink reads on the dark app and on a light surface alike.
    void sizedTextsReadInEitherLook_data() {
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("role");
        // Two looks and three roles make six rows, with names such as "muted on light".
        for (const bool light : {false, true}) {
            for (const QString &role :
                 {QStringLiteral("primary"), QStringLiteral("secondary"), QStringLiteral("muted")}) {
                QTest::addRow("%s on %s", qPrintable(role), light ? "light" : "dark") << light << role;
            }
        }
    }
    void sizedTextsReadInEitherLook() {
        QFETCH(bool, light);
        QFETCH(QString, role);
        QWidget page;
        PellorinTheme::applyTo(&page, light ? PellorinTheme::light() : PellorinTheme::dark());
        page.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&page);
        QLabel *label = sizedLabel(QStringLiteral("Diary Reports (3)"), 20, QFont::Black, role, false);
        column->addWidget(label);
        column->addStretch(1);
        page.resize(420, 160);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Read after the page is shown, when the role's style has been applied: a style that set a
        // font of its own would have replaced the caller's size by now.
        QCOMPARE(label->font().pointSize(), 20);
        QCOMPARE(label->font().weight(), QFont::Black);
        const QStringList problems = testing::legibilityProblems(&page, role);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    // A pill in a hue of its own paints its fill round the text and shows the text in its ink.
    void tintedPillPaintsItsHue() {
        QWidget page;
        PellorinTheme::applyTo(&page, PellorinTheme::dark());
        page.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&page);
        const QColor fill(0x20, 0x60, 0x30);
        auto *pill = new Pill(QStringLiteral("Signed off"), fill, fill, QColor(Qt::white), 11, QFont::Bold);
        column->addWidget(pill, 0, Qt::AlignLeft);
        column->addStretch(1);
        page.resize(300, 120);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(pill->fill(), fill);
        QImage image(page.size(), QImage::Format_ARGB32);
        page.render(&image);
        // Half the pill's height in from the left is past its rounded end, and 2 pixels down is
        // above the letters, so the point shows nothing but the fill.
        const QPoint inside = pill->geometry().topLeft() + QPoint(pill->height() / 2, 2);
        QCOMPARE(QColor(image.pixel(inside)), fill);
        const QStringList problems = testing::legibilityProblems(&page, QStringLiteral("tinted pill"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // A pill without a hue of its own has no fill to report and answers with an invalid
        // colour.
        QVERIFY(!Pill(QStringLiteral("0 total")).fill().isValid());
    }

    // A button made before it is placed on a light panel shows its symbol in the light look's colour
    // there, not in the dark look's pale one it was made with.
    void symbolFollowsTheSurfaceItIsShownOn() {
        QWidget page;
        PellorinTheme::applyTo(&page, PellorinTheme::dark());
        // Made without a parent, so its symbol is first coloured for the application's dark look.
        PellorinButton *button = outlinedButton(QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"));
        if (button->icon().isNull()) {
            // Nothing owns the button yet, so it is deleted here before the test is skipped.
            delete button;
            QSKIP("the icon font is not installed");
        }
        (new QVBoxLayout(&page))->addWidget(new PortalPanel(button, QMargins(12, 12, 12, 12), true));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage icon = button->icon().pixmap(button->iconSize()).toImage();
        QColor ink;
        for (int y = 0; y < icon.height() && !ink.isValid(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                // Only a fully opaque pixel gives the true ink; the smoothed edges carry less
                // alpha. If none is found, the colour stays invalid and the comparison below
                // fails.
                if (qAlpha(icon.pixel(x, y)) == 255) {
                    ink = QColor(icon.pixel(x, y));
                    break;
                }
            }
        }
        QCOMPARE(ink, QColor::fromRgba(kitRole::secondarySymbolOnLight));
    }

    // A form field takes the size of the density of its place: on the site the touch density's
    // larger input type, date box height and finger-high drop-down, on the desktop the theme's own;
    // moved from one to the other it follows its new place.
    void formFieldsFollowTheirPlacesDensity_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("startsOnSite");
        // Four kinds of field, each started in both places, make eight rows, so growing and
        // shrinking are both covered.
        for (const char *field : {"one line", "several lines", "date", "drop-down"}) {
            QTest::addRow("%s, site then desk", field) << QString::fromLatin1(field) << true;
            QTest::addRow("%s, desk then site", field) << QString::fromLatin1(field) << false;
        }
    }
    void formFieldsFollowTheirPlacesDensity() {
        QFETCH(QString, field);
        QFETCH(bool, startsOnSite);
        QWidget window;
        PellorinTheme::applyTo(&window, PellorinTheme::dark());
        auto *column = new QVBoxLayout(&window);
        auto *site = new QWidget;
        auto *desk = new QWidget;
        auto *siteColumn = new QVBoxLayout(site);
        auto *deskColumn = new QVBoxLayout(desk);
        column->addWidget(site);
        column->addWidget(desk);
        setDensity(site, Density::touch);
        QWidget *made = nullptr;
        // Whether the field shows the touch density's size now.
        std::function<bool()> touchSized;
        if (field == "one line" || field == "several lines") {
            auto *text = new TextField(QStringLiteral("Details"), 3, field == "one line" ? 1 : 6);
            made = text;
            // Large means both the touch density's point size and bold. The captured line count is
            // 0 for a field of one line, which skips the height check, and 3 for the taller one.
            touchSized = [text, lines = field == "one line" ? 0 : 3] {
                const QFont font = text->editor()->font();
                const bool large = font.pointSize() == touchField::inputPoints && font.bold();
                if (lines > 0) {
                    // A box of several lines is as tall as its lines in the type it shows.
                    const int expected = lines * QFontMetrics(font).lineSpacing() + touchField::editorRoom;
                    // The height must belong to the type now in use: three line spacings of this
                    // font plus the editor's extra room. A box still sized for the former font
                    // differs.
                    if (text->editor()->minimumHeight() != expected) {
                        // When the type is right but the height is not, the reversed answer makes
                        // the caller's comparison fail.
                        return !large; // wrong either way
                    }
                }
                return large;
            };
        } else if (field == "date") {
            auto *date = new DateSelect(QStringLiteral("Start & finish"), QDate(2026, 3, 5), [](QDate) {});
            made = date;
            touchSized = [date] { return date->minimumHeight() == touchField::dateHeight; };
        } else {
            auto *dropdown = new Dropdown(QVariant(2), {QVariant(1), QVariant(2)}, [](QVariant) {});
            made = dropdown;
            // A minimum is compared here, not an exact height, as a drop-down may be taller than a
            // finger but not lower.
            touchSized = [dropdown] { return dropdown->box()->minimumHeight() >= touchTarget; };
        }
        (startsOnSite ? siteColumn : deskColumn)->addWidget(made);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(touchSized(), startsOnSite);
        (startsOnSite ? deskColumn : siteColumn)->addWidget(made);
        // A widget that gets a new parent is hidden by Qt, so it is shown again in its new place.
        made->show();
        // Tried repeatedly, since the field may take on its new size only after some turns of the
        // event loop.
        QTRY_COMPARE(touchSized(), !startsOnSite);
    }

    // A drop-down shows its values by their label and the hint while none is chosen, and passes on
    // the value chosen; a date box shows its label as written, "&" and all, over "Select date".
    void choicesPassOnTheirValues() {
        QList<QVariant> chosen;
        Dropdown dropdown(
            std::nullopt, {QVariant(10), QVariant(20)}, [&chosen](QVariant value) { chosen << value; },
            [](const QVariant &value) { return QStringLiteral("Level %1").arg(value.toInt()); },
            QStringLiteral("Choose a level"));
        // No value is given, so no entry may look chosen; the first one must not be taken by
        // default.
        QCOMPARE(dropdown.box()->currentIndex(), -1);
        QCOMPARE(dropdown.box()->placeholderText(), QStringLiteral("Choose a level"));
        QCOMPARE(dropdown.box()->itemText(1), QStringLiteral("Level 20"));
        // Sends the signal a user's choice would send. Index 1 stands for the value 20 and is
        // passed on; index -1 stands for no entry and must pass on nothing.
        Q_EMIT dropdown.box()->activated(1);
        Q_EMIT dropdown.box()->activated(-1);
        QCOMPARE(chosen, QList<QVariant>{QVariant(20)});
        // Found by value, not by place: 20 is the second of the two values, so the index is 1.
        Dropdown preset(QVariant(20), {QVariant(10), QVariant(20)}, {});
        QCOMPARE(preset.box()->currentIndex(), 1);
        Q_EMIT preset.box()->activated(0); // without a change action nothing runs

        DateSelect date(QStringLiteral("Start & finish"), std::nullopt, [](QDate) {});
        QStringList shown;
        for (const QLabel *label : date.findChildren<QLabel *>()) {
            shown << label->text();
        }
        // Both texts must stand in labels of their own. The "&" is compared as written, so a label
        // that held it doubled would fail.
        QVERIFY2(shown.contains(QStringLiteral("Start & finish")) && shown.contains(QStringLiteral("Select date")),
                 qPrintable(shown.join(" | ")));
    }

    // A photo panel shows a tile per photo, in the size asked for; a tile's tap and badge answer by
    // the photo's place, the add button runs only with an action, and a picture that could not be
    // read shows as broken but can still be removed.
    void photoPanelAnswersByPlace_data() {
        QTest::addColumn<bool>("withAdd");
        QTest::addColumn<int>("tapped");
        QTest::newRow("with an add action, first tapped") << true << 0;
        QTest::newRow("without one, unread picture tapped") << false << 1;
    }
    void photoPanelAnswersByPlace() {
        QFETCH(bool, withAdd);
        QFETCH(int, tapped);
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QList<int> opened;
        QList<int> removed;
        int adds = 0;
        PhotoPanel::Actions actions;
        // Without this the add action stays empty, which is what must disable the button further
        // down.
        if (withAdd) {
            actions.add = [&adds] { ++adds; };
        }
        actions.open = [&opened](int index) { opened << index; };
        actions.remove = [&removed](int index) { removed << index; };
        // The second picture is a null image, which is how a photo that could not be read arrives.
        PhotoPanel panel(PanelLook{}, QStringLiteral("2 photos attached"), {red, QImage()}, touchPhoto::stored,
                         textButton(QStringLiteral("Add")), actions);
        const QList<PhotoThumbnail *> tiles = panel.thumbnails();
        QCOMPARE(tiles.size(), 2);
        // Both photos get a tile, so the places stay those of the caller's list: the unread one
        // keeps place 1 and is not left out.
        QVERIFY(tiles.at(0)->decoded());
        QVERIFY(!tiles.at(1)->decoded());
        // The stored tile's badge sits outside its corner: the tile grows by the offset.
        QCOMPARE(tiles.at(0)->width(), touchPhoto::stored.side + touchPhoto::stored.badgeOffset);
        QTest::mouseClick(tiles.at(tapped), Qt::LeftButton, {}, QPoint(20, 40));
        static_cast<QToolButton *>(tiles.at(tapped)->removeBadge())->click();
        // Each list holds exactly one entry, so a click on the badge must not also open the photo,
        // and a tap on the tile must not remove it.
        QCOMPARE(opened, QList<int>{tapped});
        QCOMPARE(removed, QList<int>{tapped});
        QCOMPARE(panel.addButton()->isEnabled(), withAdd);
        // Clicking a disabled button does nothing, so the count stays at 0 where no action was
        // given.
        panel.addButton()->click();
        QCOMPARE(adds, withAdd ? 1 : 0);
    }

    // A form's inline error reads on the dark site surface it is shown on.
    void inlineErrorReadsOnTheSite() {
        QWidget page;
        PellorinTheme::applyTo(&page, PellorinTheme::dark());
        page.setAutoFillBackground(true);
        // The site runs in the touch density, so the message is judged at the size it has there.
        setDensity(&page, Density::touch);
        auto *column = new QVBoxLayout(&page);
        auto *message = new InlineErrorMessage(QStringLiteral("Could not save the snag: Smith & Sons refused it"));
        column->addWidget(message);
        column->addStretch(1);
        page.resize(420, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The message is handed back with its "&" as written, whatever the label needs in order to
        // show it.
        QCOMPARE(message->message(), QStringLiteral("Could not save the snag: Smith & Sons refused it"));
        const QStringList problems = testing::legibilityProblems(&page, QStringLiteral("inline error"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    // A button in a hue of its own reads whatever the hue: dark ink on a light one, white on the
    // rest, the face deepened where neither ink would read on it; tonal, the hue is the ink. Drawn in
    // the touch density's action size, a label too long for the width shrinks instead of being cut,
    // an "&" shows as written, and disabled it runs nothing.
    void hueButtonReads_data() {
        QTest::addColumn<QColor>("hue");
        QTest::addColumn<bool>("tonal");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<int>("width");
        // The expected ink is one of two, white or this near-black, except for the tonal button,
        // where it is the hue itself.
        const QColor white(Qt::white);
        const QColor dark = QColor::fromRgba(0xFF071126);
        QTest::newRow("accent purple") << QColor(0xFF6C63FF) << false << white << 360;
        QTest::newRow("white") << white << false << dark << 360;
        QTest::newRow("pale yellow") << QColor(0xFFFDE68A) << false << dark << 360;
        // Mid grey (luminance 0.53) takes white ink, on a face deepened until it reads.
        QTest::newRow("mid grey") << QColor(192, 192, 192) << false << white << 360;
        QTest::newRow("mid teal") << QColor(0xFF2DD4BF) << false << white << 360;
        QTest::newRow("tonal sky") << QColor(0xFF60A5FA) << true << QColor(0xFF60A5FA) << 360;
        // The same hue as the first row in 150 instead of 360 pixels, so that the only thing new
        // is the want of room for the text.
        QTest::newRow("narrow") << QColor(0xFF6C63FF) << false << white << 150;
    }
    void hueButtonReads() {
        QFETCH(QColor, hue);
        QFETCH(bool, tonal);
        QFETCH(QColor, ink);
        QFETCH(int, width);
        QWidget page;
        PellorinTheme::applyTo(&page, PellorinTheme::dark());
        page.setAutoFillBackground(true);
        setDensity(&page, Density::touch);
        auto *column = new QVBoxLayout(&page);
        PellorinButton *button = primaryButton(QStringLiteral("Create & Add Photos"), QStringLiteral("add_a_photo"));
        // Set up before the page is shown, so it counts every click of the test; one is expected
        // although click() is called twice.
        QSignalSpy pressed(button, &QPushButton::clicked);
        button->setHue(hue, tonal);
        button->setTouchSize(touchAction::regular);
        column->addWidget(button);
        column->addStretch(1);
        page.resize(width, 160);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Read while the button is enabled; disabling it further down changes the ink.
        QCOMPARE(button->ink(), ink);
        QCOMPARE(button->height(), touchAction::regular.height);
        // Compares the text as the user reads it, free of the doubling that a button needs in
        // order to show an "&".
        QCOMPARE(writtenText(button), QStringLiteral("Create & Add Photos"));
        const QStringList problems = testing::legibilityProblems(&page, QTest::currentDataTag());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        button->click();
        button->setEnabled(false);
        // The click on the disabled button must not come through, which leaves the count at 1.
        button->click();
        QCOMPARE(pressed.count(), 1);
        // A disabled button gives up the ink of its hue, so that it does not look ready to be
        // pressed.
        QVERIFY(button->ink() != ink);
    }

    // A framed dialog opens centred over its window and never over the window's menu bar: its height
    // is what the window has under the bar (less the free edge), and its top stays under the bar
    // however tall the bar is.
    void dialogFrameOpensUnderTheMenuBar_data() {
        QTest::addColumn<int>("menuHeight");
        QTest::addColumn<int>("contentHeight");
        QTest::newRow("short dialog, host's bar") << 22 << 200;
        QTest::newRow("tall dialog, host's bar") << 22 << 2000;
        // With a bar of 120 pixels a dialog centred over the whole window would reach up into the
        // bar, so here it has to be moved down.
        QTest::newRow("tall dialog, tall bar") << 120 << 2000;
    }
    void dialogFrameOpensUnderTheMenuBar() {
        QFETCH(int, menuHeight);
        QFETCH(int, contentHeight);
        QMainWindow window;
        // A plain widget takes the place of the menu bar, so that its height can be set freely.
        auto *bar = new QWidget;
        bar->setFixedHeight(menuHeight);
        window.setMenuWidget(bar);
        auto *view = new QWidget;
        window.setCentralWidget(view);
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The central view in screen coordinates: the room the window has left below its bar,
        // which the dialog is measured against.
        const QRect content(view->mapToGlobal(QPoint()), view->size());
        // Makes sure of the set-up first: if the content did not begin right below the bar, the
        // checks on the dialog's top would prove nothing.
        QCOMPARE(content.top(), window.mapToGlobal(QPoint()).y() + menuHeight);

        auto *dialog = new DialogFrame(view, QStringLiteral("Add external tender"), 560);
        auto *filler = new QWidget;
        // 2000 pixels are far more than the window's 640, so the dialog must limit its height
        // instead of growing with its content.
        filler->setFixedHeight(contentHeight);
        dialog->content()->addWidget(filler);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QRect placed = dialog->frameGeometry();
        QVERIFY2(placed.top() >= content.top(),
                 qPrintable(QStringLiteral("top %1, content from %2").arg(placed.top()).arg(content.top())));
        QVERIFY2(
            dialog->height() <= content.height() - 48,
            qPrintable(
                QStringLiteral("height %1 under a window content of %2").arg(dialog->height()).arg(content.height())));
        QVERIFY(std::abs(placed.center().x() - window.frameGeometry().center().x()) <= 2);
        // Where the bar leaves room, it stands centred over the whole window.
        const int centred = window.frameGeometry().center().y() - placed.height() / 2;
        // At a height of 570 the centred top lies 35 pixels down, below a bar of 22, so it is
        // checked. At 472 it lies 84 down, inside a bar of 120, and the check is left out.
        if (centred >= content.top()) {
            QVERIFY(std::abs(placed.top() - centred) <= 2);
        }
        delete dialog;
    }

    // A picked file is handed over whole, left unread when over its picker's limit, and one that
    // cannot be opened is told apart from an empty one, never passed on as a file holding nothing.
    void pickedFileIsReadWholeOrSaysWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QByteArray>("bytes");
        // The first byte is not ASCII, so the row also shows that the content is taken as bytes
        // and not as text.
        QTest::newRow("a file") << "logo.png" << QByteArray("\x89PNG data") << noFileSizeLimit << true
                                << QByteArray("\x89PNG data");
        // Empty bytes with "readable" set: this is what the row "gone" must differ from, as its
        // bytes are empty too.
        QTest::newRow("an empty file") << "empty.pdf" << QByteArray() << noFileSizeLimit << true << QByteArray();
        QTest::newRow("at its limit") << "four.xlsx" << QByteArray("PK34") << qint64(4) << true << QByteArray("PK34");
        // Five bytes against a limit of 4: the file still counts as readable and reports its size,
        // but its content is not handed over. Four bytes, in the row above, are still within the
        // limit.
        QTest::newRow("over its limit") << "five.xlsx" << QByteArray("PK345") << qint64(4) << true << QByteArray();
        QTest::newRow("gone") << "missing.pdf" << QByteArray() << noFileSizeLimit << false << QByteArray();
        // A folder may bear a file's name, and it cannot be read as a file, so it answers like one
        // that is gone.
        QTest::newRow("a folder") << "folder.xlsx" << QByteArray() << noFileSizeLimit << false << QByteArray();
    }
    void pickedFileIsReadWholeOrSaysWhy() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(qint64, limit);
        QFETCH(bool, readable);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // The beginning of the name decides what is put on disk: a folder, nothing at all for
        // "missing", or else a file with the row's content.
        if (name.startsWith(QLatin1String("folder"))) {
            QVERIFY(QDir().mkpath(path));
        } else if (!name.startsWith(QLatin1String("missing"))) {
            // Closed at the end of this block, so the content has been written out before it is
            // read back below.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const PickedFile picked = readPickedFile(path, limit);
        QCOMPARE(picked.name, name);
        QCOMPARE(picked.readable, readable);
        QCOMPARE(picked.bytes, bytes);
        if (readable) {
            // The true size, also when the content was left unread: 5 for the file over its limit,
            // so the caller can tell it from an empty one.
            QCOMPARE(picked.size, qint64(content.size()));
        }
    }
};

PELLORIN_TEST_MAIN(TestKit)
#include "test_kit.moc"
