// The register's plan drawings and survey reports: who uses a drawing and what unlinking keeps,
// renames, reading a chosen file, the drawing commands over a recorded fake repository, and survey
// report grouping.

#include "test_registry.h"

#include "model/records/data/drawing_file.h"
#include "model/records/domain/drawing_register.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/snag_meta.h"
#include "features/project_records/presentation/drawing_shelf.h"
#include "record_fixtures.h"
#include "shared/kit/transient_message.h"

#include <QBuffer>
#include <QCborArray>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <QCoroTask>
#include <utility>

namespace {
namespace drawingshelftest {

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::recordfixtures;
using records::DrawingShelf;

// Writes the PDF into memory at 72 dpi, so one painter unit is one point and A4 measures 595 x
// 842. The black rectangle, 595 x 421, is then exactly the top half of an A4 page; on a larger
// size it covers only the top left part.
QByteArray threePagePdf(QPageSize::PageSizeId size = QPageSize::A4) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(size));
    // Without margins the painter's origin is the corner of the sheet, so the rectangle reaches
    // the page edges and sampled pixels can be worked out directly.
    writer.setPageMargins(QMarginsF());
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < 3; ++page) {
        if (page > 0) {
            // Starting the painter already opens the first page, so a new one is asked for only
            // from the second round on; otherwise the count would not be three.
            writer.newPage();
        }
        // Page 1 is black across its top half, so a later page rendered instead would show.
        if (page == 0) {
            painter.fillRect(QRectF(0, 0, 595, 421), Qt::black);
        }
        painter.drawText(100, 600, QStringLiteral("Page %1").arg(page + 1));
    }
    // Ending the painter completes the PDF in the buffer. Returning the bytes before this would
    // hand out an unfinished document.
    painter.end();
    return bytes;
}

// The default drawing used across these tests answers to "drw-1" and, through its tag, to the
// offline id "local-7". Its reference "DRG-003" is a separate name, which the tests use to check
// that it does not count as an id.
ProjectActionItem drawing(const QString &id = QStringLiteral("drw-1")) {
    ProjectActionItem made =
        withTags(record(id, QStringLiteral("Project drawing"), QStringLiteral("DRG-003")),
                 {QStringLiteral("project-drawing"), QStringLiteral("offline-write:create:local-7")});
    made.title = QStringLiteral("Ground floor");
    made.photoUrls = {QStringLiteral("data:image/png;base64,AA==")};
    return made;
}

// The reference is built from the id, as in "SN-a", so it never equals a drawing id unless a test
// overwrites it.
ProjectActionItem shelfSnag(const QString &id, QList<QCborMap> journal = {}) {
    return withJournal(
        withTags(record(id, QStringLiteral("Snag"), QStringLiteral("SN-") + id), {QStringLiteral("snag-list")}),
        std::move(journal));
}

ProjectActionItem survey(const QString &id, QList<QCborMap> journal = {}) {
    return withJournal(withTags(record(id, QStringLiteral("Site survey"), QStringLiteral("SS-") + id),
                                {QStringLiteral("site-survey")}),
                       std::move(journal));
}

Project shelfProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.workspaceId = QStringLiteral("w-1");
    return project;
}

// The drawing commands over one event log of every write, with scripted answers.
struct DrawingBench {
    QWidget screen;
    // Creates, updates, deletes and messages share this one list, so a test can check their order
    // relative to each other and not just that each happened.
    QStringList events;
    // Full copies of created and updated records, in order, for checks on content; deletes appear
    // only in the event list.
    QList<ProjectActionItem> written;
    // Left empty, this plays a picker that was cancelled.
    std::optional<ChosenDrawingFile> file;
    // Left empty, this plays a cancelled name prompt, which differs from a name entered as blank
    // text.
    std::optional<QString> enteredName;
    bool confirmAnswer = true;
    QString question;
    QString failUpdateOf; // the id whose save throws
    // Declared last so that it is destroyed first, while the screen and the lists its services
    // write to still exist.
    std::unique_ptr<DrawingCommands> commands;

    // The services capture this bench by pointer, so it has to stay where it was built and outlive
    // any command still running.
    DrawingBench() {
        DrawingCommands::Services services;
        services.pickFile = [this](QWidget *) -> QCoro::Task<std::optional<ChosenDrawingFile>> {
            co_return std::optional<ChosenDrawingFile>(file);
        };
        services.create = [this](ProjectActionItem record) -> QCoro::Task<ProjectActionItem> {
            events << QStringLiteral("create ") + record.id;
            written << record;
            co_return record;
        };
        services.update = [this](ProjectActionItem record) -> QCoro::Task<ProjectActionItem> {
            // The throw comes before the logging, so a refused save leaves no trace in either list
            // and the events show only saves that went through.
            if (record.id == failUpdateOf) {
                throw std::runtime_error("refused");
            }
            events << QStringLiteral("update ") + record.id;
            written << record;
            co_return record;
        };
        services.deleteRecord = [this](QString id) -> QCoro::Task<> {
            events << QStringLiteral("delete ") + id;
            co_return;
        };
        services.confirm = [this](QWidget *, QString, QString text) -> QCoro::Task<bool> {
            // Keeps the wording so the deletion test can check the number of affected items the
            // user was told about.
            question = text;
            co_return std::as_const(confirmAnswer);
        };
        services.askName = [this](QWidget *, QString, QString) -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(enteredName);
        };
        services.message = [this](QWidget *, QString text) { events << QStringLiteral("message ") + text; };
        // A fixed clock lets the tests compare update times exactly.
        services.now = [] { return at(QStringLiteral("2026-03-04T10:00:00Z")); };
        commands = std::make_unique<DrawingCommands>(&screen, services);
        screen.show();
    }
};

// Test slots are plain functions, so this coroutine passes the answer out through a reference. It
// starts running when called, and both the bench and the output must outlive it. The records come
// by value, so a temporary list at the call is fine.
QCoro::Task<> addInto(DrawingBench &bench, DrawingShelf shelf, QList<ProjectActionItem> records,
                      std::optional<ProjectActionItem> &out) {
    out = co_await bench.commands->add(shelf, shelfProject(), std::move(records));
}

// An empty answer means nothing was renamed. The drawing is the default one, titled "Ground
// floor", which the padded-name row depends on.
QCoro::Task<> renameInto(DrawingBench &bench, std::optional<ProjectActionItem> &out) {
    out = co_await bench.commands->rename(DrawingShelf::snag, drawing());
}

// Runs a delete: `deleted` is its answer, `threw` whether it stopped on an error.
QCoro::Task<> removeInto(DrawingBench &bench, QList<ProjectActionItem> records, bool &deleted, bool &threw) {
    try {
        // The answer is assigned only if the command finishes. When it throws, `deleted` keeps
        // whatever the caller had in it, and `threw` is never set back to false here.
        deleted = co_await bench.commands->remove(DrawingShelf::snag, drawing(), std::move(records));
    } catch (const std::exception &) {
        threw = true;
    }
}

class TestDrawingShelf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each candidate is tested against the default drawing, known as "drw-1" and "local-7". The
    // snags point at it through the link, the meta entry or their own reference, and the negative
    // rows each change one thing.
    void usersOfADrawing_data() {
        QTest::addColumn<ProjectActionItem>("candidate");
        QTest::addColumn<bool>("uses");
        ProjectActionItem linked = shelfSnag(QStringLiteral("a"));
        linked.linkedCommercialReference = QStringLiteral("drw-1");
        ProjectActionItem offline = shelfSnag(QStringLiteral("b"));
        offline.linkedCommercialReference = QStringLiteral("local-7");
        // This snag sets neither link nor meta; the only trace of the drawing is its own display
        // reference, which holds the drawing's id.
        ProjectActionItem byReference = shelfSnag(QStringLiteral("c"));
        byReference.reference = QStringLiteral("drw-1");
        // Carries the right link but is an ordinary action, so the kind of record has to be
        // checked as well as the id.
        ProjectActionItem notSnag = record(QStringLiteral("d"), QStringLiteral("Action"));
        notSnag.linkedCommercialReference = QStringLiteral("drw-1");
        ProjectActionItem other = shelfSnag(QStringLiteral("e"));
        other.linkedCommercialReference = QStringLiteral("drw-2");
        QTest::newRow("linked by id") << linked << true;
        QTest::newRow("linked by its offline creation id") << offline << true;
        QTest::newRow("meta drawing id") << shelfSnag(QStringLiteral("f"),
                                                      {entry({{"type", "snag-meta"}, {"drawing_id", "drw-1"}})})
                                         << true;
        QTest::newRow("own display reference is the drawing id") << byReference << true;
        QTest::newRow("not a snag") << notSnag << false;
        QTest::newRow("another drawing") << other << false;
        // Here the meta holds "DRG-003", the name people see on the drawing. Accepting it would
        // unlink snags whose stored id never pointed at this drawing.
        QTest::newRow("the drawing's reference is not its id")
            << shelfSnag(QStringLiteral("g"), {entry({{"type", "snag-meta"}, {"drawing_id", "DRG-003"}})}) << false;
    }
    void usersOfADrawing() {
        QFETCH(ProjectActionItem, candidate);
        QFETCH(bool, uses);
        QCOMPARE(records::recordUsesDrawing(DrawingShelf::snag, candidate, drawing()), uses);
    }

    // For a snag, unlinking takes the drawing's id, title, location and plan image together, since
    // the place means nothing without its plan. List details, sketch and completion evidence
    // belong to the snag and stay.
    void unlinkingASnagKeepsItsListAndEvidence() {
        QCborArray photos{QStringLiteral("data:image/png;base64,AA==")};
        // The meta entry mixes keys that go with keys that stay, and an unrelated note stands
        // before it to show that other journal entries are left alone.
        const ProjectActionItem full =
            shelfSnag(QStringLiteral("a"), {entry({{"type", "note"}, {"text", "kept"}}),
                                            entry({{"type", "snag-meta"},
                                                   {"list_title", "Level 2"},
                                                   {"list_date", "2026-03-03"},
                                                   {"drawing_id", "drw-1"},
                                                   {"drawing_title", "Ground floor"},
                                                   {"location_x", 0.2},
                                                   {"location_y", 0.4},
                                                   {"plan_image", "data:image/png;base64,AA=="},
                                                   {"sketch_image", "data:image/png;base64,AQ=="},
                                                   {"completion_photos", photos},
                                                   {"completion_comment", "Done"}})});
        const ProjectActionItem unlinked =
            records::snagWithoutDrawing(full, at(QStringLiteral("2026-03-04T10:00:00Z")));
        const records::SnagMeta meta = records::snagMetaForAction(unlinked);
        QCOMPARE(meta.listTitle, std::optional<QString>(QStringLiteral("Level 2")));
        QCOMPARE(meta.listDate, std::optional<QDate>(QDate(2026, 3, 3)));
        // The sketch and the plan image are both pictures in the same entry, yet only the plan
        // image is dropped.
        QVERIFY(meta.sketchImage && !meta.drawingId && !meta.drawingTitle && !meta.location && !meta.planImage);
        QCOMPARE(records::snagCompletionPhotos(unlinked).size(), 1);
        QCOMPARE(records::snagCompletionComment(unlinked), std::optional<QString>(QStringLiteral("Done")));
        QCOMPARE(unlinked.clientJournal.first().value(QStringLiteral("text")).toString(), QStringLiteral("kept"));
        QVERIFY(!unlinked.linkedCommercialReference);

        // Nothing but drawing keys and a place: the meta entry goes.
        const ProjectActionItem placed = shelfSnag(QStringLiteral("b"), {entry({{"type", "snag-meta"},
                                                                                {"drawing_id", "drw-1"},
                                                                                {"drawing_title", "G"},
                                                                                {"location_x", 0.5},
                                                                                {"location_y", 0.5}})});
        // With all four drawing keys gone only the type would remain, so the journal ends up empty
        // instead of holding a bare "snag-meta" entry.
        QVERIFY(records::snagWithoutDrawing(placed, at(QStringLiteral("2026-03-04"))).clientJournal.isEmpty());
    }

    // A survey differs from a snag here: only the drawing id is dropped, while the drawing title,
    // location and plan image stay, so the record still shows where it was taken. Sharing one
    // unlinking rule between the two kinds would break one of these tests.
    void unlinkingASurveyKeepsItsPlace() {
        const ProjectActionItem placed =
            survey(QStringLiteral("a"), {entry({{"type", "site-survey-meta"},
                                                {"drawing_id", "drw-1"},
                                                {"drawing_title", "Base plan"},
                                                {"location_x", 0.2},
                                                {"location_y", 0.4},
                                                {"plan_image", "data:image/png;base64,AA=="}})});
        const ProjectActionItem unlinked = records::siteSurveyWithoutDrawing(placed, at(QStringLiteral("2026-03-04")));
        const records::SiteSurveyMeta meta = records::siteSurveyMetaForAction(unlinked);
        QVERIFY(!meta.drawingId);
        QCOMPARE(meta.drawingTitle, std::optional<QString>(QStringLiteral("Base plan")));
        QCOMPARE(meta.location, std::optional<QPointF>(QPointF(0.2, 0.4)));
        QVERIFY(meta.planImage);

        // The id is the only key besides the type, so removing it leaves nothing to keep and the
        // entry goes too.
        const ProjectActionItem onlyLink =
            survey(QStringLiteral("b"), {entry({{"type", "site-survey-meta"}, {"drawing_id", "drw-1"}})});
        QVERIFY(records::siteSurveyWithoutDrawing(onlyLink, at(QStringLiteral("2026-03-04"))).clientJournal.isEmpty());
    }

    void renames_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("renamed"); // empty: nothing written
        QTest::newRow("cancelled") << true << QString() << QString();
        // Trimming comes before the comparison with the current title, so padding alone does not
        // count as a change and causes no write.
        QTest::newRow("same name padded") << false << QStringLiteral("  Ground floor  ") << QString();
        QTest::newRow("blank") << false << QStringLiteral("   ") << QString();
        QTest::newRow("new name trimmed") << false << QStringLiteral(" Level 1 ") << QStringLiteral("Level 1");
    }
    void renames() {
        QFETCH(bool, cancelled);
        QFETCH(QString, entered);
        QFETCH(QString, renamed);
        DrawingBench bench;
        if (!cancelled) {
            // The name stays unset when cancelled, because an empty string would test the blank
            // row a second time.
            bench.enteredName = entered;
        }
        std::optional<ProjectActionItem> result;
        renameInto(bench, result);
        // The result is read straight after the call without running an event loop, which works
        // because the fake services answer without waiting. A missing result is turned into an
        // empty string to match the "nothing written" column.
        QCOMPARE(result ? result->title : QString(), renamed);
        QCOMPARE(bench.written.size(), renamed.isEmpty() ? 0 : 1);
        if (result) {
            // One update and no message: a successful rename is silent, and it stamps the record
            // with the bench's fixed time.
            QCOMPARE(bench.events, QStringList{QStringLiteral("update drw-1")});
            QCOMPARE(result->updatedAt, at(QStringLiteral("2026-03-04T10:00:00Z")));
        }
    }

    // Covers the default page, the scale, unreadable input and the size limit. Input that is no
    // PDF gives an empty result, not an exception.
    void pdfGivesItsFirstPageAt144Dpi() {
        const std::optional<QByteArray> png = renderPdfFirstPagePng(threePagePdf());
        QVERIFY(png);
        const QImage page = QImage::fromData(*png, "PNG");
        QCOMPARE(page.size(), QSize(1190, 1684)); // A4 (595 x 842 points) at twice 72 dpi
        // At two pixels per point this pixel is the point (300, 100), well inside the 595 x 421
        // black area of the first page.
        QCOMPARE(QColor(page.pixel(600, 200)), QColor(Qt::black));
        QVERIFY(!renderPdfFirstPagePng(QByteArrayLiteral("not a pdf")));

        // A large sheet comes out at most 3200 pixels long, in its own proportions.
        const std::optional<QByteArray> sheet = renderPdfFirstPagePng(threePagePdf(QPageSize::A0));
        QVERIFY(sheet);
        // A0 is 2384 x 3370 points, so doubling it would give 4768 x 6740 pixels. The limit brings
        // the long side to 3200 and the width to about 2264.
        const QImage a0 = QImage::fromData(*sheet, "PNG");
        // One pixel of slack allows for rounding when the page is scaled to the limit.
        QVERIFY2(qAbs(a0.height() - 3200) <= 1, qPrintable(QString::number(a0.height())));
        QVERIFY(qAbs(double(a0.width()) / a0.height() - 2384.0 / 3370.0) < 0.01);
    }

    // Any page by its index, each at 144 dpi; a page the PDF does not have gives none.
    void pdfPagesByIndex_data() {
        // Indexes count from zero, so with three pages 2 is the last valid one and 3 is the first
        // past the end.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("rendered");
        QTest::addColumn<bool>("blackTop"); // only page 1 is black across its top half
        QTest::newRow("first") << 0 << true << true;
        QTest::newRow("second") << 1 << true << false;
        QTest::newRow("third") << 2 << true << false;
        QTest::newRow("past the end") << 3 << false << false;
        QTest::newRow("negative") << -1 << false << false;
    }
    void pdfPagesByIndex() {
        QFETCH(int, index);
        QFETCH(bool, rendered);
        QFETCH(bool, blackTop);
        const QByteArray pdf = threePagePdf();
        // The count is checked in every row, and unreadable bytes give no count at all, which is
        // distinct from a count of zero.
        QCOMPARE(pdfPageCount(pdf), std::optional<int>(3));
        QVERIFY(!pdfPageCount(QByteArrayLiteral("not a pdf")));
        const std::optional<QByteArray> png = renderPdfPagePng(pdf, index);
        QCOMPARE(png.has_value(), rendered);
        // The rows without a page are finished here; there is no image to measure.
        if (!png)
            return;
        const QImage page = QImage::fromData(*png, "PNG");
        QCOMPARE(page.size(), QSize(1190, 1684));
        // Comparing two truth values makes this work both ways: the first page must be black at
        // this point, and the second and third must not be.
        QCOMPARE(QColor(page.pixel(600, 200)) == QColor(Qt::black), blackTop);
    }

    // The expected text is a prefix. For the webp and jpeg rows it holds the whole encoded
    // content, while for the PDF only the start is fixed, as the rendered bytes are not known in
    // advance.
    void addingDrawings_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("prefix");
        // These bytes are no decodable picture, so any attempt to decode and encode them again
        // would fail or change them. The row passes only if they are stored untouched.
        const QByteArray notAnImage("RIFF....WEBPVP8 odd bytes that are kept as they are");
        // The upper-case extension must still be recognised, and it yields the lower-case media
        // type.
        QTest::newRow("webp kept byte for byte") << QStringLiteral("plan.WEBP") << notAnImage
                                                 << QStringLiteral("data:image/webp;base64,") + notAnImage.toBase64();
        QTest::newRow("jpeg") << QStringLiteral("site.jpeg") << QByteArray("jpg")
                              << QStringLiteral("data:image/jpeg;base64,anBn");
        // The PDF itself is not stored: its rendered page is, hence a png media type for a file
        // named ".pdf".
        QTest::newRow("pdf becomes png") << QStringLiteral("Level 1.pdf") << threePagePdf()
                                         << QStringLiteral("data:image/png;base64,iVBORw0KGgo");
    }
    void addingDrawings() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, prefix);
        DrawingBench bench;
        bench.file = ChosenDrawingFile{name, bytes};
        std::optional<ProjectActionItem> created;
        // The list passed in already holds "DRG-003", which is why the new drawing is expected to
        // be "DRG-004". Callers have to pass the existing drawings for the numbering to continue.
        addInto(bench, DrawingShelf::snag, {drawing()}, created);
        // Runs the event loop until the answer arrives, since adding need not be finished when the
        // call returns.
        QTRY_VERIFY(created.has_value());
        // The title is the file name with its extension, even where the content was turned into
        // another format.
        QCOMPARE(created->title, name);
        // An empty photo list gives an empty string here, so the check fails cleanly instead of
        // reading past the end. The message is cut to 60 characters because a whole data link
        // would flood the log.
        QVERIFY2(created->photoUrls.value(0).startsWith(prefix), qPrintable(created->photoUrls.value(0).left(60)));
        QVERIFY(records::isSnagDrawingItem(*created));
        QCOMPARE(created->displayReference(), QStringLiteral("DRG-004"));
        QCOMPARE(bench.events.last(),
                 QStringLiteral("message ") + name + QStringLiteral(" added to Project drawings."));
    }

    void addingNothingOrABadPdf() {
        DrawingBench bench;
        std::optional<ProjectActionItem> created;
        addInto(bench, DrawingShelf::siteSurvey, {}, created); // the picker cancelled
        // Cancelling is not an error: nothing is created and no message appears.
        QVERIFY(!created && bench.events.isEmpty());
        // The name ends in ".pdf", so the content is handled as one and fails to open. The failure
        // has to end in a message to the user, with no create before it.
        bench.file = ChosenDrawingFile{QStringLiteral("broken.pdf"), QByteArray("%PDF-garbage")};
        addInto(bench, DrawingShelf::siteSurvey, {}, created);
        QTRY_COMPARE(bench.events,
                     QStringList{QStringLiteral("message Survey drawing upload failed: The PDF could not be read.")});
        QVERIFY(!created);
    }

    // Runs the deletion three times: agreed to, refused, and stopped by a failing save.
    void deleteUnlinksEveryUserFirst() {
        DrawingBench bench;
        // The two users point at the drawing in different ways: this one links to "drw-1", the
        // second holds the offline id "local-7" in its meta. Snag "c" holds neither.
        ProjectActionItem first = shelfSnag(QStringLiteral("a"));
        first.linkedCommercialReference = QStringLiteral("drw-1");
        const ProjectActionItem second =
            shelfSnag(QStringLiteral("b"),
                      {entry({{"type", "snag-meta"}, {"drawing_id", "local-7"}, {"list_title", "Level 2"}})});
        // The full record list goes in, including the drawing itself and the unrelated snag "c".
        // The count of 2 in the question shows that both were filtered out.
        const QList<ProjectActionItem> all{first, drawing(), shelfSnag(QStringLiteral("c")), second};
        bool deleted = false;
        bool threw = false;
        removeInto(bench, all, deleted, threw);
        QVERIFY(deleted && !threw);
        QCOMPARE(bench.question, QStringLiteral("This removes DRG-003 and unlinks it from 2 snags."));
        // The order is the point. If the drawing went first and a save then failed, a snag would
        // be left pointing at a drawing that no longer exists. Users are saved in list order.
        QCOMPARE(bench.events,
                 (QStringList{QStringLiteral("update a"), QStringLiteral("update b"), QStringLiteral("delete drw-1"),
                              QStringLiteral("message Ground floor deleted from Project drawings.")}));
        // Index 1 is the second saved record, snag "b". Its drawing id is gone while its list
        // title survives, so the list grouping is not lost.
        QVERIFY(!records::snagMetaForAction(bench.written[1]).drawingId);
        QCOMPARE(records::snagMetaForAction(bench.written[1]).listTitle,
                 std::optional<QString>(QStringLiteral("Level 2")));

        // Refused, or a user's save fails: the drawing stays.
        DrawingBench refused;
        // The question comes before any write, so a refusal leaves the event list empty. It also
        // sets `deleted` back to false, which the failing run below relies on.
        refused.confirmAnswer = false;
        removeInto(refused, all, deleted, threw);
        QVERIFY(!deleted && refused.events.isEmpty());
        DrawingBench failing;
        failing.failUpdateOf = QStringLiteral("b");
        removeInto(failing, all, deleted, threw);
        // The command threw, so `deleted` was not assigned; it still holds the false left by the
        // refused run.
        QVERIFY(!deleted && threw);
        // Snag "a" was saved before "b" failed and remains unlinked, since no event restores it.
        // Neither the delete nor the success message follows.
        QCOMPARE(failing.events, QStringList{QStringLiteral("update a")});
    }

    // The shelf travels as an int in the table and is cast back in the test. With no users the
    // text names the shelf the drawing leaves; with users it gives their number instead, in the
    // singular for one.
    void deleteQuestions_data() {
        QTest::addColumn<int>("shelf");
        QTest::addColumn<int>("users");
        QTest::addColumn<QString>("text");
        QTest::newRow("snags, none") << int(DrawingShelf::snag) << 0
                                     << QStringLiteral("This removes DRG-003 from Project drawings.");
        QTest::newRow("snags, one") << int(DrawingShelf::snag) << 1
                                    << QStringLiteral("This removes DRG-003 and unlinks it from 1 snag.");
        QTest::newRow("surveys, two") << int(DrawingShelf::siteSurvey) << 2
                                      << QStringLiteral("This removes DRG-003 and unlinks it from 2 survey records.");
        QTest::newRow("surveys, none") << int(DrawingShelf::siteSurvey) << 0
                                       << QStringLiteral("This removes DRG-003 from Site Survey drawings.");
    }
    void deleteQuestions() {
        QFETCH(int, shelf);
        QFETCH(int, users);
        QFETCH(QString, text);
        QCOMPARE(records::drawingDeleteText(DrawingShelf(shelf), QStringLiteral("DRG-003"), users), text);
    }

    // Seven records fall into five groups. A group's key is its report date followed by the title
    // in lower case with runs of other characters turned into hyphens.
    void surveyReportGroups() {
        const auto raised = [](ProjectActionItem item, const QString &when) {
            item.raisedAt = at(when);
            return item;
        };
        // The report date and the raised time are set separately, because one decides the group
        // and the other the order inside it.
        const auto titled = [&raised](const QString &id, const QString &title, const QString &date,
                                      const QString &when) {
            return raised(
                survey(id, {entry({{"type", "site-survey-meta"}, {"report_title", title}, {"report_date", date}})}),
                when);
        };
        // The input order is deliberately mixed. "Level 1 Survey" dated "03/03/2026" and "level-1
        // survey!" dated "2026-03-03" must meet in one group, which needs both the date formats
        // and the spelling of the title to be evened out.
        const QList<ProjectActionItem> records{
            titled(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("2026-03-03"),
                   QStringLiteral("2026-03-03T09:00:00")),
            titled(QStringLiteral("lvl-late"), QStringLiteral("Level 1 Survey"), QStringLiteral("03/03/2026"),
                   QStringLiteral("2026-03-05T09:00:00")),
            titled(QStringLiteral("lvl-early"), QStringLiteral("level-1 survey!"), QStringLiteral("2026-03-03"),
                   QStringLiteral("2026-03-02T09:00:00")),
            titled(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("2026-03-04"),
                   QStringLiteral("2026-03-04T09:00:00")),
            titled(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("03/03/2026"),
                   QStringLiteral("2026-03-03T09:00:00")),
            raised(survey(QStringLiteral("plain-1")), QStringLiteral("2026-03-01T15:00:00")),
            raised(survey(QStringLiteral("plain-2")), QStringLiteral("2026-03-01T08:00:00")),
        };
        const QList<records::SiteSurveyReportGroup> groups = records::siteSurveyReportGroups(records);
        QStringList keys;
        for (const records::SiteSurveyReportGroup &group : groups) {
            keys << group.key;
        }
        // The newest report date comes first, and the three groups of 3 March follow by title from
        // A to L. The two plain surveys have no meta, so their date comes from the day they were
        // raised and their title is the default one.
        QCOMPARE(keys, (QStringList{QStringLiteral("2026-03-04-c"), QStringLiteral("2026-03-03-a"),
                                    QStringLiteral("2026-03-03-b"), QStringLiteral("2026-03-03-level-1-survey"),
                                    QStringLiteral("2026-03-01-site-survey")}));
        // Index 3 is the "2026-03-03-level-1-survey" group. Title and record order follow
        // different rules: "lvl-early" comes later in the input, so it gives the title, and it was
        // raised earlier, so it also leads the records.
        const records::SiteSurveyReportGroup &level = groups[3];
        QCOMPARE(level.title, QStringLiteral("level-1 survey!"));        // the later record in input order
        QCOMPARE(level.records.first().id, QStringLiteral("lvl-early")); // oldest raised first
        QCOMPARE(groups[4].title, QStringLiteral("Site Survey"));
        // Raised at 08:00, it goes before "plain-1" from 15:00 although it comes after it in the
        // input.
        QCOMPARE(groups[4].records.first().id, QStringLiteral("plain-2"));
        QCOMPARE(records::siteSurveyReportDisplayLabel(groups[0]), QStringLiteral("C - 04.03.2026"));
    }

    // The panel starts with no drawings and is never given a new list. The open dialog has to
    // follow adds and deletes from the answers of its actions alone.
    void dialogKeepsItsOwnList() {
        QWidget window;
        window.resize(1280, 800);
        window.show();
        ProjectActionItem added = drawing(QStringLiteral("drw-2"));
        added.title = QStringLiteral("Roof plan.png");
        added.photoUrls = {QStringLiteral("https://bucket/roof.png")}; // not loaded yet: no image
        // Captured by reference below, so the test can change the answer between two clicks on the
        // same button.
        bool removeAnswer = true;
        DrawingShelfActions actions;
        actions.add = [added]() -> QCoro::Task<std::optional<ProjectActionItem>> { co_return added; };
        actions.remove = [&removeAnswer](ProjectActionItem) -> QCoro::Task<bool> { co_return removeAnswer; };
        auto *panel = new DrawingShelfPanel(DrawingShelf::siteSurvey, {}, actions, &window);
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("drawing-shelf-count"))->text(),
                 QStringLiteral("0 uploaded - survey plan locations live inside this section."));
        // This call returns while the dialog is still open; the test goes on to click inside it.
        QDialog *dialog = panel->showDrawings();
        auto *content = dialog->findChild<DrawingShelfDialog *>();
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("drawing-shelf-empty")));

        dialog->findChild<QPushButton *>(QStringLiteral("drawing-add"))->click();
        // The click only starts the add, so the list is polled until the returned drawing appears
        // in it.
        QTRY_COMPARE(content->drawings().size(), 1);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("drawing-shelf-dialog-count"))->text(),
                 QStringLiteral("1 drawing uploaded"));
        // The tile is awaited separately from the list before it is looked up, because the pointer
        // taken on the next line is used without a null check.
        QTRY_VERIFY(dialog->findChild<DrawingTile *>());
        DrawingTile *tile = dialog->findChild<DrawingTile *>();
        // The new tile shows whole at once, not as a sliver until the dialog opens again.
        QTRY_VERIFY(tile->height() > 100);
        // The visible region is what is left after clipping by the surrounding widgets. It is as
        // tall as the tile only when the scrolled content has grown to fit it.
        QTRY_COMPARE(tile->visibleRegion().boundingRect().height(), tile->height());
        QVERIFY(!tile->hasImage());
        // With no picture loaded there is nothing to enlarge, so the button must not exist at all.
        QVERIFY(!tile->findChild<QToolButton *>(QStringLiteral("drawing-enlarge")));

        // A false answer stands for a deletion that was refused, and the drawing has to stay in
        // the list.
        removeAnswer = false;
        tile->findChild<QToolButton *>(QStringLiteral("drawing-delete"))->click();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QCOMPARE(content->drawings().size(), 1);
        removeAnswer = true;
        // The tile pointer from before is used again, so a refused deletion must leave the
        // existing tile in place and not rebuild it.
        tile->findChild<QToolButton *>(QStringLiteral("drawing-delete"))->click();
        QTRY_VERIFY(content->drawings().isEmpty());
        // Once the last drawing is gone the empty notice has to come back, as it was when the
        // dialog opened.
        QTRY_VERIFY(dialog->findChild<QLabel *>(QStringLiteral("drawing-shelf-empty")));
        dialog->close();
    }

    void surveyCounts() {
        // This one record adds to every count: dimensions, a location with both coordinates, a
        // sketch and two photo links, of which one is inline.
        ProjectActionItem pictured =
            survey(QStringLiteral("a"), {entry({{"type", "site-survey-meta"},
                                                {"dimensions", "3 x 4 m"},
                                                {"location_x", 0.5},
                                                {"location_y", 0.5},
                                                {"sketch_image", "data:image/png;base64,AA=="}})});
        pictured.photoUrls = {QStringLiteral("data:image/png;base64,AA=="), QStringLiteral("https://bucket/photo.jpg")};
        // The second record counts as a record only. Its sketch is blank text, which must not be
        // taken for a picture just because the key is there.
        const records::SiteSurveyCounts counts = records::siteSurveyCounts(
            {pictured, survey(QStringLiteral("b"), {entry({{"type", "site-survey-meta"}, {"sketch_image", "  "}})})});
        QCOMPARE(counts.records, 2);
        QCOMPARE(counts.dimensions, 1);
        QCOMPARE(counts.locations, 1);
        QCOMPARE(counts.pictures, 2); // the inline photo and the sketch; not the storage link
    }
};

} // namespace drawingshelftest

using drawingshelftest::TestDrawingShelf;

} // namespace

// These tests create and show widgets, which Qt allows only with a widget application running, so
// the guiless variant of this macro would not do.
PELLORIN_TEST_MAIN(TestDrawingShelf)
#include "test_drawing_shelf.moc"
