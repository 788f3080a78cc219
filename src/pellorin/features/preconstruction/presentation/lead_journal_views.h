#pragma once

#include "model/preconstruction/domain/lead_records.h"

#include <QString>
#include <QWidget>

namespace pellorin::preconstruction {

// One entry of a lead's journal: its kind ("CLIENT CONTACT" or "STATUS UPDATE") with its time, the
// summary, the person contacted and the follow-up when there are any.
class LeadJournalEntryCard : public QWidget {
    Q_OBJECT

public:
    explicit LeadJournalEntryCard(const LeadActionJournalEntry &entry, QWidget *parent = nullptr);
    const LeadActionJournalEntry &entry() const { return m_entry; }
    // The lines shown, top to bottom (tests).
    QStringList lines() const;

private:
    LeadActionJournalEntry m_entry;
};

// One labelled line of the lead details sheet: the label in a 155-wide column, the value beside it
// ("Not recorded" for a blank one).
class ManualLeadDetailLine : public QWidget {
    Q_OBJECT

public:
    static constexpr int labelWidth = 155;

    ManualLeadDetailLine(const QString &label, const QString &value, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QString value() const { return m_value; }

private:
    QString m_label;
    QString m_value;
};

} // namespace pellorin::preconstruction
