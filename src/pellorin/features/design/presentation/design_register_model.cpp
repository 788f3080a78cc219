/*
 * Lays design records out as table rows under stage headings and shows unsaved edits over the
 * stored values. setRegister turns a record list into lines and hands them to the base model,
 * while edits, save flags and errors live apart in m_state by record id, so replacing the rows
 * does not lose them. A cell edit goes from setData to setPending, which stores it and emits
 * edited; whoever saves it then calls setSaving and finishSave. Reading a cell merges the given
 * record with its state, so a method that changes state also calls changedRow to have the row read
 * again.
 */
#include "features/design/presentation/design_register_model.h"

#include "core/theme/document_palette.h"
#include "core/values/calendar.h"
#include "features/design/domain/design_workspace_rules.h"
#include "features/design/presentation/design_register_row.h"
#include "model/records/domain/design_record_rag.h"
#include "shared/register/register_roles.h"

#include <QFont>
#include <QVariantMap>

namespace pellorin::design {

namespace register_model {
namespace {

const QString notSavedMessage = QStringLiteral("Not saved. Copy your update before refreshing, then try again.");
const QString noValue = QString::fromUtf8("\u2014");

// The record key each edited column is kept under.
QString key(int column) {
    switch (column) {
    case DesignRegisterModel::titleColumn: return QStringLiteral("title");
    case DesignRegisterModel::packageColumn: return QStringLiteral("package");
    case DesignRegisterModel::ownerColumn: return QStringLiteral("owner");
    case DesignRegisterModel::referenceColumn: return QStringLiteral("reference");
    case DesignRegisterModel::revisionColumn: return QStringLiteral("revision");
    case DesignRegisterModel::updateColumn: return QStringLiteral("current_update");
    // An empty key makes setPending ignore the edit. The stage and due cells do not go through
    // this mapping; they look up "riba_stage" and "due_date" by name.
    default: return {};
    }
}

QString stored(const DesignRecord &record, const QString &key) {
    if (key == QLatin1String("title")) {
        return record.title;
    }
    if (key == QLatin1String("package")) {
        return record.package;
    }
    if (key == QLatin1String("owner")) {
        return record.owner;
    }
    if (key == QLatin1String("reference")) {
        return record.reference;
    }
    if (key == QLatin1String("revision")) {
        return record.revision;
    }
    if (key == QLatin1String("current_update")) {
        return record.currentUpdate;
    }
    return {};
}

// Gives the stored value in the form a pending edit has, so that setPending can compare the two
// directly. A missing stage or date is JSON null, not an empty string, and a date is written as
// local midnight: 5 March 2025 becomes "2025-03-05T00:00:00". An edit that writes the same date in
// another form would not be recognised as the stored one.
QJsonValue storedValue(const DesignRecord &record, const QString &key) {
    if (key == QLatin1String("riba_stage")) {
        return record.ribaStage ? QJsonValue(designstage::name(*record.ribaStage)) : QJsonValue(QJsonValue::Null);
    }
    if (key == QLatin1String("due_date")) {
        return record.dueDate ? QJsonValue(QDateTime(*record.dueDate, QTime(0, 0)).toString(Qt::ISODate))
                              : QJsonValue(QJsonValue::Null);
    }
    return stored(record, key);
}

QVariantMap action(const QString &name, const QString &symbol, const QString &tone = {}) {
    QVariantMap action{{QStringLiteral("name"), name}, {QStringLiteral("symbol"), symbol}};
    if (!tone.isEmpty()) {
        action.insert(QStringLiteral("tone"), tone);
    }
    return action;
}

} // namespace
} // namespace register_model

DesignRegisterModel::DesignRegisterModel(QObject *parent) : KeyedTableModel<DesignRegisterLine, QString>(parent) { }

// Starts a new heading wherever a record's stage differs from the one before it; the records are
// neither sorted nor grouped here. Stages numbered 1, 1, 2, 1 therefore give three headings, with
// the keys "stage:1#0", "stage:2#0" and "stage:1#1".
void DesignRegisterModel::setRegister(const QList<DesignRecord> &records) {
    QList<DesignRegisterLine> lines;
    lines.reserve(records.size() + 10);
    QHash<QString, int> headed; // how often each stage has headed a run so far
    // The outer optional is empty until a record has been seen, the inner one when that record has
    // no stage. With a single optional, a list that begins with an unassigned record would get no
    // heading for it.
    std::optional<std::optional<DesignStage>> previous;
    for (const DesignRecord &shown : records) {
        if (!previous || *previous != shown.ribaStage) {
            const QString stage = shown.ribaStage ? QString::number(int(*shown.ribaStage)) : QStringLiteral("none");
            DesignRegisterLine heading;
            heading.heading = true;
            heading.stage = shown.ribaStage;
            // The running number keeps keys unique when a stage comes back later in the list, as
            // rows are looked up by key.
            heading.key = QStringLiteral("stage:") + stage + QLatin1Char('#') + QString::number(headed[stage]++);
            lines.append(heading);
            previous = shown.ribaStage;
        }
        DesignRegisterLine line;
        // An unchanged record keeps the copy its row holds, so comparing the rows costs nothing.
        const int at = rowOf(shown.id);
        // The test for a null record comes before the comparison because a heading line holds
        // none.
        if (at >= 0 && at < rowCount() && record(at).record && *record(at).record == shown) {
            line.record = record(at).record;
        } else {
            line.record = std::make_shared<const DesignRecord>(shown);
        }
        line.key = shown.id;
        lines.append(line);
    }
    setRecords(lines);
}

// A heading and a row out of range both give an empty id, so callers need one check for "no record
// here".
QString DesignRegisterModel::idAt(int row) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    const DesignRegisterLine &line = record(row);
    return line.heading ? QString() : line.record->id;
}

// The reset makes attached views drop their selection and current cell. Pending edits stay, since
// m_state is not touched.
void DesignRegisterModel::setOptions(Options options) {
    beginResetModel();
    m_options = std::move(options);
    endResetModel();
}

QDateTime DesignRegisterModel::now() const { return m_options.now ? m_options.now() : QDateTime::currentDateTime(); }

QVariant DesignRegisterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return KeyedTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case titleColumn: return QStringLiteral("TITLE");
    case packageColumn: return QStringLiteral("PACKAGE / DISCIPLINE");
    case stageColumn: return QStringLiteral("RIBA STAGE");
    case ownerColumn: return QStringLiteral("ASSIGNED TO");
    case referenceColumn: return QStringLiteral("REFERENCE");
    case revisionColumn: return QStringLiteral("REVISION");
    case dueColumn: return QStringLiteral("DUE");
    case updateColumn: return QStringLiteral("CURRENT UPDATE");
    case statusColumn: return QStringLiteral("STATUS");
    default: return QString();
    }
}

// The heading test has to come before the record is dereferenced below, because a heading's record
// is null. It applies whether or not the register is editable.
Qt::ItemFlags DesignRegisterModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags flags = KeyedTableModel::flags(index);
    if (index.isValid() && record(index.row()).heading) {
        return Qt::NoItemFlags;
    }
    if (!index.isValid() || !m_options.editable) {
        return flags;
    }
    const DesignRecord &shown = *record(index.row()).record;
    const bool document = shown.kind != DesignRecordKind::team;
    switch (index.column()) {
    case titleColumn:
    case packageColumn:
    case ownerColumn:
    case updateColumn: return flags | Qt::ItemIsEditable;
    case referenceColumn:
    case revisionColumn: return document ? flags | Qt::ItemIsEditable : flags;
    default: return flags;
    }
}

// Relies on flags to turn away headings, read-only columns and a read-only register. It returns
// true even when the text equals the stored value, in which case setPending may have nothing to
// store or announce.
bool DesignRegisterModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    QString text = value.toString();
    // The limit counts UTF-16 units: with a maximum of 500, a pasted text of 520 keeps its first
    // 500. A maximum of zero or less switches the cut off.
    if (index.column() == updateColumn && m_options.updateMaxLength > 0) {
        text = text.left(m_options.updateMaxLength);
    }
    // No dataChanged is sent from here, because setPending sends it for the whole row when the
    // edit changes something.
    setPending(record(index.row()).record->id, register_model::key(index.column()), text);
    return true;
}

// Returns a copy, so the result stays usable after setRegister replaces the rows. The key is
// compared once more, which keeps a row that does not belong to this id from being returned.
std::optional<DesignRecord> DesignRegisterModel::recordOf(const QString &id) const {
    const int row = id.isEmpty() ? -1 : rowOf(id);
    if (row < 0 || row >= rowCount() || record(row).heading || record(row).key != id) {
        return std::nullopt;
    }
    return *record(row).record;
}

// Looks through m_state and not through the rows, so edits of a record that a filter hides still
// count. A running status change does not count.
bool DesignRegisterModel::hasUnsavedWork() const {
    for (const RowState &state : m_state) {
        if (!state.pending.isEmpty() || state.saving) {
            return true;
        }
    }
    return false;
}

// A pending value wins even when it is an empty string, since clearing a text is an edit too. The
// copy in a local matters: both iterators have to come from the same object.
QString DesignRegisterModel::shownText(const DesignRecord &shown, const QString &key) const {
    const QJsonObject pending = m_state.value(shown.id).pending;
    const auto at = pending.constFind(key);
    return at == pending.constEnd() ? register_model::stored(shown, key) : at->toString();
}

QString DesignRegisterModel::shownUpdate(const QString &id) const {
    const std::optional<DesignRecord> shown = recordOf(id);
    return shown ? shownText(*shown, QStringLiteral("current_update")) : QString();
}

std::optional<QDate> DesignRegisterModel::shownDueDate(const QString &id) const {
    const std::optional<DesignRecord> shown = recordOf(id);
    return shown ? dueOf(*shown) : std::nullopt;
}

// Tells three cases apart: no pending key means the stored date, a string is the newly chosen
// date, and JSON null means the date was cleared and must not fall back to the stored one.
std::optional<QDate> DesignRegisterModel::dueOf(const DesignRecord &shown) const {
    const QJsonObject pending = m_state.value(shown.id).pending;
    const auto at = pending.constFind(QStringLiteral("due_date"));
    if (at == pending.constEnd()) {
        return shown.dueDate;
    }
    return at->isString() ? parseDateOnly(at->toString()) : std::nullopt;
}

// Announces the whole row because one edit also changes the counter, the status menu and the
// buttons in other columns. An id without a row is passed over.
void DesignRegisterModel::changedRow(const QString &id) {
    const int row = rowOf(id);
    if (row >= 0) {
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount_ - 1));
    }
}

// The new id is set before either row is announced, so the old row already reads "Show details"
// and the new one "Hide details" when a view asks again.
void DesignRegisterModel::setDetailsShown(const QString &id) {
    const QString before = m_details;
    m_details = id;
    changedRow(before);
    changedRow(id);
}

// An edit back to the stored value removes the pending one. For a stored title "A", typing "B"
// stores it and typing "A" again drops it, and both steps emit edited; typing "A" with nothing
// pending does nothing.
void DesignRegisterModel::setPending(const QString &id, const QString &key, const QJsonValue &value) {
    const std::optional<DesignRecord> shown = recordOf(id);
    if (!shown || key.isEmpty()) {
        return;
    }
    RowState &state = m_state[id];
    const bool stored = value == register_model::storedValue(*shown, key);
    if (stored && !state.pending.contains(key)) {
        return;
    }
    if (stored) {
        state.pending.remove(key);
    } else {
        state.pending.insert(key, value);
    }
    // The error told of the last attempt, so a fresh edit takes it away.
    state.error.clear();
    // The state reference must not be used from here on: a slot reached by these signals may add
    // entries to m_state, which can move them in memory.
    changedRow(id);
    Q_EMIT edited(id);
}

// Starting a save clears the last failure, ending it leaves the error alone. While the flag is set
// the status menu and the edit and delete buttons are withheld, but the cells can still be edited.
void DesignRegisterModel::setSaving(const QString &id, bool saving) {
    m_state[id].saving = saving;
    if (saving) {
        m_state[id].error.clear();
    }
    changedRow(id);
}

void DesignRegisterModel::setStatusSaving(const QString &id, bool saving) {
    m_state[id].statusSaving = saving;
    changedRow(id);
}

// Compares by value so that typing during a save is not lost. If "B" was sent and the title has
// since become "C", the values differ and "C" stays pending. A dropped edit uncovers the record's
// own value again, so the register needs the saved copy through setRegister to show it.
void DesignRegisterModel::finishSave(const QString &id, const QJsonObject &sent, bool saved) {
    RowState &state = m_state[id];
    state.saving = false;
    if (saved) {
        for (auto it = sent.constBegin(); it != sent.constEnd(); ++it) {
            if (state.pending.value(it.key()) == it.value()) {
                state.pending.remove(it.key());
            }
        }
        state.error.clear();
    } else {
        state.error = register_model::notSavedMessage;
    }
    changedRow(id);
}

// Needs the full list, not a filtered one: a record missing from it loses its pending edits, flags
// and error together.
void DesignRegisterModel::forgetAllBut(const QList<DesignRecord> &listed) {
    QSet<QString> ids;
    for (const DesignRecord &shown : listed) {
        ids.insert(shown.id);
    }
    for (auto it = m_state.begin(); it != m_state.end();) {
        it = ids.contains(it.key()) ? std::next(it) : m_state.erase(it);
    }
}

QList<DesignRecordStatus> DesignRegisterModel::statusChoices(const DesignRecord &shown) const {
    QList<DesignRecordStatus> choices;
    for (const DesignRecordStatus status : designStatusChoices(shown.kind)) {
        if (!designstatus::needsReview(status) || m_options.canApprove) {
            choices.append(status);
        }
    }
    return choices;
}

// Reads the state with value, which adds no entry; an id without state counts as idle and clean.
bool DesignRegisterModel::statusMenuOffered(const QString &id) const {
    const RowState state = m_state.value(id);
    return m_options.editable && !state.saving && !state.statusSaving && state.pending.isEmpty();
}

// recordCell matches these names to pick the symbols, so a changed wording has to be changed there
// as well.
QStringList DesignRegisterModel::actionNames(const QString &id) const {
    QStringList names;
    const RowState state = m_state.value(id);
    if (m_options.editable && !state.saving && state.pending.isEmpty()) {
        names << QStringLiteral("Edit / review") << QStringLiteral("Delete record");
    }
    names << (m_details == id ? QStringLiteral("Hide details") : QStringLiteral("Show details"));
    return names;
}

// The roles left out either repeat what a listed role already reveals, as dateRole does for the
// due date, or depend on the column and the options and not on the record.
QList<int> DesignRegisterModel::comparedRoles() const {
    return {Qt::DisplayRole,           Qt::EditRole,
            Qt::ToolTipRole,           Qt::AccessibleTextRole,
            registerrole::lineColours, registerrole::markColour,
            registerrole::actions,     registerrole::opens,
            registerrole::busy};
}

// A heading has its text in the title column and nothing in the others.
QVariant DesignRegisterModel::cell(const DesignRegisterLine &line, int column, int role) const {
    if (!line.heading) {
        return line.record ? recordCell(*line.record, column, role) : QVariant();
    }
    if (column != titleColumn) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return designStageHeading(line.stage);
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignBottom);
    case registerrole::lineWeights: return QVariantList{int(QFont::Bold)};
    default: return {};
    }
}

// The id role is answered before the column is looked at, so it works in the button column too.
QVariant DesignRegisterModel::recordCell(const DesignRecord &shown, int column, int role) const {
    if (role == recordIdRole) {
        return shown.id;
    }
    const bool editable = m_options.editable;
    const QString key = register_model::key(column);
    const RowState state = m_state.value(shown.id);
    switch (column) {
    case titleColumn: {
        const QString kind =
            m_options.teamRegister ? designKindDisplayLabel(shown.kind) : designkind::label(shown.kind);
        const QString title = shownText(shown, key);
        switch (role) {
        case Qt::DisplayRole:
            // The kind is the first line and the title the second, and the per-line lists of sizes
            // and weights below follow that order. The single colour belongs to the kind line.
            return kind.toUpper() + QLatin1Char('\n') + (title.isEmpty() ? register_model::noValue : title);
        case Qt::EditRole: return title;
        case Qt::ToolTipRole: return title;
        case Qt::AccessibleTextRole: return kind + QStringLiteral(": ") + title;
        case registerrole::lineColours: return QVariantList{m_options.mutedInk};
        case registerrole::lineSizes: return QVariantList{11};
        case registerrole::lineWeights: return QVariantList{int(QFont::DemiBold), int(QFont::DemiBold)};
        default: return {};
        }
    }
    case packageColumn:
    case ownerColumn:
    case revisionColumn: {
        const QString text = shownText(shown, key);
        if (column == revisionColumn && shown.kind == DesignRecordKind::team) {
            return role == Qt::DisplayRole ? QVariant(register_model::noValue) : QVariant();
        }
        switch (role) {
        case Qt::DisplayRole: return text.isEmpty() ? register_model::noValue : text;
        case Qt::EditRole: return text;
        case Qt::ToolTipRole: return text;
        default: return {};
        }
    }
    // While editable, the reference stands alone and includes its pending edit. Otherwise it is
    // joined with the revision, and trimming removes the space left by a missing half: "A-101"
    // with no revision stays "A-101".
    case referenceColumn: {
        if (shown.kind == DesignRecordKind::team) {
            return role == Qt::DisplayRole ? QVariant(register_model::noValue) : QVariant();
        }
        // Read-only, the reference and revision read as one.
        const QString text =
            editable ? shownText(shown, key) : (shown.reference + QLatin1Char(' ') + shown.revision).trimmed();
        switch (role) {
        case Qt::DisplayRole: return text.isEmpty() ? register_model::noValue : text;
        case Qt::EditRole: return text;
        case Qt::ToolTipRole: return text;
        default: return {};
        }
    }
    case stageColumn: {
        const QJsonObject pending = state.pending;
        const auto at = pending.constFind(QStringLiteral("riba_stage"));
        const std::optional<DesignStage> stage =
            at == pending.constEnd() ? shown.ribaStage : designstage::fromName(at->toString());
        switch (role) {
        case Qt::DisplayRole:
            return stage ? designstage::label(*stage)
                         : (shown.kind == DesignRecordKind::deliverable ? QStringLiteral("RIBA stage not assigned")
                                                                        : register_model::noValue);
        case Qt::ToolTipRole: return stage ? designstage::label(*stage) : QString();
        case registerrole::opens: return editable;
        default: return {};
        }
    }
    case dueColumn: {
        const std::optional<QDate> due = dueOf(shown);
        switch (role) {
        // A missing date invites a choice only where one can be made; read-only it becomes the
        // dash of designRowDate.
        case Qt::DisplayRole: return !due && editable ? QStringLiteral("Choose date") : designRowDate(due);
        case Qt::EditRole:
        case dateRole: return due ? *due : QDate();
        case Qt::AccessibleTextRole:
            return QStringLiteral("Due ") + (due ? designRowDate(due) : QStringLiteral("not set"));
        case registerrole::lineColours: return due ? QVariantList() : QVariantList{m_options.mutedInk};
        case registerrole::opens: return editable;
        default: return {};
        }
    }
    case updateColumn: {
        const QString text = shownText(shown, key);
        const bool dirty = !state.pending.isEmpty();
        switch (role) {
        // Line breaks in the text become spaces because here a break separates the parts: text,
        // then counter, then error. "Issued" edited under a limit of 500 reads "Issued", "6/500"
        // and, after a failed save, the message. The counter appears for a pending edit of any
        // field, not just this one.
        case Qt::DisplayRole: {
            QString shownText = text.isEmpty() ? (editable ? m_options.updateHint : QStringLiteral("No update yet"))
                                               : QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (dirty && editable) {
                shownText +=
                    QLatin1Char('\n') + QStringLiteral("%1/%2").arg(text.size()).arg(m_options.updateMaxLength);
            }
            if (!state.error.isEmpty()) {
                shownText += QLatin1Char('\n') + state.error;
            }
            return shownText;
        }
        case Qt::EditRole: return text;
        case Qt::ToolTipRole: return state.error.isEmpty() ? text : state.error;
        // The colours line up with the lines built for the display role, under the same
        // conditions. An ordinary text gets an invalid colour as its entry, so a failed edit gives
        // invalid, muted, error and the last two keep their places.
        case registerrole::lineColours: {
            QVariantList colours{text.isEmpty() ? m_options.mutedInk : QColor()};
            if (dirty && editable) {
                colours << m_options.mutedInk;
            }
            if (!state.error.isEmpty()) {
                colours << m_options.errorInk;
            }
            // A lone invalid colour says nothing, so an ordinary text on its own returns an empty
            // list.
            return text.isEmpty() || colours.size() > 1 ? colours : QVariantList();
        }
        case registerrole::maxLength: return m_options.updateMaxLength;
        case registerrole::placeholder: return m_options.updateHint;
        default: return {};
        }
    }
    case statusColumn: {
        // Worked out from the stored record and the present time on each read, so a pending due
        // date does not affect the pill until it has been saved and listed.
        const DesignRag rag = designRecordRag(shown, now());
        const bool offered = statusMenuOffered(shown.id);
        switch (role) {
        case Qt::DisplayRole: return rag.text;
        case Qt::ToolTipRole: return offered ? QStringLiteral("Change status") : QString();
        case Qt::AccessibleTextRole:
            return offered ? QStringLiteral("Change status: ") + designstatus::label(shown.status) : rag.text;
        case registerrole::markColour: return QColor::fromRgba(docpalette::design::statusRgb(rag.tone));
        case registerrole::busy: return state.statusSaving;
        case registerrole::opens: return offered;
        default: return {};
        }
    }
    case actionsColumn: {
        if (role != registerrole::actions) {
            return {};
        }
        QVariantList actions;
        // The last branch takes whatever is not edit or delete, so a name added to actionNames
        // would get the toggle's arrow unless it has a branch of its own.
        for (const QString &name : actionNames(shown.id)) {
            if (name == QLatin1String("Edit / review")) {
                actions << register_model::action(name, QStringLiteral("edit"));
            } else if (name == QLatin1String("Delete record")) {
                actions << register_model::action(name, QStringLiteral("delete"), QStringLiteral("danger"));
            } else {
                actions << register_model::action(name, m_details == shown.id ? QStringLiteral("expand_less")
                                                                              : QStringLiteral("expand_more"));
            }
        }
        return actions;
    }
    default: return {};
    }
}

} // namespace pellorin::design
