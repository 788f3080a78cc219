#pragma once

#include <QWidget>

#include <functional>

namespace pellorin {
class PellorinButton;
class PellorinValueKeyButton;
} // namespace pellorin

namespace pellorin::cvr {

struct CvrSummariesHeadingActions {
    std::function<void()> transfers;
    std::function<void()> addSummary;
};

// The row over the live period's summaries: "CVR summaries", the value key, "Transfers" (offered
// only while the record has two lines to move amounts between) and "Add summary".
class CvrSummariesHeading : public QWidget {
    Q_OBJECT

public:
    explicit CvrSummariesHeading(CvrSummariesHeadingActions actions, QWidget *parent = nullptr);
    void refresh(bool transfersEnabled);
    PellorinButton *transfersButton() const { return m_transfers; }
    PellorinButton *addSummaryButton() const { return m_add; }
    PellorinValueKeyButton *valueKeyButton() const { return m_valueKey; }

private:
    PellorinButton *m_transfers = nullptr;
    PellorinButton *m_add = nullptr;
    PellorinValueKeyButton *m_valueKey = nullptr;
};

} // namespace pellorin::cvr
