/*
 * Shows a programme row's photos in a bottom sheet, where one can be removed or more added. The
 * list widget keeps no copy of the photos: it asks the caller's actions for them on each redraw,
 * so a removal or an addition shows once the caller's own data has changed. Adding runs as a
 * coroutine that may outlast the sheet, hence the guarded pointers around it. Thumbnails are
 * decoded afresh from the photo's source string on each redraw.
 */
#include "features/site/presentation/programme_photo_sheet.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/site_palette.h"
#include "core/widgets/clear_layout.h"
#include "features/site/data/site_logging.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_sheet.h"
#include "model/records/domain/site_values.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_frame.h"
#include "shared/kit/text_labels.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace pellorin::site {

namespace {

// Both the label's fixed size and the decoded image use this side, so the crop fills the label
// exactly.
constexpr int thumbnailSide = 82;

// Lays the row's photos out again from the actions.
class ProgrammePhotoList : public QWidget {
public:
    ProgrammePhotoList(QString rowName, ProgrammePhotoSheetActions actions)
        : m_rowName(std::move(rowName)), m_actions(std::move(actions)) {
        setObjectName(QStringLiteral("programmePhotoList"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(insets::flush);
        m_column->setSpacing(space::related);
        redraw();
    }

    void redraw() {
        clearLayout(m_column);
        m_column->addWidget(sizedLabel(m_rowName, 15, QFont::Bold, QStringLiteral("primary")));
        // A missing callback counts as no photos, so the sheet still opens with the empty message.
        const QStringList photos = m_actions.photos ? m_actions.photos() : QStringList();
        if (photos.isEmpty()) {
            auto *none = tintedLabel(QStringLiteral("No photos attached to this programme row."), 13, QFont::DemiBold,
                                     siteColour(siteRole::mutedText));
            none->setObjectName(QStringLiteral("programmePhotosNone"));
            m_column->addWidget(none);
        }
        QPointer<ProgrammePhotoList> self(this);
        for (const QString &photo : photos) {
            auto *line = new PanelFrame(site::mobilePanelDecoration());
            line->setObjectName(QStringLiteral("programmePhotoLine"));
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(insets::row);
            row->setSpacing(space::related);
            auto *thumb = new QLabel;
            thumb->setFixedSize(thumbnailSide, thumbnailSide);
            thumb->setAlignment(Qt::AlignCenter);
            const QImage image = programmePhotoThumbnail(photo);
            // An undecodable photo still gets its line and delete control, so it can be removed.
            if (image.isNull()) {
                thumb->setObjectName(QStringLiteral("programmePhotoBroken"));
                thumb->setPixmap(
                    materialPixmap(u"broken_image", siteColour(siteRole::brokenImage), 32, thumb->devicePixelRatioF()));
            } else {
                thumb->setObjectName(QStringLiteral("programmePhotoThumb"));
                thumb->setPixmap(QPixmap::fromImage(image));
            }
            row->addWidget(thumb);
            row->addWidget(sizedLabel(QStringLiteral("Attached programme evidence"), 13, QFont::DemiBold,
                                      QStringLiteral("primary")),
                           1);
            auto *remove = new QToolButton;
            remove->setObjectName(QStringLiteral("programmePhotoDelete"));
            remove->setIcon(QIcon(materialPixmap(u"delete", siteColour(siteRole::softDanger), 22)));
            remove->setToolTip(QStringLiteral("Remove photo"));
            // The photo is identified by its source string, copied because the loop's list is gone
            // by the time of a click. The removal must be visible through photos() when remove
            // returns, as the redraw reads the list at once.
            QObject::connect(remove, &QToolButton::clicked, this, [self, photo] {
                if (self && self->m_actions.remove) {
                    self->m_actions.remove(photo);
                    self->redraw();
                }
            });
            row->addWidget(remove);
            m_column->addWidget(line);
        }
    }

    // Waits for the caller's picking to finish before redrawing. The sheet may close during the
    // wait, so after it only the guarded pointer is used, never a member directly. Without an
    // addMore action this merely redraws.
    QCoro::Task<> addMore() {
        QPointer<ProgrammePhotoList> self(this);
        if (m_actions.addMore) {
            auto adding = m_actions.addMore();
            co_await std::move(adding);
        }
        if (self) {
            self->redraw();
        }
    }

private:
    QString m_rowName;
    ProgrammePhotoSheetActions m_actions;
    QVBoxLayout *m_column;
};

} // namespace

QImage programmePhotoThumbnail(const QString &photo) {
    const std::optional<QByteArray> bytes = site::bytesFromImageSource(photo);
    if (!bytes) {
        return {};
    }
    QBuffer buffer;
    // The data goes in before the reader opens the buffer, because an open QBuffer ignores
    // setData.
    buffer.setData(*bytes);
    QImageReader reader(&buffer);
    // The reported size is the one before this rotation. A photo stored as 4000 × 3000 is decoded
    // at 109 × 82 and may then turn to 82 × 109; the shorter side still fits, since the target is
    // square.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid()) {
        // Decoded at the thumbnail's size, not the photo's.
        reader.setScaledSize(full.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatioByExpanding));
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // Also covers formats that can't tell their size beforehand, which were decoded in full above.
    const QImage filled =
        image.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Cuts the middle out of the longer side: at 109 × 82 the cut starts at x = (109 - 82) / 2 =
    // 13 and y = 0.
    return filled.copy((filled.width() - thumbnailSide) / 2, (filled.height() - thumbnailSide) / 2, thumbnailSide,
                       thumbnailSide);
}

QCoro::Task<> showProgrammePhotoSheet(QWidget *context, QString rowName, ProgrammePhotoSheetActions actions) {
    auto *list = new ProgrammePhotoList(std::move(rowName), std::move(actions));
    QPointer<ProgrammePhotoList> listGuard(list);
    // A click can't await, so the coroutine is detached; the guard covers a click that comes after
    // the list is gone.
    auto *more = siteActionButton(QStringLiteral("Add more photos"), QStringLiteral("add_a_photo"), [listGuard] {
        if (listGuard) {
            async::detach(listGuard->addMore(), listGuard, lcSite);
        }
    });
    more->setObjectName(QStringLiteral("programmeAddMorePhotos"));
    auto *sheet =
        new MobileBottomSheetShell(context, QStringLiteral("photo_library"), siteColour(siteRole::information),
                                   QStringLiteral("Programme photos"), list, more);
    sheet->setObjectName(QStringLiteral("programmePhotoSheet"));
    co_await openMobileSheet(sheet);
}

} // namespace pellorin::site
