#pragma once

#include "features/site/data/site_notes_port.h"
#include "model/records/domain/project_action_item.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QComboBox;
class QPushButton;

namespace pellorin {
class PellorinButton;
class TextField;
} // namespace pellorin

namespace pellorin::site {

// A site record's detail: its notes, evidence, photos and response history, the
// site response (every category but "Site note"), evidence photos and the
// delete. A saved response or delete emits finished() with the message to show
// once the sheet has closed; a failed delete or photo change leaves its busy
// state and says so inside the sheet.
class MobileRecordDetailSheet : public QWidget {
    Q_OBJECT

public:
    MobileRecordDetailSheet(std::shared_ptr<SiteNotesPort> port, ProjectActionItem record, QWidget *parent = nullptr);

    const ProjectActionItem &item() const { return m_item; }
    QString status() const { return m_status; }
    void setStatus(const QString &status);
    bool saving() const { return m_saving; }
    bool deleting() const { return m_deleting; }
    bool photosBusy() const { return m_photosBusy; }
    QString message() const { return m_message; }
    TextField *responderField() const { return m_responder; }
    TextField *responseField() const { return m_response; }

    QCoro::Task<> saveResponse();
    QCoro::Task<> deleteRecord();
    QCoro::Task<> addEvidencePhotos();
    QCoro::Task<> removeEvidencePhoto(QString photo);

    static constexpr auto deleteFailedMessage = "The item could not be deleted. Check your connection and try again.";
    static constexpr auto photosFailedMessage = "The photos could not be saved. Please try again.";

Q_SIGNALS:
    void finished(QString message);

private:
    void refresh();
    QCoro::Task<bool> savePhotos(ProjectActionItem updated);

    std::shared_ptr<SiteNotesPort> m_port;
    ProjectActionItem m_item;
    QString m_status;
    bool m_saving = false;
    bool m_deleting = false;
    bool m_photosBusy = false;
    QString m_message;

    QWidget *m_photoHolder;
    QWidget *m_messageHolder;
    QComboBox *m_statusBox = nullptr;
    TextField *m_responder = nullptr;
    TextField *m_response = nullptr;
    PellorinButton *m_saveButton = nullptr;
    QPushButton *m_deleteButton;
};

// Opens the record's detail as a site sheet over `context`; after it closes
// with a message, the message shows over `context`.
QCoro::Task<> showRecordDetailSheet(QWidget *context, std::shared_ptr<SiteNotesPort> port, ProjectActionItem record);

} // namespace pellorin::site
