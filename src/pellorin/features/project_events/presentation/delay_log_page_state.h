#pragma once

#include "async/save_timer.h"
#include "features/project_events/data/delay_log_services.h"
#include "features/project_events/domain/delay_eot_state.h"
#include "features/project_events/domain/linked_commercial_eot_items.h"
#include "features/project_events/domain/potential_delay_signal.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin::project_events {

namespace delay_log_messages {
inline const QString unreadable =
    QStringLiteral("This Project Event Register could not be read, so changes cannot be saved.");
inline const QString readOnly =
    QStringLiteral("You can view this register. Changes need the delay management permission for this project.");
inline const QString statusFailed = QStringLiteral("The communication status could not be updated. ");
inline const QString openFailed = QStringLiteral("The potential event could not be opened. ");
inline const QString deleteFailed = QStringLiteral("The potential event could not be deleted. ");
inline const QString registerFailed = QStringLiteral("The Project Event Register could not be created. ");
inline const QString submissionRecordFailed = QStringLiteral("The formal submission record PDF could not be created. ");
inline const QString potentialRecordFailed = QStringLiteral("Potential event record PDF could not open. ");
inline const QString csvFailed = QStringLiteral("The delay log CSV could not be saved. ");
} // namespace delay_log_messages

// One project's delay and extension-of-time register while its page is open: the document as
// edited, the figures read beside it, the selection, and the save protocol. A change is saved 700 ms
// after the last one; a change still waiting when the page closes is handed to a save that outlives
// the page.
//
// The document is changed only when it can be saved: a stored document that exists but cannot be
// read is left untouched (saving the empty register over it would delete its events), and a member
// without the right to write it gets the register to read.
class DelayLogPageState : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds saveDelay{700};

    DelayLogPageState(QString projectId, DelayLogServices services, std::unique_ptr<async::SaveTimer> timer,
                      QObject *parent = nullptr);
    ~DelayLogPageState() override;

    const QString &projectId() const { return m_projectId; }
    const DelayEotState &document() const { return m_document; }
    const QList<LinkedCommercialEotItem> &linkedItems() const { return m_linkedItems; }
    const QList<PotentialDelaySignal> &allSignals() const { return m_signals; }
    // The signals offered: programme changes only when shown, dismissed ones left out.
    QList<PotentialDelaySignal> visibleSignals() const;
    qsizetype programmeMovementCount() const;
    bool showProgrammeChanges() const { return m_showProgrammeChanges; }
    // None without events; else the selected event, or the first when the selection names none.
    std::optional<DelayEotEvent> selectedEvent() const;
    bool isLoading() const { return m_loading; }
    bool changedOnPage() const { return m_changedOnPage; }
    bool documentUnreadable() const { return m_unreadable; }
    // Known after the first load; writable until then only in the sense that nothing is offered.
    bool mayWriteDocument() const { return m_mayWrite; }
    // Whether the actions that change the document are offered.
    bool canChangeDocument() const { return !m_loading && !m_unreadable && m_mayWrite; }
    // There is something to export: an event, a linked item or a visible signal.
    bool hasExportContent() const;
    bool isOpeningPotentialEvent() const { return m_openingPotentialEvent; }
    bool isBuildingRegisterPdf() const { return m_buildingRegister; }
    // The potential event whose record PDF is being built; none when none is.
    const std::optional<QString> &reprintingRecordId() const { return m_reprintingId; }
    bool isSavePending() const { return m_timer && m_timer->isActive(); }

    // The loading sequence: the document, then the linked items, then the signals, one after the
    // other (a failure reads as none); on the first load also the write right.
    QCoro::Task<> loadState();
    void queueSave();
    // Saves the document now; a failure to keep the local copy reaches the caller.
    QCoro::Task<> saveNow();
    // The page is going: no further updates; a change still waiting is saved by a task of its own.
    void close();

    // The submission a new application starts from.
    DelayEotEvent newEventDraft() const;
    // Changes of the document; each is refused (answering false) when the document cannot change.
    bool addEvent(const DelayEotEvent &event);
    bool replaceEvent(const DelayEotEvent &event);
    bool updateFormalSubmissionStatus(const QString &eventId, const QString &status);
    // Removes the event after its correspondence files (whose removal may fail unseen).
    QCoro::Task<bool> deleteEvent(QString eventId);
    bool addEventFromSignal(const PotentialDelaySignal &signal);
    bool dismissSignal(const PotentialDelaySignal &signal);
    void toggleProgrammeChanges();
    void selectEvent(const QString &eventId);

    // Potential events, which are project records. Failures are reported (failureReported).
    QCoro::Task<> updatePotentialEventStatus(ProjectActionItem record, QString status);
    QCoro::Task<> deletePotentialEvent(ProjectActionItem record);
    // One potential-event dialog at a time: false while another is being opened or shown.
    bool beginOpeningPotentialEvent();
    void endOpeningPotentialEvent();
    // What the dialog's save does: create a new record or update the edited one.
    QCoro::Task<ProjectActionItem> savePotentialEvent(ProjectActionItem record, bool isNew);
    // After the dialog closed or a record changed: the page reloads (the records store has told the
    // record lists of any write).
    QCoro::Task<> refreshAfterPotentialEventChange();
    void reportFailure(const QString &message);

    // The exports' marks: one register build and one record reprint at a time; each begin answers
    // false while its mark is set.
    bool beginRegisterPdf();
    void endRegisterPdf();
    bool beginReprint(const QString &recordId);
    void endReprint();

    const DelayLogServices &services() const { return m_services; }

Q_SIGNALS:
    void stateChanged();
    void failureReported(const QString &message);

private:
    bool applyChange(DelayEotState document, std::optional<QString> selectedId);
    static QCoro::Task<> saveAfterClose(DelayLogServices services, QString projectId, QString text);

    QString m_projectId;
    DelayLogServices m_services;
    std::unique_ptr<async::SaveTimer> m_timer;
    DelayEotState m_document;
    QList<LinkedCommercialEotItem> m_linkedItems;
    QList<PotentialDelaySignal> m_signals;
    bool m_showProgrammeChanges = true;
    std::optional<QString> m_selectedId;
    bool m_loading = true;
    bool m_changedOnPage = false;
    bool m_unreadable = false;
    bool m_mayWrite = false;
    bool m_rightAsked = false;
    bool m_openingPotentialEvent = false;
    bool m_buildingRegister = false;
    std::optional<QString> m_reprintingId;
    bool m_closed = false;
};

} // namespace pellorin::project_events
