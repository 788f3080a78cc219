/*
 * Lets the user record site survey items, each with a photo or a sketch and optionally a plan
 * location, and groups them into reports that can be printed or deleted. The screen derives its
 * reports from the current records on each build and keeps just the key of the open one, so the
 * same data leads to either the list or one report. Adding or editing opens the editor in a bottom
 * sheet; it keeps its choices in members, rebuilds small holder widgets when they change, writes
 * through the notes port and emits finished, which closes the sheet. Longer work runs as
 * coroutines on the interface thread, with decoding and plan cutting on pool threads. After a wait
 * a widget may be gone, so the code tests a QPointer before it touches the widget again.
 */
#include "features/site/presentation/site_survey_screen.h"
#include "core/theme/site_palette.h"
#include "features/site/presentation/site_report_list.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "async/detach.h"
#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/values/date_forms.h"
#include "core/widgets/clear_layout.h"
#include "features/site/data/site_logging.h"
#include "features/site/presentation/site_drawings_library.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_photo_log.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "features/site/presentation/snag_inputs.h"
#include "model/records/data/site_record_pdfs.h"
#include "model/records/domain/photo_thumbnails.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_references.h"
#include "model/records/domain/site_survey_record.h"
#include "model/records/domain/site_values.h"
#include "model/records/domain/snag_plan_snapshot.h"
#include "shared/input/site_photo_gallery.h"
#include "shared/input/training_lessons.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/transient_message.h"
#include "shared/markup/markup_engine.h"

#include <QComboBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <exception>

#include "core/theme/metrics.h"
#include <algorithm>

namespace pellorin::site {

namespace {

Q_LOGGING_CATEGORY(lcSiteSurvey, "pellorin.site.survey")

const QColor surveyAccent(siteRole::surveyAccent);
const QColor surveyMuted(siteRole::supportingText);
// Decode bounds for the tile pictures. They are larger than the tiles: the item card's 72 by 72
// thumbnail gets 216 by 216, three times its side, and the editor's 90-high photo tile gets a
// 270-high bound. A change to a tile's fixed size should be matched here.
constexpr QSize surveyCardDecode(216, 216);
constexpr QSize surveyTileDecode(420, 270);
constexpr QSize surveySketchDecode(420, 420);

// Swaps the one child of a holder. The cast is unchecked, so the holder must come from
// surveyHolder, which gives it a QVBoxLayout. A null replacement leaves the holder empty, which is
// how refreshFooter removes an old message.
void replaceSurveyHolder(QWidget *holder, QWidget *replacement) {
    auto *column = static_cast<QVBoxLayout *>(holder->layout());
    clearLayout(column);
    if (replacement) {
        column->addWidget(replacement);
    }
}

// Makes an empty slot that stays at its place in the form while replaceSurveyHolder changes what
// is in it. Without it each refresh would have to find the right position in the surrounding
// layout again. The widget has no parent until the caller adds it to a layout.
QWidget *surveyHolder() {
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(insets::flush);
    return holder;
}

// Runs on a pool thread, so it works on plain values and touches no widget. The choice by whole
// has to match the cached lookup in the SurveyImageTile constructor, otherwise a tile would look
// different on a cache hit than after a decode.
QImage decodeSurveyImage(const QString &source, QSize size, bool whole) {
    if (!whole) {
        return site::photoThumbnail(source, size);
    }
    return site::photoPicture(source, size);
}

// A titled panel of the editor, with an optional control at the right of its
// title.
QWidget *editorSection(const QString &title, const QString &symbol, QWidget *child, QWidget *trailing = nullptr) {
    auto *panel = new PanelFrame(site::mobilePanelDecoration());
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::related);
    auto *heading = new QHBoxLayout;
    heading->addWidget(mobileSymbol(symbol, surveyAccent, 20));
    heading->addWidget(sizedLabel(title, 15, QFont::Black, QStringLiteral("primary"), false), 1);
    // The heading label has stretch 1 and takes the spare width, which pushes this control to the
    // right edge. Without a control the label simply fills the row.
    if (trailing) {
        heading->addWidget(trailing);
    }
    column->addLayout(heading);
    column->addWidget(child);
    return panel;
}

// Adds a caption and its field to the layout and returns the field, because the editor keeps the
// pointer and reads the text from it in save. The minimum is one line; maxLines sets how far the
// field may grow, 3 for the notes and 1 for the others.
TextField *editorField(QVBoxLayout *layout, const QString &caption, const QString &hint, const QString &symbol,
                       int maxLines, const QString &name, const QString &value) {
    layout->addWidget(fieldLabel(caption));
    auto *field = new MobileSnagTextField(hint, symbol, 1, maxLines, false);
    field->setObjectName(name);
    field->setText(value);
    layout->addWidget(field);
    return field;
}

QToolButton *surveyIconButton(const QString &symbol, const QString &tooltip, const QString &name) {
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setIcon(materialIcon(symbol, siteColour(siteRole::onSurface), 20));
    button->setAutoRaise(true);
    return button;
}

// "Survey photo" or "Survey sketch": the tile and its actions.
QWidget *attachmentCard(const QString &title, const std::optional<QString> &image, bool isSketch,
                        std::function<void()> onAdd, std::function<void()> onEdit, std::function<void()> onRemove,
                        std::function<void()> onOpen) {
    // The card has three forms. With no image it shows the add button; with an image whose bytes
    // can be read it shows a picture tile; with an image whose bytes cannot be read it shows the
    // button again, but a press then opens the image. The row of actions depends on attached
    // alone, so an unreadable image can still be edited or removed.
    auto *card = new PanelFrame(site::mobilePanelDecoration());
    card->setObjectName(isSketch ? QStringLiteral("surveySketchCard") : QStringLiteral("surveyPhotoCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::related);
    column->addWidget(sizedLabel(title, 14, QFont::Black, QStringLiteral("primary"), false));
    const bool attached = image.has_value();
    auto *state = sizedLabel(attached ? QStringLiteral("1 attached") : QStringLiteral("None attached"), 12,
                             QFont::Normal, QStringLiteral("secondary"), false);
    state->setObjectName(QStringLiteral("surveyAttachmentState"));
    column->addWidget(state);
    // This test asks whether bytes can be taken from the source, not whether they form a picture.
    // When the bytes do not decode, the tile is still made and paints its placeholder symbol.
    const bool decodes = attached && site::bytesFromImageSource(*image).has_value();
    if (decodes) {
        auto *tile = new SurveyImageTile(*image, isSketch ? surveySketchDecode : surveyTileDecode, isSketch,
                                         isSketch ? QStringLiteral("draw") : QStringLiteral("add_a_photo"));
        tile->setFixedHeight(90);
        // The tile is both sender and context, so the connection and the callback it holds go away
        // with the tile when refreshAttachments rebuilds the cards.
        QObject::connect(tile, &SurveyImageTile::clicked, tile, [onOpen] { onOpen(); });
        column->addWidget(tile);
    } else {
        auto *prompt = outlinedButton(isSketch ? QStringLiteral("Add sketch") : QStringLiteral("Add photo"),
                                      isSketch ? QStringLiteral("draw") : QStringLiteral("add_a_photo"));
        prompt->setObjectName(QStringLiteral("surveyAttachmentAdd"));
        prompt->setMinimumHeight(90);
        // attached is captured by value. That is enough because each change of the photo or sketch
        // goes through setPhoto or setSketch, which build new cards with a new value.
        QObject::connect(prompt, &QPushButton::clicked, prompt, [attached, onAdd, onOpen] {
            if (attached) {
                onOpen();
            } else {
                onAdd();
            }
        });
        column->addWidget(prompt);
    }
    if (attached) {
        auto *actions = new QHBoxLayout;
        auto *edit = textButton(QStringLiteral("Edit"), QStringLiteral("edit"));
        edit->setObjectName(QStringLiteral("surveyAttachmentEdit"));
        QObject::connect(edit, &QPushButton::clicked, edit, [onEdit] { onEdit(); });
        actions->addWidget(edit);
        actions->addStretch(1);
        // A photo can be replaced by picking another one, through the same onAdd callback as the
        // first pick. A sketch has no such button: it is changed with Edit, or removed and drawn
        // anew.
        if (!isSketch) {
            auto *replace = surveyIconButton(QStringLiteral("add_a_photo"), QStringLiteral("Replace photo"),
                                             QStringLiteral("surveyAttachmentReplace"));
            QObject::connect(replace, &QToolButton::clicked, replace, [onAdd] { onAdd(); });
            actions->addWidget(replace);
        }
        auto *remove = surveyIconButton(QStringLiteral("delete"),
                                        isSketch ? QStringLiteral("Remove sketch") : QStringLiteral("Remove photo"),
                                        QStringLiteral("surveyAttachmentRemove"));
        QObject::connect(remove, &QToolButton::clicked, remove, [onRemove] { onRemove(); });
        actions->addWidget(remove);
        column->addLayout(actions);
    }
    // The two cards stand side by side and can differ in height, since the actions row exists only
    // with an attachment. The stretch keeps the contents at the top of the shorter card.
    column->addStretch(1);
    return card;
}

} // namespace

// ---- the picture tile
// ----------------------------------------------------------------------------

SurveyImageTile::SurveyImageTile(QString source, QSize decodeSize, bool whole, QString placeholderSymbol,
                                 QWidget *parent)
    : QWidget(parent), m_source(std::move(source)), m_decodeSize(decodeSize), m_whole(whole),
      m_placeholder(std::move(placeholderSymbol)) {
    setObjectName(QStringLiteral("surveyImageTile"));
    setCursor(Qt::PointingHandCursor);
    // The cache is asked first so that a picture decoded before appears at the first paint. This
    // matters because the editor and the screen build new tiles at each refresh, which would
    // otherwise flash the placeholder each time.
    m_image =
        m_whole ? site::cachedPhotoPicture(m_source, m_decodeSize) : site::cachedPhotoThumbnail(m_source, m_decodeSize);
    // An empty source has nothing to decode, so the tile is settled at once and keeps its
    // placeholder. An item card without a photo or sketch takes this path.
    if (!m_image.isNull() || m_source.isEmpty()) {
        m_settled = true;
    } else {
        async::detach(decode(), this, lcSite);
    }
}

QCoro::Task<> SurveyImageTile::decode() {
    // The tile can be destroyed while the decode is running, for example when the cards are
    // rebuilt. The pool lambda therefore gets copies of the members, and after the wait the
    // members are reached through self alone.
    const QPointer<SurveyImageTile> self(this);
    const QString source = m_source;
    const QSize size = m_decodeSize;
    const bool whole = m_whole;
    QFuture<QImage> decoding =
        QtConcurrent::run([source, size, whole] { return decodeSurveyImage(source, size, whole); });
    const QImage image = co_await decoding;
    if (!self) {
        co_return;
    }
    // The image may be null when decoding failed. The tile counts as settled all the same: there
    // is no second attempt, and paintEvent draws the placeholder for a null image.
    self->m_image = image;
    self->m_settled = true;
    self->update();
}

void SurveyImageTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(rect(), 12, 12);
    painter.fillPath(rounded, siteColour(siteRole::onSurface, 18 / 255.0));
    // The clip has to be set before the picture is drawn. In the filling mode the picture is
    // usually larger than the tile, and the clip trims the overhang as well as rounding the
    // corners.
    painter.setClipPath(rounded);
    if (m_image.isNull()) {
        // The placeholder is half the shorter side, centred. In the 72 by 72 thumbnail the side is
        // 36 and the offset (72 - 36) / 2 = 18 in both directions.
        const int side = std::min(width(), height()) / 2;
        const QPixmap symbol = materialIcon(m_placeholder, surveyMuted, side).pixmap(side, side);
        painter.drawPixmap((width() - side) / 2, (height() - side) / 2, symbol);
        return;
    }
    // A whole picture is fitted inside the tile, another one covers it. A 400 by 200 image in a
    // 200 by 90 tile becomes 180 by 90 when whole, drawn from x = 10. When covering it becomes 200
    // by 100, drawn from y = -5, so 5 pixels are cut at the top and at the bottom.
    const QSize shown = m_image.size().scaled(size(), m_whole ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    const QRect target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter.drawImage(target, m_image);
}

void SurveyImageTile::mouseReleaseEvent(QMouseEvent *event) {
    // The click counts on release and only inside the tile, so a user who presses and then drags
    // off the tile cancels it.
    if (rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
}

// ---- the editor
// ----------------------------------------------------------------------------------

MobileSiteSurveyEditorSheet::MobileSiteSurveyEditorSheet(SiteCaptureServices services,
                                                         std::shared_ptr<SiteNotesPort> port, Project project,
                                                         QList<ProjectActionItem> records,
                                                         site::MobileSiteSurveyReportPreset preset,
                                                         std::optional<ProjectActionItem> existing, QWidget *parent)
    : QWidget(parent), m_services(completedCaptureServices(std::move(services))), m_port(std::move(port)),
      m_project(std::move(project)), m_records(std::move(records)), m_existing(std::move(existing)) {
    setObjectName(QStringLiteral("siteSurveyEditor"));
    // A new item starts from an empty meta, so the fields taken from it below are unset unless the
    // preset fills them. The same code then serves both adding and editing.
    const records::MobileSiteSurveyMeta meta =
        m_existing ? records::siteSurveyMetaFor(*m_existing) : records::MobileSiteSurveyMeta();
    m_drawings = site::mobileSelectableSiteSurveyDrawings(m_records);
    // The editor handles a single photo. When an existing item carries several, the first one is
    // loaded, shown and passed on by save.
    if (m_existing && !m_existing->photoUrls.isEmpty()) {
        m_photo = m_existing->photoUrls.first();
    }
    m_sketch = meta.sketchImage;
    // The plan id can be stored in two places. The record's linkedCommercialReference wins, and
    // the meta's drawingId is used when that is unset or when the item is new.
    m_drawingId =
        m_existing && m_existing->linkedCommercialReference ? m_existing->linkedCommercialReference : meta.drawingId;
    m_location = meta.location;
    // An item's own report title and date win over the preset. An item stored under one title
    // keeps it even if the caller passes another; the preset counts for new items and for older
    // ones that lack these values.
    m_reportTitle = meta.reportTitle.value_or(preset.title);
    m_reportDate = meta.reportDate.value_or(preset.date);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);

    auto *report = new PanelFrame(site::mobilePanelDecoration());
    report->setObjectName(QStringLiteral("surveyEditorReport"));
    auto *reportRow = new QHBoxLayout(report);
    reportRow->setContentsMargins(space::items, space::items, space::items, space::items);
    auto *reportTexts = new QVBoxLayout;
    reportTexts->addWidget(sizedLabel(m_reportTitle, 15, QFont::Black, QStringLiteral("primary")));
    reportTexts->addWidget(
        sizedLabel(formatDateMediumPadded(m_reportDate), 12, QFont::Normal, QStringLiteral("secondary"), false));
    reportRow->addLayout(reportTexts, 1);
    if (m_existing) {
        reportRow->addWidget(mobileMiniMetaChip(m_existing->displayReference()));
    }
    layout->addWidget(report);

    QVBoxLayout *detailsLayout = nullptr;
    QWidget *details = report_list::captureColumn(&detailsLayout, space::related);
    m_title = editorField(detailsLayout, QStringLiteral("Item title"), QStringLiteral("Survey item title"),
                          QStringLiteral("edit_note"), 1, QStringLiteral("surveyItemTitle"),
                          m_existing ? m_existing->title : QString());
    // The area is read from the record's linkedProgrammeActivity, which is also the field
    // surveyItemCard shows after "Area: ". Keep the two in step when the storage of the area
    // changes.
    m_area =
        editorField(detailsLayout, QStringLiteral("Area / room / location"), QStringLiteral("Area / room / location"),
                    QStringLiteral("location_on"), 1, QStringLiteral("surveyItemArea"),
                    m_existing ? m_existing->linkedProgrammeActivity.value_or(QString()) : QString());
    m_dimensions = editorField(detailsLayout, QStringLiteral("Dimensions / quantities"),
                               QStringLiteral("Dimensions / quantities (optional)"), QStringLiteral("straighten"), 1,
                               QStringLiteral("surveyItemDimensions"), meta.dimensions.value_or(QString()));
    m_notes = editorField(detailsLayout, QStringLiteral("Survey notes"), QStringLiteral("Survey notes"),
                          QStringLiteral("notes"), 3, QStringLiteral("surveyItemNotes"),
                          m_existing ? m_existing->details.value_or(QString()) : QString());
    layout->addWidget(editorSection(QStringLiteral("Item details"), QStringLiteral("edit_note"), details));

    // The callbacks below capture this guarded pointer and test it, since a detached task or a
    // queued call can outlive the sheet.
    QPointer<MobileSiteSurveyEditorSheet> self(this);
    // The holder is empty at this point. It is placed in the form now to fix its position, and
    // refreshPlan fills it at the end of the constructor.
    m_planHolder = surveyHolder();
    auto *addPlan = textButton(QStringLiteral("Add plan"), QStringLiteral("add"));
    addPlan->setObjectName(QStringLiteral("surveyAddPlan"));
    connect(addPlan, &QPushButton::clicked, this, [self] {
        if (self) {
            async::detach(self->uploadDrawing(), self, lcSite);
        }
    });
    layout->addWidget(editorSection(QStringLiteral("Plan location"), QStringLiteral("map"), m_planHolder, addPlan));

    layout->addWidget(mobileSectionLabel(QStringLiteral("Photos & sketch")));
    m_attachmentHolder = surveyHolder();
    layout->addWidget(m_attachmentHolder);

    // The footer is deliberately absent from this widget's own layout. showMobileSiteSurveyEditor
    // passes it to the sheet shell as a separate part, next to the form.
    m_footer = new QWidget;
    auto *footColumn = new QVBoxLayout(m_footer);
    footColumn->setContentsMargins(insets::flush);
    footColumn->setSpacing(space::related);
    m_messageHolder = surveyHolder();
    footColumn->addWidget(m_messageHolder);
    auto *buttons = new QHBoxLayout;
    // A new item has nothing to delete, so the button is made for an existing one alone.
    // refreshFooter tests m_delete for null for this reason.
    if (m_existing) {
        m_delete = surveyIconButton(QStringLiteral("delete"), QStringLiteral("Delete survey item"),
                                    QStringLiteral("surveyItemDelete"));
        connect(m_delete, &QToolButton::clicked, this, [self] {
            if (self) {
                async::detach(self->deleteItem(), self, lcSite);
            }
        });
        buttons->addWidget(m_delete);
    }
    m_save = siteActionButton(QStringLiteral("Save survey item"), QStringLiteral("save"), [self] {
        if (self) {
            async::detach(self->save(), self, lcSite);
        }
    });
    m_save->setObjectName(QStringLiteral("surveyItemSave"));
    buttons->addWidget(m_save, 1);
    footColumn->addLayout(buttons);

    // These calls come last because they write into the holders and buttons made above. Moving one
    // up would make it use a widget that does not exist yet.
    refreshPlan();
    refreshAttachments();
    refreshFooter();
}

// Turns the stored id into a drawing of the current list. The id can be set while no drawing
// matches it, for instance when the plan is not among the selectable ones; the result is then
// empty, and the rest of the editor treats the item as having no plan.
std::optional<site::MobileSnagDrawing> MobileSiteSurveyEditorSheet::chosenDrawing() const {
    if (!m_drawingId) {
        return std::nullopt;
    }
    for (const site::MobileSnagDrawing &drawing : m_drawings) {
        if (drawing.record.id == *m_drawingId) {
            return drawing;
        }
    }
    return std::nullopt;
}

QString MobileSiteSurveyEditorSheet::planText() const {
    const std::optional<site::MobileSnagDrawing> drawing = chosenDrawing();
    return drawing ? drawing->record.title : QStringLiteral("No plan selected");
}

void MobileSiteSurveyEditorSheet::choosePlan(std::optional<QString> drawingId) {
    // The chooser uses an empty id for "No plan selected". It is turned into no value here so that
    // the comparison below sees one form of "none".
    if (drawingId && drawingId->isEmpty()) {
        drawingId.reset();
    }
    // The comparison uses the drawing that was actually found, not m_drawingId. A stored id
    // without a matching drawing counts as none, so choosing "No plan selected" then changes
    // nothing and the stored id stays.
    const std::optional<site::MobileSnagDrawing> current = chosenDrawing();
    const std::optional<QString> currentId = current ? std::optional<QString>(current->record.id) : std::nullopt;
    if (drawingId == currentId) {
        return;
    }
    m_drawingId = drawingId;
    // A marked point belongs to one plan, so it is dropped when the plan changes. Going from plan
    // A with a mark to plan B clears the mark, while choosing A again returns earlier and keeps
    // it.
    m_location.reset();
    refreshPlan();
}

// Changes to the photo go through here so that the cards never show an old picture: the cards hold
// copies of the image, and just a rebuild brings in the new one. No value removes the photo.
void MobileSiteSurveyEditorSheet::setPhoto(std::optional<QString> photo) {
    m_photo = std::move(photo);
    refreshAttachments();
}

void MobileSiteSurveyEditorSheet::setSketch(std::optional<QString> sketch) {
    m_sketch = std::move(sketch);
    refreshAttachments();
}

// Builds the chooser, the marked note and the location button anew from m_drawings, m_drawingId
// and m_location. Code that changes one of these has to call it afterwards, as the widgets do not
// follow the members by themselves.
void MobileSiteSurveyEditorSheet::refreshPlan() {
    QVBoxLayout *layout = nullptr;
    QWidget *box = report_list::captureColumn(&layout, space::related);
    const std::optional<site::MobileSnagDrawing> drawing = chosenDrawing();
    // The first choice is an empty id, which stands for no plan. It is also the value selected
    // below when chosenDrawing finds nothing, so the chooser is always given a value from its
    // list.
    QList<QVariant> values{QString()};
    for (const site::MobileSnagDrawing &choice : m_drawings) {
        values.append(choice.record.id);
    }
    // The label callback gets its own copy of the list, so it needs neither the sheet nor a null
    // test. The copy stays current because a change to m_drawings is followed by a rebuild.
    const QList<site::MobileSnagDrawing> drawings = m_drawings;
    QPointer<MobileSiteSurveyEditorSheet> self(this);
    auto *chooser = new Dropdown(
        QVariant(drawing ? drawing->record.id : QString()), values,
        [self](const QVariant &value) {
            if (self) {
                // Rebuilding replaces the chooser that called: do it once it has
                // returned.
                const QString id = value.toString();
                QMetaObject::invokeMethod(
                    self,
                    [self, id] {
                        // The pointer is tested a second time because this part runs later from
                        // the event loop, when the sheet may already have closed.
                        if (self) {
                            self->choosePlan(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
                        }
                    },
                    Qt::QueuedConnection);
            }
        },
        [drawings](const QVariant &value) {
            for (const site::MobileSnagDrawing &choice : drawings) {
                if (choice.record.id == value.toString()) {
                    return choice.record.title;
                }
            }
            // Reached for the empty id, and for an id that matches no drawing.
            return QStringLiteral("No plan selected");
        });
    chooser->setObjectName(QStringLiteral("surveyPlanChooser"));
    layout->addWidget(chooser);
    // Both are needed: a location can still be stored while its plan is not found, and then there
    // is no plan for the note to speak of.
    if (drawing && m_location) {
        auto *marked = tintedLabel(QStringLiteral("Location marked on plan"), 12, QFont::Bold, surveyAccent, false);
        marked->setObjectName(QStringLiteral("surveyLocationMarked"));
        layout->addWidget(marked);
    }
    auto *mark =
        outlinedButton(m_location ? QStringLiteral("Update location") : QStringLiteral("Mark location on plan"),
                       QStringLiteral("location_on"));
    mark->setObjectName(QStringLiteral("surveyMarkLocation"));
    // Without a plan there is nothing to mark, and markLocation would return at once. Disabling
    // the button shows this to the user.
    mark->setEnabled(drawing.has_value());
    connect(mark, &QPushButton::clicked, this, [self] {
        if (self) {
            async::detach(self->markLocation(), self, lcSite);
        }
    });
    layout->addWidget(mark);
    replaceSurveyHolder(m_planHolder, box);
}

void MobileSiteSurveyEditorSheet::refreshAttachments() {
    auto *row = new QWidget;
    auto *cards = new QHBoxLayout(row);
    cards->setContentsMargins(insets::flush);
    cards->setSpacing(space::related);
    QPointer<MobileSiteSurveyEditorSheet> self(this);
    // Makes a button callback from a pointer to one of the coroutine methods, so that the null
    // test and the detaching are written once for the four actions.
    const auto run = [self](QCoro::Task<> (MobileSiteSurveyEditorSheet::*operation)()) {
        return [self, operation] {
            if (self) {
                // QPointer offers no ->* operator, so the raw pointer is taken with data() for the
                // member call.
                async::detach((self.data()->*operation)(), self, lcSite);
            }
        };
    };
    // The image is captured as it is at the time of building. Removing or replacing it rebuilds
    // the cards, which gives the new tile a new callback.
    const auto gallery = [self](std::optional<QString> image, QString title) {
        return [self, image, title] {
            if (self && image) {
                // This task is tied to the application object, unlike the other tasks here, which
                // are tied to the sheet. The gallery's task thus does not depend on the editor as
                // its owner.
                async::detach(showSitePhotoGallery(self, {*image}, 0, title), QCoreApplication::instance(), lcSite);
            }
        };
    };
    cards->addWidget(attachmentCard(
                         QStringLiteral("Survey photo"), m_photo, false, run(&MobileSiteSurveyEditorSheet::pickPhoto),
                         run(&MobileSiteSurveyEditorSheet::markUpPhoto),
                         [self] {
                             if (self) {
                                 self->setPhoto(std::nullopt);
                             }
                         },
                         gallery(m_photo, QStringLiteral("Survey photo"))),
                     1);
    cards->addWidget(attachmentCard(
                         QStringLiteral("Survey sketch"), m_sketch, true,
                         run(&MobileSiteSurveyEditorSheet::createSketch),
                         run(&MobileSiteSurveyEditorSheet::markUpSketch),
                         [self] {
                             if (self) {
                                 self->setSketch(std::nullopt);
                             }
                         },
                         gallery(m_sketch, QStringLiteral("Survey sketch"))),
                     1);
    replaceSurveyHolder(m_attachmentHolder, row);
}

// Brings the message, the button texts and the enabled states in line with m_message and m_busy.
// Callers set these members first and then call this; setting m_busy alone would leave the buttons
// active.
void MobileSiteSurveyEditorSheet::refreshFooter() {
    replaceSurveyHolder(m_messageHolder, m_message.isEmpty() ? nullptr : new InlineErrorMessage(m_message));
    // A hidden widget takes no room or spacing in a box layout, so the footer does not keep a gap
    // when there is no message.
    m_messageHolder->setVisible(!m_message.isEmpty());
    m_save->setText(m_busy ? QStringLiteral("Saving...") : QStringLiteral("Save survey item"));
    m_save->setEnabled(!m_busy);
    if (m_delete) {
        m_delete->setEnabled(!m_busy);
    }
}

QCoro::Task<> MobileSiteSurveyEditorSheet::pickPhoto() {
    QPointer<MobileSiteSurveyEditorSheet> self(this);
    auto picking = m_services.pickPhotos(this, false);
    const QStringList picked = co_await std::move(picking);
    // An empty list means that nothing was picked, and the present photo stays. When several come
    // back, the first one is used.
    if (self && !picked.isEmpty()) {
        self->setPhoto(picked.first());
    }
}

QCoro::Task<> MobileSiteSurveyEditorSheet::markUpPhoto() {
    // Tested before the dereference below. The Edit button exists only with a photo attached, but
    // the method itself does not rely on that.
    if (!m_photo) {
        co_return;
    }
    QPointer<MobileSiteSurveyEditorSheet> self(this);
    auto marking = m_services.markUp(this, *m_photo, QStringLiteral("Mark up photo"));
    const std::optional<QString> marked = co_await std::move(marking);
    // No result or an empty one leaves the photo as it was, so leaving the markup tool without a
    // picture loses nothing.
    if (self && marked && !marked->isEmpty()) {
        self->setPhoto(*marked);
    }
}

QCoro::Task<> MobileSiteSurveyEditorSheet::createSketch() {
    QPointer<MobileSiteSurveyEditorSheet> self(this);
    // A sketch is a markup of a blank picture, so drawing a new one and editing an old one use the
    // same tool. Nothing is stored until a non-empty result returns, hence a cancelled sketch does
    // not count as an attachment.
    auto drawing = m_services.markUp(this, markup::blankSketchDataUrl(), QStringLiteral("Survey sketch"));
    const std::optional<QString> sketch = co_await std::move(drawing);
    if (self && sketch && !sketch->isEmpty()) {
        self->setSketch(*sketch);
    }
}

QCoro::Task<> MobileSiteSurveyEditorSheet::markUpSketch() {
    if (!m_sketch) {
        co_return;
    }
    QPointer<MobileSiteSurveyEditorSheet> self(this);
    auto marking = m_services.markUp(this, *m_sketch, QStringLiteral("Survey sketch"));
    const std::optional<QString> marked = co_await std::move(marking);
    if (self && marked && !marked->isEmpty()) {
        self->setSketch(*marked);
    }
}

QCoro::Task<> MobileSiteSurveyEditorSheet::markLocation() {
    const std::optional<site::MobileSnagDrawing> drawing = chosenDrawing();
    if (!drawing) {
        co_return;
    }
    QPointer<MobileSiteSurveyEditorSheet> self(this);
    // The present location is passed along so that the marking view can start from it. If no point
    // comes back, the earlier location is kept.
    auto marking = m_services.markLocation(this, drawing->record, m_location);
    const std::optional<QPointF> point = co_await std::move(marking);
    if (self && point) {
        self->m_location = point;
        self->refreshPlan();
    }
}

QCoro::Task<> MobileSiteSurveyEditorSheet::uploadDrawing() {
    QPointer<MobileSiteSurveyEditorSheet> self(this);
    auto adding = m_services.addDrawings(this, m_port, m_project, m_records);
    const QList<ProjectActionItem> added = co_await std::move(adding);
    if (!self || added.isEmpty()) {
        co_return;
    }
    // The new plans join the editor's own list before one of them is selected. Otherwise
    // chosenDrawing would not find the id set below and the chooser would show no plan.
    for (const ProjectActionItem &drawing : added) {
        self->m_drawings.append(site::MobileSnagDrawing{drawing});
    }
    // When several plans were added, the first is selected. The location is cleared with it, as in
    // choosePlan, because the old point was set on another plan.
    self->m_drawingId = added.first().id;
    self->m_location.reset();
    self->refreshPlan();
}

QCoro::Task<> MobileSiteSurveyEditorSheet::save() {
    QPointer<MobileSiteSurveyEditorSheet> self(this);
    // Stops a second save while one is running. Between this test and setting m_busy there is no
    // co_await, so another press cannot slip in between on the same thread.
    if (m_busy) {
        co_return;
    }
    m_message.clear();
    refreshFooter();
    // An item needs a photo or a sketch; one of the two is enough. The test comes before m_busy is
    // set, so this early return leaves the buttons usable.
    if (!m_photo && !m_sketch) {
        showTransientMessage(this, QString::fromUtf8(site::surveyNeedsPictureMessage));
        co_return;
    }
    m_busy = true;
    refreshFooter();
    const Instant now = Instant::now();
    const std::optional<site::MobileSnagDrawing> drawing = chosenDrawing();
    std::optional<site::MobileSnagPlanSnapshot> snapshot;
    // The snapshot is cut only when there is both a plan and a point on it. An item with a plan
    // but no mark is saved with the plan's id and title alone.
    if (drawing && m_location) {
        const QString image = drawing->image();
        const QPointF location = *m_location;
        // Cutting the picture could hold up the interface, so it runs on a pool thread with copies
        // of the image and the point.
        QFuture<std::optional<site::MobileSnagPlanSnapshot>> cutting =
            QtConcurrent::run([image, location] { return site::prepareMobileSnagPlanSnapshot(image, location); });
        snapshot = co_await cutting;
        // This test has to come before the code below, which reads the fields and members
        // directly. After it there is no wait until the item has been built.
        if (!self) {
            co_return;
        }
    }
    records::MobileSiteSurveyItemInput input;
    input.existing = m_existing;
    input.projectId = m_project.id;
    input.workspaceId = m_project.workspaceId;
    input.siteManagerName = m_project.siteManagerName;
    input.projectManagerName = m_project.projectManagerName;
    input.reference = records::nextReference(m_records, QStringLiteral("Site survey"));
    input.title = m_title->text();
    input.notes = m_notes->text();
    input.area = m_area->text();
    input.photo = m_photo;
    input.meta.reportTitle = m_reportTitle;
    input.meta.reportDate = m_reportDate;
    input.meta.dimensions = site::text(m_dimensions->text());
    // A stored plan id that matches no drawing is not passed on, and the location is left out with
    // it, since a point has no meaning without its plan.
    if (drawing) {
        input.drawingId = drawing->record.id;
        input.meta.drawingId = drawing->record.id;
        input.meta.drawingTitle = drawing->record.title;
        input.meta.location = m_location;
    }
    // The snapshot can be missing even for a marked plan when it could not be prepared. The item
    // is then still saved with its plan and location, but without the plan picture and marker.
    if (snapshot) {
        input.meta.planImage = snapshot->planImage;
        input.meta.planMarker = snapshot->marker;
    }
    input.meta.sketchImage = m_sketch;
    const ProjectActionItem item = records::mobileSiteSurveyItemForSave(input, now);

    // The coroutine keeps its own share of the port, so the port lives until the write has ended
    // even if the sheet is closed meanwhile.
    const std::shared_ptr<SiteNotesPort> port = m_port;
    QString failure;
    bool timedOut = false;
    try {
        auto writing = m_existing ? port->updateWithoutResponse(item) : port->createWithoutResponse(item);
        // The write gets a time limit from the services. Without it a write that never answers
        // would leave the sheet on "Saving..." with both buttons disabled.
        auto limited = async::withTimeout(std::move(writing), m_services.saveLimit,
                                          QStringLiteral("The survey item save timed out."));
        co_await std::move(limited);
    } catch (const async::TimeoutError &error) {
        // A timeout is told apart from other failures because it gets a fixed inline message of
        // its own, while the others show the prefix followed by the error text.
        timedOut = true;
        failure = error.message();
    } catch (const std::exception &error) {
        failure = daily_diary::captureErrorText(error);
    }
    if (!self) {
        co_return;
    }
    self->m_busy = false;
    // An empty text stands for success here, so a catch branch added above has to fill failure.
    if (failure.isEmpty()) {
        self->refreshFooter();
        // Emitted as the last step because the listener closes the sheet. No member is used after
        // it.
        Q_EMIT self->finished();
        co_return;
    }
    qCWarning(lcSiteSurvey).noquote() << QStringLiteral("Mobile site survey save failed: ") + failure;
    // After a failure the sheet stays open with its contents, so the user can try again. The
    // inline message remains in the footer until the next save clears it, in addition to the
    // passing one shown below.
    self->m_message = timedOut ? QString::fromUtf8(site::surveySaveTimedOutInline)
                               : QString::fromUtf8(site::surveySaveFailedInlinePrefix) + failure;
    self->refreshFooter();
    showTransientMessage(self, QString::fromUtf8(site::surveySaveFailedMessage));
}

QCoro::Task<> MobileSiteSurveyEditorSheet::deleteItem() {
    QPointer<MobileSiteSurveyEditorSheet> self(this);
    if (!m_existing || m_busy) {
        co_return;
    }
    // Copied before the question is asked, so the text, the deletion and the renumbering all refer
    // to the same record.
    const ProjectActionItem item = *m_existing;
    auto asking = daily_diary::confirmCaptureDelete(this, QStringLiteral("Delete survey item?"),
                                                    QStringLiteral("This will remove ") + item.displayReference() +
                                                        QStringLiteral(" from this Site Survey report."),
                                                    QStringLiteral("surveyItemDeleteConfirm"));
    const bool yes = co_await std::move(asking);
    if (!self || !yes) {
        co_return;
    }
    // Set after the answer, not before, so declining leaves the footer unchanged. From here on a
    // second delete or a save returns at once.
    self->m_busy = true;
    self->refreshFooter();
    const std::shared_ptr<SiteNotesPort> port = m_port;
    // Worked out from the records the editor was opened with, which still contain the item. The
    // deletion itself does not alter this list.
    const QList<ProjectActionItem> siblings = site::surveySiblingsToRenumber(m_records, item);
    // Two flags are needed because the steps can fail separately. If the deletion fails the sheet
    // stays open; if just the renumbering fails the item is already gone, so the sheet has to
    // close and tell the user about the rest.
    bool deleted = false;
    bool renumbered = false;
    try {
        auto deleting = port->deleteRecord(item.id);
        co_await std::move(deleting);
        // Set between the two waits. If it were set after the renumbering, a failure there would
        // be reported as a failed deletion although the record is gone.
        deleted = true;
        auto renumbering = renumberSiteItems(port, siblings);
        co_await std::move(renumbering);
        renumbered = true;
    } catch (const std::exception &error) {
        qCWarning(lcSiteSurvey).noquote()
            << QStringLiteral("Mobile site survey delete failed: ") + daily_diary::captureErrorText(error);
    }
    if (!self) {
        co_return;
    }
    self->m_busy = false;
    self->refreshFooter();
    if (!deleted) {
        showTransientMessage(self, QString::fromUtf8(site::surveyDeleteFailedMessage));
        co_return;
    }
    if (!renumbered) {
        // Kept instead of shown because the sheet is about to close. showMobileSiteSurveyEditor
        // reads it when finished arrives and shows it over the view underneath.
        self->m_closingMessage = QString::fromUtf8(site::surveyRenumberFailedMessage);
    }
    Q_EMIT self->finished();
}

// Opens the editor in a bottom sheet and ends when the sheet has closed. It returns no item: the
// editor writes through the port itself, and the caller does not learn whether something was
// saved.
QCoro::Task<> showMobileSiteSurveyEditor(QWidget *context, SiteCaptureServices services,
                                         std::shared_ptr<SiteNotesPort> port, Project project,
                                         QList<ProjectActionItem> records, site::MobileSiteSurveyReportPreset preset,
                                         std::optional<ProjectActionItem> existingItem) {
    QPointer<QWidget> at(context);
    // Taken before existingItem is moved into the form; the sheet's title depends on it further
    // down.
    const bool editing = existingItem.has_value();
    auto *form = new MobileSiteSurveyEditorSheet(std::move(services), port, project, std::move(records),
                                                 std::move(preset), std::move(existingItem));
    auto *sheet = new MobileBottomSheetShell(
        context, QStringLiteral("straighten"), surveyAccent,
        editing ? QStringLiteral("Edit survey item") : QStringLiteral("Add survey item"), form, form->footer(), 780);
    sheet->setObjectName(QStringLiteral("siteSurveyEditorSheet"));
    // Holds the closing text outside the form. It is filled when finished arrives, so it can be
    // read after the sheet without touching the form, and it stays empty when the user dismisses
    // the sheet.
    auto closing = std::make_shared<QString>();
    QObject::connect(form, &MobileSiteSurveyEditorSheet::finished, sheet, [sheet, form, closing] {
        *closing = form->closingMessage();
        sheet->accept();
    });
    co_await openMobileSheet(sheet);
    // The view that opened the sheet may have gone while it was open, so it is tested before it
    // carries the message.
    if (at && !closing->isEmpty()) {
        showTransientMessage(at, *closing);
    }
}

// ---- the start sheet
// -----------------------------------------------------------------------------

QCoro::Task<std::optional<site::MobileSiteSurveyReportPreset>> showMobileSiteSurveyReportStartSheet(QWidget *context) {
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("surveyReportStart"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    auto *name =
        new MobileSnagTextField(QStringLiteral("Survey report name"), QStringLiteral("edit_note"), 1, 1, false);
    name->setObjectName(QStringLiteral("surveyReportName"));
    name->setText(QString::fromUtf8(site::surveyDefaultTitle));
    layout->addWidget(name);
    // Shared between the date field, which writes it, and the Continue button, which reads it. It
    // starts with today, so the user can go on without touching the date.
    auto chosen = std::make_shared<QDate>(QDate::currentDate());
    auto *date = new DateSelect(
        QStringLiteral("Survey date"), *chosen, [chosen](QDate day) { *chosen = day; }, &snagDateText);
    date->setObjectName(QStringLiteral("surveyReportDate"));
    layout->addWidget(date);
    // Stays empty unless Continue is pressed. Closing the sheet in another way therefore returns
    // no preset, and addReport stops there.
    auto result = std::make_shared<std::optional<site::MobileSiteSurveyReportPreset>>();
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("straighten"), surveyAccent,
                                             QStringLiteral("Add survey report"), form);
    sheet->setObjectName(QStringLiteral("surveyReportStartSheet"));
    QPointer<MobileBottomSheetShell> shell(sheet);
    QPointer<TextField> field(name);
    auto *next =
        siteActionButton(QStringLiteral("Continue"), QStringLiteral("arrow_forward"), [shell, field, chosen, result] {
            // The result is written before the sheet is accepted, because accepting lets the
            // waiting coroutine go on and read it.
            if (!shell || !field) {
                return;
            }
            *result = site::MobileSiteSurveyReportPreset{
                site::fallback(field->text(), QString::fromUtf8(site::surveyDefaultTitle)), *chosen};
            shell->accept();
        });
    next->setObjectName(QStringLiteral("surveyReportContinue"));
    layout->addWidget(next);
    co_await openMobileSheet(sheet);
    co_return std::optional<site::MobileSiteSurveyReportPreset>(*result);
}

// ---- the screen
// ----------------------------------------------------------------------------------

MobileSiteSurveyScreen::MobileSiteSurveyScreen(SiteScreenContext context, SiteCaptureServices services,
                                               std::shared_ptr<SiteNotesPort> port, QWidget *parent)
    : SiteRecordsScreen(std::move(context), std::move(port), parent),
      m_services(completedCaptureServices(std::move(services))) {
    setObjectName(QStringLiteral("mobileSiteSurveyScreen"));
}

// Computes the reports from the records on each call and stores nothing, so a saved or deleted
// item shows up without extra bookkeeping.
QList<site::CaptureReportGroup> MobileSiteSurveyScreen::reports() const {
    QList<ProjectActionItem> items;
    for (const ProjectActionItem &record : records()) {
        if (records::isSiteSurveyItem(record)) {
            items.append(record);
        }
    }
    // Newest items come first, and items with the same creation time keep the order of the
    // records. Items from 9:00, 11:00 (A) and 11:00 (B) become A, B, 9:00. An unstable sort could
    // swap A and B from one build to the next.
    std::stable_sort(items.begin(), items.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.createdAt > b.createdAt; });
    return site::mobileSiteSurveyReportGroups(items);
}

// Looks the open report up again by its key, so callers get its present items and not those from
// when it was opened. The result is empty when no report is open, and also when the key no longer
// matches, such as after its last item was deleted.
std::optional<site::CaptureReportGroup> MobileSiteSurveyScreen::openReport() const {
    if (!m_open) {
        return std::nullopt;
    }
    for (const site::CaptureReportGroup &report : reports()) {
        if (report.key == *m_open) {
            return report;
        }
    }
    return std::nullopt;
}

// Switches between the two forms of the screen: a key opens that report, no value returns to the
// list. The rebuild is needed because buildContent reads m_open.
void MobileSiteSurveyScreen::open(std::optional<QString> key) {
    m_open = std::move(key);
    rebuildContent();
}

QWidget *MobileSiteSurveyScreen::buildContent(const QList<ProjectActionItem> &) {
    // The records passed in are not used; reports() reads them from the base class. If the open
    // key matches no report, the code falls through to the list, so the user does not end up on an
    // empty report.
    if (const std::optional<site::CaptureReportGroup> report = openReport()) {
        return buildReport(*report);
    }
    return buildList(reports());
}

namespace {

QWidget *surveyReportCard(const site::CaptureReportGroup &report, std::function<void()> onTap) {
    auto *card = new MobileTapRow;
    card->setObjectName(QStringLiteral("surveyReportCard"));
    card->setProperty("reportKey", report.key);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::tight);
    auto *top = new QHBoxLayout;
    top->addWidget(sizedLabel(report.title, 16, QFont::Black, QStringLiteral("primary")), 1);
    top->addWidget(
        sizedLabel(formatDateMediumPadded(report.date), 12, QFont::Bold, QStringLiteral("secondary"), false));
    column->addLayout(top);
    auto *counts = new QHBoxLayout;
    counts->setSpacing(space::tight);
    for (const QString &count : site::surveyReportCounts(report)) {
        auto *chip = mobileMiniMetaChip(count);
        chip->setObjectName(QStringLiteral("surveyReportCount"));
        counts->addWidget(chip);
    }
    counts->addStretch(1);
    column->addLayout(counts);
    QObject::connect(card, &MobileTapRow::clicked, card, [onTap] { onTap(); });
    return card;
}

QWidget *surveyItemCard(const ProjectActionItem &item, std::function<void()> onTap) {
    const records::MobileSiteSurveyMeta meta = records::siteSurveyMetaFor(item);
    auto *card = new MobileTapRow;
    card->setObjectName(QStringLiteral("surveyItemCard"));
    card->setProperty("itemId", item.id);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::related);
    auto *top = new QHBoxLayout;
    top->setSpacing(space::items);
    // The photo is preferred and the sketch is the substitute. With neither, the source stays
    // empty and the tile shows the camera symbol.
    QString picture;
    if (!item.photoUrls.isEmpty()) {
        picture = item.photoUrls.first();
    } else if (meta.sketchImage) {
        picture = *meta.sketchImage;
    }
    // Built with whole set to false, so the square is filled and the edges of the picture may be
    // cut. This applies to sketches too, unlike in the editor, where a sketch is shown whole.
    auto *thumbnail = new SurveyImageTile(picture, surveyCardDecode, false, QStringLiteral("photo_camera"));
    thumbnail->setFixedSize(72, 72);
    const QString title = item.title;
    QPointer<SurveyImageTile> at(thumbnail);
    QObject::connect(thumbnail, &SurveyImageTile::clicked, thumbnail, [at, picture, title] {
        if (!at) {
            return;
        }
        // The preview opens only when the bytes can be read and decode to an image. A click on the
        // placeholder of an item without a picture thus does nothing, while a click elsewhere on
        // the card opens the editor.
        if (const std::optional<QByteArray> bytes = site::bytesFromImageSource(picture)) {
            if (!picture.isEmpty() && !QImage::fromData(*bytes).isNull()) {
                showMobileInlineImagePreview(at, *bytes, title);
            }
        }
    });
    top->addWidget(thumbnail, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(sizedLabel(item.title, 15, QFont::Black, QStringLiteral("primary")));
    texts->addWidget(sizedLabel(item.displayReference(), 12, QFont::Bold, QStringLiteral("secondary"), false));
    if (const std::optional<QString> area = site::text(item.linkedProgrammeActivity)) {
        texts->addWidget(sizedLabel(QStringLiteral("Area: ") + *area, 12, QFont::Normal, QStringLiteral("secondary")));
    }
    top->addLayout(texts, 1);
    top->addWidget(mobileSymbol(QStringLiteral("edit"), surveyAccent, 20), 0, Qt::AlignTop);
    column->addLayout(top);
    if (meta.dimensions) {
        auto *box = new PanelFrame(site::mobilePanelDecoration());
        box->setObjectName(QStringLiteral("surveyItemDimensions"));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(space::related, space::related, space::related, space::related);
        boxColumn->addWidget(
            sizedLabel(QStringLiteral("Dimensions / quantities"), 11, QFont::Bold, QStringLiteral("secondary")));
        boxColumn->addWidget(sizedLabel(*meta.dimensions, 13, QFont::Normal, QStringLiteral("primary")));
        column->addWidget(box);
    }
    auto *counts = new QHBoxLayout;
    counts->addWidget(mobileMiniMetaChip(site::countedWord(site::surveyPhotoCount(item), QStringLiteral("photo"))));
    // A sketch of nothing but spaces counts as none, so a stored value of two spaces gives "No
    // sketch".
    const bool sketched = meta.sketchImage && !meta.sketchImage->trimmed().isEmpty();
    counts->addWidget(mobileMiniMetaChip(sketched ? QStringLiteral("Sketch attached") : QStringLiteral("No sketch")));
    counts->addStretch(1);
    column->addLayout(counts);
    QObject::connect(card, &MobileTapRow::clicked, card, [onTap] { onTap(); });
    return card;
}

QWidget *surveyDrawingPanel(const QList<site::MobileSnagDrawing> &drawings, std::function<void()> onManage) {
    auto *panel = new PanelFrame(site::mobilePanelDecoration());
    panel->setObjectName(QStringLiteral("surveyDrawingPanel"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    row->addWidget(mobileSymbol(QStringLiteral("map"), surveyAccent, 22));
    auto *texts = new QVBoxLayout;
    texts->addWidget(sizedLabel(QStringLiteral("Survey drawings"), 14, QFont::Black, QStringLiteral("primary"), false));
    texts->addWidget(sizedLabel(site::countedWord(drawings.size(), QStringLiteral("plan")) +
                                    QStringLiteral(" available for pinning survey items"),
                                12, QFont::Normal, QStringLiteral("secondary")));
    row->addLayout(texts, 1);
    auto *manage = outlinedButton(QStringLiteral("Manage"), QStringLiteral("folder_open"));
    manage->setObjectName(QStringLiteral("surveyDrawingManage"));
    // The callback is held by the connection of the button itself, so it lives as long as the
    // panel that shows it.
    QObject::connect(manage, &QPushButton::clicked, manage, [onManage] { onManage(); });
    row->addWidget(manage);
    return panel;
}

QWidget *locationHeading(const site::MobileSiteSurveyLocationPlanGroup &group) {
    auto *heading = new QWidget;
    heading->setObjectName(QStringLiteral("surveyLocationHeading"));
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(space::hairline, space::related, space::hairline, space::none);
    // The group without a plan uses the same heading with a different symbol, so items that are
    // not pinned keep a place in the report.
    row->addWidget(
        mobileSymbol(group.hasPlan ? QStringLiteral("map") : QStringLiteral("location_off"), surveyAccent, 20));
    auto *title = sizedLabel(site::locationPlanHeading(group), 14, QFont::Black, QStringLiteral("primary"));
    title->setObjectName(QStringLiteral("surveyLocationTitle"));
    row->addWidget(title, 1);
    row->addWidget(
        sizedLabel(QString::number(group.items.size()), 13, QFont::Bold, QStringLiteral("secondary"), false));
    return heading;
}

// The report and its items go in one step: a failure part-way leaves the report
// whole.
QCoro::Task<> deleteSurveyReportItems(std::shared_ptr<SiteNotesPort> port, QList<ProjectActionItem> items,
                                      QString projectId) {
    // The failure is kept and thrown again after the handler, with its original type. It must not
    // be swallowed: the caller would then take the report as deleted.
    std::exception_ptr failure;
    try {
        auto deleting = port->deleteRecordGroup(projectId, std::move(items));
        co_await std::move(deleting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// The arguments are taken by value because a coroutine can outlive the call that started it;
// references to the caller's temporaries would dangle after the first wait.
QCoro::Task<> openSurveyDrawings(QPointer<QWidget> at, std::shared_ptr<SiteNotesPort> port, Project project,
                                 QList<ProjectActionItem> records) {
    if (!at) {
        co_return;
    }
    auto managing = showMobileDrawingManager(at, port, project, records, site::DrawingLibraryKind::SiteSurvey);
    co_await std::move(managing);
}

} // namespace

QWidget *MobileSiteSurveyScreen::buildList(const QList<site::CaptureReportGroup> &reports) {
    QPointer<MobileSiteSurveyScreen> self(this);
    report_list::ReportList list;
    // Back leaves the survey through the callback of the context. In an open report the bar has a
    // callback of its own, which returns to this list.
    list.topBar = new MobileItemsTopBar(QStringLiteral("Site Survey"), m_context.onBack, surveyAccent, std::nullopt, {},
                                        {trainingLesson(8)});
    list.topBar->setObjectName(QStringLiteral("surveyTopBar"));
    list.projectName = m_context.project.projectName;
    // The panel counts the drawings at the time of building, but the callback reads the records
    // again when it is pressed, so the manager gets the current ones.
    list.above.append(surveyDrawingPanel(site::mobileSelectableSiteSurveyDrawings(records()), [self] {
        if (self) {
            async::detach(openSurveyDrawings(QPointer<QWidget>(self.data()), self->port(), self->m_context.project,
                                             self->records()),
                          self, lcSite);
        }
    }));
    list.countLine = new QWidget;
    auto *labelRow = new QHBoxLayout(list.countLine);
    labelRow->setContentsMargins(insets::flush);
    labelRow->addWidget(mobileSectionLabel(QStringLiteral("Survey reports")), 1);
    auto *total = sizedLabel(QString::number(reports.size()) + QStringLiteral(" total"), 12, QFont::Bold,
                             QStringLiteral("secondary"), false);
    total->setObjectName(QStringLiteral("surveyReportTotal"));
    labelRow->addWidget(total);
    list.emptyState = report_list::noReportsPanel(QStringLiteral("surveyReportsEmpty"),
                                                  QString::fromUtf8(site::surveyNoReportsMessage));
    for (const site::CaptureReportGroup &report : reports) {
        // The card remembers the key and not the report, in line with openReport, which looks the
        // report up again when it is opened.
        const QString key = report.key;
        list.reports.append(surveyReportCard(report, [self, key] {
            if (self) {
                self->open(key);
            }
        }));
    }
    list.addButton = siteActionButton(QStringLiteral("Add survey report"), QStringLiteral("add"), [self] {
        if (self) {
            async::detach(self->addReport(), self, lcSite);
        }
    });
    list.addButton->setObjectName(QStringLiteral("surveyAddReport"));
    return report_list::reportListScreen(list);
}

QWidget *MobileSiteSurveyScreen::buildReport(const site::CaptureReportGroup &report) {
    QVBoxLayout *layout = nullptr;
    QWidget *content = report_list::captureColumn(&layout, space::items);
    layout->setContentsMargins(space::groups, space::items, space::groups, space::sections);
    QPointer<MobileSiteSurveyScreen> self(this);
    auto *bar = new MobileItemsTopBar(
        QStringLiteral("Survey Report"),
        [self] {
            if (self) {
                self->open(std::nullopt);
            }
        },
        surveyAccent, QStringLiteral("picture_as_pdf"),
        [self] {
            if (self) {
                async::detach(self->printOpenReport(), self, lcSite);
            }
        },
        {trainingLesson(8)});
    bar->setObjectName(QStringLiteral("surveyTopBar"));
    layout->addWidget(bar);
    layout->addWidget(sizedLabel(m_context.project.projectName, 12, QFont::Normal, QStringLiteral("secondary")));

    auto *header = new PanelFrame(site::mobilePanelDecoration());
    header->setObjectName(QStringLiteral("surveyReportHeader"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(space::items, space::items, space::items, space::items);
    headerColumn->addWidget(sizedLabel(report.title, 18, QFont::Black, QStringLiteral("primary")));
    auto *meta = sizedLabel(formatDateMediumPadded(report.date) + QStringLiteral(" \u00b7 ") +
                                site::surveyItemCountText(report.records.size()),
                            12, QFont::Bold, QStringLiteral("secondary"), false);
    meta->setObjectName(QStringLiteral("surveyReportMeta"));
    headerColumn->addWidget(meta);
    layout->addWidget(header);
    auto *remove = textButton(QStringLiteral("Delete report"), QStringLiteral("delete"));
    remove->setObjectName(QStringLiteral("surveyDeleteReport"));
    connect(remove, &QPushButton::clicked, this, [self] {
        if (self) {
            async::detach(self->deleteOpenReport(), self, lcSite);
        }
    });
    layout->addWidget(remove, 0, Qt::AlignRight);

    // Groups the report's items by plan. The drawings are taken from all records of the project,
    // since a report's own records hold just the survey items.
    const QList<site::MobileSiteSurveyLocationPlanGroup> groups =
        site::mobileSiteSurveyItemsByLocationPlan(report.records, site::mobileSelectableSiteSurveyDrawings(records()));
    for (const site::MobileSiteSurveyLocationPlanGroup &group : groups) {
        layout->addWidget(locationHeading(group));
        for (const ProjectActionItem &item : group.items) {
            // The item is captured by value, so each card edits the record it shows, independent
            // of the list that is being looped over.
            layout->addWidget(surveyItemCard(item, [self, item] {
                if (self) {
                    async::detach(self->editItem(item), self, lcSite);
                }
            }));
        }
    }
    layout->addStretch(1);
    // The button is handed to capturePage separately and is not part of the content column, whose
    // stretch keeps the cards at the top.
    auto *add = siteActionButton(QStringLiteral("Add survey item"), QStringLiteral("add"), [self] {
        if (self) {
            async::detach(self->addItem(), self, lcSite);
        }
    });
    add->setObjectName(QStringLiteral("surveyAddItem"));
    return report_list::capturePage(content, add);
}

// Asks for a name and date, then opens the editor for a first item. Nothing is written for the
// report itself: reports are derived from items, so it appears once an item is saved, and leaving
// the editor creates none.
QCoro::Task<> MobileSiteSurveyScreen::addReport() {
    QPointer<MobileSiteSurveyScreen> self(this);
    auto starting = showMobileSiteSurveyReportStartSheet(this);
    const std::optional<site::MobileSiteSurveyReportPreset> preset = co_await std::move(starting);
    if (!self || !preset) {
        co_return;
    }
    auto editing = showMobileSiteSurveyEditor(self, self->m_services, self->port(), self->m_context.project,
                                              self->records(), *preset);
    co_await std::move(editing);
}

QCoro::Task<> MobileSiteSurveyScreen::addItem() {
    const std::optional<site::CaptureReportGroup> report = openReport();
    if (!report) {
        co_return;
    }
    // The new item receives the title and date of the open report, which the editor stores with it
    // so that it can be grouped with the others.
    const site::MobileSiteSurveyReportPreset preset{report->title, report->date};
    auto editing = showMobileSiteSurveyEditor(this, m_services, port(), m_context.project, records(), preset);
    co_await std::move(editing);
}

QCoro::Task<> MobileSiteSurveyScreen::editItem(ProjectActionItem item) {
    const std::optional<site::CaptureReportGroup> report = openReport();
    // The substitute is used when the report is no longer found. It has effect just for an item
    // without its own title or date, because the editor prefers the values stored in the item.
    const site::MobileSiteSurveyReportPreset preset =
        report ? site::MobileSiteSurveyReportPreset{report->title, report->date}
               : site::MobileSiteSurveyReportPreset{QString::fromUtf8(site::surveyDefaultTitle), QDate::currentDate()};
    auto editing = showMobileSiteSurveyEditor(this, m_services, port(), m_context.project, records(), preset, item);
    co_await std::move(editing);
}

QCoro::Task<> MobileSiteSurveyScreen::printOpenReport() {
    const std::optional<site::CaptureReportGroup> report = openReport();
    if (!report) {
        co_return;
    }
    QPointer<MobileSiteSurveyScreen> self(this);
    const QString title = site::mobileSiteSurveyReportTitle(*report);
    QList<ProjectActionItem> drawings;
    for (const site::MobileSnagDrawing &drawing : site::mobileSelectableSiteSurveyDrawings(records())) {
        drawings.append(drawing.record);
    }
    // The project and the port are copied so that the preview after the wait works with the values
    // the PDF was built from.
    const Project project = m_context.project;
    const std::shared_ptr<SiteNotesPort> notes = port();
    QString failure;
    try {
        // A builder in the services takes precedence over the one registered for the application,
        // so a caller can supply its own.
        const auto build =
            m_services.surveyPdf ? m_services.surveyPdf : portOf(this, siteRecordPdfBuildersPort).siteSurvey;
        auto building = build(drawings, project, report->records, title);
        const QByteArray bytes = co_await std::move(building);
        // Building can take a while and the screen may have been left by then. In that case the
        // finished PDF is dropped and no preview opens.
        if (!self) {
            co_return;
        }
        auto previewing = previewSitePdf(notes, bytes, site::capturePdfFileName(project.projectName, title), project,
                                         title, title, pdfkit::PageFormat::a4().landscape());
        co_await std::move(previewing);
    } catch (const std::exception &error) {
        failure = daily_diary::captureErrorText(error);
    }
    // Shown outside the handler, after one test of self that covers failures of both the building
    // and the preview. The error's own text is used here, unlike the fixed message for a failed
    // deletion in the editor.
    if (self && !failure.isEmpty()) {
        showTransientMessage(self, failure);
    }
}

QCoro::Task<> MobileSiteSurveyScreen::deleteOpenReport() {
    const std::optional<site::CaptureReportGroup> report = openReport();
    if (!report) {
        co_return;
    }
    QPointer<MobileSiteSurveyScreen> self(this);
    // The items are copied before the question, so exactly the records counted in it are deleted,
    // even if the report changes while the question is open.
    const QList<ProjectActionItem> items = report->records;
    const std::shared_ptr<SiteNotesPort> notes = port();
    const QString projectId = m_context.project.id;
    auto deleting = confirmDeleteProjectRecords(
        this, int(items.size()), report->title,
        [notes, items, projectId] { return deleteSurveyReportItems(notes, items, projectId); },
        QStringLiteral("report"));
    const bool deleted = co_await std::move(deleting);
    // Returns to the list after a confirmed and completed deletion. If the user declines, the
    // report stays open.
    if (self && deleted) {
        self->open(std::nullopt);
    }
}

// Has to run before the survey screen is asked for. The factory passes the context alone, so the
// services and the port take the constructor's default arguments.
void registerSiteSurveyScreen() {
    registerSiteScreen(site::SiteScreen::siteSurvey,
                       [](const SiteScreenContext &context) { return new MobileSiteSurveyScreen(context); });
}

} // namespace pellorin::site
