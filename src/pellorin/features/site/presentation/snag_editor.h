#pragma once

#include "features/site/presentation/snag_inputs.h"
#include "features/site/presentation/snag_services.h"
#include "model/records/domain/site_drawings.h"
#include "model/records/domain/snag_lists.h"

#include <QCoroTask>
#include <QDate>
#include <QPointF>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::site {

class MobileSnagTextField;

// The contractor's switch: "Contractor status" over "Open", "Complete - photo
// needed" or "Ready for sign-off"; a tap hands over the opposite of complete.
class MobileSnagCompleteButton : public QPushButton {
    Q_OBJECT

public:
    MobileSnagCompleteButton(bool complete, bool hasCompletionPhoto, std::function<void(bool)> changed,
                             QWidget *parent = nullptr);
    QString stateText() const { return m_state; }
    QColor stateColour() const { return m_colour; }

private:
    QString m_state;
    QColor m_colour;
};

// The client's switch: "Client sign-off" over "Client signed off" or "Not
// signed off".
class MobileSnagClientSignOffButton : public QPushButton {
    Q_OBJECT

public:
    MobileSnagClientSignOffButton(bool signedOff, std::function<void(bool)> changed, QWidget *parent = nullptr);
    QString stateText() const { return m_state; }

private:
    QString m_state;
};

// "Plan location": the drawing chips (the selected one checked), the add button
// ("Add", or "Add plan" without drawings) and "Mark location" / "Update
// location", disabled without a mark action.
class MobileSnagDrawingCompactPanel : public QWidget {
    Q_OBJECT

public:
    MobileSnagDrawingCompactPanel(const QList<site::MobileSnagDrawing> &drawings,
                                  const std::optional<QString> &selectedId, bool located, std::function<void()> add,
                                  std::function<void(QString)> select, std::function<void()> markLocation,
                                  QWidget *parent = nullptr);
    QPushButton *addButton() const { return m_add; }
    QPushButton *markButton() const { return m_mark; }
    QList<QPushButton *> chips() const { return m_chips; }

private:
    QPushButton *m_add;
    QPushButton *m_mark = nullptr;
    QList<QPushButton *> m_chips;
};

// "Add Snag" / "Update Snag": photos, sketch, details, completion and sign-off,
// plan and pin. A save rebuilds the whole snag record; a failed save keeps
// every entry and says why inside the sheet.
class MobileSnagEditorSheet : public QWidget {
    Q_OBJECT

public:
    MobileSnagEditorSheet(SiteSnagServices services, Project project, QList<ProjectActionItem> records,
                          site::MobileSnagListPreset preset, std::optional<ProjectActionItem> existing,
                          QWidget *parent = nullptr);

    bool isExisting() const { return m_existing.has_value(); }
    MobileSnagTextField *titleField() const { return m_title; }
    MobileSnagTextField *noteField() const { return m_note; }
    MobileSnagTextField *areaField() const { return m_area; }
    MobileSnagTextField *ownerField() const { return m_owner; }
    MobileSnagTextField *completionCommentField() const { return m_comment; }
    PellorinButton *saveButton() const { return m_save; }
    // The required photo field (its pictures and "Add").
    MobileSnagPhotoRow *photoField() const { return m_photoField; }
    QPushButton *deleteButton() const { return m_delete; }

    QDate dueDate() const { return m_dueDate; }
    bool contractorComplete() const { return m_complete; }
    bool clientSignedOff() const { return m_signedOff; }
    const QStringList &photos() const { return m_photos; }
    const QStringList &completionPhotos() const { return m_completionPhotos; }
    std::optional<QString> sketch() const { return m_sketch; }
    const QList<site::MobileSnagDrawing> &drawingChoices() const { return m_drawings; }
    std::optional<QString> selectedDrawingId() const { return m_drawingId; }
    std::optional<QPointF> location() const { return m_location; }
    bool saving() const { return m_saving; }
    QString message() const { return m_message; }
    // Whether the plan panel stands after the details (no drawing to choose)
    // rather than first.
    bool planPanelAfterDetails() const { return m_drawings.isEmpty(); }
    QString contractorStatusText() const;

    QCoro::Task<> pickPhotos();
    QCoro::Task<> pickCompletionPhotos();
    QCoro::Task<> markUpPhoto(QString photo);
    QCoro::Task<> markUpCompletionPhoto(QString photo);
    QCoro::Task<> editSketch();
    void removePhoto(const QString &photo);
    void removeCompletionPhoto(const QString &photo);
    void removeSketch();
    void selectDrawing(const QString &drawingId);
    QCoro::Task<> uploadDrawing();
    QCoro::Task<> markLocation();
    void setDueDate(const QDate &date);
    void setContractorComplete(bool complete);
    void setClientSignedOff(bool signedOff);
    QCoro::Task<> deleteSnag();
    QCoro::Task<> save();

    static constexpr auto photoRequiredMessage = "Add the required snag photo before saving.";
    static constexpr auto saveTimedOutMessage = "Saving took too long. Your entries are still here. Check your "
                                                "connection before trying again.";
    static constexpr auto saveFailedMessage = "The snag could not be saved. Check your connection and try again.";

Q_SIGNALS:
    // Saved or deleted: the sheet closes.
    void finished();

private:
    void refresh();
    // Scrolls the photo field into view and gives its "Add" the focus.
    void bringPhotoFieldForward();
    std::optional<site::MobileSnagDrawing> selectedDrawing() const;
    // Replaces the first copy of `photo` in `list` by its marked-up picture.
    QCoro::Task<> markUpIn(QStringList MobileSnagEditorSheet::*list, QString photo);

    SiteSnagServices m_services;
    Project m_project;
    QList<ProjectActionItem> m_records;
    site::MobileSnagListPreset m_preset;
    std::optional<ProjectActionItem> m_existing;
    QDate m_dueDate;
    std::optional<Instant> m_dueAt;
    bool m_complete = false;
    bool m_signedOff = false;
    QList<site::MobileSnagDrawing> m_drawings;
    QStringList m_photos;
    std::optional<QString> m_sketch;
    std::optional<QString> m_drawingId;
    std::optional<QPointF> m_location;
    QStringList m_completionPhotos;
    bool m_saving = false;
    QString m_message;

    MobileSnagTextField *m_title;
    MobileSnagTextField *m_note;
    MobileSnagTextField *m_area;
    MobileSnagTextField *m_owner;
    MobileSnagTextField *m_comment = nullptr;
    QPushButton *m_delete = nullptr;
    PellorinButton *m_save;
    QWidget *m_planTop;
    QWidget *m_photoRow;
    QPointer<MobileSnagPhotoRow> m_photoField;
    // Under the photo field: the refusal of a save without the required photo.
    QWidget *m_photoMessageHolder;
    QWidget *m_sketchRow;
    QWidget *m_completionRow = nullptr;
    QWidget *m_planBottom;
    QWidget *m_dueRow;
    QWidget *m_signOffRow = nullptr;
    QWidget *m_messageHolder;
};

// Opens the editor (after reading the project's records when none are given)
// and, once it has closed, has the project's records read again.
QCoro::Task<> showMobileSnagEditor(QWidget *context, SiteSnagServices services, Project project,
                                   QList<ProjectActionItem> records, site::MobileSnagListPreset preset,
                                   std::optional<ProjectActionItem> existing = std::nullopt);

} // namespace pellorin::site
