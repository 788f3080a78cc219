#include "features/planner/presentation/planner_grid.h"
#include <QCoreApplication>
#include "model/programme/data/programme_logging.h"
#include "async/detach.h"

#include "core/theme/pellorin_theme.h"
#include "features/planner/domain/planner_editing.h"
#include "model/programme/domain/planner_sections.h"
#include "features/planner/presentation/planner_dialogs.h"
#include "features/planner/presentation/planner_look.h"
#include "features/planner/presentation/planner_trade_panel.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace pellorin {

namespace {

constexpr int gridIconSize = 26;
constexpr int gridIconGap = 2;
constexpr int stepperWidth = 22;

const QString legacyTaskPlaceholder = QStringLiteral("New task - type here");
const QString legacySectionPlaceholder = QStringLiteral("New summary section");

void drawSymbol(QPainter *painter, const QRect &rect, const QString &name, QRgb colour, int size = 18) {
    painter->drawPixmap(QRect(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size),
                        materialPixmap(name, QColor::fromRgba(colour), size, painter->device()->devicePixelRatioF()));
}

QString sectionNameOf(const QList<PlannerItem> &sections, std::optional<qint64> id) {
    for (const PlannerItem &section : sections) {
        if (id && section.id == *id) {
            return section.name;
        }
    }
    return QStringLiteral("No summary");
}

TradeStyle shownTrade(const QList<TradeStyle> &trades, const QString &name) {
    QList<TradeStyle> sorted = sortedTrades(trades);
    for (const TradeStyle &trade : sorted) {
        if (trade.name == name) {
            return trade;
        }
    }
    return sorted.isEmpty() ? TradeStyle{} : sorted.first();
}

} // namespace

QList<PlannerCellControl> PlannerGridModel::actionControls(bool section) {
    if (section) {
        return {PlannerCellControl::dragHandle, PlannerCellControl::collapse, PlannerCellControl::addBelow,
                PlannerCellControl::remove};
    }
    return {PlannerCellControl::dragHandle, PlannerCellControl::addBelow, PlannerCellControl::link,
            PlannerCellControl::split, PlannerCellControl::remove};
}

QString PlannerGridModel::controlName(const PlannerItem &row, PlannerCellControl control) const {
    const bool section = isSection(row);
    if (!actionControls(section).contains(control)) {
        return QString();
    }
    switch (control) {
    case PlannerCellControl::dragHandle: return QStringLiteral("Hold and drag to move row");
    case PlannerCellControl::addBelow:
        return section ? QStringLiteral("Add row to summary") : QStringLiteral("Add row below");
    case PlannerCellControl::remove: return section ? QStringLiteral("Delete summary") : QStringLiteral("Delete row");
    case PlannerCellControl::collapse:
        return m_page->programme().collapsedSummaryIds.contains(row.id) ? QStringLiteral("Show summary rows")
                                                                        : QStringLiteral("Hide summary rows");
    case PlannerCellControl::link:
        if (m_page->dependencyLinking()) {
            return QStringLiteral("Cancel dependency link mode");
        }
        return row.dependencies.isEmpty() ? QStringLiteral("Create a dependency by selecting two Gantt bar handles")
                                          : QStringLiteral("Edit or delete dependency links");
    case PlannerCellControl::split:
        if (row.type != ItemType::task) {
            return QStringLiteral("Split bars are only available on task rows");
        }
        return row.segments.isEmpty() ? QStringLiteral("Split Gantt bar") : QStringLiteral("Edit split bar");
    default: return QString();
    }
}

QString itemTypeChoiceLabel(ItemType type) {
    switch (type) {
    case ItemType::milestone: return QStringLiteral("Milestone");
    case ItemType::section: return QStringLiteral("Summary");
    case ItemType::task: break;
    }
    return QStringLiteral("Task");
}

PlannerGridModel::PlannerGridModel(ProgrammePlannerPage *page, QObject *parent)
    : QAbstractTableModel(parent), m_page(page) { }

void PlannerGridModel::refresh() {
    const QList<PlannerItem> rows = m_page->visibleItems();
    const QList<PlannerColumn> columns = ganttLayoutFor(m_page->programme(), 1e9).columns;
    QSet<qint64> sectionIds;
    for (const PlannerItem &section : plannerSections(m_page->programme().tasks)) {
        sectionIds.insert(section.id);
    }
    bool sameShape = columns == m_columns && rows.size() == m_rows.size();
    for (qsizetype i = 0; sameShape && i < rows.size(); ++i) {
        sameShape = rows[i].id == m_rows[i].id;
    }
    if (sameShape) {
        m_rows = rows;
        m_sectionIds = sectionIds;
        if (!m_rows.isEmpty() && !m_columns.isEmpty()) {
            Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_columns.size()) - 1));
        }
        return;
    }
    beginResetModel();
    m_rows = rows;
    m_columns = columns;
    m_sectionIds = sectionIds;
    endResetModel();
}

int PlannerGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int PlannerGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

int PlannerGridModel::rowIndex(qint64 id) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id) {
            return int(i);
        }
    }
    return -1;
}

bool PlannerGridModel::isSection(const PlannerItem &row) const { return m_sectionIds.contains(row.id); }

QString PlannerGridModel::cellText(const PlannerItem &row, PlannerColumn column) const {
    const bool section = isSection(row);
    const PlannerProgramme &programme = m_page->programme();
    switch (column) {
    case PlannerColumn::type: return section ? QStringLiteral("Section") : itemTypeChoiceLabel(row.type);
    case PlannerColumn::summary:
        return section
                   ? (programme.selectedSummaryId == row.id ? QStringLiteral("Active") : QStringLiteral("Set active"))
                   : sectionNameOf(plannerSections(programme.tasks), row.sectionId);
    case PlannerColumn::task: return row.name;
    case PlannerColumn::trade:
        return section ? QStringLiteral("Summary") : shownTrade(programme.trades, row.trade).name;
    case PlannerColumn::start: return section ? QString() : plannerDateText(row.startDate);
    case PlannerColumn::finish: return section ? QString() : plannerDateText(row.endDate);
    case PlannerColumn::duration:
        return section ? QString()
                       : QString::number(programmeDurationFor(programme.calendar(), row)) + QLatin1Char('d');
    case PlannerColumn::progress:
        return section ? QString()
                       : QString::number(row.actual) + QLatin1Char('/') +
                             QString::number(m_page->plannedProgressOf(row)) + QLatin1Char('%');
    case PlannerColumn::status:
        return section ? QString() : programmeStatusFor(false, row.actual, m_page->plannedProgressOf(row)).label;
    case PlannerColumn::actions: return QString();
    }
    return QString();
}

QVariant PlannerGridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size()) {
        return {};
    }
    const PlannerItem &row = m_rows.at(index.row());
    const PlannerColumn column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return cellText(row, column);
    case RowIdRole: return row.id;
    case ColumnRole: return int(column);
    case Qt::ToolTipRole:
        if (column == PlannerColumn::trade && !isSection(row)) {
            return QStringLiteral("Choose trade - searchable A to Z list");
        }
        return {};
    case Qt::AccessibleTextRole:
        // The tools cell is read out as its controls, in their order.
        if (column == PlannerColumn::actions) {
            QStringList names;
            for (PlannerCellControl control : actionControls(isSection(row))) {
                names << controlName(row, control);
            }
            return names.join(QStringLiteral(", "));
        }
        return {};
    default: return {};
    }
}

QVariant PlannerGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size()) {
        return plannerColumnSpec(m_columns.at(section)).headerTitle;
    }
    return {};
}

Qt::ItemFlags PlannerGridModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid()) {
        return flags;
    }
    const PlannerItem &row = m_rows.at(index.row());
    const bool section = isSection(row);
    switch (m_columns.at(index.column())) {
    case PlannerColumn::task: return flags | Qt::ItemIsEditable;
    case PlannerColumn::duration:
        return !section && row.type == ItemType::task && row.segments.isEmpty() ? flags | Qt::ItemIsEditable : flags;
    case PlannerColumn::type:
    case PlannerColumn::summary: return section ? flags : flags | Qt::ItemIsEditable;
    default: return flags;
    }
}

PlannerGridDelegate::PlannerGridDelegate(ProgrammePlannerPage *page, PlannerGridModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_page(page), m_model(model) { }

QRect PlannerGridDelegate::controlRect(PlannerColumn column, bool section, PlannerCellControl control,
                                       const QRect &cell) {
    const int top = cell.center().y() - gridIconSize / 2;
    switch (column) {
    case PlannerColumn::actions: {
        const QList<PlannerCellControl> controls = PlannerGridModel::actionControls(section);
        const qsizetype at = controls.indexOf(control);
        if (at < 0) {
            return {};
        }
        return QRect(cell.left() + 6 + int(at) * (gridIconSize + gridIconGap), top, gridIconSize, gridIconSize);
    }
    case PlannerColumn::progress:
        if (section) {
            return {};
        }
        if (control == PlannerCellControl::minus) {
            return QRect(cell.left() + 2, top, stepperWidth, gridIconSize);
        }
        if (control == PlannerCellControl::plus) {
            return QRect(cell.right() - stepperWidth - 1, top, stepperWidth, gridIconSize);
        }
        return {};
    case PlannerColumn::summary:
        if (!section) {
            return control == PlannerCellControl::picker ? cell : QRect();
        }
        if (control == PlannerCellControl::colour) {
            return QRect(cell.right() - gridIconSize - 4, top, gridIconSize, gridIconSize);
        }
        if (control == PlannerCellControl::setActive) {
            return QRect(cell.left(), cell.top(), cell.width() - gridIconSize - 8, cell.height());
        }
        return {};
    case PlannerColumn::trade:
    case PlannerColumn::start:
    case PlannerColumn::finish: return !section && control == PlannerCellControl::picker ? cell : QRect();
    default: return {};
    }
}

PlannerCellControl PlannerGridDelegate::controlAt(PlannerColumn column, bool section, const QPoint &local, int width) {
    const QRect cell(0, 0, width, int(plannerRowHeight));
    const QList<PlannerCellControl> candidates{
        PlannerCellControl::dragHandle, PlannerCellControl::addBelow, PlannerCellControl::link,
        PlannerCellControl::split,      PlannerCellControl::remove,   PlannerCellControl::collapse,
        PlannerCellControl::minus,      PlannerCellControl::plus,     PlannerCellControl::colour,
        PlannerCellControl::setActive,  PlannerCellControl::picker};
    for (PlannerCellControl control : candidates) {
        if (controlRect(column, section, control, cell).contains(local)) {
            return control;
        }
    }
    return PlannerCellControl::none;
}

void PlannerGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    using namespace plannerlook;
    const PlannerItem &row = m_model->rowAt(index.row());
    const PlannerColumn column = m_model->columnAt(index.column());
    const bool section = m_model->isSection(row);
    const PlannerProgramme &programme = m_page->programme();
    const QRect cell = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QColor fill = QColor::fromRgba(chartSurface);
    if (section) {
        fill = sectionBand(row.color);
    }
    if (m_page->selectedItemId() == row.id) {
        fill = over(QColor::fromRgba(accent), 0.10, fill);
    }
    painter->fillRect(cell, fill);
    painter->setPen(QColor::fromRgba(gridLine));
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->drawLine(cell.topRight(), cell.bottomRight());

    const QRect text = cell.adjusted(8, 0, -8, 0);
    QFont font = option.font;
    const QColor ink = QColor::fromRgba(plannerlook::ink);
    const QColor muted = QColor::fromRgba(mutedText);
    painter->setPen(ink);
    switch (column) {
    case PlannerColumn::task: {
        font.setWeight(section ? QFont::Bold : QFont::Normal);
        painter->setFont(font);
        const bool empty = row.name.trimmed().isEmpty();
        painter->setPen(empty ? muted : ink);
        const QString shown =
            empty ? (section ? QStringLiteral("Summary name") : QStringLiteral("Task name")) : row.name;
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                          painter->fontMetrics().elidedText(shown, Qt::ElideRight, text.width() * 2));
        break;
    }
    case PlannerColumn::type:
    case PlannerColumn::trade:
        if (section) {
            painter->setPen(muted);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_model->cellText(row, column));
        } else if (column == PlannerColumn::trade) {
            const TradeStyle trade = shownTrade(programme.trades, row.trade);
            painter->setBrush(QColor::fromRgba(trade.color));
            painter->setPen(Qt::NoPen);
            painter->drawEllipse(QRectF(text.left(), text.center().y() - 5, 10, 10));
            painter->setPen(ink);
            const QRect name = text.adjusted(16, 0, -14, 0);
            painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                              painter->fontMetrics().elidedText(trade.name, Qt::ElideRight, name.width()));
            drawSymbol(painter, QRect(text.right() - 14, text.top(), 14, text.height()),
                       QStringLiteral("arrow_drop_down"), mutedText, 16);
        } else {
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_model->cellText(row, column));
            drawSymbol(painter, QRect(text.right() - 14, text.top(), 14, text.height()),
                       QStringLiteral("arrow_drop_down"), mutedText, 16);
        }
        break;
    case PlannerColumn::summary:
        if (section) {
            const bool active = programme.selectedSummaryId == row.id;
            const QRect pill = controlRect(column, true, PlannerCellControl::setActive, cell).adjusted(4, 14, 0, -14);
            painter->setPen(active ? QColor::fromRgba(accent) : muted);
            drawSymbol(painter, QRect(pill.left(), pill.top(), 18, pill.height()),
                       active ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                       active ? accent : mutedText, 16);
            painter->drawText(pill.adjusted(22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              active ? QStringLiteral("Active") : QStringLiteral("Set active"));
            const QRect swatch = controlRect(column, true, PlannerCellControl::colour, cell);
            painter->setBrush(QColor::fromRgba(row.color));
            painter->setPen(QPen(sectionAccent(row.color), 1.5));
            painter->drawEllipse(swatch.adjusted(2, 2, -2, -2));
            drawSymbol(painter, swatch, QStringLiteral("palette"), labelColourFor(row.color).rgba(), 14);
        } else {
            painter->drawText(
                text.adjusted(0, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft,
                painter->fontMetrics().elidedText(m_model->cellText(row, column), Qt::ElideRight, text.width() - 14));
            drawSymbol(painter, QRect(text.right() - 14, text.top(), 14, text.height()),
                       QStringLiteral("arrow_drop_down"), mutedText, 16);
        }
        break;
    case PlannerColumn::start:
    case PlannerColumn::finish:
        if (!section) {
            const bool enabled = column == PlannerColumn::start || row.type != ItemType::milestone;
            painter->setPen(enabled ? ink : muted);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_model->cellText(row, column));
            if (enabled) {
                drawSymbol(painter, QRect(text.right() - 16, text.top(), 16, text.height()),
                           QStringLiteral("calendar_today"), mutedText, 14);
            }
        }
        break;
    case PlannerColumn::duration:
        if (!section) {
            painter->setPen(m_model->flags(index).testFlag(Qt::ItemIsEditable) ? ink : muted);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_model->cellText(row, column));
        }
        break;
    case PlannerColumn::progress:
        if (!section) {
            const int planned = m_page->plannedProgressOf(row);
            drawSymbol(painter, controlRect(column, false, PlannerCellControl::minus, cell), QStringLiteral("remove"),
                       mutedText, 16);
            drawSymbol(painter, controlRect(column, false, PlannerCellControl::plus, cell), QStringLiteral("add"),
                       mutedText, 16);
            const QRect middle = cell.adjusted(stepperWidth + 4, 10, -stepperWidth - 4, -14);
            painter->setPen(ink);
            painter->drawText(middle, Qt::AlignHCenter | Qt::AlignTop, m_model->cellText(row, column));
            const QRectF bar(middle.left(), middle.bottom() - 2, middle.width(), 4);
            painter->setPen(Qt::NoPen);
            painter->setBrush(withAlpha(QColor::fromRgba(accent), 0.28));
            painter->drawRoundedRect(
                QRectF(bar.left(), bar.top(), bar.width() * std::clamp(planned, 0, 100) / 100.0, bar.height()), 2, 2);
            painter->setBrush(QColor::fromRgba(success));
            painter->drawRoundedRect(
                QRectF(bar.left(), bar.top(), bar.width() * std::clamp(row.actual, 0, 100) / 100.0, bar.height()), 2,
                2);
        }
        break;
    case PlannerColumn::status:
        if (!section) {
            const ProgrammeStatus status = programmeStatusFor(false, row.actual, m_page->plannedProgressOf(row));
            const QColor colour = statusToneColour(status.tone);
            const int width = painter->fontMetrics().horizontalAdvance(status.label) + 18;
            const QRectF pill(text.left(), cell.center().y() - 12, width, 24);
            painter->setPen(QPen(withAlpha(colour, 0.35), 1));
            painter->setBrush(withAlpha(colour, 0.12));
            painter->drawRoundedRect(pill, 12, 12);
            painter->setPen(colour);
            painter->drawText(pill, Qt::AlignCenter, status.label);
        }
        break;
    case PlannerColumn::actions: {
        const bool collapsed = programme.collapsedSummaryIds.contains(row.id);
        for (PlannerCellControl control : PlannerGridModel::actionControls(section)) {
            const QRect rect = controlRect(column, section, control, cell);
            switch (control) {
            case PlannerCellControl::dragHandle:
                if (m_carriedRow == row.id) {
                    painter->setOpacity(0.35);
                }
                drawSymbol(painter, rect, QStringLiteral("drag_indicator"), mutedIcon);
                painter->setOpacity(1.0);
                break;
            case PlannerCellControl::addBelow: drawSymbol(painter, rect, QStringLiteral("add"), mutedText); break;
            case PlannerCellControl::link:
                drawSymbol(painter, rect, QStringLiteral("account_tree"),
                           m_page->dependencyLinking() || !row.dependencies.isEmpty() ? accent : mutedIcon);
                break;
            case PlannerCellControl::split:
                drawSymbol(painter, rect, QStringLiteral("call_split"),
                           row.type == ItemType::task && !row.segments.isEmpty() ? accent : mutedIcon);
                break;
            case PlannerCellControl::remove:
                drawSymbol(painter, rect, QStringLiteral("delete_outline"), section ? criticalRed : mutedText);
                break;
            case PlannerCellControl::collapse:
                drawSymbol(painter, rect, collapsed ? QStringLiteral("chevron_right") : QStringLiteral("expand_more"),
                           mutedText);
                break;
            default: break;
            }
        }
        break;
    }
    }
    painter->restore();
}

QWidget *PlannerGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const {
    const PlannerItem row = m_model->rowAt(index.row());
    const PlannerColumn column = m_model->columnAt(index.column());
    QPointer<ProgrammePlannerPage> page = m_page;
    const qint64 id = row.id;
    if (column == PlannerColumn::task) {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("programme-name-") + QString::number(id));
        edit->setPlaceholderText(m_model->isSection(row) ? QStringLiteral("Summary name")
                                                         : QStringLiteral("Task name"));
        const QString trimmed = row.name.trimmed();
        // Names older programmes used as placeholders are cleared when the field is entered.
        edit->setText(trimmed == legacyTaskPlaceholder || trimmed == legacySectionPlaceholder ? QString() : row.name);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [page, id](const QString &text) {
            if (!page) {
                return;
            }
            page->session().beginEditSession();
            const PlannerItem *stored = findPlannerItem(page->programme().tasks, id);
            if (stored) {
                PlannerItem renamed = *stored;
                renamed.name = text;
                async::detach(page->updateTask(renamed), QCoreApplication::instance(), lcProgramme);
            }
        });
        QObject::connect(edit, &QObject::destroyed, page, [page]() {
            if (page) {
                page->session().endEditSession();
            }
        });
        return edit;
    }
    if (column == PlannerColumn::duration) {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("duration-") + QString::number(id));
        edit->setText(m_model->cellText(row, column));
        return edit;
    }
    if (column == PlannerColumn::type) {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("programme-type-") + QString::number(id));
        box->addItem(QStringLiteral("Task"), int(ItemType::task));
        box->addItem(QStringLiteral("Milestone"), int(ItemType::milestone));
        box->addItem(QStringLiteral("Section"), int(ItemType::section));
        box->setCurrentIndex(box->findData(int(row.type)));
        QObject::connect(box, &QComboBox::activated, box, [page, id, box](int at) {
            if (!page) {
                return;
            }
            const PlannerItem *stored = findPlannerItem(page->programme().tasks, id);
            if (!stored) {
                return;
            }
            PlannerItem changed = *stored;
            changed.type = ItemType(box->itemData(at).toInt());
            if (changed.type == ItemType::milestone) {
                changed.endDate = changed.startDate;
            }
            async::detach(page->updateTask(changed), QCoreApplication::instance(), lcProgramme);
        });
        return box;
    }
    if (column == PlannerColumn::summary) {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("programme-section-") + QString::number(id));
        box->addItem(QStringLiteral("No summary"), QVariant());
        for (const PlannerItem &section : plannerSections(m_page->programme().tasks)) {
            box->addItem(section.name, section.id);
        }
        const int current = row.sectionId ? box->findData(*row.sectionId) : 0;
        box->setCurrentIndex(current < 0 ? 0 : current);
        QObject::connect(box, &QComboBox::activated, box, [page, id, box](int at) {
            if (!page) {
                return;
            }
            const QVariant chosen = box->itemData(at);
            const std::optional<qint64> sectionId =
                chosen.isValid() ? std::optional<qint64>(chosen.toLongLong()) : std::nullopt;
            page->selectSummary(sectionId);
            const PlannerItem *stored = findPlannerItem(page->programme().tasks, id);
            if (stored) {
                PlannerItem changed = *stored;
                changed.sectionId = sectionId;
                async::detach(page->updateTask(changed), QCoreApplication::instance(), lcProgramme);
            }
        });
        return box;
    }
    return nullptr;
}

void PlannerGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    // While the user types, the field keeps what was typed.
    if (editor->hasFocus()) {
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor);
        edit && !edit->isModified() && m_model->columnAt(index.column()) == PlannerColumn::duration) {
        edit->setText(m_model->cellText(m_model->rowAt(index.row()), PlannerColumn::duration));
    }
}

void PlannerGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const {
    if (m_model->columnAt(index.column()) != PlannerColumn::duration) {
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(editor);
    const auto days = edit ? parseDurationText(edit->text(), m_page->programme().workingWeekDays) : std::nullopt;
    if (days) {
        m_page->setDuration(m_model->rowAt(index.row()).id, *days);
    }
}

void PlannerGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &) const {
    editor->setGeometry(option.rect.adjusted(4, 10, -4, -10));
}

PlannerGridHeader::PlannerGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    m_hold.setSingleShot(true);
    m_hold.setInterval(holdMs);
    connect(&m_hold, &QTimer::timeout, this, &PlannerGridHeader::pickUp);
    m_chip = new QLabel(viewport());
    m_chip->setObjectName(QStringLiteral("programme-column-drag-chip"));
    m_chip->setAlignment(Qt::AlignCenter);
    setStyleRole(m_chip, "pill", QStringLiteral("accent"));
    m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chip->hide();
    viewport()->setMouseTracking(true);
}

void PlannerGridHeader::setReorderable(bool reorderable) {
    m_reorderable = reorderable;
    if (!reorderable) {
        m_hold.stop();
        m_pressed = -1;
        putDown();
    }
}

bool PlannerGridHeader::onGrip(int x) const {
    const int section = logicalIndexAt(x);
    if (section < 0) {
        return false;
    }
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int left = sectionViewportPosition(section);
    return x >= left + sectionSize(section) - grip || (x < left + grip && visualIndex(section) > 0);
}

void PlannerGridHeader::mousePressEvent(QMouseEvent *event) {
    const int x = event->position().toPoint().x();
    if (!m_reorderable || event->button() != Qt::LeftButton || onGrip(x) || logicalIndexAt(x) < 0) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    m_pressed = logicalIndexAt(x);
    m_pressPos = event->position().toPoint();
    m_hold.start();
    event->accept();
}

void PlannerGridHeader::mouseMoveEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    if (m_carried >= 0) {
        moveChip(at.x());
        return;
    }
    if (m_pressed >= 0) {
        // Moving away before the hold is over is not a hold.
        if ((at - m_pressPos).manhattanLength() > QApplication::startDragDistance()) {
            m_hold.stop();
            m_pressed = -1;
        }
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void PlannerGridHeader::mouseReleaseEvent(QMouseEvent *event) {
    m_hold.stop();
    if (m_carried >= 0) {
        moveChip(event->position().toPoint().x());
        const int moved = m_carried;
        const int target = m_target;
        putDown();
        if (target >= 0) {
            Q_EMIT sectionDropped(moved, target);
        }
        return;
    }
    if (m_pressed >= 0) {
        m_pressed = -1;
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void PlannerGridHeader::pickUp() {
    if (m_pressed < 0 || !m_reorderable) {
        return;
    }
    m_carried = m_pressed;
    m_pressed = -1;
    const QString title =
        model() ? model()->headerData(m_carried, orientation(), Qt::DisplayRole).toString() : QString();
    const int width = std::min(sectionSize(m_carried), chipMaxWidth);
    m_chip->setFixedWidth(width);
    m_chip->setText(m_chip->fontMetrics().elidedText(title, Qt::ElideRight, width - 20));
    m_chip->adjustSize();
    m_chip->show();
    m_chip->raise();
    moveChip(m_pressPos.x());
}

void PlannerGridHeader::moveChip(int x) {
    const int left = std::clamp(x - m_chip->width() / 2, 0, std::max(0, viewport()->width() - m_chip->width()));
    m_chip->move(left, (height() - m_chip->height()) / 2);
    const int under = logicalIndexAt(x);
    const int target = under == m_carried ? -1 : under;
    if (target != m_target) {
        m_target = target;
        viewport()->update();
    }
}

void PlannerGridHeader::putDown() {
    m_carried = -1;
    m_target = -1;
    m_chip->hide();
    viewport()->update();
}

void PlannerGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (logicalIndex == m_carried) {
        QColor veil = palette().color(QPalette::Base);
        veil.setAlphaF(0.6f);
        painter->fillRect(rect, veil);
    } else if (logicalIndex == m_target) {
        painter->save();
        painter->setPen(QPen(QColor::fromRgba(plannerlook::accent), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

PlannerGrid::PlannerGrid(ProgrammePlannerPage *page, QWidget *parent) : QTableView(parent), m_page(page) {
    setObjectName(QStringLiteral("programme-grid"));
    m_header = new PlannerGridHeader(this);
    setHorizontalHeader(m_header);
    m_model = new PlannerGridModel(page, this);
    m_delegate = new PlannerGridDelegate(page, m_model, this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(int(plannerRowHeight));
    horizontalHeader()->setFixedHeight(74);
    horizontalHeader()->setMinimumSectionSize(40);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &PlannerGrid::onSectionResized);
    connect(m_header, &PlannerGridHeader::sectionDropped, this, &PlannerGrid::onSectionDropped);
    m_rowHold.setSingleShot(true);
    m_rowHold.setInterval(rowHoldMs);
    connect(&m_rowHold, &QTimer::timeout, this, &PlannerGrid::pickUpRow);
    m_rowChip = new QLabel(viewport());
    m_rowChip->setObjectName(QStringLiteral("programme-row-drag-chip"));
    m_rowChip->setAlignment(Qt::AlignCenter);
    setStyleRole(m_rowChip, "pill", QStringLiteral("accent"));
    m_rowChip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_rowChip->setPixmap(materialPixmap(u"drag_indicator", palette().color(QPalette::WindowText), 18));
    m_rowChip->setFixedSize(gridIconSize + 12, gridIconSize);
    m_rowChip->hide();
}

void PlannerGrid::applyLayout(const GanttLayout &layout) {
    m_applyingLayout = true;
    QHeaderView *header = horizontalHeader();
    const bool build = m_page->programme().plannerMode == PlannerMode::build;
    m_header->setReorderable(build);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const PlannerColumn planner = m_model->columnAt(column);
        header->setSectionResizeMode(column, build ? QHeaderView::Interactive : QHeaderView::Fixed);
        header->resizeSection(column, int(std::round(layout.width(planner))));
    }
    setFixedWidth(int(std::ceil(layout.tableWidth)));
    m_applyingLayout = false;
}

void PlannerGrid::refresh(const GanttLayout &layout) {
    m_model->refresh();
    applyLayout(layout);
    viewport()->update();
}

void PlannerGrid::onSectionResized(int logical, int oldSize, int newSize) {
    if (m_applyingLayout || logical >= m_model->columnCount()) {
        return;
    }
    const PlannerColumn column = m_model->columnAt(logical);
    const double delta = newSize - oldSize;
    m_page->change(
        [&](PlannerProgramme &programme, std::optional<qint64> &) { resizePlannerColumn(programme, column, delta); });
}

void PlannerGrid::onSectionDropped(int moved, int target) {
    const PlannerColumn column = m_model->columnAt(moved);
    const PlannerColumn before = m_model->columnAt(target);
    m_page->change(
        [&](PlannerProgramme &programme, std::optional<qint64> &) { reorderPlannerColumn(programme, column, before); });
}

QRect PlannerGrid::cellRect(qint64 rowId, PlannerColumn column) const {
    const int row = m_model->rowIndex(rowId);
    const int col = m_model->columnIndex(column);
    if (row < 0 || col < 0) {
        return {};
    }
    return visualRect(m_model->index(row, col));
}

bool PlannerGrid::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && m_model->columnAt(index.column()) == PlannerColumn::actions) {
            const PlannerItem &row = m_model->rowAt(index.row());
            const bool section = m_model->isSection(row);
            const QRect cell = visualRect(index);
            const PlannerCellControl control = PlannerGridDelegate::controlAt(
                PlannerColumn::actions, section, help->pos() - cell.topLeft(), cell.width());
            const QString name = m_model->controlName(row, control);
            if (name.isEmpty()) {
                QToolTip::hideText();
            } else {
                QToolTip::showText(help->globalPos(), name, viewport(),
                                   PlannerGridDelegate::controlRect(PlannerColumn::actions, section, control, cell));
            }
            return true;
        }
        // A summary row's colour swatch.
        if (index.isValid() && m_model->columnAt(index.column()) == PlannerColumn::summary &&
            m_model->isSection(m_model->rowAt(index.row()))) {
            const QRect cell = visualRect(index);
            const QRect swatch =
                PlannerGridDelegate::controlRect(PlannerColumn::summary, true, PlannerCellControl::colour, cell);
            if (swatch.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), QStringLiteral("Summary colour"), viewport(), swatch);
                return true;
            }
        }
    }
    return QTableView::viewportEvent(event);
}

void PlannerGrid::mousePressEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    const PlannerItem row = m_model->rowAt(index.row());
    const PlannerColumn column = m_model->columnAt(index.column());
    const QRect rect = visualRect(index);
    const PlannerCellControl control = PlannerGridDelegate::controlAt(
        column, m_model->isSection(row), event->position().toPoint() - rect.topLeft(), rect.width());
    if (control == PlannerCellControl::dragHandle) {
        // The drag starts once the handle has been held; until then a move or a release is no drag.
        m_heldRow = row.id;
        m_heldAt = event->position().toPoint();
        m_rowHold.start();
        event->accept();
        return;
    }
    if (control != PlannerCellControl::none) {
        event->accept();
        activate(row.id, column, control, event->globalPosition().toPoint());
        return;
    }
    if (!(m_model->flags(index) & Qt::ItemIsEditable)) {
        m_page->selectItem(row.id);
    }
    QTableView::mousePressEvent(event);
}

void PlannerGrid::mouseMoveEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    if (m_dragRow) {
        moveRowChip(at);
        event->accept();
        return;
    }
    if (m_heldRow) {
        if ((at - m_heldAt).manhattanLength() > QApplication::startDragDistance()) {
            m_rowHold.stop();
            m_heldRow.reset();
        }
        event->accept();
        return;
    }
    // The handle shows the grab cursor.
    const QModelIndex index = indexAt(at);
    bool onHandle = false;
    if (index.isValid() && m_model->columnAt(index.column()) == PlannerColumn::actions) {
        const QRect cell = visualRect(index);
        onHandle =
            PlannerGridDelegate::controlAt(PlannerColumn::actions, m_model->isSection(m_model->rowAt(index.row())),
                                           at - cell.topLeft(), cell.width()) == PlannerCellControl::dragHandle;
    }
    if (onHandle) {
        viewport()->setCursor(Qt::OpenHandCursor);
    } else {
        viewport()->unsetCursor();
    }
    QTableView::mouseMoveEvent(event);
}

void PlannerGrid::mouseReleaseEvent(QMouseEvent *event) {
    m_rowHold.stop();
    if (m_dragRow) {
        const qint64 id = *m_dragRow;
        putDownRow();
        // Whole rows travelled, halves away from zero; within half a row of the start nothing moves.
        const int rows = int(std::lround((event->position().toPoint().y() - m_dragStartY) / plannerRowHeight));
        if (rows != 0) {
            m_page->moveRowBy(id, rows);
        }
        event->accept();
        return;
    }
    if (m_heldRow) {
        m_heldRow.reset();
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void PlannerGrid::pickUpRow() {
    if (!m_heldRow) {
        return;
    }
    m_dragRow = m_heldRow;
    m_heldRow.reset();
    m_dragStartY = m_heldAt.y();
    m_delegate->setCarriedRow(m_dragRow);
    viewport()->setCursor(Qt::ClosedHandCursor);
    m_rowChip->show();
    m_rowChip->raise();
    moveRowChip(m_heldAt);
    viewport()->update();
}

void PlannerGrid::moveRowChip(const QPoint &at) {
    m_rowChip->move(at.x() - m_rowChip->width() / 2, at.y() - m_rowChip->height() / 2);
}

void PlannerGrid::putDownRow() {
    m_dragRow.reset();
    m_delegate->setCarriedRow(std::nullopt);
    m_rowChip->hide();
    viewport()->unsetCursor();
    viewport()->update();
}

void PlannerGrid::activate(qint64 rowId, PlannerColumn column, PlannerCellControl control, const QPoint &) {
    const PlannerItem *found = findPlannerItem(m_page->programme().tasks, rowId);
    if (!found) {
        return;
    }
    const PlannerItem row = *found;
    const bool section = isSectionRow(m_page->programme().tasks, row);
    QPointer<ProgrammePlannerPage> page = m_page;
    switch (control) {
    case PlannerCellControl::addBelow: m_page->addTaskBelow(rowId); return;
    case PlannerCellControl::remove: m_page->deleteRow(rowId); return;
    case PlannerCellControl::collapse: m_page->toggleSummaryCollapsed(rowId); return;
    case PlannerCellControl::link:
        if (!row.dependencies.isEmpty() && !m_page->dependencyLinking()) {
            async::detach(m_page->editDependencies(rowId), QCoreApplication::instance(), lcProgramme);
        } else {
            m_page->startDependencyLinking(rowId);
        }
        return;
    case PlannerCellControl::split:
        if (row.type == ItemType::task) {
            async::detach(m_page->splitTask(rowId), QCoreApplication::instance(), lcProgramme);
        }
        return;
    case PlannerCellControl::minus:
    case PlannerCellControl::plus: {
        PlannerItem changed = row;
        changed.actual = std::clamp(row.actual + (control == PlannerCellControl::plus ? 5 : -5), 0, 100);
        async::detach(m_page->updateTask(changed), QCoreApplication::instance(), lcProgramme);
        return;
    }
    case PlannerCellControl::setActive:
        m_page->selectSummary(m_page->programme().selectedSummaryId == rowId ? std::nullopt
                                                                             : std::optional<qint64>(rowId));
        return;
    case PlannerCellControl::colour:
        async::detach(
            [](QPointer<ProgrammePlannerPage> page, PlannerItem row) -> QCoro::Task<> {
                const auto colour = co_await showSummaryPastelDialog(page, row.color);
                if (!colour || !page) {
                    co_return;
                }
                const PlannerItem *stored = findPlannerItem(page->programme().tasks, row.id);
                if (stored) {
                    PlannerItem changed = *stored;
                    changed.color = *colour;
                    co_await page->updateTask(changed);
                }
            }(page, row),
            m_page, lcProgramme);
        return;
    case PlannerCellControl::picker:
        if (section) {
            return;
        }
        if (column == PlannerColumn::summary) {
            edit(m_model->index(m_model->rowIndex(rowId), m_model->columnIndex(column)));
            return;
        }
        if (column == PlannerColumn::trade) {
            async::detach(
                [](QPointer<ProgrammePlannerPage> page, PlannerItem row) -> QCoro::Task<> {
                    const auto choice =
                        co_await showSearchableTradePicker(page, sortedTrades(page->programme().trades), row.trade);
                    if (!page || !choice) {
                        co_return;
                    }
                    if (choice->addNew) {
                        page->openTradeKey();
                        co_return;
                    }
                    const PlannerItem *stored = findPlannerItem(page->programme().tasks, row.id);
                    if (stored) {
                        PlannerItem changed = *stored;
                        changed.trade = choice->name;
                        co_await page->updateTask(changed);
                    }
                }(page, row),
                m_page, lcProgramme);
            return;
        }
        if (column == PlannerColumn::start || (column == PlannerColumn::finish && row.type != ItemType::milestone)) {
            async::detach(
                [](QPointer<ProgrammePlannerPage> page, PlannerItem row, bool start) -> QCoro::Task<> {
                    const QDate date = start ? row.startDate : row.endDate;
                    DatePickerOptions options;
                    options.helpText = QStringLiteral("Select programme date");
                    const auto picked = co_await showPellorinDatePicker(page, date, QDate(date.year() - 5, 1, 1),
                                                                        QDate(date.year() + 8, 12, 31), options);
                    if (!page || !picked) {
                        co_return;
                    }
                    if (start) {
                        page->setStartDate(row.id, *picked);
                    } else {
                        page->setFinishDate(row.id, *picked);
                    }
                }(page, row, column == PlannerColumn::start),
                m_page, lcProgramme);
        }
        return;
    default: return;
    }
}

} // namespace pellorin
