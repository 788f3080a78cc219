/*
 * Presents commercial lines of one section as an editable table. commercialRegisterRow wraps a
 * line with its calculated value and an empty journal cache, and cell answers the display roles
 * from that row. An edit doesn't touch the row: setData passes the line's id and a change function
 * to the update callback, which has to apply it to the real line. The buttons of a cell are
 * decided in one method; actionsOf describes them for display and buttonAt turns a position back
 * into a button, so both depend on the same order.
 */
#include "features/commercial/presentation/commercial_register_model.h"

#include "core/theme/commercial_palette.h"
#include "core/theme/pellorin_theme.h"
#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_journal.h"
#include "model/commercial/domain/commercial_money.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "model/commercial/domain/commercial_totals.h"
#include "shared/register/register_roles.h"

#include <QColor>
#include <QFont>
#include <QJsonValue>
#include <QVariantMap>

namespace pellorin::commercial {

namespace register_model {
namespace {

// The text field a column edits, and the hint an empty one reads as.
QString *field(CommercialLine &line, int column) {
    // The value and actions columns end in the default: one is calculated and the other holds
    // buttons, so there is no text to point at. Callers have to test for null.
    switch (column) {
    case CommercialRegisterModel::item: return &line.item;
    case CommercialRegisterModel::description: return &line.description;
    case CommercialRegisterModel::bqRef: return &line.bqRef;
    case CommercialRegisterModel::quantity: return &line.quantity;
    case CommercialRegisterModel::unit: return &line.unit;
    case CommercialRegisterModel::rate: return &line.rate;
    case CommercialRegisterModel::omit: return &line.omit;
    case CommercialRegisterModel::add: return &line.add;
    case CommercialRegisterModel::comments: return &line.comments;
    case CommercialRegisterModel::status: return &line.status;
    default: return nullptr;
    }
}

// The cast lets reading share the column table with editing; the pointer is only read through
// here, so the const line stays unchanged.
QString text(const CommercialLine &line, int column) {
    QString *field = register_model::field(const_cast<CommercialLine &>(line), column);
    return field ? *field : QString();
}

// Cell shows these texts in place of an empty field; they are never written into the line. Columns
// without a hint give an empty string.
QString hint(CommercialSection section, int column) {
    switch (column) {
    case CommercialRegisterModel::item: return QStringLiteral("1");
    case CommercialRegisterModel::description:
        return section == CommercialSection::variations ? QStringLiteral("Variation description")
                                                        : QStringLiteral("Provisional sum description");
    case CommercialRegisterModel::bqRef: return QStringLiteral("Ref");
    case CommercialRegisterModel::quantity: return QStringLiteral("1");
    case CommercialRegisterModel::unit: return QStringLiteral("item");
    case CommercialRegisterModel::rate:
    case CommercialRegisterModel::omit:
    case CommercialRegisterModel::add: return QStringLiteral("0.00");
    case CommercialRegisterModel::comments: return QStringLiteral("Contractor response / commercial note");
    default: return {};
    }
}

// Actual allocations win over a cost trade, which wins over the general prompt. Two shares of 100
// and 50 read as "2 CVR allocations", the dot and 150 as money.
QString allocationLabel(const CommercialLine &line) {
    if (!line.cvrAllocations.isEmpty()) {
        double total = 0;
        for (const CommercialCvrAllocation &share : line.cvrAllocations) {
            total += commercial::moneyValue(QJsonValue(share.amount));
        }
        const qsizetype count = line.cvrAllocations.size();
        return QString::number(count) + QStringLiteral(" CVR allocation") +
               (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" \u00B7 ") +
               commercial::moneyText(total);
    }
    // Trimmed for the test alone: blanks count as no trade, but a real one is shown as stored.
    if (!line.costTrade.trimmed().isEmpty()) {
        return QStringLiteral("Allocate to CVR \u00B7 ") + line.costTrade;
    }
    return QStringLiteral("Allocate value to CVR");
}

// Leaves out the keys for an empty text or symbol, so a button with just an icon has no "text"
// entry at all. The name is always there.
QVariantMap button(const QString &name, const QString &text, const QString &symbol = {}) {
    QVariantMap button{{QStringLiteral("name"), name}};
    if (!text.isEmpty()) {
        button.insert(QStringLiteral("text"), text);
    }
    if (!symbol.isEmpty()) {
        button.insert(QStringLiteral("symbol"), symbol);
    }
    return button;
}

} // namespace
} // namespace register_model

// Calculates the value once, so painting a cell doesn't repeat it. The journal cache is a shared
// pointer: copies of the row share it, and the first to ask fills it for all. Since value and
// cache both follow from the line, a changed line needs a new row made here, not an edit of the
// old one.
CommercialRegisterRow commercialRegisterRow(const CommercialLine &line, std::optional<qsizetype> estimateItems) {
    return {line, estimateItems, commercial::lineValue(line),
            std::make_shared<std::optional<CommercialJournalCards>>()};
}

// The client's status, comment and response time count as content too, so a line can have a
// journal to show without a single journal entry.
bool commercialJournalIsEmpty(const CommercialLine &line) {
    return line.communicationJournal.isEmpty() && line.clientStatus.isEmpty() && line.clientComment.isEmpty() &&
           line.clientRespondedAt.isEmpty();
}

// Fills the cache on first use and returns a reference into it, which holds as long as some copy
// of the row keeps the shared cache alive. The row must come from commercialRegisterRow, which
// creates the pointer dereferenced here.
const CommercialJournalCards &commercialJournalCards(const CommercialRegisterRow &row) {
    std::optional<CommercialJournalCards> &cached = *row.journal;
    if (cached) {
        return *cached;
    }
    CommercialJournalCards journal;
    // An empty journal skips both calls and ends with no cards; that result is cached as well, so
    // it isn't worked out again.
    if (!commercialJournalIsEmpty(row.line)) {
        journal.summary = commercial::journalSummary(row.line);
        journal.clientUpdate = commercial::hasClientUpdateSinceContractorResponse(row.line);
    }
    // Each line of the summary that isn't blank becomes one card, split into pieces at " | ". A
    // summary of "A | B" followed by a line "C" gives the cards {A, B} and {C}.
    for (const QString &text : journal.summary.split(u'\n')) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        QStringList pieces;
        for (const QString &piece : trimmed.split(QStringLiteral(" | "))) {
            if (!piece.trimmed().isEmpty()) {
                pieces << piece.trimmed();
            }
        }
        journal.cards.append(pieces.isEmpty() ? QStringList{trimmed} : pieces);
    }
    // Stored only once complete, and the return below reads the cache because the local has been
    // moved from.
    cached = std::move(journal);
    return *cached;
}

// The callback receives a line id and a function to run on that line. Without a callback the table
// can't be edited, as setData then refuses every change.
CommercialRegisterModel::CommercialRegisterModel(
    CommercialSection section, std::function<void(qint64, std::function<void(CommercialLine &)>)> update,
    QObject *parent)
    : KeyedTableModel(parent), m_section(section), m_update(std::move(update)) { }

QVariant CommercialRegisterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Indexed directly by column number, so the order and the number of headings have to follow
    // the model's columns. The last one, above the buttons, is blank.
    static const QStringList headings{"Item",  "Description", "B/Q Ref", "QTY",      "Unit",   "Rate",
                                      "Value", "Omit",        "Add",     "Comments", "Status", ""};
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return headings.at(section);
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags CommercialRegisterModel::flags(const QModelIndex &index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The value is calculated and the actions cell has only buttons, so neither takes typing.
    // setData tests this same flag, which keeps the two rules together.
    return index.column() == value || index.column() == actions ? base : base | Qt::ItemIsEditable;
}

// True means that the change was passed to the callback, not that a line has been altered; the
// model's own row still holds the old text at this point.
bool CommercialRegisterModel::setData(const QModelIndex &index, const QVariant &next, int role) {
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable) || !m_update) {
        return false;
    }
    const int column = index.column();
    const QString text = next.toString();
    // Other columns may be emptied: clearing a rate stores an empty text, and the cell shows the
    // "0.00" hint again.
    if (column == status && text.isEmpty()) {
        return false; // an empty choice is never a status
    }
    // Addresses the line by id and not by row number, so a reordering can't redirect the edit.
    // Column and text are captured by value, which lets the callback run the function after this
    // method has returned.
    m_update(record(index.row()).line.id, [column, text](CommercialLine &line) {
        if (QString *field = register_model::field(line, column)) {
            *field = text;
        }
    });
    return true;
}

// The order of each list is a contract: a button's position here is the action number that
// buttonAt receives, and actionsOf describes the buttons in the same sequence.
QList<CommercialRegisterModel::Button> CommercialRegisterModel::buttons(const CommercialRegisterRow &row,
                                                                        int column) const {
    const bool variations = m_section == CommercialSection::variations;
    switch (column) {
    case description:
        return variations ? QList<Button>{Button::requestedBy, Button::requestedDate, Button::allocate}
                          : QList<Button>{Button::requestedDate};
    case value: return {Button::copyValue};
    case comments: return {Button::reply};
    case actions: {
        // Positions shift with the optional entries. A variation with an estimate has breakdown,
        // estimate, evidence, remove, so action 1 is the estimate; without one, action 1 is the
        // evidence. A provisional sum has just breakdown and remove.
        QList<Button> list{Button::breakdown};
        // Tests whether a count is present, not whether it is above zero: a count of 0 still gets
        // the button, with the badge "0".
        if (variations && row.estimateItems) {
            list << Button::estimate;
        }
        if (variations) {
            list << Button::evidence;
        }
        list << Button::remove;
        return list;
    }
    default: return {};
    }
}

CommercialRegisterModel::Button CommercialRegisterModel::buttonAt(const QModelIndex &index, int action) const {
    // The row check covers an index kept from before the table shrank. An action number outside
    // the cell's list, negative ones included, also gives none through the default of value().
    if (!index.isValid() || index.row() >= rowCount()) {
        return Button::none;
    }
    return buttons(record(index.row()), index.column()).value(action, Button::none);
}

// Appends one map for each entry of buttons(), in that order, so a position in this list names the
// same button in buttonAt.
QVariant CommercialRegisterModel::actionsOf(const CommercialRegisterRow &row, int column) const {
    const CommercialLine &line = row.line;
    QVariantList list;
    for (const Button button : buttons(row, column)) {
        QVariantMap map;
        switch (button) {
        case Button::requestedBy:
            map = register_model::button(QStringLiteral("Requested by"),
                                         line.requestedBy.isEmpty()
                                             ? QStringLiteral("Requested by")
                                             : QStringLiteral("Requested by: ") + line.requestedBy);
            break;
        case Button::requestedDate:
            map = register_model::button(QStringLiteral("Pick date"),
                                         line.requestedDate.isEmpty() ? QStringLiteral("Date") : line.requestedDate);
            break;
        case Button::allocate: {
            // The label serves as both name and text, so this button's name changes with the
            // line's allocations.
            const QString label = register_model::allocationLabel(line);
            map = register_model::button(label, label);
            break;
        }
        case Button::copyValue:
            // A zero value disables the button, and its name then explains why. Negative values
            // can be copied.
            map =
                register_model::button(row.value != 0 ? QStringLiteral("Copy this calculated value to omit or add.")
                                                      : QStringLiteral("Enter quantity and rate to calculate a value."),
                                       {}, QStringLiteral("more_vert"));
            map.insert(QStringLiteral("colour"), QColor(PellorinTheme::accent));
            map.insert(QStringLiteral("enabled"), row.value != 0);
            break;
        case Button::reply:
            map = register_model::button(QStringLiteral("Add this contractor reply to the timestamped journal."),
                                         QStringLiteral("Add reply"));
            // A comment of blanks counts as empty, so it can't be sent to the journal as a reply.
            map.insert(QStringLiteral("enabled"), !line.comments.trimmed().isEmpty());
            break;
        case Button::breakdown: {
            // An issued breakdown takes precedence over a draft in both name and symbol. The
            // colour is decided separately: a client's request for a breakdown recolours the
            // button in any of the three states.
            const bool issued = commercial::hasIssuedBreakdown(line);
            const bool requested =
                commercial::clientResponseValue(line.clientStatus) == QLatin1String("Breakdown requested");
            map = register_model::button(issued ? QStringLiteral("Open the issued cost breakdown.")
                                         : commercial::hasBreakdownDraft(line)
                                             ? QStringLiteral("Continue the draft cost breakdown.")
                                             : QStringLiteral("Prepare a cost breakdown for client review."),
                                         {}, issued ? QStringLiteral("receipt_long") : QStringLiteral("calculate"));
            map.insert(QStringLiteral("colour"), QColor(requested ? commercialpalette::breakdownRequestedAction
                                                                  : commercialpalette::breakdownAction));
            break;
        }
        case Button::estimate:
            map = register_model::button(
                QStringLiteral("Review the internal site resource estimate. This is never shown to the client."), {},
                QStringLiteral("engineering"));
            map.insert(QStringLiteral("colour"), QColor(commercialpalette::estimateAction));
            map.insert(QStringLiteral("badge"), QString::number(row.estimateItems.value_or(0)));
            break;
        case Button::evidence: {
            // Counts both kinds of attachment together: 2 breakdown files and 1 approval file show
            // "3", and no files show no badge.
            const qsizetype count = line.externalBreakdownAttachments.size() + line.approvalEvidenceAttachments.size();
            map = register_model::button(
                QStringLiteral("Attach the breakdown sent by email and the client approval evidence."), {},
                QStringLiteral("folder"));
            map.insert(QStringLiteral("colour"), QColor(commercialpalette::evidenceAction));
            if (count > 0) {
                map.insert(QStringLiteral("badge"), QString::number(count));
            }
            break;
        }
        case Button::remove:
            map = register_model::button(QStringLiteral("Delete this row."), {}, QStringLiteral("delete"));
            map.insert(QStringLiteral("tone"), QStringLiteral("danger"));
            break;
        case Button::none: break;
        }
        list.append(map);
    }
    return list;
}

// Answers one role of one cell; an invalid QVariant means that the cell has nothing special for
// that role.
QVariant CommercialRegisterModel::cell(const CommercialRegisterRow &row, int column, int role) const {
    const CommercialLine &line = row.line;
    switch (role) {
    case Qt::DisplayRole:
        if (column == value) {
            return commercial::moneyText(row.value);
        }
        if (column == status) {
            // A stored status outside the known list is displayed as the first known one, while
            // the edit role below still returns the stored text.
            return kCommercialStatuses.contains(line.status) ? line.status : kCommercialStatuses.first();
        }
        if (column == actions) {
            return QString();
        }
        // An empty quantity is displayed as "1", but the edit role returns the empty text, so
        // opening an editor doesn't turn the hint into data.
        return register_model::text(line, column).isEmpty() ? register_model::hint(m_section, column)
                                                            : register_model::text(line, column);
    case Qt::EditRole: return register_model::text(line, column);
    case Qt::AccessibleTextRole:
        if (column == value) {
            return commercial::moneyText(row.value);
        }
        // Leaves out the hint as well, so assistive tools aren't told that an empty field has
        // content.
        return register_model::text(line, column);
    case registerrole::placeholder: return register_model::hint(m_section, column);
    case registerrole::lineWeights:
        // An empty field's hint reads as its default, in the same weight as what is typed.
        return column == value || column == actions ? QVariant() : QVariantList{int(QFont::DemiBold)};
    case registerrole::actions:
        // These are the columns for which buttons() returns something; a column that gains buttons
        // there has to be added here too, or they won't be shown.
        return column == description || column == value || column == comments || column == actions
                   ? actionsOf(row, column)
                   : QVariant();
    case Qt::ToolTipRole: {
        if (column != comments) {
            return {};
        }
        // Tooltip, cards and card colours all draw on the row's one journal cache, so the summary
        // is built once for all of them.
        const QString &summary = commercialJournalCards(row).summary;
        return summary.isEmpty() ? QVariant() : QVariant(summary);
    }
    case registerrole::cards: {
        if (column != comments) {
            return {};
        }
        QVariantList cards;
        for (const QStringList &card : commercialJournalCards(row).cards) {
            cards.append(card);
        }
        return cards;
    }
    case registerrole::cardStrongPrefix: return column == comments ? QStringLiteral("Comment:") : QVariant();
    case registerrole::cardFill:
    case registerrole::cardBorder:
    case registerrole::cardInk: {
        if (column != comments) {
            return {};
        }
        // The choice is made for the journal as a whole, so all cards of a cell share one set of
        // colours.
        const commercialpalette::CardColours colours = commercialJournalCards(row).clientUpdate
                                                           ? commercialpalette::clientUpdateCard
                                                           : commercialpalette::contractorNoteCard;
        return QColor(role == registerrole::cardFill     ? colours.fill
                      : role == registerrole::cardBorder ? colours.border
                                                         : colours.text);
    }
    case registerrole::tileFill:
        if (column == status) {
            QColor fill = commercialpalette::statusColour(line.status);
            // The same status colour as the border, at a tenth of its opacity.
            fill.setAlphaF(0.10);
            return fill;
        }
        return {};
    case registerrole::tileBorder:
        return column == status ? QVariant(commercialpalette::statusColour(line.status)) : QVariant();
    case Qt::BackgroundRole: return column == value ? QVariant(QColor(commercialpalette::gridValueFill)) : QVariant();
    case Qt::ForegroundRole: return column == status ? QVariant(QColor(commercialpalette::statusText)) : QVariant();
    default: return {};
    }
}

// Lists roles whose answers depend on the row's data. Those fixed by column, such as the
// placeholder or the font weight, aren't needed, and the card's border and ink switch on the same
// flag as its fill, which stands for all three. A new role that reads the line belongs here unless
// a listed one changes along with it.
QList<int> CommercialRegisterModel::comparedRoles() const {
    return {Qt::DisplayRole,       Qt::EditRole,           Qt::ToolTipRole,        registerrole::actions,
            registerrole::cards,   registerrole::cardFill, registerrole::tileFill, registerrole::tileBorder,
            Qt::AccessibleTextRole};
}

} // namespace pellorin::commercial
