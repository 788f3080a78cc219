#pragma once

#include "model/records/domain/design_history.h"
#include "model/records/domain/design_record.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;

namespace pellorin::design {

// "Choose item type" (or "Choose the design section" from the action log): the twelve kinds with
// the design workspace's labels. None when closed without a choice.
QCoro::Task<std::optional<DesignRecordKind>> chooseDesignRecordKind(QWidget *parent, bool fromActionLog);

// "Delete record?": runs `remove` and closes once it succeeded; a failure keeps the dialog open with
// its message. Answers true when the record was deleted.
QCoro::Task<bool> showDesignDeleteDialog(QWidget *parent, QString title, std::function<QCoro::Task<>()> remove);

// The project's design stage and procurement approach, as stored texts.
struct DesignStageChoice {
    QString stage;
    QString approach;
};
// "Design stage and procurement approach": answers the chosen texts, or none when cancelled. A
// stored value the lists do not know shows as no choice and is kept when not picked.
QCoro::Task<std::optional<DesignStageChoice>> showDesignStageDialog(QWidget *parent, DesignStageChoice stored);
QStringList designStageChoices();
QStringList designApproachChoices();

// "Suggested design management checklist": the candidates with their stage headings; "Add
// selected" hands the ticked ones, in the order they were ticked, to `add`. Answers true when added.
class SuggestedDesignChecklistDialog : public DialogFrame {
    Q_OBJECT

public:
    SuggestedDesignChecklistDialog(QWidget *parent, QList<DesignRecord> candidates,
                                   std::function<QCoro::Task<>(QList<DesignRecord>)> add);

    QList<DesignRecord> selection() const;
    QString countText() const;
    QString errorText() const;
    QCheckBox *box(const QString &id) const;
    PellorinButton *selectAllButton() const { return m_selectAll; }
    PellorinButton *clearButton() const { return m_clear; }
    PellorinButton *addSelectedButton() const { return m_addSelected; }
    QCoro::Task<> addSelected();

private:
    void toggle(const QString &id, bool on);
    void refresh();

    QList<DesignRecord> m_candidates;
    std::function<QCoro::Task<>(QList<DesignRecord>)> m_add;
    QStringList m_selected; // ids in the order they were ticked
    bool m_adding = false;
    QHash<QString, QCheckBox *> m_boxes;
    QLabel *m_count = nullptr;
    QLabel *m_error = nullptr;
    PellorinButton *m_selectAll = nullptr;
    PellorinButton *m_clear = nullptr;
    PellorinButton *m_cancel = nullptr;
    PellorinButton *m_addSelected = nullptr;
};
QCoro::Task<bool> showSuggestedDesignChecklist(QWidget *parent, QList<DesignRecord> candidates,
                                               std::function<QCoro::Task<>(QList<DesignRecord>)> add);

// One change of the revision history: what changed, when, by whom, and the fields before and after.
class DesignHistoryCard : public QWidget {
    Q_OBJECT

public:
    DesignHistoryCard(DesignHistoryEntry entry, QString author, QWidget *parent = nullptr);
    QString badgeText() const { return m_badge; }
    // Whether BEFORE and AFTER stand side by side (from 500 wide).
    bool sideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_badge;
    bool m_sideBySide = true;
    QList<QBoxLayout *> m_pairs;
};

// "Revision history": the cards of the given entries (newest first), each author by name or "Name
// unavailable".
QCoro::Task<> showDesignHistoryDialog(QWidget *parent, QList<DesignHistoryEntry> entries,
                                      QHash<QString, QString> authorNames);

} // namespace pellorin::design
