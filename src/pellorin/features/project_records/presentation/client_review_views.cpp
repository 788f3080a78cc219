/*
 * Builds the Qt widgets that show snag records: plan insets, evidence photos, a full plan with
 * numbered markers, response history and small card parts. Photos arrive as strings in record
 * fields; records::safeInlineImageBytes turns them into bytes, and an entry it refuses gets no
 * picture. ShownPicture draws the plans, while photos become covering tiles that open a preview on
 * a click. Panels take their rounded fill from ReviewBox. Rows that can stack compare their width
 * with a threshold in resizeEvent and refill their box layout in arrange(). Builder functions
 * return widgets without a parent, so the caller must place or own them.
 */
#include "features/project_records/presentation/client_review_views.h"
#include <QCoreApplication>
#include "model/records/data/records_logging.h"
#include "async/detach.h"

#include "features/project_records/domain/client_review.h"
#include "model/records/domain/cover_tile.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/snag_meta.h"
#include "features/project_records/presentation/photo_evidence_preview.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include "core/theme/contrast.h"
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace {

constexpr int insetMarkerDiameter = 30;
constexpr int planMarkerDiameter = 24;
// Widths in pixels below which the columns go on top of each other. The comparison is strict: an
// evidence grid 979 wide is stacked, one 980 wide stands side by side, and the full plan switches
// in the same way at 900.
constexpr int stackedBelow = 980;
constexpr int planStackedBelow = 900;

// Keeps the alpha bits of the value, unlike the QColor constructor that takes a QRgb and makes it
// opaque. A palette entry must therefore carry its alpha: one whose top byte is zero would come
// out fully transparent.
QColor rgb(QRgb value) { return QColor::fromRgba(value); }

QLabel *iconLabel(const QString &symbol, QColor colour, int size) {
    auto *label = new QLabel;
    label->setPixmap(materialPixmap(symbol, colour, size));
    label->setFixedSize(size, size);
    return label;
}

QWidget *accentBar(QColor colour, int height = 20) {
    auto *bar = new ReviewBox(colour, colour, 2);
    bar->setFixedSize(4, height);
    return bar;
}

// A bar, a heavy title and an optional second text on one line, cut with an ellipsis.
QWidget *panelHeading(QColor colour, const QString &title, const QString &second = QString()) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::related);
    layout->addWidget(accentBar(colour));
    layout->addWidget(reviewLabel(title, 16, true, rgb(reviewpalette::ink), false));
    if (!second.isEmpty()) {
        QLabel *tail = reviewLabel(second, 13, false, rgb(reviewpalette::muted), false);
        tail->setObjectName(QStringLiteral("panel-heading-second"));
        tail->setMinimumWidth(0);
        // The Ignored policy keeps the length of this text out of the width the row asks for, so a
        // long drawing title cannot widen the whole panel. The text gets whatever room is left
        // after the title, and the tooltip holds it in full.
        tail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        tail->setToolTip(second);
        layout->addWidget(tail, 1);
    } else {
        layout->addStretch(1);
    }
    return row;
}

// Stands in for a photo that could not be decoded. The fill has to come first because a new
// QPixmap holds undefined pixels; the icon then goes in the middle, half of the spare width and
// height from each edge.
QPixmap brokenPicture(QSize size) {
    QPixmap picture(size);
    picture.fill(rgb(reviewpalette::brokenFill));
    QPainter painter(&picture);
    const QPixmap icon = materialPixmap(u"broken_image", rgb(reviewpalette::muted), 28);
    painter.drawPixmap((size.width() - icon.width()) / 2, (size.height() - icon.height()) / 2, icon);
    return picture;
}

// Fills the box with the image, cut to rounded corners. The placement is worked out for a box at
// the origin, hence the shift by the box's top left corner. Saving and restoring the painter keeps
// the clip from cutting what the caller draws next, such as the badge on a photo tile.
void drawCovering(QPainter &painter, const QRectF &box, const QImage &image, qreal radius) {
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.save();
    painter.setClipPath(clip);
    const CoverPlacement placement = planInsetCoverPlacement(box.size(), image.size(), std::nullopt);
    painter.drawImage(placement.picture.translated(box.topLeft()), image);
    painter.restore();
}

// Draws the shadow first, then the disc, then the number, each over the last. The disc's radius is
// one less than half the diameter because half of the 2 pixel outline falls outside it: for
// diameter 30 the ellipse has radius 14 and the outline ends at 15. The shadow has radius 16 and
// sits 1.5 lower, so it reaches 17.5 below the centre. A widget that holds a marker needs that
// extra room.
void paintMarker(QPainter &painter, const QPointF &centre, int diameter, QColor colour, int number, int textSize) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = diameter / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(overlaypalette::markerShadow));
    painter.drawEllipse(centre + QPointF(0, 1.5), radius + 1, radius + 1);
    painter.setBrush(colour);
    painter.setPen(QPen(rgb(overlaypalette::onColour), 2));
    painter.drawEllipse(centre, radius - 1, radius - 1);
    QFont font = painter.font();
    font.setPixelSize(textSize);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(rgb(overlaypalette::onColour));
    painter.drawText(QRectF(centre.x() - radius, centre.y() - radius, diameter, diameter), Qt::AlignCenter,
                     QString::number(number));
    painter.restore();
}

// Keeps, in their order, the entries that are inline images and whose bytes are accepted. The
// result still holds the strings, so callers convert the one they show once more, but they can
// take the first entry knowing that it gave bytes here.
QStringList usablePhotos(const QStringList &entries) {
    QStringList usable;
    for (const QString &entry : entries) {
        if (records::isInlineImage(entry) && records::safeInlineImageBytes(entry)) {
            usable.append(entry);
        }
    }
    return usable;
}

// An evidence tile: a title strip in the colour over the photo tile, or the empty text.
QWidget *clientEvidenceTile(const QString &title, const std::optional<QByteArray> &bytes, const QString &emptyText,
                            QColor colour) {
    auto *tile = new ReviewBox(rgb(reviewpalette::card), rgb(reviewpalette::border));
    tile->setObjectName(QStringLiteral("client-evidence-tile"));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(space::hairline, space::hairline, space::hairline, space::hairline);
    column->setSpacing(space::none);
    QColor strip = colour;
    // The strip is an 8 percent wash of the colour. The title's ink is therefore chosen against
    // the wash laid over the card colour, which is what the eye sees behind the text, and not
    // against the full colour.
    strip.setAlphaF(0.08);
    auto *titleStrip = new ReviewBox(strip, strip, 8);
    auto *stripRow = new QHBoxLayout(titleStrip);
    stripRow->setContentsMargins(insets::chip);
    stripRow->addWidget(reviewLabel(
        title, 12, true, contrast::readableInk(colour, contrast::laidOver(strip, rgb(reviewpalette::card))), false));
    column->addWidget(titleStrip);
    if (bytes) {
        auto *photo = new ClientPhotoTile(*bytes, title);
        // ClientPhotoTile fixes its own width to 178 in its constructor, which sets both the
        // minimum and the maximum. Both have to be released here so that the photo can follow the
        // width of the evidence column.
        photo->setMinimumWidth(0);
        photo->setMaximumWidth(QWIDGETSIZE_MAX);
        column->addWidget(photo);
    } else {
        auto *empty = new QWidget;
        empty->setFixedHeight(176);
        auto *centre = new QVBoxLayout(empty);
        QLabel *text = reviewLabel(emptyText, 13, true, rgb(reviewpalette::muted));
        text->setAlignment(Qt::AlignCenter);
        centre->addWidget(text);
        column->addWidget(empty);
    }
    return tile;
}

// An encoded picture decoded only when it is first drawn, at the size it is drawn at (in device
// pixels), and again only when that size changes: a card never scrolled into view never decodes its
// picture, and a drawing is never held larger than it is shown. A plan crop made for showing is
// copied out of its drawing the same way, when first drawn, instead of being decoded.
class ShownPicture {
public:
    explicit ShownPicture(QByteArray bytes) : m_bytes(std::move(bytes)), m_size(records::uprightImageSize(m_bytes)) { }
    explicit ShownPicture(records::PlanCropRef crop) : m_crop(std::move(crop)), m_size(m_crop->size) { }
    // The picture's own upright size; invalid when the bytes are not a picture.
    QSize size() const { return m_size; }
    void draw(QPainter &painter, const QRectF &target, qreal pixelRatio) {
        // A picture with no valid size draws nothing, and so does an empty target. Past this point
        // the target has a positive width and height, so the wanted size is at least one pixel
        // each way and differs from the invalid size that m_decodedFor starts with. That is what
        // makes the first draw decode.
        if (!m_size.isValid() || m_size.isEmpty() || target.isEmpty()) {
            return;
        }
        // Rounded up so that the decoded picture is not short of the pixels it covers: a target of
        // 100.3 by 50 at a ratio of 1.5 asks for 151 by 75. The size is also the cache key, so
        // repaints at an unchanged size reuse m_decoded.
        const QSize wanted(int(std::ceil(target.width() * pixelRatio)), int(std::ceil(target.height() * pixelRatio)));
        if (wanted != m_decodedFor) {
            m_decoded = m_crop ? cropAt(*m_crop, wanted) : records::decodeForDrawingAt(m_bytes, wanted);
            m_decodedFor = wanted;
        }
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_decoded);
        painter.restore();
    }

private:
    // The crop reduced (never enlarged) to the size it is drawn at: averaged once here rather than
    // sampled by the painter, which would drop detail from a plan's thin lines.
    static QImage cropAt(const records::PlanCropRef &crop, QSize wanted) {
        const QImage picture = records::planCropPicture(crop);
        // Scaling happens only when both sides shrink. A crop of 2000 by 1500 wanted at 400 by 300
        // is reduced; wanted at 2400 by 300 it is returned as it is, and the painter fits it to
        // the target. Ignoring the aspect ratio gives exactly the wanted size, which already has
        // the target's shape apart from rounding.
        if (picture.width() <= wanted.width() || picture.height() <= wanted.height()) {
            return picture;
        }
        return picture.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // The order of these members matters. Members are initialised in the order they are declared,
    // and m_size is read from m_bytes in one constructor and from m_crop in the other, so both
    // must stay above it.
    QByteArray m_bytes;
    std::optional<records::PlanCropRef> m_crop;
    QSize m_size;
    QImage m_decoded;
    QSize m_decodedFor;
};

// The plan box of the full plan: the picture fitted inside and a marker on each located snag.
class FullPlanBox : public QWidget {
public:
    // The point is a fraction of the picture's width and height, not a pixel position, so it stays
    // right at whatever size the plan is shown.
    struct Marker {
        int number;
        QColor colour;
        QPointF point;
    };
    FullPlanBox(QByteArray plan, QList<Marker> markers) : m_plan(std::move(plan)), m_markers(std::move(markers)) {
        setObjectName(QStringLiteral("client-full-plan-box"));
    }
    // Worked out afresh from the current widget size on each call, so painting and the position
    // queries agree after a resize without any stored geometry.
    QRectF pictureRect() const { return planContainRect(QSizeF(size()), QSizeF(m_plan.size())); }
    // Turns each marker's fraction into a position in this box's coordinates. With the picture at
    // left 10, top 0 and 200 by 100 in size, the point (0.5, 0.25) lands at (110, 25). The list
    // has one entry for each marker in the same order, which paintEvent relies on when it reads
    // both lists by one index.
    QList<std::pair<int, QPointF>> centres() const {
        const QRectF picture = pictureRect();
        QList<std::pair<int, QPointF>> out;
        for (const Marker &marker : m_markers) {
            out.append({marker.number, QPointF(picture.left() + marker.point.x() * picture.width(),
                                               picture.top() + marker.point.y() * picture.height())});
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        m_plan.draw(painter, pictureRect(), devicePixelRatioF());
        const QList<std::pair<int, QPointF>> points = centres();
        for (qsizetype i = 0; i < m_markers.size(); ++i) {
            paintMarker(painter, points.at(i).second, planMarkerDiameter, m_markers.at(i).colour,
                        m_markers.at(i).number, 12);
        }
    }

private:
    ShownPicture m_plan;
    QList<Marker> m_markers;
};

const FullPlanBox *planBoxOf(const QWidget *canvas) {
    // FullPlanBox has no meta-object of its own: found by name, known by construction.
    QWidget *box = canvas ? canvas->findChild<QWidget *>(QStringLiteral("client-full-plan-box")) : nullptr;
    // The cast is unchecked, so the object name must stay reserved for FullPlanBox: another kind
    // of widget under that name inside the canvas would be read as the wrong type. A null canvas
    // or a failed search passes through as null, and callers test for it.
    return static_cast<const FullPlanBox *>(box);
}

// The inset's cut-out: the covering picture shifted so the marker's point is in view.
class InsetCutOut : public QWidget {
public:
    InsetCutOut(ShownPicture picture, QPointF marker, int number, QColor colour)
        : m_picture(std::move(picture)), m_marker(marker), m_number(number), m_colour(colour) {
        setObjectName(QStringLiteral("client-plan-inset-cut-out"));
        setMinimumWidth(120);
    }
    // The single source for where the picture and the marker go. Painting and the queries on
    // ClientSnagPlanInset both call it, so the reported marker centre is the drawn one. Positions
    // are relative to this cut-out.
    CoverPlacement placement() const {
        return planInsetCoverPlacement(QSizeF(size()), QSizeF(m_picture.size()), m_marker);
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        // The height follows from the width, which is known only once the layout has given one.
        // Fixing the height leads to another resize event; by then the minimum height already
        // matches, so the comparison ends the cycle.
        const int height = clientPlanInsetHeight(width());
        if (minimumHeight() != height) {
            setFixedHeight(height);
        }
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const CoverPlacement where = placement();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        painter.setClipPath(clip);
        // The target is the whole covering picture, which can reach beyond the widget, and
        // ShownPicture decodes for that full size. The clip is what cuts it down to the rounded
        // box.
        m_picture.draw(painter, where.picture, devicePixelRatioF());
        // Clipping ends before the marker is drawn so that a marker near a corner is not trimmed
        // by the rounding.
        painter.setClipping(false);
        if (where.point) {
            paintMarker(painter, *where.point, insetMarkerDiameter, m_colour, m_number, 13);
        }
    }

private:
    ShownPicture m_picture;
    QPointF m_marker;
    int m_number;
    QColor m_colour;
};

} // namespace

ReviewBox::ReviewBox(QColor fill, QColor border, qreal radius, QWidget *parent)
    : QFrame(parent), m_fill(std::move(fill)), m_border(std::move(border)), m_radius(radius) { }

void ReviewBox::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_border, 1));
    painter.setBrush(m_fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    QFrame::paintEvent(event);
}

QLabel *reviewLabel(const QString &text, int pixelSize, bool heavy, QColor colour, bool wrap) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(heavy ? QFont::Black : QFont::Normal);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Once set, the style sheet colour takes precedence over the palette, so changing the palette
    // alone later would not recolour the label. HexArgb keeps the colour's alpha in the string.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    label->setWordWrap(wrap);
    // Labels show text typed into records. Plain text format turns off Qt's automatic detection of
    // rich text, so characters that look like markup appear as they were typed and are not
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// --- Plan inset ----------------------------------------------------------------------------------

ClientSnagPlanInset::ClientSnagPlanInset(const records::SnagPlanInset &inset, QColor colour, QWidget *parent)
    : ReviewBox(rgb(reviewpalette::panelFill), rgb(reviewpalette::border), 8, parent) {
    setObjectName(QStringLiteral("client-plan-inset"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::related);
    column->addWidget(panelHeading(colour, QStringLiteral("Plan location"), inset.title));
    // A crop made for showing is preferred and is copied from its drawing when first painted;
    // without one, the inset's encoded bytes are decoded instead. Either way the cut-out takes
    // over the ShownPicture and does no picture work here beyond finding its size.
    m_cutOut = new InsetCutOut(inset.shownCrop ? ShownPicture(*inset.shownCrop) : ShownPicture(inset.imageBytes),
                               inset.marker, inset.number, colour);
    // A starting height for an assumed width of 400, so that the first layout pass has something
    // to work with. The cut-out replaces it with the height for its real width in its first resize
    // event.
    m_cutOut->setFixedHeight(clientPlanInsetHeight(400));
    column->addWidget(m_cutOut);
}

// Given in the cut-out's coordinates, not the panel's. When the placement has no point the result
// is (0, 0), which a caller cannot tell apart from a marker at the top left corner.
QPointF ClientSnagPlanInset::markerCentre() const {
    return static_cast<InsetCutOut *>(m_cutOut)->placement().point.value_or(QPointF());
}

QRectF ClientSnagPlanInset::pictureRect() const { return static_cast<InsetCutOut *>(m_cutOut)->placement().picture; }

// --- Evidence ------------------------------------------------------------------------------------

ClientSnagStackedEvidencePanel::ClientSnagStackedEvidencePanel(const QStringList &photos,
                                                               const QStringList &completionPhotos, QWidget *parent)
    : ReviewBox(rgb(reviewpalette::panelFill), rgb(reviewpalette::border), 8, parent) {
    setObjectName(QStringLiteral("client-snag-evidence"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::related);
    column->addWidget(reviewLabel(QStringLiteral("Snag evidence"), 16, true, rgb(reviewpalette::ink)));
    const QStringList original = usablePhotos(photos);
    const QStringList completion = usablePhotos(completionPhotos);
    // Only the first usable photo of each list is shown. When the original list is empty the tile
    // is still added with its empty text, whereas the completion tile is left out altogether.
    // m_titles records the tiles that were added, in the order they appear.
    const std::optional<QByteArray> first =
        original.isEmpty() ? std::nullopt : records::safeInlineImageBytes(original.first());
    column->addWidget(clientEvidenceTile(QStringLiteral("Original snag photo"), first,
                                         QStringLiteral("No original snag photo attached."),
                                         rgb(reviewpalette::originalPhoto)));
    m_titles.append(QStringLiteral("Original snag photo"));
    if (!completion.isEmpty()) {
        column->addWidget(clientEvidenceTile(QStringLiteral("Completion photo"),
                                             records::safeInlineImageBytes(completion.first()), QString(),
                                             rgb(reviewpalette::completionPhoto)));
        m_titles.append(QStringLiteral("Completion photo"));
    }
    column->addStretch(1);
}

// Stacks the owner, the instruction, the evidence note and the journal in one column. The first
// two are present for each record, with a fallback where the field has no text; the note and the
// journal add their caption only when there is something under it.
ClientSnagReviewDetailPanel::ClientSnagReviewDetailPanel(const ProjectActionItem &record, bool includeTradeComments,
                                                         QWidget *parent)
    : ReviewBox(rgb(reviewpalette::panelFill), rgb(reviewpalette::border), 8, parent) {
    setObjectName(QStringLiteral("client-snag-details"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::tight);
    const QColor ink = rgb(reviewpalette::ink);
    column->addWidget(reviewLabel(QStringLiteral("Trade / owner"), 12, true, rgb(reviewpalette::muted)));
    column->addWidget(reviewLabel(records::fallbackText(record.ownerName, record.ownerType), 22, true, ink));
    column->addSpacing(6);
    column->addWidget(reviewLabel(QStringLiteral("Snag instruction"), 12, true, rgb(reviewpalette::muted)));
    column->addWidget(reviewLabel(
        records::fallbackText(record.details, QStringLiteral("No snag instruction recorded.")), 18, true, ink));
    if (const std::optional<QString> note = records::text(record.evidenceNote)) {
        column->addSpacing(6);
        column->addWidget(reviewLabel(QStringLiteral("Evidence note"), 12, true, rgb(reviewpalette::muted)));
        column->addWidget(reviewLabel(*note, 13, false, ink));
    }
    const QString journal = records::formatActionJournal(record, includeTradeComments);
    // The journal can come back blank, for example as whitespace only, and then neither the
    // caption nor an empty box is added. includeTradeComments is handed to the formatter, so the
    // choice of what to leave out is made there and not in this panel.
    if (!journal.trimmed().isEmpty()) {
        column->addSpacing(6);
        column->addWidget(reviewLabel(QStringLiteral("Journal log"), 12, true, rgb(reviewpalette::muted)));
        auto *box = new ReviewBox(rgb(reviewpalette::card), rgb(reviewpalette::border));
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(space::related, space::related, space::related, space::related);
        QLabel *log = reviewLabel(journal, 12, false, ink);
        log->setObjectName(QStringLiteral("client-snag-journal"));
        inner->addWidget(log);
        column->addWidget(box);
    }
    column->addStretch(1);
}

ResponsiveRow::ResponsiveRow(int threshold, int spacing, QWidget *parent) : QWidget(parent), m_threshold(threshold) {
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(spacing);
}

// Takes the part as a child of the row, so the row deletes it. The part and its stretch go into
// two lists that share an index and must grow together. The minimum width is dropped to zero so
// that a part does not hold the row wider than its columns need. The layout is then rebuilt in the
// current mode.
void ResponsiveRow::addPart(QWidget *part, int stretch) {
    part->setParent(this);
    part->setMinimumWidth(0);
    m_parts.append(part);
    m_stretches.append(stretch);
    arrange(m_stacked);
}

void ResponsiveRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The layout is rebuilt only when the width crosses the threshold, so an ordinary resize costs
    // one comparison.
    const bool stacked = width() < m_threshold;
    if (stacked != m_stacked) {
        arrange(stacked);
    }
}

void ResponsiveRow::arrange(bool stacked) {
    m_stacked = stacked;
    while (m_layout->count() > 0) {
        // Deleting what takeAt returns frees only the layout item. The widget it stood for remains
        // a child of the row and is added again below.
        delete m_layout->takeAt(0);
    }
    m_layout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        // Stretch factors count only side by side; stacked parts get none and take the full width.
        // Top alignment keeps a short column at its own height, where no alignment would pull it
        // down to match the tallest one.
        m_layout->addWidget(m_parts.at(i), stacked ? 0 : m_stretches.at(i), stacked ? Qt::Alignment() : Qt::AlignTop);
    }
}

ClientSnagReviewEvidenceGrid::ClientSnagReviewEvidenceGrid(const ProjectActionItem &record,
                                                           const std::optional<records::SnagPlanInset> &inset,
                                                           const QStringList &photos,
                                                           const QStringList &completionPhotos,
                                                           bool includeTradeComments, QWidget *parent)
    : ResponsiveRow(stackedBelow, 12, parent) {
    setObjectName(QStringLiteral("client-snag-evidence-grid"));
    // The plan location takes a column only when the snag has one. With it the columns share the
    // width 3 to 3 to 4: a grid 1024 wide has 1000 left after two gaps of 12, giving 300, 300 and
    // 400 if the parts' minimum widths allow it. Without it the other two share 3 to 4.
    if (inset) {
        addPart(new ClientSnagPlanInset(*inset, rgb(statusToneDeepRgb(clientSnagStatusTone(record)))), 3);
    }
    addPart(new ClientSnagStackedEvidencePanel(photos, completionPhotos), 3);
    addPart(new ClientSnagReviewDetailPanel(record, includeTradeComments), 4);
}

ClientPhotoTile::ClientPhotoTile(const QByteArray &bytes, const QString &label, QWidget *parent)
    : ReviewBox(rgb(reviewpalette::card), rgb(reviewpalette::border), 8, parent), m_bytes(bytes), m_label(label) {
    setObjectName(QStringLiteral("client-photo-tile"));
    setFixedWidth(178);
    setCursor(Qt::PointingHandCursor);
    // Asks for a tile of twice the 176 by 112 it is drawn at, so that smooth drawing reduces the
    // picture. The full bytes are kept in m_bytes because the preview needs them rather than this
    // small copy.
    m_picture = records::decodeCoverTile(bytes, QSize(352, 224));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space::hairline, space::hairline, space::hairline, space::related);
    column->setSpacing(space::tight);
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("client-photo-picture"));
    picture->setFixedHeight(112);
    picture->setMinimumWidth(0);
    picture->setScaledContents(false);
    QPixmap shown;
    if (m_picture.isNull()) {
        shown = brokenPicture(QSize(176, 112));
    } else {
        shown = QPixmap(QSize(176, 112));
        shown.fill(Qt::transparent);
        // This painter must end before the pixmap is given to the label, and the end of the block
        // sees to that.
        QPainter painter(&shown);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawCovering(painter, QRectF(0, 0, 176, 112), m_picture, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(overlaypalette::badgeScrim));
        // The badge covers 146 to 170 across and 6 to 30 down, which leaves 6 pixels to the right
        // and top edges. Its 16 pixel icon starts at (150, 10), 4 pixels in on each side. A photo
        // that failed to decode gets no badge, though a click on it still opens the preview.
        painter.drawRoundedRect(QRectF(176 - 30, 6, 24, 24), 6, 6);
        painter.drawPixmap(176 - 26, 10, materialPixmap(u"open_in_full", rgb(overlaypalette::onColour), 16));
    }
    picture->setPixmap(shown);
    column->addWidget(picture);
    QLabel *caption = reviewLabel(label + QStringLiteral(" - click to enlarge"), 12, true, rgb(reviewpalette::ink));
    caption->setContentsMargins(space::related, space::none, space::related, space::none);
    caption->setObjectName(QStringLiteral("client-photo-caption"));
    column->addWidget(caption);
}

void ClientPhotoTile::mouseReleaseEvent(QMouseEvent *event) {
    // Acts on release and only inside the tile, so a press can be called off by dragging away.
    // Clicks on the picture and the caption get here too, since a plain QLabel leaves mouse events
    // to its parent.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        showClientPhotoPreview(this, m_bytes, m_label);
    }
    ReviewBox::mouseReleaseEvent(event);
}

ClientEvidencePanel::ClientEvidencePanel(const QStringList &entries, QWidget *parent)
    : ReviewBox(rgb(reviewpalette::panelFill), rgb(reviewpalette::border), 8, parent) {
    setObjectName(QStringLiteral("client-evidence-panel"));
    QList<QByteArray> photos;
    // Sorts the entries three ways: text that is not an inline image becomes a reference, an
    // accepted image becomes a photo, and a refused image goes into neither list. If refused
    // images are all there is, the panel counts as empty.
    for (const QString &entry : entries) {
        if (!records::isInlineImage(entry)) {
            m_references.append(entry);
        } else if (const std::optional<QByteArray> bytes = records::safeInlineImageBytes(entry)) {
            photos.append(*bytes);
        }
    }
    m_photos = int(photos.size());
    // The wording for no evidence is used only when there are no references either. One photo
    // gives "1 photo attached", and a list of references alone gives "0 photos attached" above the
    // numbered references.
    m_summary = photos.isEmpty() && m_references.isEmpty()
                    ? QStringLiteral("No photo evidence attached")
                    : QString::number(m_photos) +
                          (m_photos == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")) +
                          QStringLiteral(" attached");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::related);
    column->addWidget(panelHeading(rgb(reviewpalette::evidence), QStringLiteral("Photo evidence"), m_summary));
    if (photos.isEmpty() && m_references.isEmpty()) {
        auto *empty = new ReviewBox(rgb(reviewpalette::card), rgb(reviewpalette::border));
        empty->setObjectName(QStringLiteral("client-evidence-empty"));
        auto *row = new QHBoxLayout(empty);
        row->setContentsMargins(space::items, space::items, space::items, space::items);
        row->addWidget(iconLabel(QStringLiteral("photo_library"), rgb(reviewpalette::muted), 20));
        row->addWidget(reviewLabel(QStringLiteral("No photos or evidence references have been attached to this item."),
                                   13, false, rgb(reviewpalette::muted)),
                       1);
        column->addWidget(empty);
    }
    if (!photos.isEmpty()) {
        auto *tiles = new QWidget;
        auto *flow = new FlowLayout(tiles, 10);
        flow->setContentsMargins(insets::flush);
        for (qsizetype i = 0; i < photos.size(); ++i) {
            // Photos are numbered among the accepted ones, not by their place in the entries: if
            // the first entry is a reference and the second a photo, that photo is still Photo 1.
            flow->addWidget(new ClientPhotoTile(photos.at(i), QStringLiteral("Photo ") + QString::number(i + 1)));
        }
        column->addWidget(tiles);
    }
    for (qsizetype i = 0; i < m_references.size(); ++i) {
        QLabel *line = reviewLabel(QString::number(i + 1) + QStringLiteral(". ") + m_references.at(i), 12, true,
                                   rgb(reviewpalette::referenceInk));
        line->setObjectName(QStringLiteral("client-evidence-reference"));
        column->addWidget(line);
    }
}

// --- Full plan -----------------------------------------------------------------------------------

ClientSnagPlanMarker::ClientSnagPlanMarker(int number, QColor colour, int diameter, QWidget *parent)
    : QWidget(parent), m_number(number), m_colour(std::move(colour)) {
    setObjectName(QStringLiteral("client-plan-marker"));
    // Leaves room for the shadow that paintMarker adds. For diameter 24 the widget is 26 by 28 and
    // paintEvent puts the centre at (13, 13); the shadow then spans the full width and ends at
    // 27.5, just inside the bottom edge. The size here and the arithmetic in paintEvent have to
    // change together.
    setFixedSize(diameter + 2, diameter + 4);
}

void ClientSnagPlanMarker::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintMarker(painter, QPointF(width() / 2.0, (height() - 2) / 2.0), width() - 2, m_colour, m_number, 12);
}

ClientSnagFullPlan::ClientSnagFullPlan(const ProjectActionItem &drawing, const QList<ProjectActionItem> &snags,
                                       QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("client-full-plan"));
    std::optional<QByteArray> bytes;
    // The first inline image decides. The search stops there even when its bytes are refused, and
    // the widget then hides itself.
    for (const QString &photo : drawing.photoUrls) {
        if (records::isInlineImage(photo)) {
            bytes = records::safeInlineImageBytes(photo);
            break;
        }
    }
    if (!bytes) {
        // Leaves before m_canvas, m_key and m_layout are created. That is why resizeEvent checks
        // m_canvas before calling arrange(), which uses all three, and why the position queries
        // can return empty results.
        hide();
        return;
    }
    QList<ProjectActionItem> sorted = snags;
    // Sorted on a copy, so the caller's list keeps its order. The stable sort leaves snags that
    // compare equal in the order given, so the same input gives the same key. Numbers are then
    // taken from this sorted list and used for both the markers and the key rows.
    std::stable_sort(sorted.begin(), sorted.end(), records::snagNumberSortsBefore);
    const QHash<QString, int> numbers = snagNumberMap(sorted);
    QList<FullPlanBox::Marker> markers;
    for (const ProjectActionItem &snag : sorted) {
        const int number = snagNumberIn(numbers, snag);
        const QColor colour = rgb(statusToneDeepRgb(clientSnagStatusTone(snag)));
        // A snag without a location gets no marker on the plan but keeps its number and its row in
        // the key, so the numbers on the plan can have gaps.
        if (const std::optional<QPointF> location = records::snagMetaForAction(snag).location) {
            markers.append({number, colour, *location});
        }
        // Plain text of each key row, such as "Item 3 Cracked tile" followed by the owner if there
        // is one. It is kept in m_keyRows beside the widgets built further down, which take the
        // same fields separately.
        QString row = QStringLiteral("Item ") + QString::number(number) + QStringLiteral(" ") + snag.title;
        if (const std::optional<QString> owner = records::text(snag.ownerName)) {
            row += QStringLiteral(" ") + *owner;
        }
        m_keyRows.append(row);
    }

    auto *canvas = new ReviewBox(rgb(reviewpalette::card), rgb(reviewpalette::border));
    canvas->setObjectName(QStringLiteral("client-full-plan-canvas"));
    auto *canvasColumn = new QVBoxLayout(canvas);
    canvasColumn->setContentsMargins(space::hairline, space::related, space::hairline, space::hairline);
    canvasColumn->setSpacing(space::related);
    QWidget *heading = panelHeading(rgb(reviewpalette::locationPlan), QStringLiteral("Location plan"), drawing.title);
    heading->setContentsMargins(space::related, space::none, space::related, space::none);
    canvasColumn->addWidget(heading);
    auto *box = new FullPlanBox(*bytes, markers);
    box->setFixedHeight(260);
    canvasColumn->addWidget(box);
    m_canvas = canvas;

    auto *key = new ReviewBox(rgb(reviewpalette::card), rgb(reviewpalette::border));
    key->setObjectName(QStringLiteral("client-plan-key"));
    auto *keyColumn = new QVBoxLayout(key);
    keyColumn->setContentsMargins(space::items, space::items, space::items, space::items);
    keyColumn->setSpacing(space::related);
    keyColumn->addWidget(reviewLabel(QStringLiteral("Plan key"), 16, true, rgb(reviewpalette::ink)));
    for (const ProjectActionItem &snag : sorted) {
        const int number = snagNumberIn(numbers, snag);
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(insets::flush);
        rowLayout->addWidget(new ClientSnagPlanMarker(number, rgb(statusToneDeepRgb(clientSnagStatusTone(snag)))), 0,
                             Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        texts->addWidget(
            reviewLabel(QStringLiteral("Item ") + QString::number(number), 12, true, rgb(reviewpalette::ink), false));
        QLabel *title = reviewLabel(snag.title, 12, false, rgb(reviewpalette::ink));
        // Caps the title at two lines in its own font, plus 2 pixels to spare: a line spacing of
        // 15 gives 32. A longer title is cut there, which keeps the key rows of similar height.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(title);
        if (const std::optional<QString> owner = records::text(snag.ownerName)) {
            QLabel *ownerLabel = reviewLabel(*owner, 11, false, rgb(reviewpalette::muted), false);
            ownerLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            texts->addWidget(ownerLabel);
        }
        rowLayout->addLayout(texts, 1);
        keyColumn->addWidget(row);
    }
    keyColumn->addStretch(1);
    m_key = key;

    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::items);
    // Has to come last, since arrange() uses the layout, the canvas and the key. It is also the
    // call that gives the canvas and the key their parent: until they are added to the layout
    // nothing owns them.
    arrange(true);
}

void ClientSnagFullPlan::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_canvas) {
        const bool stacked = width() < planStackedBelow;
        if (stacked != m_stacked) {
            arrange(stacked);
        }
    }
}

// Empties the layout and adds the same two widgets again; deleting the items does not delete the
// widgets. Side by side the plan and the key share the width 3 to 2, and the plan box rises from
// 260 to 340 pixels.
void ClientSnagFullPlan::arrange(bool stacked) {
    m_stacked = stacked;
    while (m_layout->count() > 0) {
        delete m_layout->takeAt(0);
    }
    m_layout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_layout->addWidget(m_canvas, stacked ? 0 : 3, stacked ? Qt::Alignment() : Qt::AlignTop);
    m_layout->addWidget(m_key, stacked ? 0 : 2, stacked ? Qt::Alignment() : Qt::AlignTop);
    if (auto *box = m_canvas->findChild<QWidget *>(QStringLiteral("client-full-plan-box"))) {
        box->setFixedHeight(stacked ? 260 : 340);
    }
}

// Pairs of item number and marker centre, in the plan box's own coordinates and in key order. They
// follow the current size, so values taken before a layout change are out of date afterwards. A
// widget that has no plan gives an empty list.
QList<std::pair<int, QPointF>> ClientSnagFullPlan::markerCentres() const {
    const auto *box = planBoxOf(m_canvas);
    return box ? box->centres() : QList<std::pair<int, QPointF>>();
}

QRectF ClientSnagFullPlan::planPictureRect() const {
    const auto *box = planBoxOf(m_canvas);
    return box ? box->pictureRect() : QRectF();
}

// --- Trade completion photos ---------------------------------------------------------------------

TradeCompletionUploadPanel::TradeCompletionUploadPanel(const QStringList &photos, std::function<void()> onAdd,
                                                       std::function<void(int)> onRemove, QWidget *parent)
    : ReviewBox(rgb(reviewpalette::panelFill), rgb(reviewpalette::border), 8, parent), m_onAdd(std::move(onAdd)),
      m_onRemove(std::move(onRemove)) {
    setObjectName(QStringLiteral("trade-completion-panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::related);
    auto *header = new QHBoxLayout;
    header->addWidget(iconLabel(QStringLiteral("add_a_photo"), rgb(reviewpalette::addPhoto), 22), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(reviewLabel(QStringLiteral("Completion photos"), 16, true, rgb(reviewpalette::ink)));
    texts->addWidget(reviewLabel(
        QStringLiteral("Take a photo or choose from your library, then submit the trade update to attach it to this "
                       "snag. If work cannot be completed, explain why in the comment box."),
        12, false, rgb(reviewpalette::muted)));
    header->addLayout(texts, 1);
    column->addLayout(header);
    PellorinButton *add = primaryButton(QStringLiteral("Take / add photos"), QStringLiteral("add_a_photo"));
    add->setObjectName(QStringLiteral("trade-add-photos"));
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_onAdd) {
            m_onAdd();
        }
    });
    column->addWidget(add, 0, Qt::AlignLeft);

    // Thumbnails are numbered without gaps, but the owner of the photos knows them by their place
    // in the full list, so that place is remembered. With a reference first and two images after
    // it, m_positions becomes 1, 2, and removing the first thumbnail calls m_onRemove(1).
    // m_positions and m_bytes share one index and are filled together.
    for (qsizetype position = 0; position < photos.size(); ++position) {
        if (!records::isInlineImage(photos.at(position))) {
            continue;
        }
        if (const std::optional<QByteArray> bytes = records::safeInlineImageBytes(photos.at(position))) {
            m_positions.append(int(position));
            m_bytes.append(*bytes);
        }
    }
    if (m_positions.isEmpty()) {
        return;
    }
    auto *tiles = new QWidget;
    auto *flow = new FlowLayout(tiles, 10);
    flow->setContentsMargins(space::none, space::related, space::related, space::none);
    const QSize thumb(112, 86);
    for (qsizetype index = 0; index < m_positions.size(); ++index) {
        auto *holder = new QWidget;
        // The holder is 8 pixels larger than the 112 by 86 picture each way, and the picture sits
        // 8 down at its left edge. That leaves the top right corner for the close button to stand
        // out over the photo.
        holder->setFixedSize(thumb + QSize(8, 8));
        auto *picture = new QToolButton(holder);
        picture->setObjectName(QStringLiteral("trade-completion-thumbnail"));
        picture->setAutoRaise(true);
        picture->setGeometry(QRect(QPoint(0, 8), thumb));
        QPixmap shown(thumb);
        shown.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is turned into an icon, since a
            // pixmap should not be copied while it is still being painted on.
            QPainter painter(&shown);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            drawCovering(painter, QRectF(QPointF(0, 0), thumb), records::decodeCoverTile(m_bytes.at(index), thumb * 2),
                         8);
        }
        picture->setIcon(shown);
        picture->setIconSize(thumb);
        connect(picture, &QToolButton::clicked, this, [this, index] { previewThumbnail(int(index)); });
        auto *close = new QToolButton(holder);
        close->setObjectName(QStringLiteral("trade-completion-remove"));
        close->setToolTip(QStringLiteral("Remove photo"));
        close->setIcon(materialIcon(u"close", rgb(overlaypalette::onColour), 14));
        close->setFixedSize(22, 22);
        close->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 11px; border: none; }")
                                 .arg(QColor::fromRgba(reviewpalette::ink).name()));
        // Puts the 22 pixel button at x 98, flush with the holder's right and top edges, so it
        // overlaps the picture's corner by 14 pixels each way. It is created after the picture and
        // so lies above it and gets the clicks there. The radius of 11 in its style is half its
        // size, which makes it round.
        close->move(thumb.width() + 8 - 22, 0);
        connect(close, &QToolButton::clicked, this, [this, index] { removeThumbnail(int(index)); });
        flow->addWidget(holder);
    }
    column->addWidget(tiles);
}

// Takes a thumbnail index, not a place in the original list; an index out of range does nothing.
// The preview is passed to async::detach together with the application object instead of this
// panel, and the title counts from one.
void TradeCompletionUploadPanel::previewThumbnail(int index) {
    if (index >= 0 && index < m_bytes.size()) {
        async::detach(showActionImagePreview(this, m_bytes.at(index),
                                             QStringLiteral("Completion photo ") + QString::number(index + 1)),
                      QCoreApplication::instance(), lcRecords);
    }
}

// Only reports the request, translated back to the place in the list the panel was built from. The
// panel's own lists and thumbnails stay as they are, so the receiver has to change the photos and
// build the panel again.
void TradeCompletionUploadPanel::removeThumbnail(int index) {
    if (index >= 0 && index < m_positions.size() && m_onRemove) {
        m_onRemove(m_positions.at(index));
    }
}

// --- Card parts ----------------------------------------------------------------------------------

QWidget *actionResponseHistoryPanel(const QList<records::ActionJournalDisplayEntry> &entries) {
    // With no entries there is no panel at all, so callers must check for null before adding the
    // result to a layout.
    if (entries.isEmpty()) {
        return nullptr;
    }
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("client-response-history"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    column->addWidget(clientReviewSectionHeader(QStringLiteral("forum"), QStringLiteral("Response history"),
                                                QStringLiteral("Previous replies and decisions for this RFI.")));
    for (const records::ActionJournalDisplayEntry &entry : entries) {
        const QColor accent = rgb(entry.contractorSide ? reviewpalette::contractorAccent : reviewpalette::evidence);
        auto *view = new ReviewBox(rgb(entry.contractorSide ? reviewpalette::contractorFill : reviewpalette::card),
                                   rgb(reviewpalette::border));
        view->setObjectName(QStringLiteral("client-response-entry"));
        auto *row = new QHBoxLayout(view);
        row->setContentsMargins(space::related, space::related, space::related, space::related);
        row->addWidget(accentBar(accent, 36), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        QString heading = entry.label;
        if (entry.dateText && !entry.dateText->trimmed().isEmpty()) {
            heading += QStringLiteral("  ") + *entry.dateText;
        }
        texts->addWidget(reviewLabel(heading, 13, true, rgb(reviewpalette::ink)));
        auto *pills = new QWidget;
        auto *flow = new FlowLayout(pills, 6);
        flow->setContentsMargins(insets::flush);
        // Adds a labelled value and skips it when the value is blank, so an entry without a
        // signature shows no empty "Signed by". It captures the flow layout by reference and is
        // used only within this pass of the loop.
        const auto pill = [&](const QString &label, const QString &value, QColor colour) {
            if (!value.trimmed().isEmpty()) {
                flow->addWidget(reviewLabel(label + QStringLiteral(": ") + value, 11, true, colour, false));
            }
        };
        pill(QStringLiteral("Status"), entry.status, accent);
        pill(entry.contractorSide ? QStringLiteral("By") : QStringLiteral("Organisation"), entry.responder,
             rgb(reviewpalette::referenceInk));
        pill(QStringLiteral("Signed by"), entry.signature, rgb(reviewpalette::referenceInk));
        texts->addWidget(pills);
        if (!entry.comment.trimmed().isEmpty()) {
            texts->addWidget(reviewLabel(QStringLiteral("Comment"), 11, true, rgb(reviewpalette::muted)));
            texts->addWidget(reviewLabel(entry.comment, 12, false, rgb(reviewpalette::ink)));
        }
        row->addLayout(texts, 1);
        column->addWidget(view);
    }
    return panel;
}

QWidget *clientReviewSectionHeader(const QString &icon, const QString &title, const QString &subtitle) {
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);
    auto *tile = new ReviewBox(rgb(reviewpalette::noteFill), rgb(reviewpalette::noteBorder), 8);
    tile->setFixedSize(34, 34);
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(space::related, space::related, space::related, space::related);
    tileLayout->addWidget(iconLabel(icon, rgb(reviewpalette::locationPlan), 20));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(reviewLabel(title, 15, true, rgb(reviewpalette::ink)));
    texts->addWidget(reviewLabel(subtitle, 12, false, rgb(reviewpalette::muted)));
    row->addLayout(texts, 1);
    return header;
}

QWidget *clientNote(const QString &label, const QString &text) {
    auto *note = new ReviewBox(rgb(reviewpalette::panelFill), rgb(reviewpalette::border));
    note->setObjectName(QStringLiteral("client-note"));
    auto *column = new QVBoxLayout(note);
    column->setContentsMargins(insets::row);
    column->setSpacing(space::tight);
    column->addWidget(reviewLabel(label, 11, true, rgb(reviewpalette::muted)));
    QLabel *body = reviewLabel(text, 13, false, rgb(reviewpalette::ink));
    body->setObjectName(QStringLiteral("client-note-text"));
    column->addWidget(body);
    return note;
}

QWidget *clientMetaChip(const QString &icon, const QString &label, const QString &value) {
    auto *chip = new ReviewBox(rgb(reviewpalette::panelFill), rgb(reviewpalette::border), 14);
    chip->setObjectName(QStringLiteral("client-meta-chip"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(insets::chip);
    row->setSpacing(space::tight);
    // An empty icon name leaves the icon out entirely, so the text starts at the chip's margin
    // with no gap in front.
    if (!icon.isEmpty()) {
        row->addWidget(iconLabel(icon, rgb(reviewpalette::muted), 14));
    }
    QLabel *textLabel =
        reviewLabel(label + QStringLiteral(": ") + value, 12, true, rgb(reviewpalette::referenceInk), false);
    textLabel->setObjectName(QStringLiteral("client-meta-chip-text"));
    row->addWidget(textLabel);
    return chip;
}

// A given colour replaces the one derived from the record's category, while the icon still comes
// from the category. The tint serves as border and icon colour and, at a tenth of its strength, as
// the fill. It is also stored as the "tint" property, so it can be read from the finished widget.
QWidget *clientRefBlock(const ProjectActionItem &record, const QString &label, std::optional<QColor> colour) {
    const QColor tint = colour.value_or(seriesColour(records::categoryHue(record.category)));
    QColor fill = tint;
    fill.setAlphaF(0.1);
    auto *block = new ReviewBox(fill, tint, 8);
    block->setObjectName(QStringLiteral("client-ref-block"));
    block->setProperty("tint", tint);
    block->setMinimumWidth(64);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(insets::chip);
    column->setSpacing(space::hairline);
    column->addWidget(iconLabel(records::categoryIcon(record.category), tint, 18), 0, Qt::AlignHCenter);
    // The reference in the block's hue, deepened where the hue is too light to read on its wash.
    QLabel *text = reviewLabel(label, 13, true,
                               contrast::readableInk(tint, contrast::laidOver(fill, rgb(reviewpalette::card))), false);
    text->setObjectName(QStringLiteral("client-ref-label"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    return block;
}

// Gives the reference blocks under the list one common width so that the text beside them lines
// up. The size hint does not include a block's own minimum of 64, hence the second comparison:
// hints of 58, 90 and 72 make all three 90 wide, while hints of 40 and 50 give 64. Call it once
// the blocks are in the list, which must not be null.
void alignClientRefBlocks(QWidget *list) {
    const QList<QWidget *> blocks = list->findChildren<QWidget *>(QStringLiteral("client-ref-block"));
    int widest = 0;
    for (const QWidget *block : blocks) {
        widest = std::max(widest, block->sizeHint().width());
    }
    for (QWidget *block : blocks) {
        block->setFixedWidth(std::max(widest, block->minimumWidth()));
    }
}

} // namespace pellorin::project_records
