#pragma once

#include "features/reports/domain/evidence_report_data.h"
#include "features/reports/domain/evidence_review_figures.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <optional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::reports {

// Before the Project Evidence Report is built: a preview of what the project's records hold and one
// switch per section with the entries it would hold. Every section starts switched on; confirming
// needs at least one. A panel over the window that opens at 90 % of its height and is dragged by
// its handle between 55 % and 96 %; its body scrolls.
class AdjudicationReportReviewSheet : public DialogFrame {
    Q_OBJECT
public:
    static constexpr double heightShare = 0.9;
    static constexpr double leastHeightShare = 0.55;
    static constexpr double mostHeightShare = 0.96;

    AdjudicationReportReviewSheet(QWidget *parent, EvidenceReviewInputs inputs);

    // The sections switched on, in the order they were switched on.
    const QStringList &includedSections() const { return m_included; }
    // Switches a section on (its key goes to the end of the set) or off, and shows the sheet anew.
    void toggle(const QString &key, bool on);
    // The choice the sheet closes with when confirmed.
    AdjudicationReportOptions options() const { return {m_included}; }

    const EvidenceReviewFigures &figures() const { return m_figures; }
    QCheckBox *sectionSwitch(const QString &key) const { return m_switches.value(key); }
    QLabel *sectionCount(const QString &key) const { return m_counts.value(key); }
    // The preview's chips, "label: value", and the delay chips of the leading parties.
    QStringList previewChips() const;
    QStringList delayChips() const;
    PellorinButton *createButton() const { return m_create; }
    PellorinButton *cancelButton() const { return m_cancel; }
    PellorinButton *closeButton() const { return m_close; }
    QWidget *dragHandle() const { return m_handle; }

private:
    void refresh();
    QWidget *header();
    QWidget *previewPanel() const;
    QWidget *sectionRow(const QString &key);

    EvidenceReviewInputs m_inputs;
    EvidenceReviewFigures m_figures;
    QStringList m_included;
    QVBoxLayout *m_previewHost = nullptr;
    QPointer<QWidget> m_preview;
    QHash<QString, QCheckBox *> m_switches;
    QHash<QString, QLabel *> m_counts;
    PellorinButton *m_create = nullptr;
    PellorinButton *m_cancel = nullptr;
    PellorinButton *m_close = nullptr;
    QWidget *m_handle = nullptr;
};

// Opens the sheet over `parent`'s window and completes when it closes: the chosen sections, or
// none when it was closed, cancelled or dismissed.
QCoro::Task<std::optional<AdjudicationReportOptions>> showAdjudicationReportReviewSheet(QWidget *parent,
                                                                                        EvidenceReviewInputs inputs);

} // namespace pellorin::reports
