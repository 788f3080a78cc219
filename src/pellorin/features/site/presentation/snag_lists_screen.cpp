/*
 * Shows a project's snags grouped into lists, and lets the user add, edit, print, share and delete
 * them. The selected key decides the page: buildContent draws the detail of the matching list, or
 * the overview when there is none, and changing the key is followed by a rebuild. Actions look the
 * list up again from the current records when they start, then run as detached coroutines that
 * write through the notes port. Since the screen can be destroyed while one of them waits, code
 * that touches it afterwards goes through a guarded pointer.
 */
#include "features/site/presentation/snag_lists_screen.h"
#include "async/detach.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "core/errors/app_error.h"
#include "core/values/en_gb_format.h"
#include "features/site/domain/client_submissions.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "features/site/presentation/snag_editor.h"
#include "features/site/presentation/snag_inputs.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/site_drawings.h"
#include "model/records/domain/site_values.h"
#include "model/records/domain/snag_plan_snapshot.h"
#include "shared/input/site_photo_gallery.h"
#include "shared/input/site_photo_image.h"
#include "shared/input/training_lessons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"

#include "core/theme/metrics.h"
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

// These colours are computed during static initialisation, so they must not come to depend on
// anything that is set up in main.
const QColor snagAccent = siteColour(siteRole::accent);
const QColor snagMuted = QColor::fromRgba(siteRole::mutedText);
const QColor snagTotalColour = siteColour(siteRole::information);
const QColor snagSignedOffColour = siteColour(siteRole::success);
const QColor snagOpenColour = siteColour(siteRole::pending);

// The four count pills, "ready" in `readyColour`.
QWidget *snagCountPills(const site::SnagCounts &counts, const QColor &readyColour, QStringList *texts) {
    // Texts and colours are paired by position, so this relies on the texts arriving as total,
    // ready, signed off, open. A fifth text would read past the end of the colour list.
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("snagCountPills"));
    auto *flow = new FlowLayout(box, 6);
    const QStringList pills = site::snagCountPillTexts(counts);
    const QList<QColor> colours{snagTotalColour, readyColour, snagSignedOffColour, snagOpenColour};
    for (int i = 0; i < pills.size(); ++i) {
        flow->addWidget(mobileMiniCountPill(pills.at(i), colours.at(i)));
    }
    // The texts are an optional extra result: the list button keeps them, while the detail page
    // passes null.
    if (texts) {
        *texts = pills;
    }
    return box;
}

QWidget *snagMetric(const QString &label, int value) {
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("snagMetric-") + label);
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::hairline);
    column->addWidget(sizedLabel(label, 11, QFont::Bold, QStringLiteral("muted"), false));
    auto *number = sizedLabel(QString::number(value), 24, QFont::Black, QStringLiteral("primary"), false);
    number->setObjectName(QStringLiteral("snagMetricValue"));
    column->addWidget(number);
    return cell;
}

QWidget *snagSummary(const site::SnagCounts &counts) {
    auto *panel = new PanelFrame(site::mobilePanelDecoration());
    panel->setObjectName(QStringLiteral("mobileSnagSummary"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(insets::card);
    // Equal stretch gives the four figures the same width whatever the length of their labels.
    row->addWidget(snagMetric(QStringLiteral("Total"), counts.total), 1);
    row->addWidget(snagMetric(QStringLiteral("Ready"), counts.ready), 1);
    row->addWidget(snagMetric(QStringLiteral("Signed off"), counts.signedOff), 1);
    row->addWidget(snagMetric(QStringLiteral("Open"), counts.open), 1);
    return panel;
}

// The first photo of a snag when it decodes to a picture.
bool snagPhotoDecodes(const ProjectActionItem &snag) {
    // first() must not be called on an empty list, so a snag without photos is answered here.
    if (snag.photoUrls.isEmpty()) {
        return false;
    }
    const std::optional<QByteArray> bytes = site::bytesFromImageSource(snag.photoUrls.first());
    // Having bytes is not enough. fromData gives a null image when it cannot read them, and the
    // tile then shows the camera placeholder instead of a blank square.
    return bytes && !QImage::fromData(*bytes).isNull();
}

// A snag thumbnail that opens the gallery of the snag's photos and completion
// photos.
class SnagTileThumb : public QWidget {
public:
    // The snag must have at least one photo, because first() is read without a check. The tile
    // makes sure of this by calling snagPhotoDecodes beforehand.
    SnagTileThumb(const ProjectActionItem &snag) {
        setObjectName(QStringLiteral("mobileSnagTileThumb"));
        setFixedSize(86, 86);
        setCursor(Qt::PointingHandCursor);
        auto *picture = new SitePhotoImage(snag.photoUrls.first(), SitePhotoImage::Fit::cover, this);
        picture->setGeometry(rect());
        // Without this the picture would be the target of the tap and not the thumbnail around it.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The snag's own photos come first, so opening the gallery at index 0 starts on the
        // picture that was tapped. Two photos and one completion photo give a gallery of three.
        m_photos = snag.photoUrls + records::snagMetaFor(snag).completionPhotos;
        m_title = snag.title;
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Accepting the release keeps it from travelling up to the tile, whose handler would open
        // the editor on top of the gallery.
        event->accept();
        if (rect().contains(event->position().toPoint())) {
            async::detach(showSitePhotoGallery(this, m_photos, 0, m_title), QCoreApplication::instance(), lcSite);
        }
    }

private:
    QStringList m_photos;
    QString m_title;
};

QWidget *snagCameraPlaceholder() {
    auto *box = new PanelFrame(site::mobilePanelDecoration(siteColour(siteRole::onSurface, 0.06)));
    box->setObjectName(QStringLiteral("mobileSnagTilePlaceholder"));
    // Same size as the photo thumbnail, so titles line up between tiles with and without a
    // picture.
    box->setFixedSize(86, 86);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(mobileSymbol(QStringLiteral("photo_camera"), snagMuted, 28), 0, Qt::AlignCenter);
    return box;
}

// The port and the snags are taken by value, so the coroutine owns what it needs while it is
// suspended, even if the caller's copies have gone.
QCoro::Task<> deleteSnagRecords(std::shared_ptr<SiteNotesPort> port, QList<ProjectActionItem> snags) {
    for (const ProjectActionItem &snag : snags) {
        // Records are deleted one at a time, and an exception ends the loop. If the third of five
        // fails, the first two are already deleted and the last two have not been tried.
        auto deleting = port->deleteForProject(snag.id, snag.projectId);
        co_await std::move(deleting);
    }
}

// Rethrowing is how the stored exception's type is found, so the pointer must not be null. An
// AppError supplies its own message, and other standard exceptions supply their what() text.
QString snagFailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

} // namespace

// ---- start sheet
// -----------------------------------------------------------------------------

MobileSnagListStartSheet::MobileSnagListStartSheet(Project project, QWidget *parent)
    : QWidget(parent), m_type(site::initialSnagListType(project)), m_listDate(QDateTime::currentDateTime()) {
    setObjectName(QStringLiteral("mobileSnagListStartSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    auto *headingRow = new QHBoxLayout;
    headingRow->addWidget(new IconTile(QStringLiteral("checklist"), snagAccent, 40, 22));
    m_heading =
        sizedLabel(records::defaultSnagListTitleForType(m_type), 18, QFont::Black, QStringLiteral("primary"), false);
    m_heading->setObjectName(QStringLiteral("snagListStartHeading"));
    headingRow->addWidget(m_heading, 1);
    column->addLayout(headingRow);
    auto *chipBox = new QWidget;
    auto *chips = new FlowLayout(chipBox, 8);
    // The chip's text is also the type value that is stored and compared, so rewording a chip
    // changes what goes into the preset.
    for (const QString &type : {QStringLiteral("Handover"), QStringLiteral("Defects"), QStringLiteral("Pre-handover"),
                                QStringLiteral("Internal")}) {
        auto *chip = new QPushButton(type);
        chip->setObjectName(QStringLiteral("snagListTypeChip"));
        chip->setCheckable(true);
        // A choice chip: only the chosen type is drawn chosen.
        setStyleRole(chip, "variant", QStringLiteral("segment"));
        // If the project's initial type is not one of these four, no chip starts out chosen, yet
        // the heading and the preset still use that type.
        chip->setChecked(type == m_type);
        connect(chip, &QPushButton::clicked, this, [this, type] { chooseType(type); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    column->addWidget(chipBox);
    // A picked date is stored as midnight at the start of that day. If the user leaves the box
    // alone, the list keeps the date and time at which the sheet was built.
    m_date = new DateSelect(
        QStringLiteral("Snag list date"), m_listDate.date(),
        [this](QDate picked) { m_listDate = QDateTime(picked, QTime(0, 0)); }, &snagDateText);
    column->addWidget(m_date);
    // Type and date are read when the button is tapped, not when it is built, so the preset
    // carries the latest choices.
    m_add = siteActionButton(QStringLiteral("Add first snag"), QStringLiteral("add"),
                             [this] { Q_EMIT chosen(site::startedSnagListPreset(m_type, m_listDate)); });
    m_add->setObjectName(QStringLiteral("snagListStartAdd"));
    column->addWidget(m_add);
}

QString MobileSnagListStartSheet::heading() const { return m_heading->text(); }

void MobileSnagListStartSheet::chooseType(const QString &type) {
    m_type = type;
    m_heading->setText(records::defaultSnagListTitleForType(type));
    // Every chip is set again, including the one just tapped. A checkable button flips itself on a
    // click, so tapping the chosen type a second time would otherwise leave no chip chosen.
    for (QPushButton *chip : m_chips) {
        chip->setChecked(chip->text() == type);
    }
}

QCoro::Task<std::optional<site::MobileSnagListPreset>> showMobileSnagListStartSheet(QWidget *context, Project project) {
    auto *form = new MobileSnagListStartSheet(project);
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("checklist"), snagAccent,
                                             QStringLiteral("Add snag list"), form, nullptr, 780);
    sheet->setObjectName(QStringLiteral("mobileSnagListStart"));
    // The result is shared between the signal handler and this coroutine. It stays empty when the
    // sheet closes without a choice, and the caller then receives no preset.
    auto chosen = std::make_shared<std::optional<site::MobileSnagListPreset>>();
    // Using the sheet as the connection's context ends the connection with the sheet, so the
    // handler cannot run on a deleted one. The preset is stored before accept, so it is already
    // there when the wait for the sheet ends.
    QObject::connect(form, &MobileSnagListStartSheet::chosen, sheet, [sheet, chosen](site::MobileSnagListPreset p) {
        *chosen = p;
        sheet->accept();
    });
    co_await openMobileSheet(sheet);
    co_return std::optional<site::MobileSnagListPreset>(*chosen);
}

// ---- list header and tile
// ----------------------------------------------------------------------

MobileSnagListHeaderButton::MobileSnagListHeaderButton(const records::MobileSnagListGroup &list,
                                                       std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("mobileSnagListHeaderButton"));
    setCursor(Qt::PointingHandCursor);
    auto *panel = new PanelFrame(site::mobilePanelDecoration());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(panel);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    row->setSpacing(space::items);
    row->addWidget(new IconTile(QStringLiteral("checklist"), snagAccent, 40, 22), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    auto *title = sizedLabel(list.title, 16, QFont::Black, QStringLiteral("primary"));
    title->setObjectName(QStringLiteral("snagListTitle"));
    // Caps the title at two lines plus 2 pixels of slack. With a line spacing of 20 that is 42
    // pixels, so a long title cannot stretch the card.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(title);
    texts->addWidget(
        sizedLabel(formatDatePattern(list.date, u"d MMMM yyyy"), 12, QFont::Normal, QStringLiteral("muted"), false));
    // The button's violet is the accent, but as the ink of an 11-point count on
    // the dark card it is too faint to read: the count takes the detail's lighter
    // violet, which reads on it.
    texts->addWidget(snagCountPills(site::snagCounts(list.snags), siteColour(siteRole::photoLogTile), &m_pills));
    row->addLayout(texts, 1);
    row->addWidget(mobileSymbol(QStringLiteral("chevron_right"), snagMuted, 18), 0, Qt::AlignVCenter);
    // All descendants let the mouse through, so a tap anywhere on the card reaches this widget.
    // The loop has to stay last: a child added after it would keep its own mouse events.
    for (QWidget *child : findChildren<QWidget *>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void MobileSnagListHeaderButton::tap() {
    if (m_onTap) {
        m_onTap();
    }
}

void MobileSnagListHeaderButton::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the card counts as a cancelled tap.
    if (rect().contains(event->position().toPoint())) {
        tap();
    }
}

MobileSnagTile::MobileSnagTile(const ProjectActionItem &snag, std::function<void()> onEdit, QWidget *parent)
    : QWidget(parent), m_onEdit(std::move(onEdit)) {
    setObjectName(QStringLiteral("mobileSnagTile"));
    setCursor(Qt::PointingHandCursor);
    auto *panel = new PanelFrame(site::mobilePanelDecoration());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(panel);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    row->setSpacing(space::items);
    // The check comes before the choice of widget because SnagTileThumb reads the first photo
    // unconditionally. The flag also records which of the two the tile shows.
    m_thumbnail = snagPhotoDecodes(snag);
    row->addWidget(m_thumbnail ? static_cast<QWidget *>(new SnagTileThumb(snag)) : snagCameraPlaceholder(), 0,
                   Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    auto *title = sizedLabel(snag.title, 15, QFont::Black, QStringLiteral("primary"));
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    // Unlike the list button, the tile makes its labels transparent one by one. A blanket loop
    // would also cover the thumbnail, and tapping the photo would then open the editor instead of
    // the gallery.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title);
    m_detail = sizedLabel(site::snagTileDetail(snag), 12, QFont::Normal, QStringLiteral("muted"));
    m_detail->setMaximumHeight(m_detail->fontMetrics().lineSpacing() * 2 + 2);
    m_detail->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_detail);
    // Text and colour come from one status value, so the label's wording and the colour reported
    // by statusColour agree.
    const site::SnagTileStatus status = site::snagTileStatus(snag);
    m_colour = status.colour;
    m_status = tintedLabel(status.text, 13, QFont::Bold, status.colour, false);
    m_status->setObjectName(QStringLiteral("snagTileStatus"));
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_status);
    row->addLayout(texts, 1);
    auto *edit = mobileSymbol(QStringLiteral("edit"), snagMuted, 20);
    edit->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(edit, 0, Qt::AlignVCenter);
}

QString MobileSnagTile::statusText() const { return m_status->text(); }
QColor MobileSnagTile::statusColour() const { return m_colour; }
QString MobileSnagTile::detailText() const { return m_detail->text(); }

void MobileSnagTile::tap() {
    if (m_onEdit) {
        m_onEdit();
    }
}

void MobileSnagTile::mouseReleaseEvent(QMouseEvent *event) {
    if (rect().contains(event->position().toPoint())) {
        tap();
    }
}

// ---- printing and links
// ------------------------------------------------------------------------

QCoro::Task<> printMobileSnagListReport(SiteSnagServices services, Project project, QList<ProjectActionItem> snags,
                                        QList<ProjectActionItem> drawings, QString title) {
    // An unset builder is reported under its port's name, before any work is done.
    // printSelectedList catches what is thrown from here and turns it into a message.
    if (!services.buildPdf) {
        throw UnboundPortError(snagListPdfBuilderPort.name(),
                               QStringLiteral("was read outside any provider container"));
    }
    // The builder takes the drawings first and the snags third, the reverse of this function's own
    // order. Both are lists of the same type, so swapping them would still compile.
    auto building = services.buildPdf(drawings, project, snags, title);
    const QByteArray bytes = co_await std::move(building);
    // The same title goes into the document, its file name and the preview, which keeps the three
    // consistent.
    const QString fileName = site::snagListPdfFileName(project, title);
    auto previewing = services.previewPdf(bytes, fileName, project, title);
    co_await std::move(previewing);
}

QCoro::Task<> copyMobileSnagLink(QWidget *context, SiteSnagServices services, site::SnagLinkKind kind,
                                 QList<ProjectActionItem> records, records::MobileSnagListGroup group,
                                 Project project) {
    // The widget may be closed during any of the waits below. Messages are skipped once it has
    // gone.
    QPointer<QWidget> at(context);
    // An empty group is turned away before anything is saved and before a token is requested.
    if (group.snags.isEmpty()) {
        if (at) {
            showTransientMessage(at, QString::fromUtf8(site::emptySnagListMessage));
        }
        co_return;
    }
    const QString reportTitle = records::mobileSnagReportTitle(group);
    std::exception_ptr failure;
    try {
        // Collects the snags in their updated form. The stamping further down works from these,
        // because stamping the group's original copies would write the records back without their
        // plan snapshots.
        QList<ProjectActionItem> issued;
        for (const ProjectActionItem &snag : group.snags) {
            const ProjectActionItem withSnapshot =
                site::mobileSnagWithPlanSnapshot(snag, records, Instant::fromDateTime(services.now()));
            issued.append(withSnapshot);
            // A snag that the snapshot step left unchanged, as judged by sameClientJournal, is not
            // written again. Sharing the same list twice therefore need not save every record
            // twice.
            if (!site::sameClientJournal(withSnapshot, snag)) {
                auto saving = services.port->update(withSnapshot);
                co_await std::move(saving);
            }
        }
        const QString reviewType = site::snagReviewType(kind);
        auto asking = services.reviewToken(project.id, reviewType, group.key);
        const std::optional<QString> token = co_await std::move(asking);
        // A token made up of spaces counts as missing, so no link is built from it. The throw
        // lands in the handler below and is shown like other failures.
        if (!token || token->trimmed().isEmpty()) {
            throw AppError(site::snagLinkTokenMissingMessage(kind));
        }
        const QUrl link = site::snagReviewLink(services.webAppAddress, kind, project.id, *token, group.key);
        const QString subject = site::snagLinkSubject(project, group);
        const QString text = site::snagLinkText(kind, subject, link);
        // Sharing needs a live widget. If it has gone, the work stops here: the snapshots already
        // saved remain, but no snag is stamped as issued, because no link was handed over.
        if (!at) {
            co_return;
        }
        auto sharing = services.shareLink(at, subject, text);
        // The answer affects just the wording of the final message. The snags are stamped whether
        // or not the link was copied.
        const bool copied = co_await std::move(sharing);
        // The clock is read again after sharing, which may have waited on the user. The log entry
        // and all the stamps then carry this one instant.
        const Instant recordedAt = Instant::fromDateTime(services.now());
        const QCborMap entry = site::snagLinkIssuedEntry(kind, reportTitle, site::rfiIssuingParty(project), recordedAt);
        // The kind of link decides which snags are stamped, so this can be fewer than the whole
        // group.
        for (const ProjectActionItem &snag : site::snagsStampedByLink(kind, issued)) {
            auto saving = services.port->update(site::stampedSnag(kind, snag, entry, recordedAt));
            co_await std::move(saving);
        }
        if (at) {
            showTransientMessage(at, site::snagLinkReadyMessage(kind, reportTitle, copied));
        }
        // Leaving here on success keeps control from reaching the failure message below, where the
        // exception pointer would be null.
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (at) {
        showTransientMessage(at, site::snagLinkFailedPrefix(kind) + snagFailureText(failure));
    }
}

// ---- the screen
// --------------------------------------------------------------------------------

MobileSnagListScreen::MobileSnagListScreen(SiteScreenContext context, SiteSnagServices services, QWidget *parent)
    : SiteRecordsScreen(std::move(context), services.port, parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("mobileSnagListScreen"));
    // These are the real sheets. setOpeners can replace them, so the add and edit paths go through
    // the two members and do not call the functions directly.
    m_startSheet = showMobileSnagListStartSheet;
    m_editor = showMobileSnagEditor;
    QPointer<MobileSnagListScreen> self(this);
    // The container is handed over through this callback, so services() must cope with it not
    // being there yet. The guarded pointer covers a callback that arrives after the screen has
    // been destroyed.
    attachToProviderScope(this, [self](state::ProviderContainer &container) {
        if (self) {
            self->m_container = &container;
        }
    });
}

SiteSnagServices MobileSnagListScreen::services() const {
    // The gaps are filled in on a copy at each call, so m_services keeps exactly what was given. A
    // container that attaches later is picked up by the next call.
    SiteSnagServices given = m_services;
    // A port given explicitly wins; otherwise the screen's own port is used, so edits go to the
    // same place as the base screen's records.
    if (!given.port) {
        given.port = port();
    }
    return completedSnagServices(given, m_container.data());
}

// Both openers must be callable, since the add and edit paths invoke them without checking. An
// action already under way keeps the opener it has copied.
void MobileSnagListScreen::setOpeners(StartSheet startSheet, EditorOpener editor) {
    m_startSheet = std::move(startSheet);
    m_editor = std::move(editor);
}

void MobileSnagListScreen::selectList(const QString &key) {
    m_selectedKey = key;
    rebuildContent();
}

void MobileSnagListScreen::goBack() {
    // Back works in two steps: from a list it returns to the overview, and from the overview it
    // leaves the screen through the context's callback.
    if (m_selectedKey) {
        m_selectedKey.reset();
        rebuildContent();
        return;
    }
    if (m_context.onBack) {
        m_context.onBack();
    }
}

std::optional<records::MobileSnagListGroup> MobileSnagListScreen::selectedList() const {
    // Only the key is remembered, not the group. Each call regroups the current records, so an
    // action sees the snags as they are now.
    return site::selectedSnagList(records::mobileSnagListGroups(site::projectSnags(records())), m_selectedKey);
}

QCoro::Task<> MobileSnagListScreen::addSnagList() {
    QPointer<MobileSnagListScreen> self(this);
    // The opener and the project are copied into locals, so they outlive the screen if it is
    // closed while the start sheet is open.
    const auto startSheet = m_startSheet;
    const Project project = m_context.project;
    const std::optional<site::MobileSnagListPreset> preset = co_await startSheet(this, project);
    // Ends quietly when the sheet was dismissed without a choice or the screen has gone. Members
    // are read through self below this check.
    if (!self || !preset) {
        co_return;
    }
    const auto editor = self->m_editor;
    // Nothing has been saved yet. Lists are formed by grouping snags, so the new list appears once
    // the editor has saved its first snag.
    auto editing = editor(self, self->services(), project, self->records(), *preset, std::nullopt);
    co_await std::move(editing);
}

QCoro::Task<> MobileSnagListScreen::addSnag() {
    const std::optional<records::MobileSnagListGroup> list = selectedList();
    // The list can disappear between drawing the button and running the action, for example when
    // its snags are deleted elsewhere, so an empty answer is not an error.
    if (!list) {
        co_return;
    }
    const auto editor = m_editor;
    // The preset is taken from the open list, which is how the new snag comes to belong to it.
    auto editing = editor(this, services(), m_context.project, records(), site::snagListPreset(*list), std::nullopt);
    co_await std::move(editing);
}

QCoro::Task<> MobileSnagListScreen::editSnag(ProjectActionItem snag) {
    const std::optional<records::MobileSnagListGroup> list = selectedList();
    if (!list) {
        co_return;
    }
    const auto editor = m_editor;
    // Passing the snag as the existing record makes the editor update it; the add paths pass
    // nothing here.
    const std::optional<ProjectActionItem> existing(snag);
    auto editing = editor(this, services(), m_context.project, records(), site::snagListPreset(*list), existing);
    co_await std::move(editing);
}

QCoro::Task<> MobileSnagListScreen::printSelectedList() {
    const std::optional<records::MobileSnagListGroup> list = selectedList();
    if (!list) {
        co_return;
    }
    QPointer<MobileSnagListScreen> self(this);
    QList<ProjectActionItem> drawings;
    // All the project's drawings are passed on, not just those the list's snags are pinned to.
    for (const site::MobileSnagDrawing &drawing : site::mobileSnagDrawings(records())) {
        drawings.append(drawing.record);
    }
    // Stays empty when printing succeeds, and the check after the handler uses that to decide
    // whether there is anything to show.
    QString failure;
    try {
        auto printing = printMobileSnagListReport(services(), m_context.project, list->snags, drawings,
                                                  records::mobileSnagReportTitle(*list));
        co_await std::move(printing);
    } catch (...) {
        failure = snagFailureText(std::current_exception());
    }
    // The builder's own reason (photos still loading, for one) is what the user
    // can act on.
    if (self && !failure.isEmpty()) {
        showTransientMessage(self, failure, std::chrono::seconds(4));
    }
}

QCoro::Task<> MobileSnagListScreen::shareSelectedList(site::SnagLinkKind kind) {
    const std::optional<records::MobileSnagListGroup> list = selectedList();
    if (!list) {
        co_return;
    }
    // No handler is needed around this call as there is for printing, because copyMobileSnagLink
    // shows its own failure messages.
    auto sharing = copyMobileSnagLink(this, services(), kind, records(), *list, m_context.project);
    co_await std::move(sharing);
}

QCoro::Task<> MobileSnagListScreen::deleteSelectedList() {
    const std::optional<records::MobileSnagListGroup> list = selectedList();
    if (!list) {
        co_return;
    }
    QPointer<MobileSnagListScreen> self(this);
    // The port and the snags are copied out first, so the deletion does not touch the screen and
    // can finish after it has closed. It also removes exactly the snags that were counted for the
    // confirmation, even if the records change meanwhile.
    const std::shared_ptr<SiteNotesPort> notesPort = services().port;
    const QList<ProjectActionItem> snags = list->snags;
    const std::function<QCoro::Task<>()> deleteRecords = [notesPort, snags] {
        return deleteSnagRecords(notesPort, snags);
    };
    const QString kind = QStringLiteral("list");
    // The deletion is handed to the confirmation helper and not run here. The helper's answer says
    // whether the records were deleted.
    auto confirming = confirmDeleteProjectRecords(this, int(snags.size()), list->title, deleteRecords, kind);
    const bool deleted = co_await std::move(confirming);
    // Without a deletion the list stays open and the selection is kept.
    if (!deleted) {
        co_return;
    }
    if (self) {
        // The key now names a list that has been deleted, so it is cleared before the rebuild and
        // the user lands on the overview.
        self->m_selectedKey.reset();
        self->rebuildContent();
    }
}

QWidget *MobileSnagListScreen::buildContent(const QList<ProjectActionItem> &records) {
    const QList<ProjectActionItem> snags = site::projectSnags(records);
    const QList<records::MobileSnagListGroup> lists = records::mobileSnagListGroups(snags);
    // Uses the records passed in, not records(), so the page matches the data it is being built
    // for.
    const std::optional<records::MobileSnagListGroup> selected = site::selectedSnagList(lists, m_selectedKey);
    auto *screen = new QWidget;
    screen->setObjectName(QStringLiteral("snagListContent"));
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(insets::flush);
    outer->setSpacing(space::none);
    auto *scrolling = new QWidget;
    mobileScrollingScreen(scrolling, new MobilePageFrame(selected ? detail(*selected) : overview(snags, lists)));
    // The scrolling part takes all the spare height. The footer lies outside it, which keeps the
    // add button in view however long the list is.
    outer->addWidget(scrolling, 1);
    QPointer<MobileSnagListScreen> self(this);
    // The label and the action come from the same selection at build time, so the button does what
    // it says. A change of selection rebuilds the page and the button with it.
    auto *add = siteActionButton(selected ? QStringLiteral("Add Snag") : QStringLiteral("Add Snag List"),
                                 QStringLiteral("add"), [self, listed = selected.has_value()] {
                                     if (!self) {
                                         return;
                                     }
                                     if (listed) {
                                         async::detach(self->addSnag(), QCoreApplication::instance(), lcSite);
                                     } else {
                                         async::detach(self->addSnagList(), QCoreApplication::instance(), lcSite);
                                     }
                                 });
    add->setObjectName(QStringLiteral("snagListAddButton"));
    auto *footer = new QWidget;
    auto *footerRow = new QVBoxLayout(footer);
    footerRow->setContentsMargins(space::groups, space::related, space::groups, space::groups);
    footerRow->addWidget(add);
    outer->addWidget(footer);
    return screen;
}

// Returns the page widget and passes its column back through the pointer, which must not be null.
// The top bar is already in place, so callers just append below it.
QWidget *MobileSnagListScreen::pageColumn(QVBoxLayout **column) {
    auto *content = new QWidget;
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(space::groups, space::items, space::groups, space::groups);
    (*column)->setSpacing(space::items);
    QPointer<MobileSnagListScreen> self(this);
    (*column)->addWidget(new MobileItemsTopBar(QStringLiteral("Snag List"),
                                               [self] {
                                                   if (self) {
                                                       self->goBack();
                                                   }
                                               },
                                               snagAccent, std::nullopt, {}, {trainingLesson(10)}));
    return content;
}

QWidget *MobileSnagListScreen::overview(const QList<ProjectActionItem> &snags,
                                        const QList<records::MobileSnagListGroup> &lists) {
    QVBoxLayout *column = nullptr;
    QWidget *content = pageColumn(&column);
    QPointer<MobileSnagListScreen> self(this);
    column->addWidget(sizedLabel(m_context.project.projectName, 12, QFont::Normal, QStringLiteral("muted")));
    // These figures cover every snag in the project, while the pills on each card below count that
    // one list.
    column->addWidget(snagSummary(site::snagCounts(snags)));
    auto *section =
        mobileSectionLabel(QStringLiteral("Snag Lists (") + QString::number(lists.size()) + QLatin1Char(')'));
    section->setObjectName(QStringLiteral("snagListsSection"));
    column->addWidget(section);
    // With no snags the section label still shows its count, and this panel explains the empty
    // page.
    if (snags.isEmpty()) {
        auto *empty = new PanelFrame(site::mobilePanelDecoration());
        empty->setObjectName(QStringLiteral("mobileSnagEmptyState"));
        auto *emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(insets::panel);
        emptyColumn->addWidget(
            sizedLabel(QStringLiteral("No snag items recorded yet."), 14, QFont::Bold, QStringLiteral("muted")));
        column->addWidget(empty);
    } else {
        for (const records::MobileSnagListGroup &list : lists) {
            // The tap carries the key and not the group, because list refers to a local of
            // buildContent that is gone by then. The key is then looked up in whatever records are
            // current.
            const QString key = list.key;
            column->addWidget(new MobileSnagListHeaderButton(list, [self, key] {
                if (self) {
                    self->selectList(key);
                }
            }));
        }
    }
    // Takes up the height left over, so short pages stay packed at the top.
    column->addStretch();
    return content;
}

QWidget *MobileSnagListScreen::detail(const records::MobileSnagListGroup &list) {
    QVBoxLayout *column = nullptr;
    QWidget *content = pageColumn(&column);
    QPointer<MobileSnagListScreen> self(this);
    auto *head = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    auto *title = sizedLabel(list.title, 18, QFont::Black, QStringLiteral("primary"));
    title->setObjectName(QStringLiteral("snagListDetailTitle"));
    texts->addWidget(title);
    texts->addWidget(
        sizedLabel(formatDatePattern(list.date, u"d MMMM yyyy"), 12, QFont::Normal, QStringLiteral("muted"), false));
    head->addLayout(texts, 1);
    auto *remove = new QPushButton(materialIcon(QStringLiteral("delete"), siteColour(siteRole::urgent), 18),
                                   QStringLiteral("Delete list"));
    remove->setObjectName(QStringLiteral("snagListDelete"));
    // The button is captured with a guarded pointer like the others, and the deletion asks for
    // confirmation before it removes anything.
    connect(remove, &QPushButton::clicked, this, [self] {
        if (self) {
            async::detach(self->deleteSelectedList(), QCoreApplication::instance(), lcSite);
        }
    });
    head->addWidget(remove, 0, Qt::AlignTop);
    column->addLayout(head);
    column->addWidget(snagCountPills(site::snagCounts(list.snags), siteColour(siteRole::photoLogTile), nullptr));
    auto *actions = new QHBoxLayout;
    actions->setSpacing(space::related);
    auto *pdf = siteActionButton(
        QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"),
        [self] {
            if (self) {
                async::detach(self->printSelectedList(), QCoreApplication::instance(), lcSite);
            }
        },
        true);
    pdf->setObjectName(QStringLiteral("snagListPdf"));
    auto *client = siteActionButton(
        QStringLiteral("Client Link"), QStringLiteral("link"),
        [self] {
            if (self) {
                async::detach(self->shareSelectedList(site::SnagLinkKind::client), QCoreApplication::instance(),
                              lcSite);
            }
        },
        true);
    client->setObjectName(QStringLiteral("snagListClientLink"));
    auto *trade = siteActionButton(
        QStringLiteral("Trade Link"), QStringLiteral("engineering"),
        [self] {
            if (self) {
                async::detach(self->shareSelectedList(site::SnagLinkKind::trade), QCoreApplication::instance(), lcSite);
            }
        },
        true);
    trade->setObjectName(QStringLiteral("snagListTradeLink"));
    // The widths are shared 2:3:3, giving the two longer link labels more room. Of 320 pixels,
    // leaving the gaps aside, the buttons get 80, 120 and 120.
    actions->addWidget(pdf, 2);
    actions->addWidget(client, 3);
    actions->addWidget(trade, 3);
    column->addLayout(actions);
    for (const ProjectActionItem &snag : list.snags) {
        // The snag is captured by value because the list it comes from does not outlive the build.
        // The editor therefore receives the snag as it was when the tile was drawn.
        column->addWidget(new MobileSnagTile(snag, [self, snag] {
            if (self) {
                async::detach(self->editSnag(snag), QCoreApplication::instance(), lcSite);
            }
        }));
    }
    column->addStretch();
    return content;
}

void registerSiteSnagListScreen() {
    // The factory passes no services, so screens opened this way rely on services() to fill them
    // in from the base port and the container. It has to be registered before the snag list is
    // first opened.
    registerSiteScreen(site::SiteScreen::snagList,
                       [](const SiteScreenContext &context) { return new MobileSnagListScreen(context); });
}

} // namespace pellorin::site
