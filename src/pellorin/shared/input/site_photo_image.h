#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <list>
#include <optional>

namespace pellorin {

// One stored photo drawn in its box: a photo data address ("data:image/...;base64,...") decoded from
// memory, or an https address loaded through the app's network access. Anything else, an image
// that cannot be decoded or a failed load draws a muted broken-image symbol. Plain http addresses
// are loaded only from this machine (a local backend): records are written by outside reviewers
// too, and the app fetches from anywhere else only over TLS.
class SitePhotoImage : public QWidget {
    Q_OBJECT

public:
    enum class Fit { contain, cover };
    enum class State { loading, shown, broken };

    explicit SitePhotoImage(QString photo, Fit fit = Fit::contain, QWidget *parent = nullptr);

    State state() const { return m_state; }
    const QImage &image() const { return m_image; }
    QSize sizeHint() const override { return {160, 120}; }

Q_SIGNALS:
    void stateChanged(pellorin::SitePhotoImage::State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void start();
    void settle(std::optional<QImage> image);

    QString m_photo;
    Fit m_fit;
    State m_state = State::loading;
    QImage m_image;
    bool m_started = false;
};

namespace detail {

// How a photo reference is to be drawn.
enum class PhotoReferenceKind { dataAddress, secureAddress, unusable };
PhotoReferenceKind photoReferenceKind(const QString &photo);
// The image of a data address; none when its base64 or its image is damaged.
std::optional<QImage> decodePhotoDataAddress(const QString &photo);

// Decoded images by key, least recently used dropped first once their pixels pass `budgetBytes`.
class PhotoImageCache {
public:
    explicit PhotoImageCache(qint64 budgetBytes) : m_budget(budgetBytes) { }
    std::optional<QImage> find(const QByteArray &key);
    void insert(const QByteArray &key, const QImage &image);
    qint64 usedBytes() const { return m_used; }
    int count() const { return int(m_order.size()); }
    bool contains(const QByteArray &key) const { return m_entries.contains(key); }

private:
    struct Entry {
        QImage image;
        std::list<QByteArray>::iterator position;
    };
    qint64 m_budget;
    qint64 m_used = 0;
    std::list<QByteArray> m_order; // most recently used first
    QHash<QByteArray, Entry> m_entries;
};

// The process's cache of drawn photos (64 MB of pixels).
PhotoImageCache &sitePhotoImageCache();

} // namespace detail

} // namespace pellorin
