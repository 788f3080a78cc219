#pragma once

#include "core/ports/port.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace pellorin {

// One image the platform's picker returned: its bytes when the picker kept them, else its file.
struct PickedPhoto {
    QString path;
    std::optional<QByteArray> bytes;

    // The bytes, read from the file when the picker did not keep them; throws AppError when the file
    // cannot be read.
    QByteArray readBytes() const;
};

// The platform's image picker. The desktop has no camera: it offers the photo library (files).
class SitePhotoSource {
public:
    virtual ~SitePhotoSource() = default;
    // The photos chosen, none when the user backed out; throws when the library cannot be opened.
    virtual QCoro::Task<QList<PickedPhoto>> pickFromLibrary(QWidget *context, bool multiple) = 0;
};

// Where photos are picked (the composition root binds the desktop's file chooser).
inline const Port<std::shared_ptr<SitePhotoSource>> sitePhotoSourcePort =
    declarePort<std::shared_ptr<SitePhotoSource>>("sitePhotoSourcePort");
// The desktop's photo library: the file chooser, showing the images the image plugins can read.
std::shared_ptr<SitePhotoSource> makeFileDialogPhotoSource();

// Lets the user choose photos (several when `allowMultiple`) from the source of `context`'s
// container; none when a picker is already open, the user backed out or the library could not be
// opened (then a message says so over `context`).
QCoro::Task<QList<PickedPhoto>> pickSitePhotos(QWidget *context, bool allowMultiple);

// The chosen photos as photo data addresses ("data:image/jpeg;base64,..."), upright, at most 1024
// pixels on the longer side, JPEG quality 68, encoded on a worker thread one at a time in order.
// Never fails: photos that cannot be read are left out and a message says so once.
QCoro::Task<QStringList> pickSitePhotoDataUrls(QWidget *context, bool allowMultiple = true);

// The bytes are not an image this build can decode.
class UnsupportedPhotoError : public std::runtime_error {
public:
    UnsupportedPhotoError() : std::runtime_error("Unsupported photo") { }
};

namespace detail {
inline constexpr int evidencePhotoLongestSide = 1024;
inline constexpr int evidencePhotoQuality = 68;
inline constexpr auto photoPickerFailedText = "Could not open the camera or photo library. Check photo and camera "
                                              "access for Pellorin in your device settings.";
inline constexpr auto photosPartlyReadText = "Some photos could not be read. The other selected photos have been kept.";
// The data address of one image's bytes; throws UnsupportedPhotoError. Safe on any thread.
QString encodeEvidencePhoto(const QByteArray &bytes);
// The size an image of `size` is stored at.
QSize evidencePhotoSize(QSize size);
// Whether a picker is open (the process-wide flag).
bool sitePhotoPickerOpen();
} // namespace detail

} // namespace pellorin
