#pragma once

#include "model/records/domain/design_record.h"
#include "model/records/domain/design_record_rag.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace pellorin::design {

// What the screen that shows a register row hands it. The row never talks to the backend: the
// callbacks save, and answer false (never throw) when they could not. Left-out callbacks leave their
// controls out or read-only.
struct DesignRegisterRowOptions {
    // Inline editing: title, package, stage, assignee, due date, reference and revision become
    // fields; receives the pending edits plus "current_update".
    std::function<QCoro::Task<bool>(QJsonObject)> onSaveRow;
    // Saves the current update; without it the update is read-only.
    std::function<QCoro::Task<bool>(QString)> onSaveUpdate;
    std::optional<int> updateMaxLength;
    QString updateHint;
    std::optional<QString> programmePosition;
    // Builds what the details panel shows for the record's evidence (when it has any).
    std::function<QWidget *()> evidence;
    std::optional<QString> kindLabel;
    std::optional<QString> statusLabel;
    std::optional<QString> linkedText;
    std::optional<QString> linkedTooltip;
    std::function<void()> onEdit;
    std::function<void()> onDelete;
    std::function<void()> onAssign;
    // Makes the status pill a menu; the row waits for it, and a failure reaches the caller.
    std::function<QCoro::Task<>(DesignRecordStatus)> onStatusChanged;
    bool canApprove = false;
    bool showKind = true;
    bool highlighted = false;
    bool showStage = true;
    QString packageLabel = QStringLiteral("PACKAGE / DISCIPLINE");
    // The clock that decides what is overdue.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Asks for a due date (initial date, first, last); the app's date picker unless a test sets another.
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate, QDate, QDate)> pickDate;
};

// The status pill: a dot (or a ring while a change is saved) in the record's RAG colour and the
// status text in the theme's ink, on a tint of that colour; with a status callback it opens the
// status menu.
class DesignStatusPill : public QToolButton {
    Q_OBJECT

public:
    explicit DesignStatusPill(QWidget *parent = nullptr);
    void setMark(QColor colour, QString text, bool busy);
    QColor colour() const { return m_colour; }
    QString markText() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    QString m_text;
    bool m_busy = false;
};

// One design record as a card of a register list: kind and title, package, assignee, reference,
// due date, the current update with its save button, the status pill and an expandable details
// panel. It keeps the user's unsaved edits, guards them against refreshes while they are unsaved,
// and follows a refreshed copy of its record (callers keep rows by record id).
class DesignRegisterRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int wideWidth = 1100;

    DesignRegisterRow(DesignRecord record, DesignRegisterRowOptions options, QWidget *parent = nullptr);
    ~DesignRegisterRow() override;

    // A newer copy of the same record: an untouched update field and untouched inline fields follow it.
    void setRecord(DesignRecord record);
    const DesignRecord &record() const { return m_record; }

    bool inlineMode() const { return bool(m_options.onSaveRow); }
    bool compactDocumentFields() const;
    bool updateDirty() const;
    bool isSaving() const { return m_saving; }
    bool isStatusSaving() const { return m_statusSaving; }
    bool isExpanded() const { return m_expanded; }
    bool isWide() const { return m_wide; }
    QJsonObject pendingEdits() const { return m_pending; }
    QString errorText() const;

    QCoro::Task<> save();
    QCoro::Task<> chooseStatus(DesignRecordStatus status);
    // Stores a picked due date (none clears it) as the pending "due_date".
    void setPendingDueDate(std::optional<QDate> date);

    DesignStatusPill *statusPill() const { return m_pill; }
    QMenu *statusMenu() const { return m_menu; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }
    QToolButton *detailsToggle() const { return m_toggle; }
    QPlainTextEdit *updateEdit() const { return m_updateEdit; }
    QLabel *updateCounter() const { return m_counter; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *dueButton() const { return m_dueButton; }
    QToolButton *clearDueButton() const { return m_clearDue; }
    QPushButton *assignButton() const { return m_assignButton; }
    QPushButton *assignDueButton() const { return m_assignDueButton; }
    QComboBox *stageBox() const { return m_stageBox; }
    QLineEdit *field(const QString &key) const { return m_fields.value(key); }
    QLabel *dueLabel() const { return m_dueValue; }
    QWidget *detailsPanel() const { return m_details; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString storedValue(const QString &key) const;
    QLineEdit *makeField(const QString &key, const QString &label);
    QWidget *labelled(const QString &label, QWidget *value);
    QWidget *buildTitleBlock();
    void rebuildDetails();
    void relayout(bool wide);
    void rebuildMenu();
    void refresh();
    void setUpdateText(const QString &text);
    std::optional<QDate> shownDueDate() const;
    QCoro::Task<> pickDueDate();

    DesignRecord m_record;
    DesignRegisterRowOptions m_options;
    bool m_expanded = false;
    bool m_statusSaving = false;
    bool m_saving = false;
    bool m_wide = false;
    bool m_laidOut = false;
    std::optional<QString> m_error;
    QJsonObject m_pending;
    std::optional<DesignRecordStatus> m_menuStatus;
    std::optional<DesignRecordKind> m_menuKind;

    QWidget *m_kindLine = nullptr;
    QLabel *m_kindLabel = nullptr;
    QWidget *m_titleBlock = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_stageLine = nullptr;
    QLabel *m_packageLine = nullptr;
    QComboBox *m_stageBox = nullptr;
    QMap<QString, QLineEdit *> m_fields;
    QMap<QString, QString> m_fieldStored; // the stored value each field started from
    QWidget *m_assignedCell = nullptr;
    QLabel *m_assignedValue = nullptr;
    QPushButton *m_assignButton = nullptr;
    QWidget *m_referenceCell = nullptr;
    QLabel *m_referenceValue = nullptr;
    QWidget *m_dueCell = nullptr;
    QLabel *m_dueValue = nullptr;
    QPushButton *m_assignDueButton = nullptr;
    QPushButton *m_dueButton = nullptr;
    QToolButton *m_clearDue = nullptr;
    QLabel *m_linked = nullptr;
    QWidget *m_updateColumn = nullptr;
    QLabel *m_updateReadOnly = nullptr;
    QPlainTextEdit *m_updateEdit = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_errorLabel = nullptr;
    DesignStatusPill *m_pill = nullptr;
    QMenu *m_menu = nullptr;
    QWidget *m_buttons = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QToolButton *m_toggle = nullptr;
    QWidget *m_main = nullptr;
    QWidget *m_details = nullptr;
    QWidget *m_documentFields = nullptr; // inline reference and revision fields, shown in the details
    QLabel *m_detailsLinked = nullptr;
    QLabel *m_detailsTitle = nullptr;
    QLabel *m_detailsOwner = nullptr;
    QWidget *m_detailsDocument = nullptr;
    QLabel *m_detailsReference = nullptr;
    QLabel *m_detailsNotes = nullptr;
    QWidget *m_detailsEvidence = nullptr;
    QLabel *m_detailsReviewed = nullptr;
    QLabel *m_detailsNothing = nullptr;
};

// "5/3/2026" for 5 March 2026, or "—" without a date.
QString designRowDate(const std::optional<QDate> &date);

} // namespace pellorin::design
