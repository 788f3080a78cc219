// The Commercial tab's project documents and evidence log: what its rows and count say, the upload
// dialog's choices, and an upload from the rendered tab through the bucket and the defects workflow
// document (faked), with the failures that must leave neither a stray file nor a lost change.

#include "composed_app.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "features/reports/domain/handover_documents.h"
#include "features/reports/presentation/handover_document_log.h"
#include "features/reports/presentation/project_reports_page.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"
#include "state/provider.h"

#include "test_registry.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// The file name and storage path are the same for each document made here, so tests that hold
// several tell them apart by the reference they set. Without a date the certificate date stays
// unset, which is the case where the upload time decides the order.
ProjectCompletionEvidence handoverDocument(CompletionEvidenceType type, const QString &uploaded,
                                           std::optional<QDate> date = std::nullopt) {
    ProjectCompletionEvidence document;
    document.type = type;
    document.fileName = QStringLiteral("doc.pdf");
    document.storagePath = QStringLiteral("p-1/completion-evidence/1-doc.pdf");
    document.uploadedAt = QDateTime::fromString(uploaded, Qt::ISODate);
    document.certificateDate = date;
    return document;
}

// The bucket and the workflow document in memory, with the failures a test asks for.
struct HandoverCalls {
    // An empty list stands for a project with nothing stored. An empty string in the list is
    // different: a read that succeeds and returns blank text.
    QStringList workflowTexts; // answered in turn, the last one again and again
    int workflowReads = 0;
    std::optional<QString> readFailure;
    // Counted from 0 and used only when readFailure is set: 0 fails from the log's first read on,
    // 1 lets that read through and fails the next.
    int failFrom = 0; // the first read that fails
    std::optional<QString> saveFailure;
    std::optional<QString> downloadFailure;
    QStringList uploads; // "folder/name"
    QStringList deletes;
    QStringList saves; // the JSON saved
    QList<QByteArray> previews;
    // What the file picker answers; unset means the user dismissed it. It is read when the picker
    // is called, so a test can change it between two picks.
    std::optional<PickedHandoverPdf> picked;
};

// Failed reads count as turns too. With two texts, turns 0, 1 and 2 give the first, the second and
// the second again. The shared pointer is taken by value, so the coroutine keeps the calls alive
// if it is suspended.
QCoro::Task<std::optional<QString>> workflowRead(std::shared_ptr<HandoverCalls> calls) {
    const int turn = calls->workflowReads++;
    if (calls->readFailure && turn >= calls->failFrom) {
        // Thrown inside a coroutine, so the error travels in the task and reaches the page where
        // it awaits the read, as a failing backend's would.
        throw AppError(*calls->readFailure);
    }
    if (calls->workflowTexts.isEmpty()) {
        co_return std::nullopt;
    }
    co_return calls->workflowTexts.value(std::min<qsizetype>(turn, calls->workflowTexts.size() - 1));
}

// The failure comes before anything is recorded, so an empty saves list proves that nothing was
// stored. A save that succeeds replaces the whole list of texts, and reads after it return the
// saved JSON whatever their turn.
QCoro::Task<> workflowSave(std::shared_ptr<HandoverCalls> calls, QString json) {
    if (calls->saveFailure) {
        throw AppError(*calls->saveFailure);
    }
    calls->saves << json;
    calls->workflowTexts = {json};
    co_return;
}

// Notes the folder and name as asked for but returns the full storage path with a fixed number in
// front of the name: "pc.pdf" for p-1 gives "p-1/completion-evidence/1700000000000000-pc.pdf".
// Tests can then compare stored and deleted paths exactly.
QCoro::Task<QString> bucketUpload(std::shared_ptr<HandoverCalls> calls, QString folder, QString name,
                                  QString projectId) {
    calls->uploads << folder + QLatin1Char('/') + name;
    co_return projectId + QLatin1Char('/') + folder + QStringLiteral("/1700000000000000-") + name;
}

QCoro::Task<> bucketDelete(std::shared_ptr<HandoverCalls> calls, QStringList paths) {
    calls->deletes << paths;
    co_return;
}

// The path is put into the bytes, so the preview that follows shows which file was fetched.
QCoro::Task<QByteArray> bucketDownload(std::shared_ptr<HandoverCalls> calls, QString path) {
    if (calls->downloadFailure) {
        throw AppError(*calls->downloadFailure);
    }
    co_return QByteArray("%PDF-") + path.toUtf8();
}

QCoro::Task<> shown(std::shared_ptr<HandoverCalls> calls, QByteArray bytes) {
    calls->previews << bytes;
    co_return;
}

QCoro::Task<std::optional<PickedHandoverPdf>> pickedPdf(std::shared_ptr<HandoverCalls> calls) {
    co_return calls->picked;
}

// A date picker that is always dismissed.
QCoro::Task<std::optional<QDate>> noDate(QWidget *, QDate, QDate, QDate) { co_return std::nullopt; }

struct HandoverHost {
    std::shared_ptr<HandoverCalls> calls = std::make_shared<HandoverCalls>();
    testing::ComposedHost host;

    // Binds the fakes before the page is built, because the page may start reading as soon as it
    // exists. A test must fill in the calls its first read depends on before open(); later changes
    // still take effect, since the fakes share the same object.
    ProjectReportsPage *open() {
        const std::shared_ptr<HandoverCalls> shared = calls;
        ProjectReportSources sources;
        // These lambdas are plain functions that hand the shared pointer on as an argument.
        // Written as coroutines themselves, they would read their captures from the closure, which
        // may be gone by the time a suspended task resumes.
        sources.loadDefectsWorkflowJson = [shared](QString) { return workflowRead(shared); };
        sources.saveDefectsWorkflowJson = [shared](QString, QString json) { return workflowSave(shared, json); };
        sources.uploadCorrespondencePdf = [shared](QByteArray, QString folder, QString name, QString projectId) {
            return bucketUpload(shared, folder, name, projectId);
        };
        sources.deleteCorrespondenceFiles = [shared](QStringList paths, QString) {
            return bucketDelete(shared, paths);
        };
        sources.downloadCorrespondencePdf = [shared](QString path, QString) { return bucketDownload(shared, path); };
        sources.previewPdf = [shared](QByteArray bytes) { return shown(shared, bytes); };
        host.bind(projectReportSourcesPort, sources);
        host.bind(handoverPdfPickerPort, HandoverPdfPicker([shared] { return pickedPdf(shared); }));
        // The project and its action items come from memory as well, so the page needs no backend.
        // The project takes the id it was asked for, and the list of items is empty.
        host.container().overrideFamily(projectProvider,
                                        state::FutureProviderFamily<Project, QString>(
                                            [](state::Ref &, QString id) -> QCoro::Task<Project> {
                                                Project project;
                                                project.id = id;
                                                project.projectName = QStringLiteral("Harbour View Flats");
                                                co_return project;
                                            },
                                            state::Lifetime::AutoDispose, QStringLiteral("projectProvider")));
        host.container().overrideFamily(
            projectActionItemsProvider,
            state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                [](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> { co_return {}; },
                state::Lifetime::AutoDispose, QStringLiteral("projectActionItemsProvider")));
        // Opened directly on the commercial tab, where the document log is looked up;
        // documentLog() gives null as long as the page has no such widget.
        auto *page =
            new ProjectReportsPage({QStringLiteral("p-1"), QStringLiteral("commercial"), std::nullopt}, host.window());
        host.window()->resize(1200, 900);
        host.window()->show();
        page->resize(1200, 900);
        page->show();
        return page;
    }
};

CompletionHandoverDocumentLog *documentLog(const ProjectReportsPage *page) {
    return page->findChild<CompletionHandoverDocumentLog *>();
}

// Tests poll this after open(). A read that failed counts as loaded too, since it is no longer
// loading, so the failure rows can wait in the same way.
bool loaded(const ProjectReportsPage *page) {
    const CompletionHandoverDocumentLog *log = documentLog(page);
    return log && !log->workflow().isLoading();
}

// The first label of that name under the root, or an empty string when there is none, so a missing
// label shows up as a failed comparison and not as a crash. Where rows repeat a name, pass the row
// as the root.
QString labelText(const QWidget *root, const QString &name) {
    const QLabel *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

QString noticeOn(const QWidget *widget) {
    const TransientMessage *message = TransientMessage::current(widget);
    return message ? message->text() : QString();
}

// Presses "Upload document" on the rendered tab and answers the dialog it opens.
ReportHandoverUploadDialog *startUpload(const ProjectReportsPage *page) {
    documentLog(page)->findChild<PellorinButton *>(QStringLiteral("handoverUploadDocument"))->click();
    ReportHandoverUploadDialog *dialog = nullptr;
    // The dialog need not exist when click() returns, so events are processed for up to 50 rounds
    // until it is found. After that the result is null, which callers check before using it.
    for (int i = 0; i < 50 && !dialog; ++i) {
        QCoreApplication::processEvents();
        dialog = page->findChild<ReportHandoverUploadDialog *>();
    }
    return dialog;
}

// Text that is not a JSON object gives an empty object, so the comparisons on its fields fail.
QJsonObject savedState(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

// What another user has stored in the meantime: a stage and a date that the log did not see on its
// first read.
const QString scheduledElsewhere =
    QStringLiteral(R"({"stage": "meeting_scheduled", "scheduledDate": "2026-06-01", "handoverDocuments": []})");

class TestHandoverDocumentLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countsAndRows() {
        QCOMPARE(handover_documents::documentCount(0), QStringLiteral("0 documents"));
        QCOMPARE(handover_documents::documentCount(1), QStringLiteral("1 document"));
        QCOMPARE(handover_documents::documentCount(2), QStringLiteral("2 documents"));
        ProjectCompletionEvidence document =
            handoverDocument(CompletionEvidenceType::letterOfIntent, "2026-03-01T09:00:00Z");
        document.fileName = QStringLiteral("loi.pdf");
        document.reference = QStringLiteral("LOI-4");
        // The parts are reference, document date and file name, and a part that is unset takes its
        // separator with it.
        QCOMPARE(handover_documents::rowText(document), QStringLiteral("LOI-4  •  loi.pdf"));
        // 3 February, so that "03/02/2026" proves the day comes first.
        document.certificateDate = QDate(2026, 2, 3);
        QCOMPARE(handover_documents::rowText(document), QStringLiteral("LOI-4  •  03/02/2026  •  loi.pdf"));
        document.reference.reset();
        QCOMPARE(handover_documents::rowText(document), QStringLiteral("03/02/2026  •  loi.pdf"));
    }

    // A contract award comes before a letter of intent whatever the dates; one type goes by document
    // date, or by upload time when there is none.
    void rowsFollowTheContract() {
        HandoverHost handover;
        // The letter of intent is dated a year before the award yet must follow it. Of the two
        // completion certificates the undated one goes by its upload on 10 April and so precedes
        // the one dated 20 April.
        QList<ProjectCompletionEvidence> documents{
            handoverDocument(CompletionEvidenceType::letterOfIntent, "2026-01-01T09:00:00Z", QDate(2025, 1, 1)),
            handoverDocument(CompletionEvidenceType::practicalCompletion, "2026-05-01T09:00:00Z", QDate(2026, 4, 20)),
            handoverDocument(CompletionEvidenceType::contractAward, "2026-02-01T09:00:00Z", QDate(2026, 2, 1)),
            handoverDocument(CompletionEvidenceType::practicalCompletion, "2026-04-10T09:00:00Z"),
        };
        documents[0].reference = QStringLiteral("LOI");
        documents[1].reference = QStringLiteral("PC-dated");
        documents[2].reference = QStringLiteral("AWARD");
        documents[3].reference = QStringLiteral("PC-uploaded");
        DefectsWorkflowState state;
        state.handoverDocuments = documents;
        // The documents go through toJson() and are read back by the page, so this also covers
        // their type, dates and reference surviving the stored form.
        handover.calls->workflowTexts = {QString::fromUtf8(QJsonDocument(state.toJson()).toJson())};
        ProjectReportsPage *page = handover.open();
        QTRY_VERIFY(loaded(page));
        QStringList references;
        // Rows are taken in the order of the widget tree, and the text before the first separator
        // is the reference. That holds because all four documents have one; without it the date or
        // file name would come first.
        for (const QWidget *row : documentLog(page)->findChildren<QWidget *>(QStringLiteral("handoverRow"))) {
            references << labelText(row, QStringLiteral("handoverDetail")).section(QStringLiteral("  •  "), 0, 0);
        }
        QCOMPARE(references, QStringList({"AWARD", "LOI", "PC-uploaded", "PC-dated"}));
        QCOMPARE(labelText(documentLog(page), QStringLiteral("handoverCount")), QStringLiteral("4 documents"));
        // The lookup stops at the first label of this name, so this is the top row's type.
        QCOMPARE(labelText(documentLog(page), QStringLiteral("handoverType")), QStringLiteral("Contract Award Letter"));
    }

    void theLogStates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("count");
        QTest::newRow("nothing stored") << "" << false << "handoverEmpty"
                                        << "0 documents";
        // Broken text is shown as an empty log, not as a failure; the failure state is kept for a
        // read that throws.
        QTest::newRow("unreadable") << "{not json" << false << "handoverEmpty"
                                    << "0 documents";
        QTest::newRow("one document")
            << R"({"handoverDocuments": [{"type": "handover", "fileName": "h.pdf", "storagePath": "p-1/completion-evidence/1-h.pdf", "uploadedAt": "2026-03-01T09:00:00Z"}]})"
            << false << "handoverRow"
            << "1 document";
        QTest::newRow("a failed read") << "" << true << "handoverFailure"
                                       << "0 documents";
    }
    void theLogStates() {
        QFETCH(QString, text);
        QFETCH(bool, fails);
        // The object name of the widget that must be present. Inside this function it hides the
        // fake viewer of the same name.
        QFETCH(QString, shown);
        QFETCH(QString, count);
        HandoverHost handover;
        // Blank text leaves the list empty, so the read answers that nothing is stored.
        if (!text.isEmpty()) {
            handover.calls->workflowTexts = {text};
        }
        if (fails) {
            handover.calls->readFailure = QStringLiteral("Offline.");
        }
        ProjectReportsPage *page = handover.open();
        QTRY_VERIFY(loaded(page));
        QVERIFY(documentLog(page)->findChild<QWidget *>(shown));
        QCOMPARE(labelText(documentLog(page), QStringLiteral("handoverCount")), count);
        // The button is enabled in all four states, even after a failed read;
        // aFailedUploadLeavesNoFile() covers what an upload does then.
        QVERIFY(documentLog(page)->findChild<PellorinButton *>(QStringLiteral("handoverUploadDocument"))->isEnabled());
    }

    // The dialog's choices: the button waits for a PDF, a file that is not one is refused, a blank
    // reference is none.
    void theDialogChooses() {
        auto calls = std::make_shared<HandoverCalls>();
        // Built without the page, with the pickers passed in directly. waitForTask() returns when
        // the pick is finished, so the button can be checked on the next line.
        ReportHandoverUploadDialog dialog(nullptr, ReportHandoverPickers{[calls] { return pickedPdf(calls); }, noDate});
        QCOMPARE(dialog.typeBox()->count(), 11);
        QCOMPARE(dialog.typeBox()->itemText(0), QStringLiteral("Letter of Intent (LOI)"));
        QCOMPARE(dialog.typeBox()->itemText(10), QStringLiteral("Other completion evidence"));
        // The preselected type is not the first in the list, so an upload without touching the box
        // is filed as practical completion.
        QCOMPARE(dialog.typeBox()->currentText(), QStringLiteral("Practical Completion Certificate"));
        QVERIFY(!dialog.uploadButton()->isEnabled());
        // Neither the name nor the content is that of a PDF. The refusal leaves the button's
        // prompt in place, as if nothing had been picked.
        calls->picked = PickedHandoverPdf{QStringLiteral("notes.txt"), QByteArray("plain text")};
        async::waitForTask(dialog.pickPdf());
        QVERIFY(!dialog.uploadButton()->isEnabled());
        QCOMPARE(dialog.fileButton()->text(), QStringLiteral("Choose document PDF"));
        calls->picked = PickedHandoverPdf{QStringLiteral("pc.pdf"), QByteArray("%PDF-1.7 pc")};
        async::waitForTask(dialog.pickPdf());
        QVERIFY(dialog.uploadButton()->isEnabled());
        QCOMPARE(dialog.fileButton()->text(), QStringLiteral("pc.pdf"));
        calls->picked.reset();
        async::waitForTask(dialog.pickPdf()); // dismissed: the choice stays
        QCOMPARE(dialog.fileButton()->text(), QStringLiteral("pc.pdf"));
        // A dismissed date picker leaves the date unset and the prompt unchanged.
        async::waitForTask(dialog.pickDocumentDate());
        QCOMPARE(dialog.dateButton()->text(), QStringLiteral("Add document date (optional)"));
        dialog.referenceEdit()->setText(QStringLiteral("   "));
        // The selection is read after upload(), which turns the three spaces into no reference at
        // all and carries the bytes of the last accepted file.
        dialog.upload();
        QVERIFY(dialog.selection());
        QCOMPARE(dialog.selection()->reference, std::optional<QString>());
        QCOMPARE(dialog.selection()->type, CompletionEvidenceType::practicalCompletion);
        QCOMPARE(dialog.selection()->bytes, QByteArray("%PDF-1.7 pc"));
    }

    // Uploaded from the tab: stored under the project's folder and appended to the workflow as it
    // stands after the upload, so a stage set elsewhere since the log loaded survives.
    void anUploadKeepsChangesMadeElsewhere() {
        HandoverHost handover;
        // The first read, when the log loads, gets blank text and shows 0 documents. The second
        // comes after the upload and gets the scheduled stage. Appending to what the log had
        // loaded would save a workflow without that stage.
        handover.calls->workflowTexts = {QString(), scheduledElsewhere};
        handover.calls->picked = PickedHandoverPdf{QStringLiteral("Handover cert.pdf"), QByteArray("%PDF-1.7 h")};
        ProjectReportsPage *page = handover.open();
        QTRY_VERIFY(loaded(page));
        QCOMPARE(labelText(documentLog(page), QStringLiteral("handoverCount")), QStringLiteral("0 documents"));
        ReportHandoverUploadDialog *dialog = startUpload(page);
        QVERIFY(dialog);
        // The box keeps the type as an int in its item data, so the entry is found by value and
        // not by its label or position.
        dialog->typeBox()->setCurrentIndex(dialog->typeBox()->findData(int(CompletionEvidenceType::handover)));
        dialog->referenceEdit()->setText(QStringLiteral(" HC-1 "));
        dialog->fileButton()->click();
        QTRY_VERIFY(dialog->uploadButton()->isEnabled());
        dialog->uploadButton()->click();
        // The upload, fresh read and save are tasks that finish after click() returns, so the test
        // polls for the save. Once it is there, the upload has been recorded too.
        QTRY_COMPARE(handover.calls->saves.size(), 1);
        QCOMPARE(handover.calls->uploads, QStringList{"completion-evidence/Handover cert.pdf"});
        const QJsonObject saved = savedState(handover.calls->saves.first());
        QCOMPARE(saved.value(QStringLiteral("stage")).toString(), QStringLiteral("meeting_scheduled"));
        const DefectsWorkflowState state = DefectsWorkflowState::fromJson(saved);
        QCOMPARE(state.scheduledDate, std::optional<QDate>(QDate(2026, 6, 1)));
        QCOMPARE(state.handoverDocuments.size(), 1);
        QCOMPARE(state.handoverDocuments.first().type, CompletionEvidenceType::handover);
        QCOMPARE(state.handoverDocuments.first().fileName, QStringLiteral("Handover cert.pdf"));
        // The blanks around " HC-1 " typed above are trimmed.
        QCOMPARE(state.handoverDocuments.first().reference, std::optional<QString>("HC-1"));
        // The path the bucket answered is what gets stored, not one put together from the file
        // name; opening or deleting the document later depends on it.
        QCOMPARE(state.handoverDocuments.first().storagePath,
                 QStringLiteral("p-1/completion-evidence/1700000000000000-Handover cert.pdf"));
        // Polled again because the tab refreshes after the save; reads now return the saved JSON
        // with its one document.
        QTRY_COMPARE(labelText(documentLog(page), QStringLiteral("handoverCount")), QStringLiteral("1 document"));
        QCOMPARE(noticeOn(documentLog(page)), QStringLiteral("Handover cert.pdf uploaded."));
        QVERIFY(handover.calls->deletes.isEmpty());
    }

    // A save or fresh read that fails removes the file just stored and says so; a cancelled dialog
    // does nothing.
    void aFailedUploadLeavesNoFile_data() {
        QTest::addColumn<int>("failure"); // 0 cancel, 1 save, 2 the fresh read, 3 the log's read
        QTest::newRow("cancelled") << 0;
        QTest::newRow("the save fails") << 1;
        QTest::newRow("the fresh read fails") << 2;
        QTest::newRow("the log could not be read") << 3;
    }
    void aFailedUploadLeavesNoFile() {
        QFETCH(int, failure);
        HandoverHost handover;
        handover.calls->picked = PickedHandoverPdf{QStringLiteral("pc.pdf"), QByteArray("%PDF-1.7 pc")};
        if (failure == 1) {
            handover.calls->saveFailure = QStringLiteral("Conflict.");
        }
        if (failure >= 2) {
            handover.calls->readFailure = QStringLiteral("Offline.");
            // For 2 the log loads and the read after the upload fails. For 3 the log's own read
            // fails, and so do those after it.
            handover.calls->failFrom = failure == 2 ? 1 : 0;
        }
        ProjectReportsPage *page = handover.open();
        QTRY_VERIFY(loaded(page));
        ReportHandoverUploadDialog *dialog = startUpload(page);
        QVERIFY(dialog);
        if (failure == 0) {
            // A PDF was ready to be picked, but the dialog closes without a selection, so nothing
            // may reach the bucket and the button must be usable again.
            dialog->reject();
            QTRY_VERIFY(!page->findChild<ReportHandoverUploadDialog *>());
            QVERIFY(handover.calls->uploads.isEmpty());
            QVERIFY(
                documentLog(page)->findChild<PellorinButton *>(QStringLiteral("handoverUploadDocument"))->isEnabled());
            return;
        }
        dialog->fileButton()->click();
        QTRY_VERIFY(dialog->uploadButton()->isEnabled());
        dialog->uploadButton()->click();
        // One message for all three failures; the text of the error itself, such as "Conflict.",
        // is not what the user sees.
        QTRY_COMPARE(noticeOn(documentLog(page)), QStringLiteral("The document could not be uploaded."));
        QVERIFY(handover.calls->saves.isEmpty());
        // A log that could not be read uploads nothing; a later failure removes what was stored.
        const QStringList stored{"p-1/completion-evidence/1700000000000000-pc.pdf"};
        QCOMPARE(handover.calls->uploads.size(), failure == 3 ? 0 : 1);
        // The deleted path must be the one the upload returned, including the number in front of
        // the name, or the stored file would stay behind.
        QCOMPARE(handover.calls->deletes, failure == 3 ? QStringList() : stored);
        // The flag must drop after a failure too, otherwise the tab would go on as if the upload
        // were still running.
        QVERIFY(!documentLog(page)->uploading());
    }

    void openingADocument() {
        HandoverHost handover;
        handover.calls->workflowTexts = {QStringLiteral(
            R"({"handoverDocuments": [{"type": "handover", "fileName": "h.pdf", "storagePath": "p-1/completion-evidence/1-h.pdf", "uploadedAt": "2026-03-01T09:00:00Z"}]})")};
        ProjectReportsPage *page = handover.open();
        QTRY_VERIFY(loaded(page));
        auto *open = documentLog(page)->findChild<PellorinButton *>(QStringLiteral("handoverOpen"));
        open->click();
        // The fake download returns the path behind the PDF marker, so this one comparison shows
        // that the row's own storage path was fetched and that its bytes went to the viewer.
        QTRY_COMPARE(handover.calls->previews, QList<QByteArray>{QByteArray("%PDF-p-1/completion-evidence/1-h.pdf")});
        // Set after the first preview has arrived, so it affects the second click alone. The
        // button is looked up anew, which keeps the test independent of whether the row was
        // rebuilt.
        handover.calls->downloadFailure = QStringLiteral("Not found.");
        documentLog(page)->findChild<PellorinButton *>(QStringLiteral("handoverOpen"))->click();
        QTRY_COMPARE(noticeOn(documentLog(page)),
                     QStringLiteral("The document could not be opened. Check the connection and try again."));
    }
};

} // namespace

// As this class also sits in a source file, the .moc include below supplies its meta-object; Qt
// Test uses it to pair a test with the slot of the same name ending in _data.
PELLORIN_TEST_MAIN(TestHandoverDocumentLog)
#include "test_handover_document_log.moc"
