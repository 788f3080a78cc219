// The potential-event dialog with a fake save and fake storage: what a new and a reopened event
// show, the subject following the brief, the save's checks and defaults, a failing save, uploads,
// removal that deletes only after a completed save, and the date; then the real dialog opened from
// the Project Event Register in the app's composition, saved into the register.

#include "features/project_events/presentation/early_warning_notice_dialog.h"

#include "features/project_events/presentation/project_delay_log_page.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "model/records/data/project_action_items_providers.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/future_provider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "composed_app.h"
#include "delay_log_fakes.h"
#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using namespace pellorin::delaytest;
using pellorin::testing::ComposedHost;

namespace {

// One object plays the file picker, the storage, the date picker and the register's save. Tests
// script it through picks, failUpload, saveFailure, holdSave and pickedDay, and read back
// pickerOpened, uploaded, deleted and saved. It is shared by pointer because a held save can
// finish after its dialog has been deleted, and the fake must still be alive then.
struct EwtStore {
    QList<QList<PickedCorrespondence>> picks;
    int pickerOpened = 0;
    QStringList uploaded;
    QStringList deleted;
    // The number of files already stored at which the next upload fails: 2 lets two through and
    // refuses the third. The default of -1 matches no list size, so nothing fails.
    int failUpload = -1;
    QList<ProjectActionItem> saved;
    std::optional<QString> saveFailure;
    bool holdSave = false;
    // Left unset, it plays a user who closes the date picker without choosing a day.
    std::optional<QDate> pickedDay;
};

// The coroutines here take the store by value, so the coroutine frame keeps it alive while
// suspended. Each opening uses the next entry of picks; past the end value() gives an empty list,
// as if no file had been chosen.
QCoro::Task<QList<PickedCorrespondence>> ewtPick(std::shared_ptr<EwtStore> store) {
    co_return store->picks.value(store->pickerOpened++);
}

QCoro::Task<QString> ewtUpload(std::shared_ptr<EwtStore> store, QString folder, QString fileName) {
    // Tested before the path is recorded, so uploaded lists stored files only and a refused file
    // does not move the count on.
    if (store->uploaded.size() == store->failUpload) {
        throw AppError(QStringLiteral("Storage is full."));
    }
    // The folder and the file name stay readable in the path, so a test can check which record a
    // file was stored under.
    const QString path = QStringLiteral("p1/") + folder + QStringLiteral("/1-") + fileName;
    store->uploaded << path;
    co_return path;
}

QCoro::Task<> ewtDelete(std::shared_ptr<EwtStore> store, QStringList paths) {
    store->deleted << paths;
    co_return;
}

// A held save is polled until released, and the failure is looked at only after that. A refused
// record is not added, so saved counts completed saves alone.
QCoro::Task<ProjectActionItem> ewtSave(std::shared_ptr<EwtStore> store, ProjectActionItem record) {
    while (store->holdSave) {
        // The delay suspends the coroutine and lets the event loop run, so a test can act on the
        // dialog while its save is pending.
        co_await async::delay(std::chrono::milliseconds(2));
    }
    if (store->saveFailure) {
        throw AppError(*store->saveFailure);
    }
    store->saved << record;
    co_return record;
}

QCoro::Task<std::optional<QDate>> ewtPickDate(std::shared_ptr<EwtStore> store) { co_return store->pickedDay; }

// The expected texts in the tests come from here: the project name goes into the subject, and the
// surveyor's name and email into the recorder and contact fields.
Project ewtProject() {
    Project project;
    project.id = QStringLiteral("p1");
    project.workspaceId = QStringLiteral("w1");
    project.projectName = QStringLiteral("Mill Lane");
    project.clientName = QStringLiteral("Harbour Homes");
    project.quantitySurveyorName = QStringLiteral("Ann Surveyor");
    project.quantitySurveyorEmail = QStringLiteral("ann@example.com");
    return project;
}

// A fixed moment with an uneven time of day, so that a date change which lost the time would show
// up in pickedDateKeepsTheTimeOfDay.
const QDateTime ewtNow(QDate(2026, 6, 5), QTime(14, 45, 10));

// Sets the text directly instead of sending keys; the dialog still treats it as an edit, as the
// subject test relies on. QVERIFY2 returns from this helper alone, so the calling test carries on
// after a missing field, with the failure recorded.
void ewtType(EarlyWarningNoticeDialog *dialog, const QString &field, const QString &text) {
    auto *input = dialog->findChild<TextField *>(field);
    QVERIFY2(input, qPrintable(field));
    input->setText(text);
}

// Fills the four texts a save insists on; the refusal message calls the description "risk". Tests
// call it first and then blank what they need, and a second call puts all four back.
void ewtFillRequired(EarlyWarningNoticeDialog *dialog) {
    ewtType(dialog, QStringLiteral("brief"), QStringLiteral("Late steel"));
    ewtType(dialog, QStringLiteral("description"), QStringLiteral("Drawings are late."));
    ewtType(dialog, QStringLiteral("impact"), QStringLiteral("Two weeks."));
    ewtType(dialog, QStringLiteral("mitigation"), QStringLiteral("Chase the engineer."));
}

// Gives an empty string when no message is showing, so a test can poll it until one appears.
QString ewtMessage(QWidget *dialog) {
    TransientMessage *message = TransientMessage::current(dialog);
    return message ? message->text() : QString();
}

// Takes the first button of that name that is not hidden within its window, and null when there is
// none. It may return a disabled button, which the saving test needs.
QAbstractButton *ewtButton(QWidget *root, const QString &name) {
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>(name)) {
        if (button->isVisibleTo(root->window())) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

// Most tests open the dialog through openDialog, act on it by its public calls, and then read the
// form, the message or the store. A save's outcome is polled, because the task from save() can
// finish while the record is still on its way. The last test leaves these fakes aside and goes
// through the register page.
class TestEarlyWarningNoticeDialog : public QObject {
    Q_OBJECT

    std::shared_ptr<EwtStore> store;
    std::unique_ptr<QWidget> window;

    EarlyWarningNoticeDialog *openDialog(std::optional<ProjectActionItem> record = std::nullopt,
                                         QList<ProjectActionItem> records = {}, Project project = ewtProject()) {
        EarlyWarningNoticeRequest request;
        request.records = std::move(records);
        request.project = std::move(project);
        request.titleDefaults.companyName = QStringLiteral("Builders Ltd");
        request.initialItem = std::move(record);
        // The lambdas capture this copy and not the fixture, so work still running when the next
        // test replaces the store keeps to its own one.
        std::shared_ptr<EwtStore> fake = store;
        request.save = [fake](ProjectActionItem built) { return ewtSave(fake, std::move(built)); };
        EarlyWarningNoticeServices services;
        services.pickFiles = [fake](QWidget *) { return ewtPick(fake); };
        // The bytes and the last argument are dropped: the fake needs only the folder and the name
        // to make a path.
        services.uploadPdf = [fake](QByteArray, QString folder, QString fileName, QString) {
            return ewtUpload(fake, folder, fileName);
        };
        services.deleteFiles = [fake](QStringList paths, QString) { return ewtDelete(fake, paths); };
        services.pickDate = [fake](QWidget *, QDate) { return ewtPickDate(fake); };
        // Every dialog gets the same clock, so notice dates can be compared exactly, down to the
        // second.
        services.now = [] { return ewtNow; };
        auto *dialog = new EarlyWarningNoticeDialog(window.get(), std::move(request), std::move(services));
        dialog->show();
        return dialog;
    }

    // A record as a save of the dialog wrote it, with one PDF.
    ProjectActionItem savedRecord(bool anyFlag) {
        EarlyWarningNoticeDialog *dialog = openDialog();
        ewtFillRequired(dialog);
        ewtType(dialog, QStringLiteral("issuedTo"), QStringLiteral("Employer's Agent"));
        ewtType(dialog, QStringLiteral("position"), QStringLiteral("Director"));
        // With anyFlag the saved flags are prices off and the other four on. That differs from a
        // new event's defaults at prices and at quality, so a reopened form showing them must have
        // read them from the record.
        for (QCheckBox *toggle : dialog->findChildren<QCheckBox *>()) {
            toggle->setChecked(anyFlag && toggle->text() != QStringLiteral("Prices"));
        }
        store->picks = {{PickedCorrespondence{QStringLiteral("Letter.pdf"), QByteArrayLiteral("%PDF")}}};
        async::waitForTask(dialog->uploadCorrespondence());
        async::waitForTask(dialog->save());
        // QTRY_COMPARE leaves its function with a bare return, which would not compile in one that
        // returns a record; the lambda gives it a void function to leave.
        [&] { QTRY_COMPARE(store->saved.size(), 1); }();
        // Taken out of the store, so the calling test counts its own saves from zero.
        ProjectActionItem record = store->saved.takeFirst();
        // The fake save hands the record back as built, so the id a stored record would have is
        // set here. The attachment's path keeps the folder it was uploaded to.
        record.id = QStringLiteral("rec-1");
        delete dialog;
        return record;
    }

private Q_SLOTS:
    // Runs before each test and each data row, so counts, scripted failures and a held save do not
    // carry over.
    void init() {
        store = std::make_shared<EwtStore>();
        window = std::make_unique<QWidget>();
        window->resize(1200, 900);
    }
    void cleanup() { window.reset(); }

    void newEventDefaultsAndSubjectFollowingTheBrief() {
        EarlyWarningNoticeDialog *dialog = openDialog();
        QVERIFY(dialog->width() <= EarlyWarningNoticeDialog::maxWidth);
        QVERIFY(dialog->height() <= EarlyWarningNoticeDialog::maxHeight);
        // An unsaved event already has a provisional id, because files can be uploaded before the
        // first save and need a folder.
        QVERIFY(dialog->recordId().startsWith(QStringLiteral("new-")));
        reports::PotentialEventForm form = dialog->form();
        // The dialog was given no records, so numbering starts at 001.
        QCOMPARE(form.reference, QStringLiteral("PE-001"));
        QCOMPARE(form.status, QStringLiteral("Logged only"));
        QCOMPARE(form.framework, QStringLiteral("Not set"));
        QCOMPARE(form.purpose, QStringLiteral("General client risk notification"));
        // The order is prices, completion date, key dates, quality, sequencing; only quality
        // starts off. The extra parentheses keep the macro from splitting its arguments at the
        // commas inside the braces.
        QCOMPARE((QList<bool>{form.affectsPrices, form.affectsCompletionDate, form.affectsKeyDates, form.affectsQuality,
                              form.affectsSequencing}),
                 (QList<bool>{true, true, true, false, true}));
        QCOMPARE(form.subject, QStringLiteral("Potential Event - Mill Lane"));
        QCOMPARE(form.recordedBy, QStringLiteral("Ann Surveyor"));
        QCOMPARE(form.contactDetails, QStringLiteral("ann@example.com"));
        QCOMPARE(form.company, QStringLiteral("Builders Ltd"));

        ewtType(dialog, QStringLiteral("brief"), QStringLiteral("Late steel"));
        QCOMPARE(dialog->form().subject, QStringLiteral("Potential Event - Mill Lane - Late steel"));
        // Once the subject is edited by hand it stops following: the second brief, "Late glazing",
        // must leave "My subject" as it is.
        ewtType(dialog, QStringLiteral("subject"), QStringLiteral("My subject"));
        ewtType(dialog, QStringLiteral("brief"), QStringLiteral("Late glazing"));
        QCOMPARE(dialog->form().subject, QStringLiteral("My subject"));
    }

    void reopeningRestoresTheSavedEvent() {
        const ProjectActionItem record = savedRecord(true);
        EarlyWarningNoticeDialog *dialog = openDialog(record);
        const reports::PotentialEventForm form = dialog->form();
        QCOMPARE(dialog->recordId(), QStringLiteral("rec-1"));
        QCOMPARE(form.reference, QStringLiteral("PE-001"));
        QCOMPARE(form.brief, QStringLiteral("Late steel"));
        QCOMPARE(form.subject, QStringLiteral("Potential Event - Mill Lane - Late steel"));
        QCOMPARE(form.description, QStringLiteral("Drawings are late."));
        QCOMPARE(form.impact, QStringLiteral("Two weeks."));
        QCOMPARE(form.mitigation, QStringLiteral("Chase the engineer."));
        QCOMPARE(form.issuedTo, QStringLiteral("Employer's Agent"));
        QCOMPARE(form.position, QStringLiteral("Director"));
        QCOMPARE((QList<bool>{form.affectsPrices, form.affectsCompletionDate, form.affectsKeyDates, form.affectsQuality,
                              form.affectsSequencing}),
                 (QList<bool>{false, true, true, true, true}));
        QCOMPARE(form.attachments.size(), 1);
        QCOMPARE(form.attachments.first().fileName, QStringLiteral("Letter.pdf"));
        // The record's id is now rec-1, but the file still lies under the provisional folder, so
        // the path must be read from the record and not rebuilt from the id.
        QVERIFY(form.attachments.first().storagePath.contains(QStringLiteral("/new-")));
        QCOMPARE(form.noticeDate, ewtNow);

        // No flag saved: the four default flags come back.
        const reports::PotentialEventForm none = openDialog(savedRecord(false))->form();
        QCOMPARE((QList<bool>{none.affectsPrices, none.affectsCompletionDate, none.affectsKeyDates, none.affectsQuality,
                              none.affectsSequencing}),
                 (QList<bool>{true, true, true, false, true}));
    }

    // The rows cover how a record from the general register is fitted to this dialog: its status
    // becomes one of the dialog's own, for example "Open" becomes "Logged only" and "completed"
    // becomes "Closed", and gaps in reference, recorder and impact are filled.
    void openingValues_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("surveyor");
        QTest::addColumn<qint64>("delayDays");
        QTest::addColumn<QString>("expectedStatus");
        QTest::addColumn<QString>("expectedReference");
        QTest::addColumn<QString>("expectedRecorder");
        QTest::addColumn<QString>("expectedImpact");
        QTest::newRow("sent outside, any case and spaces") << "  Sent Outside Pellorin "
                                                           << "EW-3"
                                                           << "Ann" << qint64(0) << "Sent to client"
                                                           << "EW-3"
                                                           << "Ann"
                                                           << "";
        // An empty reference here and "RFI-2" in the next row are both replaced by the number
        // after the other record's PE-007, which is PE-008. "EW-3" and "PE-2" are kept as they
        // stand.
        QTest::newRow("ACT gets the next PE reference") << "Open"
                                                        << ""
                                                        << "Ann" << qint64(0) << "Logged only"
                                                        << "PE-008"
                                                        << "Ann"
                                                        << "";
        // The placeholder is recognised whatever its case and surrounding spaces. The recorder
        // then falls back to the company name, as it does for the empty surveyor in the next row.
        QTest::newRow("tbc surveyor is not offered") << "completed"
                                                     << "RFI-2"
                                                     << " TBC " << qint64(0) << "Closed"
                                                     << "PE-008"
                                                     << "Builders Ltd"
                                                     << "";
        // Five claimed days are put into words as the impact. The rows with zero days expect an
        // empty impact.
        QTest::newRow("claimed delay days without structured details") << "acknowledged"
                                                                       << "PE-2"
                                                                       << "" << qint64(5) << "Acknowledged"
                                                                       << "PE-2"
                                                                       << "Builders Ltd"
                                                                       << "5 delay days identified.";
    }

    void openingValues() {
        QFETCH(QString, status);
        QFETCH(QString, reference);
        QFETCH(QString, surveyor);
        QFETCH(qint64, delayDays);
        ProjectActionItem record;
        record.id = QStringLiteral("rec-9");
        record.projectId = QStringLiteral("p1");
        record.status = status;
        record.reference = reference;
        record.details = QStringLiteral("Free text from the records register.");
        record.delayDaysClaimed = delayDays;
        // With no name on the record itself, the recorder has to come from the surveyor or the
        // company, which is what the rows tell apart.
        record.raisedBy.reset();
        // A second record of the same project, alike except for id and reference, so that PE-007
        // is taken when the next number is worked out.
        ProjectActionItem other = record;
        other.id = QStringLiteral("other");
        other.reference = QStringLiteral("PE-007");
        Project project = ewtProject();
        project.quantitySurveyorName = surveyor;
        // The email repeats the surveyor's text, so the " TBC " row also puts a placeholder into
        // the contact details; the check at the end expects it to be dropped there too.
        project.quantitySurveyorEmail = surveyor.trimmed().isEmpty() ? QString() : surveyor;
        const reports::PotentialEventForm form = openDialog(record, {other, record}, project)->form();
        QTEST(form.status, "expectedStatus");
        QTEST(form.reference, "expectedReference");
        QTEST(form.recordedBy, "expectedRecorder");
        QTEST(form.impact, "expectedImpact");
        QCOMPARE(form.description, QStringLiteral("Free text from the records register."));
        if (surveyor.trimmed().toLower() == u"tbc") {
            QCOMPARE(form.contactDetails, QString());
        }
    }

    // A refused save brings the first required text left blank into view and into the focus, from
    // wherever the form was scrolled, and its message covers none of the dialog's buttons.
    void aRefusedSaveShowsTheFirstBlankField_data() {
        QTest::addColumn<QStringList>("blank");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("fromTheFoot");
        QTest::newRow("mitigation, low in the form") << QStringList{"mitigation"} << "mitigation" << false;
        QTest::newRow("brief, high in the form") << QStringList{"brief"} << "brief" << true;
        // The list names mitigation before impact, yet impact is expected: the first field is
        // decided by the form's order, not by the order of blanking.
        QTest::newRow("the first of several") << QStringList{"mitigation", "impact"} << "impact" << false;
    }
    void aRefusedSaveShowsTheFirstBlankField() {
        QFETCH(QStringList, blank);
        QFETCH(QString, shown);
        QFETCH(bool, fromTheFoot);
        EarlyWarningNoticeDialog *dialog = openDialog();
        dialog->resize(dialog->width(), 480); // a small screen: the form scrolls
        ewtFillRequired(dialog);
        for (const QString &name : blank) {
            ewtType(dialog, name, QString());
        }
        auto *body = dialog->findChild<QScrollArea *>(QStringLiteral("earlyWarningNoticeBody"));
        QVERIFY(body);
        // The scroll range is known only once the layout has settled. Before that the maximum may
        // be 0, and the scroll to the foot below would go nowhere.
        QTRY_VERIFY(body->verticalScrollBar()->maximum() > 0);
        body->verticalScrollBar()->setValue(fromTheFoot ? body->verticalScrollBar()->maximum() : 0);
        QWidget *field = dialog->findChild<QWidget *>(shown);
        QVERIFY(field);
        // The field must start out of view, or the check after the save would pass without any
        // scrolling.
        QVERIFY(!body->viewport()->rect().contains(field->mapTo(body->viewport(), QPoint(0, 0))));

        async::waitForTask(dialog->save());
        QCOMPARE(ewtMessage(dialog), QStringLiteral("Complete the brief, risk, impact and mitigation."));
        // Mapped again because the save has scrolled the form. Only the top left corner has to be
        // in view, so a field taller than the small viewport still passes.
        const QRect inView = QRect(field->mapTo(body->viewport(), QPoint(0, 0)), field->size());
        QVERIFY2(body->viewport()->rect().contains(inView.topLeft()), qPrintable(shown + " is out of view"));
        // The dialog's own focus widget is asked for, which does not need the window to be active.
        // The focus may sit on an editor inside the field, so descendants count as well.
        QWidget *focused = dialog->focusWidget();
        QVERIFY2(focused && (focused == field || field->isAncestorOf(focused)), qPrintable(shown + " has no focus"));
        const TransientMessage *message = TransientMessage::current(dialog);
        QVERIFY(message);
        const QRect toast = message->geometry();
        for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            // Skips hidden buttons, the message's own, and those scrolled fully out of the form,
            // which have an empty visible region and cannot be covered.
            if (!button->isVisible() || message->isAncestorOf(button) || button->visibleRegion().isEmpty()) {
                continue;
            }
            // Only the part of the button that can be seen counts, moved from the button's
            // coordinates to the dialog's for the comparison with the message.
            const QRect place = button->visibleRegion().boundingRect().translated(button->mapTo(dialog, QPoint()));
            QVERIFY2(!toast.intersects(place), qPrintable(button->text() + " is covered by the message"));
        }
    }

    void saveChecksDefaultsAndFailures() {
        EarlyWarningNoticeDialog *dialog = openDialog();
        ewtFillRequired(dialog);
        // Spaces alone count as blank, so this save is refused by the check and does not reach the
        // store.
        ewtType(dialog, QStringLiteral("impact"), QStringLiteral("   "));
        async::waitForTask(dialog->save());
        QCOMPARE(ewtMessage(dialog), QStringLiteral("Complete the brief, risk, impact and mitigation."));
        QVERIFY(!dialog->isSaving());

        // Restores the impact. The three fields blanked next are not required, so the save goes
        // ahead and fills the reference and the recorder itself.
        ewtFillRequired(dialog);
        ewtType(dialog, QStringLiteral("reference"), QStringLiteral(" "));
        ewtType(dialog, QStringLiteral("recordedBy"), QString());
        ewtType(dialog, QStringLiteral("company"), QString());
        store->saveFailure = QStringLiteral("The network is down.");
        async::waitForTask(dialog->save());
        // The dialog's sentence is followed by the text of the error thrown by the save.
        QTRY_COMPARE(ewtMessage(dialog), QStringLiteral("The event record could not be saved. The network is down."));
        // After a failure the dialog stays open with its texts and is no longer saving, so the
        // user can try again without typing anything twice.
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isSaving());
        QCOMPARE(dialog->form().brief, QStringLiteral("Late steel"));

        store->saveFailure.reset();
        async::waitForTask(dialog->save());
        // One record, though two saves reached the store: the failed one was not added. The
        // defaults are checked on the retry, with the fields still blank in the form.
        QTRY_COMPARE(store->saved.size(), 1);
        QTRY_VERIFY(!dialog->isVisible());
        const ProjectActionItem record = store->saved.first();
        QCOMPARE(record.reference, std::optional<QString>(QStringLiteral("PE-001")));
        QCOMPARE(record.raisedBy, std::optional<QString>(QStringLiteral("Pellorin")));
        QCOMPARE(record.category, QStringLiteral("Potential event"));
    }

    void savingDisablesTheChoicesOnly() {
        EarlyWarningNoticeDialog *dialog = openDialog();
        ewtFillRequired(dialog);
        // Set before the save starts, or the fake would complete at once and there would be no
        // saving state to look at.
        store->holdSave = true;
        async::waitForTask(dialog->save());
        QVERIFY(dialog->isSaving());
        QVERIFY(!ewtButton(dialog, QStringLiteral("earlyWarningNoticeSave"))->isEnabled());
        QVERIFY(!ewtButton(dialog, QStringLiteral("earlyWarningDate"))->isEnabled());
        QVERIFY(!dialog->findChildren<QCheckBox *>().first()->isEnabled());
        // The upload button and the text fields stay usable during a save; only the save button,
        // the date and the check boxes are locked.
        QVERIFY(ewtButton(dialog, QStringLiteral("earlyWarningUpload"))->isEnabled());
        QVERIFY(dialog->findChild<TextField *>(QStringLiteral("brief"))->isEnabled());
        async::waitForTask(dialog->save()); // refused while saving
        store->holdSave = false;
        QTRY_COMPARE(store->saved.size(), 1);
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        // A second accepted save would have been held as well and released together with the
        // first. The wait is ten times the fake's polling step, enough for it to show up here.
        QCOMPARE(store->saved.size(), 1);
    }

    void uploads() {
        EarlyWarningNoticeDialog *dialog = openDialog();
        // Two openings of the picker: first a file without bytes, which is skipped, and A; then B
        // and C.
        store->picks = {{PickedCorrespondence{QStringLiteral("Empty.pdf"), {}},
                         PickedCorrespondence{QStringLiteral("A.pdf"), QByteArrayLiteral("%PDF")}},
                        {PickedCorrespondence{QStringLiteral("B.pdf"), QByteArrayLiteral("%PDF")},
                         PickedCorrespondence{QStringLiteral("C.pdf"), QByteArrayLiteral("%PDF")}}};
        async::waitForTask(dialog->uploadCorrespondence());
        QCOMPARE(dialog->form().attachments.size(), 1);
        QCOMPARE(dialog->form().attachments.first().fileName, QStringLiteral("A.pdf"));
        QCOMPARE(dialog->form().attachments.first().storagePath,
                 QStringLiteral("p1/") + dialog->recordId() + QStringLiteral("/1-A.pdf"));
        // A is stored already, so B makes the count 2 and C meets the limit.
        store->failUpload = 2; // C fails after B was stored
        async::waitForTask(dialog->uploadCorrespondence());
        // A batch is added as a whole or not at all: B reached the storage, but with C refused the
        // list still holds A alone.
        QCOMPARE(dialog->form().attachments.size(), 1);
        QCOMPARE(ewtMessage(dialog), QStringLiteral("The PDF could not be uploaded. Storage is full."));
        QVERIFY(!dialog->isUploading());
    }

    // A file taken off the list is deleted only after a completed save, also when the dialog was
    // closed meanwhile; a cancel or a failed save deletes nothing.
    void removalWaitsForTheSave() {
        const ProjectActionItem record = savedRecord(true);
        // The client journal holds a meta entry followed by the attachments, so with one PDF the
        // last entry carries its storage path.
        const QString path = record.clientJournal.last().value(QStringLiteral("storage_path")).toString();
        QVERIFY(!path.isEmpty());

        EarlyWarningNoticeDialog *cancelled = openDialog(record);
        cancelled->removeCorrespondence(path);
        QVERIFY(cancelled->form().attachments.isEmpty());
        cancelled->reject();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(10);
        QVERIFY(store->deleted.isEmpty());

        EarlyWarningNoticeDialog *failing = openDialog(record);
        failing->removeCorrespondence(path);
        store->saveFailure = QStringLiteral("Offline.");
        async::waitForTask(failing->save());
        // Waits for the failure message, which shows that the save has ended, so the empty list of
        // deletions is not simply read too early.
        QTRY_VERIFY(!ewtMessage(failing).isEmpty());
        QVERIFY(store->deleted.isEmpty());

        store->saveFailure.reset();
        store->holdSave = true;
        // QPointer turns null if the dialog is destroyed by being closed, and deleting null does
        // nothing, so the delete below holds in either case.
        QPointer<EarlyWarningNoticeDialog> closing = openDialog(record);
        closing->removeCorrespondence(path);
        async::waitForTask(closing->save());
        closing->reject(); // a press outside while saving
        // The save is still pending when its dialog goes. What is left of it may rely only on what
        // it holds itself: the store, the record and the paths to delete.
        delete closing.data();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(10);
        QVERIFY(store->deleted.isEmpty());
        store->holdSave = false;
        // Releasing the hold lets the save complete, and only then is the file deleted, with no
        // dialog left to ask for it.
        QTRY_COMPARE(store->deleted, QStringList{path});
        // This is the only completed save left in the store: savedRecord took its own out, the
        // cancelled dialog did not save, and the failing one threw.
        QCOMPARE(store->saved.size(), 1);
        QCOMPARE(store->saved.first().clientJournal.size(), 1); // the meta entry alone
    }

    void pickedDateKeepsTheTimeOfDay() {
        EarlyWarningNoticeDialog *dialog = openDialog();
        store->pickedDay = QDate(2026, 7, 1);
        async::waitForTask(dialog->pickNoticeDate());
        // The day comes from the picker and 14:45:10 from the date the form already had.
        QCOMPARE(dialog->form().noticeDate, QDateTime(QDate(2026, 7, 1), QTime(14, 45, 10)));
        QCOMPARE(writtenText(ewtButton(dialog, QStringLiteral("earlyWarningDate"))),
                 QStringLiteral("Event / notification date: Wed 1 Jul"));
        // Closing the picker without a choice must leave the earlier pick in place, not clear it
        // or go back to today.
        store->pickedDay.reset();
        async::waitForTask(dialog->pickNoticeDate());
        QCOMPARE(dialog->form().noticeDate.date(), QDate(2026, 7, 1));
    }

    // The way a user gets there: the register's "Log potential event" opens the app's own dialog,
    // and its save lands in the register's records.
    void theRegisterOpensTheRealDialog() {
        auto backend = std::make_shared<FakeDelayBackend>();
        ComposedHost host;
        // The project's action items are overridden with an empty list for whatever project is
        // asked for, so the register starts without records and the first reference is PE-001.
        host.container().overrideFamily(
            projectActionItemsProvider,
            state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                [](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> { co_return {}; },
                state::Lifetime::AutoDispose));
        ProjectDelayLogPage::Options options;
        options.projectId = QStringLiteral("p1");
        options.project = ewtProject();
        ProjectDelayLogPage::Services services;
        services.services = [backend](state::ProviderContainer &) { return fakeServices(backend); };
        services.timer = [] { return std::unique_ptr<async::SaveTimer>(std::make_unique<ManualDelayClock>()); };
        auto *page = new ProjectDelayLogPage(options, services, host.window());
        host.window()->resize(1280, 900);
        host.window()->show();
        QAbstractButton *log = nullptr;
        // The page needs time before its button can be used, so both its presence and its enabled
        // state are polled. The inner parentheses make the assignment part of the polled
        // condition.
        QTRY_VERIFY((log = ewtButton(page, QStringLiteral("logPotentialEvent"))) && log->isEnabled());
        log->click();
        EarlyWarningNoticeDialog *dialog = nullptr;
        // Looked up under the host's window, as the register creates the dialog itself and the
        // test holds no pointer to it.
        QTRY_VERIFY((dialog = host.window()->findChild<EarlyWarningNoticeDialog *>()));
        ewtFillRequired(dialog);
        // Saving by a click covers the button's wiring too, which the tests calling save()
        // directly pass over.
        ewtButton(dialog, QStringLiteral("earlyWarningNoticeSave"))->click();
        QTRY_COMPARE(backend->created.size(), 1);
        const ProjectActionItem created = backend->created.first();
        QCOMPARE(created.category, QStringLiteral("Potential event"));
        QCOMPARE(created.title, QStringLiteral("Late steel"));
        QCOMPARE(created.reference, std::optional<QString>(QStringLiteral("PE-001")));
        // findChild also finds hidden widgets, so this waits until the dialog is gone from the
        // window and not merely closed.
        QTRY_VERIFY(!host.window()->findChild<EarlyWarningNoticeDialog *>());
    }
};

PELLORIN_TEST_MAIN(TestEarlyWarningNoticeDialog)
#include "test_early_warning_notice_dialog.moc"
