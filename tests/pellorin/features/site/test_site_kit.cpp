// The site app's kit and account actions on screen: form controls, the sheet frame, retained record
// lists, the report pack button, the offline banner with its sheet, and signing out.

#include "features/site/presentation/site_account.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_offline_banner.h"
#include "features/site/presentation/site_report_list.h"
#include "features/site/presentation/site_retained_records.h"
#include "features/site/presentation/site_sheet.h"

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/session/auth_state.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include "event_turns.h"
#include "fake_accounts_backend.h"
#include "fake_navigation.h"
#include "site_fakes.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <memory>

#include "composed_app.h"
#include "test_registry.h"
#include "picture_data.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

namespace {

// Builds an 8 by 8 red JPEG and returns it as a data URL, so a photo entry carries its own bytes
// and a thumbnail can decode it without a file or a backend.
QString kitPhoto() {
    return testing::imageDataUrl(testing::pictureBytes(QSize(8, 8), Qt::red, "JPEG"), QLatin1String("jpeg"));
}

// The smallest record the retained list template can be filled with. The defaulted equality
// compares the id, so two lists of it can be compared by value.
struct ItemRecord {
    QString id;
    bool operator==(const ItemRecord &) const = default;
};

// Looks through every label below the sheet for one whose whole text matches. isVisibleTo() asks
// about hiding between the label and the sheet only, so a label counts even when the sheet itself
// is not on screen, while one inside a hidden part of the sheet does not.
bool showsLabel(const QWidget *sheet, const QString &text) {
    for (const QLabel *label : sheet->findChildren<QLabel *>()) {
        if (label->isVisibleTo(sheet) && label->text() == text) {
            return true;
        }
    }
    return false;
}

class SiteKitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The summary has three wordings, for no photo, one photo and several, and each is checked
    // with its own panel. The last argument is the text of the add button, which the panel shows
    // unchanged.
    void photoPickerSummariesAndStrip() {
        QStringList removed;
        std::unique_ptr<PhotoPanel> none(sitePhotoPicker(
            {}, [] {}, [](QString) {}, QStringLiteral("Add")));
        QCOMPARE(none->summary(), QStringLiteral("No photos attached"));
        QVERIFY(none->thumbnails().isEmpty());
        const QString storagePath = QStringLiteral("p1/mobile-evidence/12.jpg");
        // The first and third entries are equal strings and both still count: three entries give
        // three thumbnails and "3 photos attached". Duplicates must therefore not be folded
        // together.
        std::unique_ptr<PhotoPanel> three(sitePhotoPicker(
            {kitPhoto(), storagePath, kitPhoto()}, [] {}, [&removed](QString entry) { removed << entry; },
            QStringLiteral("Add More")));
        QCOMPARE(three->summary(), QStringLiteral("3 photos attached"));
        QCOMPARE(writtenText(three->addButton()), QStringLiteral("Add More"));
        const QList<PhotoThumbnail *> thumbnails = three->thumbnails();
        QCOMPARE(thumbnails.size(), 3);
        QVERIFY(thumbnails.at(0)->decoded());
        QCOMPARE(thumbnails.at(0)->width(), touchPhoto::capture.side);
        // A plain storage path shows the broken image and can still be removed, by its entry.
        QVERIFY(!thumbnails.at(1)->decoded());
        // The cast is unchecked and relies on the badge being a QToolButton. click() runs the
        // remove action before it returns, so the list can be read on the next line without
        // turning the event loop.
        static_cast<QToolButton *>(thumbnails.at(1)->removeBadge())->click();
        QCOMPARE(removed, QStringList{storagePath});
        std::unique_ptr<PhotoPanel> one(sitePhotoPicker(
            {kitPhoto()}, [] {}, [](QString) {}, QStringLiteral("Add")));
        QCOMPARE(one->summary(), QStringLiteral("1 photo attached"));
    }

    void evidencePanelFollowsItsActions() {
        QStringList removed;
        // While saving, the add button changes its text and is disabled. Both actions are empty
        // functions here, and calling an empty std::function throws, so the panel has to test for
        // one before it calls it.
        std::unique_ptr<PhotoPanel> saving(siteEvidencePhotos({kitPhoto()}, true, {}, {}));
        QCOMPARE(writtenText(saving->addButton()), QStringLiteral("Saving"));
        QVERIFY(!saving->addButton()->isEnabled());
        // The badge shows without a remove action, and does nothing.
        static_cast<QToolButton *>(saving->thumbnails().first()->removeBadge())->click();
        // A different colour and format give this photo a data URL unlike that of kitPhoto(). The
        // string handed to the remove action then tells which of the two badges was pressed.
        const QString second =
            testing::imageDataUrl(testing::pictureBytes(QSize(8, 8), Qt::blue, "PNG"), QLatin1String("png"));
        std::unique_ptr<PhotoPanel> open(siteEvidencePhotos(
            {kitPhoto(), second}, false, [] {}, [&removed](QString entry) { removed << entry; }));
        QCOMPARE(open->summary(), QStringLiteral("2 photos attached"));
        QCOMPARE(writtenText(open->addButton()), QStringLiteral("Add"));
        QVERIFY(open->addButton()->isEnabled());
        static_cast<QToolButton *>(open->thumbnails().last()->removeBadge())->click();
        QCOMPARE(removed, QStringList{second});
    }

    void optionalDetailsToggleCallsItsAction() {
        int taps = 0;
        // The toggle is never shown, so no layout gives it a size. It is resized by hand and the
        // click at (20, 20) falls inside its 300 by 50 area.
        MobileOptionalDetailsToggle toggle(false, 2, false, true, [&taps] { ++taps; });
        QCOMPARE(toggle.text(), QStringLiteral("Added 2 photos / impact"));
        toggle.resize(300, 50);
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(taps, 1);
    }

    // The site's action: the kit's button in the site's accent or a hue, disabled without an
    // action, and as tall as the form it is placed in.
    void actionButtonTakesItsFormsSize() {
        int pressed = 0;
        std::unique_ptr<PellorinButton> light(siteActionButton(
            QStringLiteral("Save"), QStringLiteral("save"), [&pressed] { ++pressed; }, false, QColor(Qt::white)));
        // A white accent gets a dark ink. The number is read as alpha, red, green and blue: FF is
        // fully opaque, then 07, 11 and 26 in hexadecimal.
        QCOMPARE(light->ink(), QColor::fromRgba(0xFF071126));
        std::unique_ptr<PellorinButton> idle(siteActionButton(QStringLiteral("Save"), QStringLiteral("save"), {}));
        QVERIFY(!idle->isEnabled());
        // click() on a disabled button does nothing, so the missing action is not reached. The
        // count of 1 below comes from the other button alone.
        idle->click();
        light->click();
        QCOMPARE(pressed, 1);
        QWidget window;
        window.resize(1000, 800);
        auto *layout = new QVBoxLayout(&window);
        auto *workspace = new MobileWorkspaceSize;
        layout->addWidget(workspace);
        // Widgets added to this layout become children of the workspace, which is itself a child
        // of the window. That is why the two raw button pointers below need no delete.
        QLayout *column = workspace->layout();
        PellorinButton *save = siteActionButton(QStringLiteral("Save"), QStringLiteral("save"), [] {});
        PellorinButton *compact = siteActionButton(
            QStringLiteral("PDF"), QStringLiteral("save"), [] {}, true);
        column->addWidget(save);
        column->addWidget(compact);
        window.show();
        // The heights are only meaningful once the window has been laid out, so the test waits for
        // it to be exposed before it measures them.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(save->height(), touchAction::regular.height);
        QCOMPARE(compact->height(), touchAction::compact.height);
        workspace->setWide(true);
        // The touch size changes within this call, so it is compared at once. The widget's height
        // follows only when the layout runs again from the event loop, which is why the height
        // check below retries.
        remeasureSiteAction(save);
        QCOMPARE(save->touchSize(), std::optional<TouchActionSize>(touchAction::wide));
        QTRY_COMPARE(save->height(), touchAction::wide.height);
    }

    // The two numbers after the label decide the editor: 1 and 1 give a single-line QLineEdit, 3
    // and 6 give a QPlainTextEdit with the multi-line hint. A hint passed in by the caller, such
    // as digits only, is what keyboard() reports.
    void textFieldKeyboards() {
        TextField single(QStringLiteral("Title"), 1, 1);
        QVERIFY(qobject_cast<QLineEdit *>(single.editor()));
        QCOMPARE(single.keyboard(), Qt::InputMethodHints(Qt::ImhNone));
        TextField several(QStringLiteral("Details"), 3, 6);
        QVERIFY(qobject_cast<QPlainTextEdit *>(several.editor()));
        QCOMPARE(several.keyboard(), Qt::InputMethodHints(Qt::ImhMultiLine));
        TextField digits(QStringLiteral("Days"), 1, 1, Qt::ImhDigitsOnly);
        QCOMPARE(digits.keyboard(), Qt::InputMethodHints(Qt::ImhDigitsOnly));
        several.setText(QStringLiteral("Two\nlines"));
        QCOMPARE(several.text(), QStringLiteral("Two\nlines"));
    }

    void dateSelectPassesOnlyAChosenDate() {
        QList<QDate> changes;
        QList<QDate> opened;
        // The fake picker reads this through a reference each time it opens. Left empty it acts as
        // a picker closed without a choice; set later, it makes the same picker return a date. It
        // is declared before the widget, so it outlives the picker that refers to it.
        std::optional<QDate> answer;
        DateSelect empty(QStringLiteral("Due"), std::nullopt, [&changes](QDate date) { changes << date; });
        QCOMPARE(empty.dateText(), QStringLiteral("Select date"));
        empty.setPicker([&](QWidget *, QDate initial, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
            opened << initial << first << last;
            co_return answer;
        });
        empty.click();
        runQueuedWork();
        // Without a date the picker opens on today and is limited to 1 January 2020 through 1
        // January 2100. It returned nothing this time, so the change callback must not have run.
        QCOMPARE(opened, (QList<QDate>{QDate::currentDate(), QDate(2020, 1, 1), QDate(2100, 1, 1)}));
        QVERIFY(changes.isEmpty());
        answer = QDate(2026, 3, 9);
        empty.click();
        runQueuedWork();
        // Two openings have led to one change: the first returned no date and was dropped, the
        // second returned 9 March 2026 and was passed on.
        QCOMPARE(changes, QList<QDate>{QDate(2026, 3, 9)});
        DateSelect set(QStringLiteral("Due"), QDate(2026, 3, 5), [](QDate) {});
        QCOMPARE(set.dateText(), QStringLiteral("05 Mar 2026"));
    }

    void aWideSheetIsNeverLowerThan200() {
        QWidget window;
        // The window is only 240 high while the content asks for at least 900. Neither number
        // decides the result: the sheet stops at its floor of 200.
        window.resize(1000, 240);
        auto *layout = new QVBoxLayout(&window);
        auto *workspace = new MobileWorkspaceSize;
        layout->addWidget(workspace);
        // The workspace is made wide before the sheet is built inside it, because wideForm() is
        // already checked between the constructor and show().
        workspace->setWide(true);
        auto *context = new QWidget;
        workspace->layout()->addWidget(context);
        window.show();
        auto *tall = new QWidget;
        tall->setMinimumHeight(900);
        auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("note"), QColor(Qt::blue),
                                                 QStringLiteral("Notes"), tall);
        QVERIFY(sheet->wideForm());
        sheet->show();
        QCOMPARE(sheet->height(), 200);
        QCOMPARE(sheet->width(), 780);
        // The sheet is deleted while the window still stands. Deleting a child first removes it
        // from its parent, so the window does not delete it a second time.
        delete sheet;
    }

    void aNarrowSheetWithAFooterKeepsItPinned() {
        QWidget window;
        window.resize(390, 500);
        window.show();
        auto *tall = new QWidget;
        // Content of 1200 in a window of 500 cannot fit, so the sheet has to scroll it. The sheet
        // fills the width of 390, keeps within the window's height and sits on its bottom edge.
        tall->setMinimumHeight(1200);
        auto *footer = new QPushButton(QStringLiteral("Save"));
        auto *sheet = new MobileBottomSheetShell(&window, QStringLiteral("note"), QColor(Qt::blue),
                                                 QStringLiteral("Notes"), tall, footer);
        sheet->show();
        QVERIFY(!sheet->wideForm());
        QCOMPARE(sheet->width(), 390);
        QVERIFY(sheet->height() <= 500);
        QCOMPARE(sheet->geometry().bottom(), window.geometry().bottom());
        // The footer is outside the scrolling part and inside the sheet.
        auto *scroll = sheet->findChild<QScrollArea *>(QStringLiteral("mobileSheetScroll"));
        QVERIFY(!scroll->isAncestorOf(footer));
        QVERIFY(footer->isVisible());
        QVERIFY(footer->geometry().bottom() <= sheet->height());
        QCOMPARE(sheet->titleLabel()->font().pointSize(), 22);
        // Closing hides the sheet within the click, so no wait is needed before the check. The
        // object is still there afterwards and is deleted by hand.
        sheet->closeButton()->click();
        QVERIFY(!sheet->isVisible());
        delete sheet;
    }

    // An error replaces the content only while no list has arrived. Once two records have been
    // shown, a later error leaves "2 records" in place and adds the strip with the retry button,
    // and the next good list replaces the content and takes the strip away.
    void retainedRecordsKeepTheLastGoodList() {
        int retries = 0;
        MobileRetainedRecords<ItemRecord> records(
            [&retries] { ++retries; }, [] { return new QLabel(QStringLiteral("loading")); },
            [] { return new QLabel(QStringLiteral("error")); },
            [](const QList<ItemRecord> &list) { return new QLabel(QString::number(list.size()) + " records"); });
        // The cast holds because the loading, error and list builders above all return a QLabel.
        // content() is asked again on each call, since a new state may have put another widget
        // there.
        const auto text = [&records] { return static_cast<QLabel *>(records.content())->text(); };
        const auto failure = std::make_exception_ptr(std::runtime_error("offline"));
        records.setState(state::AsyncValue<QList<ItemRecord>>::error(failure));
        QCOMPARE(text(), QStringLiteral("error"));
        QVERIFY(!records.stripShown());
        records.setState(state::AsyncValue<QList<ItemRecord>>::data({{"a"}, {"b"}}));
        QCOMPARE(text(), QStringLiteral("2 records"));
        records.setState(state::AsyncValue<QList<ItemRecord>>::error(failure));
        QCOMPARE(text(), QStringLiteral("2 records"));
        QVERIFY(records.stripShown());
        // The name belongs to the widget that content() returns, which is the very label text()
        // reads, and not to a frame around it.
        QCOMPARE(records.content()->objectName(), QStringLiteral("records-content"));
        records.retryButton()->click();
        QCOMPARE(retries, 1);
        records.setState(state::AsyncValue<QList<ItemRecord>>::data({{"c"}}));
        QCOMPARE(text(), QStringLiteral("1 records"));
        QVERIFY(!records.stripShown());
    }

    void reportPackButtonOpensOneBuilder() {
        QWidget window;
        int opened = 0;
        // Keeps the callback the button hands to its builder, so the test decides when the pack
        // counts as ready. It is called while the builder is still in its 30 millisecond sleep,
        // which shows that the button is released by the callback and not by the end of the task.
        std::function<void()> readyLater;
        auto *button = new MobileReportPackButton(
            [&](std::function<void()> ready) -> QCoro::Task<> {
                ++opened;
                readyLater = ready;
                co_await QCoro::sleepFor(std::chrono::milliseconds(30));
            },
            &window);
        window.show();
        QCOMPARE(writtenText(button), QStringLiteral("Choose Reports & Share"));
        button->click();
        // This call goes past the disabled button, whose click() would do nothing anyway. The
        // button has to refuse it by its own opening state, or the builder would run twice and the
        // count would be 2.
        button->openPack();
        QCOMPARE(opened, 1);
        QCOMPARE(button->text(), QStringLiteral("Opening report pack…"));
        QVERIFY(!button->isEnabled());
        readyLater();
        QVERIFY(button->isEnabled());
        QTRY_COMPARE(writtenText(button), QStringLiteral("Choose Reports & Share"));
    }

    void aFailedPackOpenSaysSoOnce() {
        QWidget window;
        window.resize(400, 300);
        auto *button = new MobileReportPackButton(
            [](std::function<void()>) -> QCoro::Task<> {
                // The sleep lets click() return first, so the failure arrives in a later turn of
                // the event loop and not inside the click. The text of the thrown error is not
                // shown; the user gets the fixed sentence checked below.
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                throw AppError(QStringLiteral("no programme"));
            },
            &window);
        window.show();
        button->click();
        // The button is enabled again only when the failure has been handled. The message is then
        // fetched without waiting, so it must be up by the time the button can be pressed.
        QTRY_VERIFY(button->isEnabled());
        TransientMessage *message = TransientMessage::current(button);
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("The report pack could not be opened. Please try again."));
        QVERIFY(!button->opening());
    }

    void bannerCountsTheQueue() {
        auto queue = std::make_shared<FakeQueuePort>();
        MobileOfflineSyncBanner banner(queue);
        // isHidden() reads the banner's own flag and does not depend on a parent being on screen.
        // With nothing queued the banner stays hidden.
        QVERIFY(banner.isHidden());
        queue->writes << queuedWrite("r1", "p1");
        // The fake's list is a plain field, so the banner learns of a new write only through this
        // signal. Every change to the queue below is followed by it.
        queue->changed();
        QCOMPARE(banner.text(), QStringLiteral("1 saved update awaiting sync"));
        queue->writes << queuedWrite("r2", "p1");
        queue->changed();
        QCOMPARE(banner.text(), QStringLiteral("2 saved updates awaiting sync"));
        // While a sync runs its wording takes the place of the waiting one, although the same two
        // writes are still queued.
        queue->syncing = true;
        queue->changed();
        QCOMPARE(banner.text(), QStringLiteral("Syncing 2 saved items…"));
        QVERIFY(banner.syncing());
        queue->writes.clear();
        queue->syncing = false;
        queue->changed();
        QVERIFY(banner.isHidden());
    }

    void savedUpdatesSheetRetriesByForce() {
        QWidget window;
        window.resize(390, 844);
        window.show();
        auto queue = std::make_shared<FakeQueuePort>();
        queue->writes << queuedWrite("r1", "p1", QStringLiteral("Blocked drain"));
        queue->flushFails = true;
        // The call returns without waiting for the sheet to close, so the test polls for the
        // dialog and then drives it through its buttons.
        showPendingMobileUpdates(&window, queue);
        QTRY_VERIFY(openDialog(QStringLiteral("pendingMobileUpdatesSheet")));
        QDialog *sheet = openDialog(QStringLiteral("pendingMobileUpdatesSheet"));
        QStringList texts;
        for (QLabel *label : sheet->findChildren<QLabel *>()) {
            texts << label->text();
        }
        QVERIFY(texts.contains(QStringLiteral("Blocked drain")));
        QVERIFY(texts.contains(QStringLiteral("Waiting to upload. Sync retries automatically while the app is open.")));
        QVERIFY(pressDialogButton(sheet, QStringLiteral("Retry sync")));
        QTRY_VERIFY(TransientMessage::current(sheet));
        QCOMPARE(TransientMessage::current(sheet)->text(),
                 QStringLiteral("Unable to sync yet. Your saved updates are still on this device."));
        // The fake records the force flag of every flush. The retry button passes true, and the
        // failed attempt has left the one write in the queue.
        QCOMPARE(queue->forced, QList<bool>{true});
        QCOMPARE(queue->writes.size(), 1);
        // Sent at last: the sheet follows the queue.
        queue->flushFails = false;
        QVERIFY(pressDialogButton(sheet, QStringLiteral("Retry sync")));
        // The list now holds both attempts. The test does not empty the queue itself; the disabled
        // button and the closing label must come from the sheet noticing that the second flush
        // went through.
        QTRY_COMPARE(queue->forced, (QList<bool>{true, true}));
        QPushButton *retry = sheet->findChild<QPushButton *>(QStringLiteral("retrySync"));
        QTRY_VERIFY(!retry->isEnabled());
        // A label added to a shown layout is shown on the next turn of the event loop.
        QTRY_VERIFY(showsLabel(sheet, QStringLiteral("All updates synced.")));
        sheet->reject();
    }

    void signingOutAsksOnlyWithQueuedWrites_data() {
        QTest::addColumn<int>("queued");
        QTest::addColumn<QString>("answer"); // the question's button pressed, empty when none is asked
        QTest::addColumn<bool>("signedOut");
        // Without queued writes no question is expected and the backend is called straight away.
        // The two queued rows differ only in the button pressed, and only "Log out" leads to the
        // backend call.
        QTest::newRow("nothing queued") << 0 << "" << true;
        QTest::newRow("queued, stay") << 1 << "Stay signed in" << false;
        QTest::newRow("queued, leave") << 1 << "Log out" << true;
    }
    void signingOutAsksOnlyWithQueuedWrites() {
        QFETCH(int, queued);
        QFETCH(QString, answer);
        QFETCH(bool, signedOut);
        testing::AppContainer container;
        auto backend = std::make_shared<FakeAccountsBackend>();
        // The fake backend is placed in the container before signing out reads the provider. The
        // pointer is converted to the interface type because that is what the provider holds.
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        FakeNavigation navigation;
        AppNavigation::setCurrent(&navigation);
        QWidget window;
        state::attachProviderContainer(&window, &container);
        window.resize(390, 844);
        window.show();
        auto queue = std::make_shared<FakeQueuePort>();
        for (int i = 0; i < queued; ++i) {
            queue->writes << queuedWrite(QString::number(i), "p1");
        }
        mobileSignOut(&window, queue);
        if (!answer.isEmpty()) {
            QTRY_VERIFY(openDialog(QStringLiteral("mobileSignOutQuestion")));
            QVERIFY(pressDialogButton(openDialog(QStringLiteral("mobileSignOutQuestion")), answer));
        }
        // When the member stays, the expected number of calls is 0, and a retrying check would
        // pass before anything had happened. Running the queued work first gives an unwanted
        // sign-out the chance to show itself.
        runQueuedWork();
        QTRY_COMPARE(backend->calls.size(), signedOut ? 1 : 0);
        QCOMPARE(navigation.log, signedOut ? QStringList{"replace /login"} : QStringList{});
        // The queued writes stay on the device either way.
        QCOMPARE(queue->writes.size(), queued);
        // The navigation object lives in this function, so the global pointer to it is cleared
        // before it goes out of scope.
        AppNavigation::setCurrent(nullptr);
    }

    void aRefusedSignOutKeepsTheMemberIn() {
        testing::AppContainer container;
        auto backend = std::make_shared<FakeAccountsBackend>();
        // Every backend call throws, so signing out fails at its request. The queue passed below
        // is empty, which means no question comes first.
        backend->answer = [](const BackendCall &) -> QJsonValue { throw AppError(QStringLiteral("refused")); };
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        FakeNavigation navigation;
        AppNavigation::setCurrent(&navigation);
        QWidget window;
        state::attachProviderContainer(&window, &container);
        window.resize(390, 844);
        window.show();
        mobileSignOut(&window, std::make_shared<FakeQueuePort>());
        QTRY_VERIFY(TransientMessage::current(&window));
        QCOMPARE(TransientMessage::current(&window)->text(), QStringLiteral("Could not log out. Please try again."));
        // A refused request must change nothing: no route is replaced and the backend still has
        // its user.
        QVERIFY(navigation.log.isEmpty());
        QVERIFY(backend->user);
        AppNavigation::setCurrent(nullptr);
    }

    void headerTilesFilterAndAddProjectIsOptional() {
        QList<site::SiteProjectFilter> filters;
        // The counts are passed as active, defects, planned, but the tiles stand as planned,
        // active, defects. So 4, 2, 1 reads as planned 1, active 4, defects 2, and tile 1 below is
        // the active one.
        MobileDashboardHeader without({}, 4, 2, 1, [&filters](site::SiteProjectFilter f) { filters << f; });
        QVERIFY(!without.addProjectButton());
        QStringList names;
        for (MobileDashboardStat *stat : without.stats()) {
            names << stat->objectName() + "=" + stat->value();
        }
        QCOMPARE(names,
                 (QStringList{"mobile-category-planned=1", "mobile-category-active=4", "mobile-category-defects=2"}));
        without.stats().at(1)->click();
        QCOMPARE(filters, QList<site::SiteProjectFilter>{site::SiteProjectFilter::active});
        int adds = 0;
        // The add button exists only when an add action is given. The filter action is empty here
        // and no tile is pressed.
        MobileDashboardHeader with([&adds] { ++adds; }, 0, 0, 0, {});
        QVERIFY(with.addProjectButton());
        QCOMPARE(with.addProjectButton()->toolTip(), QStringLiteral("Add Project"));
        with.addProjectButton()->click();
        QCOMPARE(adds, 1);
    }

    // The bell comes from the container the header is placed in; a tapped notification opens the
    // team plan notice of its week from the same container.
    void headerBellAndTeamPlanNoticeComeFromTheContainer() {
        // Holds the function the header gives to its bell. Calling it later stands in for a tap on
        // a notification.
        std::function<void(QDate)> openTeamPlan;
        const auto bell = [&openTeamPlan](std::function<void(QDate)> open) -> QWidget * {
            openTeamPlan = std::move(open);
            auto *widget = new QToolButton;
            widget->setObjectName(QStringLiteral("fakeBell"));
            return widget;
        };
        testing::AppContainer container;
        // Both ports are bound before the header is built, and the container is declared before
        // the window, so it is still there when the header is destroyed.
        bindPort(container, siteNotificationsButtonPort, MobileDashboardHeader::NotificationsButton(bell));
        QList<QDate> noticed;
        bindPort(container, teamPlanNoticePort,
                 MobileDashboardHeader::TeamPlanNotice([&noticed](QWidget *, QDate week) -> QCoro::Task<> {
                     noticed << week;
                     co_return;
                 }));
        QWidget window;
        state::attachProviderContainer(&window, &container);
        auto *header = new MobileDashboardHeader({}, 0, 0, 0, {}, &window);
        window.show();
        QTRY_VERIFY(header->findChild<QToolButton *>(QStringLiteral("fakeBell")));
        // The fake notice finishes without suspending, so its week is already recorded when this
        // call returns and can be compared directly.
        openTeamPlan(QDate(2026, 3, 9));
        QCOMPARE(noticed, QList<QDate>{QDate(2026, 3, 9)});
    }
    // The one report-list screen: the parts in their order above the reports, the empty state only
    // when there are none (and gone, not hidden, when there are), the add action pinned outside the
    // scrolling page.
    void reportListLaysOutItsParts_data() {
        QTest::addColumn<int>("reports");
        QTest::newRow("no reports") << 0;
        QTest::newRow("one report") << 1;
        QTest::newRow("several reports") << 3;
    }
    void reportListLaysOutItsParts() {
        QFETCH(int, reports);
        // Text and object name are the same, so each part can be found by name in the finished
        // screen whatever parent it was given.
        const auto named = [](const QString &name) {
            auto *widget = new QLabel(name);
            widget->setObjectName(name);
            return widget;
        };
        report_list::ReportList list;
        list.topBar = named(QStringLiteral("bar"));
        list.projectName = QStringLiteral("Riverside & Quay Phase 2");
        list.above = {named(QStringLiteral("drawings"))};
        list.countLine = named(QStringLiteral("count"));
        for (int i = 0; i < reports; ++i) {
            list.reports.append(named(QStringLiteral("report%1").arg(i)));
        }
        // A QPointer turns null when its widget is destroyed. This is how the test tells an empty
        // state that was deleted from one that was merely hidden.
        QPointer<QWidget> empty = named(QStringLiteral("empty"));
        list.emptyState = empty;
        list.below = {named(QStringLiteral("older"))};
        auto *add = new QPushButton(QStringLiteral("Add Diary Report"));
        list.addButton = add;
        std::unique_ptr<QWidget> screen(report_list::reportListScreen(list));
        screen->resize(600, 900);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));

        // With three reports the expected order is bar, drawings, count, report0, report1,
        // report2, older. With none it is bar, drawings, count, empty, older.
        QStringList order{QStringLiteral("bar"), QStringLiteral("drawings"), QStringLiteral("count")};
        for (int i = 0; i < reports; ++i) {
            order << QStringLiteral("report%1").arg(i);
        }
        if (reports == 0) {
            order << QStringLiteral("empty");
        }
        order << QStringLiteral("older");
        // Starting at -1 lets the first part sit at the very top, at 0. Each top is mapped to the
        // screen's coordinates, since parts may have different parents, and must be strictly
        // greater than the last, so two parts cannot share a row.
        int above = -1;
        for (const QString &name : order) {
            auto *part = screen->findChild<QLabel *>(name);
            QVERIFY2(part && part->isVisible(), qPrintable(name));
            const int top = part->mapTo(screen.get(), QPoint()).y();
            QVERIFY2(top > above, qPrintable(name));
            above = top;
        }
        QCOMPARE(bool(empty), reports == 0);
        // The name contains an ampersand and the whole text is compared, so a name escaped to a
        // double ampersand would not match.
        QVERIFY(showsLabel(screen.get(), QStringLiteral("Riverside & Quay Phase 2")));
        auto *scroll = screen->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QVERIFY(!scroll->widget()->isAncestorOf(add));
        QVERIFY(add->mapTo(screen.get(), QPoint()).y() >= scroll->geometry().bottom());
    }
};

} // namespace

// The test class is declared in a .cpp file, so the .moc include below is needed to bring in its
// meta-object, through which Qt Test finds the slots to run.
PELLORIN_TEST_MAIN(SiteKitTest)
#include "test_site_kit.moc"
