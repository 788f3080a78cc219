#pragma once

#include "features/site/data/site_notes_port.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/variation_resources.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/site_notes.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace pellorin {
class DateSelect;
class Dropdown;
class PellorinButton;
class TextField;
} // namespace pellorin

namespace pellorin::site {

class MobileVariationResourcesEditor;

// The "Site meeting notes" form: a site note of one category, filed under one
// site meeting report. Every typed field is kept when the category changes. A
// refused save writes nothing and keeps the form; a failed save says so inside
// the form and keeps every entry; a successful one emits saved().
class MobileCaptureSheet : public QWidget {
    Q_OBJECT

public:
    MobileCaptureSheet(std::shared_ptr<SiteNotesPort> port, Project project, QList<ProjectActionItem> records,
                       QString siteReportId, QWidget *parent = nullptr);

    QString category() const { return m_draft.category; }
    QDateTime dueDate() const { return m_draft.dueDate; }
    bool optionalOpen() const { return m_optionalOpen; }
    bool saving() const { return m_saving; }
    QString message() const { return m_message; }
    QStringList photos() const { return m_draft.photos; }
    // "Save site note": hidden until the sheet that opens the form pins it under
    // the form.
    PellorinButton *saveButton() const { return m_saveButton; }
    // The form's content as the save would read it now.
    site::SiteNoteDraft draft() const;

    void applySelectedCategory(const QString &category);
    void setDueDate(const QDateTime &date);
    void setContractType(const QString &type);
    QCoro::Task<> pickPhotos();
    QCoro::Task<> save();

Q_SIGNALS:
    void saved();

private:
    void refresh();
    void setMessage(const QString &message);

    std::shared_ptr<SiteNotesPort> m_port;
    Project m_project;
    QList<ProjectActionItem> m_records;
    QString m_siteReportId;
    site::SiteNoteDraft m_draft;
    bool m_optionalOpen = false;
    bool m_saving = false;
    QString m_message;

    Dropdown *m_categoryBox;
    QLabel *m_routeNote;
    TextField *m_title;
    QWidget *m_eventFields;
    Dropdown *m_contractBox;
    Dropdown *m_notificationBox;
    Dropdown *m_communicationBox;
    TextField *m_score;
    TextField *m_details;
    site::MobileVariationResourceLists m_resourceLists;
    MobileVariationResourcesEditor *m_resources;
    Dropdown *m_priorityBox;
    TextField *m_owner;
    QWidget *m_dueHolder;
    QWidget *m_toggleHolder;
    QWidget *m_optional;
    QWidget *m_impactRow;
    TextField *m_delayDays;
    TextField *m_costImpact;
    TextField *m_evidence;
    QWidget *m_photoHolder;
    QWidget *m_messageHolder;
    PellorinButton *m_saveButton;
};

// Opens the notes form for the report as a site sheet; the project's records
// are read again when it closes, whatever happened in it.
QCoro::Task<> showSiteMeetingNotesSheet(QWidget *context, std::shared_ptr<SiteNotesPort> port, Project project,
                                        QList<ProjectActionItem> records, QString siteReportId);

// The light chooser of the financial statement a pending variation goes to;
// none when cancelled.
QCoro::Task<std::optional<QString>> chooseMobileFinancialStatement(QWidget *context,
                                                                   QList<ProjectFinancialStatement> statements);

} // namespace pellorin::site
