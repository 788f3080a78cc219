/*
 * Builds the photo log of a site project, from reading its records to adding, editing, deleting
 * and printing photos. The screen follows a provider keyed by row limit and project, turns the
 * records into entries and redraws its whole content on a change. Taps start detached coroutines
 * that open a bottom sheet, wait for it to close, write through the services' port and then call
 * photoLogChanged, if one is set. Widgets can be destroyed during those waits, so the flows carry
 * QPointers and by-value copies. Sheets pass their result back through a shared variable that is
 * filled just before the sheet closes.
 */
#include "features/site/presentation/site_photo_log.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "features/site/presentation/site_report_list.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/theme/pellorin_theme.h"
#include "core/widgets/clear_layout.h"
#include "features/site/data/photo_log_batch.h"
#include "features/site/data/photo_log_pdf.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_notes_screens.h"
#include "features/site/presentation/site_photo_markup.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/photo_thumbnails.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/site_reports.h"
#include "model/records/domain/site_values.h"
#include "shared/input/site_photo_picker.h"
#include "shared/input/training_lessons.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"

#include "core/theme/metrics.h"
#include <QCoroFuture>
#include <QGridLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QResizeEvent>
#include <QToolButton>
#include <QWheelEvent>
#include <QtConcurrent>

namespace pellorin::site {

namespace {

// Failures of picking, saving and deleting are logged here, while the detached coroutines are
// given the wider lcSite category.
Q_LOGGING_CATEGORY(lcSitePhotoLog, "pellorin.site.photolog")

const QColor photoAccent(siteRole::photoLogTile);
const QColor photoMuted(siteRole::supportingText);

QCoro::Task<QStringList> appPickPhotos(QWidget *context) { return pickSitePhotoDataUrls(context, true); }

QCoro::Task<std::optional<QString>> appMarkUp(QWidget *context, QString photo) {
    return showMobilePhotoMarkupSheet(context, std::move(photo));
}

// The callback is optional, so callers can use this without testing it first.
void tellPhotoLogChanged(const SitePhotoLogServices &services) {
    if (services.photoLogChanged) {
        services.photoLogChanged();
    }
}

QWidget *photoLoadingPanel() {
    auto *panel = new PanelFrame(site::mobilePanelDecoration());
    panel->setObjectName(QStringLiteral("photoLogLoading"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(space::groups, space::sections, space::groups, space::sections);
    auto *ring = new QProgressBar;
    // A range of 0 to 0 makes QProgressBar show a moving busy indicator instead of a percentage,
    // as the amount of work isn't known.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setMaximumHeight(6);
    column->addWidget(ring);
    column->addWidget(
        sizedLabel(QStringLiteral("Loading photo thumbnails…"), 14, QFont::Bold, QStringLiteral("primary")));
    return panel;
}

QWidget *photoErrorPanel(std::function<void()> retry) {
    auto *panel = new PanelFrame(site::mobilePanelDecoration());
    panel->setObjectName(QStringLiteral("photoLogError"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::panel);
    column->addWidget(sizedLabel(QString::fromUtf8(MobilePhotoLogScreen::readFailedMessage), 14, QFont::Bold,
                                 QStringLiteral("primary")));
    auto *button = outlinedButton(QStringLiteral("Retry"), QStringLiteral("refresh"));
    button->setObjectName(QStringLiteral("photoLogRetry"));
    QObject::connect(button, &QPushButton::clicked, panel, [retry] { retry(); });
    column->addWidget(button, 0, Qt::AlignLeft);
    return panel;
}

// The wide layout gets a framed panel, the phone layout a large symbol with centred text. Both
// carry the same object name, so a lookup by name works in either layout.
QWidget *photoEmptyState(bool wide) {
    if (wide) {
        auto *panel = new TabletEmptyPanel(QStringLiteral("photo_library"), QStringLiteral("No photos yet"),
                                           QStringLiteral("Add site photos to build the dated photo log for this "
                                                          "project."));
        panel->setObjectName(QStringLiteral("photoLogEmpty"));
        return panel;
    }
    QVBoxLayout *layout = nullptr;
    QWidget *box = report_list::captureColumn(&layout, space::related);
    box->setObjectName(QStringLiteral("photoLogEmpty"));
    layout->addSpacing(space::page);
    layout->addWidget(mobileSymbol(QStringLiteral("photo_library"), siteColour(siteRole::onSurface, 199 / 255.0), 96),
                      0, Qt::AlignHCenter);
    auto *title = sizedLabel(QStringLiteral("No Photos Logged"), 22, QFont::Black, QStringLiteral("primary"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *text = sizedLabel(QStringLiteral("Tap Add photos and capture as many site photos as "
                                           "needed. They will be "
                                           "grouped by date for the branded photo log report."),
                            14, QFont::Normal, QStringLiteral("secondary"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return box;
}

// The QPointer is a by-value parameter and so lives in the coroutine's own frame. A screen that
// has already gone makes this a no-op.
QCoro::Task<> addFromScreen(QPointer<MobilePhotoLogScreen> screen) {
    if (screen) {
        co_await screen->addPhotos();
    }
}

QCoro::Task<> printFromScreen(QPointer<MobilePhotoLogScreen> screen) {
    if (screen) {
        co_await screen->printPhotoLog();
    }
}

// Completes with true just when the dialog ends as accepted, which the "Delete Photo" button
// stands for. Cancelling gives false, and deletePhoto() then leaves the record alone.
QCoro::Task<bool> confirmPhotoDelete(QWidget *context) {
    QPointer<DialogFrame> dialog = new DialogFrame(context, QStringLiteral("Delete photo?"), 400);
    dialog->setObjectName(QStringLiteral("photoDeleteConfirm"));
    auto *text = new QLabel(QStringLiteral("Remove this photo from the project photo log "
                                           "and future reports? This cannot be undone."));
    text->setWordWrap(true);
    dialog->content()->addWidget(text);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Delete Photo"));
    // Created before open(), so the object that waits for the answer is already in place when the
    // dialog appears.
    DialogResult finished(dialog);
    dialog->open();
    const int answer = co_await finished;
    // The dialog may have been destroyed along with its parent while the question was open, so the
    // pointer is tested before the clean-up.
    if (dialog) {
        dialog->deleteLater();
    }
    co_return answer == QDialog::Accepted;
}

} // namespace

// Fills in the app's own picker, markup sheet and PDF builder where the caller left them empty,
// and keeps what was supplied. Running it again on the result changes nothing, which lets the
// flows below call it without knowing whether a caller already did. The port and photoLogChanged
// are passed through as they are and may still be unset.
SitePhotoLogServices completedPhotoLogServices(SitePhotoLogServices services) {
    if (!services.pickPhotos) {
        services.pickPhotos = appPickPhotos;
    }
    if (!services.markUp) {
        services.markUp = appMarkUp;
    }
    if (!services.buildPdf) {
        services.buildPdf = buildSharedPhotoLogPdf;
    }
    return services;
}

// ---- the screen
// ----------------------------------------------------------------------------------

MobilePhotoLogScreen::MobilePhotoLogScreen(SiteScreenContext context, SitePhotoLogServices services, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_services(completedPhotoLogServices(std::move(services))) {
    setObjectName(QStringLiteral("mobilePhotoLogScreen"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::flush);
    QPointer<MobilePhotoLogScreen> self(this);
    // The container arrives through a callback, so the screen is checked first. A port supplied by
    // the caller wins; the container's port is used when there is none. The port is settled before
    // follow() starts delivering records.
    attachToProviderScope(this, [self](state::ProviderContainer &container) {
        if (!self) {
            return;
        }
        if (!self->m_services.port) {
            self->m_services.port = containerSiteNotesPort(container);
        }
        self->follow(container);
    });
    rebuild();
}

// Subscribes to the records for the current m_limit and project. The old subscription is closed
// first, so after loadOlder() raises the limit, results for the smaller limit no longer reach
// setRecordsState(). The container pointer is kept for retry() and loadOlder() but isn't owned.
void MobilePhotoLogScreen::follow(state::ProviderContainer &container) {
    m_container = &container;
    m_subscription.close();
    QPointer<MobilePhotoLogScreen> self(this);
    m_subscription = container.listen(
        projectPhotoLogItemsProvider(std::make_pair(m_limit, m_context.project.id)), this,
        [self](const state::AsyncValue<QList<ProjectActionItem>> &records) {
            if (self) {
                self->setRecordsState(records);
            }
        },
        true);
}

// Turns the provider's state into one of three views: records, loading or failed. Once m_held has
// a value both flags are false, so a refresh that fails after 150 records were read still shows
// those 150. Without held records, a state that is neither loading nor failed counts as loading.
void MobilePhotoLogScreen::setRecordsState(const state::AsyncValue<QList<ProjectActionItem>> &state) {
    // Records once read stay on screen while a refresh runs and after one fails.
    if (const QList<ProjectActionItem> *records = state.valuePtr()) {
        m_held = *records;
    }
    m_loading = !m_held && (state.isLoading() || !state.hasError());
    // An error shows the failure panel only when nothing is held and no read is in progress, so a
    // retry that reports loading brings the loading panel back.
    m_failed = !m_held && !m_loading;
    m_records = m_held ? site::photoLogRecords(*m_held) : QList<ProjectActionItem>();
    rebuild();
}

// Derived from m_records on each call, so there is no second list to keep in step.
QList<PhotoLogEntry> MobilePhotoLogScreen::entries() const { return site::photoLogEntries(m_records); }

// Throws the current content away and builds a new tree from m_loading, m_failed and the entries.
// State that has to survive this, such as m_expanded and m_limit, is therefore kept in the screen
// and not in the child widgets.
void MobilePhotoLogScreen::rebuild() {
    if (m_content) {
        // Out of the screen at once (a tap that rebuilt it may still be on the
        // stack), deleted later.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    const QList<PhotoLogEntry> entries = this->entries();
    // The callbacks below hold this QPointer, not a bare this, and do nothing once the screen is
    // gone.
    QPointer<MobilePhotoLogScreen> self(this);
    report_list::ReportList list;
    list.topBar =
        new MobileItemsTopBar(QStringLiteral("Photo Log"), m_context.onBack, photoAccent,
                              m_loading ? std::nullopt : std::optional<QString>(QStringLiteral("picture_as_pdf")),
                              m_loading ? std::function<void()>() : std::function<void()>([self] {
                                  async::detach(printFromScreen(self), QCoreApplication::instance(), lcSite);
                              }),
                              {trainingLesson(8)});
    list.projectName = m_context.project.projectName;
    list.countLine = mobileSectionLabel(site::photoSectionLabel(int(entries.size())));
    list.countLine->setObjectName(QStringLiteral("photoLogCount"));
    if (m_loading) {
        list.reports.append(photoLoadingPanel());
    } else if (m_failed) {
        list.reports.append(photoErrorPanel([self] {
            if (self) {
                self->retry();
            }
        }));
    } else if (!entries.isEmpty()) {
        QPointer<QWidget> at(this);
        const SitePhotoLogServices services = m_services;
        // The list receives the address of m_expanded, so opened days stay open when the screen
        // replaces the list. The services are copied into the callback, which makes it independent
        // of later changes to m_services.
        list.reports.append(new MobilePhotoLogList(entries, &m_expanded, [at, services](const PhotoLogEntry &entry) {
            if (at) {
                async::detach(showPhotoDetailSheet(at, services, entry), QCoreApplication::instance(), lcSite);
            }
        }));
    } else {
        list.emptyState = photoEmptyState(MobileTwoPaneLayout::isWideOf(this));
    }
    // Asks the domain rule whether more may exist, going by how many entries the current limit
    // gave. While loading, the count says nothing about that, so the button is left out.
    if (!m_loading && site::offersOlderPhotos(int(entries.size()), m_limit)) {
        auto *older = outlinedButton(QStringLiteral("Load 200 older photos"), QStringLiteral("history"));
        older->setObjectName(QStringLiteral("photoLogOlder"));
        connect(older, &QPushButton::clicked, this, &MobilePhotoLogScreen::loadOlder);
        list.below.append(older);
    }
    // While loading, the button gets an empty function, which matches the early return in
    // addPhotos(). After a failed read it works, so photos can be added even when the log couldn't
    // be shown.
    list.addButton = siteActionButton(m_loading ? QStringLiteral("Loading photos…") : QStringLiteral("Add Photos"),
                                      QStringLiteral("add_a_photo"),
                                      m_loading ? std::function<void()>() : std::function<void()>([self] {
                                          async::detach(addFromScreen(self), QCoreApplication::instance(), lcSite);
                                      }),
                                      false, photoAccent);
    list.addButton->setObjectName(QStringLiteral("photoLogAdd"));
    QWidget *screen = report_list::reportListScreen(list);
    m_content = screen;
    m_column->addWidget(screen);
}

// Raises the limit by one page and reads again from the start; the limit is a total, not an
// offset. With a page size of 200, a limit of 200 becomes 400 and the first 200 are read again
// with the rest.
void MobilePhotoLogScreen::loadOlder() {
    m_limit += site::photoLogPageSize;
    // The held records have to go, because setRecordsState() would otherwise keep showing them and
    // the loading panel wouldn't appear.
    m_held.reset();
    m_loading = true;
    m_failed = false;
    m_records.clear();
    Q_EMIT limitChanged(m_limit);
    // With a container, the redraw comes through the listener that follow() installs. Without one
    // no listener would call back, so the loading state is drawn directly.
    if (m_container) {
        follow(*m_container);
    } else {
        rebuild();
    }
}

void MobilePhotoLogScreen::retry() {
    if (m_container) {
        // The key has to be the same limit and project pair that follow() listens to; invalidating
        // another pair wouldn't refresh this screen. Without a container the request goes out
        // through photoLogChanged, if that is set.
        m_container->invalidate(projectPhotoLogItemsProvider(std::make_pair(m_limit, m_context.project.id)));
    } else if (m_services.photoLogChanged) {
        m_services.photoLogChanged();
    }
}

// Hands copies of the services, project and records to the flow and touches no member after the
// wait, so the screen may be destroyed while the sheets are open. When the read failed, the
// records are simply an empty list.
QCoro::Task<> MobilePhotoLogScreen::addPhotos() {
    if (m_loading) {
        co_return;
    }
    auto adding = addPhotoLogPhotos(this, m_services, m_context.project, m_held.value_or(QList<ProjectActionItem>()));
    co_await std::move(adding);
}

// Visits come from the full held records, while the photos come from entries(), which is built
// from the filtered m_records. With nothing loaded both are empty and the picker answers with its
// "no photos" message.
QCoro::Task<> MobilePhotoLogScreen::printPhotoLog() {
    const QList<ProjectActionItem> reports = site::orderedSiteReports(m_held.value_or(QList<ProjectActionItem>()));
    auto picking = showPhotoLogVisitPicker(this, m_services, m_context.project, reports, entries());
    co_await std::move(picking);
}

// ---- day panels and tiles
// ------------------------------------------------------------------------

MobilePhotoLogList::MobilePhotoLogList(QList<PhotoLogEntry> entries, QSet<QString> *expanded,
                                       std::function<void(const PhotoLogEntry &)> onOpen, QWidget *parent)
    : QWidget(parent), m_days(site::photoLogDays(entries)), m_expanded(expanded), m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("photoLogList"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::flush);
    m_column->setSpacing(space::items);
    rebuild();
}

// Changes the shared set first, then redraws from it, so the choice also holds for later lists
// that are given the same set.
void MobilePhotoLogList::toggle(const QString &dayKey) {
    if (m_expanded->contains(dayKey)) {
        m_expanded->remove(dayKey);
    } else {
        m_expanded->insert(dayKey);
    }
    rebuild();
}

// A list 360 wide gives 332. One that hasn't been laid out gives 330, and a width of 210 gives the
// floor of 200, so the cell width is never worked out from a tiny or negative number.
int MobilePhotoLogList::availableWidth() const {
    // The panel's side margins come off the list's width; before the first layout
    // a phone's width.
    return std::max(200, width() > 0 ? width() - 28 : 330);
}

void MobilePhotoLogList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Rebuilding is limited to a change in the number of columns. Otherwise the tiles stay and
    // stretch with the grid, at the picture height chosen by the last rebuild.
    if (site::photoGridColumns(availableWidth()) != m_columns) {
        rebuild();
    }
}

void MobilePhotoLogList::rebuild() {
    clearLayout(m_column);
    const int available = availableWidth();
    const int columns = site::photoGridColumns(available);
    // Remembered for resizeEvent(), which compares it with the count that the new width would
    // give.
    m_columns = columns;
    const double ratio = mobileIsCompactPhone(this) ? 0.78 : 0.82;
    // Takes 10 off for each gap between columns and shares out the rest. With 332 available and 2
    // columns a cell is (332 - 10) / 2 = 161 wide. At the 0.82 ratio the height is 161 / 0.82 =
    // 196, less 40 for the text, so the picture is 161 by 156. The column count has to be at least
    // 1, as it is the divisor.
    const int cellWidth = (available - (columns - 1) * 10) / columns;
    const QSize imageSize(cellWidth, int(cellWidth / ratio) - 40);
    for (const site::PhotoLogDay &day : m_days) {
        auto *panel = new PanelFrame(site::mobilePanelDecoration());
        panel->setObjectName(QStringLiteral("photoLogDay-") + day.key());
        auto *panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(space::items, space::items, space::items, space::items);
        auto *header = new MobileTapRow;
        header->setObjectName(QStringLiteral("photoLogDayHeader"));
        auto *headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(insets::flush);
        headerRow->addWidget(new IconTile(QStringLiteral("photo_camera"), photoAccent, 38, 20));
        auto *heading = sizedLabel(site::photoDayHeading(day.day), 14, QFont::Bold, QStringLiteral("primary"));
        heading->setObjectName(QStringLiteral("photoLogDayHeading"));
        headerRow->addWidget(heading, 1);
        auto *pill = mobileMiniCountPill(site::photoCountText(int(day.entries.size())), photoAccent);
        pill->setObjectName(QStringLiteral("photoLogDayCount"));
        headerRow->addWidget(pill);
        const bool open = m_expanded->contains(day.key());
        headerRow->addWidget(mobileSymbol(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                          siteColour(siteRole::onSurface), 22));
        // The click handler keeps its own copy of the key, because day refers to an element of
        // m_days and is valid only inside this loop pass.
        const QString key = day.key();
        QPointer<MobilePhotoLogList> self(this);
        connect(header, &MobileTapRow::clicked, this, [self, key] {
            if (self) {
                // Rebuilt after this click has been handled: the header goes with the
                // old panels.
                QMetaObject::invokeMethod(
                    self,
                    [self, key] {
                        if (self) {
                            self->toggle(key);
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
        panelColumn->addWidget(header);
        // Tiles are made for open days only. A closed day therefore starts no thumbnail decoding,
        // however many photos it holds.
        if (open) {
            auto *grid = new QGridLayout;
            grid->setSpacing(space::related);
            // Fills the grid row by row: with 2 columns, index 3 lands in row 1, column 1.
            for (qsizetype index = 0; index < day.entries.size(); ++index) {
                const PhotoLogEntry entry = day.entries[index];
                auto onOpen = m_onOpen;
                auto *tile = new MobilePhotoTile(entry, imageSize, [onOpen, entry] {
                    if (onOpen) {
                        onOpen(entry);
                    }
                });
                grid->addWidget(tile, int(index / columns), int(index % columns));
            }
            panelColumn->addLayout(grid);
        }
        m_column->addWidget(panel);
    }
}

MobilePhotoTile::MobilePhotoTile(PhotoLogEntry entry, QSize imageSize, std::function<void()> onOpen, QWidget *parent)
    : QWidget(parent), m_entry(std::move(entry)), m_imageSize(imageSize), m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("photoLogTile"));
    setCursor(Qt::PointingHandCursor);
    // The picture is painted by paintEvent(), while the two labels are real children below it. The
    // fixed height leaves 44 for them: a 156 high picture makes a 200 high tile.
    setFixedHeight(imageSize.height() + 44);
    setMinimumWidth(std::min(imageSize.width(), 120));
    auto *column = new QVBoxLayout(this);
    // The top margin equals the picture height plus a small gap, which keeps the labels clear of
    // the painted area.
    column->setContentsMargins(space::none, imageSize.height() + space::tight, space::none, space::none);
    column->setSpacing(space::hairline);
    auto *title = sizedLabel(site::photoTileTitle(m_entry.record), 12, QFont::Bold, QStringLiteral("primary"), false);
    title->setObjectName(QStringLiteral("photoTileTitle"));
    column->addWidget(title);
    auto *subline =
        sizedLabel(site::photoTileSubline(m_entry.record), 11, QFont::Normal, QStringLiteral("secondary"), false);
    subline->setObjectName(QStringLiteral("photoTileSubline"));
    column->addWidget(subline);
    // A cached thumbnail is shown at once. If there is none, decoding starts in the background,
    // and m_settled stays false until it has finished, so that paintEvent() can tell "not ready"
    // from "unreadable".
    m_image = site::cachedPhotoThumbnail(m_entry.photo, m_imageSize);
    if (m_image.isNull()) {
        async::detach(decode(), QCoreApplication::instance(), lcSite);
    } else {
        m_settled = true;
    }
}

// Decodes the thumbnail off the GUI thread. The worker gets copies of the photo and the size and
// doesn't touch the tile, which may be deleted by a rebuild while the work runs. The result is a
// QImage, which unlike QPixmap may be used outside the GUI thread.
QCoro::Task<> MobilePhotoTile::decode() {
    const QPointer<MobilePhotoTile> self(this);
    const QString photo = m_entry.photo;
    const QSize size = m_imageSize;
    QFuture<QImage> decoding = QtConcurrent::run([photo, size] { return site::photoThumbnail(photo, size); });
    const QImage image = co_await decoding;
    if (!self) {
        co_return;
    }
    m_image = image;
    // Set for a null result too; that is what makes paintEvent() draw the broken-image symbol
    // instead of leaving the box blank.
    m_settled = true;
    update();
}

void MobilePhotoTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width(), m_imageSize.height());
    QPainterPath rounded;
    rounded.addRoundedRect(box, 14, 14);
    painter.fillPath(rounded, siteColour(siteRole::onSurface, 18 / 255.0));
    painter.save();
    painter.setClipPath(rounded);
    if (!m_image.isNull()) {
        // Scales the picture until it covers the box, then centres it and lets the clip cut off
        // the rest. A 400 by 300 image in a 161 by 156 box becomes 208 by 156 and starts at x =
        // 80.5 - 104 = -23.5, so 23.5 is lost on both the left and the right.
        const QSize covering = m_image.size().scaled(box.size().toSize(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - covering.width() / 2.0, box.center().y() - covering.height() / 2.0,
                            covering.width(), covering.height());
        // The target keeps the image's proportions, so nothing is distorted.
        painter.drawImage(target, m_image);
    } else if (m_settled) {
        const QPixmap broken = materialPixmap(u"broken_image", photoMuted, 32);
        painter.drawPixmap(box.center() - QPointF(16, 16), broken);
    }
    // Drops the rounded clip again, so the badge below is drawn without it.
    painter.restore();
    const QPixmap edit = materialPixmap(u"edit", siteColour(siteRole::onSurface), 16);
    // A 24 wide circle placed 6 from the top and 6 from the right: in a box 161 wide it runs from
    // 131 to 155. The 16 wide symbol is centred by moving back 8 on both axes.
    const QRectF badge(box.right() - 30, 6, 24, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(siteColour(siteRole::shade, 140 / 255.0));
    painter.drawEllipse(badge);
    painter.drawPixmap(badge.center() - QPointF(8, 8), edit);
}

// Opens on release and only inside the tile, so a press that slides off the tile is dropped.
void MobilePhotoTile::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onOpen) {
        m_onOpen();
    }
}

// ---- the capture sheet
// ---------------------------------------------------------------------------

MobilePhotoLogCaptureSheet::MobilePhotoLogCaptureSheet(QString suggestedName,
                                                       std::function<QCoro::Task<QStringList>(QWidget *)> pickPhotos,
                                                       QWidget *parent)
    : QWidget(parent), m_suggested(std::move(suggestedName)), m_pickPhotos(std::move(pickPhotos)) {
    setObjectName(QStringLiteral("photoLogCaptureSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    layout->addWidget(sizedLabel(QStringLiteral("Choose photos, add optional notes, then save the batch."), 13,
                                 QFont::Normal, QStringLiteral("secondary")));
    layout->addWidget(fieldLabel(QStringLiteral("Photo Log Name")));
    m_name = new TextField(QStringLiteral("e.g. Week 2"), 1, 1, std::nullopt, true);
    m_name->setObjectName(QStringLiteral("photoLogName"));
    m_name->setText(m_suggested);
    layout->addWidget(m_name);
    // captureColumn() returns the box and hands its layout back through m_bodyColumn, which
    // rebuild() empties and refills. The name field sits outside that box, so its text survives
    // rebuilds.
    m_body = report_list::captureColumn(&m_bodyColumn, space::items);
    layout->addWidget(m_body);
    QPointer<MobilePhotoLogCaptureSheet> self(this);
    // One button serves two steps: with no photos it opens the picker, and with photos it confirms
    // the batch. It is created before the first rebuild(), which sets its caption, and it isn't
    // added to this layout.
    m_action = siteActionButton(QStringLiteral("Choose Photos"), QStringLiteral("add_photo_alternate"), [self] {
        if (!self) {
            return;
        }
        if (self->m_photos.isEmpty()) {
            async::detach(self->pickMore(), QCoreApplication::instance(), lcSite);
        } else {
            Q_EMIT self->confirmed(self->captureBatch());
        }
    });
    m_action->setObjectName(QStringLiteral("photoLogCaptureAction"));
    rebuild();
}

// Busy comes first, so the preparing text also shows when photos from an earlier pick are already
// in the list.
QString MobilePhotoLogCaptureSheet::status() const {
    if (m_busy) {
        return QStringLiteral("Preparing selected photos...");
    }
    if (!m_photos.isEmpty()) {
        return QString::number(m_photos.size()) +
               QStringLiteral(" ready to save. You can keep adding or remove any mistakes.");
    }
    return QStringLiteral("Photos are saved when you confirm the batch.");
}

// Redraws the body from m_photos and m_noteTexts, which run in parallel: entry i of both belongs
// to the same photo. m_notes holds the text fields of the last redraw and may be shorter than the
// other two right after a pick.
void MobilePhotoLogCaptureSheet::rebuild() {
    // Notes typed so far stay with their photos.
    for (qsizetype index = 0; index < m_notes.size() && index < m_noteTexts.size(); ++index) {
        m_noteTexts[index] = m_notes[index]->text();
    }
    // The fields belong to the layout that is cleared next, so their pointers are dropped first.
    m_notes.clear();
    clearLayout(m_bodyColumn);
    QPointer<MobilePhotoLogCaptureSheet> self(this);
    auto *picker = sitePhotoPicker(
        m_photos,
        [self] {
            if (self) {
                async::detach(self->pickMore(), QCoreApplication::instance(), lcSite);
            }
        },
        [self](QString photo) {
            if (self) {
                self->removePhoto(photo);
            }
        },
        m_photos.isEmpty() ? QStringLiteral("Choose Photos") : QStringLiteral("Add More"));
    picker->setObjectName(QStringLiteral("photoLogCapturePicker"));
    m_bodyColumn->addWidget(picker);
    if (!m_photos.isEmpty()) {
        m_bodyColumn->addWidget(mobileSectionLabel(QStringLiteral("Photo Notes")));
    }
    for (qsizetype index = 0; index < m_photos.size(); ++index) {
        auto *card = new PanelFrame(site::mobilePanelDecoration());
        card->setObjectName(QStringLiteral("photoLogNoteCard"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(insets::row);
        row->addWidget(new PhotoThumbnail(sitePhotoImage(m_photos[index]), touchPhoto::preview, {}, {}), 0,
                       Qt::AlignTop);
        auto *column = new QVBoxLayout;
        column->addWidget(sizedLabel(QStringLiteral("Photo ") + QString::number(index + 1), 14, QFont::Bold,
                                     QStringLiteral("primary")));
        column->addWidget(sizedLabel(QStringLiteral("Optional note · type or dictate"), 11, QFont::Normal,
                                     QStringLiteral("secondary")));
        auto *note = new TextField(QStringLiteral("Describe this photo"), 1, 4, std::nullopt, true);
        note->setObjectName(QStringLiteral("photoLogNote"));
        // value() gives an empty string for a missing index, where operator[] would be out of
        // range.
        note->setText(m_noteTexts.value(index));
        m_notes.append(note);
        column->addWidget(note);
        row->addLayout(column, 1);
        m_bodyColumn->addWidget(card);
    }
    auto *statusLine = sizedLabel(status(), 12, QFont::Normal, QStringLiteral("secondary"));
    statusLine->setObjectName(QStringLiteral("photoLogCaptureStatus"));
    m_bodyColumn->addWidget(statusLine);
    if (!m_message.isEmpty()) {
        m_bodyColumn->addWidget(new InlineErrorMessage(m_message));
    }
    // The picker's button and the main action are both disabled while photos are being prepared;
    // both are enabled again by the rebuild() at the end of pickMore().
    picker->addButton()->setEnabled(!m_busy);
    m_action->setText(m_photos.isEmpty() ? QStringLiteral("Choose Photos")
                                         : QStringLiteral("Save ") + site::photoSectionLabel(int(m_photos.size())));
    m_action->setEnabled(!m_busy);
}

// Marks the sheet busy and redraws before opening the picker, then adds the result to the existing
// photos. Being busy also turns away a second call, so two pickers can't be open for one sheet. An
// empty pick leaves the photos as they were and just ends the busy state.
QCoro::Task<> MobilePhotoLogCaptureSheet::pickMore() {
    if (m_busy) {
        co_return;
    }
    const QPointer<MobilePhotoLogCaptureSheet> self(this);
    m_busy = true;
    m_message.clear();
    rebuild();
    QStringList picked;
    bool failed = false;
    try {
        auto picking = m_pickPhotos(this);
        picked = co_await std::move(picking);
    } catch (const std::exception &error) {
        qCWarning(lcSitePhotoLog).noquote()
            << QStringLiteral("Mobile photo log picking failed: ") + failureMessage(error);
        failed = true;
    }
    // Everything below uses members, so a sheet closed during picking ends here and the picked
    // photos are dropped.
    if (!self) {
        co_return;
    }
    for (const QString &photo : picked) {
        m_photos.append(photo);
        // An empty note goes in with each photo to keep the two lists the same length.
        m_noteTexts.append(QString());
    }
    m_busy = false;
    if (failed) {
        m_message = QString::fromUtf8(site::photosOpenFailedMessage);
    }
    rebuild();
}

// Works in a fixed order: save the typed notes under their old positions, remove the photo and its
// note at the same index, then redraw.
void MobilePhotoLogCaptureSheet::removePhoto(const QString &photo) {
    for (qsizetype index = 0; index < m_notes.size() && index < m_noteTexts.size(); ++index) {
        m_noteTexts[index] = m_notes[index]->text();
    }
    const qsizetype found = m_photos.indexOf(photo);
    if (found < 0) {
        return;
    }
    m_photos.removeAt(found);
    m_noteTexts.removeAt(found);
    // Without this, rebuild() would copy the old fields back over the shifted texts. With notes a,
    // b, c and the middle photo removed, the texts are a, c; the old fields would turn that into
    // a, b and give the last photo the wrong note.
    m_notes.clear();
    rebuild();
}

// Reads the notes from the live fields, as text typed since the last rebuild() isn't in
// m_noteTexts yet. The stored text is the fallback for a photo without a field. Spaces around a
// note are trimmed off, and the suggested name goes along with the typed one to photoBatchName().
PhotoCaptureBatch MobilePhotoLogCaptureSheet::captureBatch() const {
    PhotoCaptureBatch batch;
    batch.name = site::photoBatchName(m_name->text(), m_suggested);
    for (qsizetype index = 0; index < m_photos.size(); ++index) {
        const QString note = index < m_notes.size() ? m_notes[index]->text() : m_noteTexts.value(index);
        batch.photos.append(CapturedPhoto{m_photos[index], note.trimmed()});
    }
    return batch;
}

// ---- the detail sheet
// ----------------------------------------------------------------------------

MobilePhotoDetailSheet::MobilePhotoDetailSheet(SitePhotoLogServices services, PhotoLogEntry entry, QWidget *parent)
    : QWidget(parent), m_services(completedPhotoLogServices(std::move(services))), m_entry(std::move(entry)) {
    setObjectName(QStringLiteral("photoDetailSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("photoDetailImage"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setFixedHeight(260);
    const std::optional<QByteArray> bytes = site::bytesFromImageSource(m_entry.photo);
    // Missing bytes and bytes that aren't a readable image both end as a null QImage, so one test
    // below covers both.
    const QImage image = bytes ? QImage::fromData(*bytes) : QImage();
    if (image.isNull()) {
        picture->setPixmap(materialPixmap(u"broken_image", photoMuted, 40));
    } else {
        picture->setPixmap(
            QPixmap::fromImage(image.scaled(QSize(720, 260), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    layout->addWidget(picture);
    auto *pills = new QHBoxLayout;
    pills->addWidget(mobileDetailPill(m_entry.record.displayReference()));
    pills->addWidget(
        mobileDetailPill(m_entry.record.createdAt.toUtc().toLocalTime().toString(QStringLiteral("dd MMM yyyy HH:mm"))));
    pills->addStretch();
    layout->addLayout(pills);
    m_note = new TextField(QStringLiteral("Photo note"), 3, 5, std::nullopt, true);
    m_note->setObjectName(QStringLiteral("photoDetailNote"));
    m_note->setText(site::photoDetailNote(m_entry));
    layout->addWidget(m_note);
    auto *holderColumn = static_cast<QVBoxLayout *>(nullptr);
    // The message gets a holder of its own, so refresh() can replace it without rebuilding the
    // sheet or touching the note being typed.
    m_messageHolder = report_list::captureColumn(&holderColumn, space::none);
    layout->addWidget(m_messageHolder);
    m_markUp = siteActionButton(
        QStringLiteral("Mark up photo"), QStringLiteral("draw"),
        [this] { async::detach(markUpPhoto(), QCoreApplication::instance(), lcSite); }, true, photoAccent, true);
    m_markUp->setObjectName(QStringLiteral("photoDetailMarkUp"));
    layout->addWidget(m_markUp);
    m_save = siteActionButton(
        QStringLiteral("Save photo note"), QStringLiteral("save"),
        [this] { async::detach(saveNote(), QCoreApplication::instance(), lcSite); }, true, photoAccent);
    m_save->setObjectName(QStringLiteral("photoDetailSave"));
    layout->addWidget(m_save);
    auto *remove = destructiveButton(QStringLiteral("Delete photo"), QStringLiteral("delete"));
    remove->setObjectName(QStringLiteral("photoDetailDelete"));
    connect(remove, &QPushButton::clicked, this,
            [this] { async::detach(deletePhoto(), QCoreApplication::instance(), lcSite); });
    m_delete = remove;
    layout->addWidget(remove);
    // Runs last, because it sets the three buttons and the message holder created above.
    refresh();
}

// Brings the message and the buttons in line with m_message and m_busy. It has to be called after
// changing either one; there is no automatic link.
void MobilePhotoDetailSheet::refresh() {
    // The cast relies on captureColumn() having given the holder a QVBoxLayout.
    auto *holder = static_cast<QVBoxLayout *>(m_messageHolder->layout());
    clearLayout(holder);
    if (!m_message.isEmpty()) {
        holder->addWidget(new InlineErrorMessage(m_message));
    }
    m_messageHolder->setVisible(!m_message.isEmpty());
    m_save->setText(m_busy ? QStringLiteral("Saving...") : QStringLiteral("Save photo note"));
    m_save->setEnabled(!m_busy);
    m_markUp->setEnabled(!m_busy);
    m_delete->setEnabled(!m_busy);
}

// Sets the busy state here, while writeRecord() clears it again. The empty done message means that
// the sheet closes without a notice.
QCoro::Task<> MobilePhotoDetailSheet::saveNote() {
    if (m_busy) {
        co_return;
    }
    m_busy = true;
    m_message.clear();
    refresh();
    const ProjectActionItem record = site::photoWithNote(m_entry, m_note->text(), Instant::now());
    co_await writeRecord(record, QStringLiteral("Mobile photo note save failed: "), QString());
}

// Busy isn't set while the markup sheet is open, which is why replacePhoto() tests it again
// afterwards. No result or an empty one counts as cancelled and leaves the photo as it was.
QCoro::Task<> MobilePhotoDetailSheet::markUpPhoto() {
    if (m_busy) {
        co_return;
    }
    const QPointer<MobilePhotoDetailSheet> self(this);
    auto marking = m_services.markUp(this, m_entry.photo);
    const std::optional<QString> marked = co_await std::move(marking);
    if (!self || !marked || marked->isEmpty()) {
        co_return;
    }
    co_await replacePhoto(*marked);
}

QCoro::Task<> MobilePhotoDetailSheet::replacePhoto(QString photo) {
    if (m_busy) {
        co_return;
    }
    m_busy = true;
    m_message.clear();
    refresh();
    // Includes the note as it stands in the field, so text typed before marking up is saved with
    // the new picture. If no record results, nothing is written; busy is undone and the sheet
    // stays open.
    const std::optional<ProjectActionItem> record = site::photoReplaced(m_entry, photo, m_note->text(), Instant::now());
    if (!record) {
        m_busy = false;
        refresh();
        co_return;
    }
    co_await writeRecord(*record, QStringLiteral("Mobile photo replacement failed: "),
                         QStringLiteral("Marked-up photo saved."));
}

// Shared last step of saving a note and replacing a photo; the caller has already set m_busy. On
// failure the sheet stays open with a message, so the typed note isn't lost and can be saved
// again. The strings are taken by value because they are needed after the wait.
QCoro::Task<> MobilePhotoDetailSheet::writeRecord(ProjectActionItem record, QString failureLog, QString doneMessage) {
    const QPointer<MobilePhotoDetailSheet> self(this);
    bool failed = false;
    try {
        auto updating = m_services.port->update(record);
        co_await std::move(updating);
    } catch (const std::exception &error) {
        // Logged before the check for the sheet, so a failure leaves a trace even when the sheet
        // has been closed.
        qCWarning(lcSitePhotoLog).noquote() << failureLog + failureMessage(error);
        failed = true;
    }
    if (!self) {
        co_return;
    }
    m_busy = false;
    if (failed) {
        m_message = QString::fromUtf8(site::photoSaveFailedMessage);
        refresh();
        co_return;
    }
    refresh();
    // Comes last, because showPhotoDetailSheet() closes the sheet in response. That flow also
    // reports the change to the photo log once the sheet has closed, so it isn't done here.
    Q_EMIT done(doneMessage);
}

// Asks first and sets busy only after a yes, so a cancelled question leaves the sheet unchanged.
QCoro::Task<> MobilePhotoDetailSheet::deletePhoto() {
    if (m_busy) {
        co_return;
    }
    const QPointer<MobilePhotoDetailSheet> self(this);
    auto asking = confirmPhotoDelete(this);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self) {
        co_return;
    }
    m_busy = true;
    m_message.clear();
    refresh();
    // Decides between two ways of deleting: a record that comes back is written as an update
    // without this photo, while no value means the whole record is deleted.
    const std::optional<ProjectActionItem> remaining = site::photoRemoved(m_entry, Instant::now());
    bool failed = false;
    try {
        if (remaining) {
            auto updating = m_services.port->update(*remaining);
            co_await std::move(updating);
        } else {
            auto deleting = m_services.port->deleteRecord(m_entry.record.id);
            co_await std::move(deleting);
        }
    } catch (const std::exception &error) {
        qCWarning(lcSitePhotoLog).noquote() << QStringLiteral("Mobile photo delete failed: ") + failureMessage(error);
        failed = true;
    }
    if (!failed) {
        tellPhotoLogChanged(m_services);
    }
    if (!self) {
        co_return;
    }
    m_busy = false;
    if (failed) {
        m_message = QString::fromUtf8(site::photoDeleteFailedMessage);
        refresh();
        co_return;
    }
    refresh();
    Q_EMIT done(QString());
}

// ---- flows
// ---------------------------------------------------------------------------------------

QCoro::Task<std::optional<ProjectActionItem>> choosePhotoLogSiteVisit(QWidget *context, SitePhotoLogServices services,
                                                                      Project project,
                                                                      QList<ProjectActionItem> records) {
    const QPointer<QWidget> at(context);
    const QList<ProjectActionItem> reports = site::orderedSiteReports(records);
    QVBoxLayout *layout = nullptr;
    QWidget *content = report_list::captureColumn(&layout, space::items);
    content->setObjectName(QStringLiteral("photoLinkContent"));
    layout->addWidget(sizedLabel(QStringLiteral("Choose a visit for these photos to include "
                                                "them in the correct meeting reports."),
                                 13, QFont::Normal, QStringLiteral("secondary")));
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("link"), photoAccent,
                                             QStringLiteral("Link Photos"), content);
    sheet->setObjectName(QStringLiteral("photoLinkSheet"));
    // Shared between this coroutine and the option callbacks, so it stays alive for whichever of
    // them ends last.
    auto chosen = std::make_shared<std::optional<ProjectActionItem>>();
    auto *fresh = siteActionButton(QStringLiteral("New Site Visit"), QStringLiteral("add"),
                                   [sheet] { sheet->done(QDialog::Accepted); });
    fresh->setObjectName(QStringLiteral("photoLinkNewVisit"));
    layout->addWidget(fresh);
    if (!reports.isEmpty()) {
        layout->addWidget(mobileSectionLabel(QStringLiteral("Existing Visits")));
    }
    for (const ProjectActionItem &report : reports) {
        auto *option = new MobileTapRow;
        option->setObjectName(QStringLiteral("photoVisitOption-") + report.id);
        auto *optionColumn = new QVBoxLayout(option);
        optionColumn->setContentsMargins(insets::row);
        auto *title = sizedLabel(report.title, 15, QFont::Bold, QStringLiteral("primary"));
        // Limits a long title to about two lines: with a line spacing of 18 the maximum is 18 * 2
        // + 4 = 40.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
        optionColumn->addWidget(title);
        optionColumn->addWidget(
            sizedLabel(site::photoVisitOptionSubline(report), 12, QFont::Normal, QStringLiteral("secondary")));
        QObject::connect(option, &MobileTapRow::clicked, sheet, [sheet, chosen, report] {
            *chosen = report;
            sheet->done(QDialog::Accepted);
        });
        layout->addWidget(option);
    }
    const int answer = co_await openMobileSheet(sheet);
    if (answer != QDialog::Accepted) {
        co_return std::nullopt;
    }
    // Returned without checking the context, because no further widget is needed for an existing
    // visit. The check below matters for the branch that opens a second sheet.
    if (*chosen) {
        co_return std::optional<ProjectActionItem>(*chosen);
    }
    if (!at) {
        co_return std::nullopt;
    }
    auto creating = showQuickSiteVisitSheet(at, services.port, project, records, site::suggestPhotoLogName(records));
    const std::optional<ProjectActionItem> visit = co_await std::move(creating);
    // A new visit is itself a change to the project's records, so it is reported even if the user
    // then adds no photos.
    if (visit && services.photoLogChanged) {
        services.photoLogChanged();
    }
    co_return visit;
}

// Completes with the confirmed batch, or with nullopt when the sheet is closed in another way. The
// form's action is handed to the shell separately, next to the form itself. The batch is stored
// before accept(), since accepting ends the wait below.
QCoro::Task<std::optional<PhotoCaptureBatch>> showMobilePhotoLogCaptureSession(QWidget *context, QString suggestedName,
                                                                               SitePhotoLogServices services) {
    services = completedPhotoLogServices(std::move(services));
    auto *form = new MobilePhotoLogCaptureSheet(suggestedName, services.pickPhotos);
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("add_a_photo"), photoAccent,
                                             QStringLiteral("Add Photos"), form, form->action());
    sheet->setObjectName(QStringLiteral("photoLogCapture"));
    auto batch = std::make_shared<std::optional<PhotoCaptureBatch>>();
    QObject::connect(form, &MobilePhotoLogCaptureSheet::confirmed, sheet, [sheet, batch](PhotoCaptureBatch confirmed) {
        *batch = confirmed;
        sheet->accept();
    });
    co_await openMobileSheet(sheet);
    co_return std::optional<PhotoCaptureBatch>(*batch);
}

// Runs the whole add flow: choose a visit, capture photos, write them, report the result. Leaving
// out the visit or the batch ends it before anything is written as a photo.
QCoro::Task<> addPhotoLogPhotos(QWidget *context, SitePhotoLogServices services, Project project,
                                QList<ProjectActionItem> records) {
    const QPointer<QWidget> at(context);
    services = completedPhotoLogServices(std::move(services));
    auto choosing = choosePhotoLogSiteVisit(context, services, project, records);
    const std::optional<ProjectActionItem> report = co_await std::move(choosing);
    // The capture sheet needs a living parent, so the flow stops here if the context went away
    // while the visit was being chosen.
    if (!report || !at) {
        co_return;
    }
    const QString label = site::photoBatchLabel(*report);
    auto capturing = showMobilePhotoLogCaptureSession(at, label, services);
    const std::optional<PhotoCaptureBatch> batch = co_await std::move(capturing);
    if (!batch || batch->photos.isEmpty()) {
        co_return;
    }
    const int total = int(batch->photos.size());
    // From here on the context matters only for messages. Once a batch is confirmed it is written
    // even if the page has been closed, because the port and the data are held by this coroutine.
    if (at) {
        TransientMessage::hideCurrent(at);
        showTransientMessage(at, site::photoBatchSavingMessage(total));
    }
    auto writing = writePhotoLogBatch(services.port, project, *batch, *report, records);
    const PhotoBatchOutcome outcome = co_await std::move(writing);
    // Reported whatever the outcome, as a batch can be saved in part. If 3 of 5 photos were
    // written, the log still has to show those 3.
    tellPhotoLogChanged(services);
    if (at) {
        showTransientMessage(at, site::photoBatchResultMessage(outcome.saved, outcome.total, label));
    }
}

// Shows one photo and waits until its sheet closes. The form's done signal carries the notice to
// display, which is kept in a shared string because the form may be gone by the time it is shown.
QCoro::Task<> showPhotoDetailSheet(QWidget *context, SitePhotoLogServices services, PhotoLogEntry entry) {
    const QPointer<QWidget> at(context);
    services = completedPhotoLogServices(std::move(services));
    auto *form = new MobilePhotoDetailSheet(services, entry);
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("photo_camera"), photoAccent,
                                             QStringLiteral("Photo ") + QString::number(entry.position), form);
    sheet->setObjectName(QStringLiteral("photoDetail"));
    auto message = std::make_shared<QString>();
    QObject::connect(form, &MobilePhotoDetailSheet::done, sheet, [sheet, message](const QString &text) {
        *message = text;
        sheet->accept();
    });
    co_await openMobileSheet(sheet);
    // Runs after a plain close as well, so the log is refreshed even when nothing was edited.
    tellPhotoLogChanged(services);
    if (at && !message->isEmpty()) {
        showTransientMessage(at, *message);
    }
}

// The bytes are returned in either case; download adds a preview, and the task then waits for that
// too before it completes. Errors aren't caught here but pass to the caller, and
// showPhotoLogVisitPicker() turns them into a message.
QCoro::Task<QByteArray> buildSharedMobilePhotoLogPdf(SitePhotoLogServices services, Project project,
                                                     QList<PhotoLogEntry> entries,
                                                     std::optional<ProjectActionItem> report, bool download) {
    services = completedPhotoLogServices(std::move(services));
    auto building = buildPhotoLogPdfOfEntries(services.port, project, entries, report, services.buildPdf);
    const QByteArray bytes = co_await std::move(building);
    if (download) {
        auto previewing = previewSitePdf(services.port, bytes, site::photoLogPdfFileName(project), project,
                                         QStringLiteral("Photo Log"));
        co_await std::move(previewing);
    }
    co_return bytes;
}

QCoro::Task<> showPhotoLogVisitPicker(QWidget *context, SitePhotoLogServices services, Project project,
                                      QList<ProjectActionItem> reports, QList<PhotoLogEntry> entries) {
    const QPointer<QWidget> at(context);
    if (entries.isEmpty()) {
        showTransientMessage(context, QString::fromUtf8(site::noPhotosLoggedMessage));
        co_return;
    }
    const QList<site::PhotoReportGroup> groups = site::photoReportGroups(reports, entries);
    std::optional<site::PhotoReportGroup> chosen;
    // With one group there is nothing to choose, so the picker sheet is skipped and the PDF is
    // built directly.
    if (groups.size() == 1) {
        chosen = groups.first();
    } else {
        auto *list = new QWidget;
        list->setObjectName(QStringLiteral("photoVisitGroups"));
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(insets::flush);
        column->setSpacing(space::related);
        auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("event"), photoAccent,
                                                 QStringLiteral("Choose site visit"), list, nullptr, 560);
        sheet->setObjectName(QStringLiteral("photoVisitPicker"));
        sheet->setMaximumHeightShare(0.82);
        // Starts at -1 for "nothing picked", since 0 is a valid row. A sheet closed without a tap
        // therefore ends the flow.
        auto picked = std::make_shared<int>(-1);
        for (qsizetype index = 0; index < groups.size(); ++index) {
            auto *row = new MobileTapRow;
            row->setObjectName(QStringLiteral("photoVisitGroup"));
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(insets::row);
            auto *texts = new QVBoxLayout;
            texts->addWidget(sizedLabel(groups[index].title, 15, QFont::Bold, QStringLiteral("primary")));
            texts->addWidget(
                sizedLabel(site::photoGroupSubline(groups[index]), 12, QFont::Normal, QStringLiteral("secondary")));
            rowLayout->addLayout(texts, 1);
            rowLayout->addWidget(mobileSymbol(QStringLiteral("chevron_right"), photoMuted, 22));
            QObject::connect(row, &MobileTapRow::clicked, sheet, [sheet, picked, index] {
                *picked = int(index);
                sheet->accept();
            });
            column->addWidget(row);
        }
        co_await openMobileSheet(sheet);
        if (*picked < 0 || !at) {
            co_return;
        }
        chosen = groups[*picked];
    }
    // An empty string stands for success. The message is shown after the try block and only if the
    // context still exists.
    QString failure;
    try {
        auto building = buildSharedMobilePhotoLogPdf(services, project, chosen->entries, chosen->report, true);
        co_await std::move(building);
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    if (at && !failure.isEmpty()) {
        showTransientMessage(at, failure);
    }
}

// ---- inline image preview
// ------------------------------------------------------------------------

MobileZoomImage::MobileZoomImage(QImage image, QWidget *parent) : QWidget(parent), m_image(std::move(image)) {
    setObjectName(QStringLiteral("mobileZoomImage"));
    setMinimumSize(120, 120);
    setCursor(Qt::OpenHandCursor);
}

// The one place that sets the scale after construction, so the limits hold for wheel steps and for
// callers alike.
void MobileZoomImage::zoomTo(qreal scale) {
    m_scale = std::clamp(scale, minimumScale, maximumScale);
    update();
}

// Adds to the offset without a limit, so the image can be moved beyond the edges of the widget.
void MobileZoomImage::panBy(QPointF delta) {
    m_offset += delta;
    update();
}

void MobileZoomImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), siteColour(siteRole::lightField));
    if (m_image.isNull()) {
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // First fits the image into the widget, then applies the zoom, so a scale of 1 means "fully
    // visible". A 600 by 400 image in a 300 by 400 widget fits as 300 by 200; at scale 2 it is 600
    // by 400 and, with no offset, starts at (-150, 0).
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_scale;
    const QPointF centre = QRectF(rect()).center() + m_offset;
    painter.drawImage(QRectF(centre - QPointF(fitted.width(), fitted.height()) / 2, fitted), m_image);
}

void MobileZoomImage::wheelEvent(QWheelEvent *event) {
    // Steps multiply, so one notch in and one out cancel: 1 becomes 1.2 and then 1 again, unless a
    // limit cuts a step short.
    zoomTo(m_scale * (event->angleDelta().y() > 0 ? 1.2 : 1 / 1.2));
    // Accepting the event keeps it from going on to a parent, which might scroll at the same time.
    event->accept();
}

void MobileZoomImage::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_dragFrom = event->position();
    }
}

void MobileZoomImage::mouseMoveEvent(QMouseEvent *event) {
    if (m_dragFrom) {
        panBy(event->position() - *m_dragFrom);
        // The start moves along with the pointer, so each event adds just its own step. A drag
        // from x = 10 to 15 and then 22 adds 5 and 7, which is 12 in total.
        m_dragFrom = event->position();
    }
}

// An empty m_dragFrom means that no drag is running, so later moves are ignored until the next
// left press.
void MobileZoomImage::mouseReleaseEvent(QMouseEvent *) { m_dragFrom.reset(); }

// Opens the preview and returns at once, without waiting for it to close. The dialog deletes
// itself on closing, so callers have nothing to release. Bytes that aren't a readable image give a
// null QImage, and the preview then shows the plain background.
void showMobileInlineImagePreview(QWidget *context, const QByteArray &imageBytes, const QString &title) {
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new QDialog(window, Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("mobileInlineImagePreview"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    PellorinTheme::applyTo(dialog, PellorinTheme::dark());
    dialog->setAutoFillBackground(true);
    // Taken after the theme has been applied, so the dark colours stay and just the window colour
    // is replaced.
    QPalette dark = dialog->palette();
    dark.setColor(QPalette::Window, QColor::fromRgba(siteRole::sheet));
    dialog->setPalette(dark);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    auto *header = new QHBoxLayout;
    auto *heading = sizedLabel(title, 16, QFont::Bold, QStringLiteral("primary"));
    heading->setObjectName(QStringLiteral("mobileInlineImageTitle"));
    heading->setMaximumHeight(heading->fontMetrics().lineSpacing() * 2 + 2);
    header->addWidget(heading, 1);
    auto *close = symbolButton(QStringLiteral("close"), QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("mobileInlineImageClose"));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::close);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(new MobileZoomImage(QImage::fromData(imageBytes)), 1);
    if (window) {
        // Leaves a 16 wide border of the window visible on each side: a 400 by 800 window gives a
        // preview of 368 by 768. Without a window the dialog keeps the size and place that Qt
        // chooses.
        dialog->setGeometry(window->geometry().adjusted(16, 16, -16, -16));
    }
    dialog->open();
}

void registerSitePhotoLogScreen() {
    // The screen is created without services, so its constructor supplies the default functions
    // and takes the port from the provider container.
    registerSiteScreen(site::SiteScreen::photoLog,
                       [](const SiteScreenContext &context) { return new MobilePhotoLogScreen(context); });
}

} // namespace pellorin::site
