// The correspondence library: no files gives the message and no dialog; rows keep their order and
// show the upload time in local time; each file action fetches the bytes and hands them on, and a
// failing one shows the correspondence error while the library stays open.

#include "features/project_events/presentation/correspondence_library.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "shared/kit/transient_message.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using async::waitForTask;

namespace {

// The parse result is dereferenced without a check, so `uploaded` must be a text that
// Instant::parse accepts, such as "2026-01-10T09:00:00Z".
ProjectEventAttachment fileAt(const QString &name, const QString &path, const char *uploaded) {
    ProjectEventAttachment file;
    file.fileName = name;
    file.storagePath = path;
    file.uploadedAt = *Instant::parse(QString::fromLatin1(uploaded));
    return file;
}

// Services that answer from a table of paths and record what was printed and saved.
struct LibraryFakes {
    // Storage path to file bytes. A path left out of this table is how a test makes a fetch fail.
    QHash<QString, QByteArray> stored;
    // Paths in the order they were asked for, noted before the lookup, so a failed fetch is listed
    // too.
    QStringList fetched;
    QList<QPair<QByteArray, QString>> printed, saved;

    // The three lambdas capture `this`, so this object must stay alive and in place for as long as
    // a service may be called.
    CorrespondenceLibraryServices services() {
        CorrespondenceLibraryServices s;
        s.fetch = [this](QString path) -> QCoro::Task<QByteArray> {
            fetched << path;
            if (!stored.contains(path)) {
                // The co_return below makes this lambda a coroutine, so the exception is kept in
                // the task and comes out where the task is awaited, not from the call itself.
                throw AppError(QStringLiteral("Object not found"));
            }
            co_return stored.value(path);
        };
        s.print = [this](QByteArray bytes, QString name) -> QCoro::Task<> {
            printed << qMakePair(bytes, name);
            // Nothing here waits, but without this statement the lambda would not be a coroutine
            // and would have no task to return.
            co_return;
        };
        // Records the bytes with the name and answers true without opening a file dialog, so the
        // tests run unattended. The widget argument is ignored.
        s.save = [this](QWidget *, QByteArray bytes, QString name) -> QCoro::Task<bool> {
            saved << qMakePair(bytes, name);
            co_return true;
        };
        return s;
    }
};

// Qt Test calls init() and cleanup() around each test function and each data row, so a message or
// dialog left by one case cannot be found by the next.
class TestCorrespondenceLibrary : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> screen;

    // Reads the message shown on the screen widget, or an empty text when there is none. The
    // failure test looks on the library dialog instead, because its messages appear there.
    QString shownMessage() const {
        TransientMessage *message = TransientMessage::current(screen.get());
        return message ? message->text() : QString();
    }

private Q_SLOTS:
    // The expected upload times are London times, so the zone is fixed before any test converts
    // one. tzset() makes the C library read the changed TZ variable; the setting then holds for
    // the whole process.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }
    void init() {
        screen = std::make_unique<QWidget>();
        screen->resize(900, 700);
        screen->show();
    }
    // Deleting the screen deletes its child widgets with it.
    void cleanup() { screen.reset(); }

    void noFilesShowsTheMessageOnly() {
        LibraryFakes fakes;
        const QString message = "No PDF correspondence has been uploaded for this submission.";
        // With an empty list the function returns null, and the caller's own message goes to the
        // screen unchanged.
        QVERIFY(!showCorrespondenceLibrary(screen.get(), {}, message, "EOT-01", fakes.services()));
        QCOMPARE(shownMessage(), message);
        QVERIFY(screen->findChildren<QDialog *>().isEmpty());
    }

    void rowsInOrderWithLocalTimes() {
        LibraryFakes fakes;
        // The first time crosses midnight: 23:30 UTC on 5 June is 00:30 on 6 June in British
        // Summer Time, so both day and hour must be converted. The January time is the same in
        // London as in UTC. Sorting by name or by oldest upload would put Notice.pdf first and
        // fail.
        const QList<ProjectEventAttachment> files{fileAt("Reply.pdf", "p/e/2-Reply.pdf", "2026-06-05T23:30:00Z"),
                                                  fileAt("Notice.pdf", "p/e/1-Notice.pdf", "2026-01-10T09:00:00Z")};
        CorrespondenceLibraryDialog *library =
            showCorrespondenceLibrary(screen.get(), files, "none", "EOT-01", fakes.services());
        QVERIFY(library);
        QCOMPARE(library->windowTitle(), QString("Submission correspondence"));
        QCOMPARE(library->rowCount(), 2);
        QCOMPARE(library->rowTitle(0), QString("Reply.pdf"));
        QCOMPARE(library->rowDetail(0), QString("Uploaded 06 Jun 2026 00:30")); // summer time
        QCOMPARE(library->rowTitle(1), QString("Notice.pdf"));
        QCOMPARE(library->rowDetail(1), QString("Uploaded 10 Jan 2026 09:00"));
        QCOMPARE(library->downloadButton(0)->toolTip(), QString("Download PDF"));
        QCOMPARE(library->printButton(1)->toolTip(), QString("Print PDF"));
    }

    void fileActionsHandOnTheBytes() {
        LibraryFakes fakes;
        fakes.stored.insert("p/e/1-Notice.pdf", "%PDF-1.4 notice");
        CorrespondenceLibraryDialog *library =
            showCorrespondenceLibrary(screen.get(), {fileAt("Notice.pdf", "p/e/1-Notice.pdf", "2026-01-10T09:00:00Z")},
                                      "none", "EOT-01", fakes.services());
        QVERIFY(library);
        library->downloadButton(0)->click();
        // The click starts asynchronous work, so this runs the event loop until the save is
        // recorded or the wait times out. Print is clicked after that, which keeps the two actions
        // from overlapping.
        QTRY_COMPARE(fakes.saved.size(), 1);
        QCOMPARE(fakes.saved.first(), qMakePair(QByteArray("%PDF-1.4 notice"), QString("Notice.pdf")));
        library->printButton(0)->click();
        QTRY_COMPARE(fakes.printed.size(), 1);
        QCOMPARE(fakes.printed.first().second, QString("Notice.pdf"));
        // The same path appears twice because download and print each fetch the file; bytes from
        // the first action are not reused for the second.
        QCOMPARE(fakes.fetched, (QStringList{"p/e/1-Notice.pdf", "p/e/1-Notice.pdf"}));
    }

    // An empty `message` means that the exact wording is not fixed and the test checks the lead
    // sentence alone.
    void failuresKeepTheLibraryOpen_data() {
        QTest::addColumn<int>("action"); // 0 preview, 1 download, 2 print
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("message");
        const QString lead = "The uploaded correspondence could not open. ";
        QTest::newRow("download missing") << 1 << false << lead + "Object not found";
        QTest::newRow("print missing") << 2 << false << lead + "Object not found";
        QTest::newRow("preview missing") << 0 << false << lead + "Object not found";
        // Here the fetch succeeds and the failure comes later, when the bytes turn out not to be a
        // PDF.
        QTest::newRow("preview of a damaged file") << 0 << true << QString();
    }
    void failuresKeepTheLibraryOpen() {
        QFETCH(int, action);
        QFETCH(bool, stored);
        QFETCH(QString, message);
        LibraryFakes fakes;
        if (stored) {
            fakes.stored.insert("p/e/1-Bad.pdf", "not a pdf");
        }
        CorrespondenceLibraryDialog *library =
            showCorrespondenceLibrary(screen.get(), {fileAt("Bad.pdf", "p/e/1-Bad.pdf", "2026-01-10T09:00:00Z")},
                                      "none", "EOT-01", fakes.services());
        QVERIFY(library);
        // The casts give all three branches the one pointer type that the conditional expression
        // needs.
        QAbstractButton *button = action == 0   ? static_cast<QAbstractButton *>(library->previewButton(0))
                                  : action == 1 ? static_cast<QAbstractButton *>(library->downloadButton(0))
                                                : static_cast<QAbstractButton *>(library->printButton(0));
        button->click();
        // The message must belong to the library dialog itself; one shown on the screen behind it
        // would not satisfy this.
        QTRY_VERIFY(TransientMessage::current(library));
        const QString shown = TransientMessage::current(library)->text();
        if (message.isEmpty()) {
            QVERIFY(shown.startsWith("The uploaded correspondence could not open. "));
        } else {
            QCOMPARE(shown, message);
        }
        // A failed action leaves the dialog visible, hands no bytes to save or print, and leaves
        // no preview dialog behind, not even for the damaged file whose bytes did arrive.
        QVERIFY(library->isVisible());
        QVERIFY(fakes.saved.isEmpty());
        QVERIFY(fakes.printed.isEmpty());
        QVERIFY(library->findChildren<CorrespondencePreviewDialog *>().isEmpty());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCorrespondenceLibrary)
#include "test_correspondence_library.moc"
