#pragma once

#include "core/theme/portal_palette.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/record_journal.h"

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QBoxLayout;

namespace pellorin::project_records {

// The read-only views of the client review page: where a snag is on its drawing, what evidence a
// record carries, and the completion photos a trade contractor adds. They draw only inline images
// that decode, each decoded once at the size it is shown; they fetch and store nothing.

// A rounded box with a fill and a one-pixel border.
class ReviewBox : public QFrame {
    Q_OBJECT

public:
    ReviewBox(QColor fill, QColor border, qreal radius = 8, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
    qreal m_radius;
};

// A label in the review's type: a pixel size, the heaviest weight when `heavy`, and a colour.
QLabel *reviewLabel(const QString &text, int pixelSize, bool heavy, QColor colour, bool wrap = true);

// A snag's place on its drawing: the header, the cut-out (W x clientPlanInsetHeight(W)) covered by the
// picture and the numbered marker on the snag's point.
class ClientSnagPlanInset : public ReviewBox {
    Q_OBJECT

public:
    ClientSnagPlanInset(const records::SnagPlanInset &inset, QColor colour, QWidget *parent = nullptr);
    QWidget *cutOut() const { return m_cutOut; }
    // Where the marker's centre is drawn in the cut-out, and the picture's rectangle there.
    QPointF markerCentre() const;
    QRectF pictureRect() const;

private:
    QWidget *m_cutOut;
};

// The first usable photo and completion photo of a snag, each in its evidence tile.
class ClientSnagStackedEvidencePanel : public ReviewBox {
    Q_OBJECT

public:
    ClientSnagStackedEvidencePanel(const QStringList &photos, const QStringList &completionPhotos,
                                   QWidget *parent = nullptr);
    QStringList tileTitles() const { return m_titles; }

private:
    QStringList m_titles;
};

// The trade or owner, the instruction, the evidence note and the journal of a snag.
class ClientSnagReviewDetailPanel : public ReviewBox {
    Q_OBJECT

public:
    ClientSnagReviewDetailPanel(const ProjectActionItem &record, bool includeTradeComments, QWidget *parent = nullptr);
};

// Parts in one top-aligned row with stretches from `threshold` wide, stacked in order below it; the
// rule follows the widget's own width.
class ResponsiveRow : public QWidget {
    Q_OBJECT

public:
    ResponsiveRow(int threshold, int spacing = 12, QWidget *parent = nullptr);
    void addPart(QWidget *part, int stretch);
    bool isStacked() const { return m_stacked; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool stacked);

    int m_threshold;
    QList<QWidget *> m_parts;
    QList<int> m_stretches;
    QBoxLayout *m_layout;
    bool m_stacked = true;
};

// The body of a snag card: inset, photos and details in a row (3 : 3 : 4, or 3 : 4 without an inset)
// from 980 wide, stacked below that width.
class ClientSnagReviewEvidenceGrid : public ResponsiveRow {
    Q_OBJECT

public:
    ClientSnagReviewEvidenceGrid(const ProjectActionItem &record, const std::optional<records::SnagPlanInset> &inset,
                                 const QStringList &photos, const QStringList &completionPhotos,
                                 bool includeTradeComments, QWidget *parent = nullptr);
};

// One clickable photo: 178 wide, the picture 112 high, the caption "<label> - click to enlarge".
class ClientPhotoTile : public ReviewBox {
    Q_OBJECT

public:
    ClientPhotoTile(const QByteArray &bytes, const QString &label, QWidget *parent = nullptr);
    bool isBroken() const { return m_picture.isNull(); }
    QString label() const { return m_label; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QByteArray m_bytes;
    QString m_label;
    QImage m_picture;
};

// The photos and references of a record outside snag reviews.
class ClientEvidencePanel : public ReviewBox {
    Q_OBJECT

public:
    explicit ClientEvidencePanel(const QStringList &entries, QWidget *parent = nullptr);
    QString summary() const { return m_summary; }
    int photoCount() const { return m_photos; }
    QStringList references() const { return m_references; }

private:
    QString m_summary;
    int m_photos = 0;
    QStringList m_references;
};

// A numbered disc in a snag's status colour.
class ClientSnagPlanMarker : public QWidget {
    Q_OBJECT

public:
    ClientSnagPlanMarker(int number, QColor colour, int diameter = 24, QWidget *parent = nullptr);
    int number() const { return m_number; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_number;
    QColor m_colour;
};

// The whole drawing of a drawing group with every located snag marked, and its key; nothing at all
// when the drawing has no picture. Plan over key below 900 wide, side by side (3 : 2) from 900.
class ClientSnagFullPlan : public QWidget {
    Q_OBJECT

public:
    ClientSnagFullPlan(const ProjectActionItem &drawing, const QList<ProjectActionItem> &snags,
                       QWidget *parent = nullptr);
    bool hasPlan() const { return m_canvas != nullptr; }
    bool isStacked() const { return m_stacked; }
    QWidget *canvas() const { return m_canvas; }
    // The number of each located snag's marker and where its centre is, in the canvas's plan box.
    QList<std::pair<int, QPointF>> markerCentres() const;
    QRectF planPictureRect() const;
    QStringList keyRows() const { return m_keyRows; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool stacked);

    QWidget *m_canvas = nullptr;
    QWidget *m_key = nullptr;
    QBoxLayout *m_layout = nullptr;
    QStringList m_keyRows;
    bool m_stacked = false;
};

// The completion photos a trade contractor adds to a snag: the add button and a thumbnail with a
// remove button for each usable photo.
class TradeCompletionUploadPanel : public ReviewBox {
    Q_OBJECT

public:
    TradeCompletionUploadPanel(const QStringList &photos, std::function<void()> onAdd,
                               std::function<void(int position)> onRemove, QWidget *parent = nullptr);
    int thumbnailCount() const { return int(m_positions.size()); }
    // What a click on the thumbnail at `index` (from 0 among those shown) and its close button do.
    void previewThumbnail(int index);
    void removeThumbnail(int index);

private:
    QList<int> m_positions; // the position in the photos of each thumbnail
    QList<QByteArray> m_bytes;
    std::function<void()> m_onAdd;
    std::function<void(int)> m_onRemove;
};

// A record's response history: nothing without entries.
QWidget *actionResponseHistoryPanel(const QList<records::ActionJournalDisplayEntry> &entries);
// An icon tile, a title and the subtitle below it.
QWidget *clientReviewSectionHeader(const QString &icon, const QString &title, const QString &subtitle);
// A framed note: the label over the text.
QWidget *clientNote(const QString &label, const QString &text);
// The icon, "<label>: " and the value.
QWidget *clientMetaChip(const QString &icon, const QString &label, const QString &value);
// The category icon over the label, tinted with the colour (the category's when none).
QWidget *clientRefBlock(const ProjectActionItem &record, const QString &label, std::optional<QColor> colour);
// Gives every reference block under `list` one width, the widest one's (at least its least width),
// so that the titles after them start at one place from card to card, whatever each reference's
// own width ("RFI-001", "AC-002", "12").
void alignClientRefBlocks(QWidget *list);

} // namespace pellorin::project_records
