// The snag lists screen offscreen with its services faked: the start sheet, the overview and a
// list's detail, deleting a list, the list PDF and the two review links.

#include "features/site/presentation/snag_lists_screen.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "features/site/presentation/snag_inputs.h"
#include "shared/kit/transient_message.h"

#include "event_turns.h"
#include "site_fakes.h"
#include "site_notes_fake.h"
#include "snag_fixtures.h"

#include <QLabel>
#include <QVBoxLayout>

#include "composed_app.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using namespace pellorin::snagfixtures;

namespace {

// What the faked link and PDF services saw.
struct SnagScreenCalls {
    QStringList tokensAsked; // "type|key"
    // The space is deliberate test data: it must arrive encoded in the link, as tok+en. An empty
    // optional plays the case where no token could be created.
    std::optional<QString> token = QStringLiteral("tok en");
    QStringList shared; // subject, then text
    // Answered by the faked share step. It decides whether the closing message adds that the link
    // has also been copied.
    bool copied = true;
    // While this is empty the PDF build succeeds; any other text is thrown as the error message.
    QString pdfFailure;
    QStringList pdfTitles;
    QList<std::pair<site::MobileSnagListPreset, std::optional<QString>>> edited; // preset, edited snag id
};

// The fakes are free coroutines taking their arguments by value, so the shared record and the
// strings are held in the coroutine frame and do not depend on the lambda that started them.
QCoro::Task<std::optional<QString>> fakeSnagToken(std::shared_ptr<SnagScreenCalls> calls, QString type, QString key) {
    calls->tokensAsked << type + QLatin1Char('|') + key;
    co_return calls->token;
}

QCoro::Task<bool> fakeSnagShare(std::shared_ptr<SnagScreenCalls> calls, QString subject, QString text) {
    calls->shared << subject << text;
    co_return calls->copied;
}

// The title is noted before the failure is thrown, so a failed build is recorded too. The
// exception reaches whoever awaits the task, not the call that creates it.
QCoro::Task<QByteArray> fakeSnagPdf(std::shared_ptr<SnagScreenCalls> calls, QString title) {
    calls->pdfTitles << title;
    if (!calls->pdfFailure.isEmpty()) {
        throw AppError(calls->pdfFailure);
    }
    co_return QByteArray("%PDF-1.4 snag list");
}

// Records an opening of the editor without showing one. A missing snag id means the editor was
// opened for a new snag, a present one that an existing snag is being edited.
QCoro::Task<> fakeSnagEditor(std::shared_ptr<SnagScreenCalls> calls, site::MobileSnagListPreset preset,
                             std::optional<ProjectActionItem> existing) {
    calls->edited.append({preset, existing ? std::optional<QString>(existing->id) : std::nullopt});
    co_return;
}

// Answers at once with the given preset; an empty one stands for a start sheet closed without a
// choice.
QCoro::Task<std::optional<site::MobileSnagListPreset>> fakeStartSheet(std::optional<site::MobileSnagListPreset> p) {
    co_return p;
}

// The preview answers false, and the print test still expects its log entry after that.
QCoro::Task<std::optional<bool>> snagPreviewShown() { co_return false; }

// The window's layout takes ownership of each screen, and the screen's back callback captures this
// fixture, so the fixture has to stay in place for as long as the screen is used. The state and
// the calls are shared pointers, which the service lambdas hold on their own.
struct SnagScreenFixture {
    QWidget window;
    std::shared_ptr<SiteNotesFakeState> state = std::make_shared<SiteNotesFakeState>();
    std::shared_ptr<SnagScreenCalls> calls = std::make_shared<SnagScreenCalls>();
    int backs = 0;

    SnagScreenFixture() {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(390, 844);
        window.show();
    }

    // Each call builds a new set of services over the same state and calls, so what a test sees
    // does not depend on which set the code under test was given.
    SiteSnagServices services() {
        SiteSnagServices services;
        services.port = fakeSiteNotesPort(state);
        const auto seen = calls;
        services.buildPdf = [seen](QList<ProjectActionItem>, Project, QList<ProjectActionItem>, QString title) {
            return fakeSnagPdf(seen, title);
        };
        services.reviewToken = [seen](QString, QString type, QString key) { return fakeSnagToken(seen, type, key); };
        services.shareLink = [seen](QWidget *, QString subject, QString text) {
            return fakeSnagShare(seen, subject, text);
        };
        services.webAppAddress = QUrl(QStringLiteral("https://app.example.com"));
        // A fixed clock keeps whatever is derived from the current time the same in every run.
        services.now = [] { return QDateTime(QDate(2026, 3, 3), QTime(10, 0), Qt::UTC); };
        return services;
    }

    // Builds a screen that is ready to check. The openers are replaced before the records arrive,
    // so no real sheet or editor can open, and the queued work is run so that the content for
    // these records is in place on return. By default the start sheet answers that nothing was
    // chosen.
    MobileSnagListScreen *screen(const QList<ProjectActionItem> &records, Project project = snagProject()) {
        SiteScreenContext context{project, [this] { ++backs; }, std::nullopt, {}, {}};
        auto *shown = new MobileSnagListScreen(context, services());
        const auto seen = calls;
        shown->setOpeners(
            [](QWidget *, Project) { return fakeStartSheet(std::nullopt); },
            [seen](QWidget *, SiteSnagServices, Project, QList<ProjectActionItem>, site::MobileSnagListPreset preset,
                   std::optional<ProjectActionItem> existing) { return fakeSnagEditor(seen, preset, existing); });
        window.layout()->addWidget(shown);
        shown->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data(records));
        runQueuedWork();
        return shown;
    }
};

// The children of a kind on screen now (replaced content is hidden before it is deleted).
template<typename T>
QList<T *> shownChildren(const QWidget *root, const QString &name = QString()) {
    QList<T *> shown;
    for (T *child : root->findChildren<T *>(name)) {
        // Visibility is judged relative to the window, so the result depends on what is hidden
        // inside it and not on whether the window itself is on screen.
        if (child->isVisibleTo(root->window())) {
            shown << child;
        }
    }
    return shown;
}

QPushButton *shownAddButton(const QWidget *root) {
    // The overview and a list's detail use the same object name for their button, so the text
    // tells which one is showing. value(0) gives null when none is shown, and callers use the
    // result directly.
    return shownChildren<QPushButton>(root, QStringLiteral("snagListAddButton")).value(0);
}

QStringList snagLabelTexts(const QWidget *root) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root->window()) && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

// Reads the four counters in the fixed order total, ready, signed off, open. A missing cell gives
// an empty string in its place, so a comparison fails on that position instead of crashing.
QStringList metricValues(const QWidget *root) {
    QStringList values;
    for (const char *name : {"Total", "Ready", "Signed off", "Open"}) {
        const QWidget *cell =
            shownChildren<QWidget>(root, QStringLiteral("snagMetric-") + QLatin1String(name)).value(0);
        values << (cell ? cell->findChild<QLabel *>(QStringLiteral("snagMetricValue"))->text() : QString());
    }
    return values;
}

// No message on screen reads as an empty string, so tests can compare the text without a null
// check.
QString snagTransient(const QWidget *at) {
    const TransientMessage *shown = TransientMessage::current(at);
    return shown ? shown->text() : QString();
}

// s01 is signed off, s02 is completed with a completion photo and counts as ready, and s03 is
// open. These three share the fixture's default list of 3 March 2026. s04 is open and alone in the
// internal list of 1 February. It comes last, so taking the first three records removes that whole
// list.
QList<ProjectActionItem> twoLists() {
    return {snag({.id = "s01", .clientStatus = "Signed off", .closed = true}),
            snag({.id = "s02", .status = "Completed", .closed = true, .completionPhotos = {snagPhoto()}}),
            snag({.id = "s03", .photos = {}}),
            snag({.id = "s04", .listTitle = "Internal snag list", .listDate = QDate(2026, 2, 1)})};
}

QList<MobileSnagListHeaderButton *> headerButtons(const QWidget *root) {
    return shownChildren<MobileSnagListHeaderButton>(root);
}

// Each test builds its own fixture, or its own sheet, so no state passes from one test to the next
// and their order does not matter.
class SnagListsScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startSheetFollowsTypeAndDate() {
        Project project = snagProject();
        // The project's status decides the type the sheet starts with: the defects period gives
        // Defects, while the unchanged fixture project at the end of this test gives Handover.
        project.status = ProjectStatus::defectsPeriod;
        MobileSnagListStartSheet sheet(project);
        QCOMPARE(sheet.type(), QStringLiteral("Defects"));
        QCOMPARE(sheet.heading(), QStringLiteral("Defects snag list"));
        QStringList chips;
        for (QPushButton *chip : sheet.typeChips()) {
            // The star marks the checked chip, so one comparison covers the labels, their order
            // and the selection.
            chips << chip->text() + (chip->isChecked() ? QStringLiteral("*") : QString());
        }
        QCOMPARE(chips, (QStringList{"Handover", "Defects*", "Pre-handover", "Internal"}));
        sheet.typeChips().last()->click();
        QCOMPARE(sheet.heading(), QStringLiteral("Internal snag list"));
        // The picker is replaced so that choose() gets a date without opening a calendar. The
        // lambda captures nothing, so it can be a coroutine itself.
        sheet.dateButton()->setPicker(
            [](QWidget *, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> { co_return QDate(2025, 1, 31); });
        async::waitForTask(sheet.dateButton()->choose());
        QList<site::MobileSnagListPreset> chosen;
        // Connected before the click, since the preset is only available as the signal's argument.
        // It must combine the type picked last with the date picked last.
        connect(&sheet, &MobileSnagListStartSheet::chosen, this,
                [&chosen](site::MobileSnagListPreset picked) { chosen << picked; });
        sheet.addButton()->click();
        QCOMPARE(chosen.size(), 1);
        const site::MobileSnagListPreset preset = chosen.first();
        QCOMPARE(preset.title, QStringLiteral("Internal snag list"));
        QCOMPARE(preset.type, QStringLiteral("Internal"));
        QCOMPARE(preset.date, QDate(2025, 1, 31));
        QCOMPARE(MobileSnagListStartSheet(snagProject()).heading(), QStringLiteral("Handover snag list"));
    }

    void aProjectWithoutSnagsShowsZeros() {
        SnagScreenFixture fixture;
        // An empty list is passed as loaded data, not as a loading state, so the zeros and the
        // empty text are the final content.
        auto *screen = fixture.screen({});
        QCOMPARE(metricValues(screen), (QStringList{"0", "0", "0", "0"}));
        const QStringList texts = snagLabelTexts(screen);
        QVERIFY(texts.contains(QStringLiteral("Snag Lists (0)")));
        QVERIFY(texts.contains(QStringLiteral("No snag items recorded yet.")));
        QCOMPARE(shownAddButton(screen)->text(), QStringLiteral("Add Snag List"));
    }

    void overviewCountsListsAndOpensOne() {
        SnagScreenFixture fixture;
        auto *screen = fixture.screen(twoLists());
        // Four snags over both lists: s02 is ready, s01 is signed off, s03 and s04 are open.
        QCOMPARE(metricValues(screen), (QStringList{"4", "1", "1", "2"}));
        QVERIFY(snagLabelTexts(screen).contains(QStringLiteral("Snag Lists (2)")));
        QVERIFY(snagLabelTexts(screen).contains(QStringLiteral("Oak Court")));
        const auto buttons = headerButtons(screen);
        QCOMPARE(buttons.size(), 2);
        // The first button is the handover list, so s04 is left out: three in total, and one open
        // instead of the overview's two.
        QCOMPARE(buttons.first()->pillTexts(), (QStringList{"3 total", "1 ready", "1 signed off", "1 open"}));
        buttons.first()->tap();
        runQueuedWork();
        // The key is the title in lower case with hyphens, followed by the date: Handover snag
        // list of 3 March 2026 becomes handover-snag-list-2026-03-03.
        QCOMPARE(screen->selectedKey(), std::optional<QString>(QStringLiteral("handover-snag-list-2026-03-03")));
        const auto tiles = shownChildren<MobileSnagTile>(screen);
        QCOMPARE(tiles.size(), 3);
        QVERIFY(snagLabelTexts(screen).contains(QStringLiteral("3 March 2026")));
        QCOMPARE(shownAddButton(screen)->text(), QStringLiteral("Add Snag"));
        QVERIFY(headerButtons(screen).isEmpty());
        // A snag whose photo does not decode shows the placeholder.
        int thumbnails = 0;
        for (const MobileSnagTile *tile : tiles) {
            thumbnails += tile->hasThumbnail() ? 1 : 0;
        }
        // s03 is built with no photos at all, while s01 and s02 keep the fixture's default ones,
        // which gives two thumbnails on three tiles.
        QCOMPARE(thumbnails, 2);
        // Back clears the selection first, then leaves.
        screen->goBack();
        runQueuedWork();
        QVERIFY(!screen->selectedKey());
        QCOMPARE(fixture.backs, 0);
        // With nothing selected any more, the same call now reaches the context's back callback
        // and raises the count from 0 to 1.
        screen->goBack();
        QCOMPARE(fixture.backs, 1);
    }

    void aKeyThatNoLongerMatchesShowsTheOverview() {
        SnagScreenFixture fixture;
        auto *screen = fixture.screen(twoLists());
        screen->selectList(QStringLiteral("internal-snag-list-2026-02-01"));
        runQueuedWork();
        QCOMPARE(shownChildren<MobileSnagTile>(screen).size(), 1);
        // The new records lack s04, the only snag of the selected list, so the key matches no
        // group. The screen has to fall back to the overview, where one list is left.
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data(twoLists().mid(0, 3)));
        runQueuedWork();
        QVERIFY(shownChildren<MobileSnagTile>(screen).isEmpty());
        QCOMPARE(headerButtons(screen).size(), 1);
    }

    void tilesAndButtonsOpenTheEditorWithTheListPreset() {
        SnagScreenFixture fixture;
        auto *screen = fixture.screen(twoLists());
        screen->selectList(QStringLiteral("handover-snag-list-2026-03-03"));
        runQueuedWork();
        // The tile and the button both pass the selected list's preset. They differ in the snag:
        // the tile hands over an existing record, the button none.
        shownChildren<MobileSnagTile>(screen).first()->tap();
        shownAddButton(screen)->click();
        runQueuedWork();
        QCOMPARE(fixture.calls->edited.size(), 2);
        QCOMPARE(fixture.calls->edited.at(0).first.title, QStringLiteral("Handover snag list"));
        QCOMPARE(fixture.calls->edited.at(0).first.date, QDate(2026, 3, 3));
        QVERIFY(fixture.calls->edited.at(0).second);
        QVERIFY(!fixture.calls->edited.at(1).second);
        // "Add Snag List": the editor opens with the started preset, and only when one is chosen.
        screen->goBack();
        runQueuedWork();
        const auto seen = fixture.calls;
        const site::MobileSnagListPreset started{QStringLiteral("Internal snag list"), QStringLiteral("Internal"),
                                                 QDate(2026, 4, 1)};
        // Both openers are set again because setOpeners takes them as a pair. The start sheet now
        // answers with a preset, where the fixture's default answers with none.
        screen->setOpeners(
            [started](QWidget *, Project) { return fakeStartSheet(started); },
            [seen](QWidget *, SiteSnagServices, Project, QList<ProjectActionItem>, site::MobileSnagListPreset preset,
                   std::optional<ProjectActionItem> existing) { return fakeSnagEditor(seen, preset, existing); });
        // Awaiting the call directly means the sheet and the editor have both finished before the
        // checks. The editor count goes from 2 to 3.
        async::waitForTask(screen->addSnagList());
        QCOMPARE(fixture.calls->edited.size(), 3);
        QCOMPARE(fixture.calls->edited.last().first.type, QStringLiteral("Internal"));
        QVERIFY(!screen->selectedKey());
    }

    void deletingTheSelectedListReturnsToTheOverview() {
        SnagScreenFixture fixture;
        auto *screen = fixture.screen(twoLists());
        screen->selectList(QStringLiteral("handover-snag-list-2026-03-03"));
        runQueuedWork();
        // The answer is arranged before the wait, because the dialog only opens while the wait is
        // running and the wait cannot end until it is answered.
        answerDialogLater(QStringLiteral("confirmDeleteRecords"), QStringLiteral("Cancel"));
        async::waitForTask(screen->deleteSelectedList());
        QVERIFY(fixture.state->deleted.isEmpty());
        QVERIFY(screen->selectedKey());
        answerDialogLater(QStringLiteral("confirmDeleteRecords"), QStringLiteral("Delete list"));
        async::waitForTask(screen->deleteSelectedList());
        // The selected list holds s01, s02 and s03; s04 belongs to the other list and is not
        // deleted.
        QCOMPARE(fixture.state->deleted.size(), 3);
        QVERIFY(!screen->selectedKey());
        QCOMPARE(fixture.state->refreshes, 3); // each stored delete told the project's readers
    }

    void listPdfIsLandscapeAndAFailureIsSaid() {
        SnagScreenFixture fixture;
        auto *screen = fixture.screen(twoLists());
        screen->selectList(QStringLiteral("handover-snag-list-2026-03-03"));
        runQueuedWork();
        std::optional<PdfPreviewRequest> shown;
        // The callback refers to a local variable, so it is unregistered right after the print,
        // before that variable goes out of scope.
        PdfOutput::registerPreview(this, [&shown](PdfPreviewRequest request) {
            shown = request;
            return snagPreviewShown();
        });
        async::waitForTask(screen->printSelectedList());
        PdfOutput::unregisterPreview(this);
        QVERIFY(shown);
        // The name joins the project, the list title and the date as day, month and two-digit
        // year.
        QCOMPARE(shown->name, QStringLiteral("oak-court-handover-snag-list-03-03-26.pdf"));
        QVERIFY(shown->format.isLandscape());
        // Sizes are in points, 72 to the inch. A4 on its side is 297 by 210 mm, and 297 / 25.4 *
        // 72 gives 841.8898. The margins are 20 mm, which is 56.6929 points.
        QCOMPARE(shown->format.size, QSizeF(841.8898, 595.2756));
        QCOMPARE(shown->format.margins, QMarginsF(56.6929, 56.6929, 56.6929, 56.6929));
        QCOMPARE(fixture.state->logEntries,
                 QStringList{"oak-court-handover-snag-list-03-03-26.pdf | Handover snag list - 03.03.26 | "
                             "Handover snag list - 03.03.26 | Handover snag list - 03.03.26"});
        fixture.calls->pdfFailure =
            QStringLiteral("Some photos are still loading. Retry photos before exporting this report.");
        async::waitForTask(screen->printSelectedList());
        QCOMPARE(snagTransient(screen), fixture.calls->pdfFailure);
        // The count still stands at 1 from the first print: a failed one adds no log entry, and
        // the list stays selected.
        QCOMPARE(fixture.state->logged, 1);
        QVERIFY(screen->selectedKey());
    }

    // Left empty, the list PDF is the record documents' builder of the screen's container.
    void theAppsListPdfComesFromTheContainer() {
        SnagScreenFixture fixture;
        SiteSnagServices services = fixture.services();
        // Emptying the builder makes completedSnagServices take the one bound in the container.
        // That one echoes the title as bytes, so the answer T shows which builder ran.
        services.buildPdf = {};
        testing::AppContainer container;
        bindPort(container, snagListPdfBuilderPort,
                 SnagListPdfBuilder([](QList<ProjectActionItem>, Project, QList<ProjectActionItem>,
                                       QString title) -> QCoro::Task<QByteArray> { co_return title.toUtf8(); }));
        const SiteSnagServices completed = completedSnagServices(services, &container);
        QCOMPARE(async::waitForTask(completed.buildPdf({}, snagProject(), {}, "T")), QByteArray("T"));
        // Outside any container there is no builder: printing is a programming error, not a PDF.
        const SiteSnagServices loose = completedSnagServices(services, nullptr);
        QVERIFY(!loose.buildPdf);
        // The error surfaces through the wait, so the whole waitForTask call is the expression
        // under test.
        QVERIFY_THROWS_EXCEPTION(UnboundPortError,
                                 async::waitForTask(printMobileSnagListReport(loose, snagProject(), {}, {}, "T")));
    }

    void clientLinkStampsWhatIsNotSignedOff() {
        SnagScreenFixture fixture;
        const ProjectActionItem drawing = snagDrawing(QStringLiteral("d-1"));
        // Each snag covers one case. s01 is pinned to the drawing and has no plan image yet, s02
        // is already signed off, and s03 is pinned and has its image. The drawing is a record in
        // the same list.
        QList<ProjectActionItem> records{
            snag({.id = "s01",
                  .status = "Completed",
                  .closed = true,
                  .drawingId = QStringLiteral("d-1"),
                  .location = QPointF(0.3, 0.4)}),
            snag({.id = "s02", .status = "Completed", .clientStatus = "Signed off", .closed = true}),
            snag(
                {.id = "s03", .drawingId = QStringLiteral("d-1"), .location = QPointF(0.5, 0.5), .withSnapshot = true}),
            drawing};
        // The groups are built from projectSnags(records), while the link gets the full list,
        // which also holds the drawing the pins refer to.
        const auto group = records::mobileSnagListGroups(site::projectSnags(records)).first();
        Project project = snagProject();
        // With TBC as the manager's name the journal names Quinn Surveyor as responder. The trade
        // test leaves the project unchanged and gets Pat Manager, so TBC is not taken as a real
        // name.
        project.projectManagerName = QStringLiteral("TBC");
        async::waitForTask(copyMobileSnagLink(&fixture.window, fixture.services(), site::SnagLinkKind::client, records,
                                              group, project));
        QCOMPARE(fixture.calls->tokensAsked, QStringList{"snag|handover-snag-list-2026-03-03"});
        // The pinned snag without a snapshot is saved once with one; then two snags are stamped.
        QCOMPARE(fixture.state->updated.size(), 3);
        const ProjectActionItem snapshotSave = fixture.state->updated.first();
        QCOMPARE(snapshotSave.id, QStringLiteral("s01"));
        QVERIFY(records::snagMetaFor(snapshotSave).planImage);
        QStringList stamped;
        // The first update is the snapshot save, which is not a stamp, so the loop starts at the
        // second.
        for (const ProjectActionItem &saved : fixture.state->updated.mid(1)) {
            stamped << saved.id + QLatin1Char(':') + saved.status;
            const QCborMap entry = saved.clientJournal.last();
            QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("Client link issued"));
            QCOMPARE(entry.value(QStringLiteral("responder")).toString(), QStringLiteral("Quinn Surveyor"));
        }
        // s01 was completed and goes back to Open when the client link is issued. s02 is missing
        // because it is already signed off.
        QCOMPARE(stamped, (QStringList{"s01:Open", "s03:Open"}));
        // The stamped s01 still carries the plan image, so the stamp has to build on the copy
        // saved with the snapshot. Stamping the record as it was passed in would drop the image
        // again.
        QVERIFY(records::snagMetaFor(fixture.state->updated.at(1)).planImage);
        QCOMPARE(fixture.calls->shared.value(0), QStringLiteral("Oak Court - Snag List - 03 Mar 2026"));
        // The space in the token arrives as a plus sign. The type and list key in the address are
        // the same pair the token was asked for.
        QCOMPARE(fixture.calls->shared.value(1),
                 QStringLiteral("Oak Court - Snag List - 03 Mar 2026\nClient sign-off\nhttps://app.example.com/"
                                "?clientActionsReview=p-snag&token=tok+en&type=snag"
                                "&snagList=handover-snag-list-2026-03-03"));
        QCOMPARE(
            snagTransient(&fixture.window),
            QStringLiteral("Handover snag list - 03.03.26 client link is ready to send and has also been copied."));
        // Every stored update tells the readers once: one snapshot save and two stamps make three
        // refreshes.
        QCOMPARE(fixture.state->refreshes, int(fixture.state->updated.size()));
    }

    void tradeLinkStampsEverySnagAndKeepsStatuses() {
        SnagScreenFixture fixture;
        // The closing message then ends after the link being ready to send, without the part about
        // copying.
        fixture.calls->copied = false;
        QList<ProjectActionItem> records{snag({.id = "s01", .status = "Completed", .closed = true}),
                                         snag({.id = "s02", .clientStatus = "Signed off", .closed = true}),
                                         snag({.id = "s03"})};
        const auto group = records::mobileSnagListGroups(site::projectSnags(records)).first();
        async::waitForTask(copyMobileSnagLink(&fixture.window, fixture.services(), site::SnagLinkKind::trade, records,
                                              group, snagProject()));
        // The list key is the same as for a client link; only the type differs, so the two kinds
        // of token are asked for separately.
        QCOMPARE(fixture.calls->tokensAsked, QStringList{"trade-snag|handover-snag-list-2026-03-03"});
        // No snag here is pinned to a drawing, so there are no snapshot saves and all three
        // updates are stamps. The signed-off s02 is stamped too, unlike with the client link.
        QCOMPARE(fixture.state->updated.size(), 3);
        for (const ProjectActionItem &saved : fixture.state->updated) {
            QCOMPARE(saved.clientJournal.last().value(QStringLiteral("status")).toString(),
                     QStringLiteral("Trade link issued"));
            QCOMPARE(saved.clientJournal.last().value(QStringLiteral("responder")).toString(),
                     QStringLiteral("Pat Manager"));
        }
        // A trade link leaves the status alone, where the client link sets a completed snag back
        // to Open.
        QCOMPARE(fixture.state->updated.first().status, QStringLiteral("Completed"));
        QCOMPARE(snagTransient(&fixture.window),
                 QStringLiteral("Handover snag list - 03.03.26 trade link is ready to send."));
    }

    void withoutATokenNothingIsSharedOrStamped() {
        SnagScreenFixture fixture;
        // s01 is pinned without a plan image, so its snapshot is saved before the token is asked
        // for. That save is therefore already stored when the token turns out to be missing.
        fixture.calls->token = std::nullopt;
        QList<ProjectActionItem> records{
            snag({.id = "s01", .drawingId = QStringLiteral("d-1"), .location = QPointF(0.3, 0.4)}), snag({.id = "s02"}),
            snagDrawing(QStringLiteral("d-1"))};
        const auto group = records::mobileSnagListGroups(site::projectSnags(records)).first();
        async::waitForTask(copyMobileSnagLink(&fixture.window, fixture.services(), site::SnagLinkKind::trade, records,
                                              group, snagProject()));
        QCOMPARE(snagTransient(&fixture.window),
                 QStringLiteral("Trade link failed: The trade snagging link could not be created yet."));
        QVERIFY(fixture.calls->shared.isEmpty());
        QCOMPARE(fixture.state->updated.size(), 1); // the snapshot save stays
        QCOMPARE(fixture.state->refreshes, 1);      // and told the readers; nothing was stamped
    }

    void anEmptyListSaysSoAndAFailedSaveIsReported() {
        SnagScreenFixture fixture;
        // The group has a title and a date but no snags. The link stops at that point, before a
        // token is asked for.
        records::MobileSnagListGroup empty;
        empty.title = QStringLiteral("Handover snag list");
        empty.date = QDate(2026, 3, 3);
        async::waitForTask(copyMobileSnagLink(&fixture.window, fixture.services(), site::SnagLinkKind::client, {},
                                              empty, snagProject()));
        QCOMPARE(snagTransient(&fixture.window), QStringLiteral("No snags are in this list yet."));
        QVERIFY(fixture.calls->tokensAsked.isEmpty());
        // The snag is not pinned, so there is no snapshot save to fail first. The token and the
        // share go through, and the failure comes at the stamp.
        fixture.state->failUpdate = true;
        QList<ProjectActionItem> records{snag({.id = "s01"})};
        const auto group = records::mobileSnagListGroups(records).first();
        async::waitForTask(copyMobileSnagLink(&fixture.window, fixture.services(), site::SnagLinkKind::client, records,
                                              group, snagProject()));
        QCOMPARE(snagTransient(&fixture.window), QStringLiteral("Client link failed: refused"));
        // Two entries are one share, its subject and its text; the attempt on the empty list added
        // none. The client may therefore already have a link whose issue was never written to the
        // journal.
        QCOMPARE(fixture.calls->shared.size(), 2); // shared before the stamp failed
    }
};

} // namespace

// The moc output follows the class here for the same reason as in any .cpp that declares a
// Q_OBJECT class.
PELLORIN_TEST_MAIN(SnagListsScreenTest)
#include "test_snag_lists_screen.moc"
