/*
 * Keeps the delay log's document, linked items and signals for one project, and carries changes to
 * them out through the supplied services. Edits to the document pass through one method that swaps
 * in a new document, emits the change signal and queues a delayed save; potential events are
 * written straight to their service and followed by a reload. Closing stops the timer and sends
 * off a save that was still waiting. Service calls are awaited, so the code works from copies and
 * checks that the object still exists before it touches members again.
 */
#include "features/project_events/presentation/delay_log_page_state.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "features/project_events/data/project_events_logging.h"
#include "features/project_events/domain/delay_register_rules.h"
#include "features/project_events/domain/delay_signal_queue.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace pellorin::project_events {

namespace page_state {
namespace {

// A read of the loading sequence; any failure reads as none, logged.
template<typename T>
QCoro::Task<T> read(std::function<QCoro::Task<T>(QString)> read, QString projectId, const char *what) {
    // An absent reader counts as an empty result: no document text, or an empty list.
    if (!read) {
        co_return T();
    }
    try {
        co_return co_await read(projectId);
    } catch (const std::exception &error) {
        qCWarning(lcProjectEvents) << "Reading" << what << "for the delay log failed:" << failureMessage(error);
    } catch (...) {
        qCWarning(lcProjectEvents) << "Reading" << what << "for the delay log failed.";
    }
    co_return T();
}

} // namespace
} // namespace page_state

// The clock is filled in when absent, so the methods below can call `now` without a check. The
// timer may be null, and its users test for that.
DelayLogPageState::DelayLogPageState(QString projectId, DelayLogServices services,
                                     std::unique_ptr<async::SaveTimer> timer, QObject *parent)
    : QObject(parent), m_projectId(std::move(projectId)), m_services(std::move(services)), m_timer(std::move(timer)) {
    if (!m_services.now) {
        m_services.now = [] { return Instant::now(); };
    }
}

// An object destroyed without a call to `close` still sends off its waiting save; after an earlier
// call this does nothing.
DelayLogPageState::~DelayLogPageState() { close(); }

QList<PotentialDelaySignal> DelayLogPageState::visibleSignals() const {
    return visibleDelaySignals(m_signals, m_showProgrammeChanges, m_document.dismissedSignalKeys);
}

qsizetype DelayLogPageState::programmeMovementCount() const { return programmeMovementSignalCount(m_signals); }

// Returns a copy. A selected id that is no longer in the document, as can happen after a reload,
// falls back to the first event, so the answer is empty only when there are no events.
std::optional<DelayEotEvent> DelayLogPageState::selectedEvent() const {
    if (m_document.events.isEmpty()) {
        return std::nullopt;
    }
    if (m_selectedId) {
        for (const DelayEotEvent &event : m_document.events) {
            if (event.id == *m_selectedId) {
                return event;
            }
        }
    }
    return m_document.events.first();
}

// Signals count only as far as they are visible: programme changes that are filtered out do not
// make an export worthwhile by themselves.
bool DelayLogPageState::hasExportContent() const {
    return !m_document.events.isEmpty() || !m_linkedItems.isEmpty() || !visibleSignals().isEmpty();
}

// Serves the first load and the reloads after a potential event has changed.
QCoro::Task<> DelayLogPageState::loadState() {
    auto guard = QPointer<DelayLogPageState>(this);
    const QString projectId = m_projectId;
    const DelayLogServices services = m_services;
    if (!m_rightAsked) {
        // Set before the wait, so a second load that starts meanwhile does not ask again. The
        // answer is kept for the life of the object.
        m_rightAsked = true;
        bool mayWrite = true;
        if (services.canWriteDocument) {
            try {
                mayWrite = co_await services.canWriteDocument(projectId);
            } catch (const std::exception &error) {
                // Not knowing is no refusal: the row policies still guard the shared copy, and an
                // offline member keeps working on the local one.
                qCWarning(lcProjectEvents) << "Checking the delay document right failed:" << failureMessage(error);
            }
        }
        // The object may have been destroyed or closed during the wait, and `guard` has to be
        // tested first because `m_closed` is itself a member.
        if (!guard || m_closed) {
            co_return;
        }
        m_mayWrite = mayWrite;
    }
    // The three reads run one after the other on local copies and touch no member, so one check
    // after the last is enough. A failed read gives an empty result and does not stop the others.
    const std::optional<QString> text =
        co_await page_state::read<std::optional<QString>>(services.loadDocument, projectId, "the delay document");
    const QList<LinkedCommercialEotItem> linked = co_await page_state::read<QList<LinkedCommercialEotItem>>(
        services.loadLinkedItems, projectId, "the linked items");
    const QList<PotentialDelaySignal> found =
        co_await page_state::read<QList<PotentialDelaySignal>>(services.loadSignals, projectId, "the delay signals");
    if (!guard || m_closed) {
        co_return;
    }
    const DelayEotStateReading reading = readDelayEotState(text, m_services.now());
    // Once something was changed on the page, its document is kept, because the text just read may
    // be older than those edits. Linked items and signals are not edited here and are replaced on
    // each load.
    if (!m_changedOnPage) {
        m_document = reading.state;
        m_unreadable = reading.source == DelayEotStateSource::unreadable;
        m_selectedId =
            m_document.events.isEmpty() ? std::nullopt : std::optional<QString>(m_document.events.first().id);
    }
    m_linkedItems = linked;
    m_signals = found;
    m_loading = false;
    Q_EMIT stateChanged();
}

// Without a timer nothing is queued, and the document is then written only through a direct call
// of `saveNow`.
void DelayLogPageState::queueSave() {
    if (!m_timer || m_closed) {
        return;
    }
    // The timer's callback may run late, so it holds a guarded pointer instead of `this`.
    QPointer<DelayLogPageState> self(this);
    m_timer->start(saveDelay, [self] {
        if (self) {
            async::detach(self->saveNow(), self.data(), lcProjectEvents);
        }
    });
}

// Exceptions of the save service pass to the caller. An unreadable document or a missing write
// right makes this a quiet no-op, so finishing without an error does not prove that something was
// written.
QCoro::Task<> DelayLogPageState::saveNow() {
    // This save covers the queued one too, since both write the whole document.
    if (m_timer) {
        m_timer->cancel();
    }
    if (m_unreadable || !m_mayWrite || !m_services.saveDocument) {
        co_return;
    }
    // The shared sync keeps a copy whose upload failed and tries again: only a local failure
    // reaches here.
    const QString text = m_document.toJsonText();
    // The text was taken before the wait, so an edit made during it is not part of this save; it
    // queues its own.
    co_await m_services.saveDocument(m_projectId, text);
}

void DelayLogPageState::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    // Has to be read before the timer is cancelled, as afterwards a waiting save could no longer
    // be told from none.
    const bool pending = m_timer && m_timer->isActive();
    if (m_timer) {
        m_timer->cancel();
    }
    if (!pending || m_unreadable || !m_mayWrite || !m_services.saveDocument) {
        return;
    }
    // The save may finish after this object is gone. It therefore receives copies and is tied to
    // the application object rather than to `this`.
    async::detach(saveAfterClose(m_services, m_projectId, m_document.toJsonText()), QCoreApplication::instance(),
                  lcProjectEvents);
}

// Uses its parameters alone and no member. The page can no longer show a failure, so it goes to
// the log.
QCoro::Task<> DelayLogPageState::saveAfterClose(DelayLogServices services, QString projectId, QString text) {
    try {
        co_await services.saveDocument(projectId, text);
    } catch (const std::exception &error) {
        qCWarning(lcProjectEvents) << "Saving the delay document on close failed:" << failureMessage(error);
    }
}

// The draft is not part of the document until it is passed to `addEvent`. The current number of
// events goes into making it.
DelayEotEvent DelayLogPageState::newEventDraft() const {
    return newDelayEventDraft(m_document.events.size(), m_services.now());
}

// The common end of the document edits. False means refused, with document and selection
// untouched; true means the change is in memory and a save was requested, not that it has been
// stored.
bool DelayLogPageState::applyChange(DelayEotState document, std::optional<QString> selectedId) {
    if (!canChangeDocument() || m_closed) {
        return false;
    }
    m_document = std::move(document);
    m_selectedId = std::move(selectedId);
    // Set before the signal goes out, so a load still in progress will not overwrite the edit.
    m_changedOnPage = true;
    Q_EMIT stateChanged();
    queueSave();
    return true;
}

bool DelayLogPageState::addEvent(const DelayEotEvent &event) {
    QList<DelayEotEvent> events = m_document.events;
    // New events go to the front, which is also where the selection falls back to.
    events.prepend(event);
    return applyChange(m_document.copyWith(events), event.id);
}

// Matches by id and keeps the event's place in the list. The replaced event becomes the selected
// one.
bool DelayLogPageState::replaceEvent(const DelayEotEvent &event) {
    QList<DelayEotEvent> events = m_document.events;
    for (DelayEotEvent &candidate : events) {
        if (candidate.id == event.id) {
            candidate = event;
        }
    }
    return applyChange(m_document.copyWith(events), event.id);
}

bool DelayLogPageState::updateFormalSubmissionStatus(const QString &eventId, const QString &status) {
    // The status is normalised before it is stored, so the document does not take the caller's raw
    // text.
    const QString normalised = detail::normaliseSubmissionStatus(QJsonValue(status));
    QList<DelayEotEvent> events = m_document.events;
    for (DelayEotEvent &candidate : events) {
        if (candidate.id == eventId) {
            candidate.status = normalised;
        }
    }
    return applyChange(m_document.copyWith(events), m_selectedId);
}

QCoro::Task<bool> DelayLogPageState::deleteEvent(QString eventId) {
    // Checked before the files are touched, so a refused deletion does not cost the submission its
    // correspondence. `applyChange` checks again after the wait.
    if (!canChangeDocument()) {
        co_return false;
    }
    // The paths are collected up front, because the event may have changed by the time the wait is
    // over.
    QStringList paths;
    for (const DelayEotEvent &event : m_document.events) {
        if (event.id == eventId) {
            for (const ProjectEventAttachment &attachment : event.attachments) {
                paths << attachment.storagePath;
            }
        }
    }
    auto guard = QPointer<DelayLogPageState>(this);
    if (!paths.isEmpty() && m_services.deleteFiles) {
        const DelayLogServices services = m_services;
        const QString projectId = m_projectId;
        try {
            co_await services.deleteFiles(paths, projectId);
        } catch (const std::exception &error) {
            // The submission goes all the same; its files are only left behind in storage.
            qCWarning(lcProjectEvents) << "Removing a submission's correspondence failed:" << failureMessage(error);
        }
    }
    if (!guard) {
        co_return false;
    }
    // The list is read afresh after the wait. A copy taken earlier would undo edits made while the
    // files were being removed.
    QList<DelayEotEvent> events = m_document.events;
    events.removeIf([&eventId](const DelayEotEvent &event) { return event.id == eventId; });
    // The selection moves to the first remaining event, or to none when the last one was deleted.
    std::optional<QString> selected;
    if (!events.isEmpty()) {
        selected = events.first().id;
    }
    co_return applyChange(m_document.copyWith(events), selected);
}

bool DelayLogPageState::addEventFromSignal(const PotentialDelaySignal &signal) {
    const DelayEotState next = withEventFromDelaySignal(m_document, signal, m_services.now());
    // The first event of the resulting document is selected, or none if it has no events.
    std::optional<QString> selected;
    if (!next.events.isEmpty()) {
        selected = next.events.first().id;
    }
    return applyChange(next, selected);
}

bool DelayLogPageState::dismissSignal(const PotentialDelaySignal &signal) {
    // Dismissed keys are part of the document, so a dismissal needs the right to change it and is
    // saved like an edit.
    return applyChange(withDelaySignalDismissed(m_document, signal), m_selectedId);
}

// A matter of view only: the flag is not in the document, so nothing is saved.
void DelayLogPageState::toggleProgrammeChanges() {
    m_showProgrammeChanges = !m_showProgrammeChanges;
    Q_EMIT stateChanged();
}

// The id is not checked here; `selectedEvent` deals with one that matches nothing.
void DelayLogPageState::selectEvent(const QString &eventId) {
    m_selectedId = eventId;
    Q_EMIT stateChanged();
}

void DelayLogPageState::reportFailure(const QString &message) {
    if (!m_closed) {
        Q_EMIT failureReported(message);
    }
}

QCoro::Task<> DelayLogPageState::updatePotentialEventStatus(ProjectActionItem record, QString status) {
    auto guard = QPointer<DelayLogPageState>(this);
    const DelayLogServices services = m_services;
    const QString normalised = normalisePotentialEventCommunicationStatus(status);
    // The caller's record stays as it was. The status is written twice, in its own field and
    // inside the details text, and the two must agree.
    ProjectActionItem changed = record;
    changed.status = normalised;
    changed.details = replaceCommunicationStatus(record.details, normalised);
    changed.updatedAt = services.now();
    try {
        if (!services.updateRecord) {
            // Thrown inside the try, so an absent service is reported with the same opening
            // sentence as a failed update.
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await services.updateRecord(changed);
        if (!guard) {
            co_return;
        }
        // The reload brings in linked items and signals that may depend on the record.
        co_await refreshAfterPotentialEventChange();
    } catch (const std::exception &error) {
        if (guard) {
            guard->reportFailure(delay_log_messages::statusFailed + failureMessage(error));
        }
    }
}

// Reloads only after the service has finished; if the deletion fails, what the page shows stays as
// it was.
QCoro::Task<> DelayLogPageState::deletePotentialEvent(ProjectActionItem record) {
    auto guard = QPointer<DelayLogPageState>(this);
    const DelayLogServices services = m_services;
    try {
        if (!services.deleteRecord) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await services.deleteRecord(record.id);
        if (!guard) {
            co_return;
        }
        co_await refreshAfterPotentialEventChange();
    } catch (const std::exception &error) {
        if (guard) {
            guard->reportFailure(delay_log_messages::deleteFailed + failureMessage(error));
        }
    }
}

// True hands the caller the busy flag, which `endOpeningPotentialEvent` must give back. False
// means an opening is already under way or the page is closed.
bool DelayLogPageState::beginOpeningPotentialEvent() {
    if (m_openingPotentialEvent || m_closed) {
        return false;
    }
    m_openingPotentialEvent = true;
    Q_EMIT stateChanged();
    return true;
}

// Harmless without a matching begin. The flag is cleared even after closing, but the signal is
// then left out.
void DelayLogPageState::endOpeningPotentialEvent() {
    if (!m_openingPotentialEvent) {
        return;
    }
    m_openingPotentialEvent = false;
    if (!m_closed) {
        Q_EMIT stateChanged();
    }
}

// Works as the opening flag does, with a flag of its own, so building a register does not block
// opening an event.
bool DelayLogPageState::beginRegisterPdf() {
    if (m_buildingRegister || m_closed) {
        return false;
    }
    m_buildingRegister = true;
    Q_EMIT stateChanged();
    return true;
}

void DelayLogPageState::endRegisterPdf() {
    if (!m_buildingRegister) {
        return;
    }
    m_buildingRegister = false;
    if (!m_closed) {
        Q_EMIT stateChanged();
    }
}

bool DelayLogPageState::beginReprint(const QString &recordId) {
    // The stored id doubles as the busy flag: while record A is being reprinted, a request for A
    // or B is refused.
    if (m_reprintingId || m_closed) {
        return false;
    }
    m_reprintingId = recordId;
    Q_EMIT stateChanged();
    return true;
}

void DelayLogPageState::endReprint() {
    if (!m_reprintingId) {
        return;
    }
    m_reprintingId.reset();
    if (!m_closed) {
        Q_EMIT stateChanged();
    }
}

// Failures are thrown to the caller here, unlike in the status and delete methods, which report
// them. Nothing is reloaded either; that is left to `refreshAfterPotentialEventChange`.
QCoro::Task<ProjectActionItem> DelayLogPageState::savePotentialEvent(ProjectActionItem record, bool isNew) {
    const DelayLogServices services = m_services;
    // Both services are required although one call uses just one of them.
    if (!services.createRecord || !services.updateRecord) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    ProjectActionItem stored;
    if (isNew) {
        stored = co_await services.createRecord(record);
    } else {
        stored = co_await services.updateRecord(record);
    }
    // The copy answered by the service is returned, which may differ from the record sent.
    co_return stored;
}

// A full load is run again; document edits made on the page survive it.
QCoro::Task<> DelayLogPageState::refreshAfterPotentialEventChange() { co_await loadState(); }

} // namespace pellorin::project_events
