#pragma once

#include "features/records/domain/photo_evidence.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace pellorin {

// One photo as a tile, 220 wide: the picture (decoded on a worker at 480 pixels wide, cropped to
// fill 220 x 132; a broken-image icon when it does not decode), the record's time and reference, its
// title on at most two lines and its category in the category's colour. No tap action.
class PhotoEvidenceTile : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize pictureSize{220, 132};
    // Decoded at 480 wide with the tile's proportions, so the picture stays sharp on dense screens.
    static constexpr QSize decodedSize{480, 288};

    explicit PhotoEvidenceTile(records::PhotoEvidenceItem item, QWidget *parent = nullptr);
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
// day, collapsed at first; the day's tiles exist only while it is open.
class PhotoEvidenceDateGroup : public QWidget {
    Q_OBJECT

public:
    PhotoEvidenceDateGroup(records::PhotoEvidenceGroup group,
                           std::function<void(const QDate &, const QList<ProjectActionItem> &)> onExport,
                           QWidget *parent = nullptr);
    bool expanded() const { return m_tiles != nullptr; }
    void setExpanded(bool expanded);
    QPushButton *header() const { return m_header; }
    QList<PhotoEvidenceTile *> tiles() const;

private:
    records::PhotoEvidenceGroup m_group;
    QPushButton *m_header = nullptr;
    QLabel *m_arrow = nullptr;
    QWidget *m_tiles = nullptr;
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

private:
    QList<PhotoEvidenceDateGroup *> m_groups;
};

} // namespace pellorin
