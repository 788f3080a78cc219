#pragma once

#include "model/records/domain/design_record.h"
#include "shared/register/keyed_table_model.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin::design {

// One row of the register: the heading of a run of records of one RIBA stage, or a record under it.
// The record is shared, so that laying a new list over the rows moves rows cheaply.
struct DesignRegisterLine {
    bool heading = false;
    std::optional<DesignStage> stage;           // the stage a heading heads
    std::shared_ptr<const DesignRecord> record; // a record row's record
    QString key;                                // the record id; "stage:" and the stage for a heading
    bool operator==(const DesignRegisterLine &other) const {
        return heading == other.heading && stage == other.stage && key == other.key &&
               (record == other.record || (record && other.record && *record == *other.record));
    }
};

// The design register as a table, one row per record keyed by its id, in the order given, with a
// heading row ("RIBA Stage " and the stage's label, or "Stage not assigned") before every run of
// records of one stage; a heading's cells are neither current nor edited. A record's row shows the
// record's kind over its title, package, RIBA stage, assigned to, reference and revision, due date,
// current update, status pill and the row's buttons ("Edit / review", "Delete record" and the
// details toggle "Show details" / "Hide details").
//
// While the register is editable the title, package, assigned to, reference, revision (not for a
// team record, which has no document) and current update (at most `updateMaxLength` characters,
// hinted with `updateHint`) are edited in their cells; the stage, the due date and the status are
// cells the register opens (a choice, the date picker, the status menu). An edit is kept as the
// record's pending edit under its record key ("title", "package", "owner", "reference",
// "revision", "riba_stage", "due_date", "current_update") and `edited` asks for it to be saved;
// the cells show the pending value over the stored one until a save succeeds, and a newer copy of
// the record leaves them alone. Edits made while a save runs are kept for the next save. A failed
// save shows "Not saved. Copy your update before refreshing, then try again." under the update.
// Without editing every cell is read-only, the reference and revision are one REFERENCE cell and
// only the details toggle is offered.
//
// The status pill has the record's RAG colour and text (designRecordRag), a ring for its dot while
// the status is saved; its menu is offered while no save runs, no status change runs and nothing
// is pending, as are the edit and delete buttons.
class DesignRegisterModel : public KeyedTableModel<DesignRegisterLine, QString> {
    Q_OBJECT

public:
    enum Column {
        titleColumn,
        packageColumn,
        stageColumn,
        ownerColumn,
        referenceColumn,
        revisionColumn,
        dueColumn,
        updateColumn,
        statusColumn,
        actionsColumn,
        columnCount_
    };
    // The record id of a row (every column).
    static constexpr int recordIdRole = Qt::UserRole + 1;
    // A due cell's shown date (QDate, invalid without one).
    static constexpr int dateRole = Qt::UserRole + 2;

    struct Options {
        bool editable = false;
        bool canApprove = false;
        // The team register names kinds by their display labels.
        bool teamRegister = true;
        int updateMaxLength = 500;
        QString updateHint = QStringLiteral("Add a meeting update\u2026");
        std::function<QDateTime()> now;
        QColor mutedInk;
        QColor errorInk;
    };

    explicit DesignRegisterModel(QObject *parent = nullptr);

    // Shows the records in their order, under their stage headings.
    void setRegister(const QList<DesignRecord> &records);
    // The record id of a row, or empty for a heading.
    QString idAt(int row) const;

    // New rights or looks: every cell is read again.
    void setOptions(Options options);
    const Options &options() const { return m_options; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The row's state, by record id (kept for a record a filter hides, until forgetAllBut).
    QJsonObject pendingEdits(const QString &id) const { return m_state.value(id).pending; }
    bool isDirty(const QString &id) const { return !m_state.value(id).pending.isEmpty(); }
    bool isSaving(const QString &id) const { return m_state.value(id).saving; }
    bool isStatusSaving(const QString &id) const { return m_state.value(id).statusSaving; }
    QString errorText(const QString &id) const { return m_state.value(id).error; }
    // Whether any record has edits not yet saved, or a save running.
    bool hasUnsavedWork() const;
    // The shown record with the id, or none.
    std::optional<DesignRecord> recordOf(const QString &id) const;
    // The current update a save sends: the pending text, else the stored one.
    QString shownUpdate(const QString &id) const;
    std::optional<QDate> shownDueDate(const QString &id) const;
    // The record whose details are shown, or empty.
    QString detailsShown() const { return m_details; }
    void setDetailsShown(const QString &id);

    // Stores an edit under its record key (the stored value again drops it) and asks for a save.
    void setPending(const QString &id, const QString &key, const QJsonValue &value);
    void setSaving(const QString &id, bool saving);
    void setStatusSaving(const QString &id, bool saving);
    // After a save: drops the pending edits that `sent` holds unchanged, or keeps them all and shows
    // the failure.
    void finishSave(const QString &id, const QJsonObject &sent, bool saved);
    // Forgets the state of records no longer listed.
    void forgetAllBut(const QList<DesignRecord> &listed);

    // The statuses the status menu offers for the record, in order.
    QList<DesignRecordStatus> statusChoices(const DesignRecord &record) const;
    bool statusMenuOffered(const QString &id) const;
    // The buttons of a record's row, by name.
    QStringList actionNames(const QString &id) const;

Q_SIGNALS:
    // An edit of the record was stored; the register saves it.
    void edited(const QString &id);

protected:
    QString keyOf(const DesignRegisterLine &line) const override { return line.key; }
    int columns() const override { return columnCount_; }
    QVariant cell(const DesignRegisterLine &line, int column, int role) const override;
    QVariant recordCell(const DesignRecord &record, int column, int role) const;
    QList<int> comparedRoles() const override;

private:
    struct RowState {
        QJsonObject pending;
        bool saving = false;
        bool statusSaving = false;
        QString error;
    };
    // What a cell shows of the record given (never looked up by row: cells are also read for a
    // record about to replace the shown one).
    QString shownText(const DesignRecord &record, const QString &key) const;
    std::optional<QDate> dueOf(const DesignRecord &record) const;
    void changedRow(const QString &id);
    QDateTime now() const;

    Options m_options;
    QHash<QString, RowState> m_state;
    QString m_details;
};

} // namespace pellorin::design
