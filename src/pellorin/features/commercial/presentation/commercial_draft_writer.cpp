/*
 * Turns document copies into text on a one-thread pool and returns each text to the owner's
 * thread, where store() keeps it only if its generation is still current.
 */
#include "features/commercial/presentation/commercial_draft_writer.h"

#include "async/detach.h"
#include "model/commercial/data/commercial_logging.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/domain/stored_commercial_document.h"

#include <QFuture>
#include <QPointer>
#include <QtConcurrent>

namespace pellorin::commercial {

CommercialDraftWriter::CommercialDraftWriter(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                             QObject *parent)
    : QObject(parent), m_storage(std::move(storage)), m_projectId(std::move(projectId)) {
    // One thread: copies are written out in the order they were taken.
    m_pool.setMaxThreadCount(1);
}

// Lets running conversions finish before the members go.
CommercialDraftWriter::~CommercialDraftWriter() { m_pool.waitForDone(); }

void CommercialDraftWriter::write(CommercialDocument copy) {
    ++m_pending;
    // Taken now, so that a later discardPending() makes this copy stale.
    const quint64 generation = m_generation;
    QPointer<CommercialDraftWriter> guard(this);
    QtConcurrent::run(&m_pool, [copy = std::move(copy)]() mutable {
        return StoredCommercialDocument::ofStatement(copy).text();
    }).then(this, [guard, generation](const QString &text) {
        if (guard) {
            guard->store(generation, text);
        }
    });
}

void CommercialDraftWriter::store(quint64 generation, const QString &text) {
    --m_pending;
    // A copy taken at generation 4 is dropped once discardPending() has moved to 5. It is still
    // counted down above, so idle() comes even when the last text is dropped.
    if (generation == m_generation) {
        async::detach(m_storage->saveCommercialStatementDraft(m_projectId, text), this, lcCommercial);
    }
    if (m_pending == 0) {
        Q_EMIT idle();
    }
}

void CommercialDraftWriter::discardPending() { ++m_generation; }

} // namespace pellorin::commercial
