#pragma once

#include "model/commercial/domain/commercial_document.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>

namespace pellorin {
class CommercialStatementStorage;
} // namespace pellorin

namespace pellorin::commercial {

// Writes the statement page's drafts without holding up typing: each edit hands over a copy of
// the working document, which is turned into text on a worker thread; the texts are stored on the
// owner's thread in the order the copies were taken. discardPending() drops texts still on their
// way, so an older draft never lands after a newer write or a clear.
class CommercialDraftWriter : public QObject {
    Q_OBJECT

public:
    CommercialDraftWriter(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                          QObject *parent = nullptr);
    ~CommercialDraftWriter() override;

    void write(CommercialDocument copy);
    void discardPending();
    // Copies handed over whose text has not been stored or dropped yet.
    int pending() const { return m_pending; }

Q_SIGNALS:
    void idle();

private:
    void store(quint64 generation, const QString &text);

    std::shared_ptr<CommercialStatementStorage> m_storage;
    QString m_projectId;
    QThreadPool m_pool;
    quint64 m_generation = 0;
    int m_pending = 0;
};

} // namespace pellorin::commercial
