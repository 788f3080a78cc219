/*
 * Runs a project's drawing library: it turns a picked PDF or picture into image data URLs, stores
 * each one as a drawing record, and renames or deletes drawings from a bottom sheet.
 * openProjectFloorPlans reads the project's records and passes them to showMobileDrawingManager,
 * which keeps one shared DrawingManagerState while the sheet is open. A button in the library
 * widget starts a run... coroutine, which awaits the change through the port, repeats it on the
 * state's lists and redraws the tiles. The busy flag admits one add, rename or delete at a time.
 * Widgets can be destroyed during an await, so the coroutines watch them through QPointer.
 */
#include "features/site/presentation/site_drawings_library.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include <QCoreApplication>

#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/theme/pellorin_theme.h"
#include "core/widgets/clear_layout.h"
#include "features/site/presentation/site_account.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_photo_log.h"
#include "features/site/presentation/site_sheet.h"
#include "model/records/data/drawing_pack.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/site_values.h"
#include "shared/input/drawing_page_selection.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/file_open_dialog.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include "core/theme/metrics.h"
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::site {

// Answers none both when the dialog is cancelled and when the file cannot be opened, so callers
// cannot tell the two apart. An empty file still gives a DrawingFile, with empty bytes.
QCoro::Task<std::optional<DrawingFile>> pickDrawingFileFromDisk(QWidget *) {
    QCoro::Task<std::optional<QString>> choosing = chooseFileToOpen(
        QStringLiteral("Add plan drawing"), QString(), QStringLiteral("Drawings (*.pdf *.png *.jpg *.jpeg *.webp)"));
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path) {
        co_return std::nullopt;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        co_return std::nullopt;
    }
    // The name is kept without its folders: "/plans/Level 1.pdf" gives "Level 1.pdf". The
    // extension stays, because the later steps choose between PDF and picture by it.
    co_return DrawingFile{QFileInfo(*path).fileName(), file.readAll()};
}

namespace {

QCoro::Task<std::optional<DrawingFile>> pickDrawingFile(QWidget *context) {
    // The callable is held in a local, which lives in this coroutine's frame, so it outlasts the
    // await even if the task it returns still refers to it.
    const DrawingFilePicker pick = portOf(context, drawingFilePickerPort);
    co_return co_await pick(context);
}

// Answers indexes into the PDF's pages, counted from 0 like the list given to the renderer; none
// or an empty list ends the pick.
QCoro::Task<std::optional<QList<int>>> choosePages(QWidget *context, QByteArray pdf, int pageCount) {
    const DrawingPageChooser choose = portOf(context, drawingPageChooserPort);
    co_return co_await choose(context, pdf, pageCount);
}

// The panel shown while chosen pages are rendered: it cannot be dismissed.
class PreparingDrawingsPanel : public QDialog {
public:
    explicit PreparingDrawingsPanel(QWidget *parent) : QDialog(parent) {
        setObjectName(QStringLiteral("preparingDrawingsPanel"));
        setModal(true);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Preparing selected drawings…")));
    }
    // QDialog sends Escape and the window's close button here, so the empty body keeps the panel
    // up until the rendering ends.
    void reject() override { }
    // Calls done() directly because reject() does nothing; this is how the panel's owner closes
    // it.
    void finish() { QDialog::done(QDialog::Accepted); }
};

// Shows nothing once the widget is gone, so a coroutine can report a failure after an await
// without a test of its own.
void sayOver(const QPointer<QWidget> &context, const char *message) {
    if (context) {
        showTransientMessage(context, QString::fromUtf8(message));
    }
}

// Keeps every record of the type that can point at a drawing of this kind, whether or not it does.
// Narrowing to one drawing is done later, by linkedDrawingCount for the tiles and by
// deleteMobileDrawing for the deletion.
QList<ProjectActionItem> linkedRecordsOf(site::DrawingLibraryKind kind, const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> linked;
    for (const ProjectActionItem &record : records) {
        const bool counted = kind == site::DrawingLibraryKind::FloorPlans ? records::isSnagItem(record)
                                                                          : records::isSiteSurveyItem(record);
        if (counted) {
            linked.append(record);
        }
    }
    return linked;
}

QList<site::MobileSnagDrawing> libraryDrawings(site::DrawingLibraryKind kind, const QList<ProjectActionItem> &records) {
    return kind == site::DrawingLibraryKind::FloorPlans ? site::mobileSelectableSnagDrawings(records)
                                                        : site::mobileSiteSurveyDrawings(records);
}

} // namespace

// An empty list covers a cancelled dialog, an empty file, an unreadable PDF, no chosen pages, a
// failed rendering and a destroyed context. Messages are shown for the unreadable PDF and the
// failed rendering; the other cases end quietly.
QCoro::Task<QList<site::PickedDrawing>> pickDrawingImageDataUrls(QWidget *context) {
    QPointer<QWidget> guard(context);
    const std::optional<DrawingFile> file = co_await pickDrawingFile(context);
    if (!guard || !file || file->bytes.isEmpty()) {
        co_return QList<site::PickedDrawing>{};
    }
    const QString name = site::cleanMobileDrawingName(file->name);
    // The test uses the picked name, not the cleaned one, and ignores case, so "PLAN.PDF" takes
    // the PDF route. Any other name is treated as a picture: its bytes go into the data URL as
    // they are, with the type worked out from the name.
    if (!file->name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        const QString dataUrl = QStringLiteral("data:") + site::imageMimeFromName(file->name) +
                                QStringLiteral(";base64,") + QString::fromLatin1(file->bytes.toBase64());
        co_return QList<site::PickedDrawing>{site::PickedDrawing{name, dataUrl}};
    }
    const std::optional<DrawingPackInfo> pack = co_await readDrawingPackOnWorker(file->bytes);
    if (!guard) {
        co_return QList<site::PickedDrawing>{};
    }
    if (!pack) {
        sayOver(guard, drawingPackUnreadableMessage);
        co_return QList<site::PickedDrawing>{};
    }
    // Page indexes start at 0, so a one-page PDF is rendered without asking. The chooser is opened
    // from two pages upwards.
    QList<int> pages{0};
    if (pack->pageCount() > 1) {
        const std::optional<QList<int>> chosen = co_await choosePages(guard, file->bytes, pack->pageCount());
        if (!guard || !chosen || chosen->isEmpty()) {
            co_return QList<site::PickedDrawing>{};
        }
        pages = *chosen;
    }
    auto *panel = new PreparingDrawingsPanel(guard);
    // The panel is a child of the context and may be destroyed with it during the rendering, so it
    // needs a guard of its own.
    QPointer<PreparingDrawingsPanel> panelGuard(panel);
    // open() returns at once, unlike exec(), so the coroutine goes on to start the rendering while
    // the panel is showing.
    panel->open();
    const std::optional<QList<QByteArray>> rendered = co_await renderDrawingPackPagesOnWorker(file->bytes, pages);
    // The panel is closed before the result is looked at, so the failure returns below cannot
    // leave it on screen. finish() only hides it; deleteLater() frees it.
    if (panelGuard) {
        panelGuard->finish();
        panelGuard->deleteLater();
    }
    if (!guard) {
        co_return QList<site::PickedDrawing>{};
    }
    // Pictures are matched to pages by position, so the counts must agree. With pages {0, 2},
    // rendered must hold two pictures, and rendered->at(1) is the page with index 2. A shorter
    // list would make at() run past its end.
    if (!rendered || rendered->size() != pages.size()) {
        sayOver(guard, drawingPagesFailedMessage);
        co_return QList<site::PickedDrawing>{};
    }
    QList<site::PickedDrawing> picked;
    for (qsizetype index = 0; index < pages.size(); ++index) {
        picked.append(site::PickedDrawing{site::drawingPageName(name, pages[index], pack->pageCount()),
                                          QStringLiteral("data:image/png;base64,") +
                                              QString::fromLatin1(rendered->at(index).toBase64())});
    }
    co_return picked;
}

// Stores the picked drawings one after another and answers those that were stored, which may be
// fewer than were picked. It does not throw for a std::exception from the port; the user gets a
// message instead.
QCoro::Task<QList<ProjectActionItem>> addMobileDrawings(QWidget *context, std::shared_ptr<SiteNotesPort> port,
                                                        Project project, QList<ProjectActionItem> records,
                                                        site::DrawingLibraryKind kind) {
    QPointer<QWidget> guard(context);
    const QList<site::PickedDrawing> picked = co_await pickDrawingImageDataUrls(context);
    QList<ProjectActionItem> created;
    // Grows with each stored drawing, so nextDrawingReference sees the earlier drawings of the
    // same batch as well as the caller's records.
    QList<ProjectActionItem> known = records;
    bool failed = false;
    for (const site::PickedDrawing &drawing : picked) {
        const ProjectActionItem record =
            site::newDrawingRecord(kind, project, drawing, site::nextDrawingReference(known, kind), Instant::now());
        try {
            const ProjectActionItem stored = co_await port->create(record);
            created.append(stored);
            known.append(stored);
        } catch (const std::exception &) {
            failed = true;
            // Stops at the first failure. If the third of five pages fails, the first two stay
            // stored and are returned, the last two are not tried, and the failure message
            // replaces the "added" message.
            break;
        }
    }
    if (failed) {
        sayOver(guard, drawingSaveFailedMessage);
    } else if (guard && !created.isEmpty()) {
        showTransientMessage(guard, QString::number(created.size()) + QStringLiteral(" drawing(s) added."));
    }
    co_return created;
}

// None means cancelled, an empty name or a failed update, and only the failure shows a message. On
// success the answer is the record given back by the port, which the caller puts in its lists in
// place of the old one.
QCoro::Task<std::optional<ProjectActionItem>>
renameMobileSnagDrawing(QWidget *context, std::shared_ptr<SiteNotesPort> port, ProjectActionItem drawing) {
    QPointer<QWidget> guard(context);
    const QString current = drawing.title.trimmed();
    QCoro::Task<std::optional<QString>> asking =
        askMobileText(context, QStringLiteral("Rename plan drawing"), QStringLiteral("Drawing name"),
                      current.isEmpty() ? QStringLiteral("e.g. Ground Floor") : current, QStringLiteral("Save"),
                      QStringLiteral("renamePlanDrawing"));
    const std::optional<QString> name = co_await std::move(asking);
    if (!name || name->isEmpty()) {
        co_return std::nullopt;
    }
    ProjectActionItem renamed = drawing.editedCopy();
    renamed.title = *name;
    renamed.updatedAt = Instant::now();
    try {
        const ProjectActionItem stored = co_await port->update(renamed);
        co_return stored;
    } catch (const std::exception &) {
        sayOver(guard, drawingSaveFailedMessage);
        co_return std::nullopt;
    }
}

// True means that the linked records were updated and the drawing was deleted. A refusal and a
// failure both answer false, and the failure also shows a message.
QCoro::Task<bool> deleteMobileDrawing(QWidget *context, std::shared_ptr<SiteNotesPort> port,
                                      site::DrawingLibraryKind kind, ProjectActionItem drawing,
                                      QList<ProjectActionItem> records) {
    QPointer<QWidget> guard(context);
    // Collected before the question is asked, because its text states how many records use the
    // drawing.
    QList<ProjectActionItem> linked;
    for (const ProjectActionItem &record : records) {
        const bool uses = kind == site::DrawingLibraryKind::FloorPlans
                              ? site::snagUsesDrawing(record, drawing)
                              : site::mobileSiteSurveyUsesDrawing(record, drawing);
        if (uses) {
            linked.append(record);
        }
    }
    QCoro::Task<bool> asking = askMobileQuestion(
        context, site::drawingDeleteTitle(kind), site::drawingDeleteText(kind, int(linked.size())),
        QStringLiteral("Cancel"), QStringLiteral("Delete"), true, QStringLiteral("deletePlanDrawing"));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed) {
        co_return false;
    }
    try {
        // Links are removed before the drawing is deleted, so that a stored record is not left
        // pointing at a deleted drawing. An exception from an update skips deleteRecord: if the
        // second of three updates fails, the third is not tried and the drawing stays.
        for (const ProjectActionItem &record : linked) {
            const ProjectActionItem unlinked = kind == site::DrawingLibraryKind::FloorPlans
                                                   ? site::snagWithoutDrawing(record, Instant::now())
                                                   : site::mobileSiteSurveyWithoutDrawing(record, Instant::now());
            co_await port->update(unlinked);
        }
        co_await port->deleteRecord(drawing.id);
    } catch (const std::exception &) {
        sayOver(guard, drawingDeleteFailedMessage);
        co_return false;
    }
    co_return true;
}

// Builds an empty tile holder above the add button; the tiles come with the first show(). Each
// action may be left empty, so every handler tests its function before calling it.
MobileSnagDrawingLibrary::MobileSnagDrawingLibrary(site::DrawingLibraryKind kind, Actions actions, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("mobileSnagDrawingLibrary"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    m_tiles = new QWidget;
    auto *tiles = new QVBoxLayout(m_tiles);
    tiles->setContentsMargins(insets::flush);
    column->addWidget(m_tiles);
    m_add = siteActionButton(QStringLiteral("Add Floor Plan"), QStringLiteral("upload"), [this] {
        if (m_actions.add) {
            m_actions.add();
        }
    });
    m_add->setObjectName(QStringLiteral("drawingLibraryAdd"));
    column->addWidget(m_add);
}

QString MobileSnagDrawingLibrary::addText() const { return m_add->text(); }

// Rebuilds the whole list on each call. m_titles and m_counts are refilled in the order of the
// tiles, so the same index in both belongs to the same drawing. linkedRecords may hold records of
// other drawings, since the count is worked out per drawing.
void MobileSnagDrawingLibrary::show(const QList<site::MobileSnagDrawing> &drawings,
                                    const QList<ProjectActionItem> &linkedRecords) {
    auto *tiles = static_cast<QVBoxLayout *>(m_tiles->layout());
    clearLayout(tiles);
    m_titles.clear();
    m_counts.clear();
    if (drawings.isEmpty()) {
        QLabel *empty = wrappedLabel(QStringLiteral("No project drawings uploaded yet. Desktop uploads "
                                                    "appear here automatically, or add a floor plan PDF, "
                                                    "screenshot or image from site."));
        empty->setObjectName(QStringLiteral("drawingLibraryEmpty"));
        tiles->addWidget(empty);
    }
    for (const site::MobileSnagDrawing &drawing : drawings) {
        const int count = site::linkedDrawingCount(m_kind, drawing.record, linkedRecords);
        // One linked record reads "1 linked item"; 0 and 2 read "0 linked items" and "2 linked
        // items".
        const QString countText =
            QString::number(count) + QStringLiteral(" linked item") + (count == 1 ? QString() : QStringLiteral("s"));
        m_titles.append(drawing.record.title);
        m_counts.append(countText);
        auto *tile = new QWidget;
        tile->setObjectName(QStringLiteral("drawingLibraryTile"));
        auto *row = new QHBoxLayout(tile);
        auto *thumbnail = new QToolButton;
        thumbnail->setObjectName(QStringLiteral("drawingLibraryThumbnail"));
        thumbnail->setFixedSize(72, 72);
        const std::optional<QByteArray> bytes = site::bytesFromImageSource(drawing.image());
        if (bytes) {
            QPixmap pixmap;
            pixmap.loadFromData(*bytes);
            if (!pixmap.isNull()) {
                // The longer side is fitted to 64 pixels and the shape is kept: a 1280 by 640 plan
                // becomes 64 by 32.
                thumbnail->setIcon(QIcon(pixmap.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                thumbnail->setIconSize(QSize(64, 64));
            }
            // The bytes and the title are copied for the click handler, which runs long after this
            // loop's variables are gone.
            const QByteArray imageBytes = *bytes;
            const QString title = drawing.record.title;
            connect(thumbnail, &QToolButton::clicked, this, [this, imageBytes, title] {
                if (m_actions.preview) {
                    m_actions.preview(imageBytes, title);
                }
            });
        } else {
            // Without picture bytes there is nothing to preview, so the button shows a map symbol
            // and is disabled.
            thumbnail->setIcon(
                QIcon(materialPixmap(u"map", PellorinTheme::light().mutedText, 32, thumbnail->devicePixelRatioF())));
            thumbnail->setIconSize(QSize(32, 32));
            thumbnail->setEnabled(false);
        }
        row->addWidget(thumbnail);
        auto *texts = new QVBoxLayout;
        QLabel *title = wrappedLabel(drawing.record.title);
        title->setObjectName(QStringLiteral("drawingLibraryTitle"));
        texts->addWidget(title);
        auto *linked = new QLabel(countText);
        linked->setObjectName(QStringLiteral("drawingLibraryCount"));
        texts->addWidget(linked);
        row->addLayout(texts, 1);
        auto *options = new QToolButton;
        options->setObjectName(QStringLiteral("drawingLibraryOptions"));
        options->setToolTip(QStringLiteral("Plan options"));
        options->setIcon(
            QIcon(materialPixmap(u"more_vert", PellorinTheme::light().mutedText, 24, options->devicePixelRatioF())));
        options->setPopupMode(QToolButton::InstantPopup);
        // QToolButton does not take ownership in setMenu(), so the menu is made a child of the
        // button and goes when the tile's button is destroyed.
        auto *menu = new QMenu(options);
        // The menu handlers need their own copy: `drawing` refers into the caller's list, which is
        // sorted and changed after later operations.
        const ProjectActionItem record = drawing.record;
        menu->addAction(QStringLiteral("Rename Plan"), this, [this, record] {
            if (m_actions.rename) {
                m_actions.rename(record);
            }
        });
        menu->addAction(QStringLiteral("Delete Plan"), this, [this, record] {
            if (m_actions.remove) {
                m_actions.remove(record);
            }
        });
        options->setMenu(menu);
        row->addWidget(options);
        tiles->addWidget(tile);
    }
    m_add->setText(drawings.isEmpty() ? QStringLiteral("Add Floor Plan") : QStringLiteral("Add Another Plan"));
}

namespace {

// The open library: its own copies of the records and drawings, changed after
// each operation.
struct DrawingManagerState {
    std::shared_ptr<SiteNotesPort> port;
    Project project;
    site::DrawingLibraryKind kind;
    QList<ProjectActionItem> records;
    QList<site::MobileSnagDrawing> drawings;
    // All records that could use a drawing of this kind, not just those that do. With five snags
    // of which two use a plan, this holds five and the plan's tile counts two.
    QList<ProjectActionItem> linked;
    // Becomes null when the library widget is destroyed, which can happen while an operation is
    // still running.
    QPointer<MobileSnagDrawingLibrary> library;
    // Set by the action before it starts an operation and cleared by the operation after its
    // await.
    bool busy = false;

    void refresh() {
        if (library) {
            library->show(drawings, linked);
        }
    }
};

// Takes the state as a shared pointer by value, so it stays valid in the coroutine's frame even if
// the sheet closes and showMobileDrawingManager ends first.
QCoro::Task<> runDrawingAdd(std::shared_ptr<DrawingManagerState> state) {
    QPointer<MobileSnagDrawingLibrary> library = state->library;
    const QList<ProjectActionItem> created =
        co_await addMobileDrawings(library, state->port, state->project, state->records, state->kind);
    // Cleared before the early return, so that a cancelled or failed add leaves the buttons
    // working.
    state->busy = false;
    if (!library || created.isEmpty()) {
        co_return;
    }
    for (const ProjectActionItem &record : created) {
        // The new records join both lists: `records` feeds the reference of the next drawing
        // added, and `drawings` feeds the tiles.
        state->records.append(record);
        state->drawings.append(site::MobileSnagDrawing{record});
    }
    site::sortDrawingsByTitle(state->drawings);
    state->refresh();
}

QCoro::Task<> runDrawingRename(std::shared_ptr<DrawingManagerState> state, ProjectActionItem drawing) {
    QPointer<MobileSnagDrawingLibrary> library = state->library;
    const std::optional<ProjectActionItem> stored = co_await renameMobileSnagDrawing(library, state->port, drawing);
    state->busy = false;
    if (!library || !stored) {
        co_return;
    }
    // The stored record replaces the old one in both lists by id. The drawings are then sorted
    // again, since a new title can move the tile.
    for (ProjectActionItem &record : state->records) {
        if (record.id == stored->id) {
            record = *stored;
        }
    }
    for (site::MobileSnagDrawing &shown : state->drawings) {
        if (shown.record.id == stored->id) {
            shown.record = *stored;
        }
    }
    site::sortDrawingsByTitle(state->drawings);
    state->refresh();
}

// Passes `linked` rather than all records, as only those can use the drawing. After a deletion,
// the same change is made to the state's lists, so the project need not be read again.
QCoro::Task<> runDrawingDelete(std::shared_ptr<DrawingManagerState> state, ProjectActionItem drawing) {
    QPointer<MobileSnagDrawingLibrary> library = state->library;
    const bool deleted = co_await deleteMobileDrawing(library, state->port, state->kind, drawing, state->linked);
    state->busy = false;
    if (!library || !deleted) {
        co_return;
    }
    const Instant now = Instant::now();
    // Answers the record without its link if it uses the deleted drawing, and unchanged otherwise.
    // It must test in the same way as deleteMobileDrawing, or the lists would differ from what was
    // stored.
    const auto unlinkedForm = [&](const ProjectActionItem &record) {
        const bool uses = state->kind == site::DrawingLibraryKind::FloorPlans
                              ? site::snagUsesDrawing(record, drawing)
                              : site::mobileSiteSurveyUsesDrawing(record, drawing);
        if (!uses) {
            return record;
        }
        return state->kind == site::DrawingLibraryKind::FloorPlans ? site::snagWithoutDrawing(record, now)
                                                                   : site::mobileSiteSurveyWithoutDrawing(record, now);
    };
    QList<ProjectActionItem> records;
    for (const ProjectActionItem &record : std::as_const(state->records)) {
        if (record.id != drawing.id) {
            records.append(unlinkedForm(record));
        }
    }
    state->records = records;
    // Unlinked records stay in the list; show() counts again from their links, so they no longer
    // add to a tile's count.
    for (ProjectActionItem &record : state->linked) {
        record = unlinkedForm(record);
    }
    state->drawings.removeIf([&](const site::MobileSnagDrawing &shown) { return shown.record.id == drawing.id; });
    state->refresh();
}

} // namespace

// Finishes when openMobileSheet does. Until then this coroutine's frame holds the state, which the
// button actions reach through a weak pointer.
QCoro::Task<> showMobileDrawingManager(QWidget *context, std::shared_ptr<SiteNotesPort> port, Project project,
                                       QList<ProjectActionItem> records, site::DrawingLibraryKind kind) {
    auto state = std::make_shared<DrawingManagerState>();
    state->port = std::move(port);
    state->project = std::move(project);
    state->kind = kind;
    state->records = records;
    state->drawings = libraryDrawings(kind, records);
    state->linked = linkedRecordsOf(kind, records);
    // The actions live in the library widget, so a strong pointer there would tie the state's life
    // to the widget. With a weak one, an action that comes after the state has gone does nothing.
    std::weak_ptr<DrawingManagerState> weak = state;
    MobileSnagDrawingLibrary::Actions actions;
    actions.add = [weak] {
        if (auto held = weak.lock(); held && !held->busy) {
            // Set before the coroutine is called, because a QCoro task starts running at once. If
            // the operation ended without suspending, setting the flag afterwards would leave it
            // true and block every later operation.
            held->busy = true;
            async::detach(runDrawingAdd(held), QCoreApplication::instance(), lcSite);
        }
    };
    actions.rename = [weak](ProjectActionItem drawing) {
        if (auto held = weak.lock(); held && !held->busy) {
            held->busy = true;
            async::detach(runDrawingRename(held, std::move(drawing)), QCoreApplication::instance(), lcSite);
        }
    };
    actions.remove = [weak](ProjectActionItem drawing) {
        if (auto held = weak.lock(); held && !held->busy) {
            held->busy = true;
            async::detach(runDrawingDelete(held, std::move(drawing)), QCoreApplication::instance(), lcSite);
        }
    };
    actions.preview = [weak](QByteArray bytes, QString title) {
        // Does not look at busy, since a preview changes no records and may open during another
        // operation.
        if (auto held = weak.lock(); held && held->library) {
            showMobileInlineImagePreview(held->library, bytes, title);
        }
    };
    auto *library = new MobileSnagDrawingLibrary(kind, std::move(actions));
    // The state must know the library before refresh(), which does nothing without one; this first
    // refresh fills the tiles before the sheet opens.
    state->library = library;
    state->refresh();
    const QColor accent = kind == site::DrawingLibraryKind::FloorPlans ? siteColour(siteRole::accent)
                                                                       : siteColour(siteRole::variationKind);
    auto *sheet =
        new MobileBottomSheetShell(context, QStringLiteral("map"), accent, site::drawingLibraryTitle(kind), library);
    sheet->setObjectName(QStringLiteral("mobileDrawingLibrarySheet"));
    co_await openMobileSheet(sheet);
}

QCoro::Task<> openProjectFloorPlans(QWidget *context, Project project) {
    QPointer<QWidget> guard(context);
    // Shared with the callback, so the slot it writes to still exists if the callback runs after
    // this function has ended.
    auto found = std::make_shared<QPointer<state::ProviderContainer>>();
    attachToProviderScope(context, [found](state::ProviderContainer &container) { *found = &container; });
    const QPointer<state::ProviderContainer> container = *found;
    const auto repository = container ? container->read(projectActionItemsRepositoryProvider) : nullptr;
    // Without a container or a repository the function ends and shows nothing. The slot is read
    // straight after the attach call, so a callback that has not run by then counts as no
    // container.
    if (!repository) {
        co_return;
    }
    // Taken before the records are awaited, because the container is not checked again afterwards
    // and may be gone by then.
    const std::shared_ptr<SiteNotesPort> port = containerSiteNotesPort(*container);
    QList<ProjectActionItem> records;
    try {
        records = co_await repository->listForProject(project.id);
    } catch (const AppError &error) {
        if (guard) {
            showTransientMessage(guard, error.message());
        }
        co_return;
    }
    if (!guard) {
        co_return;
    }
    co_await showMobileDrawingManager(guard, port, project, records, site::DrawingLibraryKind::FloorPlans);
}

} // namespace pellorin::site
