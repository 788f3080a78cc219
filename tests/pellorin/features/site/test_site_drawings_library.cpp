// The drawings library's operations over a recording port: picking files and PDF packs (with the
// page chooser and rendering on a worker), adding, renaming and deleting, and their messages.

#include "async/wait_for.h"
#include "model/records/domain/site_snag_record.h"
#include "features/site/presentation/site_drawings_library.h"
#include "shared/kit/transient_message.h"
#include "site_notes_fake.h"
#include "site_record_fixtures.h"

#include <QBuffer>
#include <QCborArray>
#include <QDialog>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "composed_app.h"
#include "state/provider_scope.h"

#include "test_registry.h"

namespace {
namespace drawinglibrarytest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;
using namespace pellorin::testing;

// Builds a real PDF in memory, so the tests go through actual page counting and rendering.
QByteArray drawingPackPdf(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Size and resolution are set before the painter starts, because starting it opens the first
    // page with the settings then in force.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The painter has already opened the first page, so a pack of three needs two calls to
        // newPage.
        if (page > 0) {
            writer.newPage();
        }
        painter.drawText(100, 100, QStringLiteral("Page %1").arg(page + 1));
    }
    // Ending the painter writes the closing part of the PDF; bytes taken earlier would be an
    // incomplete document.
    painter.end();
    return bytes;
}

// The pack locked with a password by qpdf; empty when qpdf is not there.
QByteArray lockedPdf() {
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    // Declared before the files, so it is destroyed after them. It removes its folder on return,
    // which is why the locked pack is read into memory and no path is handed out.
    QTemporaryDir dir;
    if (qpdf.isEmpty() || !dir.isValid()) {
        return {};
    }
    QFile plain(dir.filePath(QStringLiteral("plain.pdf")));
    plain.open(QIODevice::WriteOnly);
    plain.write(drawingPackPdf(2));
    // Closing flushes the data, so the separate qpdf process finds the complete file.
    plain.close();
    const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
    // Blocks until qpdf ends. The arguments are the user password, the owner password, the key
    // length in bits and a double dash that closes the encryption options, then input and output.
    // If no output is written, the open below fails and the result is empty.
    QProcess::execute(qpdf, {QStringLiteral("--encrypt"), QStringLiteral("secret"), QStringLiteral("owner"),
                             QStringLiteral("256"), QStringLiteral("--"), plain.fileName(), locked});
    QFile result(locked);
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

QByteArray pngBytes() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file suffix to tell it by.
    image.save(&buffer, "PNG");
    return bytes;
}

// The reference is a parameter because the numbers of new drawings are worked out from those
// already held. A test that needs another category overwrites it afterwards.
ProjectActionItem referencedDrawing(const QString &id, const QString &reference) {
    ProjectActionItem drawing = siteRecord(id, QStringLiteral("Project drawing"));
    drawing.reference = reference;
    drawing.photoUrls = {QStringLiteral("data:image/png;base64,AA==")};
    return drawing;
}

// Finds a visible dialog by object name, among the top-level windows or nested inside a visible
// dialog there. Hidden ones are passed over, so a closed dialog of the same name does not match.
// Null means not open yet, which lets tests poll until it appears.
QDialog *openDialog(const QString &name) {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible()) {
            if (dialog->objectName() == name) {
                return dialog;
            }
            if (auto *inner = dialog->findChild<QDialog *>(name); inner && inner->isVisible()) {
                return inner;
            }
        }
    }
    return nullptr;
}

// No message gives a null string, equal to the empty text that data rows use for silence.
QString messageOver(const QWidget *screen) {
    const TransientMessage *shown = TransientMessage::current(screen);
    return shown ? shown->text() : QString();
}

// The operations under test are handed a screen widget, and the file picker and page chooser reach
// them through the container attached to it. Both are rebuilt for each test and row, so bindings
// do not carry over.
class TestSiteDrawingsLibrary : public QObject {
    Q_OBJECT

private:
    // The screen's container binds the file picker and the page chooser each test drives.
    std::unique_ptr<state::ProviderContainer> m_container;
    // Owned by the test object: made in init and deleted in cleanup.
    QWidget *m_screen = nullptr;
    // Reset in init, because Qt Test runs the rows on one and the same object.
    int m_chooserCalls = 0;

private Q_SLOTS:
    void init() {
        m_container = testing::composedContainer();
        m_screen = new QWidget;
        state::attachProviderContainer(m_screen, m_container.get());
        m_screen->resize(800, 600);
        m_screen->show();
        m_chooserCalls = 0;
    }
    void cleanup() {
        // The screen goes first, because it was attached to the container through a bare pointer
        // that must not outlive it.
        delete m_screen;
        m_container.reset();
    }

    // Titles and references are listed in the order the drawings are made, and empty lists mean
    // that nothing is added. An empty message means that none is shown.
    void adding_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("chosen"); // {-1}: the chooser is cancelled
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<int>("chooserCalls");
        QTest::addColumn<QString>("message");

        // A single page leaves nothing to choose, so the chooser is not called. The title is the
        // file name without its suffix and with underscores and dashes as spaces, and the suffix
        // matches in capitals too.
        QTest::newRow("one-page pack without the chooser")
            << "ground_floor-plan.PDF" << drawingPackPdf(1) << QList<int>{} << QStringList{"ground floor plan"}
            << QStringList{"DRG-004"} << 0 << "1 drawing(s) added.";
        // The chooser answers with indexes from zero while titles count from one: 0 and 2 become
        // Page 1 and Page 3. The references run on without a gap, DRG-004 and DRG-005, although
        // page 2 was skipped.
        QTest::newRow("pages 1 and 3 of three")
            << "ground_floor-plan.pdf" << drawingPackPdf(3) << QList<int>{0, 2}
            << QStringList{"ground floor plan - Page 1", "ground floor plan - Page 3"}
            << QStringList{"DRG-004", "DRG-005"} << 1 << "2 drawing(s) added.";
        QTest::newRow("chooser cancelled")
            << "pack.pdf" << drawingPackPdf(3) << QList<int>{-1} << QStringList{} << QStringList{} << 1 << "";
        // An empty choice is a different answer from a cancelled chooser but has the same result:
        // nothing is added and nothing is said.
        QTest::newRow("no page chosen") << "pack.pdf" << drawingPackPdf(3) << QList<int>{} << QStringList{}
                                        << QStringList{} << 1 << "";
        // The first 300 bytes lack the end of the file, where a PDF keeps its cross-reference
        // table. The pack has to be refused before the chooser is opened.
        QTest::newRow("truncated pack") << "pack.pdf" << drawingPackPdf(3).left(300) << QList<int>{} << QStringList{}
                                        << QStringList{} << 0 << drawingPackUnreadableMessage;
        // Without qpdf the bytes are empty, and the test then skips this row.
        QTest::newRow("password protected") << "locked.pdf" << lockedPdf() << QList<int>{} << QStringList{}
                                            << QStringList{} << 0 << drawingPackUnreadableMessage;
        QTest::newRow("raster kept as it is") << "Level_2.PNG" << pngBytes() << QList<int>{} << QStringList{"Level 2"}
                                              << QStringList{"DRG-004"} << 0 << "1 drawing(s) added.";
    }
    void adding() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, chosen);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, references);
        QFETCH(int, chooserCalls);
        QFETCH(QString, message);
        // Only the password row can arrive empty, as the other rows build their bytes with Qt
        // alone.
        if (bytes.isEmpty()) {
            QSKIP("qpdf is needed to lock a PDF");
        }
        bindPort(*m_container, drawingFilePickerPort,
                 DrawingFilePicker([fileName, bytes](QWidget *) -> QCoro::Task<std::optional<DrawingFile>> {
                     // The inner lambda is the coroutine and captures nothing. Its name and data
                     // are parameters, kept in the coroutine's frame, whereas captures would live
                     // in the lambda object and be gone if the task resumed later.
                     return [](QString name, QByteArray data) -> QCoro::Task<std::optional<DrawingFile>> {
                         co_return DrawingFile{name, data};
                     }(fileName, bytes);
                 }));
        bindPort(
            *m_container, drawingPageChooserPort,
            DrawingPageChooser([this, chosen](QWidget *, QByteArray, int) -> QCoro::Task<std::optional<QList<int>>> {
                // Counted in the outer lambda, so a call is noted as soon as the chooser is asked,
                // whatever it then answers.
                ++m_chooserCalls;
                return [](QList<int> pages) -> QCoro::Task<std::optional<QList<int>>> {
                    // Turns the marker from the data row into a cancelled chooser. An empty list
                    // is passed on unchanged as a real answer.
                    if (pages == QList<int>{-1}) {
                        co_return std::nullopt;
                    }
                    co_return pages;
                }(chosen);
            }));
        auto state = std::make_shared<SiteNotesFakeState>();
        // DRG-002 was deleted: three references are held, the highest is DRG-003.
        const QList<ProjectActionItem> records{referencedDrawing("a", "DRG-001"), referencedDrawing("c", "DRG-003"),
                                               referencedDrawing("x", "DRG-REV")};
        // New references follow the highest number held: DRG-003 leads to DRG-004. The gap at
        // DRG-002 is not filled, and DRG-REV has no number to follow. Counting just the two
        // numbered ones would give DRG-003, which is taken.
        const QList<ProjectActionItem> created = async::waitForTask(addMobileDrawings(
            m_screen, fakeSiteNotesPort(state), siteNotesProject(), records, DrawingLibraryKind::FloorPlans));
        QStringList madeTitles;
        QStringList madeReferences;
        for (const ProjectActionItem &record : created) {
            madeTitles << record.title;
            madeReferences << record.reference.value_or(QString());
            // Holds for PDF pages as well, which are rendered and stored as PNG pictures.
            QVERIFY(record.photoUrls.first().startsWith(QLatin1String("data:image/png;base64,")));
        }
        QCOMPARE(madeTitles, titles);
        QCOMPARE(madeReferences, references);
        // What the call returns and what the port stored have to agree in number.
        QCOMPARE(state->created.size(), titles.size());
        QCOMPARE(m_chooserCalls, chooserCalls);
        QCOMPARE(messageOver(m_screen), message);
        // The comparison is case-sensitive and picks out the raster row. Its picture has to be
        // stored byte for byte, not decoded and encoded again.
        if (fileName.endsWith(QLatin1String(".PNG"))) {
            QCOMPARE(created.first().photoUrls.first(),
                     QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64()));
        }
    }

    // The pack has three pages and the second create fails. The first drawing is kept and
    // returned, no later one joins it, and the failure message is shown in place of a count.
    void failedSaveKeepsEarlierDrawings() {
        bindPort(*m_container, drawingFilePickerPort,
                 DrawingFilePicker([](QWidget *) -> QCoro::Task<std::optional<DrawingFile>> {
                     return []() -> QCoro::Task<std::optional<DrawingFile>> {
                         co_return DrawingFile{QStringLiteral("pack.pdf"), drawingPackPdf(3)};
                     }();
                 }));
        bindPort(*m_container, drawingPageChooserPort,
                 DrawingPageChooser([](QWidget *, QByteArray, int) -> QCoro::Task<std::optional<QList<int>>> {
                     return []() -> QCoro::Task<std::optional<QList<int>>> { co_return QList<int>{0, 1, 2}; }();
                 }));
        auto state = std::make_shared<SiteNotesFakeState>();
        // Calls are counted from one, so the first page is saved and the second is refused.
        state->failCreateCalls = {2};
        const QList<ProjectActionItem> created = async::waitForTask(addMobileDrawings(
            m_screen, fakeSiteNotesPort(state), siteNotesProject(), {}, DrawingLibraryKind::SiteSurvey));
        QCOMPARE(created.size(), 1);
        // With no records held the numbering starts at 001, and the site survey library uses the
        // prefix SSD where floor plans use DRG.
        QCOMPARE(created.first().reference, std::optional<QString>(QStringLiteral("SSD-001")));
        QCOMPARE(messageOver(m_screen), QString::fromUtf8(drawingSaveFailedMessage));
    }

    // A blank name and a failed save both return no record; they differ in the message, as only
    // the failure is reported.
    void renaming_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("stored"); // empty: nothing saved
        QTest::addColumn<QString>("message");
        QTest::newRow("trimmed") << "  Level 3 " << false << "Level 3"
                                 << "";
        QTest::newRow("blank changes nothing") << "   " << false << ""
                                               << "";
        QTest::newRow("failed save") << "Level 3" << true << "" << drawingSaveFailedMessage;
    }
    void renaming() {
        QFETCH(QString, typed);
        QFETCH(bool, fails);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        auto state = std::make_shared<SiteNotesFakeState>();
        state->failUpdate = fails;
        // The task is kept and not yet waited for, because it suspends on the rename dialog that
        // the test fills in next.
        QCoro::Task<std::optional<ProjectActionItem>> renaming =
            renameMobileSnagDrawing(m_screen, fakeSiteNotesPort(state), referencedDrawing("d1", "DRG-001"));
        QTRY_VERIFY(openDialog(QStringLiteral("renamePlanDrawing")));
        QDialog *dialog = openDialog(QStringLiteral("renamePlanDrawing"));
        dialog->findChild<QLineEdit *>(QStringLiteral("renamePlanDrawingField"))->setText(typed);
        // Accepting the dialog directly confirms it without a search for its button.
        dialog->accept();
        const std::optional<ProjectActionItem> result = async::waitForTask(std::move(renaming));
        // No result is turned into an empty text, which matches the empty stored column of the
        // rows that save nothing.
        QCOMPARE(result ? result->title : QString(), stored);
        QCOMPARE(state->updated.size(), stored.isEmpty() ? 0 : 1);
        QCOMPARE(messageOver(m_screen), message);
    }

    // The kind column is an integer that the test casts to DrawingLibraryKind. The updated column
    // lists the records to be unlinked, in order, and the deleted column what the port removed.
    void deleting_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("updated");
        QTest::addColumn<QStringList>("deleted");
        // The Floor Plans library deletes a survey drawing: it unlinks the snags on it only.
        QTest::newRow("floor plans") << 0 << false << QStringList{"s1", "s2"} << QStringList{"d1"};
        QTest::newRow("survey drawings") << 1 << false << QStringList{"i1"} << QStringList{"d1"};
        // Unlinking comes before deletion, so both snags stay unlinked although the drawing itself
        // survives.
        QTest::newRow("delete fails after unlinking") << 0 << true << QStringList{"s1", "s2"} << QStringList{};
    }
    void deleting() {
        QFETCH(int, kind);
        QFETCH(bool, fails);
        QFETCH(QStringList, updated);
        QFETCH(QStringList, deleted);
        ProjectActionItem drawing = referencedDrawing("d1", "SSD-001");
        drawing.category = QStringLiteral("Site survey drawing");
        // Ties a snag to the drawing and to a point on it. The list title has nothing to do with
        // the drawing and has to survive the unlinking.
        QCborMap meta{{QStringLiteral("type"), QStringLiteral("snag-meta")},
                      {QStringLiteral("list_title"), QStringLiteral("Level 2")},
                      {QStringLiteral("drawing_id"), QStringLiteral("d1")},
                      {QStringLiteral("location_x"), 0.5},
                      {QStringLiteral("location_y"), 0.5}};
        ProjectActionItem s1 = tagged(siteRecord("s1", QStringLiteral("Snag")), {QStringLiteral("snag-list")});
        s1.linkedCommercialReference = QStringLiteral("d1");
        s1.clientJournal = {meta};
        // Linked through its meta alone, with no linked reference, whereas s1 has both. Either
        // form has to be found.
        ProjectActionItem s2 = tagged(siteRecord("s2", QStringLiteral("Snag")), {QStringLiteral("snag-list")});
        s2.clientJournal = {meta};
        // A survey item, linked by reference and without the snag-list tag, so the floor plans
        // rows must leave it alone and the survey row must pick it.
        ProjectActionItem item = siteRecord("i1", QStringLiteral("Site survey"));
        item.linkedCommercialReference = QStringLiteral("d1");
        auto state = std::make_shared<SiteNotesFakeState>();
        state->failDelete = fails;
        const auto libraryKind = DrawingLibraryKind(kind);
        // The drawing is passed among the records as well, and must not turn up in the updated
        // list.
        QCoro::Task<bool> deleting =
            deleteMobileDrawing(m_screen, fakeSiteNotesPort(state), libraryKind, drawing, {s1, s2, item, drawing});
        QTRY_VERIFY(openDialog(QStringLiteral("deletePlanDrawing")));
        QDialog *dialog = openDialog(QStringLiteral("deletePlanDrawing"));
        // The text depends on how many records will be unlinked: two in the floor plans rows, one
        // in the survey row.
        const QString expectedText = drawingDeleteText(libraryKind, int(updated.size()));
        bool textShown = false;
        // The dialog's labels are searched by their text, so the test does not depend on how they
        // are named or arranged.
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            textShown = textShown || label->text() == expectedText;
        }
        QVERIFY(textShown);
        QPushButton *confirm = nullptr;
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Delete")) {
                confirm = button;
            }
        }
        QVERIFY(confirm);
        confirm->click();
        // The task answers true only when the drawing was deleted; unlinking alone is not success.
        QCOMPARE(async::waitForTask(std::move(deleting)), !fails);
        QCOMPARE(recordIdsOf(state->updated), updated);
        QCOMPARE(state->deleted, deleted);
        for (const ProjectActionItem &record : std::as_const(state->updated)) {
            QVERIFY(!record.linkedCommercialReference);
        }
        // Only the floor plans rows update snags. A position means nothing without its drawing, so
        // the two are cleared together, while the rest of the meta is kept.
        if (kind == 0) {
            const records::MobileSnagMeta kept = records::snagMetaFor(state->updated.first());
            QVERIFY(!kept.drawingId && !kept.location);
            QCOMPARE(kept.listTitle, std::optional<QString>(QStringLiteral("Level 2")));
        }
        QCOMPARE(messageOver(m_screen), fails ? QString::fromUtf8(drawingDeleteFailedMessage) : QString());
    }

    // The add button's text depends on whether the library already holds a drawing, so it is read
    // before and after tiles are shown.
    void libraryTiles() {
        MobileSnagDrawingLibrary library(DrawingLibraryKind::FloorPlans, {});
        QCOMPARE(library.addText(), QStringLiteral("Add Floor Plan"));
        // This show takes the drawings and the records linked to them; it is not the plain QWidget
        // call.
        library.show({}, {});
        QVERIFY(library.findChild<QLabel *>(QStringLiteral("drawingLibraryEmpty")));
        ProjectActionItem snag = tagged(siteRecord("s1", QStringLiteral("Snag")), {QStringLiteral("snag-list")});
        snag.linkedCommercialReference = QStringLiteral("d2");
        library.show({MobileSnagDrawing{referencedDrawing("d1", "DRG-001")},
                      MobileSnagDrawing{referencedDrawing("d2", "DRG-002")}},
                     {snag});
        // The one snag points at d2, so d1 counts 0 and d2 counts 1, the latter with the singular
        // word.
        QCOMPARE(library.tileCounts(), (QStringList{"0 linked items", "1 linked item"}));
        QCOMPARE(library.addText(), QStringLiteral("Add Another Plan"));
    }
};

} // namespace drawinglibrarytest

using drawinglibrarytest::TestSiteDrawingsLibrary;

} // namespace

PELLORIN_TEST_MAIN(TestSiteDrawingsLibrary)
#include "test_site_drawings_library.moc"
