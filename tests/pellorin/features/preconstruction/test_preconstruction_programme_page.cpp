// The master programme page and its actions with the rows, members and writes of a fixture: the
// page without a workspace, the search, the figures, the week controls, the add/edit/archive checks
// and what each action says after saving (also when the reload after a save fails).

#include "features/preconstruction/data/preconstruction_programme_providers.h"
#include "features/preconstruction/presentation/preconstruction_programme_page.h"
#include "features/preconstruction/presentation/preconstruction_programme_views.h"

#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <ctime>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

// Records what the page writes; a failure text makes the next write throw it. A write that lands
// tells preconstruction's readers, as the repository's do.
class PageFakeWrites : public TenderProgrammeWrites {
public:
    QList<AddTenderWrite> added;
    QList<EditProgrammeWrite> edits;
    QList<ArchiveTenderWrite> archived;
    // Stays in force until a test clears it, so writes keep failing in the meantime.
    QString failWith;
    // Reaches no reader until the fixture's provider override assigns the real notifier.
    state::ChangeNotifier readers;

    QCoro::Task<> addTender(AddTenderWrite tender) override {
        // Comes before the append and the notification, so a failed write records nothing and
        // triggers no reload. Because this is a coroutine, the exception reaches the page when it
        // awaits the task.
        failIfAsked();
        added.append(tender);
        readers.notifyChanged();
        co_return;
    }
    QCoro::Task<> updateProgramme(EditProgrammeWrite edit) override {
        failIfAsked();
        edits.append(edit);
        readers.notifyChanged();
        co_return;
    }
    QCoro::Task<> archiveTender(ArchiveTenderWrite archive) override {
        failIfAsked();
        archived.append(archive);
        readers.notifyChanged();
        co_return;
    }

private:
    void failIfAsked() {
        if (!failWith.isEmpty()) {
            throw std::runtime_error(failWith.toStdString());
        }
    }
};

// Fills in a plausible row, so a test names just what it cares about. The received date is 14 days
// before the return, and the scope is the placeholder text.
PreconstructionProgrammeRow pageRow(const QString &id, const QString &name, QDateTime returnAt,
                                    std::optional<QString> estimator = std::nullopt, double value = 100000) {
    PreconstructionProgrammeRow row;
    row.id = id;
    row.name = name;
    row.scope = "Scope summary to be confirmed";
    row.statusLabel = "Tender received";
    row.value = value;
    row.estimator = estimator;
    row.receivedAt = returnAt.addDays(-14);
    row.returnAt = returnAt;
    row.durationWeeks = 2;
    return row;
}

WorkspaceMember pageMember(const QString &id, const QString &name, const QString &title) {
    WorkspaceMember member;
    member.id = id;
    member.userId = "u" + id;
    member.storedDisplayName = name;
    member.jobTitle = title;
    return member;
}

// Replaces the page's data sources with plain fields that a test can change. The overrides capture
// this, so the fixture must stay where it was built. Members are destroyed in reverse order, so
// the window and the page inside it go first, while the container and the fields they use still
// exist.
struct PageFixture {
    testing::AppContainer container;
    std::shared_ptr<PageFakeWrites> writes = std::make_shared<PageFakeWrites>();
    std::optional<Workspace> workspace;
    QList<PreconstructionProgrammeRow> rows;
    QList<WorkspaceMember> members;
    QString rowsFailure;
    // Counts loads started, including those that then fail, so a test can tell that a save led to
    // a reload.
    int rowLoads = 0;
    QWidget window;

    PageFixture() {
        Workspace w;
        w.id = "w1";
        w.name = "Acme";
        workspace = w;
        container.overrideProvider(activeWorkspaceProvider,
                                   state::FutureProvider<std::optional<Workspace>>(
                                       [this](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                                           // The field is read when the provider runs, not when
                                           // the fixture is built. A test can therefore set or
                                           // clear the workspace before calling open().
                                           const std::optional<Workspace> copy = workspace;
                                           co_return copy;
                                       }));
        container.overrideFamily(
            preconstructionMasterProgrammeProvider,
            state::FutureProviderFamily<QList<PreconstructionProgrammeRow>, QString>(
                [this](state::Ref &ref, QString) -> QCoro::Task<QList<PreconstructionProgrammeRow>> {
                    // This ties the rows to the fake's notifyChanged: a write that lands makes
                    // this provider run again. Without it addTender would wait in vain for
                    // rowLoads to grow.
                    preconstructionChanged.watch(ref); // as the real reader does
                    ++rowLoads;
                    if (!rowsFailure.isEmpty()) {
                        throw std::runtime_error(rowsFailure.toStdString());
                    }
                    const QList<PreconstructionProgrammeRow> copy = rows;
                    co_return copy;
                },
                state::Lifetime::AutoDispose));
        container.overrideFamily(preconstructionProgrammeMembersProvider,
                                 state::FutureProviderFamily<QList<WorkspaceMember>, QString>(
                                     [this](state::Ref &, QString) -> QCoro::Task<QList<WorkspaceMember>> {
                                         const QList<WorkspaceMember> copy = members;
                                         co_return copy;
                                     },
                                     state::Lifetime::AutoDispose));
        container.overrideProvider(tenderProgrammeWritesProvider,
                                   state::Provider<std::shared_ptr<TenderProgrammeWrites>>(
                                       [this](state::Ref &ref) -> std::shared_ptr<TenderProgrammeWrites> {
                                           // Gives the shared fake the container's notifier before
                                           // handing it to the page, so its writes reach the rows
                                           // provider above.
                                           writes->readers = preconstructionChanged.notifier(ref);
                                           return writes;
                                       }));
        // Attached before any page is added, so the page finds the overridden providers through
        // its window.
        state::attachProviderContainer(&window, &container);
        new QVBoxLayout(&window);
        window.resize(1280, 800);
    }

    // Set the fixture's fields before calling this, as loading starts with the page. Adding the
    // page to the layout makes the window its parent, so the window owns the returned pointer and
    // callers must not delete it.
    PreconstructionMasterProgrammePage *open() {
        auto *page = new PreconstructionMasterProgrammePage;
        window.layout()->addWidget(page);
        window.show();
        return page;
    }
};

// No message reads as empty text, which lets QTRY_COMPARE keep polling until one appears.
QString pageMessage(QWidget *page) {
    const TransientMessage *message = TransientMessage::current(page);
    return message ? message->text() : QString();
}

// The open dialog of that name (a closed one may linger until its deferred deletion).
DialogFrame *pageDialog(QWidget *page, const char *name) {
    for (DialogFrame *dialog : page->findChildren<DialogFrame *>(name)) {
        // The last test opens the archive dialog twice, so the name alone could find the first,
        // already closed one.
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Most tests drive the real page through its widgets, over a fresh PageFixture for each run, and
// wait with the QTRY macros where a provider or a write has to finish first. The bar test needs no
// providers and uses the table view alone.
class TestMasterProgrammePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The bar cases rely on the London clock changes of 29 March and 25 October 2026; in
        // another time zone they would no longer cross one.
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // Bars in whole calendar days of a 70-day window, whatever the clocks do; the tooltip reads the
    // unclamped dates.
    void barsOnScreen_data() {
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<QDateTime>("received");
        QTest::addColumn<QDateTime>("returnAt");
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<int>("startDay"); // -1: no bar
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("tooltip");
        // 27 March is 11 days after Monday the 16th, and 27 March to 2 April is 7 days with both
        // ends counted. Elapsed time would go wrong here: from midnight on the 16th to 00:30 BST
        // on 2 April is 16 days and 23.5 hours, which rounds down to a day short.
        QTest::newRow("across 29 March") << QDate(2026, 3, 16) << QDateTime(QDate(2026, 3, 27), QTime(9, 0))
                                         << QDateTime(QDate(2026, 4, 2), QTime(0, 30)) << 1430 << 11 << 7
                                         << "Eve · 27 Mar to 2 Apr 2026";
        QTest::newRow("starting after 29 March")
            << QDate(2026, 3, 16) << QDateTime(QDate(2026, 3, 31), QTime(9, 0))
            << QDateTime(QDate(2026, 4, 2), QTime(0, 30)) << 1430 << 15 << 3 << "Eve · 31 Mar to 2 Apr 2026";
        // The autumn change errs the other way. Midnight on 19 October to 23:30 GMT on the 30th is
        // 12 days and half an hour of elapsed time, though the dates are 11 days apart. Counting
        // hours would make the bar 8 days long instead of 7.
        QTest::newRow("across 25 October")
            << QDate(2026, 10, 19) << QDateTime(QDate(2026, 10, 24), QTime(23, 0))
            << QDateTime(QDate(2026, 10, 30), QTime(23, 30)) << 1430 << 5 << 7 << "Eve · 24 Oct to 30 Oct 2026";
        // The bar is cut to days 0 to 70 of the window, but the tooltip still gives the real
        // dates, 5 January to 1 July.
        QTest::newRow("across the whole timeline")
            << QDate(2026, 3, 16) << QDateTime(QDate(2026, 1, 5), QTime(9, 0))
            << QDateTime(QDate(2026, 7, 1), QTime(12, 0)) << 1430 << 0 << 70 << "Eve · 5 Jan to 1 Jul 2026";
        // Received and returned on one date counts as one day, not zero. In this narrow view a day
        // is only a few pixels wide, which is where the minimum width comes into play.
        QTest::newRow("same day, never under 5 pixels")
            << QDate(2026, 3, 16) << QDateTime(QDate(2026, 3, 20), QTime(8, 0))
            << QDateTime(QDate(2026, 3, 20), QTime(17, 0)) << 500 << 4 << 1 << "Eve · 20 Mar to 20 Mar 2026";
        // The return falls one minute before the window opens, so there is no bar at all, not even
        // one of minimum width.
        QTest::newRow("returned before the window")
            << QDate(2026, 3, 16) << QDateTime(QDate(2026, 3, 1), QTime(9, 0))
            << QDateTime(QDate(2026, 3, 15), QTime(23, 59)) << 1430 << -1 << 0 << "Eve · 1 Mar to 15 Mar 2026";
    }
    void barsOnScreen() {
        QFETCH(QDate, monday);
        QFETCH(QDateTime, received);
        QFETCH(QDateTime, returnAt);
        QFETCH(int, viewWidth);
        QFETCH(int, startDay);
        QFETCH(int, days);
        QFETCH(QString, tooltip);
        PreconstructionProgrammeRow row = pageRow("a", "Harbour School", returnAt, QString("Eve"));
        // pageRow has set the received date to 14 days before the return; the case's own date has
        // to replace it.
        row.receivedAt = received;
        ProgrammeTableView view;
        view.resize(viewWidth, 400);
        view.setRows({row}, QDateTime(monday, QTime(0, 0)), EstimatorColours({row}));
        // Checked before the early return below, so the case without a bar has its tooltip tested
        // as well.
        QCOMPARE(view.barTooltip(0), tooltip);
        const std::optional<QRectF> bar = view.barRect(0);
        QCOMPARE(bar.has_value(), startDay >= 0);
        if (!bar) {
            return;
        }
        const QRect area = view.barArea(0);
        // Dividing by 70.0 keeps fractions of a pixel, where integer division would drop them. In
        // an area 700 wide, day 11 starts 110 from its left edge.
        QCOMPARE(bar->left(), area.left() + area.width() * startDay / 70.0);
        QCOMPARE(bar->width(), std::max<qreal>(area.width() * days / 70.0, ProgrammeTableView::minimumBarWidth));
    }

    void withoutAWorkspace() {
        PageFixture f;
        // The reset has to come before open(), since the fixture starts with a workspace.
        f.workspace.reset();
        auto *page = f.open();
        QTRY_VERIFY(page->emptyNotice());
        QCOMPARE(page->emptyNotice()->text(), QString("No live tenders match this view."));
        QCOMPARE(page->summary()->values(), (QStringList{"0", "0", "£0", "0"}));
        QVERIFY(page->workload()->names().isEmpty());
        QVERIFY(!page->addButton()->isEnabled());
        QVERIFY(!page->pdfButton()->isEnabled());
        QVERIFY(!page->refreshButton()->isEnabled());
        // Team access is the one button here that stays enabled without a workspace.
        QVERIFY(page->teamAccessButton()->isEnabled());
    }

    void figuresSearchAndFailure() {
        PageFixture f;
        const QDate today = QDate::currentDate();
        // The values add up to exactly 1,000,000, shown as £1.0m; without the 1 in row b the sum
        // would be 999,999. The return times sit on either side of the limits of the 14-day
        // figure.
        f.rows = {pageRow("a", "Harbour School", QDateTime(today.addDays(14), QTime(0, 0)), QString("Eve"), 999999),
                  pageRow("b", "Quay Offices", QDateTime(today.addDays(14), QTime(0, 1)), std::nullopt, 1),
                  pageRow("c", "Old Mill", QDateTime(today.addDays(-1), QTime(23, 59)), QString("Al"), 0)};
        // "Nora" appears in no name or estimator, so finding row b below proves that the search
        // also covers the account manager.
        f.rows[1].accountManager = "Nora Owens";
        auto *page = f.open();
        QTRY_COMPARE(page->table()->rows().size(), 3);
        // Due in 14 days: today+14 at 00:00 counts; a minute later and yesterday do not.
        QCOMPARE(page->summary()->values(), (QStringList{"3", "1", "£1.0m", "1"}));
        // The rows arrive as Eve, nobody, Al, so the workload list is put in order by name, and a
        // row without an estimator gets its own entry.
        QCOMPARE(page->workload()->names(), (QStringList{"Al", "Eve", "Unallocated"}));

        // Extra spaces and capitals must not matter. The result is compared at once, without
        // waiting, so the page has to filter the loaded rows directly and not through a new load.
        page->searchField()->setText("  NORA ");
        QCOMPARE(page->table()->rows().size(), 1);
        QCOMPARE(page->table()->rows().first().id, QString("b"));
        QCOMPARE(page->summary()->values().first(), QString("3")); // the search narrows only the table
        page->searchField()->setText("no such tender");
        QVERIFY(page->emptyNotice());
        QCOMPARE(page->workload()->names().size(), 3);

        // Set after the first load worked, so the failure comes from the refresh and its text ends
        // up in the notice.
        f.rowsFailure = "network down";
        page->refreshButton()->click();
        QTRY_VERIFY(page->failureNotice()->isVisibleTo(page));
        QCOMPARE(page->failureNotice()->text(),
                 QString("The pre-construction programme could not be loaded. network down"));

        // The PDF step reports the failed rows and clears its busy flag.
        page->previewPdf("w1");
        QTRY_COMPARE(pageMessage(page), QString("The programme PDF could not open. network down"));
        QVERIFY(!page->isBuildingPdf());
        QCOMPARE(page->pdfButton()->text(), QString("Programme PDF"));
    }

    void weekControls() {
        PageFixture f;
        auto *page = f.open();
        // The window moves back to midnight on that week's Monday, 19 October, dropping the 16:00.
        page->setWindowStart(QDateTime(QDate(2026, 10, 22), QTime(16, 0))); // a Thursday
        QCOMPARE(page->windowStart(), QDateTime(QDate(2026, 10, 19), QTime(0, 0)));
        QCOMPARE(page->fromButton()->text(), QString("From 19 Oct 2026"));
        // This step crosses the clock change of 25 October. Adding 7 times 24 hours to midnight on
        // the 19th would give 23:00 on the 25th, so the window has to move by calendar days.
        page->moveWindow(1);
        QCOMPARE(page->windowStart(), QDateTime(QDate(2026, 10, 26), QTime(0, 0)));
        page->moveWindow(-2);
        QCOMPARE(page->windowStart(), QDateTime(QDate(2026, 10, 12), QTime(0, 0)));
    }

    void addTender_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("handoverShift"); // days after the start; none when below -100
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("stored");
        QTest::newRow("pound sign and commas")
            << "Harbour School"
            << "£1,250,000" << -1000 << "Harbour School added to the tender programme." << 1250000.0;
        QTest::newRow("1.2m is not a number")
            << "Harbour School"
            << "1.2m" << -1000 << "Enter a project name, client and valid tender value." << 0.0;
        // The text reads as a valid 0, but a tender needs a value above zero, so it gets the same
        // message as unreadable text.
        QTest::newRow("zero") << "Harbour School"
                              << "0" << -1000 << "Enter a project name, client and valid tender value." << 0.0;
        QTest::newRow("blank name") << "  "
                                    << "500" << -1000 << "Enter a project name, client and valid tender value." << 0.0;
        QTest::newRow("hand-over on the start day") << "Quay"
                                                    << "500" << 0 << "Quay added to the tender programme." << 500.0;
        QTest::newRow("hand-over a day early")
            << "Quay"
            << "500" << -1 << "Anticipated H/O cannot be before anticipated SOS." << 0.0;
    }
    void addTender() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(int, handoverShift);
        QFETCH(QString, message);
        QFETCH(double, stored);
        PageFixture f;
        auto *page = f.open();
        // The button is enabled once the workspace has loaded, which happens after open() returns;
        // a click before then would do nothing.
        QTRY_VERIFY(page->addButton()->isEnabled());
        page->addButton()->click();
        DialogFrame *dialog = pageDialog(page, "addTenderDialog");
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>("tenderName")->setText(name);
        // The spaces are there to be trimmed; the write is expected to hold "County".
        dialog->findChild<QLineEdit *>("tenderClient")->setText(" County ");
        dialog->findChild<QLineEdit *>("tenderValue")->setText(value);
        auto *start = dialog->findChild<ProgrammeDateButton *>("startDate");
        start->setDate(QDate(2027, 3, 1));
        if (handoverShift > -100) {
            dialog->findChild<ProgrammeDateButton *>("handoverDate")->setDate(QDate(2027, 3, 1).addDays(handoverShift));
        }
        // Taken just before the dialog is accepted, so the loads made while opening the page do
        // not count as the reload after saving.
        const int loads = f.rowLoads;
        dialog->accept();
        QTRY_COMPARE(pageMessage(page), message);
        // A stored value of 0 marks a refused case, where nothing may be written. The check also
        // guards first() below, because a failed QCOMPARE leaves the test.
        QCOMPARE(f.writes->added.size(), stored > 0 ? 1 : 0);
        if (stored > 0) {
            const AddTenderWrite &write = f.writes->added.first();
            QCOMPARE(write.value, stored);
            QCOMPARE(write.client, QString("County"));
            QCOMPARE(write.start, std::optional<QDate>(QDate(2027, 3, 1)));
            QCOMPARE(write.returnAt.time(), QTime(12, 0));
            // The dialog's return date was not touched, so this is its default of today plus 28
            // days, at noon.
            QCOMPARE(write.returnAt.date(), QDate::currentDate().addDays(28));
            // Waits for the chain behind a save: the fake notifies, and the rows provider runs
            // again and raises the count.
            QTRY_VERIFY(f.rowLoads > loads);
        }
    }

    void editAndArchiveSayWhatHappened() {
        PageFixture f;
        PreconstructionProgrammeRow row =
            pageRow("t1", "Harbour School", QDateTime(QDate(2026, 8, 14), QTime(15, 30)), QString("Eve Estimator"));
        row.workflow = {{"preconstruction_programme_scope", " TBC "}, {"step:design", "done"}};
        f.rows = {row};
        f.members = {pageMember("m1", "Al Site", "Site Manager"), pageMember("m2", "Eve Estimator", "Estimator")};
        auto *page = f.open();
        QTRY_COMPARE(page->table()->rows().size(), 1);

        // The reload after a save fails: the save went through, so its success is what the page says.
        f.rowsFailure = "reload refused";
        page->editRow(f.members, row, "w1");
        DialogFrame *dialog = pageDialog(page, "editProgrammeDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QPlainTextEdit *>("scope")->toPlainText(), QString()); // TBC opens empty
        auto *estimator = dialog->findChild<QComboBox *>("leadEstimator");
        QCOMPARE(estimator->count(), 2); // Unallocated and the one estimator
        QCOMPARE(estimator->currentText(), QString("Eve Estimator"));
        // Index 0 is Unallocated. The choice shows up three times below: in the summary, as a null
        // name and in the removed member id.
        estimator->setCurrentIndex(0);
        // 52 is not refused but limited to 26 weeks, as the summary and the patch both show.
        dialog->findChild<QLineEdit *>("duration")->setText("52");
        dialog->accept();
        QTRY_COMPARE(pageMessage(page), QString("Programme and tender return date updated across Pre-construction."));
        QCOMPARE(f.writes->edits.size(), 1);
        const EditProgrammeWrite &edit = f.writes->edits.first();
        QCOMPARE(edit.summary,
                 QString("Pre-construction programme updated. Estimator unallocated; tender return 14 Aug "
                         "2026; duration 26 weeks; proposed SOS not set; proposed H/O not set."));
        // value() gives an undefined value for a missing key, and isNull() is false for that. The
        // check therefore proves that the column is sent with an explicit null, not left out of
        // the edit.
        QVERIFY(edit.fields.value("lead_estimator_name").isNull());
        QCOMPARE(edit.workflow.set.value("preconstruction_programme_duration_weeks"), QString("26"));
        // " TBC " opened as an empty field, so saving without touching it removes the stored
        // entry.
        QVERIFY(edit.workflow.remove.contains("preconstruction_programme_scope"));
        // The row had no such entry, yet the removal is sent anyway, so an id stored since the row
        // was read goes too.
        QVERIFY(edit.workflow.remove.contains("lead_estimator_member_id"));
        QVERIFY(!edit.workflow.set.contains("step:design")); // another screen's entry is not rewritten

        // A failed save says so and writes nothing.
        f.rowsFailure.clear();
        // Set before the dialog opens and still in force when it is accepted. The text after the
        // colon in the message below is this one.
        f.writes->failWith = "permission denied";
        page->archiveTender(row, "w1");
        dialog = pageDialog(page, "archiveTenderDialog");
        QVERIFY(dialog);
        dialog->accept();
        QTRY_COMPARE(pageMessage(page), QString("The tender could not be archived. permission denied"));
        QVERIFY(f.writes->archived.isEmpty());

        // The same row is archived again with the failure cleared, so a failed attempt must not
        // stop a second one.
        f.writes->failWith.clear();
        page->archiveTender(row, "w1");
        dialog = pageDialog(page, "archiveTenderDialog");
        QVERIFY(dialog);
        // Index 1 is the withdrawn outcome. The note stays empty, so the default text for that
        // outcome is what gets stored.
        dialog->findChild<QComboBox *>("outcome")->setCurrentIndex(1);
        dialog->accept();
        QTRY_COMPARE(pageMessage(page),
                     QString("Harbour School removed from all live tender views and retained in reporting."));
        QCOMPARE(f.writes->archived.first().status, QString("withdrawn"));
        QCOMPARE(f.writes->archived.first().note, QString("Tender withdrawn."));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestMasterProgrammePage)
#include "test_preconstruction_programme_page.moc"
