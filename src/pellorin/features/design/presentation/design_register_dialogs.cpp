/*
 * Builds the design register's dialogs and runs them as coroutines: each dialog function creates
 * its dialog, opens it, suspends until it finishes and then returns, with the user's answer where
 * there is one. These dialogs delete themselves on close, so they are held through QPointer.
 * Deleting a record and adding suggested items run a task supplied by the caller while the dialog
 * stays open with its buttons disabled; success accepts the dialog, while a failure shows a fixed
 * message and allows another try. The history dialog only displays, with one card per entry.
 */
#include "features/design/presentation/design_register_dialogs.h"
#include "features/design/data/design_logging.h"
#include "async/detach.h"

#include "core/theme/pellorin_theme.h"
#include "features/design/domain/design_workspace_rules.h"
#include "shared/kit/buttons.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/text_labels.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::design {

namespace {

const QString deleteFailure = QStringLiteral(
    "Could not delete. The record may have changed or your access may have changed. Reload and try again.");

// The returned dialog destroys itself once closed, so callers keep it in a QPointer and must not
// rely on its child widgets after the wait.
DialogFrame *darkDialog(QWidget *parent, const QString &title, int width, const QString &name) {
    auto *dialog = new DialogFrame(parent, title, width);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    PellorinTheme::applyTo(dialog, PellorinTheme::dark());
    return dialog;
}

// Closes a dialog when a press lands outside it, as light pop-over dialogs do: the user's close,
// which asks before it drops what was entered. Its own pop-ups (a drop-down's list, the question
// it asks) are within it.
class OutsidePressCloser : public QObject {
public:
    // The filter is a child of the dialog and is destroyed with it, and Qt then drops it from the
    // application. That is why callers create it with new and keep no pointer.
    explicit OutsidePressCloser(DialogFrame *dialog) : QObject(dialog), m_dialog(dialog) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // An application-wide filter also sees events for objects that are not widgets, so
        // isWidgetType() must come before the cast. The visibility test ignores presses made
        // before the dialog opens or after it has closed.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && m_dialog->isVisible()) {
            const QWidget *widget = static_cast<QWidget *>(watched);
            // parentWidget() also crosses window borders, so a press in a drop-down's list, a
            // window of its own, still climbs to the dialog. Only a chain that ends in null
            // without meeting the dialog counts as outside.
            while (widget && widget != m_dialog) {
                widget = widget->parentWidget();
            }
            if (!widget) {
                m_dialog->closeByUser();
            }
        }
        // The press is not consumed, so the widget under it still receives it.
        return false;
    }

private:
    DialogFrame *m_dialog;
};

} // namespace

// Each kind gets a button that stores its kind and accepts the dialog. Any other way of closing
// leaves the optional empty, and that is returned as no choice.
QCoro::Task<std::optional<DesignRecordKind>> chooseDesignRecordKind(QWidget *parent, bool fromActionLog) {
    const QPointer<DialogFrame> dialog = darkDialog(
        parent, fromActionLog ? QStringLiteral("Choose the design section") : QStringLiteral("Choose item type"), 420,
        QStringLiteral("designKindChooser"));
    new OutsidePressCloser(dialog);
    // Shared between the click handlers and this coroutine, so the choice can still be read after
    // the dialog and its handlers are destroyed.
    auto chosen = std::make_shared<std::optional<DesignRecordKind>>();
    for (const DesignRecordKind kind : designkind::all()) {
        auto *option = new PellorinButton(PellorinButton::Kind::text, designKindDisplayLabel(kind));
        option->setObjectName(QStringLiteral("kind:") + designkind::name(kind));
        QObject::connect(option, &QPushButton::clicked, dialog, [dialog, chosen, kind] {
            *chosen = kind;
            dialog->accept();
        });
        dialog->content()->addWidget(option);
    }
    // The waiting object is made before open(), so it is in place before the dialog can finish.
    // The other dialog functions keep the same order.
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    co_return *chosen;
}

// The answer comes from the shared flag and not from the dialog's result, and the flag turns true
// only after `remove` has finished without an exception while the dialog still exists.
QCoro::Task<bool> showDesignDeleteDialog(QWidget *parent, QString title, std::function<QCoro::Task<>()> remove) {
    const QPointer<DialogFrame> dialog =
        darkDialog(parent, QStringLiteral("Delete record?"), 480, QStringLiteral("designDeleteDialog"));
    dialog->content()->addWidget(wrappedLabel(QStringLiteral("Remove \u201C") + title +
                                              QStringLiteral("\u201D from this register? Its revision history will "
                                                             "be retained.")));
    // Every failure shows this same text; the exception's own message is not passed on.
    auto *error = roleLabel(deleteFailure, QStringLiteral("error"));
    error->setObjectName(QStringLiteral("deleteError"));
    error->hide();
    dialog->content()->addWidget(error);
    PellorinButton *cancel = dialog->addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *confirm = dialog->addButton(PellorinButton::Kind::destructive, QStringLiteral("Delete"));
    confirm->setObjectName(QStringLiteral("confirmDelete"));
    auto deleted = std::make_shared<bool>(false);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, cancel, confirm, error, remove, deleted] {
        // The coroutine lambda captures nothing and takes all it needs as parameters. Parameters
        // are copied into the coroutine's frame and survive suspension, whereas captures live in
        // the lambda object, which is a temporary here and would be gone when the task resumes.
        async::detach(
            [](QPointer<DialogFrame> frame, PellorinButton *cancelButton, PellorinButton *deleteButton,
               QLabel *errorLabel, std::function<QCoro::Task<>()> run, std::shared_ptr<bool> done) -> QCoro::Task<> {
                // Both buttons are disabled before the first suspension, so a second click cannot
                // start another removal while one is running.
                cancelButton->setEnabled(false);
                deleteButton->setEnabled(false);
                deleteButton->setText(QStringLiteral("Deleting\u2026"));
                errorLabel->hide();
                bool failed = false;
                try {
                    // Calling and awaiting both sit inside the try block, so an exception thrown
                    // while the task is being created is handled like one thrown while it runs.
                    auto removal = run();
                    co_await std::move(removal);
                } catch (...) {
                    failed = true;
                }
                // The dialog may have been destroyed during the wait. The buttons and the label
                // are raw pointers to its children, so this test has to come before any use of
                // them.
                if (!frame) {
                    co_return;
                }
                if (failed) {
                    cancelButton->setEnabled(true);
                    deleteButton->setEnabled(true);
                    deleteButton->setText(QStringLiteral("Delete"));
                    errorLabel->show();
                    co_return;
                }
                *done = true;
                // The flag is set before accept(), because accepting ends the outer wait, after
                // which the flag is read as the answer.
                frame->accept();
            }(dialog, cancel, confirm, error, remove, deleted),
            dialog, lcDesign);
    });
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    co_return *deleted;
}

// These are the stored values, not just display texts. Rewording one means that records holding
// the old wording no longer match any item in the stage dialog.
QStringList designStageChoices() {
    return {QStringLiteral("Not yet confirmed"),  QStringLiteral("Briefing"),
            QStringLiteral("Concept design"),     QStringLiteral("Spatial coordination"),
            QStringLiteral("Technical design"),   QStringLiteral("Construction design support"),
            QStringLiteral("Handover / as-built")};
}

QStringList designApproachChoices() {
    return {QStringLiteral("Not yet confirmed"), QStringLiteral("Single-stage"), QStringLiteral("Two-stage / PCSA"),
            QStringLiteral("Specialist contractor design")};
}

QCoro::Task<std::optional<DesignStageChoice>> showDesignStageDialog(QWidget *parent, DesignStageChoice stored) {
    const QPointer<DialogFrame> dialog = darkDialog(parent, QStringLiteral("Design stage and procurement approach"),
                                                    550, QStringLiteral("designStageDialog"));
    new OutsidePressCloser(dialog);
    dialog->content()->addWidget(wrappedLabel(QStringLiteral(
        "Design can continue while construction is active. Changing this does not move the project lifecycle.")));
    auto *stage = new QComboBox;
    stage->setObjectName(QStringLiteral("designStage"));
    for (const QString &value : designStageChoices()) {
        // The label is what the user sees and the raw value travels as item data. Preselecting and
        // reading back both use the data, so labels can change without affecting what is stored.
        stage->addItem(projectDesignStageLabel(value), value);
    }
    // findData() gives -1 for a value that is not in the list, which leaves the box without a
    // selection. The return statement below relies on that negative index to tell "not picked"
    // from a real choice.
    stage->setCurrentIndex(stage->findData(stored.stage));
    dialog->content()->addWidget(captionedControl(QStringLiteral("Current design stage"), stage));
    auto *approach = new QComboBox;
    approach->setObjectName(QStringLiteral("designApproach"));
    for (const QString &value : designApproachChoices()) {
        approach->addItem(value, value);
    }
    approach->setCurrentIndex(approach->findData(stored.approach));
    dialog->content()->addWidget(captionedControl(QStringLiteral("Approach"), approach));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save"))
        ->setObjectName(QStringLiteral("saveDesignStage"));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // The combo boxes belong to the dialog and are read after the wait, so a dialog that no longer
    // exists is answered like a cancel.
    if (result != QDialog::Accepted || !dialog) {
        co_return std::nullopt;
    }
    // A value that was not picked from the list is written back as it was stored.
    co_return DesignStageChoice{stage->currentIndex() < 0 ? stored.stage : stage->currentData().toString(),
                                approach->currentIndex() < 0 ? stored.approach : approach->currentData().toString()};
}

// Lays out one tick box per candidate and leaves texts and enabled states to refresh(). The
// candidates should arrive grouped by stage, because headings are placed in list order and nothing
// is sorted here.
SuggestedDesignChecklistDialog::SuggestedDesignChecklistDialog(QWidget *parent, QList<DesignRecord> candidates,
                                                               std::function<QCoro::Task<>(QList<DesignRecord>)> add)
    : DialogFrame(parent, QStringLiteral("Suggested design management checklist"), 650),
      m_candidates(std::move(candidates)), m_add(std::move(add)) {
    setObjectName(QStringLiteral("suggestedDesignChecklist"));
    PellorinTheme::applyTo(this, PellorinTheme::dark());
    QVBoxLayout *column = content();
    column->addWidget(wrappedLabel(QStringLiteral(
        "Select the items needed for this project. Review scope, appointments, approvals and deliverables with the "
        "design manager. Stages follow the RIBA Plan of Work 2020; technical design remains at Stage 4 even when "
        "construction has started. Tender reviews have no fixed stage until agreed. All items can be edited, "
        "removed or marked N/A.")));
    // Without candidates the counter and the two selection buttons are not created and stay null,
    // which refresh() and countText() allow for.
    if (m_candidates.isEmpty()) {
        auto *none = roleLabel(QStringLiteral("All suggested items have already been added."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("nothingToAdd"));
        column->addWidget(none);
    } else {
        auto *bar = new QHBoxLayout;
        m_selectAll = new PellorinButton(PellorinButton::Kind::text, QStringLiteral("Select all"));
        m_clear = new PellorinButton(PellorinButton::Kind::text, QStringLiteral("Clear selection"));
        m_count = new QLabel;
        m_count->setObjectName(QStringLiteral("selectionCount"));
        bar->addWidget(m_selectAll);
        bar->addWidget(m_clear);
        bar->addStretch(1);
        bar->addWidget(m_count);
        column->addLayout(bar);
        connect(m_selectAll, &QPushButton::clicked, this, [this] {
            // Only missing ids are appended, so earlier ticks keep their place: with candidates A,
            // B, C and only C ticked, the order becomes C, A, B.
            for (const DesignRecord &candidate : m_candidates) {
                if (!m_selected.contains(candidate.id)) {
                    m_selected.append(candidate.id);
                }
            }
            refresh();
        });
        connect(m_clear, &QPushButton::clicked, this, [this] {
            m_selected.clear();
            refresh();
        });
    }
    // Two levels of optional separate "no row yet" (outer empty) from "the last row had no stage"
    // (inner empty). With a single optional, a first candidate without a stage would look
    // unchanged and get no heading.
    std::optional<std::optional<DesignStage>> previousStage;
    for (const DesignRecord &candidate : m_candidates) {
        // A heading appears wherever the stage differs from the row before: no stage, no stage,
        // Stage 4 gives headings above the first and third rows. A stage that returns after
        // another one is headed again.
        if (!previousStage || *previousStage != candidate.ribaStage) {
            column->addWidget(roleLabel(candidate.ribaStage ? designStageHeading(candidate.ribaStage)
                                                            : QStringLiteral("Procurement reviews \u2014 agree stage"),
                                        QStringLiteral("section")));
            previousStage = candidate.ribaStage;
        }
        auto *line = new QWidget;
        auto *lineLayout = new QVBoxLayout(line);
        lineLayout->setContentsMargins(insets::flush);
        lineLayout->setSpacing(space::none);
        auto *check = new QCheckBox(candidate.title);
        check->setObjectName(candidate.id);
        lineLayout->addWidget(check);
        auto *kind = roleLabel(designKindDisplayLabel(candidate.kind), QStringLiteral("caption"));
        kind->setContentsMargins(space::sections, space::none, space::none, space::none);
        lineLayout->addWidget(kind);
        column->addWidget(line);
        // Boxes and selection are both keyed by id, so ids must be unique among the candidates.
        m_boxes.insert(candidate.id, check);
        const QString id = candidate.id;
        connect(check, &QCheckBox::toggled, this, [this, id](bool on) { toggle(id, on); });
    }
    m_error = roleLabel(QStringLiteral("Could not add responsibilities. Please try again."), QStringLiteral("error"));
    m_error->setObjectName(QStringLiteral("checklistError"));
    m_error->hide();
    column->addWidget(m_error);
    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_addSelected = addButton(PellorinButton::Kind::primary, QStringLiteral("Add selected"));
    m_addSelected->setObjectName(QStringLiteral("addSelected"));
    connect(m_addSelected, &QPushButton::clicked, this, [this] { async::detach(addSelected(), this, lcDesign); });
    // Sets the opening state: nothing ticked, "0 of N selected" if there are candidates, and "Add
    // selected" disabled.
    refresh();
}

// The outer loop runs over the selected ids, so the result follows the order of ticking and not
// that of the candidates.
QList<DesignRecord> SuggestedDesignChecklistDialog::selection() const {
    QList<DesignRecord> chosen;
    for (const QString &id : m_selected) {
        for (const DesignRecord &candidate : m_candidates) {
            if (candidate.id == id) {
                chosen.append(candidate);
            }
        }
    }
    return chosen;
}

QString SuggestedDesignChecklistDialog::countText() const { return m_count ? m_count->text() : QString(); }

// isHidden() reports whether the label itself was hidden, whatever the state of its window.
// isVisible() would also be false while the dialog is not on screen.
QString SuggestedDesignChecklistDialog::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

// Gives null for an id that has no box.
QCheckBox *SuggestedDesignChecklistDialog::box(const QString &id) const { return m_boxes.value(id); }

// Unticking and ticking again moves an item to the end: A, B becomes B, A once A has been toggled
// twice. The contains() test keeps an id from being listed twice.
void SuggestedDesignChecklistDialog::toggle(const QString &id, bool on) {
    if (on && !m_selected.contains(id)) {
        m_selected.append(id);
    } else if (!on) {
        m_selected.removeAll(id);
    }
    refresh();
}

// Brings all controls in line with m_selected and m_adding, which hold the real state. Code that
// changes either one has to call this afterwards, or the boxes, the counter and the buttons go
// stale.
void SuggestedDesignChecklistDialog::refresh() {
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it) {
        // Without the blocker, setChecked() would emit toggled and re-enter toggle() and refresh()
        // from inside this loop.
        const QSignalBlocker quiet(it.value());
        it.value()->setChecked(m_selected.contains(it.key()));
        it.value()->setEnabled(!m_adding);
    }
    // One null test covers three widgets, since the counter and both selection buttons are created
    // together.
    if (m_count) {
        m_count->setText(QStringLiteral("%1 of %2 selected").arg(m_selected.size()).arg(m_candidates.size()));
        // With 3 of 12 ticked both buttons are enabled; at 12 only "Clear selection" is, and at 0
        // only "Select all".
        m_selectAll->setEnabled(!m_adding && m_selected.size() < m_candidates.size());
        m_clear->setEnabled(!m_adding && !m_selected.isEmpty());
    }
    m_cancel->setEnabled(!m_adding);
    m_addSelected->setEnabled(!m_adding && !m_selected.isEmpty());
    m_addSelected->setText(m_adding ? QStringLiteral("Adding\u2026") : QStringLiteral("Add selected"));
}

QCoro::Task<> SuggestedDesignChecklistDialog::addSelected() {
    // This method is public, so it does not rely on the disabled button: a call during a running
    // add, or with nothing ticked, returns at once.
    if (m_adding || m_selected.isEmpty()) {
        co_return;
    }
    // Taken while the object certainly exists. After the wait this local pointer is checked first,
    // because reading a member of a destroyed dialog would be invalid.
    QPointer<SuggestedDesignChecklistDialog> dialog = this;
    m_adding = true;
    m_error->hide();
    // Runs after m_adding is set and before the task starts, so the boxes and buttons are locked
    // and the selection on screen stays the one being added.
    refresh();
    bool failed = false;
    try {
        auto adding = m_add(selection());
        co_await std::move(adding);
    } catch (...) {
        failed = true;
    }
    if (!dialog) {
        co_return;
    }
    // Must be reset before the refresh() in the failure branch, or the controls would stay locked.
    // The ticks are untouched, so a retry sends the same items in the same order.
    m_adding = false;
    if (failed) {
        m_error->show();
        refresh();
        co_return;
    }
    accept();
}

QCoro::Task<bool> showSuggestedDesignChecklist(QWidget *parent, QList<DesignRecord> candidates,
                                               std::function<QCoro::Task<>(QList<DesignRecord>)> add) {
    const QPointer<SuggestedDesignChecklistDialog> dialog =
        new SuggestedDesignChecklistDialog(parent, std::move(candidates), std::move(add));
    // Set here and not in the constructor, so a dialog constructed directly is not made to delete
    // itself on close.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    DialogResult finished(dialog);
    dialog->open();
    // The answer is carried by the result code, so the dialog is not touched after the wait.
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

// Everything shown is read from the entry here and the entry is not kept; only the badge text and
// the before/after layouts remain for later use.
DesignHistoryCard::DesignHistoryCard(DesignHistoryEntry entry, QString author, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("designHistoryCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleRole(this, "surface", QStringLiteral("projectCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    const DesignHistoryEntry::Change change = entry.change();
    // The starting tone is the one for updates, whose case below sets only the badge text.
    QString tone = QStringLiteral("accent");
    switch (change) {
    case DesignHistoryEntry::Change::deleted:
        m_badge = QStringLiteral("Deleted");
        tone = QStringLiteral("danger");
        break;
    case DesignHistoryEntry::Change::added:
        m_badge = QStringLiteral("Added");
        tone = QStringLiteral("success");
        break;
    case DesignHistoryEntry::Change::updated: m_badge = QStringLiteral("Updated"); break;
    }
    auto *top = new QHBoxLayout;
    auto *badge = new Pill(m_badge, tone);
    badge->setObjectName(QStringLiteral("historyBadge"));
    top->addWidget(badge);
    top->addWidget(roleLabel(entry.timeText(), QStringLiteral("muted"), false));
    if (const std::optional<QString> version = entry.versionText()) {
        top->addWidget(roleLabel(QStringLiteral("Version ") + *version, QStringLiteral("muted"), false));
    }
    top->addStretch(1);
    column->addLayout(top);
    QLabel *title = selectableLabel(entry.title(), QStringLiteral("title"));
    title->setObjectName(QStringLiteral("historyTitle"));
    column->addWidget(title);
    column->addWidget(roleLabel(QStringLiteral("Changed by ") + author, QStringLiteral("muted")));
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    if (change == DesignHistoryEntry::Change::deleted) {
        column->addWidget(
            wrappedLabel(QStringLiteral("Removed from the register. Last saved information is shown below.")));
    }
    const QStringList fields = changedDesignFields(entry);
    if (fields.isEmpty()) {
        column->addWidget(
            roleLabel(QStringLiteral("Saved without changes to the record fields."), QStringLiteral("muted")));
    }
    for (const QString &key : fields) {
        auto *block = new QWidget;
        block->setObjectName(QStringLiteral("field:") + key);
        auto *blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(space::none, space::tight, space::none, space::tight);
        blockLayout->addWidget(roleLabel(designHistoryFieldLabel(key), QStringLiteral("section")));
        // An added or deleted record has a single state to show, taken from `current`. Only an
        // update gets the BEFORE and AFTER boxes.
        if (change != DesignHistoryEntry::Change::updated) {
            blockLayout->addWidget(selectableLabel(historyValue(key, entry.current.value(key))));
        } else {
            auto *pair = new QBoxLayout(QBoxLayout::LeftToRight);
            for (const auto &[caption, value] : {std::pair{QStringLiteral("BEFORE"), entry.previous.value(key)},
                                                 std::pair{QStringLiteral("AFTER"), entry.current.value(key)}}) {
                auto *box = new QWidget;
                box->setAttribute(Qt::WA_StyledBackground);
                setStyleRole(box, "surface", QStringLiteral("infoNotice"));
                auto *boxLayout = new QVBoxLayout(box);
                boxLayout->addWidget(roleLabel(caption, QStringLiteral("caption")));
                boxLayout->addWidget(selectableLabel(historyValue(key, value)));
                pair->addWidget(box, 1);
            }
            blockLayout->addLayout(pair);
            // Remembered so that resizeEvent() can turn the pair; the layout itself belongs to the
            // block.
            m_pairs.append(pair);
        }
        column->addWidget(block);
    }
}

void DesignHistoryCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The card's own width decides, not the dialog's: at 500 the boxes stand side by side, at 499
    // they are stacked. Until the first resize the member keeps its initial true, matching the
    // left-to-right direction the pairs are created with.
    m_sideBySide = width() >= 500;
    for (QBoxLayout *pair : m_pairs) {
        pair->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
}

// Entries are shown in the order given, with no sorting or cutting here, so the caption about 100
// changes, newest first, depends on the list the caller passes.
QCoro::Task<> showDesignHistoryDialog(QWidget *parent, QList<DesignHistoryEntry> entries,
                                      QHash<QString, QString> authorNames) {
    const QPointer<DialogFrame> dialog =
        darkDialog(parent, QStringLiteral("Revision history"), 900, QStringLiteral("designHistoryDialog"));
    new OutsidePressCloser(dialog);
    dialog->content()->addWidget(
        roleLabel(QStringLiteral("Latest 100 changes \u00B7 newest first \u00B7 times shown in your local time"),
                  QStringLiteral("muted")));
    if (entries.isEmpty()) {
        dialog->content()->addWidget(roleLabel(QStringLiteral("No changes recorded."), QStringLiteral("muted")));
    }
    for (const DesignHistoryEntry &entry : entries) {
        // The fallback covers two cases: the entry names no author, or its author id is not in the
        // map.
        const QString author = entry.changedBy ? authorNames.value(*entry.changedBy, QStringLiteral("Name unavailable"))
                                               : QStringLiteral("Name unavailable");
        dialog->content()->addWidget(new DesignHistoryCard(entry, author));
    }
    dialog->addRejectButton(QStringLiteral("Close"));
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
}

} // namespace pellorin::design
