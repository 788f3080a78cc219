#pragma once

#include "model/records/domain/design_record.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace pellorin::design {

// The details of the register's current record, under the table: "Linked responsibility: " and the
// responsibility, the title in bold, "Owner: " (or "Not assigned") with " · Package: ", for every kind
// but team "DOCUMENT DETAILS (OPTIONAL)" over the REFERENCE, the notes, the evidence (the control
// `evidence` makes, when the record has evidence), "Reviewed " with the review date and " · see
// revision history for reviewer", and "No additional notes or evidence." when it has neither.
class DesignRegisterDetails : public QWidget {
    Q_OBJECT

public:
    explicit DesignRegisterDetails(std::function<QWidget *(const QString &evidence)> evidence,
                                   QWidget *parent = nullptr);

    void setRecord(const DesignRecord &record);
    const QString &recordId() const { return m_record.id; }
    QWidget *evidenceControl() const { return m_evidence; }

private:
    std::function<QWidget *(const QString &)> m_makeEvidence;
    DesignRecord m_record;
    bool m_shownOnce = false;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_linked = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_owner = nullptr;
    QWidget *m_document = nullptr;
    QLabel *m_reference = nullptr;
    QLabel *m_notes = nullptr;
    QPointer<QWidget> m_evidence;
    QString m_evidenceText;
    QLabel *m_reviewed = nullptr;
    QLabel *m_nothing = nullptr;
};

} // namespace pellorin::design
