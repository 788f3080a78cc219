/*
 * Shows record photos grouped by day and creates a day's tiles only while that day is open. The
 * gallery makes one group per day; the group's header toggles it, and each tile starts decoding
 * its photo on a worker thread as soon as it is constructed. The finished image comes back to the
 * tile through a guarded pointer, so closing a day midway just drops the result. roundedPicture
 * then draws either the photo or a broken-picture symbol.
 */
#include "features/records/presentation/photo_evidence_gallery.h"
#include <QCoreApplication>
#include "features/records/data/records_logging.h"
#include "async/detach.h"

#include "core/theme/pellorin_theme.h"
#include "core/theme/portal_palette.h"
#include "core/theme/series_palette.h"
#include "features/records/domain/cover_tile.h"
#include "features/records/domain/inline_images.h"
#include "features/records/domain/record_register.h"
#include "features/records/domain/record_text.h"
#include "features/records/presentation/record_view_parts.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {

constexpr QRgb brokenPictureFill = reviewpalette::brokenFill;
constexpr QRgb brokenPictureInk = reviewpalette::muted;

// Runs on a pool thread, so it works with QImage and leaves QPixmap to the GUI thread. A photo
// that is not an inline image, or does not decode, ends as a null image.
QImage decodeEvidencePhoto(const QString &photo) {
    const std::optional<QByteArray> bytes = records::inlineImageBytes(photo);
    return bytes ? records::decodeCoverTile(*bytes, PhotoEvidenceTile::decodedSize) : QImage();
}

QCoro::Task<> decodeTilePicture(QPointer<PhotoEvidenceTile> tile, QString photo,
                                std::function<void(PhotoEvidenceTile *, const QImage &)> show) {
    QFuture<QImage> decoding = QtConcurrent::run(decodeEvidencePhoto, photo);
    // The wait does not block the event loop, and the coroutine resumes on the thread that
    // awaited, which is where widgets may be touched.
    const QImage image = co_await decoding;
    // The tile may have been deleted during the wait; the QPointer is null then and the image is
    // discarded.
    if (tile) {
        show(tile, image);
    }
}

QPixmap roundedPicture(const QImage &image, QSize size, qreal ratio) {
    // Allocated in device pixels but painted in logical ones: a 160x120 tile at ratio 2 gets a
    // 320x240 pixmap, and the corner radius of 10 covers 20 device pixels.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, and the corners outside the clip are not painted
    // later, so they have to be cleared here.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), 10, 10);
    painter.setClipPath(clip);
    if (image.isNull()) {
        painter.fillRect(QRectF(QPointF(0, 0), size), QColor::fromRgba(brokenPictureFill));
        const QPixmap icon = materialPixmap(u"broken_image", QColor::fromRgba(brokenPictureInk), 30);
        // A pixmap's width counts device pixels, so it is divided by its ratio before centring: 60
        // pixels at ratio 2 take up 30.
        painter.drawPixmap(QPointF((size.width() - icon.width() / icon.devicePixelRatio()) / 2,
                                   (size.height() - icon.height() / icon.devicePixelRatio()) / 2),
                           icon);
    } else {
        // The decoded picture already has the tile's proportions: fill it.
        painter.drawImage(QRectF(QPointF(0, 0), size), image);
    }
    return pixmap;
}

} // namespace

PhotoEvidenceTile::PhotoEvidenceTile(records::PhotoEvidenceItem item, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("photo-evidence-tile"));
    setFixedWidth(pictureSize.width());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("photo-evidence-picture"));
    m_picture->setFixedSize(pictureSize);
    // Adding the label to the layout also gives it this tile as parent, which then owns it.
    column->addWidget(m_picture);

    const ProjectActionItem &record = item.record;
    auto *when = new QLabel(records::recordTime(record.createdAt) + QStringLiteral(" / ") + record.displayReference());
    when->setObjectName(QStringLiteral("photo-evidence-when"));
    setStyleRole(when, "textRole", QStringLiteral("caption"));
    column->addWidget(when);
    auto *title = new QLabel;
    title->setObjectName(QStringLiteral("photo-evidence-title"));
    title->setWordWrap(true);
    // At most two lines: the label is held to two lines' height and the text elided to fit them.
    const QFontMetrics metrics(title->font());
    // The budget is two line widths less one average character, since wrapping at a word leaves
    // some of the first line empty. With a width of 160 and an average of 7 that is 313.
    title->setText(
        metrics.elidedText(record.title, Qt::ElideRight, pictureSize.width() * 2 - metrics.averageCharWidth()));
    title->setMaximumHeight(metrics.lineSpacing() * 2);
    column->addWidget(title);
    auto *category = new QLabel;
    category->setObjectName(QStringLiteral("photo-evidence-category"));
    category->setText(QFontMetrics(category->font()).elidedText(record.category, Qt::ElideRight, pictureSize.width()));
    QPalette palette = category->palette();
    palette.setColor(QPalette::WindowText, seriesColour(records::categoryHue(record.category)));
    category->setPalette(palette);
    column->addWidget(category);

    m_picture->setPixmap(roundedPicture(QImage(QSize(1, 1), QImage::Format_ARGB32_Premultiplied), pictureSize, 1.0));
    // The tile is handed over as a guarded pointer, and the callback receives the live tile as an
    // argument instead of capturing it, so nothing holds a raw pointer across the decode.
    async::detach(decodeTilePicture(this, item.photo,
                                    [](PhotoEvidenceTile *tile, const QImage &image) { tile->showPicture(image); }),
                  QCoreApplication::instance(), lcRecords);
}

// Ready means that decoding has finished, even if it failed; m_broken tells the two outcomes
// apart.
void PhotoEvidenceTile::showPicture(const QImage &image) {
    m_ready = true;
    m_broken = image.isNull();
    // The screen ratio is read when the picture arrives, not in the constructor, where the tile
    // has no place in a window yet.
    m_picture->setPixmap(roundedPicture(image, pictureSize, devicePixelRatioF()));
}

// Builds the header only, so a day starts closed and costs no decoding. The group is moved into
// m_group first, and the body must read it from there.
PhotoEvidenceDateGroup::PhotoEvidenceDateGroup(
    records::PhotoEvidenceGroup group, std::function<void(const QDate &, const QList<ProjectActionItem> &)> onExport,
    QWidget *parent)
    : QWidget(parent), m_group(std::move(group)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    m_header = new QPushButton;
    m_header->setObjectName(QStringLiteral("photo-day-") + m_group.date.toString(QStringLiteral("yyyy-MM-dd")));
    m_header->setFlat(true);
    m_header->setCursor(Qt::PointingHandCursor);
    // A push button takes its size hint from its own text and icon, not from a layout placed
    // inside it, so the height is set explicitly.
    m_header->setMinimumHeight(44);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(space::items, space::tight, space::items, space::tight);
    row->addWidget(registerSymbol(QStringLiteral("calendar_today"), PortalTheme::bodyText(this, true), 18));
    row->addWidget(headingLabel(records::recordDateHeading(m_group.date)), 1);
    auto *count = new QLabel(records::photoCountText(m_group.items.size()));
    count->setObjectName(QStringLiteral("photo-day-count"));
    setStyleRole(count, "textRole", QStringLiteral("muted"));
    row->addWidget(count);
    PellorinButton *pdf = outlinedButton(QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"));
    pdf->setObjectName(QStringLiteral("photo-day-pdf"));
    const QDate day = m_group.date;
    // The day and its records are copied into the handler, so an export does not depend on later
    // changes to the group.
    const QList<ProjectActionItem> dayRecords = records::photoEvidenceRecords(m_group);
    // The PDF button sits inside the header but takes its own clicks, so exporting does not also
    // open or close the day. An empty callback makes the click do nothing.
    connect(pdf, &QPushButton::clicked, this, [onExport, day, dayRecords] {
        if (onExport) {
            onExport(day, dayRecords);
        }
    });
    row->addWidget(pdf);
    m_arrow = registerSymbol(QStringLiteral("expand_more"), PortalTheme::bodyText(this), 22);
    row->addWidget(m_arrow);
    connect(m_header, &QPushButton::clicked, this, [this] { setExpanded(!expanded()); });
    column->addWidget(m_header);
}

void PhotoEvidenceDateGroup::setExpanded(bool open) {
    // Opening twice would overwrite m_tiles and leave the first set of tiles behind in the layout.
    if (open == expanded()) {
        return;
    }
    m_arrow->setPixmap(materialPixmap(open ? u"expand_less" : u"expand_more", PortalTheme::bodyText(this), 22));
    if (!open) {
        // Deleting the holder removes it from the layout and frees its tiles with their pictures.
        // The pointer must be cleared because tiles() tests it. Opening the day again builds new
        // tiles, which decode anew.
        delete m_tiles;
        m_tiles = nullptr;
        return;
    }
    m_tiles = new QWidget;
    m_tiles->setObjectName(QStringLiteral("photo-day-tiles"));
    auto *flow = new FlowLayout(m_tiles, 12);
    flow->setContentsMargins(insets::flush);
    for (const records::PhotoEvidenceItem &item : m_group.items) {
        flow->addWidget(new PhotoEvidenceTile(item));
    }
    // The cast holds because the constructor installs a QVBoxLayout; changing the layout type
    // there means changing this line.
    static_cast<QVBoxLayout *>(layout())->addWidget(m_tiles);
}

QList<PhotoEvidenceTile *> PhotoEvidenceDateGroup::tiles() const {
    // Relies on the tiles being direct children of the holder, which adding them to its layout
    // makes them. A closed day gives an empty list.
    return m_tiles ? m_tiles->findChildren<PhotoEvidenceTile *>(Qt::FindDirectChildrenOnly)
                   : QList<PhotoEvidenceTile *>();
}

// Groups the records once, during construction, and gives each day widget its own copy of its
// group.
PhotoEvidenceGallery::PhotoEvidenceGallery(Inputs inputs, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("photo-evidence-gallery"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(space::items);
    column->addWidget(new PanelHeader(QStringLiteral("photo_camera"), QStringLiteral("Photo Evidence"),
                                      QStringLiteral("All record photos grouped by the date they were uploaded.")));
    const QList<records::PhotoEvidenceGroup> groups = records::photoEvidenceGroups(inputs.records);
    if (groups.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("No photo evidence has been added yet."));
        empty->setObjectName(QStringLiteral("photo-evidence-empty"));
        setStyleRole(empty, "textRole", QStringLiteral("muted"));
        column->addWidget(empty);
    }
    for (const records::PhotoEvidenceGroup &group : groups) {
        auto *day = new PhotoEvidenceDateGroup(group, inputs.onExportDay);
        m_groups.append(day);
        column->addWidget(day);
    }
    // Without a callback there is no button, so the handler below can call it unchecked.
    if (inputs.onLoadMore) {
        PellorinButton *more = outlinedButton(QStringLiteral("Load 200 older photos"), QStringLiteral("expand_more"));
        more->setObjectName(QStringLiteral("photo-evidence-load-more"));
        // Copied out because inputs is a parameter and is gone by the time the button is clicked.
        const auto onLoadMore = inputs.onLoadMore;
        connect(more, &QPushButton::clicked, this, [onLoadMore] { onLoadMore(); });
        column->addWidget(more, 0, Qt::AlignHCenter);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(content, QMargins(18, 18, 18, 18), true));
    // The light theme is passed whatever theme the application uses.
    PellorinTheme::applyTo(this, PellorinTheme::light());
}

} // namespace pellorin
