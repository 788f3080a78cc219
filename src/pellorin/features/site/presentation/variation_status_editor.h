#pragma once

#include "features/site/presentation/variation_editor_services.h"
#include "model/commercial/domain/variation_statuses.h"
#include "model/projects/domain/variation_resources.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pellorin {
class DateSelect;
class Dropdown;
class PellorinButton;
class TextField;
} // namespace pellorin

namespace pellorin::site {

class MobileVariationResourcesEditor;

// "Variation Status": one variation's description, requester, requested date,
// photos, internal resource estimate and decision. Saving writes, in this order
// and without rolling back, the site note, the statement line and the estimate.
// Pricers (read from the member as loaded, on every change) also price the
// variation and remove a pending one from here.
class MobileVariationStatusEditor : public QWidget {
    Q_OBJECT

public:
    MobileVariationStatusEditor(VariationEditorServices services, Project project, site::MobileVariationStatus status,
                                std::optional<VariationResourceEstimate> estimate, QWidget *parent = nullptr);

    TextField *descriptionField() const { return m_description; }
    TextField *requestedByField() const { return m_requestedBy; }
    TextField *clientNameField() const { return m_clientName; }
    Dropdown *statusBox() const { return m_statusBox; }
    // The footer's save button; none for a variation marked not required.
    PellorinButton *saveButton() const { return m_save; }
    site::MobileVariationResourceLists &resourceLists() { return m_lists; }
    QString selectedStatus() const { return m_selected; }
    std::optional<Instant> decisionTime() const { return m_decisionTime; }
    QString requestedDate() const { return m_requestedDate; }
    QStringList photos() const { return m_photos; }
    bool isPricer() const;
    // The last failure or refusal shown at the foot of the sheet.
    QString lastMessage() const { return m_lastMessage; }

    void selectStatus(const QString &status);
    void setRequestedDate(const QDate &date);
    void setMember(std::optional<WorkspaceMember> member);

    QCoro::Task<> save();
    // Asks first; removes only on "Delete".
    QCoro::Task<> deleteVariation();
    QCoro::Task<> openPricing();
    QCoro::Task<> addPhotos();

Q_SIGNALS:
    // A save, a pricing or a removal happened: the sheet closes answering true.
    void finished();

private:
    void rebuildDecision();
    void rebuildPricerActions();
    void rebuildPhotos();
    void showMessage(const QString &message);
    QCoro::Task<> remove();

    VariationEditorServices m_services;
    Project m_project;
    site::MobileVariationStatus m_status;
    QString m_sourceKey;
    bool m_notRequired;
    QString m_selected;
    std::optional<Instant> m_decisionTime;
    QStringList m_photos;
    QString m_requestedDate;
    site::MobileVariationResourceLists m_lists;
    std::optional<WorkspaceMember> m_member;
    bool m_busy = false;
    QString m_lastMessage;

    TextField *m_description;
    TextField *m_requestedBy;
    TextField *m_clientName;
    DateSelect *m_date;
    Dropdown *m_statusBox;
    MobileVariationResourcesEditor *m_resources;
    QWidget *m_priceHolder;
    QWidget *m_breakdownBlock;
    QWidget *m_decisionBlock;
    QLabel *m_decisionTimeText;
    QWidget *m_photoHolder;
    QWidget *m_deleteHolder;
    PellorinButton *m_save = nullptr;
};

// Opens the editor over `context`, first reading the variation's stored
// estimate (a failed read opens it without one): true when it saved, priced or
// removed; none when it was dismissed or the caller went first.
QCoro::Task<std::optional<bool>> showMobileVariationStatusEditor(QWidget *context, VariationEditorServices services,
                                                                 Project project, site::MobileVariationStatus status);

// The editor as Change Control opens it, over the services of `context`'s
// container.
QCoro::Task<bool> openVariationStatusEditor(QWidget *context, Project project, site::MobileVariationStatus status);

} // namespace pellorin::site
