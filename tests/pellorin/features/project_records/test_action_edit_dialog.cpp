// The record editor on screen with stand-in services: which parts each type shows, the date
// buttons, the photo strip, and the RFI evidence files (uploads, a failed pick, removal, opening).

#include "core/errors/app_error.h"
#include "model/records/domain/inline_images.h"
#include "features/project_records/presentation/action_edit_dialog.h"
#include "features/project_records/presentation/record_row_card.h"
#include "record_fixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <utility>

#include "event_turns.h"
#include "test_registry.h"
#include "picture_data.h"

namespace {
namespace actioneditdialogtest {

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::recordfixtures;

// The "Discard changes?" question, when it is open.
QDialog *discardQuestion() {
    // The question is looked up among the application's top-level windows by object name. The
    // visibility check matters because a closed dialog can stay in that list until it is
    // destroyed, and would then pass for an open question.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog && dialog->isVisible() && dialog->objectName() == QLatin1String("confirmActionDialog")) {
            return dialog;
        }
    }
    return nullptr;
}

// Answers the open question with the button of this text; false when none is open.
bool answerDiscard(const QString &answer) {
    // The text must match the button's whole label. False also comes back when the question is
    // open but has no such button, so callers wrap the call in QVERIFY.
    QDialog *question = discardQuestion();
    if (!question) {
        return false;
    }
    for (QPushButton *button : question->findChildren<QPushButton *>()) {
        if (button->text() == answer) {
            button->click();
            return true;
        }
    }
    return false;
}

// Makes a 40 by 30 picture in the given colour and wraps its bytes as a data URL, the form in
// which photoUrls holds photos here.
QString photoDataUrl(QRgb colour) { return testing::imageDataUrl(testing::pictureBytes(QSize(40, 30), colour)); }

// The editor over recorded storage calls and scripted pickers.
struct EditorBench {
    // Handed to the dialog as its first argument. The service callbacks also keep a pointer to the
    // bench, so the bench must outlive the dialog. The tests declare it first, which makes the
    // dialog go first at the end of the scope.
    QWidget window;
    QStringList uploads;
    QStringList deletions;
    QStringList opened;
    QStringList messages;
    int failUploadNumber = 0; // 1-based; 0 never fails
    // The files the next evidence pick answers; when left empty, the pick returns no files.
    QList<PickedFile> picked;
    // The answer of the date picker. Callbacks read it when they are called, so a test can change
    // it between two picks on the same open dialog.
    std::optional<QDate> pickedDate;
    int uploadCount = 0;

    ActionEditorServices services() {
        ActionEditorServices s;
        s.pickDate = [this](QWidget *, QDate) -> QCoro::Task<std::optional<QDate>> {
            // std::as_const makes the answer a copy, so the member keeps its value and a second
            // pick gets the same date.
            co_return std::as_const(pickedDate);
        };
        s.uploadEvidence = [this](QByteArray, QString, QString name, QString project,
                                  QString record) -> QCoro::Task<QString> {
            // The count goes up before the failure check, so failed uploads use up a number too.
            // With failUploadNumber 2 the first call stores its file and the second throws. Only
            // stored files reach `uploads`.
            ++uploadCount;
            if (uploadCount == failUploadNumber) {
                throw AppError(QStringLiteral("Storage is full."));
            }
            // For project p-1, record r1 and a first upload named a.pdf this gives
            // p-1/action-r1/1-a.pdf, the same shape as the paths written into the evidence entries
            // of the tests below.
            const QString path = project + QStringLiteral("/action-") + record + QStringLiteral("/") +
                                 QString::number(uploadCount) + QStringLiteral("-") + name;
            uploads.append(path);
            co_return path;
        };
        s.deleteEvidence = [this](QStringList paths) -> QCoro::Task<> {
            // Paths of several calls end up in one flat list, so a test can compare it directly
            // with `uploads`.
            deletions.append(paths);
            co_return;
        };
        s.evidenceLink = [](QString path) -> QCoro::Task<QString> {
            // The path stays readable at the end of the link, which lets a test tell from `opened`
            // which file was asked for.
            co_return QStringLiteral("https://x.test/") + path;
        };
        s.openUrl = [this](QString url) -> QCoro::Task<bool> {
            opened.append(url);
            co_return true;
        };
        s.pickEvidenceFiles = [this](QWidget *) -> QCoro::Task<QList<PickedFile>> { co_return std::as_const(picked); };
        s.showMessage = [this](QWidget *, QString text) { messages.append(text); };
        // Answers the same point whatever drawing or earlier location it is given. The survey test
        // starts from 0.2 and 0.4, so finding 0.7 and 0.1 there proves that the picked point was
        // taken over.
        s.pickLocation = [](QWidget *, ProjectActionItem, std::optional<QPointF>,
                            QColor) -> QCoro::Task<std::optional<QPointF>> { co_return QPointF(0.7, 0.1); };
        // A fixed local time, so that the stamp on an uploaded file can be predicted.
        s.now = [] { return QDateTime(QDate(2026, 2, 3), QTime(9, 30)); };
        return s;
    }

    // The dialog is built but not shown. Tests that click their way out, press a key or check
    // isVisible call show() themselves; the others read the parts and the state of the unshown
    // form.
    std::unique_ptr<ActionEditDialog> open(const ProjectActionItem &item, QList<ProjectActionItem> drawings = {}) {
        window.resize(1280, 800);
        auto dialog = std::make_unique<ActionEditDialog>(&window, item, QList<ProgrammeTask>{}, drawings,
                                                         QStringLiteral("dd/MM/yy"), services());
        return dialog;
    }
};

// Asks for the widget's own hidden flag. isVisible() would be false for all parts while the dialog
// is not on screen, as in visibilityByType. A part that does not exist counts as not shown.
bool shown(const ActionEditDialog &dialog, const QString &name) {
    const QWidget *part = dialog.findChild<QWidget *>(name);
    return part != nullptr && !part->isHidden();
}

// Finds a child by object name and type, and gives null when either does not fit. Several tests
// use the result straight away, so renaming a part or changing its widget class in the dialog
// crashes them instead of failing a check.
template<typename T>
T *part(const ActionEditDialog &dialog, const QString &name) {
    return dialog.findChild<T *>(name);
}

// Drives the editor through its buttons and public methods and reads back its state, its result
// and the calls recorded by the bench. Each test opens its own bench and dialog, so nothing
// recorded passes from one to the next.
class TestActionEditDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. The image memos live
    // outside the dialog, so without clearing them a picture remembered by one test could affect
    // another.
    void init() { records::detail::clearImageMemos(); }

    // The rows differ in three groups of parts. The commercial group and the survey group exclude
    // each other, and the evidence part belongs to RFI alone. The client card shows for RFI and
    // Action even without an answer, for Snag only with one, and for Site survey not even then.
    void visibilityByType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("hidden");
        const QStringList commercial{"edit-status",     "edit-rag",       "edit-due", "edit-risk",
                                     "edit-commercial", "edit-programme", "edit-cost"};
        const QStringList survey{"edit-survey-fields", "edit-sketch"};
        QTest::newRow("site survey") << "Site survey" << true << survey
                                     << commercial + QStringList{"edit-client-card", "edit-rfi-evidence"};
        QTest::newRow("rfi") << "RFI" << false << commercial + QStringList{"edit-client-card", "edit-rfi-evidence"}
                             << survey;
        QTest::newRow("action") << "Action" << false << commercial + QStringList{"edit-client-card"}
                                << survey + QStringList{"edit-rfi-evidence"};
        QTest::newRow("snag unanswered") << "Snag" << false << commercial
                                         << survey + QStringList{"edit-client-card", "edit-rfi-evidence"};
        QTest::newRow("snag answered") << "Snag" << true << commercial + QStringList{"edit-client-card"}
                                       << survey + QStringList{"edit-rfi-evidence"};
    }
    void visibilityByType() {
        QFETCH(QString, type);
        QFETCH(bool, answered);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, hidden);
        EditorBench bench;
        // The record starts as an Early warning, a type no row uses, so setType is a real change
        // in every row.
        ProjectActionItem item = record("a1", "Early warning", "EW-001");
        if (answered) {
            // A client comment is what makes the record count as answered; no other field is set
            // for it.
            item.clientComment = QStringLiteral("Please resend");
        }
        auto dialog = bench.open(item);
        dialog->setType(type); // a type change re-lays the form at once
        for (const QString &name : visible) {
            QVERIFY2(shown(*dialog, name), qPrintable(name));
        }
        for (const QString &name : hidden) {
            QVERIFY2(!shown(*dialog, name), qPrintable(name));
        }
        // Checked outside the lists because the client response part is expected for every type.
        QVERIFY(shown(*dialog, QStringLiteral("edit-client-response")));
    }

    // The three ways out: a save answers the replacement record, "Delete" asks for the record to
    // go (the register confirms), "Cancel" and the close button answer nothing.
    void footerAnswers_data() {
        // `answered` means that the dialog leaves a result behind, which includes a request to
        // delete. Cancel and close leave none.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("deleteRequested");
        QTest::newRow("save") << "edit-save" << true << false;
        QTest::newRow("delete") << "edit-delete" << true << true;
        QTest::newRow("cancel") << "edit-cancel" << false << false;
        QTest::newRow("close") << "edit-close" << false << false;
    }
    void footerAnswers() {
        QFETCH(QString, button);
        QFETCH(bool, answered);
        QFETCH(bool, deleteRequested);
        EditorBench bench;
        auto dialog = bench.open(record("a1"));
        dialog->show();
        // The edit serves two purposes: the spaces show that saving trims the title, and the
        // changed title makes cancel and close ask before leaving. Save and delete go through
        // without a question.
        part<QLineEdit>(*dialog, QStringLiteral("edit-title"))->setText(QStringLiteral("  Fence line  "));
        // Looked up as QAbstractButton, so the test does not depend on which kind of button each
        // way out uses.
        part<QAbstractButton>(*dialog, button)->click();
        if (!answered) {
            // The title changed: leaving asks first.
            QTRY_VERIFY(discardQuestion());
            QVERIFY(answerDiscard(QStringLiteral("Discard")));
        }
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result().has_value(), answered);
        if (!answered) {
            return;
        }
        // The two outcomes exclude each other: a delete request carries no replacement record, and
        // a save carries one without the request.
        QCOMPARE(dialog->result()->deleteRequested, deleteRequested);
        QCOMPARE(dialog->result()->updated.has_value(), !deleteRequested);
        if (!deleteRequested) {
            QCOMPARE(dialog->result()->updated->title, QStringLiteral("Fence line"));
            QCOMPARE(dialog->result()->updated->id, QStringLiteral("a1"));
        }
    }

    // Leaving with changes asks first: keeping them leaves the editor open as it was, discarding
    // closes it without an answer. A change undone again is no change.
    void leavingWithChangesAsksFirst_data() {
        // `way` is the button or key used to leave and `change` the edit made before it. `discard`
        // only counts when `asked` is true, and the editor stays open just in the rows where the
        // question comes up and is turned down.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("discard");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("stillOpen");
        QTest::newRow("cancel, nothing changed") << "edit-cancel"
                                                 << "none" << false << false << false;
        QTest::newRow("cancel, title typed and undone") << "edit-cancel"
                                                        << "title undone" << false << false << false;
        QTest::newRow("cancel, title kept") << "edit-cancel"
                                            << "title" << false << true << true;
        QTest::newRow("cancel, title discarded") << "edit-cancel"
                                                 << "title" << true << true << false;
        QTest::newRow("close button, type kept") << "edit-close"
                                                 << "type" << false << true << true;
        QTest::newRow("escape, type discarded") << "escape"
                                                << "type" << true << true << false;
    }
    void leavingWithChangesAsksFirst() {
        QFETCH(QString, way);
        QFETCH(QString, change);
        QFETCH(bool, discard);
        QFETCH(bool, asked);
        QFETCH(bool, stillOpen);
        EditorBench bench;
        auto dialog = bench.open(record("a1"));
        dialog->show();
        auto *title = part<QLineEdit>(*dialog, QStringLiteral("edit-title"));
        // The title is "a1" here, as the record maker uses the id as the title. Putting this text
        // back must make the form count as unchanged.
        const QString before = title->text();
        // Matches both "title" and "title undone"; the second is then set back in the next step.
        if (change.startsWith(QLatin1String("title"))) {
            title->setText(QStringLiteral("Fence line moved"));
        }
        if (change == QLatin1String("title undone")) {
            title->setText(before);
        }
        if (change == QLatin1String("type")) {
            // The record is an Action, so choosing RFI is a change that involves no typing.
            dialog->setType(QStringLiteral("RFI"));
        }
        if (way == QLatin1String("escape")) {
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        } else {
            part<QAbstractButton>(*dialog, way)->click();
        }
        if (asked) {
            QTRY_VERIFY(discardQuestion());
            QCOMPARE(discardQuestion()->windowTitle(), QStringLiteral("Discard changes?"));
            // "Cancel" here is the button of the question, not of the editor: it turns down the
            // discard and keeps the editor open.
            QVERIFY(answerDiscard(discard ? QStringLiteral("Discard") : QStringLiteral("Cancel")));
        } else {
            // Pending work has to run before the check. Right after the click a question could
            // still be about to open, and its absence would prove nothing.
            testing::runQueuedWork();
            QVERIFY(!discardQuestion());
        }
        // Closing may follow a moment after the answer, hence the retry. In the rows that stay
        // open the comparison holds at the first look.
        QTRY_COMPARE(dialog->isVisible(), stillOpen);
        // No row has a result at this point: a discarded editor answers nothing, and one kept open
        // has not answered yet.
        QVERIFY(!dialog->result().has_value());
        if (stillOpen) {
            QCOMPARE(dialog->hasChanges(), true);
            // Saving after keeping the changes still stores them.
            part<QAbstractButton>(*dialog, QStringLiteral("edit-save"))->click();
            QVERIFY(dialog->result() && dialog->result()->updated);
        }
    }

    void dueAndRaisedDates() {
        EditorBench bench;
        ProjectActionItem item = record("a1");
        item.dueAt = at(QStringLiteral("2026-02-10"));
        auto dialog = bench.open(item);
        // An empty answer means different things to the two pickers. The raised date keeps its 5
        // January, because a record needs one, while the due date of 10 February is cleared and
        // its button reads "No date".
        bench.pickedDate.reset();
        dialog->pickRaisedDate();
        QCOMPARE(dialog->state().raisedAt, QDate(2026, 1, 5));
        dialog->pickDueDate();
        QVERIFY(!dialog->state().dueDate);
        QVERIFY(part<QPushButton>(*dialog, QStringLiteral("edit-due"))->text().contains(QStringLiteral("No date")));
        bench.pickedDate = QDate(2026, 4, 1);
        dialog->pickDueDate();
        // The button follows the date pattern handed to the dialog: 1 April 2026 in dd/MM/yy is
        // 01/04/26.
        QVERIFY(part<QPushButton>(*dialog, QStringLiteral("edit-due"))->text().contains(QStringLiteral("01/04/26")));
    }

    void photoStripShowsTwelveDecodable() {
        EditorBench bench;
        ProjectActionItem item = record("a1");
        item.photoUrls.append(QStringLiteral("data:image/png;base64,bm90IGFuIGltYWdl")); // does not decode
        // Together with the unreadable one this makes 16 photos, 15 of them decodable. The strip
        // stops at 12 thumbnails, while the count label gives all 16. Labels number the thumbnails
        // and not the list positions, so the second URL becomes "Photo 1".
        for (int i = 0; i < 15; ++i) {
            // Adding i changes only the lowest bits of the blue channel, which gives 15 different
            // opaque colours.
            item.photoUrls.append(photoDataUrl(0xFF000000 + i));
        }
        auto dialog = bench.open(item);
        const auto *strip = part<ActionPhotoStrip>(*dialog, QStringLiteral("edit-photo-strip"));
        QVERIFY(strip);
        QCOMPARE(strip->thumbnailCount(), 12);
        QCOMPARE(strip->labels().first(), QStringLiteral("Photo 1"));
        QCOMPARE(strip->labels().last(), QStringLiteral("Photo 12"));
        QCOMPARE(part<QLabel>(*dialog, QStringLiteral("edit-photo-count"))->text(),
                 QStringLiteral("16 mobile-captured photos"));
    }

    void evidenceListTexts() {
        EditorBench bench;
        ProjectActionItem item = record("r1", "RFI", "RFI-001");
        item.clientJournal = {entry({{"type", "rfi-evidence"}, {"storage_path", "p-1/action-r1/1-a.pdf"}})};
        auto dialog = bench.open(item);
        QCOMPARE(part<QLabel>(*dialog, QStringLiteral("edit-evidence-name"))->text(), QStringLiteral("RFI evidence"));
        QCOMPARE(part<QLabel>(*dialog, QStringLiteral("edit-evidence-when"))->text(),
                 QStringLiteral("Supporting evidence"));
    }

    void uploadsAddEntriesInOrder() {
        EditorBench bench;
        // Covers an upper-case extension, a file without bytes and a mail file. Only the first and
        // the last may become entries.
        bench.picked = {{QStringLiteral("Spec.PDF"), "pdf"},
                        {QStringLiteral("empty.png"), {}},
                        {QStringLiteral("reply.eml"), "mail"}};
        ProjectActionItem item = record("r1", "RFI", "RFI-001");
        item.raisedBy = QStringLiteral("Site team");
        auto dialog = bench.open(item);
        dialog->pickRfiEvidenceFiles();
        QTRY_COMPARE(dialog->state().rfiEvidenceFiles.size(), 2); // the file without bytes is skipped
        const QCborMap first = dialog->state().rfiEvidenceFiles.first();
        // The bytes are just the text "pdf", so the content type has to come from the file name,
        // whatever the case of its extension.
        QCOMPARE(first.value(QStringLiteral("content_type")).toString(), QStringLiteral("application/pdf"));
        // The responder is taken from the record's raisedBy, set above.
        QCOMPARE(first.value(QStringLiteral("responder")).toString(), QStringLiteral("Site team"));
        // The bench clock gives local time and the entry stores UTC with milliseconds. Converting
        // the expected value in the same way keeps the test independent of the machine's time
        // zone.
        QCOMPARE(first.value(QStringLiteral("uploaded_at")).toString(),
                 QDateTime(QDate(2026, 2, 3), QTime(9, 30)).toUTC().toString(Qt::ISODateWithMs));
        // The uploading flag must already be down when the entries appear, as there is no wait
        // here.
        QVERIFY(!dialog->uploadingEvidence());

        dialog->save(); // kept: nothing is deleted
        QCOMPARE(dialog->result()->updated->clientJournal.size(), 2);
        QVERIFY(bench.deletions.isEmpty());
    }

    void failedPickAddsNothingAndIsCleanedUp() {
        EditorBench bench;
        bench.picked = {{QStringLiteral("a.pdf"), "a"}, {QStringLiteral("b.pdf"), "b"}};
        // The first file is stored and the second one throws, which leaves a pick that is half
        // done.
        bench.failUploadNumber = 2;
        auto dialog = bench.open(record("r1", "RFI", "RFI-001"));
        dialog->pickRfiEvidenceFiles();
        QTRY_COMPARE(bench.messages, QStringList{"RFI evidence upload failed: Storage is full."});
        // A pick is all or nothing: a.pdf was stored, but no entry is added for it once b.pdf has
        // failed.
        QVERIFY(dialog->state().rfiEvidenceFiles.isEmpty());
        QCOMPARE(bench.uploads.size(), 1);
        // The failed pick left the form as it opened, so there is no discard question to answer
        // here. The deletion runs as a coroutine and is therefore waited for.
        dialog->reject();
        QTRY_COMPARE(bench.deletions, bench.uploads); // the stored half of the pick goes on cancel
    }

    void removalWaitsForTheSave() {
        EditorBench bench;
        ProjectActionItem item = record("r1", "RFI", "RFI-001");
        item.clientJournal = {entry({{"type", "rfi-evidence"}, {"storage_path", "p-1/action-r1/1-a.pdf"}}),
                              entry({{"type", "rfi-evidence"}, {"storage_path", "p-1/action-r1/2-b.pdf"}})};
        auto dialog = bench.open(item);
        // The file is named by its whole journal entry, and the two entries differ only in their
        // storage path.
        dialog->removeRfiEvidenceFile(item.clientJournal.first());
        QCOMPARE(dialog->state().rfiEvidenceFiles.size(), 1);
        QVERIFY(bench.deletions.isEmpty()); // the object stays until the record is saved
        dialog->save();
        // The dialog does not delete the file itself on saving. It hands the path over in the
        // result, and deleteEvidence stays uncalled, as the last check shows.
        QCOMPARE(dialog->result()->removedEvidencePaths, QStringList{"p-1/action-r1/1-a.pdf"});
        QCOMPARE(dialog->result()->updated->clientJournal.size(), 1);
        QVERIFY(bench.deletions.isEmpty());
    }

    void onlyOwnEvidenceOpens() {
        EditorBench bench;
        auto dialog = bench.open(record("r1", "RFI", "RFI-001"));
        // The first entry lies under another project and record, and the second has no path at
        // all. Both must be ignored. The list is compared as a whole, so a link opened for either
        // of them would make it differ from the one expected item.
        dialog->openRfiEvidenceFile(entry({{"type", "rfi-evidence"}, {"storage_path", "p-2/action-r9/1-x.pdf"}}));
        dialog->openRfiEvidenceFile(entry({{"type", "rfi-evidence"}}));
        dialog->openRfiEvidenceFile(entry({{"type", "rfi-evidence"}, {"storage_path", "p-1/action-r1/1-a.pdf"}}));
        QTRY_COMPARE(bench.opened, QStringList{"https://x.test/p-1/action-r1/1-a.pdf"});
    }

    void surveyDrawingChoice() {
        EditorBench bench;
        ProjectActionItem drawing = record("d1", "Site survey drawing", "SSD-001");
        drawing.photoUrls = {photoDataUrl(0xFF808080)};
        ProjectActionItem survey = record("s1", "Site survey", "SS-001");
        // The drawing's id is d1, so this link can only be resolved through its reference.
        survey.linkedCommercialReference = QStringLiteral("SSD-001"); // named by display reference
        // A stored location makes the button read "Update location" instead of "Mark location".
        survey.clientJournal = {entry({{"type", "site-survey-meta"}, {"location_x", 0.2}, {"location_y", 0.4}})};
        auto dialog = bench.open(survey, {drawing});
        auto *selector = part<QComboBox>(*dialog, QStringLiteral("edit-survey-drawing"));
        QCOMPARE(selector->currentText(), drawing.title);
        QCOMPARE(part<QPushButton>(*dialog, QStringLiteral("edit-mark-location"))->text(),
                 QStringLiteral("Update location"));
        dialog->markSiteSurveyLocation();
        // Needs no wait, because the scripted picker answers without suspending.
        QCOMPARE(dialog->state().surveyLocation, std::optional<QPointF>(QPointF(0.7, 0.1)));
        // The marked point belongs to the chosen drawing. Choosing none drops the point, disables
        // the button and brings back its first wording.
        dialog->chooseDrawing(std::nullopt);
        QVERIFY(!dialog->state().surveyLocation);
        QVERIFY(!part<QPushButton>(*dialog, QStringLiteral("edit-mark-location"))->isEnabled());
        QCOMPARE(part<QPushButton>(*dialog, QStringLiteral("edit-mark-location"))->text(),
                 QStringLiteral("Mark location"));
    }
};

} // namespace actioneditdialogtest

using actioneditdialogtest::TestActionEditDialog;

} // namespace

// Stands outside the namespaces, so the using-declaration above has to bring the class name into
// reach. The moc include follows because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit, after the class.
PELLORIN_TEST_MAIN(TestActionEditDialog)
#include "test_action_edit_dialog.moc"
