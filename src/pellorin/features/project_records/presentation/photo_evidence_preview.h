#pragma once

#include "shared/input/picture_preview.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;

namespace pellorin::project_records {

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

} // namespace pellorin::project_records
