/*
 * Adds, renames and deletes a shelf's drawings, and shows them in a panel, a dialog and tiles. A
 * click on a tile goes to the dialog, which runs the matching callback from its actions as a
 * detached coroutine, then edits its own list and redraws once the callback reports success. The
 * command coroutines reach storage, dialogs and messages through replaceable functions, so they
 * hold no widget logic of their own. Widgets can vanish while a coroutine waits, so the code after
 * each wait goes through guarded pointers and local copies. The panel's list is copied into the
 * dialog and is not changed by it.
 */
#include "features/project_records/presentation/drawing_shelf.h"
#include "model/records/data/records_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/portal_palette.h"
#include "core/theme/series_palette.h"
#include "model/records/data/drawing_file.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/inline_images.h"
#include "features/project_records/presentation/action_form_theme.h"
#include "features/project_records/presentation/photo_evidence_preview.h"
#include "features/project_records/presentation/record_view_parts.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/file_open_dialog.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_panel.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace drawing_shelf {
namespace {

constexpr quint32 mapBlue = seriesRgb(SeriesHue::Blue);

// Looks the repository up anew on each call, through the provider container above `context`. A
// widget that is gone, a missing container and an empty provider all end in the same AppError. The
// callers are coroutines, so the exception is stored in their task and surfaces where that task is
// awaited.
std::shared_ptr<ProjectActionItemsRepository> drawingRepository(const QPointer<QWidget> &context) {
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    std::shared_ptr<ProjectActionItemsRepository> repository =
        container ? container->read(projectActionItemsRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

// Gives nullopt when the choice is cancelled and throws when the chosen file cannot be opened, so
// the two cases stay apart for the caller. The widget argument is there to fit the `pickFile`
// signature and is not used.
QCoro::Task<std::optional<ChosenDrawingFile>> pickShelfDrawingFile(QWidget *) {
    const QString title = QStringLiteral("Choose a drawing");
    const QString filter = QStringLiteral("Drawings (*.pdf *.png *.jpg *.jpeg *.webp)");
    const std::optional<QString> path = co_await chooseFileToOpen(title, QString(), filter);
    if (!path) {
        co_return std::nullopt;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("The file could not be read."));
    }
    // fileName() drops the folders, so "/plans/site/level2.pdf" is passed on as "level2.pdf". An
    // empty file comes back as empty bytes, which `add` treats like a cancelled choice.
    co_return ChosenDrawingFile{QFileInfo(*path).fileName(), file.readAll()};
}

// The dialog deletes itself on close, so the caller must not touch the pointer after waiting for
// the result.
DialogFrame *confirmDrawingDeleteDialog(QWidget *context, const QString &title, const QString &text) {
    auto *dialog = new DialogFrame(context, title, 440);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(wrappedLabel(text));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Delete"));
    return dialog;
}

// The strings are taken by value so that they live in the coroutine frame rather than in the
// caller's temporaries. Any result other than Accepted counts as a refusal.
QCoro::Task<bool> confirmDrawingDelete(QWidget *context, QString title, QString text) {
    DialogFrame *dialog = confirmDrawingDeleteDialog(context, title, text);
    // The awaitable is bound to the dialog before open(), and the outcome is kept as a plain int
    // because the dialog may be gone once the coroutine goes on.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

// Hands the line edit back through `field`, which must not be null. The edit belongs to the
// dialog's content and goes with it when the dialog deletes itself on close.
DialogFrame *renameDialog(QWidget *context, const QString &title, const QString &current, QLineEdit **field) {
    auto *dialog = new DialogFrame(context, title, 440);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    applyActionFormTheme(dialog, true);
    auto *label = new QLabel(QStringLiteral("Drawing name"));
    auto *edit = new QLineEdit(current);
    edit->setObjectName(QStringLiteral("drawing-name"));
    dialog->content()->addWidget(label);
    dialog->content()->addWidget(edit);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Rename"));
    edit->setFocus();
    *field = edit;
    return dialog;
}

// Tells cancelling apart from entering nothing: cancelling gives nullopt, while accepting an empty
// field gives an empty string. Surrounding blanks are cut, so "  Level 2 " becomes "Level 2".
// Whether the entry counts as a change is decided later, in `rename`.
QCoro::Task<std::optional<QString>> askDrawingName(QWidget *context, QString title, QString current) {
    QLineEdit *edit = nullptr;
    DialogFrame *dialog = renameDialog(context, title, current, &edit);
    // The edit is deleted together with its dialog, so it is watched through a QPointer and tested
    // again after the wait before its text is read.
    const QPointer<QLineEdit> field(edit);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (result != QDialog::Accepted || !field) {
        co_return std::nullopt;
    }
    co_return field->text().trimmed();
}

// The button shows just an icon, so `label` serves as both the tooltip and the name read by
// assistive technology. A 20-pixel icon in a 34-pixel square leaves 7 pixels on each side. It is
// created without a parent and gets one when the caller adds it to a layout.
QToolButton *tileButton(const QString &name, const QString &label, const QString &symbol) {
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setFixedSize(34, 34);
    button->setIcon(materialIcon(symbol, QColor::fromRgba(overlaypalette::onColour), 20));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; }")
                              .arg(overlaypalette::overlayCss(overlaypalette::toolScrim)));
    return button;
}

// The text on at most two lines of `width`, the second cut with an ellipsis.
QString twoLineText(const QFont &font, const QString &text, int width) {
    // QTextLayout finds where the first line breaks at this width, and line breaking stays Qt's
    // job. If the first line of a 30-character title holds 18 characters, `end` is 18: characters
    // 0 to 17 form line one and the rest is elided to the same width. A title that fits, or an
    // empty one, is returned unchanged.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    const int end = first.textLength();
    layout.endLayout();
    if (end >= text.size()) {
        return text;
    }
    return text.left(end).trimmed() + QLatin1Char('\n') +
           QFontMetrics(font).elidedText(text.mid(end).trimmed(), Qt::ElideRight, width);
}

// One drawing gives "1 drawing uploaded"; zero and larger counts take the plural, as in "0
// drawings uploaded".
QString countLine(int count) {
    return QString::number(count) + QStringLiteral(" drawing") + (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" uploaded");
}

} // namespace
} // namespace drawing_shelf

// Wires the commands to the real dialogs and repository. The context is held weakly, so these
// functions may outlive the widget; a repository call made after that throws instead of using a
// dead pointer. `now` is not set here and keeps its default, the current time.
DrawingCommands::Services DrawingCommands::Services::standard(QWidget *context) {
    using namespace drawing_shelf;
    const QPointer<QWidget> guard(context);
    Services services;
    services.pickFile = pickShelfDrawingFile;
    // A lambda's captures live in the lambda object, not in the coroutine frame, so `guard` is
    // read before the first wait. After that the coroutine relies on its own parameter and on the
    // local shared pointer, which keeps the repository alive until the call finishes. The two
    // functions below follow the same pattern.
    services.create = [guard](ProjectActionItem record) -> QCoro::Task<ProjectActionItem> {
        const auto repository = drawingRepository(guard);
        co_return co_await repository->create(std::move(record));
    };
    services.update = [guard](ProjectActionItem record) -> QCoro::Task<ProjectActionItem> {
        const auto repository = drawingRepository(guard);
        co_return co_await repository->update(std::move(record));
    };
    services.deleteRecord = [guard](QString id) -> QCoro::Task<> {
        const auto repository = drawingRepository(guard);
        co_await repository->deleteRecord(std::move(id));
    };
    services.confirm = confirmDrawingDelete;
    services.askName = askDrawingName;
    services.message = [](QWidget *where, const QString &text) { showTransientMessage(where, text); };
    return services;
}

DrawingCommands::DrawingCommands(QWidget *context, Services services)
    : m_context(context), m_services(std::move(services)) { }

// The coroutines below copy what they need before their first suspension and never touch `this`
// after it: the page that owns this object may be gone when they resume.

QCoro::Task<std::optional<ProjectActionItem>> DrawingCommands::add(records::DrawingShelf shelf, Project project,
                                                                   QList<ProjectActionItem> allRecords) {
    // Copying the whole set keeps the std::function objects alive in this frame for as long as one
    // of their calls is pending.
    const Services services = m_services;
    const QPointer<QWidget> context = m_context;
    const records::DrawingShelfTexts texts = records::drawingShelfTexts(shelf);
    std::optional<ProjectActionItem> created;
    // The outcome is carried out of the try block in two variables: `created` stays empty if a
    // step threw, and `failure` then holds the text to show.
    QString failure;
    try {
        const std::optional<ChosenDrawingFile> file = co_await services.pickFile(context);
        // A cancelled choice and an empty file both end here quietly, with no message and nothing
        // saved.
        if (!file || file->bytes.isEmpty()) {
            co_return std::nullopt;
        }
        const PickedActionDrawing picked = co_await drawingFromFile(file->name, file->bytes);
        ProjectActionItem record =
            records::newShelfDrawing(shelf, project, picked.name, picked.dataUrl, allRecords, services.now());
        // The repository's answer is not used: the caller receives the record as built here.
        // `created` is filled after the save has succeeded, so a failed save cannot be reported as
        // an added drawing.
        co_await services.create(record);
        created = std::move(record);
    } catch (const std::exception &) {
        // Picking, converting and saving share this handler, so an exception from any of them
        // becomes one message after the upload-failed prefix.
        failure = failureMessage(std::current_exception());
    }
    if (!created) {
        // The message needs a context that still exists and is on screen, and `message` itself may
        // be an empty function. The caller gets nullopt with or without the message, just as for a
        // cancelled choice.
        if (context && context->isVisible() && services.message) {
            services.message(context, texts.uploadFailedPrefix + failure);
        }
        co_return std::nullopt;
    }
    if (context && context->isVisible() && services.message) {
        services.message(context, created->title + texts.addedSuffix);
    }
    co_return created;
}

QCoro::Task<std::optional<ProjectActionItem>> DrawingCommands::rename(records::DrawingShelf shelf,
                                                                      ProjectActionItem drawing) {
    // Unlike `add`, this coroutine catches nothing: an exception from the name dialog or the save
    // passes through the task to whoever awaits it.
    const Services services = m_services;
    const QPointer<QWidget> context = m_context;
    const QString title = records::drawingShelfTexts(shelf).renameTitle;
    const std::optional<QString> entered = co_await services.askName(context, title, drawing.title);
    // The old title and the entry, which is empty on cancel, are judged together. No result means
    // there is nothing to save, and the command ends without a write.
    const std::optional<QString> renamed = records::renamedDrawingTitle(drawing.title, entered);
    if (!renamed) {
        co_return std::nullopt;
    }
    // The edit is made on a copy and `drawing` keeps its old title. The copy is returned once the
    // update has gone through, so the caller can swap it into its list.
    ProjectActionItem changed = drawing.editedCopy();
    changed.title = *renamed;
    changed.updatedAt = services.now();
    co_await services.update(changed);
    co_return changed;
}

QCoro::Task<bool> DrawingCommands::remove(records::DrawingShelf shelf, ProjectActionItem drawing,
                                          QList<ProjectActionItem> allRecords) {
    const Services services = m_services;
    const QPointer<QWidget> context = m_context;
    const records::DrawingShelfTexts texts = records::drawingShelfTexts(shelf);
    // The records to detach are taken from the list the caller passed in, before the question is
    // asked. The number in the question is therefore the number of records that will be saved,
    // even if the data changes while the dialog is open.
    const QList<ProjectActionItem> users = records::drawingUsers(shelf, allRecords, drawing);
    const QString question = records::drawingDeleteText(shelf, drawing.displayReference(), int(users.size()));
    const bool confirmed = co_await services.confirm(context, texts.deleteTitle, question);
    if (!confirmed) {
        co_return false;
    }
    // Every record placed on the drawing is saved first, one at a time, so a failure never leaves a
    // record pointing at a deleted drawing.
    for (const ProjectActionItem &user : users) {
        // With users A, B and C, a failure while saving B ends the command by exception: A is
        // already stored without the drawing, C is untouched and the drawing still exists. Saving
        // them in parallel or deleting first would lose that guarantee.
        co_await services.update(records::recordWithoutDrawing(shelf, user, services.now()));
    }
    co_await services.deleteRecord(drawing.id);
    if (context && context->isVisible() && services.message) {
        services.message(context, drawing.title + texts.deletedSuffix);
    }
    co_return true;
}

// Builds the tile once from the record and keeps no link to it; a changed drawing is shown by
// making a new tile. The three callbacks may be empty, and each is tested when its button is
// clicked.
DrawingTile::DrawingTile(const ProjectActionItem &drawing, std::function<void()> open, std::function<void()> rename,
                         std::function<void()> remove, QWidget *parent)
    : QWidget(parent) {
    using namespace drawing_shelf;
    setObjectName(QStringLiteral("drawing-tile-") + drawing.id);
    setFixedWidth(226);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);

    auto *image = new QToolButton;
    image->setObjectName(QStringLiteral("drawing-image"));
    image->setFixedSize(226, 118);
    setStyleRole(image, "surface", QStringLiteral("drawingImage"));
    std::optional<QByteArray> bytes;
    // The first entry that yields inline image bytes is used and later ones are ignored.
    // DrawingShelfDialog::redraw searches in the same order, so the preview opens the picture the
    // tile shows; change both together.
    for (const QString &url : drawing.photoUrls) {
        bytes = records::safeInlineImageBytes(url);
        if (bytes) {
            break;
        }
    }
    m_hasImage = bytes.has_value();
    if (bytes) {
        const QImage decoded = records::decodeUprightImage(*bytes);
        // The button's frame takes a few pixels; the picture fills what is left.
        const QSize area(220, 112);
        // Scales until the picture covers the area, then cuts the overhang evenly from both sides.
        // A 1000 by 500 plan becomes 224 by 112, so the crop starts at x = (224 - 220) / 2 = 2 and
        // y = 0 and drops 2 pixels on the left and right.
        const QImage filled = decoded.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect crop((filled.width() - area.width()) / 2, (filled.height() - area.height()) / 2, area.width(),
                         area.height());
        image->setIcon(QIcon(QPixmap::fromImage(filled.copy(crop))));
        image->setIconSize(area);
        image->setCursor(Qt::PointingHandCursor);
        connect(image, &QToolButton::clicked, this, [open] {
            if (open) {
                open();
            }
        });
    } else {
        // Without image bytes the button shows a symbol and gets no click handler, pointing cursor
        // or enlarge button.
        image->setIcon(materialIcon(u"map", QColor::fromRgba(mapBlue), 40));
        image->setIconSize(QSize(40, 40));
    }
    // The layout sits on the image button itself, which makes the small buttons its children and
    // draws them over the picture. They take their own clicks, so pressing rename or delete does
    // not also open the preview. The stretch pushes them to the right-hand corner.
    auto *corner = new QHBoxLayout(image);
    corner->setContentsMargins(space::related, space::related, space::related, space::related);
    corner->setSpacing(space::tight);
    corner->addStretch(1);
    if (m_hasImage) {
        QToolButton *enlarge = tileButton(QStringLiteral("drawing-enlarge"), QStringLiteral("Enlarge drawing"),
                                          QStringLiteral("open_in_full"));
        connect(enlarge, &QToolButton::clicked, this, [open] {
            if (open) {
                open();
            }
        });
        corner->addWidget(enlarge, 0, Qt::AlignTop);
    }
    QToolButton *renameButton =
        tileButton(QStringLiteral("drawing-rename"), QStringLiteral("Rename drawing"), QStringLiteral("edit"));
    QToolButton *deleteButton =
        tileButton(QStringLiteral("drawing-delete"), QStringLiteral("Delete drawing"), QStringLiteral("delete"));
    connect(renameButton, &QToolButton::clicked, this, [rename] {
        if (rename) {
            rename();
        }
    });
    connect(deleteButton, &QToolButton::clicked, this, [remove] {
        if (remove) {
            remove();
        }
    });
    corner->addWidget(renameButton, 0, Qt::AlignTop);
    corner->addWidget(deleteButton, 0, Qt::AlignTop);
    column->addWidget(image);

    auto *title = new QLabel;
    title->setObjectName(QStringLiteral("drawing-title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // The text is measured with the same bold font the label uses; measuring with the regular one
    // would underestimate the width and let the lines run over. The tooltip keeps the full title
    // when it has been cut.
    title->setText(twoLineText(bold, drawing.title, 220));
    title->setToolTip(drawing.title);
    column->addWidget(title);
    auto *reference = new QLabel(drawing.displayReference());
    reference->setObjectName(QStringLiteral("drawing-reference"));
    column->addWidget(reference);
}

// Shows a fixed picture of the list it was given: the count is written once here, and there is no
// way to hand the panel another list.
DrawingShelfPanel::DrawingShelfPanel(records::DrawingShelf shelf, QList<ProjectActionItem> drawings,
                                     DrawingShelfActions actions, QWidget *parent)
    : QWidget(parent), m_shelf(shelf), m_drawings(std::move(drawings)), m_actions(std::move(actions)) {
    using namespace drawing_shelf;
    const records::DrawingShelfTexts texts = records::drawingShelfTexts(shelf);
    setObjectName(QStringLiteral("drawing-shelf-panel"));
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    row->addWidget(registerSymbol(QStringLiteral("map"), QColor::fromRgba(mapBlue), 26), 0, Qt::AlignTop);
    auto *texts_ = new QVBoxLayout;
    auto *title = new QLabel(texts.title);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 2);
    title->setFont(bold);
    texts_->addWidget(title);
    // Counts the member because the `drawings` parameter has already been moved from.
    QLabel *line = wrappedLabel(QString::number(m_drawings.size()) + texts.panelSuffix);
    line->setObjectName(QStringLiteral("drawing-shelf-count"));
    texts_->addWidget(line);
    row->addLayout(texts_, 1);
    PellorinButton *open = outlinedButton(QStringLiteral("Add / view drawings"), QStringLiteral("map"));
    open->setObjectName(QStringLiteral("drawing-shelf-open"));
    connect(open, &QPushButton::clicked, this, [this] { showDrawings(); });
    row->addWidget(open, 0, Qt::AlignVCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(new PortalPanel(box, insets::panel, true));
}

// Opens the dialog without blocking and returns while it is still showing. The dialog deletes
// itself on close, so a caller that keeps the pointer should guard it.
QDialog *DrawingShelfPanel::showDrawings() {
    const records::DrawingShelfTexts texts = records::drawingShelfTexts(m_shelf);
    // Over the window, not this panel: the register redraws its panels when the records it watches
    // change (as they do after every command run from the dialog).
    QWidget *over = window();
    // At most 1040 pixels wide, and narrower in a small window so that a margin stays free on both
    // sides: a 900-pixel window gives 900 less the two margins.
    auto *dialog = new DialogFrame(over, texts.title, std::min(1040, over->width() - 2 * DialogFrame::margin));
    dialog->setObjectName(QStringLiteral("drawing-shelf-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    applyActionFormTheme(dialog, true);
    // The content gets copies of the shelf, the list and the callbacks and holds no pointer to
    // this panel, so the panel can be replaced while the dialog is open.
    dialog->content()->addWidget(new DrawingShelfDialog(m_shelf, m_drawings, m_actions));
    PellorinButton *close = dialog->addRejectButton(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    dialog->open();
    return dialog;
}

// Sets up the fixed parts once: the heading, the count line with its add button, and an empty slot
// for the tiles. What changes with the list is left to `redraw`.
DrawingShelfDialog::DrawingShelfDialog(records::DrawingShelf shelf, QList<ProjectActionItem> drawings,
                                       DrawingShelfActions actions, QWidget *parent)
    : QWidget(parent), m_shelf(shelf), m_drawings(std::move(drawings)), m_actions(std::move(actions)) {
    using namespace drawing_shelf;
    const records::DrawingShelfTexts texts = records::drawingShelfTexts(shelf);
    setObjectName(QStringLiteral("drawing-shelf-content"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    auto *head = new QHBoxLayout;
    head->addWidget(registerSymbol(QStringLiteral("map"), QColor::fromRgba(mapBlue), 24));
    head->addWidget(wrappedLabel(texts.dialogText), 1);
    column->addLayout(head);
    auto *line = new QHBoxLayout;
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("drawing-shelf-dialog-count"));
    line->addWidget(m_count, 1);
    PellorinButton *add = primaryButton(QStringLiteral("Add drawing"), QStringLiteral("upload_file"));
    add->setObjectName(QStringLiteral("drawing-add"));
    connect(add, &QPushButton::clicked, this, [this] { addDrawing(); });
    line->addWidget(add);
    column->addLayout(line);
    m_tiles = new QVBoxLayout;
    m_tiles->setContentsMargins(insets::flush);
    column->addLayout(m_tiles);
    // Must come last, since redraw() writes to m_count and m_tiles. Built without a parent, this
    // widget is its own window at this point, so the fitting step at the end of redraw() is
    // skipped.
    redraw();
}

// Rebuilds the count and the whole tile area from m_drawings, so each change to the list has to be
// followed by a call to this.
void DrawingShelfDialog::redraw() {
    using namespace drawing_shelf;
    m_count->setText(countLine(int(m_drawings.size())));
    if (m_tileBox) {
        m_tiles->removeWidget(m_tileBox);
        // Deletion is deferred because a command that finishes without waiting gets here from
        // inside the click of a button in this very box. The box leaves the layout first, so the
        // new one takes its place at once.
        m_tileBox->deleteLater();
    }
    if (m_drawings.isEmpty()) {
        QLabel *empty = wrappedLabel(records::drawingShelfTexts(m_shelf).empty);
        empty->setObjectName(QStringLiteral("drawing-shelf-empty"));
        m_tileBox = empty;
    } else {
        auto *tiles = new QWidget;
        auto *flow = new FlowLayout(tiles, 12);
        const QPointer<DrawingShelfDialog> self(this);
        for (const ProjectActionItem &drawing : std::as_const(m_drawings)) {
            const auto preview = m_actions.preview;
            const QString title = drawing.title;
            std::optional<QByteArray> bytes;
            for (const QString &url : drawing.photoUrls) {
                if ((bytes = records::safeInlineImageBytes(url))) {
                    break;
                }
            }
            // Stays empty for a drawing without image bytes, in which case the tile offers no way
            // to open it either. Otherwise the bytes and title are captured by value, so the
            // preview does not depend on the list.
            std::function<void()> open;
            if (bytes) {
                open = [self, preview, image = *bytes, title] {
                    if (self && preview) {
                        preview(self, image, title);
                    }
                };
            }
            flow->addWidget(new DrawingTile(
                drawing, open,
                [self, drawing] {
                    if (self) {
                        self->renameDrawing(drawing);
                    }
                },
                [self, drawing] {
                    if (self) {
                        self->deleteDrawing(drawing);
                    }
                }));
        }
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("drawing-shelf-tiles"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The flow layout has to be installed on `tiles` before this call, or the scroll area
        // would not show the widget properly. The scroll area owns it from here on.
        scroll->setWidget(tiles);
        scroll->setMaximumHeight(520);
        // Asks how tall the tiles would be at a width of 960 and uses that up to 520, beyond which
        // the area scrolls. A height of 300 is kept, 900 becomes 520, and a layout that reports
        // zero or less falls back to 190.
        scroll->setMinimumHeight(std::min(520, tiles->heightForWidth(960) > 0 ? tiles->heightForWidth(960) : 190));
        m_tileBox = scroll;
    }
    m_tiles->addWidget(m_tileBox);
    // The dialog was fitted to what it showed when it opened: it takes the height of the new tiles,
    // or a first tile would show as a sliver under its fixed height until it opened again. The list
    // just added is shown by its layout on the next turn of the event loop; the fit follows that.
    if (QPointer<DialogFrame> frame = qobject_cast<DialogFrame *>(window()); frame && frame->isVisible()) {
        QMetaObject::invokeMethod(
            frame,
            [frame] {
                if (frame) {
                    frame->fitToContent();
                }
            },
            Qt::QueuedConnection);
    }
}

void DrawingShelfDialog::addDrawing() {
    if (!m_actions.add) {
        return;
    }
    // The lambda captures nothing and takes its state as parameters, because parameters are copied
    // into the coroutine frame while captures would die with this temporary lambda at the end of
    // the statement.
    async::detach(
        [](QPointer<DrawingShelfDialog> self, DrawingShelfActions actions) -> QCoro::Task<> {
            const std::optional<ProjectActionItem> created = co_await actions.add();
            // The drawing is already stored by now. If the dialog was closed or hidden in the
            // meantime, just its own list is left as it was.
            if (created && self && self->isVisible()) {
                self->m_drawings.append(*created);
                self->redraw();
            }
        }(this, m_actions),
        this, lcRecords);
}

void DrawingShelfDialog::renameDrawing(const ProjectActionItem &drawing) {
    if (!m_actions.rename) {
        return;
    }
    // `drawing` refers to a copy held by the tile's callback, which disappears when the tiles are
    // rebuilt. Passing it as the by-value `target` gives the coroutine a record of its own.
    async::detach(
        [](QPointer<DrawingShelfDialog> self, DrawingShelfActions actions, ProjectActionItem target) -> QCoro::Task<> {
            const std::optional<ProjectActionItem> renamed = co_await actions.rename(target);
            if (renamed && self && self->isVisible()) {
                for (ProjectActionItem &entry : self->m_drawings) {
                    // The entry is matched by id and replaced in place, so the drawing keeps its
                    // position among the tiles. If the id is no longer in the list, nothing is
                    // replaced.
                    if (entry.id == renamed->id) {
                        entry = *renamed;
                    }
                }
                self->redraw();
            }
        }(this, m_actions, drawing),
        this, lcRecords);
}

void DrawingShelfDialog::deleteDrawing(const ProjectActionItem &drawing) {
    if (!m_actions.remove) {
        return;
    }
    async::detach(
        [](QPointer<DrawingShelfDialog> self, DrawingShelfActions actions, ProjectActionItem target) -> QCoro::Task<> {
            // False means the user declined, and the list stays as it is. A failed save or delete
            // arrives as an exception, which skips the lines below and leaves the tile in place.
            const bool deleted = co_await actions.remove(target);
            if (deleted && self && self->isVisible()) {
                self->m_drawings.removeIf([&target](const ProjectActionItem &entry) { return entry.id == target.id; });
                self->redraw();
            }
        }(this, m_actions, drawing),
        this, lcRecords);
}

} // namespace pellorin::project_records
