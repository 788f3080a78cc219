/*
 * Shows one design record in a card whose labels are built once, in the constructor, and
 * afterwards only rewritten, shown or hidden. setRecord() compares the new record with the stored
 * copy, returns early when they match and otherwise refreshes the texts. The evidence control is
 * the part that comes and goes: the callback given at construction makes it, and it is replaced
 * when the evidence text changes.
 */
#include "features/design/presentation/design_register_details.h"

#include "core/theme/metrics.h"
#include "features/design/presentation/design_register_row.h"
#include "shared/kit/text_labels.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pellorin::design {

DesignRegisterDetails::DesignRegisterDetails(std::function<QWidget *(const QString &)> evidence, QWidget *parent)
    : QWidget(parent), m_makeEvidence(std::move(evidence)) {
    setObjectName(QStringLiteral("designRecordDetails"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleRole(this, "surface", QStringLiteral("projectCard"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::card);
    m_column->setSpacing(space::tight);
    m_linked = roleLabel(QString(), QStringLiteral("muted"));
    m_title = headingLabel(QString());
    m_title->setObjectName(QStringLiteral("designDetailsTitle"));
    m_title->setWordWrap(true);
    m_owner = roleLabel(QString(), QStringLiteral("note"));
    m_column->addWidget(m_linked);
    m_column->addWidget(m_title);
    m_column->addWidget(m_owner);
    m_document = new QWidget;
    auto *document = new QVBoxLayout(m_document);
    document->setContentsMargins(insets::flush);
    document->setSpacing(space::hairline);
    document->addWidget(roleLabel(QStringLiteral("DOCUMENT DETAILS (OPTIONAL)"), QStringLiteral("caption"), false));
    document->addWidget(roleLabel(QStringLiteral("REFERENCE"), QStringLiteral("caption"), false));
    m_reference = roleLabel(QString(), QStringLiteral("note"));
    m_reference->setObjectName(QStringLiteral("designDetailsReference"));
    document->addWidget(m_reference);
    m_column->addWidget(m_document);
    m_notes = roleLabel(QString(), QStringLiteral("note"));
    m_notes->setObjectName(QStringLiteral("designDetailsNotes"));
    m_column->addWidget(m_notes);
    m_reviewed = roleLabel(QString(), QStringLiteral("muted"));
    m_nothing = roleLabel(QStringLiteral("No additional notes or evidence."), QStringLiteral("muted"));
    m_column->addWidget(m_reviewed);
    m_column->addWidget(m_nothing);
}

void DesignRegisterDetails::setRecord(const DesignRecord &r) {
    // The first record could equal the default-constructed m_record. The flag makes the first call
    // fill the labels anyway; the comparison alone could leave them blank.
    if (m_shownOnce && r == m_record) {
        return;
    }
    m_shownOnce = true;
    m_record = r;
    m_linked->setText(QStringLiteral("Linked responsibility: ") + r.responsibilityTitle);
    m_linked->setVisible(!r.responsibilityTitle.isEmpty());
    m_title->setText(r.title);
    m_owner->setText(QStringLiteral("Owner: ") + (r.owner.isEmpty() ? QStringLiteral("Not assigned") : r.owner) +
                     QString::fromUtf8(" \u00b7 Package: ") + r.package);
    m_document->setVisible(r.kind != DesignRecordKind::team);
    // trimmed() drops the joining space when one half is empty: "D-10" with "P2" gives "D-10 P2",
    // an empty reference with "P2" gives "P2", and two empty texts give the dash.
    const QString reference = (r.reference + QLatin1Char(' ') + r.revision).trimmed();
    m_reference->setText(reference.isEmpty() ? QString::fromUtf8("\u2014") : reference);
    m_notes->setText(r.notes);
    m_notes->setVisible(!r.notes.isEmpty());
    // An unchanged evidence text keeps its control, so a change to the notes alone does not
    // rebuild it. The second test tries again when there is evidence but no control, for instance
    // after the callback returned null.
    if (m_evidenceText != r.evidence || (!m_evidence && !r.evidence.isEmpty())) {
        // Deleting also clears the QPointer, so the member reads null when the new record has no
        // evidence. Deleting null does nothing.
        delete m_evidence;
        m_evidenceText = r.evidence;
        if (!r.evidence.isEmpty() && m_makeEvidence) {
            m_evidence = m_makeEvidence(r.evidence);
            if (m_evidence) {
                m_column->insertWidget(m_column->indexOf(m_reviewed), m_evidence);
            }
        }
    }
    if (r.reviewedAt) {
        m_reviewed->setText(QStringLiteral("Reviewed ") + designRowDate(r.reviewedAt->toLocalTime().date()) +
                            QString::fromUtf8(" \u00b7 see revision history for reviewer"));
    }
    m_reviewed->setVisible(r.reviewedAt.has_value());
    m_nothing->setVisible(r.notes.isEmpty() && r.evidence.isEmpty());
}

} // namespace pellorin::design
