#pragma once

#include "features/site/data/site_notes_port.h"
#include "features/site/presentation/site_screens.h"
#include "model/records/domain/photo_log.h"
#include "state/async_value.h"
#include "state/subscription.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pellorin {
namespace state {
class ProviderContainer;
}
class PellorinButton;
class TextField;
} // namespace pellorin

namespace pellorin::site {

using site::CapturedPhoto;
using site::PhotoCaptureBatch;
using site::PhotoLogEntry;

// What the photo log reaches outside itself: the records port (writes, report
// defaults, the export log, record lists read again) and the picker, mark-up
// editor and PDF builder, each replaceable by a test. Every member answers the
// task of a plain coroutine.
struct SitePhotoLogServices {
    std::shared_ptr<SiteNotesPort> port;
    std::function<QCoro::Task<QStringList>(QWidget *context)> pickPhotos;
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, QString photo)> markUp;
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> records, ProgrammeTitleDefaults defaults,
                                          Project project, QList<ProjectActionItem> photoRecords)>
        buildPdf;
    // Told after the log's own writes, besides the port's record lists. The app
    // leaves it empty: the records' store tells the photo log lists itself.
    std::function<void()> photoLogChanged;
};
// The services with the app's picker, editor and builder wherever `services`
// leaves one empty.
SitePhotoLogServices completedPhotoLogServices(SitePhotoLogServices services);

// "Photo Log": the project's photos by day, the capture of a batch linked to a
// site visit, one photo's detail, and the photo log PDF of a visit or a day.
class MobilePhotoLogScreen : public QWidget {
    Q_OBJECT

public:
    MobilePhotoLogScreen(SiteScreenContext context, SitePhotoLogServices services = {}, QWidget *parent = nullptr);

    // The photo log read as the provider answered (tests set it directly).
    void setRecordsState(const state::AsyncValue<QList<ProjectActionItem>> &state);
    int limit() const { return m_limit; }
    bool loading() const { return m_loading; }
    const QList<ProjectActionItem> &records() const { return m_records; }
    QList<PhotoLogEntry> entries() const;
    QSet<QString> &expandedDays() { return m_expanded; }

    QCoro::Task<> addPhotos();
    QCoro::Task<> printPhotoLog();
    void loadOlder();
    void retry();
    static constexpr auto readFailedMessage = "The photo thumbnails could not be loaded.";

Q_SIGNALS:
    void limitChanged(int limit);

private:
    void follow(state::ProviderContainer &container);
    void rebuild();

    SiteScreenContext m_context;
    SitePhotoLogServices m_services;
    QPointer<state::ProviderContainer> m_container;
    state::Subscription m_subscription;
    int m_limit = site::photoLogPageSize;
    std::optional<QList<ProjectActionItem>> m_held;
    QList<ProjectActionItem> m_records;
    bool m_loading = true;
    bool m_failed = false;
    QSet<QString> m_expanded;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};

// The day panels of the log: every day collapsed at first; an expanded day
// shows its tiles, whose photos decode on a worker at tile size.
class MobilePhotoLogList : public QWidget {
    Q_OBJECT

public:
    MobilePhotoLogList(QList<PhotoLogEntry> entries, QSet<QString> *expanded,
                       std::function<void(const PhotoLogEntry &)> onOpen, QWidget *parent = nullptr);
    void toggle(const QString &dayKey);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    int availableWidth() const;

    QList<site::PhotoLogDay> m_days;
    int m_columns = 0;
    QSet<QString> *m_expanded;
    std::function<void(const PhotoLogEntry &)> m_onOpen;
    QVBoxLayout *m_column;
};

// One photo: cropped to cover, with its title and "HH:mm · reference"; a
// broken-image icon when the value does not decode.
class MobilePhotoTile : public QWidget {
    Q_OBJECT

public:
    MobilePhotoTile(PhotoLogEntry entry, QSize imageSize, std::function<void()> onOpen, QWidget *parent = nullptr);
    const PhotoLogEntry &entry() const { return m_entry; }
    bool decoded() const { return !m_image.isNull(); }
    bool settled() const { return m_settled; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCoro::Task<> decode();

    PhotoLogEntry m_entry;
    QSize m_imageSize;
    QImage m_image;
    bool m_settled = false;
    std::function<void()> m_onOpen;
};

// "Add Photos": the batch's name, its photos with a note each, and the save.
class MobilePhotoLogCaptureSheet : public QWidget {
    Q_OBJECT

public:
    MobilePhotoLogCaptureSheet(QString suggestedName, std::function<QCoro::Task<QStringList>(QWidget *)> pickPhotos,
                               QWidget *parent = nullptr);
    TextField *nameField() const { return m_name; }
    QStringList photos() const { return m_photos; }
    QList<TextField *> noteFields() const { return m_notes; }
    bool busy() const { return m_busy; }
    QString status() const;
    QString message() const { return m_message; }
    PellorinButton *action() const { return m_action; }
    QCoro::Task<> pickMore();
    void removePhoto(const QString &photo);
    PhotoCaptureBatch captureBatch() const;

Q_SIGNALS:
    void confirmed(pellorin::site::PhotoCaptureBatch batch);

private:
    void rebuild();

    QString m_suggested;
    std::function<QCoro::Task<QStringList>(QWidget *)> m_pickPhotos;
    QStringList m_photos;
    QStringList m_noteTexts;
    QList<TextField *> m_notes;
    bool m_busy = false;
    QString m_message;
    TextField *m_name;
    QWidget *m_body;
    QVBoxLayout *m_bodyColumn;
    PellorinButton *m_action;
};

// One photo of a record: its note, its mark-up and its removal.
class MobilePhotoDetailSheet : public QWidget {
    Q_OBJECT

public:
    MobilePhotoDetailSheet(SitePhotoLogServices services, PhotoLogEntry entry, QWidget *parent = nullptr);
    TextField *noteField() const { return m_note; }
    bool busy() const { return m_busy; }
    QString message() const { return m_message; }
    QCoro::Task<> saveNote();
    QCoro::Task<> markUpPhoto();
    QCoro::Task<> replacePhoto(QString photo);
    // Writes the edited record; a failure keeps the sheet open with the save
    // message.
    QCoro::Task<> writeRecord(ProjectActionItem record, QString failureLog, QString doneMessage);
    QCoro::Task<> deletePhoto();

Q_SIGNALS:
    // The sheet is done; `message` is shown over the screen after it closes.
    void done(QString message);

private:
    void refresh();

    SitePhotoLogServices m_services;
    PhotoLogEntry m_entry;
    bool m_busy = false;
    QString m_message;
    TextField *m_note;
    QWidget *m_messageHolder;
    PellorinButton *m_markUp;
    PellorinButton *m_save;
    QWidget *m_delete;
};

// A picture fitted whole on white that the user zooms (wheel, 0.75 to 5 times
// its fitted size) and pans (drag).
class MobileZoomImage : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal minimumScale = 0.75;
    static constexpr qreal maximumScale = 5.0;

    explicit MobileZoomImage(QImage image, QWidget *parent = nullptr);
    qreal scale() const { return m_scale; }
    void zoomTo(qreal scale);
    void panBy(QPointF delta);
    QPointF offset() const { return m_offset; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    qreal m_scale = 1.0;
    QPointF m_offset;
    std::optional<QPointF> m_dragFrom;
};

// The inline image preview of the site app's cards: a dark dialog 16 inside the
// window's edges with the title (two lines at most) and a close button over the
// zoomable picture. Returns at once.
void showMobileInlineImagePreview(QWidget *context, const QByteArray &imageBytes, const QString &title);

// The chosen or newly created site report; none when the user backed out.
QCoro::Task<std::optional<ProjectActionItem>> choosePhotoLogSiteVisit(QWidget *context, SitePhotoLogServices services,
                                                                      Project project,
                                                                      QList<ProjectActionItem> records);
// The confirmed batch; none when the sheet was dismissed.
QCoro::Task<std::optional<PhotoCaptureBatch>> showMobilePhotoLogCaptureSession(QWidget *context, QString suggestedName,
                                                                               SitePhotoLogServices services);
// Links a batch to a site visit, captures it and writes one record per photo,
// one after another.
QCoro::Task<> addPhotoLogPhotos(QWidget *context, SitePhotoLogServices services, Project project,
                                QList<ProjectActionItem> records);
// Opens one photo's detail sheet; the photo log reads again when it closes.
QCoro::Task<> showPhotoDetailSheet(QWidget *context, SitePhotoLogServices services, PhotoLogEntry entry);
// Offers the visits and days that have photos and makes the chosen one's PDF
// (at once when there is only one); a failure is said over `context` for 4 s.
QCoro::Task<> showPhotoLogVisitPicker(QWidget *context, SitePhotoLogServices services, Project project,
                                      QList<ProjectActionItem> reports, QList<PhotoLogEntry> entries);
// The photo log PDF of the entries (for the report when there is one); with
// `download` it is also previewed and entered in the export log.
QCoro::Task<QByteArray> buildSharedMobilePhotoLogPdf(SitePhotoLogServices services, Project project,
                                                     QList<PhotoLogEntry> entries,
                                                     std::optional<ProjectActionItem> report, bool download = true);

// Puts the photo log on the site app's screen registry.
void registerSitePhotoLogScreen();

} // namespace pellorin::site
