/*
 * Checks the full-screen photo gallery, the zoomable page it is built from, the image widget that
 * resolves a photo reference, and the cache of decoded images. Gallery and zoom tests use photos
 * carried as data addresses, so they need no network. The loading tests run a small http server
 * inside the test itself. Client and server share one thread, so waiting has to keep the event
 * loop turning, which the polling macros do.
 */
#include "async/wait_for.h"
#include "shared/input/site_photo_gallery.h"
#include "shared/input/site_photo_image.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QtTest>

#include "test_registry.h"
#include "picture_data.h"

using namespace pellorin;

namespace {

// A photo written as a data address, which can be shown without fetching anything.
QString photoAddress(QSize size = QSize(40, 30)) {
    return testing::imageDataUrl(testing::pictureBytes(size, Qt::gray, "JPEG"), QLatin1String("jpeg"));
}

// Pictures, and redirects to "/to/HOST:PORT/PATH", over plain http on every address of this
// machine; it keeps the paths it was asked for.
class PictureServer : public QObject {
public:
    PictureServer() {
        // Listening on all addresses, with a port chosen by the system, is what gives the redirect
        // test its force. A request to this machine's outside address would be answered and
        // recorded, so its absence means it was never sent.
        m_server.listen(QHostAddress::Any);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The socket is the context object as well, so the connection ends when the socket
                // is deleted.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QStringList asked;

private:
    // Answers one request per connection. The head may arrive in pieces, so what has come so far
    // is kept on the socket until the blank line that ends it is there.
    void answer(QTcpSocket *socket) {
        const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
        socket->setProperty("head", head);
        if (!head.contains("\r\n\r\n")) {
            return;
        }
        // The request line reads "GET /path HTTP/1.1", so the second word is the path.
        const QByteArray path = head.split(' ').value(1);
        asked << QString::fromLatin1(path);
        const QByteArray picture = testing::pictureBytes(QSize(8, 6), Qt::red);
        socket->write(path.startsWith("/to/")
                          ? "HTTP/1.1 302 Found\r\nLocation: http://" + path.mid(4) +
                                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                          : "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                QByteArray::number(picture.size()) + "\r\nConnection: close\r\n\r\n" + picture);
        // This closes only after the waiting bytes are written, so the picture is not cut short.
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
};

// An address of this machine that is not loopback, empty when it has none.
QString outsideAddress() {
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        // IPv4 only, since the address is put into a URL as it stands and an IPv6 one would need
        // brackets.
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            return address.toString();
        }
    }
    return {};
}

QStringList galleryPhotos(int count) {
    QStringList photos;
    for (int i = 0; i < count; ++i) {
        // Each photo is one pixel wider than the one before, so no two addresses are equal.
        photos << photoAddress(QSize(40 + i, 30));
    }
    return photos;
}

// Widgets are shown for real where layout, keys or animation matter. Index, header text and footer
// can be read without showing the gallery.
class TestPhotoGallery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openingIndexIsClamped_data() {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("opened");
        // With three photos the last index is 2, so 9 opens 2 and -4 opens 0. The header counts
        // from 1 and reads "Photos 3 of 3" for the first of these.
        QTest::newRow("beyond the list") << 9 << 3 << 2;
        QTest::newRow("negative") << -4 << 3 << 0;
        QTest::newRow("inside") << 1 << 3 << 1;
    }
    void openingIndexIsClamped() {
        QFETCH(int, initial);
        QFETCH(int, count);
        QFETCH(int, opened);
        SitePhotoGallery gallery(galleryPhotos(count), initial, "Photos");
        QCOMPARE(gallery.currentIndex(), opened);
        QCOMPARE(gallery.headerText(), QStringLiteral("Photos %1 of %2").arg(opened + 1).arg(count));
    }

    void singlePhotoHasNoFooter() {
        SitePhotoGallery gallery(galleryPhotos(1), 0, "Photos");
        QVERIFY(!gallery.hasFooter());
        QCOMPARE(gallery.headerText(), QStringLiteral("Photos 1 of 1"));
        // With nothing to step to, the button does not exist at all, so code that looks it up must
        // expect null.
        QVERIFY(!gallery.findChild<QToolButton *>("galleryNext"));
    }

    void footerStepsThroughPhotos() {
        SitePhotoGallery gallery(galleryPhotos(3), 0, "Snag photos");
        gallery.resize(800, 600);
        gallery.show();
        auto *previous = gallery.findChild<QToolButton *>("galleryPrevious");
        auto *next = gallery.findChild<QToolButton *>("galleryNext");
        auto *counter = gallery.findChild<QLabel *>("galleryCounter");
        QCOMPARE(previous->toolTip(), QStringLiteral("Previous photo"));
        QVERIFY(!previous->isEnabled());
        QCOMPARE(counter->text(), QStringLiteral("1 / 3"));
        next->click();
        QCOMPARE(gallery.currentIndex(), 1);
        QCOMPARE(gallery.headerText(), QStringLiteral("Snag photos 2 of 3"));
        // The arrow key moves the same index as the button, and on the last photo it stops instead
        // of going round to the first.
        QTest::keyClick(&gallery, Qt::Key_Right);
        QCOMPARE(gallery.currentIndex(), 2);
        QVERIFY(!next->isEnabled());
        QCOMPARE(counter->text(), QStringLiteral("3 / 3"));
        QTest::keyClick(&gallery, Qt::Key_Right); // already on the last
        QCOMPARE(gallery.currentIndex(), 2);
        // Once the slide settles only the current photo is on the stage.
        QTRY_VERIFY(gallery.page(2)->isVisible() && !gallery.page(1)->isVisible());
    }

    void zoomStopsSwipingAndPhotosOpenUnzoomed() {
        SitePhotoGallery gallery(galleryPhotos(3), 1, "Photos");
        gallery.resize(800, 600);
        gallery.show();
        // The page is held across the steps below, to see what becomes of its zoom after the
        // gallery has moved on.
        PhotoZoomView *page = gallery.page(1);
        page->zoomTo(2.0);
        QVERIFY(gallery.isZoomed());
        QVERIFY(!gallery.swipeEnabled());
        // A negative distance means forward. It is long enough to count, so it is the zoom alone
        // that stops it: a drag on a zoomed photo must not change the photo.
        gallery.swipe(-300);
        QCOMPARE(gallery.currentIndex(), 1);

        page->zoomTo(1.0);
        QVERIFY(!gallery.isZoomed());
        page->zoomTo(4.0);
        gallery.next(); // the buttons still step, and the photo left behind is reset
        QCOMPARE(gallery.currentIndex(), 2);
        QVERIFY(!gallery.isZoomed());
        QCOMPARE(page->scale(), 1.0);

        // The new photo opens unzoomed, so swiping works again at once, and a positive distance
        // goes back from 2 to 1.
        gallery.swipe(300);
        QCOMPARE(gallery.currentIndex(), 1);
        gallery.swipe(-20); // too short to count
        QCOMPARE(gallery.currentIndex(), 1);
    }

    void zoomIsBounded() {
        PhotoZoomView view(photoAddress());
        // View and photo have the same shape, 400 x 300 and 40 x 30. The unzoomed image fills the
        // view without bars, which keeps the rectangles below simple.
        view.resize(400, 300);
        view.show();
        view.zoomTo(50);
        QCOMPARE(view.scale(), PhotoZoomView::maximumScale);
        view.zoomTo(0.2);
        QCOMPARE(view.scale(), PhotoZoomView::minimumScale);
        view.panBy({100, 0}); // unzoomed: does not pan
        QCOMPARE(view.image()->geometry(), QRect(0, 0, 400, 300));
        // At twice the size the image is 800 x 600. Dragging it far right and down stops with its
        // top left corner at 0, 0, so no empty space opens beside it.
        view.zoomTo(2);
        view.panBy({10000, 10000}); // panning stops at the image's edges
        QCOMPARE(view.image()->geometry(), QRect(0, 0, 800, 600));
    }

    void photoReferences_data() {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<int>("state");
        const int shown = int(SitePhotoImage::State::shown);
        const int broken = int(SitePhotoImage::State::broken);
        QTest::newRow("data address") << photoAddress() << shown;
        QTest::newRow("damaged base64") << QStringLiteral("data:image/jpeg;base64,@@not*base64@@") << broken;
        // The base64 is valid here but decodes to plain text, so this fails at reading the image
        // and not at decoding.
        QTest::newRow("not an image") << QStringLiteral("data:image/png;base64,") +
                                             QString::fromLatin1(QByteArray("text").toBase64())
                                      << broken;
        // A file address is not opened, even though it names a path on the same machine.
        QTest::newRow("file address") << QStringLiteral("file:///home/site/photo.jpg") << broken;
        QTest::newRow("plain http") << QStringLiteral("http://example.com/photo.jpg") << broken;
        QTest::newRow("plain text") << QStringLiteral("photo of the lintel") << broken;
    }
    void photoReferences() {
        QFETCH(QString, photo);
        QFETCH(int, state);
        SitePhotoImage image(photo);
        image.resize(100, 100);
        image.show();
        // The state is read without waiting: these references are settled without a fetch, so the
        // widget must not be left loading.
        QCOMPARE(int(image.state()), state);
    }

    // Fetched over https, or over plain http from this machine only (a local backend's storage).
    void onlyHttpsOrThisMachineIsFetched_data() {
        using detail::PhotoReferenceKind;
        QTest::addColumn<QString>("photo");
        QTest::addColumn<PhotoReferenceKind>("kind");
        QTest::newRow("https") << "https://cdn.example.com/p.jpg" << PhotoReferenceKind::secureAddress;
        QTest::newRow("http elsewhere") << "http://cdn.example.com/p.jpg" << PhotoReferenceKind::unusable;
        QTest::newRow("https with no host") << "https:///no-host.jpg" << PhotoReferenceKind::unusable;
        QTest::newRow("data address") << "data:image/png;base64,AAAA" << PhotoReferenceKind::dataAddress;
        // Plain http to the loopback address is put in the same kind as https, so both are fetched
        // in the same way.
        QTest::newRow("http from a local backend")
            << "http://127.0.0.1:24321/storage/v1/object/sign/site-photos/p.jpg?token=t"
            << PhotoReferenceKind::secureAddress;
        // The host has to match as a whole. This one merely begins with "localhost" and belongs to
        // another domain.
        QTest::newRow("http from a name like localhost")
            << "http://localhost.cdn.example.com/p.jpg" << PhotoReferenceKind::unusable;
    }
    void onlyHttpsOrThisMachineIsFetched() {
        QFETCH(QString, photo);
        QFETCH(detail::PhotoReferenceKind, kind);
        QCOMPARE(detail::photoReferenceKind(photo), kind);
    }

    // Plain http is fetched from this machine, and followed from there only to this machine: a
    // redirect out to plain http elsewhere is never asked.
    void plainHttpIsLoadedFromThisMachineOnly_data() {
        QTest::addColumn<QString>("redirect"); // the host:port a first answer sends on to; empty: none
        QTest::addColumn<bool>("shown");
        QTest::newRow("from this machine") << QString() << true;
        QTest::newRow("sent on within this machine") << "127.0.0.1" << true;
        QTest::newRow("sent on to plain http elsewhere") << outsideAddress() << false;
    }
    void plainHttpIsLoadedFromThisMachineOnly() {
        QFETCH(QString, redirect);
        QFETCH(bool, shown);
        // An empty redirect means "no redirect" further down, so without this skip the row would
        // load the picture directly and fail for the wrong reason.
        if (QTest::currentDataTag() == QLatin1String("sent on to plain http elsewhere") && redirect.isEmpty()) {
            QSKIP("this machine has no address but loopback");
        }
        PictureServer server;
        // The length of the row's name goes into the path, 17 for "from this machine", so each row
        // asks for a picture of its own.
        const QString picture =
            QStringLiteral("/picture-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).size());
        const QString port = QString::number(server.port());
        // Both the direct and the redirected request start at the loopback address; they differ in
        // where the first answer sends them.
        const QString first = redirect.isEmpty() ? picture : "/to/" + redirect + ":" + port + picture;
        SitePhotoImage image("http://127.0.0.1:" + port + first);
        image.show();
        QTRY_VERIFY_WITH_TIMEOUT(image.state() != SitePhotoImage::State::loading, 20000);
        QCOMPARE(image.state(), shown ? SitePhotoImage::State::shown : SitePhotoImage::State::broken);
        // A broken image alone could also mean a failed download. The server's list tells whether
        // the picture itself was requested.
        QCOMPARE(server.asked.contains(picture), shown);
    }

    // The least recently used image goes first once the budget is passed.
    void imageCacheIsBounded() {
        // 10 x 10 pixels of 4 bytes make 400. The budget of 1000 holds two tiles, and a third
        // would bring it to 1200. The pixels are never set, as only the size counts.
        QImage tile(10, 10, QImage::Format_ARGB32); // 400 bytes
        detail::PhotoImageCache cache(1000);
        cache.insert("a", tile);
        cache.insert("b", tile);
        QVERIFY(cache.find("a")); // now "b" is the oldest
        // Now "b" has to go, although "a" was put in earlier, because looking "a" up made it the
        // more recent. Two tiles remain, 800 bytes.
        cache.insert("c", tile);
        QVERIFY(cache.contains("a") && cache.contains("c") && !cache.contains("b"));
        QCOMPARE(cache.usedBytes(), 800);
        // 30 x 30 x 4 is 3600 bytes. Such an image is not kept, and it must not push out the
        // others on its way.
        cache.insert("huge", QImage(30, 30, QImage::Format_ARGB32)); // larger than the whole budget
        QVERIFY(!cache.contains("huge"));
        QCOMPARE(cache.count(), 2);
        // The old entry's bytes are taken off when a key is replaced; otherwise the sum would grow
        // to 1200 and a tile would be dropped for nothing.
        cache.insert("a", tile); // replacing counts once
        QCOMPARE(cache.usedBytes(), 800);
    }

    void emptyListOpensNothing() {
        QWidget screen;
        screen.show();
        // With no photos the task must end by itself, since there is no gallery for anyone to
        // close. A caller waiting on it would otherwise hang.
        async::waitForTask(showSitePhotoGallery(&screen, {}));
        QVERIFY(!screen.findChild<SitePhotoGallery *>());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPhotoGallery)
#include "test_photo_gallery.moc"
