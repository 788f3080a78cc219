#pragma once

#include "features/admin/domain/filing_deadline.h"

#include "shared/kit/dialog_frame.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace pellorin {
class TextField;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::admin {

class AdminFilingDeadlineRepository;

// Adds or edits one filing deadline: its kind, an optional name (required for "other") and the due
// date from the date picker. A new deadline's id is made at the first save and kept for every retry,
// so a save whose answer was lost writes the same row again. Accepted after a save; while saving it
// cannot be closed. A click outside does not close it.
class FilingDeadlineEditor : public DialogFrame {
    Q_OBJECT

public:
    FilingDeadlineEditor(std::shared_ptr<AdminFilingDeadlineRepository> repository,
                         std::optional<FilingDeadline> deadline, QWidget *parent);

    QComboBox *kindChoice() const { return m_kind; }
    TextField *nameField() const { return m_name; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QString nameError() const;
    PellorinButton *dueDateButton() const { return m_dueButton; }
    QString reminderText() const;
    QString errorText() const;
    PellorinButton *saveButton() const { return m_save; }
    PellorinButton *cancelButton() const { return m_cancel; }
    bool saving() const { return m_saving; }
    QString deadlineId() const { return m_id; }
    std::optional<QDate> dueOn() const { return m_dueOn; }

    void setDueOn(const QDate &date);
    // Opens the date picker (what the due date button runs).
    QCoro::Task<> chooseDueDate();
    // Checks and saves (what "Save deadline" runs).
    QCoro::Task<> save();

    void reject() override;

private:
    void kindChanged();
    void setSaving(bool saving);
    void setError(const QString &message);
    QString currentKind() const;

    std::shared_ptr<AdminFilingDeadlineRepository> m_repository;
    bool m_isNew;
    QString m_id;
    QString m_kindShown;
    std::optional<QDate> m_dueOn;
    bool m_saving = false;
    QComboBox *m_kind;
    QLabel *m_nameLabel;
    TextField *m_name;
    QLabel *m_counter;
    QLabel *m_nameError;
    PellorinButton *m_dueButton;
    QLabel *m_reminder;
    QLabel *m_error;
    PellorinButton *m_cancel;
    PellorinButton *m_save;
};

// Opens the editor over `parent`'s window for the deadline (none: a new one): true once saved.
QCoro::Task<bool> showFilingDeadlineEditor(QWidget *parent, std::optional<FilingDeadline> deadline);

// One deadline: its icon, title, due date and status, and the actions menu (edit, and complete or
// reopen). The toggle runs here; the menu is off while it does.
class FilingDeadlineRow : public QWidget {
    Q_OBJECT

public:
    FilingDeadlineRow(FilingDeadline deadline, QDate today, QWidget *parent = nullptr);
    const FilingDeadline &deadline() const { return m_deadline; }
    QToolButton *actionsButton() const { return m_actions; }
    QMenu *actionsMenu() const { return m_menu; }
    QString line() const { return m_line; }
    // Marks the deadline complete or open again, then waits for the list to load again.
    QCoro::Task<> toggleComplete();

private:
    void setBusy(bool busy);

    FilingDeadline m_deadline;
    QString m_line;
    QToolButton *m_actions;
    QMenu *m_menu;
};

// The filing deadlines panel of the owner portal: its text, the reminders' address when the owner is
// signed in, "Add deadline" and the list, loading, failed (with a retry) or one row per deadline.
class AdminFilingDeadlinesPanel : public QWidget {
    Q_OBJECT

public:
    explicit AdminFilingDeadlinesPanel(QWidget *parent = nullptr);
    PellorinButton *addButton() const { return m_add; }
    // The rows shown, in order.
    QList<FilingDeadlineRow *> rows() const;
    PellorinButton *retryButton() const;
    QString emailLine() const;

    // "Email reminders go to <address>." when the signed-in address is the owner's; empty otherwise.
    static QString reminderEmailLine(const QString &ownerEmail, const QString &signedInEmail);

private:
    void render(const state::AsyncValue<QList<FilingDeadline>> &deadlines);

    state::ProviderContainer *m_container = nullptr;
    PellorinButton *m_add;
    QLabel *m_email;
    QVBoxLayout *m_list;
};

} // namespace pellorin::admin
