// The submission dialog with a fake picker and store: the save check, uploads in the picked order
// (empty files skipped, a failed batch listing nothing and leaving nothing stored), the uploading
// flag, removal that only takes the attachment off the copy, and a cancel that deletes what the
// dialog uploaded but keeps what the stored event names.

#include "features/project_events/presentation/eot_application_dialog.h"

#include "features/project_events/presentation/eot_letter_essentials_panel.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include <QPushButton>
#include <QTest>

#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;

namespace {

// Shared by the test and the coroutines below through a shared_ptr, so a coroutine that is still
// suspended keeps it alive. Tests set the picks and the flags, then read back the recorded paths.
struct FakeCorrespondenceStore {
    QList<QList<PickedCorrespondence>> picks; // one list per picker opening
    int pickerOpened = 0;
    QStringList uploaded; // paths, in order
    QStringList deleted;
    // Upload indexes start at 0, so the default of -1 never matches and no upload fails.
    int failUpload = -1; // the index (over all uploads) that fails
    // While this is true each upload waits before it records anything, which lets a test look at
    // the dialog in the middle of a batch.
    bool holdUploads = false;
};

// The pointer is taken by value because a coroutine copies its parameters into its frame, while a
// reference could dangle after a suspension.
QCoro::Task<QList<PickedCorrespondence>> fcsPick(std::shared_ptr<FakeCorrespondenceStore> store) {
    const int opening = store->pickerOpened++;
    // value() returns an empty list for an opening beyond those set up, so an unexpected extra
    // opening picks nothing instead of asserting.
    co_return store->picks.value(opening);
}

QCoro::Task<QString> fcsUpload(std::shared_ptr<FakeCorrespondenceStore> store, QString folder, QString fileName) {
    // Polls every 2 ms and gives control back to the event loop in between, so the test can click
    // and check while the upload is held.
    while (store->holdUploads) {
        co_await async::delay(std::chrono::milliseconds(2));
    }
    // Counts the uploads that succeeded so far, because a failed one adds no path. It is read
    // after the wait, so it reflects the order in which uploads get through.
    const qsizetype index = store->uploaded.size();
    if (index == store->failUpload) {
        // A failure does not raise the count, so the next upload would get the same index and fail
        // too. Resetting the value makes only one upload fail; a dialog that wrongly carried on
        // with a third file would then succeed and show up in the uploaded list.
        store->failUpload = -2;
        throw AppError(QStringLiteral("Storage is full."));
    }
    // The number keeps paths apart when names are equal: two uploads of a.pdf to folder F become
    // p1/F/1000-a.pdf and p1/F/1001-a.pdf.
    const QString path =
        QStringLiteral("p1/") + folder + QLatin1Char('/') + QString::number(1000 + index) + QLatin1Char('-') + fileName;
    store->uploaded << path;
    co_return path;
}

QCoro::Task<> fcsDelete(std::shared_ptr<FakeCorrespondenceStore> store, QStringList paths) {
    // Deletion is only recorded and the uploaded list is left alone, so tests can compare the two
    // lists to show that exactly the dialog's own files went.
    store->deleted << paths;
    co_return;
}

// The default bytes are not empty, since the dialog skips empty files. Pass an empty QByteArray to
// get a file that should be skipped.
PickedCorrespondence pdf(const QString &name, const QByteArray &bytes = QByteArrayLiteral("%PDF-1.4 letter")) {
    return PickedCorrespondence{name, bytes};
}

ProjectEventAttachment stored(const QString &name, const QString &path) {
    ProjectEventAttachment attachment;
    attachment.fileName = name;
    attachment.storagePath = path;
    attachment.uploadedAt = *Instant::parse(QStringLiteral("2025-03-01T09:00:00Z"));
    return attachment;
}

// Every value is fixed, including the attachment's upload time, so tests can call this again and
// compare the dialog's attachments with a fresh copy.
DelayEotEvent savedEvent() {
    DelayEotEvent event;
    event.id = QStringLiteral("delay-7");
    event.contractType = QStringLiteral("NEC");
    event.reference = QStringLiteral("CE-004");
    event.title = QStringLiteral("Late steel");
    event.letterRecipient = QStringLiteral("Project Manager");
    event.noticeDate = QDate(2025, 3, 4);
    event.attachments = {stored(QStringLiteral("letter.pdf"), QStringLiteral("p1/delay-7/1-letter.pdf"))};
    return event;
}

class TestEotApplicationDialog : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeCorrespondenceStore> store;
    std::unique_ptr<QWidget> window;

    // Opens the dialog with show(), which returns at once, so the test drives it from outside.
    // Each service is a fake that works on the store of the current test.
    EotApplicationDialog *openDialog(DelayEotEvent event, bool isNew = false) {
        EotApplicationRequest request;
        request.event = std::move(event);
        request.isNew = isNew;
        request.project.id = QStringLiteral("p1");
        // The lambdas capture this local copy rather than the test object, so an upload that
        // outlasts the test keeps its own store even after init() has replaced the member.
        std::shared_ptr<FakeCorrespondenceStore> fake = store;
        request.services.pickFiles = [fake](QWidget *) { return fcsPick(fake); };
        request.services.uploadPdf = [fake](QByteArray, QString folder, QString fileName, QString) {
            return fcsUpload(fake, folder, fileName);
        };
        request.services.deleteFiles = [fake](QStringList paths, QString) { return fcsDelete(fake, paths); };
        // A fixed clock, so the upload time given to new attachments can be checked exactly.
        request.services.now = [] { return QDateTime(QDate(2025, 3, 5), QTime(10, 30)); };
        auto *dialog = new EotApplicationDialog(window.get(), request);
        dialog->show();
        return dialog;
    }

    static QString shownMessage(QWidget *dialog) {
        // No message on show gives an empty string, so a missing message fails a comparison rather
        // than crashing the test.
        TransientMessage *message = TransientMessage::current(dialog);
        return message ? message->text() : QString();
    }

private Q_SLOTS:
    // Runs before each test and each data row, so picks, flags and recorded paths never carry
    // over.
    void init() {
        store = std::make_shared<FakeCorrespondenceStore>();
        window = std::make_unique<QWidget>();
        window->resize(1400, 1000);
        window->show();
    }
    void cleanup() { window.reset(); }

    void theFrameFitsTheWindow() {
        EotApplicationDialog *dialog = openDialog(savedEvent(), true);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Formal Submission Record"));
        // The 1400 by 1000 window has room for the full size.
        QCOMPARE(dialog->size(), QSize(1040, 860));
        QCOMPARE(dialog->saveButton()->width(), dialog->cancelButton()->width());
        window->resize(900, 700);
        EotApplicationDialog *narrow = openDialog(savedEvent(), false);
        QCOMPARE(narrow->windowTitle(), QStringLiteral("Edit Formal Submission"));
        // In a 900 by 700 window the dialog stays 48 smaller each way: 900 - 48 = 852 and 700 - 48
        // = 652.
        QCOMPARE(narrow->size(), QSize(852, 652));
    }

    void savingChecksTheRequiredFields() {
        DelayEotEvent event = savedEvent();
        // A reference of spaces must count as missing, just like the absent date, and the one
        // message names both fields.
        event.reference = QStringLiteral("   ");
        event.noticeDate.reset();
        EotApplicationDialog *dialog = openDialog(event);
        dialog->saveButton()->click();
        QVERIFY(dialog->isVisible());
        // A refused save leaves the dialog open with no result, so the same dialog can be
        // corrected and saved below.
        QVERIFY(!dialog->result());
        QCOMPARE(shownMessage(dialog), QStringLiteral("Complete the required fields: reference, submission date."));
        dialog->updateEvent([](DelayEotEvent &e) {
            e.reference = QStringLiteral("CE-005");
            e.noticeDate = QDate(2025, 3, 6);
        });
        dialog->saveButton()->click();
        QVERIFY(dialog->result());
        QCOMPARE(dialog->result()->event.reference, QStringLiteral("CE-005"));
        QVERIFY(store->deleted.isEmpty());
    }

    // Picked files go up in the picker's order; an empty one is skipped; two of one name are two
    // files, both listed under the name as picked.
    void uploadsFollowThePickedOrder() {
        store->picks = {{pdf(QStringLiteral("Reply (final).pdf")), pdf(QStringLiteral("empty.pdf"), QByteArray()),
                         pdf(QStringLiteral("Reply (final).pdf"))}};
        EotApplicationDialog *dialog = openDialog(savedEvent());
        async::waitForTask(dialog->uploadCorrespondence());
        const QList<ProjectEventAttachment> &files = dialog->event().attachments;
        QCOMPARE(files.size(), 3);
        QCOMPARE(files.at(0).fileName, QStringLiteral("letter.pdf"));
        QCOMPARE(files.at(1).fileName, QStringLiteral("Reply (final).pdf"));
        QCOMPARE(files.at(2).fileName, QStringLiteral("Reply (final).pdf"));
        // The empty file never reached the store, so the second and third attachments match
        // uploads 0 and 1.
        QCOMPARE(files.at(1).storagePath, store->uploaded.at(0));
        QCOMPARE(files.at(2).storagePath, store->uploaded.at(1));
        QVERIFY(files.at(1).storagePath != files.at(2).storagePath);
        QCOMPARE(files.at(1).uploadedAt.toUtc().toLocalTime(), QDateTime(QDate(2025, 3, 5), QTime(10, 30)));
        QVERIFY(!dialog->isUploading());
        // Counts only rows that are not hidden, because findChildren also returns hidden widgets
        // that are still in the panel.
        const auto shownRows = [dialog] {
            qsizetype rows = 0;
            for (QWidget *row : dialog->panel()->findChildren<QWidget *>(QStringLiteral("eotUploadedPdf"))) {
                rows += row->isVisibleTo(dialog) ? 1 : 0;
            }
            return rows;
        };
        // Retried through the event loop, so the rows may be rebuilt a little after the upload
        // task ends. The three are the stored letter and the two new files.
        QTRY_COMPARE(shownRows(), 3);
    }

    // The batch lists nothing and keeps nothing in storage; the message shows once.
    void aFailedUploadListsNothing() {
        store->picks = {{pdf(QStringLiteral("a.pdf")), pdf(QStringLiteral("b.pdf")), pdf(QStringLiteral("c.pdf"))}};
        // The first file goes up as index 0 and the second fails as index 1. The first must then
        // be deleted again, which leaves the event as it was opened.
        store->failUpload = 1;
        EotApplicationDialog *dialog = openDialog(savedEvent());
        async::waitForTask(dialog->uploadCorrespondence());
        QCOMPARE(dialog->event().attachments, savedEvent().attachments);
        QCOMPARE(store->uploaded.size(), 1); // the third was not tried
        QCOMPARE(store->deleted, store->uploaded);
        QCOMPARE(shownMessage(dialog), QStringLiteral("The PDF could not be uploaded. Storage is full."));
        QVERIFY(!dialog->isUploading());
        QVERIFY(dialog->panel()->uploadButton()->isEnabled());
    }

    // While a batch goes up, a second one does not start; the picker itself opens.
    void oneBatchAtATime() {
        store->picks = {{pdf(QStringLiteral("a.pdf"))}, {pdf(QStringLiteral("b.pdf"))}};
        // Set before the click, or the batch could finish before the uploading state is seen.
        store->holdUploads = true;
        EotApplicationDialog *dialog = openDialog(savedEvent());
        dialog->panel()->uploadButton()->click();
        QTRY_VERIFY(dialog->isUploading());
        QCOMPARE(writtenText(dialog->panel()->uploadButton()), QStringLiteral("Uploading..."));
        QVERIFY(!dialog->panel()->uploadButton()->isEnabled());
        // This second call has to return while the first batch is still held. The picker count of
        // 1 shows that it stopped before asking for files.
        async::waitForTask(dialog->uploadCorrespondence());
        QCOMPARE(store->pickerOpened, 1);
        // Other fields stay editable meanwhile.
        dialog->updateEvent([](DelayEotEvent &e) { e.title = QStringLiteral("Late steel frame"); });
        store->holdUploads = false;
        QTRY_VERIFY(!dialog->isUploading());
        // The stored letter and a.pdf. The title check that follows shows that the finished batch
        // is added to the event as it stands now and does not put back the copy from before the
        // edit.
        QCOMPARE(dialog->event().attachments.size(), 2);
        QCOMPARE(dialog->event().title, QStringLiteral("Late steel frame"));
        QCOMPARE(writtenText(dialog->panel()->uploadButton()), QStringLiteral("Upload PDF"));
    }

    // Removal takes every attachment of the path off the copy and deletes nothing: the stored
    // event still names the file. A cancel then keeps it.
    void removalWaitsForTheSave() {
        DelayEotEvent event = savedEvent();
        // The copy shares its path with letter.pdf, so one removal must take off both entries and
        // leave only reply.pdf.
        event.attachments << stored(QStringLiteral("letter copy.pdf"), QStringLiteral("p1/delay-7/1-letter.pdf"))
                          << stored(QStringLiteral("reply.pdf"), QStringLiteral("p1/delay-7/2-reply.pdf"));
        EotApplicationDialog *dialog = openDialog(event);
        QList<QAbstractButton *> removes =
            dialog->panel()->findChildren<QAbstractButton *>(QStringLiteral("eotRemoveUploadedPdf"));
        QCOMPARE(removes.size(), 3);
        removes.first()->click();
        QCOMPARE(dialog->event().attachments.size(), 1);
        QCOMPARE(dialog->event().attachments.first().fileName, QStringLiteral("reply.pdf"));
        QVERIFY(store->deleted.isEmpty());

        // The dialog may be deleted once it closes. The QPointer then turns null, and the wait
        // accepts either a deleted or a hidden dialog.
        QPointer<EotApplicationDialog> cancelled(dialog);
        dialog->cancelButton()->click();
        QTRY_VERIFY(!cancelled || !cancelled->isVisible());
        QVERIFY(store->deleted.isEmpty());

        // Opened from the same local event, which still has all three attachments because the
        // first dialog changed only its own copy.
        EotApplicationDialog *saving = openDialog(event);
        saving->removeCorrespondence(event.attachments.last());
        saving->saveButton()->click();
        QVERIFY(saving->result());
        // The save hands the removed path to the caller instead of deleting the file, as the empty
        // deleted list below confirms.
        QCOMPARE(saving->result()->removedPaths, QStringList{"p1/delay-7/2-reply.pdf"});
        QCOMPARE(saving->result()->event.attachments.size(), 2);
        QVERIFY(store->deleted.isEmpty());
    }

    // Files uploaded in a dialog closed without saving are deleted; the stored event's are kept.
    void closingWithoutSavingDeletesItsUploads_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("close button") << "close";
        QTest::newRow("escape") << "escape";
    }
    void closingWithoutSavingDeletesItsUploads() {
        QFETCH(QString, how);
        store->picks = {{pdf(QStringLiteral("a.pdf"))}};
        EotApplicationDialog *dialog = openDialog(savedEvent());
        async::waitForTask(dialog->uploadCorrespondence());
        QCOMPARE(store->uploaded.size(), 1);
        QPointer<EotApplicationDialog> guard(dialog);
        if (how == u"cancel") {
            dialog->cancelButton()->click();
        } else if (how == u"close") {
            // Found by object name, so renaming the button in the dialog would make this lookup
            // return null and crash the row.
            dialog->findChild<QAbstractButton *>(QStringLiteral("eotApplicationClose"))->click();
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        QTRY_VERIFY(!guard || !guard->isVisible());
        // Equal lists mean that the new upload was deleted and the path of the stored letter was
        // not.
        QCOMPARE(store->deleted, store->uploaded);
        QVERIFY(!guard || !guard->result());
    }

    // A save while a batch goes up hands back the event without it, and the batch's files go.
    void aBatchStillRunningAtTheSaveIsDropped() {
        store->picks = {{pdf(QStringLiteral("a.pdf"))}};
        store->holdUploads = true;
        EotApplicationDialog *dialog = openDialog(savedEvent());
        dialog->panel()->uploadButton()->click();
        QTRY_VERIFY(dialog->isUploading());
        dialog->saveButton()->click();
        // Checked while the upload is still held, so the save does not wait for the batch to end.
        QVERIFY(dialog->result());
        QCOMPARE(dialog->result()->event.attachments, savedEvent().attachments);
        // The held upload now completes although the dialog has already been saved. Its path first
        // appears as uploaded and then as deleted, so no file is left that the saved event does
        // not name.
        store->holdUploads = false;
        QTRY_COMPARE(store->uploaded.size(), 1);
        QTRY_COMPARE(store->deleted, store->uploaded);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestEotApplicationDialog)
#include "test_eot_application_dialog.moc"
