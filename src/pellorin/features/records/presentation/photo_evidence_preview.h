#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;

namespace pellorin {

// A wrapping row of evidence thumbnails (108 x 74): a tap previews the picture, the pen badge opens
// the markup dialog and hands back the marked-up image, the close badge removes the entry at once.
// An entry that is not a picture shows a broken-image tile.
class PhotoEvidencePreview : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const QString &)> onRemove;
        std::function<void(const QString &, const QString &)> onMarkedUp;
        // The markup dialog: (context, image, title) -> the marked-up image, none when dismissed.
        std::function<QCoro::Task<std::optional<QString>>(QWidget *, QString, QString)> markUp;
    };

    PhotoEvidencePreview(QStringList photos, Actions actions, QWidget *parent = nullptr);
    int thumbnailCount() const { return int(m_photos.size()); }
    // What a tap, the pen badge and the close badge of the thumbnail at `index` do.
    void preview(int index);
    QCoro::Task<> markUp(int index);
    void remove(int index);

private:
    QStringList m_photos;
    Actions m_actions;
};

// A picture in a modal preview over `context`'s window (at most 980 x 760, 28 in from its edges):
// the title, a close button and the picture fitted on white, zoomed with the wheel from 0.7 to 4
// times and moved by dragging. Completes when it closes.
QCoro::Task<> showActionImagePreview(QWidget *context, QByteArray bytes, QString title);
// A picture in a modal preview over `context`'s window (at most 1100 x 780, 24 in from its edges):
// the title, a close button, a divider and the picture fitted whole with a margin of 14, zoomed
// with the wheel from 0.8 to 5 times and moved by dragging. Does not wait for it to close: answers
// the open dialog, or null (opening nothing) when the bytes are not a picture.
QDialog *showClientPhotoPreview(QWidget *context, const QByteArray &bytes, const QString &title);

} // namespace pellorin
