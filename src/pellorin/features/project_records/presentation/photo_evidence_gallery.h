#pragma once

#include "features/project_records/domain/photo_evidence.h"
#include "features/project_records/presentation/record_rows.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pellorin {
class FlowLayout;
} // namespace pellorin

namespace pellorin::project_records {

// The photos of one day of the gallery, one row each, named by their record and place in its photo
// list; a refresh that brings the same photos changes nothing.
class PhotoEvidenceRowsModel : public KeyedRowsModel<PhotoEvidenceItem> {
    Q_OBJECT

public:
    using KeyedRowsModel<PhotoEvidenceItem>::KeyedRowsModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setItems(const QList<PhotoEvidenceItem> &items);
};

// One photo as a tile, 220 wide: the picture (decoded on a worker at 480 pixels wide, cropped to
// fill 220 x 132; a broken-image icon when it does not decode), the record's time and reference, its
// title on at most two lines and its category in the category's colour. No tap action.
class PhotoEvidenceTile : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize pictureSize{220, 132};
    // Decoded at 480 wide with the tile's proportions, so the picture stays sharp on dense screens.
    static constexpr QSize decodedSize{480, 288};

    explicit PhotoEvidenceTile(PhotoEvidenceItem item, QWidget *parent = nullptr);
    // Set once the worker has decoded the picture (a null image shows the broken-image icon).
    bool pictureReady() const { return m_ready; }
    bool pictureBroken() const { return m_ready && m_broken; }

private:
    void showPicture(const QImage &image);

    QLabel *m_picture = nullptr;
    bool m_ready = false;
    bool m_broken = false;
};

// One day of the gallery: a header row (day, photo count, "PDF", arrow) that opens and closes the
// day, collapsed at first; the day's tiles exist only while it is open. A new list of the day's
// photos makes tiles only for photos that came or changed; the other tiles keep their pictures.
class PhotoEvidenceDateGroup : public QWidget {
    Q_OBJECT

public:
    PhotoEvidenceDateGroup(PhotoEvidenceGroup group,
                           std::function<void(const QDate &, const QList<ProjectActionItem> &)> onExport,
                           QWidget *parent = nullptr);
    bool expanded() const { return m_tiles != nullptr; }
    void setExpanded(bool expanded);
    QPushButton *header() const { return m_header; }
    QList<PhotoEvidenceTile *> tiles() const { return m_tileList; }
    const QDate &date() const { return m_group.date; }
    void setGroup(PhotoEvidenceGroup group,
                  std::function<void(const QDate &, const QList<ProjectActionItem> &)> onExport);

private:
    void insertTiles(int first, int last);
    void removeTiles(int first, int last);

    PhotoEvidenceGroup m_group;
    std::function<void(const QDate &, const QList<ProjectActionItem> &)> m_onExport;
    PhotoEvidenceRowsModel *m_model = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_header = nullptr;
    QLabel *m_arrow = nullptr;
    QWidget *m_tiles = nullptr;
    FlowLayout *m_flow = nullptr;
    QList<PhotoEvidenceTile *> m_tileList;
};

// The Photo Evidence section's gallery in place of the register list: every photo of the records
// by the day its record was created, newest day first, in the light look whatever the page's.
class PhotoEvidenceGallery : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        QList<ProjectActionItem> records;
        std::function<void(const QDate &, const QList<ProjectActionItem> &)> onExportDay;
        // Shown as "Load 200 older photos" when given.
        std::function<void()> onLoadMore;
    };

    explicit PhotoEvidenceGallery(Inputs inputs, QWidget *parent = nullptr);
    const QList<PhotoEvidenceDateGroup *> &groups() const { return m_groups; }
    // Lays newer records over the gallery: days that stay keep their widgets (open or closed) and
    // only tiles of photos that came or changed are made. False, and nothing changed, when the
    // gallery must be made again (it turns empty or no longer empty, or "Load more" comes or goes).
    bool setInputs(Inputs inputs);

private:
    QList<PhotoEvidenceDateGroup *> m_groups;
    QVBoxLayout *m_column = nullptr;
    int m_firstDay = 0;
    bool m_empty = true;
    bool m_loadMore = false;
};

} // namespace pellorin::project_records
