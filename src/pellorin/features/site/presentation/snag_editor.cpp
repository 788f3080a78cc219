/*
 * Builds the form for adding or updating a site snag, opens it in a bottom sheet and writes the
 * result through the project's notes port. The sheet object holds the edited state (photos,
 * sketch, drawing, pin, due date, completion, sign-off), and its handlers follow one pattern:
 * change a member, then call refresh(), which builds the dependent controls again from the
 * members. Text fields are made once and read back on save, so a refresh leaves typed text alone.
 * Pickers, markup, upload, delete and save are coroutines that may outlive the sheet, so they
 * check a QPointer after waiting before they touch it. Saving or deleting successfully emits
 * finished(), which closes the sheet.
 */
#include "features/site/presentation/snag_editor.h"
#include "async/detach.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/site_palette.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/typed_input_guard.h"
#include <QCoreApplication>

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/widgets/clear_layout.h"
#include "features/site/data/site_logging.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "features/site/presentation/snag_inputs.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/record_references.h"
#include "model/records/domain/site_snag_record.h"
#include "model/records/domain/site_values.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/markup/markup_engine.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/metrics.h"
#include <tuple>

namespace pellorin::site {

namespace {

Q_LOGGING_CATEGORY(lcSnagEditor, "pellorin.site.snags")

const QColor snagEditorAccent = siteColour(siteRole::accent);

// A holder keeps a fixed place in the form's column while its content is swapped. Its layout has
// to be a QVBoxLayout, because fillSnagHolder() casts to that type without checking.
QWidget *snagEditorHolder() {
    auto *box = new QWidget;
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(insets::flush);
    inner->setSpacing(space::related);
    return box;
}

// Empties a holder and puts `view` in it (none hides the holder).
void fillSnagHolder(QWidget *holder, QWidget *view) {
    if (!holder) {
        return;
    }
    auto *inner = static_cast<QVBoxLayout *>(holder->layout());
    clearLayout(inner);
    if (view) {
        inner->addWidget(view);
    }
    // Hiding an empty holder also takes it out of the parent column, so no spacing is left where
    // it stands.
    holder->setVisible(view != nullptr);
}

// A two-line switch face: the caption over the state in its colour.
void setSnagSwitchFace(QPushButton *button, const QString &caption, const QString &state) {
    button->setText(caption + QLatin1Char('\n') + state);
    button->setMinimumHeight(56);
    button->setCursor(Qt::PointingHandCursor);
}

// The contractor switch's state text and colour.
std::pair<QString, QColor> snagContractorState(bool complete, bool hasCompletionPhoto) {
    // Completion is tested before the photo, so a snag that has completion photos but is not
    // marked complete still reads "Open". With complete true, no photo gives "Complete - photo
    // needed" and one or more give "Ready for sign-off".
    if (!complete) {
        return {QStringLiteral("Open"), siteColour(siteRole::openSnag)};
    }
    if (!hasCompletionPhoto) {
        return {QStringLiteral("Complete - photo needed"), siteColour(siteRole::pending)};
    }
    return {QStringLiteral("Ready for sign-off"), siteColour(siteRole::readyForSignOff)};
}

// Swaps one entry in place, so the order of the list is kept. With duplicates just the first match
// changes, and a value no longer in the list leaves it untouched, which covers a photo removed
// while its markup was open.
void replaceFirst(QStringList &list, const QString &from, const QString &to) {
    const qsizetype index = list.indexOf(from);
    if (index >= 0) {
        list[index] = to;
    }
}

} // namespace

// The button never changes its own face. A click reports the opposite of the state it was built
// with, and the owner is expected to build a new button from the new state. Built with complete
// true and no photo, it shows "Complete - photo needed" and a click calls changed(false).
MobileSnagCompleteButton::MobileSnagCompleteButton(bool complete, bool hasCompletionPhoto,
                                                   std::function<void(bool)> changed, QWidget *parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("mobileSnagCompleteButton"));
    std::tie(m_state, m_colour) = snagContractorState(complete, hasCompletionPhoto);
    setSnagSwitchFace(this, QStringLiteral("Contractor status"), m_state);
    setStyleSheet(QStringLiteral("color: %1;").arg(m_colour.name()));
    connect(this, &QPushButton::clicked, this, [complete, changed = std::move(changed)] {
        if (changed) {
            changed(!complete);
        }
    });
}

// Works like the contractor switch: the state is fixed at construction and a click reports its
// opposite. Just the signed-off state is given a colour; otherwise the button keeps the themed
// text colour.
MobileSnagClientSignOffButton::MobileSnagClientSignOffButton(bool signedOff, std::function<void(bool)> changed,
                                                             QWidget *parent)
    : QPushButton(parent), m_state(signedOff ? QStringLiteral("Client signed off") : QStringLiteral("Not signed off")) {
    setObjectName(QStringLiteral("mobileSnagClientSignOffButton"));
    setSnagSwitchFace(this, QStringLiteral("Client sign-off"), m_state);
    if (signedOff) {
        setStyleSheet(QStringLiteral("color: %1;").arg(siteColour(siteRole::success).name()));
    }
    connect(this, &QPushButton::clicked, this, [signedOff, changed = std::move(changed)] {
        if (changed) {
            changed(!signedOff);
        }
    });
}

MobileSnagDrawingCompactPanel::MobileSnagDrawingCompactPanel(const QList<site::MobileSnagDrawing> &drawings,
                                                             const std::optional<QString> &selectedId, bool located,
                                                             std::function<void()> add,
                                                             std::function<void(QString)> select,
                                                             std::function<void()> markLocation, QWidget *parent)
    : QWidget(parent) {
    // The panel is built once from its arguments and holds no selection logic: chips and buttons
    // report through the callbacks, and the owner replaces the whole panel to show a change. The
    // callbacks may be empty for adding and selecting, since both are tested before the call.
    setObjectName(QStringLiteral("mobileSnagDrawingCompactPanel"));
    auto *panel = new PanelFrame(site::mobilePanelDecoration());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);
    auto *head = new QHBoxLayout;
    head->addWidget(mobileSymbol(QStringLiteral("map"), snagEditorAccent, 22));
    head->addWidget(sizedLabel(QStringLiteral("Plan location"), 15, QFont::Bold, QStringLiteral("primary")), 1);
    m_add =
        textButton(drawings.isEmpty() ? QStringLiteral("Add plan") : QStringLiteral("Add"), QStringLiteral("upload"));
    m_add->setObjectName(QStringLiteral("snagPlanAdd"));
    connect(m_add, &QPushButton::clicked, this, [add = std::move(add)] {
        if (add) {
            add();
        }
    });
    head->addWidget(m_add);
    column->addLayout(head);
    // With no drawings there is nothing to choose or pin, so the panel ends after the heading and
    // the "Add plan" button, and neither chips nor the mark button are created.
    if (drawings.isEmpty()) {
        return;
    }
    auto *chipBox = new QWidget;
    auto *chips = new FlowLayout(chipBox, 8);
    for (const site::MobileSnagDrawing &drawing : drawings) {
        // The id is copied for the click handler, which runs long after the loop's reference to
        // the drawing has ended.
        const QString id = drawing.record.id;
        auto *chip = new QPushButton;
        chip->setObjectName(QStringLiteral("snagPlanChip"));
        chip->setCheckable(true);
        setStyleRole(chip, "variant", QStringLiteral("segment"));
        // At most the chips matching the selected id start checked. The chips are not in an
        // exclusive group, so the single choice shown comes from rebuilding the panel after a
        // click.
        chip->setChecked(selectedId && *selectedId == id);
        // Long titles are cut to 220 pixels measured in the chip's own font; the tooltip carries
        // the full title.
        chip->setText(chip->fontMetrics().elidedText(drawing.record.title, Qt::ElideRight, 220));
        chip->setToolTip(drawing.record.title);
        if (chip->isChecked()) {
            chip->setIcon(materialIcon(QStringLiteral("check"), siteColour(siteRole::onSurface), 16));
        }
        // The select callback is copied into each chip's handler rather than moved, because every
        // chip in the loop needs it.
        connect(chip, &QPushButton::clicked, this, [select, id] {
            if (select) {
                select(id);
            }
        });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    column->addWidget(chipBox);
    m_mark = siteActionButton(located ? QStringLiteral("Update location") : QStringLiteral("Mark location"),
                              located ? QStringLiteral("location_on") : QStringLiteral("add_location"),
                              std::move(markLocation), true, snagEditorAccent, true);
    m_mark->setObjectName(QStringLiteral("snagPlanMark"));
    column->addWidget(m_mark);
}

// ---- the editor
// ----------------------------------------------------------------------------------

MobileSnagEditorSheet::MobileSnagEditorSheet(SiteSnagServices services, Project project,
                                             QList<ProjectActionItem> records, site::MobileSnagListPreset preset,
                                             std::optional<ProjectActionItem> existing, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_project(std::move(project)), m_records(std::move(records)),
      m_preset(std::move(preset)), m_existing(std::move(existing)) {
    setObjectName(QStringLiteral("mobileSnagEditorSheet"));
    // A new snag gets an empty meta, so the reads from it further down simply yield no sketch,
    // drawing, pin or completion photos and need no separate branch.
    const records::MobileSnagMeta meta = m_existing ? records::snagMetaFor(*m_existing) : records::MobileSnagMeta{};
    // The clock can be supplied by the services, which lets a caller fix the time; without one the
    // system clock sets the default due date.
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    // The full instant and the calendar date are kept side by side: the instant is what gets
    // saved, the date is what the picker shows. Whatever changes one has to change the other, as
    // setDueDate() does.
    if (m_existing && m_existing->dueAt) {
        m_dueAt = m_existing->dueAt;
        m_dueDate = m_existing->dueAt->calendarDate();
    } else {
        // Seven calendar days on, at the same time of day (a clock change in
        // between moves nothing).
        const QDateTime due = now.addDays(7);
        m_dueAt = Instant::fromDateTime(due);
        m_dueDate = due.date();
    }
    m_complete = m_existing && records::mobileSnagContractorComplete(*m_existing);
    m_signedOff = m_existing && records::mobileSnagClientSignedOff(*m_existing);
    // The choice of drawings is taken from the project records once, here. Later uploads have to
    // be appended to both lists by hand, which uploadDrawing() does.
    m_drawings = site::mobileSelectableSnagDrawings(m_records);
    if (m_existing) {
        m_photos = m_existing->photoUrls;
    }
    m_sketch = meta.sketchImage;
    // The drawing is chosen in order of preference: the record's linked reference, then the id in
    // its meta, then the first selectable drawing. A snag linked to "A" whose meta names "B"
    // therefore opens on "A". The first two are taken without checking that the drawing is in
    // m_drawings, so selectedDrawing() can still find nothing.
    if (m_existing && site::text(m_existing->linkedCommercialReference)) {
        m_drawingId = m_existing->linkedCommercialReference;
    } else if (meta.drawingId) {
        m_drawingId = meta.drawingId;
    } else if (!m_drawings.isEmpty()) {
        m_drawingId = m_drawings.first().record.id;
    }
    m_location = meta.location;
    m_completionPhotos = meta.completionPhotos;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    // The handlers test this pointer before calling in, so a click or task that reaches them after
    // the sheet has gone does nothing.
    QPointer<MobileSnagEditorSheet> self(this);
    if (m_existing) {
        m_delete = textButton(QStringLiteral("Delete snag"), QStringLiteral("delete"));
        m_delete->setObjectName(QStringLiteral("snagEditorDelete"));
        connect(m_delete, &QPushButton::clicked, this, [self] {
            if (self) {
                async::detach(self->deleteSnag(), QCoreApplication::instance(), lcSite);
            }
        });
        column->addWidget(m_delete, 0, Qt::AlignLeft);
    }
    // The order in which the holders are added is the order on screen. They stay empty until
    // refresh() fills them, and later refills cannot move a section. Two plan holders exist
    // because the plan panel sits at the top or further down depending on whether there are
    // drawings.
    m_planTop = snagEditorHolder();
    column->addWidget(m_planTop);
    m_photoRow = snagEditorHolder();
    column->addWidget(m_photoRow);
    m_photoMessageHolder = snagEditorHolder();
    column->addWidget(m_photoMessageHolder);
    m_sketchRow = snagEditorHolder();
    column->addWidget(m_sketchRow);

    auto *details = new PanelFrame(site::mobilePanelDecoration());
    details->setObjectName(QStringLiteral("mobileSnagQuickDetails"));
    auto *detailsColumn = new QVBoxLayout(details);
    detailsColumn->setContentsMargins(insets::card);
    detailsColumn->setSpacing(space::related);
    detailsColumn->addWidget(sizedLabel(QStringLiteral("Snag Details"), 15, QFont::Bold, QStringLiteral("primary")));
    m_title = new MobileSnagTextField(QStringLiteral("Snag title"), QStringLiteral("edit_note"), 1, 1);
    m_note = new MobileSnagTextField(QStringLiteral("Instruction / note"), QStringLiteral("notes"), 1, 4);
    m_area = new MobileSnagTextField(QStringLiteral("Room / area"), QStringLiteral("place"), 1, 1);
    m_owner = new MobileSnagTextField(QStringLiteral("Trade / owner"), QStringLiteral("engineering"), 1, 1);
    if (m_existing) {
        m_title->setText(m_existing->title);
        m_note->setText(m_existing->details.value_or(QString()));
        m_area->setText(m_existing->linkedProgrammeActivity.value_or(QString()));
        m_owner->setText(records::snagOwner(*m_existing, QString()));
    }
    detailsColumn->addWidget(m_title);
    detailsColumn->addWidget(m_note);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(space::related);
    pair->addWidget(m_area, 1);
    pair->addWidget(m_owner, 1);
    detailsColumn->addLayout(pair);
    column->addWidget(details);

    // The completion row, the comment and the sign-off row are made just for an existing snag.
    // refresh() and save() test these pointers to tell whether the section is there, so code that
    // uses them needs the same test.
    if (m_existing) {
        m_completionRow = snagEditorHolder();
        column->addWidget(m_completionRow);
        m_comment = new MobileSnagTextField(QStringLiteral("Completion comment / reason not completed"),
                                            QStringLiteral("notes"), 2, 3);
        m_comment->setText(meta.completionComment.value_or(QString()));
        column->addWidget(m_comment);
    }
    m_planBottom = snagEditorHolder();
    column->addWidget(m_planBottom);
    m_dueRow = snagEditorHolder();
    column->addWidget(m_dueRow);
    if (m_existing) {
        m_signOffRow = snagEditorHolder();
        column->addWidget(m_signOffRow);
    }
    m_messageHolder = snagEditorHolder();
    column->addWidget(m_messageHolder);

    m_save = siteActionButton(QStringLiteral("Save Snag"), QStringLiteral("save"), [self] {
        if (self) {
            async::detach(self->save(), QCoreApplication::instance(), lcSite);
        }
    });
    m_save->setObjectName(QStringLiteral("snagEditorSave"));
    // Owned here until the sheet frame pins it as its footer.
    m_save->setParent(this);
    // Hidden so that it does not show loose over the form before the sheet takes it;
    // showMobileSnagEditor() shows it again once the sheet has been built.
    m_save->hide();
    // This comes last because refresh() writes to the holders, the save button and, when present,
    // the delete button, all of which must exist by then.
    refresh();
}

// Uses the same helper as the contractor switch, so this text and the button's face cannot
// disagree. Client sign-off plays no part in it.
QString MobileSnagEditorSheet::contractorStatusText() const {
    return snagContractorState(m_complete, !m_completionPhotos.isEmpty()).first;
}

// Looks the id up in the selectable drawings and returns a copy. An id that matches none of them
// gives an empty result even though m_drawingId is set; markLocation() then does nothing, and
// save() keeps the id but adds no title or plan snapshot.
std::optional<site::MobileSnagDrawing> MobileSnagEditorSheet::selectedDrawing() const {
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

// Rebuilds the controls that depend on the members and puts them in their holders, replacing what
// was there. Call it after every change to such a member. Pointers to controls from an earlier
// pass should not be kept, because those controls have been cleared from the layouts.
void MobileSnagEditorSheet::refresh() {
    QPointer<MobileSnagEditorSheet> self(this);
    // Wraps an action on the sheet as a callback without arguments that first checks the sheet is
    // still alive. Callbacks that receive a photo, id, date or flag do the same check themselves.
    const auto later = [self](auto action) {
        return [self, action] {
            if (self) {
                action(self.data());
            }
        };
    };
    std::function<void()> mark;
    if (m_drawingId) {
        mark = later([](MobileSnagEditorSheet *sheet) {
            async::detach(sheet->markLocation(), QCoreApplication::instance(), lcSite);
        });
    }
    auto *plan = new MobileSnagDrawingCompactPanel(
        m_drawings, m_drawingId, m_location.has_value(), later([](MobileSnagEditorSheet *sheet) {
            async::detach(sheet->uploadDrawing(), QCoreApplication::instance(), lcSite);
        }),
        [self](QString id) {
            if (self) {
                self->selectDrawing(id);
            }
        },
        mark);
    // One panel goes into exactly one holder: above the photos when there are drawings, below the
    // details when there are none. The other holder is given nothing and so hides. Uploading the
    // first drawing therefore moves the panel to the top.
    fillSnagHolder(m_planTop, m_drawings.isEmpty() ? nullptr : plan);
    fillSnagHolder(m_planBottom, m_drawings.isEmpty() ? plan : nullptr);

    // Kept in a member because bringPhotoFieldForward() needs the row from the latest pass.
    m_photoField = new MobileSnagPhotoRow(
        QStringLiteral("Photo (required)"), m_photos, later([](MobileSnagEditorSheet *sheet) {
            async::detach(sheet->pickPhotos(), QCoreApplication::instance(), lcSite);
        }),
        [self](QString photo) {
            if (self) {
                self->removePhoto(photo);
            }
        },
        [self](QString photo) {
            if (self) {
                async::detach(self->markUpPhoto(photo), QCoreApplication::instance(), lcSite);
            }
        });
    fillSnagHolder(m_photoRow, m_photoField);
    // The sketch is a single optional image, passed as a list of no or one entry so that the photo
    // row can show it. Its callbacks ignore the image they are given, since there is just one it
    // could be.
    const QStringList sketch = m_sketch ? QStringList{*m_sketch} : QStringList();
    fillSnagHolder(m_sketchRow,
                   new MobileSnagPhotoRow(
                       QStringLiteral("Sketch (optional)"), sketch, later([](MobileSnagEditorSheet *sheet) {
                           async::detach(sheet->editSketch(), QCoreApplication::instance(), lcSite);
                       }),
                       [self](QString) {
                           if (self) {
                               self->removeSketch();
                           }
                       },
                       [self](QString) {
                           if (self) {
                               async::detach(self->editSketch(), QCoreApplication::instance(), lcSite);
                           }
                       },
                       true));
    if (m_completionRow) {
        fillSnagHolder(
            m_completionRow,
            new MobileSnagPhotoRow(
                QStringLiteral("Completion photo"), m_completionPhotos, later([](MobileSnagEditorSheet *sheet) {
                    async::detach(sheet->pickCompletionPhotos(), QCoreApplication::instance(), lcSite);
                }),
                [self](QString photo) {
                    if (self) {
                        self->removeCompletionPhoto(photo);
                    }
                },
                [self](QString photo) {
                    if (self) {
                        async::detach(self->markUpCompletionPhoto(photo), QCoreApplication::instance(), lcSite);
                    }
                }));
    }
    auto *due = new QWidget;
    auto *dueLine = new QHBoxLayout(due);
    dueLine->setContentsMargins(insets::flush);
    dueLine->setSpacing(space::related);
    auto *dueButton = new DateSelect(
        QStringLiteral("Due"), m_dueDate.isValid() ? std::optional<QDate>(m_dueDate) : std::nullopt,
        [self](QDate date) {
            if (self) {
                self->setDueDate(date);
            }
        },
        &snagDateText);
    dueButton->setObjectName(QStringLiteral("snagEditorDue"));
    dueLine->addWidget(dueButton, 1);
    if (m_existing) {
        // The switch gets the completion photos as well as the flag, so adding or removing such a
        // photo changes its text on the next refresh without the flag changing.
        dueLine->addWidget(new MobileSnagCompleteButton(m_complete, !m_completionPhotos.isEmpty(),
                                                        [self](bool on) {
                                                            if (self) {
                                                                self->setContractorComplete(on);
                                                            }
                                                        }),
                           1);
    }
    fillSnagHolder(m_dueRow, due);
    if (m_signOffRow) {
        fillSnagHolder(m_signOffRow, new MobileSnagClientSignOffButton(m_signedOff, [self](bool on) {
                           if (self) {
                               self->setClientSignedOff(on);
                           }
                       }));
    }
    // The missing photo is said where the photo goes; other refusals and failures
    // above the save.
    const bool photoMissing = m_message == QString::fromUtf8(photoRequiredMessage);
    fillSnagHolder(m_photoMessageHolder, photoMissing ? new InlineErrorMessage(m_message) : nullptr);
    fillSnagHolder(m_messageHolder, m_message.isEmpty() || photoMissing ? nullptr : new InlineErrorMessage(m_message));
    m_save->setText(m_saving ? QStringLiteral("Saving...") : QStringLiteral("Save Snag"));
    m_save->setEnabled(!m_saving);
    if (m_delete) {
        m_delete->setEnabled(!m_saving);
    }
}

// Scrolls the required photo row into view and gives its add button the focus. Call it after
// refresh(), which creates the row and the message it scrolls to.
void MobileSnagEditorSheet::bringPhotoFieldForward() {
    if (!m_photoField) {
        return;
    }
    // The rebuilt field and the refusal under it have no place until the pending
    // layouts have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Walks up to the nearest enclosing scroll area and stops there. The message is brought into
    // view first and the row second, so if both do not fit, the row is what ends up visible.
    for (QWidget *above = m_photoField->parentWidget(); above; above = above->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(above)) {
            area->ensureWidgetVisible(m_photoMessageHolder);
            area->ensureWidgetVisible(m_photoField);
            break;
        }
    }
    m_photoField->addButton()->setFocus(Qt::OtherFocusReason);
}

// An empty pick, such as a cancelled one, changes nothing, so a message already shown stays. New
// photos are added after the existing ones and clear the message, including a "photo required"
// refusal.
QCoro::Task<> MobileSnagEditorSheet::pickPhotos() {
    QPointer<MobileSnagEditorSheet> self(this);
    // The callable is copied into the coroutine so that it lasts through the wait even if the
    // sheet, and m_services with it, is destroyed meanwhile. The other coroutines copy their
    // service for the same reason.
    const auto pick = m_services.pickPhotos;
    const QStringList picked = co_await pick(this);
    if (!self || picked.isEmpty()) {
        co_return;
    }
    self->m_photos += picked;
    self->m_message.clear();
    self->refresh();
}

QCoro::Task<> MobileSnagEditorSheet::pickCompletionPhotos() {
    QPointer<MobileSnagEditorSheet> self(this);
    const auto pick = m_services.pickPhotos;
    const QStringList picked = co_await pick(this);
    if (!self || picked.isEmpty()) {
        co_return;
    }
    self->m_completionPhotos += picked;
    self->refresh();
}

// Not a coroutine itself: it hands back the task from markUpIn(), naming the list that the result
// goes into.
QCoro::Task<> MobileSnagEditorSheet::markUpPhoto(QString photo) {
    return markUpIn(&MobileSnagEditorSheet::m_photos, std::move(photo));
}

QCoro::Task<> MobileSnagEditorSheet::markUpCompletionPhoto(QString photo) {
    return markUpIn(&MobileSnagEditorSheet::m_completionPhotos, std::move(photo));
}

// The list is passed as a pointer to member, not a reference, so that it is looked up through the
// checked pointer after the wait. A reference would dangle if the sheet closed while the markup
// was open. An empty result counts as cancelled and keeps the original photo.
QCoro::Task<> MobileSnagEditorSheet::markUpIn(QStringList MobileSnagEditorSheet::*list, QString photo) {
    QPointer<MobileSnagEditorSheet> self(this);
    const auto markUp = m_services.markUp;
    const QString title = QStringLiteral("Mark up photo");
    const std::optional<QString> marked = co_await markUp(this, photo, title);
    if (!self || !marked || marked->isEmpty()) {
        co_return;
    }
    replaceFirst(self.data()->*list, photo, *marked);
    self->refresh();
}

QCoro::Task<> MobileSnagEditorSheet::editSketch() {
    QPointer<MobileSnagEditorSheet> self(this);
    const auto markUp = m_services.markUp;
    // An existing sketch is opened for further drawing; without one the markup starts from a blank
    // image. The blank is not stored, so cancelling leaves the snag without a sketch.
    const QString start = m_sketch.value_or(markup::blankSketchDataUrl());
    const QString title = QStringLiteral("Snagging sketch");
    const std::optional<QString> drawn = co_await markUp(this, start, title);
    if (!self || !drawn || drawn->isEmpty()) {
        co_return;
    }
    self->m_sketch = *drawn;
    self->refresh();
}

void MobileSnagEditorSheet::removePhoto(const QString &photo) {
    m_photos.removeOne(photo);
    refresh();
}

void MobileSnagEditorSheet::removeCompletionPhoto(const QString &photo) {
    m_completionPhotos.removeOne(photo);
    refresh();
}

void MobileSnagEditorSheet::removeSketch() {
    m_sketch.reset();
    refresh();
}

// The pin is a point on one particular drawing and would mean nothing on another, so choosing a
// drawing clears it.
void MobileSnagEditorSheet::selectDrawing(const QString &drawingId) {
    m_drawingId = drawingId;
    m_location.reset();
    refresh();
}

QCoro::Task<> MobileSnagEditorSheet::uploadDrawing() {
    QPointer<MobileSnagEditorSheet> self(this);
    const auto add = m_services.addDrawings;
    auto adding = add(this, m_project, m_records);
    const QList<ProjectActionItem> added = co_await std::move(adding);
    if (!self || added.isEmpty()) {
        co_return;
    }
    // The new drawings join the selectable list, for the chips, and the records, which save()
    // reads when it works out the next reference.
    for (const ProjectActionItem &drawing : added) {
        self->m_drawings.append(site::MobileSnagDrawing{drawing});
        self->m_records.append(drawing);
    }
    // The first of the added drawings becomes the selected one, and the pin is dropped because it
    // belonged to the drawing selected before.
    self->m_drawingId = added.first().id;
    self->m_location.reset();
    self->refresh();
}

QCoro::Task<> MobileSnagEditorSheet::markLocation() {
    const std::optional<site::MobileSnagDrawing> drawing = selectedDrawing();
    if (!drawing) {
        co_return;
    }
    // The drawing was copied above, so the picker works from its own record even if the selection
    // changes while it is open. A cancelled pick returns no point and keeps the earlier pin.
    QPointer<MobileSnagEditorSheet> self(this);
    const auto mark = m_services.markLocation;
    auto marking = mark(this, drawing->record, m_location);
    const std::optional<QPointF> point = co_await std::move(marking);
    if (!self || !point) {
        co_return;
    }
    self->m_location = *point;
    self->refresh();
}

// Changes the day but keeps the local time of day. A snag due on 14 March at 09:30 that is moved
// to 20 March becomes due on 20 March at 09:30. Without a due instant, the current time is used.
void MobileSnagEditorSheet::setDueDate(const QDate &date) {
    const QDateTime current = m_dueAt ? m_dueAt->toDateTime().toLocalTime() : QDateTime::currentDateTime();
    m_dueDate = date;
    m_dueAt = Instant::fromDateTime(QDateTime(date, current.time()));
    refresh();
}

void MobileSnagEditorSheet::setContractorComplete(bool complete) {
    m_complete = complete;
    refresh();
}

// Signing off also marks the contractor's work complete, because a client cannot accept work that
// is still open. Withdrawing the sign-off leaves the completion flag as it is.
void MobileSnagEditorSheet::setClientSignedOff(bool signedOff) {
    m_signedOff = signedOff;
    if (signedOff) {
        m_complete = true;
    }
    refresh();
}

QCoro::Task<> MobileSnagEditorSheet::deleteSnag() {
    if (!m_existing || m_saving) {
        co_return;
    }
    QPointer<MobileSnagEditorSheet> self(this);
    // The port and the record are copied into the delete callback, so it does not reach back into
    // the sheet while the confirmation is open or the delete is running.
    const std::shared_ptr<SiteNotesPort> port = m_services.port;
    const ProjectActionItem snag = *m_existing;
    const std::function<QCoro::Task<>()> remove = [port, snag]() -> QCoro::Task<> {
        return port->deleteForProject(snag.id, snag.projectId);
    };
    const QString kind = QStringLiteral("record");
    auto confirming = confirmDeleteProjectRecords(this, 1, snag.title, remove, kind);
    const bool deleted = co_await std::move(confirming);
    if (!deleted) {
        co_return;
    }
    // A declined confirmation has already returned above, so finished(), and with it the closing
    // of the sheet, follows just a delete that was reported as done.
    if (self) {
        Q_EMIT self->finished();
    }
}

// Checks the photo, locks the form, draws the plan snapshot if there is a pin, builds the record
// and writes it under a time limit. Success emits finished(); a failure unlocks the form with a
// message and keeps what was entered, so the user can try again.
QCoro::Task<> MobileSnagEditorSheet::save() {
    if (m_saving) {
        co_return;
    }
    // This refusal comes before m_saving is set, so the form stays usable. The refresh has to run
    // first, because it creates the message and the row that are then scrolled into view.
    if (m_photos.isEmpty()) {
        m_message = QString::fromUtf8(photoRequiredMessage);
        refresh();
        bringPhotoFieldForward();
        co_return;
    }
    QPointer<MobileSnagEditorSheet> self(this);
    // Set before the first wait, so a second save or a delete started meanwhile returns at once.
    // The refresh shows "Saving..." and disables the buttons. Every later path that keeps the
    // sheet open has to reset the flag.
    m_saving = true;
    m_message.clear();
    refresh();
    const QDateTime now = m_services.now();
    const SiteSnagServices services = m_services;
    std::exception_ptr failure;
    bool timedOut = false;
    try {
        const std::optional<site::MobileSnagDrawing> drawing = selectedDrawing();
        std::optional<site::MobileSnagPlanSnapshot> snapshot;
        // A snapshot needs both a drawing that can be found and a pin. Without either, the plan
        // image and marker in the meta stay unset.
        if (drawing && m_location) {
            auto snapping = services.planSnapshot(drawing->image(), *m_location);
            snapshot = co_await std::move(snapping);
            // The lines that follow read members directly, so the coroutine has to stop here if
            // the sheet was closed while the snapshot was drawn.
            if (!self) {
                co_return;
            }
        }
        // The stored meta is read again just to compare its comment with the one now in the field;
        // the new meta starts empty and is filled from the form and the preset.
        const records::MobileSnagMeta previous =
            m_existing ? records::snagMetaFor(*m_existing) : records::MobileSnagMeta{};
        records::MobileSnagMeta meta;
        meta.listTitle = site::text(m_preset.title).value_or(records::defaultSnagListTitleForType(m_preset.type));
        meta.listType = m_preset.type;
        meta.listDate = m_preset.date;
        meta.drawingId = m_drawingId;
        if (drawing) {
            meta.drawingTitle = drawing->record.title;
        }
        meta.location = m_location;
        if (snapshot) {
            meta.planImage = snapshot->planImage;
            meta.planMarker = snapshot->marker;
        }
        meta.sketchImage = m_sketch;
        meta.completionPhotos = m_completionPhotos;
        const QString comment = m_comment ? m_comment->text().trimmed() : QString();
        meta.completionComment = site::text(comment);

        records::MobileSnagSaveInput input;
        input.existing = m_existing;
        input.projectId = m_project.id;
        input.workspaceId = m_project.workspaceId;
        input.siteManagerName = m_project.siteManagerName;
        input.projectManagerName = m_project.projectManagerName;
        // Just a new snag gets a number, worked out from the records the sheet holds, including
        // drawings added from inside it. An update passes an empty reference.
        input.reference = m_existing ? QString() : records::nextSiteReference(m_records, QStringLiteral("Snag"));
        input.title = m_title->text();
        input.note = m_note->text().trimmed();
        input.ownerText = m_owner->text();
        input.area = m_area->text();
        input.dueAt = m_dueAt;
        input.drawingId = m_drawingId;
        input.photos = m_photos;
        input.contractorComplete = m_complete;
        input.clientSignedOff = m_signedOff;
        // A completion entry is made just when the comment says something new. Both sides are
        // trimmed, so a stored "Sealed" and a field reading "Sealed " count as equal and a save
        // for some other reason adds no entry. Clearing the comment adds none either.
        if (!comment.isEmpty() && comment != previous.completionComment.value_or(QString()).trimmed()) {
            input.completionEntry =
                records::snagCompletionEntry(comment, !m_completionPhotos.isEmpty(), m_project.siteManagerName,
                                             m_project.projectManagerName, m_owner->text(), now);
        }
        input.meta = meta;
        const ProjectActionItem record = records::mobileSnagRecordForSave(input, now);
        auto writing =
            m_existing ? services.port->updateWithoutResponse(record) : services.port->createWithoutResponse(record);
        const QString limitMessage = QStringLiteral("Saving the snag timed out.");
        auto limited = async::withTimeout(std::move(writing), services.saveLimit, limitMessage);
        co_await std::move(limited);
        if (self) {
            // The flag is reset before the signal because the handler closes the sheet; nothing
            // after the signal touches the sheet. If it has already gone, the write still counts
            // and there is nobody to tell.
            self->m_saving = false;
            Q_EMIT self->finished();
        }
        co_return;
    } catch (const async::TimeoutError &) {
        // A timeout is noted separately because it has its own message for the user; the exception
        // itself is kept for the log in both cases.
        timedOut = true;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // Throws the stored exception again just to read its text by type. That text goes to the log,
    // while the user sees one of two fixed messages. Logging comes before the check on the sheet,
    // so a failure is recorded even after it has closed.
    QString reason;
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        reason = error.message();
    } catch (const std::exception &error) {
        reason = QString::fromUtf8(error.what());
    }
    qCWarning(lcSnagEditor).noquote() << QStringLiteral("Mobile snag save failed: ") + reason;
    if (!self) {
        co_return;
    }
    self->m_message = QString::fromUtf8(timedOut ? saveTimedOutMessage : saveFailedMessage);
    self->m_saving = false;
    self->refresh();
}

// Opens the editor and completes when the sheet has closed. Passing an existing record opens it
// for updating, and passing none starts a new snag from the preset.
QCoro::Task<> showMobileSnagEditor(QWidget *context, SiteSnagServices services, Project project,
                                   QList<ProjectActionItem> records, site::MobileSnagListPreset preset,
                                   std::optional<ProjectActionItem> existing) {
    // Loading the records can take a while, so the parent and the container are held by pointers
    // that turn null if either is destroyed during the wait.
    QPointer<QWidget> at(context);
    QPointer<state::ProviderContainer> container = state::providerContainerOf(context);
    // Records are fetched just when the caller passed none. They supply the drawings to choose
    // from and the numbers already used, and a failed read is logged without stopping the editor.
    if (records.isEmpty() && container) {
        try {
            auto reading = container->future(projectActionItemsProvider(project.id));
            records = co_await std::move(reading);
        } catch (const std::exception &error) {
            // The editor opens with what it has; a drawing can still be added from
            // inside it.
            qCWarning(lcSite) << "Loading the project records for the snag editor failed:" << failureMessage(error);
        }
    }
    if (!at) {
        co_return;
    }
    services = completedSnagServices(services, container.data());
    auto *form = new MobileSnagEditorSheet(services, project, records, preset, existing);
    auto *sheet = new MobileBottomSheetShell(at, QStringLiteral("checklist"), snagEditorAccent,
                                             existing ? QStringLiteral("Update Snag") : QStringLiteral("Add Snag"),
                                             form, form->saveButton());
    sheet->setObjectName(QStringLiteral("mobileSnagEditor"));
    // The due date, drawing, pin, photos and completion live in the form, shown
    // by controls it makes again as they change (out of the guard's sight once
    // remade): what the form holds is compared with what it opened with.
    const QPointer<MobileSnagEditorSheet> editing(form);
    const auto held = [](const MobileSnagEditorSheet *snag) {
        return std::make_tuple(snag->dueDate(), snag->contractorComplete(), snag->photos(), snag->selectedDrawingId(),
                               snag->location());
    };
    // The opening values are captured when this test is set, so it must come after the form is
    // built and before the user can change it. Values are compared, not edits counted: a due date
    // moved and then put back is not an unsaved change.
    sheet->inputGuard()->setUnsavedTest(
        [editing, held, opened = held(form)] { return editing && held(editing) != opened; });
    form->saveButton()->show();
    // Both a save and a delete end in finished(), so this one connection closes the sheet for
    // either.
    QObject::connect(form, &MobileSnagEditorSheet::finished, sheet, [sheet] { sheet->accept(); });
    co_await openMobileSheet(sheet); // its saves tell the project's record lists
}

} // namespace pellorin::site
