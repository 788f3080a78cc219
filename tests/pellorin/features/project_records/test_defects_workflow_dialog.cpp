// The defects stage dialog and the completion evidence dialog on fake storage: the close-out panel,
// dated stages, uploads while the dialog is open and their removal, the store with its messages and
// its clean-up (the previous state goes back after any failed completion), and the evidence
// dialog's choices, file check and date picker start.

#include "scoped_time_zone.h"
#include "event_turns.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "features/project_records/presentation/completion_evidence_dialog.h"
#include "features/project_records/presentation/defects_workflow_dialog.h"
#include "model/projects/data/projects_repository.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/transient_message.h"

#include "test_registry.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// The fake upload's header check and PdfOutput::validate in the fake viewer both accept these
// bytes, so a test that wants a failure has to swap them for something else.
const QByteArray workflowPdf = "%PDF-1.7\n%fake\n";

// Storage and pickers in memory; every call is recorded.
struct FakeDefectsStore {
    QStringList saved;   // JSON texts, in order
    QString failWith;    // "", "refused" or "network": how a save of a new state fails
    QStringList uploads; // paths handed out
    QStringList deleted;
    // One entry for each upload made while dialog is set, so comparing with a one-element list
    // also proves that the upload ran exactly once.
    QList<bool> addEnabledWhileUploading;
    QList<bool> spinnerWhileUploading;
    std::optional<QDate> pickedDate;
    QList<CompletionEvidenceSelection> evidence; // what the evidence dialog answers, in turn
    // Null unless a test sets it, and then uploadPdf records no button or spinner state. A
    // QPointer also goes back to null when the dialog is destroyed, so it cannot dangle.
    QPointer<DefectsWorkflowDialog> dialog;
    // Returned for whatever path is asked for. A test replaces it to play a damaged or wrong file.
    QByteArray downloaded = workflowPdf;
    QList<QByteArray> shown;

    // Each lambda holds a pointer to this store, so the store has to outlive the dialog and any
    // flow that uses the services; the tests declare it first for that reason. None of the bodies
    // awaits anything, so each one has finished by the time its call returns a task.
    DefectsWorkflowServices services() {
        DefectsWorkflowServices s;
        s.saveWorkflow = [this](QString, QString json) -> QCoro::Task<> {
            // Read before the append below. The first save is taken as the new state and every
            // later one as putting the old state back, which is never made to fail. With failWith
            // "refused", call one finds saved empty and throws, and call two finds one entry and
            // succeeds.
            const bool restoring = !saved.isEmpty();
            // Recorded ahead of the throws, so a failed attempt still shows up as saved.first().
            saved << json;
            // The two failures differ in what the user reads: the text of a
            // ProjectCompletionException is shown as it is, while the AppError below ends up as
            // the general "could not be updated" message. The rows of store_data rely on this.
            if (!restoring && failWith == QLatin1String("refused")) {
                throw ProjectCompletionException(QStringLiteral("2 snags are still open on this project."));
            }
            if (!restoring && failWith == QLatin1String("network")) {
                throw AppError(QStringLiteral("The connection dropped."));
            }
            co_return;
        };
        s.uploadPdf = [this](QByteArray bytes, QString folder, QString fileName,
                             QString projectId) -> QCoro::Task<QString> {
            // The dialog is looked at from inside its own upload call, the one moment when the
            // button should be off and the spinner visible.
            if (dialog) {
                addEnabledWhileUploading << dialog->addDocumentButton()->isEnabled();
                spinnerWhileUploading << !dialog->uploadSpinner()->isHidden();
            }
            // Checked before a path is made, so a refused upload leaves uploads unchanged and
            // there is nothing to clean up for it.
            if (!bytes.startsWith("%PDF-")) {
                throw AppError(QStringLiteral("not stored"));
            }
            // The number is the count of earlier uploads, which keeps paths distinct even for
            // equal file names. For project p-1, one.pdf and then two.pdf end in 0-one.pdf and
            // 1-two.pdf.
            const QString path = projectId + u'/' + folder + u'/' + QString::number(uploads.size()) + u'-' + fileName;
            uploads << path;
            co_return path;
        };
        s.downloadPdf = [this](QString) -> QCoro::Task<QByteArray> {
            const QByteArray bytes = downloaded;
            co_return bytes;
        };
        s.deleteFiles = [this](QStringList paths) -> QCoro::Task<> {
            // Paths from several calls run together in one list, so the tests check which files
            // went and in what order, not how many requests were made.
            deleted << paths;
            co_return;
        };
        s.showPdf = [this](QByteArray bytes) -> QCoro::Task<> {
            // Throws for bytes that are not a PDF, so shown only grows by documents that could be
            // opened.
            PdfOutput::validate(bytes);
            shown << bytes;
            co_return;
        };
        // Ignores the start and the limits it is given. An unset pickedDate plays a user who
        // closes the picker.
        s.pickDate = [this](QWidget *, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
            const std::optional<QDate> picked = pickedDate;
            co_return picked;
        };
        s.chooseEvidence = [this](QWidget *) -> QCoro::Task<std::optional<CompletionEvidenceSelection>> {
            // An empty list plays a dismissed evidence dialog. The test also protects takeFirst
            // below, which must not be called on an empty list.
            if (evidence.isEmpty()) {
                co_return std::nullopt;
            }
            co_return evidence.takeFirst();
        };
        return s;
    }
};

// Fills every optional field, so addDocument can see that type, date and reference all reach the
// stored document. The bytes pass the fake upload unless a test changes them.
CompletionEvidenceSelection evidenceFile(const QString &name) {
    CompletionEvidenceSelection selection;
    selection.type = CompletionEvidenceType::handover;
    selection.fileName = name;
    selection.bytes = workflowPdf;
    selection.documentDate = QDate(2026, 3, 1);
    selection.reference = QStringLiteral("HC-1");
    return selection;
}

// A document that was stored before the dialog opened. Its path never enters the store's uploads,
// so a clean-up that touched it would show up as an extra entry in deleted.
ProjectCompletionEvidence storedEvidence() {
    ProjectCompletionEvidence document;
    document.type = CompletionEvidenceType::practicalCompletion;
    document.fileName = QStringLiteral("pc.pdf");
    document.storagePath = QStringLiteral("p-1/completion-evidence/1-pc.pdf");
    document.uploadedAt = QDateTime(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);
    return document;
}

// A project in its defects period as its defects row hands it to the dialog.
struct WorkflowRow {
    Project project;
    DefectsWorkflowState defectsWorkflow;
    int openSnags = 0;
    int outstandingSnags() const { return openSnags; }
};

// The defaults give a project with no open snags and no evidence, which cannot be completed yet.
// Passing withDocument supplies the missing evidence without an upload.
WorkflowRow workflowRow(int openSnags = 0, bool withDocument = false) {
    WorkflowRow row;
    row.project.id = QStringLiteral("p-1");
    row.project.projectName = QStringLiteral("Mill Lane");
    row.project.status = ProjectStatus::defectsPeriod;
    row.openSnags = openSnags;
    if (withDocument) {
        row.defectsWorkflow.handoverDocuments << storedEvidence();
    }
    return row;
}

DefectsWorkflowState savedState(const QString &json) { return defectsWorkflowStateFromJson(json); }

class TestDefectsWorkflowDialog : public QObject {
    Q_OBJECT

    ScopedTimeZone m_zone{"Europe/London"};
    // Parent of the dialogs and the place where messages appear once a dialog has closed. Dialogs
    // built on the stack are destroyed at the end of their test, before cleanup deletes the
    // screen, so they are not deleted twice.
    std::unique_ptr<QWidget> m_screen;

    // Runs queued work for up to 50 rounds until the flow has put its dialog on screen. Returns
    // null if none appears, so callers check the pointer before using it.
    DefectsWorkflowDialog *openDialog() {
        DefectsWorkflowDialog *found = nullptr;
        for (int i = 0; i < 50 && !found; ++i) {
            testing::runQueuedWork();
            const auto dialogs = m_screen->findChildren<DefectsWorkflowDialog *>();
            for (DefectsWorkflowDialog *dialog : dialogs) {
                // A closed dialog can still be a child of the screen, so being found is not
                // enough; it must be visible.
                if (dialog->isVisible()) {
                    found = dialog;
                }
            }
        }
        return found;
    }

    // Looks on the screen, not on a dialog, because the flow reports after its dialog has closed.
    // With no message it gives an empty string, which fails the comparison instead of crashing the
    // test.
    QString shownMessage() const {
        TransientMessage *shown = TransientMessage::current(m_screen.get());
        return shown ? shown->text() : QString();
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so no message or
    // dialog carries over from one row to the next.
    void init() {
        m_screen = std::make_unique<QWidget>();
        m_screen->resize(900, 700);
        m_screen->show();
    }
    void cleanup() { m_screen.reset(); }

    void closeOutPanel_data() {
        QTest::addColumn<int>("openSnags");
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("notice");
        // Both snag rows have a document, so the open snags alone block completion. The counts 1
        // and 3 cover the singular and plural wording.
        QTest::newRow("one snag") << 1 << true
                                  << "1 defect still requires sign-off. Close them before completing the project."
                                  << "warning";
        QTest::newRow("three snags") << 3 << true
                                     << "3 defects still require sign-off. Close them before completing the project."
                                     << "warning";
        QTest::newRow("no evidence") << 0 << false
                                     << "Add completion or handover evidence before completing the project."
                                     << "warning";
        QTest::newRow("ready") << 0 << true
                               << "Close-out checks passed. Saving will move the project to Completed with its "
                                  "evidence retained."
                               << "success";
    }
    void closeOutPanel() {
        QFETCH(int, openSnags);
        QFETCH(bool, withDocument);
        QFETCH(QString, text);
        QFETCH(QString, notice);
        FakeDefectsStore store;
        const WorkflowRow row = workflowRow(openSnags, withDocument);
        DefectsWorkflowDialog dialog(m_screen.get(), row.project.id, row.defectsWorkflow, row.outstandingSnags(),
                                     store.services());
        // In the starting stage the panel is hidden and saving is allowed even with open snags,
        // because the close-out checks apply to the completed stage only.
        QVERIFY(dialog.closeOutLabel()->isHidden());
        QVERIFY(dialog.saveButton()->isEnabled());
        dialog.setStage(DefectsWorkflowStage::completed);
        QVERIFY(!dialog.closeOutLabel()->isHidden());
        QCOMPARE(dialog.closeOutLabel()->text(), text);
        QCOMPARE(dialog.closeOutLabel()->property("notice").toString(), notice);
        // Only the row that expects the success notice may save; both kinds of warning keep the
        // button off.
        QCOMPARE(dialog.saveButton()->isEnabled(), notice == QLatin1String("success"));
        // Called directly, since a click on a disabled button does nothing and would not reach the
        // check inside save. A blocked close-out must leave the result empty.
        dialog.save();
        QCOMPARE(dialog.result().has_value(), notice == QLatin1String("success"));
    }

    // A dated stage needs its date; leaving it clears the date.
    void datedStage() {
        FakeDefectsStore store;
        store.pickedDate = QDate(2026, 3, 5);
        DefectsWorkflowDialog dialog(m_screen.get(), QStringLiteral("p-1"), {}, 0, store.services());
        QVERIFY(dialog.dateButton()->isHidden());
        dialog.setStage(DefectsWorkflowStage::meetingScheduled);
        QVERIFY(!dialog.dateButton()->isHidden());
        QCOMPARE(dialog.dateButton()->text(), QStringLiteral("Select scheduled date"));
        QVERIFY(!dialog.saveButton()->isEnabled());
        // The fake picker answers with 5 March 2026, which the button shows day first as
        // 05/03/2026.
        waitForTask(dialog.pickDate());
        QCOMPARE(dialog.dateButton()->text(), QStringLiteral("05/03/2026"));
        QVERIFY(dialog.saveButton()->isEnabled());
        // Goes to a stage without a date and back. The earlier date must not return with the
        // stage, so saving is blocked again until a new one is picked.
        dialog.setStage(DefectsWorkflowStage::arrangeMeeting);
        dialog.setStage(DefectsWorkflowStage::meetingScheduled);
        QCOMPARE(dialog.completionState().scheduledDate, std::optional<QDate>());
        QVERIFY(!dialog.saveButton()->isEnabled());
    }

    // "Add document" waits while a file uploads; the uploaded document turns the close-out green.
    void addDocument() {
        FakeDefectsStore store;
        store.evidence = {evidenceFile(QStringLiteral("Handover certificate.pdf"))};
        DefectsWorkflowDialog dialog(m_screen.get(), QStringLiteral("p-1"), {}, 0, store.services());
        // Lets the fake upload look at the button and spinner while addHandoverDocument is waiting
        // for it.
        store.dialog = &dialog;
        dialog.show();
        dialog.setStage(DefectsWorkflowStage::completed);
        QVERIFY(!dialog.noDocumentsLabel()->isHidden());
        // There are no open snags here, so the missing document is the only thing holding back the
        // save. That is why one upload is enough to enable it further down.
        QVERIFY(!dialog.saveButton()->isEnabled());
        waitForTask(dialog.addHandoverDocument());
        QCOMPARE(store.addEnabledWhileUploading, QList<bool>{false});
        QCOMPARE(store.spinnerWhileUploading, QList<bool>{true});
        QVERIFY(dialog.addDocumentButton()->isEnabled());
        QVERIFY(dialog.noDocumentsLabel()->isHidden());
        QCOMPARE(dialog.uploadedPaths(), store.uploads);
        const DefectsWorkflowState state = dialog.completionState();
        QCOMPARE(state.handoverDocuments.size(), 1);
        QCOMPARE(state.handoverDocuments.first().type, CompletionEvidenceType::handover);
        QCOMPARE(state.handoverDocuments.first().certificateDate, std::optional<QDate>(QDate(2026, 3, 1)));
        QCOMPARE(state.handoverDocuments.first().reference, std::optional<QString>("HC-1"));
        // findChild returns a single match, which is unambiguous here because the dialog lists
        // just one document.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("documentType"))->text(),
                 QStringLiteral("Handover Certificate"));
        QCOMPARE(dialog.closeOutLabel()->property("notice").toString(), QStringLiteral("success"));
        QVERIFY(dialog.saveButton()->isEnabled());

        // A failed upload adds nothing and says so.
        CompletionEvidenceSelection broken = evidenceFile(QStringLiteral("x.pdf"));
        // These bytes lack the PDF header, so the fake upload throws. The document added before
        // must stay, and the message appears on the dialog because it is still open.
        broken.bytes = QByteArray("broken");
        store.evidence = {broken};
        waitForTask(dialog.addHandoverDocument());
        QCOMPARE(dialog.completionState().handoverDocuments.size(), 1);
        QCOMPARE(TransientMessage::current(&dialog)->text(), QStringLiteral("The document could not be uploaded."));
    }

    void viewDocument() {
        FakeDefectsStore store;
        DefectsWorkflowState current;
        current.handoverDocuments << storedEvidence();
        DefectsWorkflowDialog dialog(m_screen.get(), QStringLiteral("p-1"), current, 0, store.services());
        dialog.show();
        waitForTask(dialog.viewCompletionEvidence(0));
        QCOMPARE(store.shown, QList<QByteArray>{workflowPdf});
        // The download succeeds but validate rejects the content, so shown stays at one entry. The
        // user gets the same message as for a connection problem.
        store.downloaded = "<html>";
        waitForTask(dialog.viewCompletionEvidence(0));
        QCOMPARE(store.shown.size(), 1);
        QCOMPARE(TransientMessage::current(&dialog)->text(),
                 QStringLiteral("The completion document could not be opened. Check the connection and try again."));
    }

    void cancelRemovesUploads() {
        FakeDefectsStore store;
        store.evidence = {evidenceFile(QStringLiteral("one.pdf")), evidenceFile(QStringLiteral("two.pdf"))};
        const WorkflowRow row = workflowRow();
        // The flow stays pending while its dialog is open. The test works the dialog first and
        // waits for the flow last, since removal of the uploads happens after the dialog closes.
        auto flow = changeDefectsWorkflow(m_screen.get(), row.project, row.defectsWorkflow, row.outstandingSnags(),
                                          store.services());
        DefectsWorkflowDialog *dialog = openDialog();
        QVERIFY(dialog);
        waitForTask(dialog->addHandoverDocument());
        waitForTask(dialog->addHandoverDocument());
        // Without this check the comparison of deleted and uploads below would also pass with two
        // empty lists.
        QCOMPARE(store.uploads.size(), 2);
        dialog->cancelButton()->click();
        waitForTask(std::move(flow));
        QCOMPARE(store.deleted, store.uploads);
        QVERIFY(store.saved.isEmpty());
    }

    // What is stored, removed and said after the dialog closes with a new state.
    void store_data() {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("uploads");
        QTest::addColumn<bool>("hadDocument");
        QTest::addColumn<QString>("failWith");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("restored");
        const int snagging = int(DefectsWorkflowStage::snaggingArranged);
        const int completed = int(DefectsWorkflowStage::completed);
        const QString failed = QStringLiteral("The defects stage could not be updated. Check the connection and try "
                                              "again.");
        QTest::newRow("snagging saved") << snagging << 0 << false << ""
                                        << "Defects stage updated to Snagging "
                                           "arranged for 05/03/2026."
                                        << false;
        QTest::newRow("completed") << completed << 1 << false << ""
                                   << "Mill Lane completed and removed from the Defects section." << false;
        QTest::newRow("completion refused") << completed << 1 << false << "refused"
                                            << "2 snags are still open on this project." << true;
        // The document already in the row lets the close-out pass with no upload, so this row
        // shows a restore with nothing to delete.
        QTest::newRow("completion fails without uploads") << completed << 0 << true << "network" << failed << true;
        QTest::newRow("stage fails after an upload") << snagging << 1 << false << "network" << failed << true;
        // The only failing row without a restore: neither a completion nor an uploaded file is
        // involved.
        QTest::newRow("stage fails without uploads") << snagging << 0 << false << "network" << failed << false;
    }
    void store() {
        QFETCH(int, stage);
        QFETCH(int, uploads);
        QFETCH(bool, hadDocument);
        QFETCH(QString, failWith);
        QFETCH(QString, message);
        QFETCH(bool, restored);
        FakeDefectsStore store;
        store.failWith = failWith;
        store.pickedDate = QDate(2026, 3, 5);
        // Queued before the flow starts; each addHandoverDocument call below takes one entry, so
        // both loops must run the same number of times.
        for (int i = 0; i < uploads; ++i) {
            store.evidence << evidenceFile(QStringLiteral("doc%1.pdf").arg(i));
        }
        const WorkflowRow row = workflowRow(0, hadDocument);
        auto flow = changeDefectsWorkflow(m_screen.get(), row.project, row.defectsWorkflow, row.outstandingSnags(),
                                          store.services());
        DefectsWorkflowDialog *dialog = openDialog();
        QVERIFY(dialog);
        dialog->setStage(DefectsWorkflowStage(stage));
        // A dated stage cannot be saved without its date. The other stages have no date to pick,
        // so the step is skipped for them.
        if (defects_stage::isDatedStage(DefectsWorkflowStage(stage))) {
            waitForTask(dialog->pickDate());
        }
        for (int i = 0; i < uploads; ++i) {
            waitForTask(dialog->addHandoverDocument());
        }
        // A click on a disabled button would be ignored and the dialog would stay open, leaving
        // the flow below waiting. This check fails the test at the real cause.
        QVERIFY(dialog->saveButton()->isEnabled());
        dialog->saveButton()->click();
        waitForTask(std::move(flow));

        // One entry is the attempt alone; two are the attempt followed by the old state.
        QCOMPARE(store.saved.size(), restored ? 2 : 1);
        const DefectsWorkflowState attempted = savedState(store.saved.first());
        QCOMPARE(int(attempted.stage), stage);
        // New uploads join the documents already there. With hadDocument and no upload the count
        // is 0 + 1 = 1, and with one upload and no earlier document it is 1 + 0 = 1.
        QCOMPARE(attempted.handoverDocuments.size(), uploads + (hadDocument ? 1 : 0));
        QVERIFY(attempted.updatedAt);
        if (restored) {
            // Compares the whole state, so a restore that kept the new stage, a new document or a
            // new time stamp would fail here.
            QCOMPARE(savedState(store.saved.last()), row.defectsWorkflow);
        }
        // A success deletes nothing. A failure deletes only this session's uploads: in "completion
        // fails without uploads" the list stays empty although the row has a stored document.
        QCOMPARE(store.deleted, failWith.isEmpty() ? QStringList() : store.uploads);
        QCOMPARE(shownMessage(), message);
    }

    void evidenceChoices() {
        // The answers of the file picker, in the order of the four pickPdf calls below. A fifth
        // call would take from an empty list, so adding a call means adding an answer.
        QList<std::optional<PickedCompletionPdf>> files{PickedCompletionPdf{"first.pdf", workflowPdf},
                                                        PickedCompletionPdf{"second.pdf", workflowPdf},
                                                        PickedCompletionPdf{"photo.jpg", "\xFF\xD8\xFF"}, std::nullopt};
        CompletionEvidenceServices services;
        services.pickPdf = [&]() -> QCoro::Task<std::optional<PickedCompletionPdf>> { co_return files.takeFirst(); };
        // Hands back the start date it was offered, which makes the dialog's choice of start
        // visible in the button text.
        services.pickDate = [](QWidget *, QDate initial, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
            co_return initial;
        };
        // Without a project the dialog only adds a document, so there is no button for going on
        // without one.
        CompletionEvidenceDialog dialog(m_screen.get(), std::nullopt, services);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Completion / Handover Document"));
        QVERIFY(!dialog.continueButton());
        QCOMPARE(dialog.uploadButton()->text(), QStringLiteral("Upload document"));
        QVERIFY(!dialog.uploadButton()->isEnabled());
        QCOMPARE(dialog.typeBox()->count(), 7);
        QCOMPARE(dialog.typeBox()->currentText(), QStringLiteral("Practical Completion Certificate"));

        waitForTask(dialog.pickPdf());
        // A second choice replaces the first instead of adding to it.
        waitForTask(dialog.pickPdf());
        QCOMPARE(dialog.fileButton()->text(), QStringLiteral("second.pdf"));
        QVERIFY(dialog.fileError()->isHidden());
        waitForTask(dialog.pickPdf()); // not a PDF: refused, the second kept
        QVERIFY(!dialog.fileError()->isHidden());
        QCOMPARE(dialog.fileError()->text(), QStringLiteral("The chosen file is not a PDF."));
        QCOMPARE(dialog.fileButton()->text(), QStringLiteral("second.pdf"));
        waitForTask(dialog.pickPdf()); // cancelled: kept
        QCOMPARE(dialog.fileButton()->text(), QStringLiteral("second.pdf"));

        QCOMPARE(dialog.dateButton()->text(), QStringLiteral("Add document date (optional)"));
        // With no project to take a date from, the picker starts at today, and the fake returns
        // exactly that.
        waitForTask(dialog.pickCertificateDate());
        QCOMPARE(dialog.dateButton()->text(),
                 QStringLiteral("Document date: ") + QDate::currentDate().toString(u"dd/MM/yyyy"));
        // An unknown text would give index -1 and clear the choice, which the type check on the
        // selection would catch.
        dialog.typeBox()->setCurrentIndex(dialog.typeBox()->findText(QStringLiteral("Non-Completion Certificate")));
        // A reference of blanks only counts as none, so the selection must carry no value, not an
        // empty or blank string.
        dialog.referenceEdit()->setText(QStringLiteral("   "));
        QVERIFY(dialog.uploadButton()->isEnabled());
        dialog.uploadButton()->click();
        const std::optional<CompletionEvidenceSelection> selection = dialog.selection();
        QVERIFY(selection);
        QCOMPARE(selection->type, CompletionEvidenceType::nonCompletion);
        QCOMPARE(selection->fileName, std::optional<QString>("second.pdf"));
        QCOMPARE(selection->bytes, std::optional<QByteArray>(workflowPdf));
        QCOMPARE(selection->reference, std::optional<QString>());
        QCOMPARE(selection->documentDate, std::optional<QDate>(QDate::currentDate()));
    }

    void evidenceWithProject() {
        Project project;
        project.projectName = QStringLiteral("Mill Lane");
        // Both dates are set to different days so the test can tell which one wins: the picker has
        // to start at the forecast, 1 September, not at the proposed 1 August.
        project.proposedHandoverDate = QDate(2026, 8, 1);
        project.forecastHandoverDate = QDate(2026, 9, 1);
        QList<QDate> starts;
        CompletionEvidenceServices services;
        services.pickPdf = []() -> QCoro::Task<std::optional<PickedCompletionPdf>> { co_return std::nullopt; };
        services.pickDate = [&](QWidget *, QDate initial, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
            starts << initial;
            // Notes the start and then cancels, so no document date is set by this call.
            co_return std::nullopt;
        };
        CompletionEvidenceDialog dialog(m_screen.get(), project, services);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Move to Defects Period"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("evidenceLead"))->text(),
                 QStringLiteral("Mill Lane is being moved from Active to Defects Period."));
        QCOMPARE(dialog.uploadButton()->text(), QStringLiteral("Upload and continue"));
        // Uploading needs a file, but with a project the user may also continue without one,
        // through the separate button used below.
        QVERIFY(!dialog.uploadButton()->isEnabled());
        waitForTask(dialog.pickCertificateDate());
        QCOMPARE(starts, QList<QDate>{QDate(2026, 9, 1)});
        // Typed in so that there is something to drop: a selection made without a file must not
        // carry the reference.
        dialog.referenceEdit()->setText(QStringLiteral("kept only with a file"));
        QVERIFY(dialog.continueButton());
        dialog.continueButton()->click();
        const std::optional<CompletionEvidenceSelection> selection = dialog.selection();
        QVERIFY(selection);
        QCOMPARE(selection->type, CompletionEvidenceType::practicalCompletion);
        // Only the type is left, at its default. The date was never set because the picker was
        // cancelled, whereas the reference was entered and has been discarded.
        QVERIFY(!selection->fileName && !selection->bytes && !selection->documentDate && !selection->reference);
    }
};

} // namespace

// The moc include below has to stay at the end of this .cpp, because the class with Q_OBJECT is
// defined here and not in a header.
PELLORIN_TEST_MAIN(TestDefectsWorkflowDialog)
#include "test_defects_workflow_dialog.moc"
