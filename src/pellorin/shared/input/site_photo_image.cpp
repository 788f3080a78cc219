/*
 * Loads one photo reference when the widget is first shown and paints the outcome. start()
 * classifies the reference, asks the process-wide cache and, on a miss, decodes a data address at
 * once or starts a download coroutine. Results reach the widget through settle(), which changes
 * image and state together; paintEvent() only reads them. Decoded images are cached before
 * settling, so later widgets with the same reference can skip the work.
 */
#include "shared/input/site_photo_image.h"
#include "core/errors/app_logging.h"
#include "async/detach.h"

#include "core/theme/pellorin_theme.h"
#include "core/values/link_security.h"
#include "shared/kit/material_symbols.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace pellorin {

namespace {

constexpr qint64 kCacheBudgetBytes = 64ll * 1024 * 1024;
constexpr qint64 kLargestDownload = 32ll * 1024 * 1024;
constexpr int kDownloadLimitMs = 30000;

// The application owns the manager and deletes it with itself; the QPointer then reads null, so a
// later application object gets a new manager, not a dangling one.
QNetworkAccessManager &photoNetwork() {
    static QPointer<QNetworkAccessManager> network;
    if (!network) {
        network = new QNetworkAccessManager(QCoreApplication::instance());
        // Each redirect is judged as the first address was (downloadPhoto).
        network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    return *network;
}

QByteArray cacheKey(const QString &photo) { return QCryptographicHash::hash(photo.toUtf8(), QCryptographicHash::Sha1); }

QCoro::Task<std::optional<QImage>> downloadPhoto(QUrl address) {
    QNetworkRequest request(address);
    // The timeout counts time without any bytes transferred, so a slow but steady download may run
    // longer than 30 seconds.
    request.setTransferTimeout(kDownloadLimitMs);
    QNetworkReply *reply = photoNetwork().get(request);
    // Never from https down to http, nor from this machine out to plain http elsewhere.
    const bool startedSecure = address.scheme() == QLatin1String("https");
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, startedSecure](const QUrl &target) {
        if (isSecureOrLoopbackLink(target) && (!startedSecure || target.scheme() == QLatin1String("https"))) {
            Q_EMIT reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    // `total` is -1 when the server declares no length, which never passes the limit; the count of
    // received bytes covers that case.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kLargestDownload || total > kLargestDownload) {
            reply->abort();
        }
    });
    // abort() finishes the reply with an error, so a refused redirect or an oversized body also
    // resumes here and ends as no image.
    co_await reply;
    // Deletion waits for the event loop and nothing below suspends, so the reply can still be
    // read.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError || !isSecureOrLoopbackLink(reply->url()) ||
        (startedSecure && reply->url().scheme() != QLatin1String("https"))) {
        co_return std::nullopt;
    }
    QImage image = QImage::fromData(reply->readAll());
    if (image.isNull()) {
        co_return std::nullopt;
    }
    co_return image;
}

} // namespace

namespace detail {

PhotoReferenceKind photoReferenceKind(const QString &photo) {
    if (photo.startsWith(QLatin1String("data:image/"))) {
        return PhotoReferenceKind::dataAddress;
    }
    const QUrl address(photo, QUrl::StrictMode);
    if (isSecureOrLoopbackLink(address)) {
        return PhotoReferenceKind::secureAddress;
    }
    return PhotoReferenceKind::unusable;
}

std::optional<QImage> decodePhotoDataAddress(const QString &photo) {
    const qsizetype comma = photo.indexOf(QLatin1Char(','));
    if (comma < 0) {
        return std::nullopt;
    }
    // Strict decoding reports damage instead of skipping bad characters; trimming first keeps a
    // trailing line break from counting as damage.
    const auto decoded = QByteArray::fromBase64Encoding(photo.mid(comma + 1).trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    QImage image = QImage::fromData(*decoded);
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

std::optional<QImage> PhotoImageCache::find(const QByteArray &key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return std::nullopt;
    }
    // splice relinks the node without invalidating iterators, so the entry's stored position stays
    // right.
    m_order.splice(m_order.begin(), m_order, it->position);
    return it->image;
}

// Keeps three things in step: each key is once in m_order, its entry points to that node, and
// m_used is the sum of the entries' sizes. With a budget of 100 and entries of 60 (older) and 30,
// inserting 50 drops the 60 and ends at 80.
void PhotoImageCache::insert(const QByteArray &key, const QImage &image) {
    const qint64 size = image.sizeInBytes();
    // Two widgets may load the same photo at once and both insert it; if the old entry stayed, its
    // size would count twice.
    if (auto it = m_entries.find(key); it != m_entries.end()) {
        m_used -= it->image.sizeInBytes();
        m_order.erase(it->position);
        m_entries.erase(it);
    }
    if (size > m_budget) {
        return; // larger than the whole cache: drawn, never kept
    }
    while (m_used + size > m_budget && !m_order.empty()) {
        const QByteArray oldest = m_order.back();
        m_order.pop_back();
        m_used -= m_entries.value(oldest).image.sizeInBytes();
        m_entries.remove(oldest);
    }
    m_order.push_front(key);
    m_entries.insert(key, Entry{image, m_order.begin()});
    m_used += size;
}

PhotoImageCache &sitePhotoImageCache() {
    static PhotoImageCache cache(kCacheBudgetBytes);
    return cache;
}

} // namespace detail

SitePhotoImage::SitePhotoImage(QString photo, Fit fit, QWidget *parent)
    : QWidget(parent), m_photo(std::move(photo)), m_fit(fit) {
    setObjectName(QStringLiteral("sitePhotoImage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SitePhotoImage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    start();
}

void SitePhotoImage::start() {
    // Showing the widget again does not restart the load, so a broken photo stays broken for this
    // widget.
    if (m_started) {
        return;
    }
    m_started = true;
    const auto kind = detail::photoReferenceKind(m_photo);
    if (kind == detail::PhotoReferenceKind::unusable) {
        settle(std::nullopt);
        return;
    }
    const QByteArray key = cacheKey(m_photo);
    if (auto cached = detail::sitePhotoImageCache().find(key)) {
        settle(cached);
        return;
    }
    if (kind == detail::PhotoReferenceKind::dataAddress) {
        const auto image = detail::decodePhotoDataAddress(m_photo);
        if (image) {
            detail::sitePhotoImageCache().insert(key, *image);
        }
        settle(image);
        return;
    }
    QPointer<SitePhotoImage> self(this);
    // The lambda captures nothing because the lambda object is gone by the time the coroutine
    // resumes; its parameters live in the coroutine's frame. The widget may be deleted during the
    // download, so the guarded pointer is tested after it, and caching does not depend on that
    // test.
    async::detach(
        [](QPointer<SitePhotoImage> self, QUrl address, QByteArray key) -> QCoro::Task<> {
            const std::optional<QImage> image = co_await downloadPhoto(address);
            if (image) {
                detail::sitePhotoImageCache().insert(key, *image);
            }
            if (self) {
                self->settle(image);
            }
        }(self, QUrl(m_photo), key),
        this, lcApp);
}

void SitePhotoImage::settle(std::optional<QImage> image) {
    m_image = image.value_or(QImage());
    m_state = image ? State::shown : State::broken;
    update();
    Q_EMIT stateChanged(m_state);
}

void SitePhotoImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_state == State::shown) {
        // A 400 x 200 image in a 100 x 100 box becomes 100 x 50 at y 25 with contain, and 200 x
        // 100 at x -50 with cover, where the overhang is clipped.
        QSize drawn =
            m_image.size().scaled(size(), m_fit == Fit::contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
        painter.setClipRect(rect());
        painter.drawImage(target, m_image);
        return;
    }
    if (m_state == State::broken) {
        const int side = std::max(16, std::min({width(), height(), 96}) / 2);
        const QPixmap icon =
            materialPixmap(u"broken_image", PellorinTheme::of(this).mutedText, side, devicePixelRatioF());
        if (!icon.isNull()) {
            painter.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2), icon);
        }
    }
}

} // namespace pellorin
