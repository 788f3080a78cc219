// The statement's line dialogs driven as a user drives them, over a file store that records what it
// holds: the breakdown's rows, figures and refusals; the evidence lists; the CVR allocation split; and
// the files of a run, which storage and the line must agree on whatever the user does.

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "features/commercial/presentation/commercial_breakdown_dialog.h"
#include "features/commercial/presentation/commercial_cvr_allocation_dialog.h"
#include "features/commercial/presentation/commercial_evidence_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <chrono>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// Storage as the dialogs see it: what it holds, the content types it was given, an upload that
// refuses (by its number in this desk's uploads, from 1) and uploads that take a while.
struct FileDesk {
    // Keyed by storage path, so stored.keys() is the whole of what storage holds at that moment,
    // and inserting a path twice would overwrite the first file.
    QMap<QString, QByteArray> stored;
    QStringList types;
    // Counts uploads begun, not finished: a refused one and one still waiting are both included.
    int uploads = 0;
    // Upload numbers begin at 1, so the default 0 matches none and nothing is refused.
    int failOn = 0;
    bool slow = false;
    QList<PickedFile> nextPick;

    // The closures hold a bare pointer to this desk, so it has to outlive the dialog that was
    // given them. The tests declare the desk before they start the dialog's task.
    CommercialLineFileServices services() {
        CommercialLineFileServices files;
        // A plain closure that hands over to the member coroutine. The arguments then live in that
        // coroutine's own frame and a slow upload does not depend on the closure while it sleeps.
        files.upload = [this](QByteArray bytes, QString type, QString name, qint64 lineId, QString projectId) {
            return upload(std::move(bytes), std::move(type), std::move(name), lineId, std::move(projectId));
        };
        // The paths come by value and there is no wait in the body, so the removal is done by the
        // time the call returns. A path that is not stored is passed over, because QMap::remove
        // does nothing for a missing key.
        files.remove = [this](QStringList paths) -> QCoro::Task<> {
            for (const QString &path : paths) {
                stored.remove(path);
            }
            co_return;
        };
        files.pick = [this](QWidget *, QString, QStringList) -> QCoro::Task<QList<PickedFile>> {
            // Answers a copy, so that nextPick still holds its files if the dialog picks again.
            co_return QList<PickedFile>(nextPick);
        };
        return files;
    }

    QCoro::Task<QString> upload(QByteArray bytes, QString type, QString name, qint64 lineId, QString projectId) {
        // The number is taken before the wait. A test can therefore see from the count that an
        // upload is in flight, and a slow upload keeps the number it began with.
        const int number = ++uploads;
        if (slow) {
            // Long enough for a test to close the dialog while the file is on its way, short
            // enough that three files in a row would take about 180 ms.
            co_await QCoro::sleepFor(std::chrono::milliseconds(60));
        }
        // The refusal falls after the count and before the insert: the refused file uses up a
        // number but leaves nothing in storage or in the list of types.
        if (number == failOn) {
            throw AppError(QStringLiteral("Storage refused the file."));
        }
        // For project p-1 the first upload of Quote.PDF becomes "p-1/", the line's id, then
        // "/1-Quote.PDF". The number keeps two files of the same name apart and lets a test say in
        // which order they were stored.
        const QString path = projectId + u'/' + QString::number(lineId) + u'/' + QString::number(number) + u'-' + name;
        stored.insert(path, bytes);
        types << type;
        co_return path;
    }
};

// Puts the file into the desk and returns the attachment that lists it, so that storage and line
// agree before the dialog opens. Any difference found afterwards was made by the dialog.
CommercialAttachment ldStored(FileDesk &desk, const QString &path) {
    desk.stored.insert(path, "kept");
    CommercialAttachment attachment;
    // The part after the last slash: "p-1/3/old-quote.pdf" gives "old-quote.pdf".
    attachment.fileName = path.section(u'/', -1);
    attachment.storagePath = path;
    attachment.contentType = QStringLiteral("application/pdf");
    attachment.uploadedAt = QStringLiteral("2026-03-02T09:00:00.000Z");
    return attachment;
}

Project ldProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.projectName = QStringLiteral("Quay");
    return project;
}

// The default value of 100.00 is the figure the breakdown's rows have to reach. The id is whatever
// blank() gives, so a test that needs it reads it from the line.
CommercialLine ldLine(const QString &add = QStringLiteral("100.00")) {
    CommercialLine line = CommercialLine::blank(QStringLiteral("3"));
    line.description = QStringLiteral("Extra door");
    line.add = add;
    return line;
}

// Polls until the named dialog is a visible descendant of the parent. On a timeout the failure is
// recorded but the caller still gets the last pointer found, which may be null.
template<typename Dialog = QDialog>
Dialog *ldOpened(QWidget &parent, const QString &name) {
    Dialog *dialog = nullptr;
    // QTRY_VERIFY leaves its function with a bare return, which a function returning a pointer
    // cannot contain, hence the void lambda around it. The lookup is part of the condition, so it
    // is repeated at each poll.
    [&] { QTRY_VERIFY((dialog = parent.findChild<Dialog *>(name)) && dialog->isVisible()); }();
    return dialog;
}

// Clicks as a user could. QAbstractButton::click() does nothing on a disabled button, so without
// the second check a blocked action would pass unnoticed. A failed check leaves this helper, not
// the test that called it.
void ldClick(QWidget *within, const QString &name) {
    QAbstractButton *button = within->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(name));
    QVERIFY2(button->isEnabled(), qPrintable(name));
    button->click();
}

// QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand.
// Without it the dialog would show the text and not hear of the edit.
void ldType(QLineEdit *field, const QString &text) {
    field->setText(text);
    Q_EMIT field->textEdited(text);
}

} // namespace

// The tests share one pattern: start the dialog's task, drive the widgets found by object name,
// then wait for the task to get the answer. Waiting has to come last, since nothing else would
// press a button while the wait runs.
class TestCommercialLineDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. A new parent means that a lookup by name
    // cannot find a dialog left by the row before.
    void init() {
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(1200, 900);
        m_parent->show();
    }
    void cleanup() { m_parent.reset(); }

    // A line without rows opens on one blank labour row; "lump sum" locks the quantity at 1 and asks
    // for a total; a resubmission two pence off the value is refused in the banner, one at the penny
    // is taken with its rows, and a draft of blank rows stores none.
    void breakdownRowsAndResubmission() {
        FileDesk desk;
        // A QCoro task starts running when it is called, so the dialog opens without being
        // awaited. The task stays unfinished until the dialog is answered or closed.
        auto task = showCommercialBreakdownDialog(m_parent.get(), ldProject(), ldLine(), desk.services());
        QDialog *dialog = ldOpened(*m_parent, QStringLiteral("commercialBreakdownDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChildren<QWidget *>(QStringLiteral("breakdownRow")).size(), 1);
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("breakdownCategory"))->currentText(),
                 QStringLiteral("Labour"));
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("breakdownUnit"))->currentText(),
                 QStringLiteral("hours"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("breakdownQuantity"))->text(), QStringLiteral("1"));

        auto *unit = dialog->findChild<QComboBox *>(QStringLiteral("breakdownUnit"));
        // setCurrentText changes the combo box without emitting textActivated, which Qt keeps for
        // a choice by the user. The next statement therefore sends it by hand.
        unit->setCurrentText(QStringLiteral("lump sum"));
        Q_EMIT unit->textActivated(QStringLiteral("lump sum"));
        // The field is looked up again at each poll, so the check holds even if the row's widgets
        // are replaced when the unit changes.
        QTRY_VERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("breakdownQuantity"))->isEnabled());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("breakdownRateLabel"))->text(), QStringLiteral("Total"));

        ldType(dialog->findChild<QLineEdit *>(QStringLiteral("breakdownDescription")),
               QStringLiteral("Door and frame"));
        // With the quantity locked at 1 the row comes to 99.98, which leaves 100.00 - 99.98 = 0.02
        // to show as the difference.
        ldType(dialog->findChild<QLineEdit *>(QStringLiteral("breakdownRate")), QStringLiteral("99.98"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("breakdownDifference"))->text(),
                 QStringLiteral("GBP 0.02"));
        ldClick(dialog, QStringLiteral("breakdownResubmit"));
        // A refused resubmission must leave the dialog open with its rows. The same task is still
        // pending, which is why the next attempt below can finish it.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("breakdownError"))->text(),
                 QStringLiteral("The breakdown totals GBP 99.98, but the client review value is GBP 100.00. Correct "
                                "the rows before resubmitting."));
        // Half a penny above the value is accepted where two pence below it was not, so the
        // comparison is made on pennies and not on the exact figures.
        ldType(dialog->findChild<QLineEdit *>(QStringLiteral("breakdownRate")), QStringLiteral("100.005"));
        ldClick(dialog, QStringLiteral("breakdownResubmit"));
        const std::optional<CommercialBreakdownResult> result = async::waitForTask(std::move(task));
        QVERIFY(result && result->resubmit);
        QCOMPARE(result->items.size(), 1);
        QCOMPARE(result->items.first().unit, QStringLiteral("lump sum"));
        // The quantity that the lump sum locked is answered with the row, although its field is
        // disabled.
        QCOMPARE(result->items.first().quantity, QStringLiteral("1"));

        auto draft = showCommercialBreakdownDialog(m_parent.get(), ldProject(), ldLine(), desk.services());
        dialog = ldOpened(*m_parent, QStringLiteral("commercialBreakdownDialog"));
        // Adds a second blank row to the one the dialog opens with. Neither has been filled in, so
        // neither may reach the result.
        ldClick(dialog, QStringLiteral("breakdownAddRow"));
        ldClick(dialog, QStringLiteral("breakdownSaveDraft"));
        const std::optional<CommercialBreakdownResult> blank = async::waitForTask(std::move(draft));
        // A saved draft without rows still answers a value. An empty optional would mean that the
        // dialog was cancelled.
        QVERIFY(blank && !blank->resubmit && blank->items.isEmpty());
    }

    // What a run leaves in storage and on the line. A file the line listed is only taken off the list
    // (the page removes it once the statement without it is stored); what the run stored and the
    // result does not list goes when the dialog closes; a pick that fails takes its stored files away.
    void breakdownFilesAgreeWithTheLine_data() {
        QTest::addColumn<QString>("steps");  // r: remove the stored file, u: upload two files, f: fail the 2nd
        QTest::addColumn<QString>("finish"); // cancel or draft
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("removed");
        const QString kept = QStringLiteral("p-1/3/old-quote.pdf");
        // A cancelled dialog answers no result, so the listed and removed columns stay empty in
        // such rows and the test does not read them.
        QTest::newRow("remove, then cancel") << "r"
                                             << "cancel" << QStringList{kept} << QStringList() << QStringList();
        QTest::newRow("remove, then save") << "r"
                                           << "draft" << QStringList{kept} << QStringList() << QStringList{kept};
        QTest::newRow("upload, then cancel") << "u"
                                             << "cancel" << QStringList{kept} << QStringList() << QStringList();
        // The uploads are numbered 1 and 2 although three files are picked: the empty one in the
        // middle is not sent and so uses no number. "L" stands for the line's id, which the rows
        // cannot know.
        QTest::newRow("upload, then save")
            << "u"
            << "draft" << QStringList{kept, "p-1/L/1-Quote.PDF", "p-1/L/2-site.jpg"}
            << QStringList{kept, "p-1/L/1-Quote.PDF", "p-1/L/2-site.jpg"} << QStringList();
        // Quote.PDF is stored as number 1 before number 2 is refused. It has to go again, which
        // leaves both storage and line with the old quote alone.
        QTest::newRow("a pick failing on its second file")
            << "f"
            << "draft" << QStringList{kept} << QStringList{kept} << QStringList();
    }
    void breakdownFilesAgreeWithTheLine() {
        QFETCH(QString, steps);
        QFETCH(QString, finish);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, removed);
        FileDesk desk;
        CommercialLine line = ldLine();
        line.breakdownAttachments = {ldStored(desk, QStringLiteral("p-1/3/old-quote.pdf"))};
        // The desk uses the line's id as a folder. It is read here so that the paths can be
        // compared with the "/L/" of the rows.
        const QString lineFolder = QString::number(line.id);
        desk.nextPick = {{QStringLiteral("Quote.PDF"), "%PDF"},
                         {QStringLiteral("empty.png"), {}},
                         {QStringLiteral("site.jpg"), "jpeg"}};
        // Number 2 is site.jpg, the second file really sent. With 0 nothing is refused.
        desk.failOn = steps == QLatin1String("f") ? 2 : 0;
        auto task = showCommercialBreakdownDialog(m_parent.get(), ldProject(), line, desk.services());
        QDialog *dialog = ldOpened(*m_parent, QStringLiteral("commercialBreakdownDialog"));
        if (steps == QLatin1String("r")) {
            dialog->findChild<QToolButton *>(QStringLiteral("breakdownRemoveAttachment"))->click();
            QTRY_VERIFY(dialog->findChild<QLabel *>(QStringLiteral("breakdownNoDocuments")));
        } else {
            ldClick(dialog, QStringLiteral("breakdownUploadFiles"));
            // The button being enabled again is taken as the sign that the pick has ended, whether
            // it succeeded or failed. Saving earlier could miss files still on their way.
            QTRY_VERIFY(dialog->findChild<QAbstractButton *>(QStringLiteral("breakdownUploadFiles"))->isEnabled());
        }
        if (steps == QLatin1String("f")) {
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("breakdownError"))->text(),
                     QStringLiteral("Upload failed: Storage refused the file."));
        }
        if (steps == QLatin1String("u")) {
            // "Quote.PDF" is given the PDF type in spite of its capitals, so the extension is
            // matched without regard to case.
            QCOMPARE(desk.types, (QStringList{"application/pdf", "image/jpeg"})); // the empty file is skipped
        }
        if (finish == QLatin1String("cancel")) {
            dialog->reject();
        } else {
            ldClick(dialog, QStringLiteral("breakdownSaveDraft"));
        }
        // Storage is looked at after the task has ended, because files that the result does not
        // list are cleared away as the dialog closes.
        const std::optional<CommercialBreakdownResult> result = async::waitForTask(std::move(task));
        QCOMPARE(result.has_value(), finish != QLatin1String("cancel"));
        QStringList paths = desk.stored.keys();
        for (QString &path : paths) {
            path.replace(u'/' + lineFolder + u'/', QStringLiteral("/L/"));
        }
        // Putting "L" in place of the id can change the sort order of the keys, so both lists are
        // sorted before they are compared.
        std::sort(paths.begin(), paths.end());
        std::sort(stored.begin(), stored.end());
        QCOMPARE(paths, stored);
        if (result) {
            QStringList onLine = attachmentPaths(result->attachments);
            for (QString &path : onLine) {
                path.replace(u'/' + lineFolder + u'/', QStringLiteral("/L/"));
            }
            // Not sorted, unlike the stored paths: the line must list the file it had first and
            // the uploads after it, in the order in which they were picked.
            QCOMPARE(onLine, listed);
            QCOMPARE(result->removedPaths, removed);
        }
    }

    // Closing while a pick uploads stops it after the file in flight, and nothing of it stays.
    void closingDuringAPickStopsIt() {
        FileDesk desk;
        desk.slow = true;
        desk.nextPick = {
            {QStringLiteral("a.pdf"), "1"}, {QStringLiteral("b.pdf"), "2"}, {QStringLiteral("c.pdf"), "3"}};
        auto task = showCommercialBreakdownDialog(m_parent.get(), ldProject(), ldLine(), desk.services());
        QDialog *dialog = ldOpened(*m_parent, QStringLiteral("commercialBreakdownDialog"));
        ldClick(dialog, QStringLiteral("breakdownUploadFiles"));
        // The desk counts before it sleeps, so at a count of 1 the first file is still in flight
        // and the close below lands in the middle of it.
        QTRY_COMPARE(desk.uploads, 1);
        dialog->reject();
        QVERIFY(!async::waitForTask(std::move(task)));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(200);
        // The 200 ms just waited are more than three uploads of 60 ms need, so a pick that carried
        // on would have been counted by now.
        QCOMPARE(desk.uploads, 1);
        // The file in flight could not be called back and was stored after the close. It has to be
        // removed as well.
        QVERIFY(desk.stored.isEmpty());
    }

    // The evidence of a variation: its heading names "Variation" without a reference, an upload goes to
    // its own list only, typed by its extension, and saving without a change still answers both lists.
    void evidenceLists() {
        FileDesk desk;
        CommercialLine line = ldLine();
        line.approvalEvidenceAttachments = {ldStored(desk, QStringLiteral("p-1/3/approval.pdf"))};
        desk.nextPick = {{QStringLiteral("sent.eml"), "mail"}, {QStringLiteral("letter.jpeg"), "jpeg"}};
        auto task = showVariationEvidenceDialog(m_parent.get(), ldProject(), line, desk.services());
        QDialog *dialog = ldOpened(*m_parent, QStringLiteral("variationEvidenceDialog"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("evidenceHeading"))->text(),
                 QStringLiteral("Variation \u2014 Extra door"));
        ldClick(dialog, QStringLiteral("evidenceUploadBreakdown"));
        QTRY_COMPARE(dialog->findChildren<QWidget *>(QStringLiteral("evidenceBreakdownFile")).size(), 2);
        QCOMPARE(desk.types, (QStringList{"message/rfc822", "image/jpeg"}));
        ldClick(dialog, QStringLiteral("evidenceSave"));
        const std::optional<VariationEvidenceResult> result = async::waitForTask(std::move(task));
        QVERIFY(result);
        QCOMPARE(result->breakdowns.size(), 2);
        // The upload went to the breakdown list, so the approvals come back equal to those the
        // line brought in.
        QCOMPARE(result->approvals, line.approvalEvidenceAttachments);
        QVERIFY(result->removedPaths.isEmpty());

        // The first result was not written back to the line, so this dialog opens without
        // breakdown files again, although two were uploaded before.
        auto unchanged = showVariationEvidenceDialog(m_parent.get(), ldProject(), line, desk.services());
        dialog = ldOpened(*m_parent, QStringLiteral("variationEvidenceDialog"));
        ldClick(dialog, QStringLiteral("evidenceSave"));
        const std::optional<VariationEvidenceResult> again = async::waitForTask(std::move(unchanged));
        QVERIFY(again && again->breakdowns.isEmpty() && again->approvals == line.approvalEvidenceAttachments);
    }

    // "Add allocation" starts with what remains; a split that does not add up is refused in the
    // dialog, one that does is answered with its destinations.
    void cvrAllocationSplit() {
        CvrAllocationDialogInput input;
        input.line = ldLine(QStringLiteral("1000.00"));
        // The checks at the end show which field is which: "l1" comes back as the line id and
        // "Plant" as the section name.
        input.destinations = {
            {QStringLiteral("l1"), QStringLiteral("labour"), QStringLiteral("Labour"), QStringLiteral("Gang")},
            {QStringLiteral("l2"), QStringLiteral("plant"), QStringLiteral("Plant"), QStringLiteral("Hoist")}};
        auto task = showCvrAllocationDialog(m_parent.get(), input);
        QDialog *dialog = ldOpened(*m_parent, QStringLiteral("cvrAllocationDialog"));
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("cvrNoAllocations")));
        ldClick(dialog, QStringLiteral("cvrAddAllocation"));
        QTRY_COMPARE(dialog->findChildren<QLineEdit *>(QStringLiteral("cvrAllocationAmount")).size(), 1);
        QLineEdit *first = dialog->findChild<QLineEdit *>(QStringLiteral("cvrAllocationAmount"));
        // Nothing is allocated yet, so the whole value remains: 1000.00 - 0.
        QCOMPARE(first->text(), QStringLiteral("1000.00"));
        ldType(first, QStringLiteral("600"));
        ldClick(dialog, QStringLiteral("cvrAddAllocation"));
        QTRY_COMPARE(dialog->findChildren<QLineEdit *>(QStringLiteral("cvrAllocationAmount")).size(), 2);
        const QList<QLineEdit *> amounts = dialog->findChildren<QLineEdit *>(QStringLiteral("cvrAllocationAmount"));
        // The first row now holds 600, so the second starts with 1000.00 - 600 = 400.00.
        QCOMPARE(amounts.at(1)->text(), QStringLiteral("400.00"));
        // The amounts already add up to the value here. The refusal is for the destinations, which
        // neither row has yet.
        ldClick(dialog, QStringLiteral("cvrSaveAllocations"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("cvrAllocationError"))->text(),
                 QStringLiteral("Choose a destination and enter a value for every allocation."));
        const QList<QComboBox *> destinations = dialog->findChildren<QComboBox *>(QStringLiteral("cvrDestination"));
        for (int i = 0; i < destinations.size(); ++i) {
            // setCurrentIndex does not emit activated, which stands for a choice by the user, so
            // it is sent by hand. Row 0 gets the first destination and row 1 the second.
            destinations.at(i)->setCurrentIndex(i);
            Q_EMIT destinations.at(i)->activated(i);
        }
        // 600 + 399.99 = 999.99: one penny short is enough for a refusal.
        ldType(amounts.at(1), QStringLiteral("399.99"));
        ldClick(dialog, QStringLiteral("cvrSaveAllocations"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("cvrAllocationError"))->text(),
                 QStringLiteral("The allocations must equal the approved client value before saving."));
        ldType(amounts.at(1), QStringLiteral("400"));
        ldClick(dialog, QStringLiteral("cvrSaveAllocations"));
        const auto saved = async::waitForTask(std::move(task));
        QVERIFY(saved);
        QCOMPARE(saved->size(), 2);
        QCOMPARE(saved->at(0).cvrLineId, QStringLiteral("l1"));
        QCOMPARE(saved->at(1).cvrSectionName, QStringLiteral("Plant"));
        // The amount comes back as it was typed, "400", and not in the two-decimal form that the
        // dialog fills in itself.
        QCOMPARE(saved->at(1).amount, QStringLiteral("400"));
    }

private:
    // Owns the dialogs as their Qt parent. Resetting it in cleanup() destroys whatever a failed
    // test left open.
    std::unique_ptr<QWidget> m_parent;
};

PELLORIN_TEST_MAIN(TestCommercialLineDialogs)
#include "test_commercial_line_dialogs.moc"
