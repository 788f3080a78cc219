/*
 * Lets the user choose photos and turns them into JPEG data addresses. pickSitePhotoDataUrls()
 * builds on pickSitePhotos(), which asks the source bound to the port, then reads each photo and
 * has a worker thread encode it. A process-wide flag admits one picker at a time; it covers the
 * choosing only and is clear again before encoding starts. Exceptions from the source or from
 * single photos end here as a message to the user, not in the caller.
 */
#include "shared/input/site_photo_picker.h"

#include "core/theme/portal_palette.h"
#include "shared/kit/file_open_dialog.h"

#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/transient_message.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent>

#include <algorithm>

namespace pellorin {

namespace {

// The desktop's photo library: the file chooser, showing the images the image plugins can read.
class FileDialogPhotoSource : public SitePhotoSource {
public:
    QCoro::Task<QList<PickedPhoto>> pickFromLibrary(QWidget *context, bool multiple) override {
        QStringList patterns;
        for (const QByteArray &format : QImageReader::supportedImageFormats()) {
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        }
        // The app's one file chooser, so every file dialog looks alike.
        Q_UNUSED(context);
        const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
        // The second entry lets any file through, so a choice that is no image is turned down only
        // later, by encodeEvidencePhoto().
        const QString filter = QStringLiteral("Photos (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
        const QString folder = pictures.isEmpty() ? QString() : pictures.first();
        QStringList files;
        if (multiple) {
            files = co_await chooseFilesToOpen(QStringLiteral("Choose photos"), folder, filter);
        } else if (const std::optional<QString> file =
                       co_await chooseFileToOpen(QStringLiteral("Choose photos"), folder, filter)) {
            files = {*file};
        }
        QList<PickedPhoto> photos;
        for (const QString &file : std::as_const(files)) {
            photos.append(PickedPhoto{file, std::nullopt});
        }
        co_return photos;
    }
};

bool &pickerOpen() {
    static bool open = false;
    return open;
}

bool stillShown(const QPointer<QWidget> &context) { return context && context->isVisible(); }

// The encoding result as a value: exceptions do not cross the worker's future.
std::optional<QString> encodeOnWorker(const QByteArray &bytes) {
    try {
        return detail::encodeEvidencePhoto(bytes);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

QByteArray PickedPhoto::readBytes() const {
    // Kept bytes win over the path, even when the kept array is empty.
    if (bytes) {
        return *bytes;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("The photo could not be read."));
    }
    return file.readAll();
}

std::shared_ptr<SitePhotoSource> makeFileDialogPhotoSource() { return std::make_shared<FileDialogPhotoSource>(); }

QCoro::Task<QList<PickedPhoto>> pickSitePhotos(QWidget *context, bool allowMultiple) {
    if (pickerOpen()) {
        co_return {};
    }
    const std::shared_ptr<SitePhotoSource> source = portOf(context, sitePhotoSourcePort);
    pickerOpen() = true;
    // The destructor clears the flag on every way out, including an exception or a destroyed
    // coroutine. It is declared after the early return above, so a refused second call does not
    // clear the flag of the picker still open.
    struct ClearFlag {
        ~ClearFlag() { pickerOpen() = false; }
    } clearFlag;
    QPointer<QWidget> guard(context);
    // The desktop has no camera: the library opens directly, with no choice of source first.
    bool failed = false;
    QList<PickedPhoto> photos;
    try {
        photos = co_await source->pickFromLibrary(context, allowMultiple);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        if (stillShown(guard)) {
            showTransientMessage(guard, QString::fromLatin1(detail::photoPickerFailedText), std::chrono::seconds(4));
        }
        co_return {};
    }
    // The widget was deleted while the chooser was open: the choice is dropped without a message,
    // as there is nothing left to show it over.
    if (!guard) {
        co_return {};
    }
    // Holds the caller to one photo even if a source ignores `multiple`.
    if (!allowMultiple && photos.size() > 1) {
        photos = photos.mid(0, 1);
    }
    co_return photos;
}

QCoro::Task<QStringList> pickSitePhotoDataUrls(QWidget *context, bool allowMultiple) {
    QPointer<QWidget> guard(context);
    const QList<PickedPhoto> photos = co_await pickSitePhotos(context, allowMultiple);
    QStringList addresses;
    bool partlyFailed = false;
    for (const PickedPhoto &photo : photos) {
        QByteArray bytes;
        try {
            bytes = photo.readBytes();
        } catch (...) {
            partlyFailed = true;
            continue;
        }
        if (bytes.isEmpty()) {
            continue;
        }
        // The worker gets its own QByteArray, so the loop's variable may go out of scope. Waiting
        // inside the loop keeps the addresses in the order chosen and holds only one decoded photo
        // in memory at a time; reading the file still happens on the calling thread.
        QFuture<std::optional<QString>> encoding = QtConcurrent::run(encodeOnWorker, bytes);
        const std::optional<QString> address = co_await encoding;
        if (address) {
            addresses.append(*address);
        } else {
            partlyFailed = true;
        }
    }
    if (partlyFailed && stillShown(guard)) {
        showTransientMessage(guard, QString::fromLatin1(detail::photosPartlyReadText), std::chrono::seconds(4));
    }
    co_return addresses;
}

namespace detail {

bool sitePhotoPickerOpen() { return pickerOpen(); }

// Shrinks only, keeping the proportions: 4000 x 3000 becomes 1024 x 768, 3000 x 4000 becomes 768 x
// 1024, and 800 x 600 stays. The lower bound of 1 matters for extreme strips: 5000 x 2 would round
// to a height of 0, which is no valid image.
QSize evidencePhotoSize(QSize size) {
    const int longest = std::max(size.width(), size.height());
    if (longest <= evidencePhotoLongestSide) {
        return size;
    }
    if (size.width() >= size.height()) {
        const int height = std::max(1, qRound(size.height() * double(evidencePhotoLongestSide) / size.width()));
        return {evidencePhotoLongestSide, height};
    }
    const int width = std::max(1, qRound(size.width() * double(evidencePhotoLongestSide) / size.height()));
    return {width, evidencePhotoLongestSide};
}

QString encodeEvidencePhoto(const QByteArray &bytes) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true); // the orientation tag is applied to the pixels
    QImage image = reader.read();
    if (image.isNull()) {
        throw UnsupportedPhotoError();
    }
    // Measured after reading, when the orientation is already applied, so the longer side is that
    // of the upright photo.
    const QSize target = evidencePhotoSize(image.size());
    if (target != image.size()) {
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: transparent parts come out white, as on paper.
        QImage flat(image.size(), QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so the fill must come before the painting.
        flat.fill(QColor::fromRgba(overlaypalette::imageBackdrop));
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(evidencePhotoQuality);
    if (!writer.write(image)) {
        throw UnsupportedPhotoError();
    }
    // Base64 makes 4 characters of every 3 bytes: a JPEG of 300,000 bytes gives 400,000 characters
    // after the prefix. SitePhotoImage recognises the result by its "data:image/" start.
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

} // namespace detail

} // namespace pellorin
