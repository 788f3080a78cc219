/*
 * Shows record photos in groups by day, each of which can be opened to reveal its tiles. Records
 * are grouped by date, each day lays its items over a row model, and the model's signals insert,
 * move, replace or remove single tiles. Tiles exist just while their day is open, and each decodes
 * its picture on a worker thread and shows it when ready. New inputs are merged into the existing
 * days, so an open day stays open; when the surrounding layout would have to change, the gallery
 * declines and is left as it was.
 */
#include "features/project_records/presentation/photo_evidence_gallery.h"
#include <QCoreApplication>
#include "model/records/data/records_logging.h"
#include "async/detach.h"

#include "core/theme/pellorin_theme.h"
#include "core/theme/portal_palette.h"
#include "core/theme/series_palette.h"
#include "model/records/domain/cover_tile.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/record_text.h"
#include "features/project_records/presentation/record_view_parts.h"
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

#include <algorithm>

namespace pellorin::project_records {

namespace {

constexpr QRgb brokenPictureFill = reviewpalette::brokenFill;
constexpr QRgb brokenPictureInk = reviewpalette::muted;

// Runs on a worker thread, so it must stay with QImage and keep away from widgets and QPixmap. A
// photo without inline bytes gives a null image, which is later drawn as a broken picture.
QImage decodeEvidencePhoto(const QString &photo) {
    const std::optional<QByteArray> bytes = records::inlineImageBytes(photo);
    return bytes ? records::decodeCoverTile(*bytes, PhotoEvidenceTile::decodedSize) : QImage();
}

// The photo text is taken by value and the tile through a QPointer, since the day may be closed
// and its tiles deleted while the decoding runs. In that case the finished image is dropped.
QCoro::Task<> decodeTilePicture(QPointer<PhotoEvidenceTile> tile, QString photo,
                                std::function<void(PhotoEvidenceTile *, const QImage &)> show) {
    QFuture<QImage> decoding = QtConcurrent::run(decodeEvidencePhoto, photo);
    const QImage image = co_await decoding;
    if (tile) {
        show(tile, image);
    }
}

// Draws in logical coordinates on a pixmap enlarged by `ratio`: a 100 by 100 picture at ratio 2
// has 200 by 200 device pixels. The transparent fill is needed because the clip leaves the rounded
// corners unpainted.
QPixmap roundedPicture(const QImage &image, QSize size, qreal ratio) {
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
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
        // The icon's pixel size is divided by its own ratio to get its logical size: 60 pixels at
        // ratio 2 count as 30, so in a picture 200 wide it starts at (200 - 30) / 2 = 85.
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

PhotoEvidenceTile::PhotoEvidenceTile(PhotoEvidenceItem item, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("photo-evidence-tile"));
    setFixedWidth(pictureSize.width());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("photo-evidence-picture"));
    m_picture->setFixedSize(pictureSize);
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
    // Allows two line widths less one average character, as wrapping at a word leaves some of the
    // first line unused. At a width of 200 and an average of 7, the text is elided to 393 pixels.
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
    // The task is tied to the application object rather than to the tile, because a tile may be
    // deleted before its picture arrives; the guarded pointer inside the coroutine covers that
    // case.
    async::detach(decodeTilePicture(this, item.photo,
                                    [](PhotoEvidenceTile *tile, const QImage &image) { tile->showPicture(image); }),
                  QCoreApplication::instance(), lcRecords);
}

// Called once the decoding has ended, whether or not it worked: a null image marks the tile as
// broken but still ready. The pixel ratio is read now, when the tile is normally already on its
// screen.
void PhotoEvidenceTile::showPicture(const QImage &image) {
    m_ready = true;
    m_broken = image.isNull();
    m_picture->setPixmap(roundedPicture(image, pictureSize, devicePixelRatioF()));
}

QVariant PhotoEvidenceRowsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || role != Qt::DisplayRole) {
        return {};
    }
    return m_rows.at(index.row()).record.title;
}

// Hands the new list to the model along with a key that identifies a row and a test for whether it
// is unchanged.
void PhotoEvidenceRowsModel::setItems(const QList<PhotoEvidenceItem> &items) {
    layOver(
        items,
        [](const PhotoEvidenceItem &item) {
            // One record can have several photos, so the index is part of the key. The separator
            // keeps id "r1" with index 12 apart from id "r11" with index 2.
            return item.record.id + QLatin1Char('\x1f') + QString::number(item.index);
        },
        [](const PhotoEvidenceItem &a, const PhotoEvidenceItem &b) {
            return a.photo == b.photo && a.record.toRowWithIdentity() == b.record.toRowWithIdentity();
        });
}

// Starts closed: the header and the model exist from the beginning, while the tiles wait for
// setExpanded(true). The model is filled before its signals are connected, so the first items
// cause no tile work.
PhotoEvidenceDateGroup::PhotoEvidenceDateGroup(
    PhotoEvidenceGroup group, std::function<void(const QDate &, const QList<ProjectActionItem> &)> onExport,
    QWidget *parent)
    : QWidget(parent), m_group(std::move(group)), m_onExport(std::move(onExport)) {
    m_model = new PhotoEvidenceRowsModel(this);
    m_model->setItems(m_group.items);
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { insertTiles(first, last); });
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { removeTiles(first, last); });
    connect(m_model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int, const QModelIndex &, int destination) {
                // One row at a time: its tile goes to its new place.
                if (!m_tiles) {
                    return;
                }
                // Qt gives the destination as a position counted before the move. Moving row 1
                // behind row 3 reports 4, but once the tile has been taken out the right index is
                // 3. Moving up needs no correction: row 3 to the front of row 1 reports 1.
                const int to = destination > first ? destination - 1 : destination;
                PhotoEvidenceTile *tile = m_tileList.takeAt(first);
                m_tileList.insert(to, tile);
                m_flow->removeWidget(tile);
                m_flow->insertWidget(to, tile);
            });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                    // A tile cannot be given a new item, so it is replaced by a fresh one at the
                    // same row, which starts its decoding again.
                    removeTiles(row, row);
                    insertTiles(row, row);
                }
            });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    m_header = new QPushButton;
    m_header->setObjectName(QStringLiteral("photo-day-") + m_group.date.toString(QStringLiteral("yyyy-MM-dd")));
    m_header->setFlat(true);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setMinimumHeight(44);
    // The row is laid out inside the button, so the whole line toggles the day, while the PDF
    // button within it handles its own clicks.
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(space::items, space::tight, space::items, space::tight);
    row->addWidget(registerSymbol(QStringLiteral("calendar_today"), PortalTheme::bodyText(this, true), 18));
    row->addWidget(headingLabel(records::recordDateHeading(m_group.date)), 1);
    m_count = new QLabel(photoCountText(m_group.items.size()));
    m_count->setObjectName(QStringLiteral("photo-day-count"));
    setStyleRole(m_count, "textRole", QStringLiteral("muted"));
    row->addWidget(m_count);
    PellorinButton *pdf = outlinedButton(QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"));
    pdf->setObjectName(QStringLiteral("photo-day-pdf"));
    // The day's records as they are when pressed.
    connect(pdf, &QPushButton::clicked, this, [this] {
        if (m_onExport) {
            m_onExport(m_group.date, photoEvidenceRecords(m_group));
        }
    });
    row->addWidget(pdf);
    m_arrow = registerSymbol(QStringLiteral("expand_more"), PortalTheme::bodyText(this), 22);
    row->addWidget(m_arrow);
    connect(m_header, &QPushButton::clicked, this, [this] { setExpanded(!expanded()); });
    column->addWidget(m_header);
}

void PhotoEvidenceDateGroup::setExpanded(bool open) {
    if (open == expanded()) {
        return;
    }
    m_arrow->setPixmap(materialPixmap(open ? u"expand_less" : u"expand_more", PortalTheme::bodyText(this), 22));
    if (!open) {
        // Deleting the container deletes its tiles and its flow layout too, so the layout pointer
        // and the tile list must be cleared along with it or they would dangle.
        delete m_tiles;
        m_tiles = nullptr;
        m_flow = nullptr;
        m_tileList.clear();
        return;
    }
    m_tiles = new QWidget;
    m_tiles->setObjectName(QStringLiteral("photo-day-tiles"));
    m_flow = new FlowLayout(m_tiles, 12);
    m_flow->setContentsMargins(insets::flush);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_tiles);
    // Tiles are made from the model as it stands, which brings in the changes that arrived while
    // the day was closed.
    if (m_model->rowCount() > 0) {
        insertTiles(0, m_model->rowCount() - 1);
    }
}

// While the day is open, the model rows, m_tileList and the flow layout keep the same order, so
// one index serves all three. Going upwards makes each insert position valid. A closed day has
// nothing to update.
void PhotoEvidenceDateGroup::insertTiles(int first, int last) {
    if (!m_tiles) {
        return;
    }
    for (int row = first; row <= last; ++row) {
        auto *tile = new PhotoEvidenceTile(m_model->row(row));
        m_tileList.insert(row, tile);
        m_flow->insertWidget(row, tile);
    }
}

void PhotoEvidenceDateGroup::removeTiles(int first, int last) {
    if (!m_tiles) {
        return;
    }
    // Goes backwards so that removing a tile does not shift those still to be removed: rows 2 to 4
    // go as 4, 3, 2.
    for (int row = last; row >= first; --row) {
        PhotoEvidenceTile *tile = m_tileList.takeAt(row);
        m_flow->removeWidget(tile);
        delete tile;
    }
}

// Expects a group with the same date, as the heading and object name are not rewritten; setInputs
// picks the day by date. Tiles are touched through the model's signals alone, so unchanged photos
// keep their decoded pictures.
void PhotoEvidenceDateGroup::setGroup(PhotoEvidenceGroup group,
                                      std::function<void(const QDate &, const QList<ProjectActionItem> &)> onExport) {
    m_group = std::move(group);
    m_onExport = std::move(onExport);
    m_count->setText(photoCountText(m_group.items.size()));
    m_model->setItems(m_group.items);
}

PhotoEvidenceGallery::PhotoEvidenceGallery(Inputs inputs, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("photo-evidence-gallery"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    m_column = column;
    column->setSpacing(space::items);
    column->addWidget(new PanelHeader(QStringLiteral("photo_camera"), QStringLiteral("Photo Evidence"),
                                      QStringLiteral("All record photos grouped by the date they were uploaded.")));
    const QList<PhotoEvidenceGroup> groups = photoEvidenceGroups(inputs.records);
    // These two flags record which fixed parts were built, the empty notice and the load button.
    // setInputs compares them with new inputs to see whether the layout still fits.
    m_empty = groups.isEmpty();
    m_loadMore = bool(inputs.onLoadMore);
    if (groups.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("No photo evidence has been added yet."));
        empty->setObjectName(QStringLiteral("photo-evidence-empty"));
        setStyleRole(empty, "textRole", QStringLiteral("muted"));
        column->addWidget(empty);
    }
    // The column index of the first day. Day i belongs at m_firstDay + i, with the load button, if
    // there is one, after the last day.
    m_firstDay = column->count();
    for (const PhotoEvidenceGroup &group : groups) {
        auto *day = new PhotoEvidenceDateGroup(group, inputs.onExportDay);
        m_groups.append(day);
        column->addWidget(day);
    }
    if (inputs.onLoadMore) {
        PellorinButton *more = outlinedButton(QStringLiteral("Load 200 older photos"), QStringLiteral("expand_more"));
        more->setObjectName(QStringLiteral("photo-evidence-load-more"));
        const auto onLoadMore = inputs.onLoadMore;
        connect(more, &QPushButton::clicked, this, [onLoadMore] { onLoadMore(); });
        column->addWidget(more, 0, Qt::AlignHCenter);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(content, insets::panel, true));
    PellorinTheme::applyTo(this, PellorinTheme::light());
}

// Returns false before changing anything if the empty notice or the load button would have to
// appear or go away. Otherwise it updates in place and returns true.
bool PhotoEvidenceGallery::setInputs(Inputs inputs) {
    const QList<PhotoEvidenceGroup> groups = photoEvidenceGroups(inputs.records);
    if (groups.isEmpty() != m_empty || bool(inputs.onLoadMore) != m_loadMore) {
        return false;
    }
    QList<PhotoEvidenceDateGroup *> next;
    for (const PhotoEvidenceGroup &group : groups) {
        // Matching by date lets a day that is still present keep its widget, and with it its open
        // state and tiles.
        const auto kept = std::find_if(m_groups.cbegin(), m_groups.cend(), [&group](const PhotoEvidenceDateGroup *day) {
            return day->date() == group.date;
        });
        if (kept != m_groups.cend()) {
            (*kept)->setGroup(group, inputs.onExportDay);
            next.append(*kept);
        } else {
            auto *day = new PhotoEvidenceDateGroup(group, inputs.onExportDay);
            // The constructor themes the gallery once, so a day created afterwards has to be
            // themed by itself.
            PellorinTheme::applyTo(day, PellorinTheme::light());
            next.append(day);
        }
    }
    // Days that have gone are removed before the order is fixed, so that the positions below count
    // just the days that stay.
    for (PhotoEvidenceDateGroup *day : std::as_const(m_groups)) {
        if (!next.contains(day)) {
            m_column->removeWidget(day);
            delete day;
        }
    }
    for (int i = 0; i < next.size(); ++i) {
        // A new day has index -1 and is always inserted. With days A and B at 1 and 2 and a new
        // day N in front, N goes to 1, which pushes A and B to 2 and 3, where they already belong
        // and are not touched.
        if (m_column->indexOf(next.at(i)) != m_firstDay + i) {
            m_column->removeWidget(next.at(i));
            m_column->insertWidget(m_firstDay + i, next.at(i));
        }
    }
    m_groups = next;
    return true;
}

} // namespace pellorin::project_records
