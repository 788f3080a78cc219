#pragma once

#include "core/theme/metrics.h"
#include "features/project_events/presentation/early_warning_notice_sheet.h"
#include "features/project_events/presentation/eot_application_dialog.h"
#include "model/company/domain/programme_title_defaults.h"
#include "features/reports/domain/early_warning_notice.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
class TextField;
} // namespace pellorin

namespace pellorin::project_events {

class DelayChoiceField;

// What the potential-event dialog reaches outside itself. The standard set picks PDFs in the
// platform's picker, stores and removes them through the correspondence repository on the backend
// client of the widget's provider container, and picks the date in the app's date picker.
struct EarlyWarningNoticeServices {
    std::function<QCoro::Task<QList<PickedCorrespondence>>(QWidget *context)> pickFiles;
    std::function<QCoro::Task<QString>(QByteArray bytes, QString folder, QString fileName, QString projectId)>
        uploadPdf;
    std::function<QCoro::Task<>(QStringList storagePaths, QString projectId)> deleteFiles;
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QDate initial)> pickDate;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    static EarlyWarningNoticeServices standard(QWidget *context);
};

// "Potential Event Record": records a potential event of one project as an internal project
// record, with how the client was informed and the PDFs actually sent. It builds the record and
// hands it to the caller's save; a failing save keeps it open with everything entered. Files taken
// off the list are deleted only once that save has completed, even when the dialog was closed
// meanwhile; a dialog closed without a save deletes nothing.
class EarlyWarningNoticeDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int maxWidth = 980;
    static constexpr int maxHeight = 820;
    static constexpr int stackBelow = 720;
    static constexpr int margin = space::sections;

    EarlyWarningNoticeDialog(QWidget *parent, EarlyWarningNoticeRequest request, EarlyWarningNoticeServices services);

    // The form as entered now.
    reports::PotentialEventForm form() const;
    const QString &recordId() const { return m_recordId; }
    bool isSaving() const { return m_saving; }
    bool isUploading() const { return m_uploading; }

    QCoro::Task<> save();
    QCoro::Task<> uploadCorrespondence();
    void removeCorrespondence(const QString &storagePath);
    QCoro::Task<> pickNoticeDate();

private:
    QWidget *buildBody();
    QWidget *buildCorrespondence();
    TextField *addText(const QString &objectName, const QString &text, const QString &hint, int minLines, int maxLines);
    void refreshCorrespondence();
    void refreshDate();
    void setSaving(bool saving);
    void briefChanged();

    Project m_project;
    QList<ProjectActionItem> m_records;
    std::optional<ProjectActionItem> m_initial;
    std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem record)> m_saveCallback;
    ProgrammeTitleDefaults m_defaults;
    EarlyWarningNoticeServices m_services;
    QString m_recordId;
    reports::PotentialEventForm m_form; // the choices, flags, date and attachments; the texts live in the fields
    QStringList m_removed;              // taken off the list, deleted once a save has completed
    bool m_saving = false;
    bool m_uploading = false;

    QMap<QString, TextField *> m_texts;
    QList<DelayChoiceField *> m_choices;
    QList<QCheckBox *> m_toggles;
    PellorinButton *m_date = nullptr;
    PellorinButton *m_upload = nullptr;
    PellorinButton *m_save = nullptr;
    PellorinButton *m_cancel = nullptr;
    QWidget *m_close = nullptr;
    QVBoxLayout *m_fileRows = nullptr;
};

// Opens the dialog modally over `context` and completes when it has closed, saved or not.
QCoro::Task<> showEarlyWarningNoticeSheet(QWidget *context, EarlyWarningNoticeRequest request,
                                          EarlyWarningNoticeServices services);
// The same with the standard services: what the app binds to earlyWarningNoticeSheetPort.
QCoro::Task<> showStandardEarlyWarningNoticeSheet(QWidget *context, EarlyWarningNoticeRequest request);

} // namespace pellorin::project_events
