#pragma once

#include "model/records/domain/design_record.h"
#include "shared/kit/dialog_frame.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;

namespace pellorin::design {

struct DesignRecordEditorInputs {
    QString projectId;
    // The kind of a new record; an edited record keeps its own.
    DesignRecordKind kind = DesignRecordKind::team;
    std::optional<DesignRecord> record;
    bool canApprove = false;
    // Asks for a date (initial, first, last); the app's date picker unless a test sets another.
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate, QDate, QDate)> pickDate;
};

// The full editor of one design record: every field, the linked responsibility of a deliverable,
// the required date and the review status. Saves through the design repository under the record's
// version; a refused save keeps every entry on screen with the reason.
class DesignRecordEditor : public DialogFrame {
    Q_OBJECT

public:
    DesignRecordEditor(QWidget *parent, DesignRecordEditorInputs inputs);

    // The record the entries make now, as it would be saved.
    DesignRecord draft() const;
    bool saving() const { return m_saving; }
    QString errorText() const;
    std::optional<QDate> dueDate() const { return m_dueDate; }
    QCoro::Task<> save();
    QCoro::Task<> chooseDate();
    void clearDate();

    QLineEdit *field(const QString &key) const;
    QPlainTextEdit *notesEdit() const { return m_notes; }
    QComboBox *stageBox() const { return m_stage; }
    QComboBox *statusBox() const { return m_status; }
    QComboBox *responsibilityBox() const { return m_responsibility; }
    QLabel *dateLabel() const { return m_dateLabel; }
    PellorinButton *saveButton() const { return m_save; }
    PellorinButton *cancelButton() const { return m_cancel; }

private:
    void follow();
    void showResponsibilities(const state::AsyncValue<QList<DesignRecord>> &records);
    void chooseResponsibility(int index);
    void setSaving(bool saving);
    void showError(const std::optional<QString> &message);
    void showDate();

    DesignRecordEditorInputs m_inputs;
    DesignRecordKind m_kind;
    std::optional<QDate> m_dueDate;
    std::optional<QString> m_responsibilityId;
    QString m_responsibilityTitle;
    DesignRecordStatus m_statusValue = DesignRecordStatus::open;
    QList<DesignRecord> m_teamRecords;
    bool m_saving = false;

    QList<QLineEdit *> m_fields;
    QPlainTextEdit *m_notes = nullptr;
    QComboBox *m_stage = nullptr;
    QComboBox *m_status = nullptr;
    QComboBox *m_responsibility = nullptr;
    QProgressBar *m_responsibilityLoading = nullptr;
    QLabel *m_responsibilityFailed = nullptr;
    QLabel *m_dateLabel = nullptr;
    QToolButton *m_clearDate = nullptr;
    QToolButton *m_pickDate = nullptr;
    QLabel *m_error = nullptr;
    PellorinButton *m_save = nullptr;
    PellorinButton *m_cancel = nullptr;
};

// Opens the editor over `parent`. Answers true once the record was saved, false when cancelled.
QCoro::Task<bool> showDesignRecordEditor(QWidget *parent, DesignRecordEditorInputs inputs);

} // namespace pellorin::design
